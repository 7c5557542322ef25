#pragma once
// The results window of a completed level ("level_complete", scene "level_done"): the medal won, the
// location's income and the medal's bonus, the research points and the play time, revealed line by line
// through the clips "show_1".."show_5" and "show_all"; OK closes it once everything shows.

#include <cstdint>
#include <string>

#include "source/windows/game_window.h"
#include "source/windows/level_map.h"

class cResultsWindow : public cModalWindow {
public:
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cResultsWindow(const std::string& name, cGameObject* parent);
    ~cResultsWindow() override;

    // A click skips the reveal; the click that skips goes no further.
    bool HandleInput() override;
    // Steps the reveal once each clip has ended.
    void Update(float dt) override;
    // Fills the lines from the level description and the medal, and starts the reveal.
    void Show() override;
    // "window_results/ok": once everything shows, raises "on_close" and hides; before that nothing.
    void OnOk(cGameObject* sender);

    // The completed level's description, written before Show.
    sLevelDesc levelDesc;
    // 0 before the reveal, N while "show_N" runs, 6 once everything shows.
    int32_t stage = 0;

private:
    void Play(const std::string& clip);
    bool Playing(const std::string& clip) const;
};
