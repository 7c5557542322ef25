// How the picture moves, which sets the main loop's frame rate, on the bundled content as a player meets it
// on the headless platform: the main menu left alone stands still (its title only pulses in a loop), a
// running level is steady (its walkers move every frame), the pause window comes up lively and then holds the
// level still, and closing it brings the steady level back. A level beside the current one, as a restart keeps
// the old one, is steady too.
#include <memory>

#include "game/map_object.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_visual.h"
#include "source/windows/in_game_options.h"
#include "tests/game/play_fixtures.h"

namespace {

using namespace play;
using eMotion = cWin32Application::ePictureMotion;

eMotion Motion() {
    return cWin32Application::Instance()->GetPictureMotion();
}

bool PauseShown() {
    return Panel() && Panel()->inGameOptions && Panel()->inGameOptions->properties.visible;
}

class PlayFrameRate : public cPlayThroughTest {
protected:
    // A new player on the still main menu, then Palm Cove running at the steady pace.
    void IntoTheSteadyLevel() {
        NewPlayer("ida");
        player.ThenWithin("the main menu standing still", 10.0f,
                          [] { return Working(Menu()) && Motion() == eMotion::Still; });
        StartGame();
        OpenLocation("location1", 150.0f);
        player.ThenWithin("the running level steady", 10.0f,
                          [] { return Playing() && Motion() == eMotion::Steady; });
    }
};

// A clip or an animation that does not loop plays on the object or below it, shown.
bool ClipPlaysOnce(const cGameObject* object) {
    const cMotionPlayer* motion = object->motions->player;
    if (motion && motion->IsPlaying() && motion->currentClip && !motion->currentClip->loop)
        return true;
    cObjectVisual* visual = object->visual;
    if (visual && visual->IsAnimationPlaying() && !visual->IsAnimationLooped())
        return true;
    for (const cGameObject* child : object->GetChildren())
        if (child->properties.visible && ClipPlaysOnce(child))
            return true;
    return false;
}

TEST_F(PlayFrameRate, TheMenuStandsStillALevelRunsSteadyAndThePauseHoldsItStill) {
    IntoTheSteadyLevel();

    player.Click("the panel's menu", [] { return Playing() ? Child(Panel(), "menu") : nullptr; });
    player.ThenWithin("the pause window coming up", 5.0f, [] { return PauseShown() && Motion() == eMotion::Lively; });
    player.ThenWithin("the paused level standing still", 5.0f,
                      [] { return PauseShown() && Motion() == eMotion::Still; });
    player.Do("reading the paused level", [] { EXPECT_EQ(Level()->GetGameStep(0.05f), 0.0f); });

    player.Click("the pause window's close", [] {
        return PauseShown() && Motion() == eMotion::Still ? Child(Panel()->inGameOptions, "window_options/close")
                                                          : nullptr;
    });
    player.ThenWithin("the level steady again", 10.0f, [] { return !PauseShown() && Motion() == eMotion::Steady; });

    RunToTheEnd();
}

// A restart keeps the old level shown beside the new one until the transition has come: a level that is not
// the game's current one keeps the steady pace too, its buildings falling into place and all.
TEST_F(PlayFrameRate, ALevelBesideTheCurrentOneKeepsThePictureSteadyWhileItsBuildingsFall) {
    IntoTheSteadyLevel();

    auto other = std::make_shared<cGameLevel*>(nullptr);
    player.Do("another level made beside it", [other] {
        auto* level = new cGameLevel("location1", Map()->GetLevelDesc("location1"));
        level->Show();
        cGameObjectManager* manager = cGameObjectManager::Instance();
        manager->PostAttach(level, manager->GetCamera(), tObjectHandler());
        *other = level;
    });
    player.Then("its goals standing", [] {
        return Panel()->goals.window && Working(Panel()->goals.window);
    });
    player.Do("closing its goals", [] { Panel()->goals.window->Hide(); });
    player.ThenWithin("the picture steady while its buildings fall into place", 20.0f, [other] {
        return ClipPlaysOnce(*other) && Playing() && Motion() == eMotion::Steady;
    });

    RunToTheEnd();
}

} // namespace
