// A research runs while the player plays, and on the same screens at every moment of a run: it stands still
// on the menu and on the screens before it (the logos, the loading screen) and in the windows the menu opens.
// kim after Palm Cove, saved with the bungalows half researched, starts the game and goes no further than the
// menu, by one path or another, and quits there: the next start reads the research's time as she left it.
// Played on the map, it runs on for the time spent there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/game_state.h"
#include "tests/game/play_fixtures.h"
#include "tests/game/profile_fixtures.h"

namespace {

using namespace play;

// The bundled bungalows take a minute and a half; kim saved with a third of it gone.
constexpr const char* kBungalows = "hotel_button_1";
constexpr float kSavedTime = 30.5f;
constexpr float kMapSeconds = 3.0f;

class ResearchAtTheStart : public cPlayThroughTest {};

TEST_F(ResearchAtTheStart, ARunningResearchStandsStillUntilTheMenuIsLeft) {
    const auto map = [] {
        return static_cast<cGameObject*>(Working(Map()) && Working(GlobalPanel()) ? Map() : nullptr);
    };
    const std::function<cGameObject*()> global = [] {
        return static_cast<cGameObject*>(Working(Map()) ? GlobalPanel() : nullptr);
    };
    const struct {
        const char* path;
        bool clickLogos;    // else the logos and the loading screen play whole
        const char* button; // on the menu, opening the window waited in; none to stay on the menu
        std::function<cGameObject*()> window;
        const char* close; // the window's button back to the menu
        float played;      // seconds on the map, where the research runs
    } cases[] = {
        {"the logos played whole", false, nullptr, nullptr, nullptr, 0.0f},
        {"the logos clicked away", true, nullptr, nullptr, nullptr, 0.0f},
        {"the options opened from the menu", true, "main_menu_back/options", WorkingOptions,
         "window_options/close", 0.0f},
        {"the players window opened from the menu", true, "text_parent/text_profile_select", WorkingPlayers,
         "window_users/ok", 0.0f},
        {"the map and back to the menu", true, "main_menu_back/start", map, "menu", kMapSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PrepareRun(m_root / c.path);
        ASSERT_NO_FATAL_FAILURE(
            profile_fixtures::CopyPlayersChanged("after_palm_cove", m_settings, u"kim", [](cGameState& kim) {
                kim.technologies[kBungalows] = false;
                kim.researchRunning = true;
                kim.researchName = kBungalows;
                kim.researchTime = kSavedTime;
            }));
        const auto researched = [] {
            return cGameState::GetCurrent()->researchTime;
        };
        player.Then(
            "waiting for the game", [] { return Game() != nullptr; }, true);
        if (c.clickLogos)
            player.ClickUntil(
                "clicking the logos away", 900, 700, [] { return Working(Menu()); }, true);
        else
            player.Then(
                "watching the logos to their end", [] { return Working(Menu()); }, true);
        player.Do("seeing the research as saved on the menu", [researched] {
            EXPECT_EQ(researched(), kSavedTime) << "the research ran before the menu";
        });
        player.Wait("staying on the menu", 2.0f);
        if (c.button) {
            player.Click(std::string("the menu's ") + c.button, In(WorkingMenu, c.button));
            const auto window = c.window;
            player.Then("waiting for the window", [window] { return window() != nullptr; });
            player.Wait("staying there", c.played > 0 ? c.played : 2.0f);
            // The map's story may take the first clicks.
            const std::function<cGameObject*()> back = In(c.played > 0 ? global : window, c.close);
            player.ClickObjectUntil(std::string("clicking ") + c.close + " back to the menu", back,
                                    [window] { return !window() && WorkingMenu(); });
        }
        auto atTheMenu = std::make_shared<float>(0.0f);
        player.Do("reading the research back on the menu",
                  [researched, atTheMenu] { *atTheMenu = researched(); });
        player.Wait("staying on the menu again", 2.0f);
        player.Do("seeing it stand still on the menu",
                  [researched, atTheMenu] { EXPECT_EQ(researched(), *atTheMenu); });
        player.Click("quit", In(WorkingMenu, "main_menu_back/quit"));
        const auto quitQuestion = [] {
            cMessageBox* box = Answering(GetMessageBoxYesNo());
            const bool asking = box && TextOf(box, "window_profile_small/text_title") == Text("exit_title");
            return static_cast<cGameObject*>(asking ? box : nullptr);
        };
        player.Then("waiting for the quit question", [quitQuestion] { return quitQuestion() != nullptr; });
        // The yes's release ends the run: nothing is left to wait for after it.
        player.Press("its yes", In(quitQuestion, "window_profile_small/yes"));
        player.Do("releasing the button on its yes", [] { platform::headless::SetMouseButton(0, false); });
        ASSERT_TRUE(RunToTheEnd());

        const cGameState* kim = ReadBackProfile();
        ASSERT_NE(kim, nullptr);
        EXPECT_TRUE(kim->researchRunning);
        EXPECT_EQ(kim->researchName, kBungalows);
        EXPECT_EQ(kim->researchTime, *atTheMenu) << "saved as it stood on the menu";
        if (c.played > 0) {
            // The way to the map and back adds the screens' changes; never the logos' seconds.
            EXPECT_GE(kim->researchTime, kSavedTime + c.played);
            EXPECT_LT(kim->researchTime, kSavedTime + c.played + 2.0f);
        } else {
            EXPECT_EQ(kim->researchTime, kSavedTime);
        }
        SingletoneBase::DestroyAll();
    }
}

} // namespace
