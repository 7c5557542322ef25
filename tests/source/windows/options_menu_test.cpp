// The options window on the engine's check boxes, sliders and buttons: opening it shows the settings and
// changes none of them (volumes rounded to the percent, the full-screen box forced on a small desktop
// without a mode switch); the sliders and their plus and minus buttons write the volumes; the full-screen
// and low-quality boxes switch the mode with one device reset; help, back and close raise their events.
#include "source/windows/options_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "source/config.h"
#include "source/dsound/sound_manager.h"
#include "source/scene/cursor_manager.h"
#include "source/scene/camera_object.h"
#include "tests/source/windows/menu_fixtures.h"

namespace {

using menu_fixtures::Heard;
using menu_fixtures::Strings;
using menu_fixtures::g_events;

using menu_fixtures::kBack;
using menu_fixtures::kHelp;
// At namespace scope because Heard takes the address of the name as its template argument.
const char* const kClose = "close";

// The "%s" is a plain marker that Slider() replaces, not a printf format. The range 0 to 100 makes
// the slider work in percent, while the volume settings run from 0 to 1.
const char* const kSlider = "<slider name=\"%s\" min=\"0\" max=\"100\">"
                            "<geometry name=\"track\" object=\"tracker\"/>"
                            "<button name=\"knob\" object=\"button\"/>"
                            "<button name=\"minus\"/><button name=\"plus\"/></slider>";

std::string Slider(const char* name) {
    std::string text = kSlider;
    // Replaces the first marker only, two characters long, so the template must contain the name
    // exactly once.
    text.replace(text.find("%s"), 2, name);
    return text;
}

class OptionsMenuTest : public menu_fixtures::cMenuTest {
protected:
    void SetUp() override {
        cMenuTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before anything is built on it.
        if (HasFatalFailure())
            return;
        // The volumes are bound settings from here on, as in the game.
        cSoundManager::Create();
        cCursorManager::Create();
        content.DeclareScene("options", "<object name=\"window_options\">"
                                        "<checkbox name=\"fullscreen\"/><checkbox name=\"low_quality\"/>"
                                        "<checkbox name=\"systemcursor\"/>" +
                                            Slider("music") + Slider("sound") +
                                            "<button name=\"help\"/><button name=\"to_main_menu\"/>"
                                            "<button name=\"close\"/></object>");
        options = new cOptionsMenu("options");
        // While the window is watched, Heard adds whether it was up or going at the moment of each
        // event, which is how the order of hiding and reporting becomes testable.
        menu_fixtures::g_watched = options;
        options->SetEventHandler("back_to_mmenu", StaticDelegate(&Heard<&kBack>));
        options->SetEventHandler("help", StaticDelegate(&Heard<&kHelp>));
        options->SetEventHandler("close", StaticDelegate(&Heard<&kClose>));
        Frame();
        ASSERT_EQ(options->GetParent(), manager->GetCamera());
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing
    // child is therefore reported and still returned as null.
    cGameObject* Child(const std::string& path) {
        cGameObject* child = options->node->FindChildByPath("window_options/" + path);
        EXPECT_NE(child, nullptr) << path;
        return child;
    }
    std::string Property(const std::string& path, const char* name) {
        cGameObject* child = Child(path);
        return child ? child->properties.GetProperty(name) : "";
    }
    // Counts the resets recorded since the last Open(), so within one opening the numbers add up:
    // 1 after the first switch, 2 after the second.
    static int DeviceResets() {
        int resets = 0;
        for (const platform::headless::sGpuRecord& record : platform::headless::GetGpuRecords())
            resets += record.call == platform::headless::eGpuCall::Reset;
        return resets;
    }
    static std::string Setting(const char* key) { return cConfig::Instance()->GetValue(key); }
    static void Set(const char* key, const char* text) { cConfig::Instance()->SetValue(key, text); }
    // The player's click on a check box: the box turns and reports it.
    void Tick(const std::string& path, bool on) {
        // Only the property is set and no event is fired by hand; the tests rely on the box
        // reporting the change to the window itself.
        if (cGameObject* box = Child(path))
            box->properties.SetProperty("checked", on ? "true" : "false");
    }
    void Open() {
        // Cleared before Show() so that a reset caused by the opening itself is counted too.
        platform::headless::ClearGpuRecords();
        options->Show();
        Frame();
    }

    cOptionsMenu* options = nullptr;
};

TEST_F(OptionsMenuTest, OpeningShowsTheVolumesToThePercentAndChangesNoSetting) {
    // The values are picked for rounding. In single precision 0.59 times 100 gives about
    // 58.999996, so cutting off the fraction would show 58 where 59 is expected.
    const struct {
        const char* setting;
        const char* shown;
    } cases[] = {{"0.550000", "55"}, {"0.530000", "53"}, {"0.590000", "59"}, {"1.000000", "100"},
                 {"0.000000", "0"},  {"0.070000", "7"}};
    Set("video.window", "true");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Set("music_volume", c.setting);
        Set("sound_volume", c.setting);
        Open();
        EXPECT_EQ(Property("music", "cur"), c.shown);
        EXPECT_EQ(Property("sound", "cur"), c.shown);
        // Opening moves the sliders, and moving a slider normally writes its volume. The settings
        // must still read the same text afterwards.
        EXPECT_EQ(Setting("music_volume"), c.setting);
        EXPECT_EQ(Setting("sound_volume"), c.setting);
        EXPECT_EQ(Setting("video.window"), "true");
        EXPECT_EQ(Property("fullscreen", "checked"), "false");
        EXPECT_EQ(DeviceResets(), 0);
        // Hiding and running two frames makes the next case a fresh opening that has to read the
        // settings again.
        options->Hide();
        Frame();
        Frame();
    }
    EXPECT_EQ(options->transform.world.m[3][2], -1000.0f) << "in front of the scene";
}

TEST_F(OptionsMenuTest, PlusAndMinusMoveTheVolumeByTenWithinTheRange) {
    Set("music_volume", "0.55");
    Open();
    // 0.55 is shown as 55, plus adds 10, and 65 is written back as the text "0.650000" with six
    // decimals.
    Click(options, "window_options/music/plus");
    EXPECT_EQ(Property("music", "cur"), "65");
    EXPECT_EQ(Setting("music_volume"), "0.650000");
    // Steps past an end are cut to the range: 5 minus 10 gives 0 and 95 plus 10 gives 100. A step
    // at the end itself changes nothing.
    const struct {
        const char* slider;
        const char* start;
        const char* button;
        const char* after;
        const char* setting;
    } cases[] = {
        {"music", "5", "minus", "0", "0.000000"},    {"music", "0", "minus", "0", "0.000000"},
        {"sound", "95", "plus", "100", "1.000000"},  {"sound", "100", "plus", "100", "1.000000"},
        {"sound", "53", "minus", "43", "0.430000"},  {"sound", "43", "plus", "53", "0.530000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " " + c.start + " " + c.button);
        Child(c.slider)->properties.SetProperty("cur", c.start);
        Click(options, std::string("window_options/") + c.slider + "/" + c.button);
        EXPECT_EQ(Property(c.slider, "cur"), c.after);
        EXPECT_EQ(Setting(std::string(c.slider) == "music" ? "music_volume" : "sound_volume"), c.setting);
    }
    // The last row left the sound slider at 53, so the manager must report 0.53 without any
    // further call or frame.
    EXPECT_FLOAT_EQ(cSoundManager::Instance()->GetSoundVolume(), 0.53f) << "the sound manager follows at once";
}

TEST_F(OptionsMenuTest, TheFullScreenBoxSwitchesTheModeWithOneReset) {
    Set("video.window", "true");
    Open();
    EXPECT_TRUE(Child("fullscreen")->properties.enabled);
    // The box and the setting are opposites: full screen checked means video.window is "false".
    Tick("fullscreen", true);
    EXPECT_EQ(Setting("video.window"), "false");
    EXPECT_EQ(DeviceResets(), 1);
    Tick("fullscreen", false);
    EXPECT_EQ(Setting("video.window"), "true");
    EXPECT_EQ(DeviceResets(), 2);
    // Opening again shows the mode and switches nothing.
    options->Hide();
    Frame();
    Frame();
    Open();
    EXPECT_EQ(Property("fullscreen", "checked"), "false");
    // Open() has cleared the records, so 0 means that showing the current mode did not go through
    // the switch.
    EXPECT_EQ(DeviceResets(), 0);
}

TEST_F(OptionsMenuTest, LowQualitySwitchesTo800x600BehindTheHiddenWindowAndBack) {
    Set("video.window", "true");
    Set("video.width", "1024");
    Set("video.height", "768");
    Open();
    EXPECT_EQ(Property("low_quality", "checked"), "false");
    // This is a copy of the counters, so it keeps the values from before the switch for the
    // comparison below.
    const platform::headless::sRecord before = platform::headless::GetRecord();
    Tick("low_quality", true);
    const platform::headless::sRecord after = platform::headless::GetRecord();
    EXPECT_EQ(Setting("video.width"), "800");
    EXPECT_EQ(Setting("video.height"), "600");
    EXPECT_EQ(DeviceResets(), 1);
    // The window is hidden once and shown once around the change of size, and both counters must
    // rise by exactly one.
    EXPECT_EQ(after.hides, before.hides + 1);
    EXPECT_EQ(after.shows, before.shows + 1);
    EXPECT_TRUE(cCursorManager::Instance()->IsSystemMode());

    // At 800 x 600 already, the box has nothing to change.
    options->OnLowQuality(Child("low_quality"));
    // The handler was called directly, without turning the box. As the size is already 800 x 600,
    // the count stays at 1.
    EXPECT_EQ(DeviceResets(), 1);
    Tick("low_quality", false);
    // Unchecking brings back the size set at the start of the test, again with a single reset.
    EXPECT_EQ(Setting("video.width"), "1024");
    EXPECT_EQ(Setting("video.height"), "768");
    EXPECT_EQ(DeviceResets(), 2);
    EXPECT_FALSE(cCursorManager::Instance()->IsSystemMode());

    // In full screen the window stays as it is.
    Set("video.window", "false");
    const platform::headless::sRecord fullBefore = platform::headless::GetRecord();
    Tick("low_quality", true);
    // The switch itself still happens, as the third reset shows; only the hiding of the window is
    // left out in full screen.
    EXPECT_EQ(platform::headless::GetRecord().hides, fullBefore.hides);
    EXPECT_EQ(DeviceResets(), 3);
}

TEST_F(OptionsMenuTest, HelpBackAndCloseRaiseTheirEventsAndCloseHidesFirst) {
    Open();
    Click(options, "window_options/help");
    Click(options, "window_options/to_main_menu");
    EXPECT_TRUE(options->IsUp());
    // Close hides the window before it raises its event, so its listener already sees the window
    // going. Help and back leave it up, and hiding it is not their part.
    Click(options, "window_options/close");
    EXPECT_EQ(g_events, (Strings{"help from Options Menu, window up", "back from Options Menu, window up",
                                 "close from Options Menu, window going"}));
}

class SmallDesktopOptionsTest : public OptionsMenuTest {
protected:
    // Set in the constructor because gtest runs it before SetUp(), and the small desktop must be
    // in place when the options window is built there.
    SmallDesktopOptionsTest() {
        desktopWidth = 800;
        desktopHeight = 600;
    }
};

TEST_F(SmallDesktopOptionsTest, TheFullScreenBoxIsForcedOnAndOpeningSwitchesNothing) {
    Set("video.window", "true");
    // The box is already disabled before the first opening, so this depends on the desktop and not
    // on Show().
    EXPECT_FALSE(Child("fullscreen")->properties.enabled);
    Open();
    // The box and the setting disagree here: it shows full screen as checked while video.window
    // stays "true", so merely opening the options does not change the stored choice.
    EXPECT_EQ(Property("fullscreen", "checked"), "true");
    EXPECT_EQ(Setting("video.window"), "true");
    EXPECT_EQ(DeviceResets(), 0);
    // Firing the event directly gets past the disabled state of the box, and even then neither the
    // setting nor the device may change.
    Child("fullscreen")->FireEvent("on_click");
    EXPECT_EQ(Setting("video.window"), "true");
    EXPECT_EQ(DeviceResets(), 0);
}

} // namespace
