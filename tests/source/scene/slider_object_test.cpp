// The slider: values clamped into the range and shown by the knob and the "fill" clip, "on_change" on
// every set but never from inside its own handler, dragging the knob with the slider holding all input,
// the vertical slider's minimum at the top, and the shapes that have no travel or no range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/scene/button_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/slider_object.h"
#include "tests/source/scene/widget_fixtures.h"
#include "tests/support/recording_visual.h"

namespace {

using Strings = std::vector<std::string>;

// A flat model whose box is the given half sizes around the origin.
sTestModel BoxModel(float halfX, float halfY) {
    // Only the box differs from the stock quad; depth is a fixed 1 each way, so a test chooses
    // width and height alone.
    sTestModel m = TestQuadModel();
    m.boxMin[0] = -halfX;
    m.boxMax[0] = halfX;
    m.boxMin[1] = -halfY;
    m.boxMax[1] = halfY;
    m.boxMin[2] = -1;
    m.boxMax[2] = 1;
    return m;
}

// A track of 214 and a knob of 28: the knob travels 200 from its place at the minimum, 93 left of the
// slider's centre at (500, 300).
std::string SliderScene(const std::string& attributes, const std::string& track = "track",
                        const std::string& knobAt = "-93 0") {
    // Child places are relative to the slider, so a knob at -93 stands at x 500 - 93 = 407 on the
    // screen, where the tests put the pointer. "other" is a sibling of the slider, clear of the
    // track, to show who gets the mouse. The "fill" clip spreads frames 0 to 10 over 2 s, so a
    // full slider reads 2.0.
    return "<slider name=\"s\" " + attributes + " local=\"1 0 0 0 1 0 0 0 1 500 300 10\">"
           "<geometry name=\"bar\" object=\"tracker\" model=\"" + track + "\"/>"
           "<button name=\"knob\" object=\"button\" model=\"knob\" click_snd=\"\" local=\"1 0 0 0 1 0 0 0 1 " +
           knobAt + " 0\"/>"
           "<geometry name=\"fill\" motion=\"fill_motion\"><add_motion name=\"fill\" first=\"0\" last=\"10\" "
           "length=\"2\"/></geometry>"
           "</slider>"
           "<button name=\"other\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 800 300 10\"/>";
}

// Puts the models and the motion that SliderScene names into the fixture before a scene is built
// from them, and reads back the knob's place and the clip's time.
class SliderTest : public widget_fixtures::cWidgetTest {
protected:
    void SetUp() override {
        cWidgetTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // Arguments are half sizes: the track is 214 long and the knob 28. The short track, 10
        // long, cannot hold that knob.
        resources.AddModel("track", BoxModel(107, 5));
        resources.AddModel("vertical_track", BoxModel(5, 107));
        resources.AddModel("short_track", BoxModel(5, 5));
        resources.AddModel("knob", BoxModel(14, 14));
        test::sMotionKeys keys;
        // The keys span frames 0 to 10, the same range the "fill" clip takes from this motion.
        keys.times = {0, 10};
        keys.positions = {{0, 0, 0, 0}, {100, 0, 0, 0}};
        content.AddMotion("fill_motion", test::MotionBytes(keys));
    }
    // Builds the scene and starts recording "on_change" only afterwards, so reports made during
    // the build are not in the log. It returns a value, which rules out ASSERT_NE here; the result
    // may be null and the caller has to check it.
    cSliderObject* MakeSlider(const std::string& attributes, const std::string& track = "track",
                              const std::string& knobAt = "-93 0") {
        cGameObject* holder = Build(SliderScene(attributes, track, knobAt));
        auto* slider = static_cast<cSliderObject*>(holder->node->FindChild("s"));
        EXPECT_NE(slider, nullptr);
        if (slider)
            events.Watch(slider, {"on_change"});
        return slider;
    }
    // Reads the place relative to the slider: the knob seen at x 407 reads as -93.
    static float KnobX(cSliderObject* slider) { return slider->knob->transform.local.GetTranslation().x; }
    static float KnobY(cSliderObject* slider) { return slider->knob->transform.local.GetTranslation().y; }
    // Gives the clip's time in seconds, 0 to 2 here, or -1 when there is no player or another clip
    // is current. The scene must have a "fill" child with a motion.
    static float FillTime(cSliderObject* slider) {
        cMotionPlayer* player = slider->node->FindChild("fill")->motions->player;
        return player && player->currentName == "fill" ? player->time : -1.0f;
    }
};

TEST_F(SliderTest, ValuesAreClampedAndShownByTheKnobAndTheFill) {
    cSliderObject* slider = MakeSlider("min=\"0\" max=\"100\"");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetTypeName(), "slider");
    ASSERT_NE(slider->knob, nullptr);
    EXPECT_EQ(slider->tracker, slider->node->FindChild("bar"));
    EXPECT_FLOAT_EQ(slider->travelStart.x, -93.0f);
    EXPECT_FLOAT_EQ(slider->travelSize.x, 200.0f);
    EXPECT_FLOAT_EQ(KnobX(slider), -93.0f) << "creating does not move the knob";
    EXPECT_FLOAT_EQ(FillTime(slider), 0.0f) << "\"fill\" is the current clip";
    // Drops whatever has been recorded so far, so that each case below sees just its own event.
    events.Take();

    // With a range of 0 to 100 and a travel of 200 from -93, the value 25 puts the knob at -93 +
    // 50 = -43 and the clip at a quarter of 2 s, 0.5. The cases run in order on one slider: 50
    // comes twice to show that an unchanged value still reports, and text that is no number counts
    // as 0.
    const struct {
        const char* cur;
        int value;
        float knob;
        float fill;
    } cases[] = {
        {"150", 100, 107.0f, 2.0f}, {"25", 25, -43.0f, 0.5f}, {"-5", 0, -93.0f, 0.0f},
        {"50", 50, 7.0f, 1.0f},     {"50", 50, 7.0f, 1.0f},   {"x", 0, -93.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cur);
        slider->properties.SetProperty("cur", c.cur);
        EXPECT_EQ(slider->GetValue(), c.value);
        // The property reads back as the clamped value, not the text that was set: "150" comes
        // back as "100".
        EXPECT_EQ(slider->properties.GetProperty("cur"), std::to_string(c.value));
        EXPECT_FLOAT_EQ(KnobX(slider), c.knob);
        EXPECT_FLOAT_EQ(FillTime(slider), c.fill);
        EXPECT_EQ(events.Take(), Strings{"s:change"}) << "every set reports, changed or not";
    }

    // A later range re-clamps at once and reports.
    slider->properties.SetProperty("cur", "80");
    events.Take();
    // The value 80 drops to the new maximum of 60, which is the end of the range, so the knob
    // stands at -93 + 200 = 107.
    slider->properties.SetProperty("max", "60");
    EXPECT_EQ(slider->GetValue(), 60);
    EXPECT_FLOAT_EQ(KnobX(slider), 107.0f);
    EXPECT_EQ(events.Take(), Strings{"s:change"});
    // The range now runs from 70 to 60. The value 60 still lies in it, at the maximum's end, so
    // the knob stays at 107.
    slider->properties.SetProperty("min", "70");
    EXPECT_EQ(slider->GetValue(), 60) << "a minimum above the maximum runs the slider the other way";
    EXPECT_FLOAT_EQ(KnobX(slider), 107.0f);
    EXPECT_EQ(events.Take(), Strings{"s:change"});
    // In the reversed range 90 is limited to 70, the minimum, which is the start of the travel.
    slider->properties.SetProperty("cur", "90");
    EXPECT_EQ(slider->GetValue(), 70);
    EXPECT_FLOAT_EQ(KnobX(slider), -93.0f);
}

// Sets the value again from inside the "on_change" call; if the slider reported that set too, the
// handler would call itself without end.
class cReentrantChange {
public:
    explicit cReentrantChange(cSliderObject* slider) : slider(slider) {}
    void OnChange(cGameObject*) {
        ++calls;
        slider->properties.SetProperty("cur", "10");
    }
    cSliderObject* slider;
    int calls = 0;
};

TEST_F(SliderTest, AnOnChangeHandlerSettingTheValueIsNotCalledAgainFromInside) {
    cSliderObject* slider = MakeSlider("");
    cReentrantChange handler(slider);
    slider->SetEventHandler("on_change", MemberDelegate(&handler, &cReentrantChange::OnChange));
    slider->properties.SetProperty("cur", "40");
    // The outer set to 40 makes the single call; the inner set to 10 is stored and shown without a
    // second one.
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(slider->GetValue(), 10) << "the handler's value stands";
    // A tenth of the travel: -93 + 20 = -73.
    EXPECT_FLOAT_EQ(KnobX(slider), -73.0f);
}

TEST_F(SliderTest, DraggingTheKnobHoldsAllInputUntilTheRelease) {
    cSliderObject* slider = MakeSlider("");
    auto* other = static_cast<cButtonObject*>(slider->GetParent()->node->FindChild("other"));
    events.Watch(other, {"on_click", "on_mouse_up"});
    events.Take();

    MoveTo(300, 300);
    EXPECT_FALSE(slider->overKnob);
    EXPECT_FALSE(manager->IsTopModal(slider));
    MoveTo(407, 300);
    EXPECT_TRUE(slider->overKnob);
    EXPECT_TRUE(manager->IsTopModal(slider)) << "over the knob the slider keeps all input";
    Press();
    // Only x counts, measured from the knob's first place at 407: 506 is 99 of 200, or 49.5, cut
    // to 49. The moves are made at y 200, well off the knob.
    const struct {
        float x;
        int value;
    } drags[] = {
        {506, 49},  // 99 past the start of the travel: truncated
        {300, 0},   // past the start
        {900, 100}, // past the end, over the other button
        {607, 100},
        {507, 50},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.x);
        MoveTo(d.x, 200);
        EXPECT_EQ(slider->GetValue(), d.value);
        EXPECT_TRUE(manager->IsTopModal(slider)) << "the drag goes on off the knob";
    }
    // Five moves give four reports, because going from 900 to 607 leaves the value at 100.
    EXPECT_EQ(events.Take(), (Strings{"s:change", "s:change", "s:change", "s:change"}))
        << "the mouse reports changes only";
    MoveTo(800, 300);
    EXPECT_EQ(slider->GetValue(), 100);
    events.Take();
    Release();
    EXPECT_EQ(events.Take(), Strings{}) << "the other button saw neither the drag nor the release";
    EXPECT_FALSE(slider->overKnob);
    EXPECT_FALSE(manager->IsTopModal(slider));
    // The pointer has not moved since the release at (800, 300), so this click lands on the other
    // button.
    Press();
    Release();
    EXPECT_EQ(events.Take(), (Strings{"other:click", "other:up"})) << "input flows again";

    // Moving onto the knob with the button held starts a drag too.
    MoveTo(600, 100);
    Press();
    // The value is still 100, so the knob now stands at 500 + 107 = 607.
    MoveTo(607, 300);
    EXPECT_TRUE(slider->overKnob);
    MoveTo(407, 300);
    EXPECT_EQ(slider->GetValue(), 0);
    Release();
}

TEST_F(SliderTest, ASliderHiddenWhileHoldingTheInputLetsItGo) {
    // A key closes the slider's window while the pointer rests on the knob: the slider, hidden, gets no
    // input step to see the pointer leave, and must not keep the rest of the screen from the mouse.
    cSliderObject* slider = MakeSlider("");
    auto* other = static_cast<cButtonObject*>(slider->GetParent()->node->FindChild("other"));
    events.Watch(other, {"on_click"});
    MoveTo(407, 300);
    ASSERT_TRUE(manager->IsTopModal(slider));
    // The pointer stays on the knob until the slider is hidden, so the hold cannot have ended by
    // the pointer leaving.
    slider->SetVisible(false);
    Frame();
    MoveTo(800, 300);
    Press();
    Release();
    EXPECT_EQ(events.Take(), Strings{"other:click"});

    // Shown again it lets go once it sees the pointer away from the knob, and holds it as before.
    slider->SetVisible(true);
    Frame();
    EXPECT_FALSE(manager->IsTopModal(slider));
    MoveTo(407, 300);
    EXPECT_TRUE(manager->IsTopModal(slider));
}

TEST_F(SliderTest, AVerticalSliderHasItsMinimumAtTheTop) {
    // A minimum other than 0 shows that the range's start is added to the dragged share.
    cSliderObject* slider = MakeSlider("vertical=\"true\" min=\"10\" max=\"20\"", "vertical_track", "0 93");
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->travelSize.y, 200.0f);
    slider->SetValue(20);
    EXPECT_FLOAT_EQ(KnobY(slider), -107.0f) << "the knob moves down as the value grows";
    EXPECT_FLOAT_EQ(KnobX(slider), 0.0f);
    // Brings the knob back to 93, that is y 393 on the screen, where the press below must find it.
    slider->SetValue(10);
    MoveTo(500, 393);
    Press();
    // 207 already gives the full 20 and 150 is limited to it. 307 is 100 away from 207, half the
    // travel of 200, so it gives 15. 500 lies beyond the minimum's end.
    const struct {
        float y;
        int value;
    } drags[] = {{207, 20}, {150, 20}, {307, 15}, {500, 10}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.y);
        MoveTo(500, d.y);
        EXPECT_EQ(slider->GetValue(), d.value);
    }
    Release();
}

TEST_F(SliderTest, ShapesWithoutTravelOrRangeStayPutAndFinite) {
    struct sCase {
        const char* what;
        std::string attributes, track, knobAt;
        const char* logged;
    } cases[] = {
        {"a knob longer than its track", "", "short_track", "-93 0", "does not fit its track"},
        {"a range of one value", "min=\"5\" max=\"5\"", "track", "-93 0", nullptr},
        {"a track without a box", "", "no such model", "-93 0", "its track has no box"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture has to surround MakeSlider, since the complaint about the shape is logged
        // while the slider is created.
        testing::internal::CaptureStderr();
        cSliderObject* slider = MakeSlider(c.attributes, c.track, c.knobAt);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(slider, nullptr);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        EXPECT_GE(slider->travelSize.x, 0.0f);
        const float knobAtStart = KnobX(slider);
        // With equal ends, the share of the range would be 0 divided by 0; the checks catch a NaN
        // reaching the knob or the clip.
        for (const char* cur : {"0", "3", "5", "100"}) {
            slider->properties.SetProperty("cur", cur);
            EXPECT_TRUE(std::isfinite(KnobX(slider)));
            EXPECT_TRUE(std::isfinite(FillTime(slider)));
        }
        if (slider->travelSize.x == 0.0f) {
            EXPECT_FLOAT_EQ(KnobX(slider), knobAtStart);
        }
        // Taken after the sets above, so that only the pointer could change it from here on.
        const int before = slider->GetValue();
        MoveTo(407, 300);
        Press();
        for (float x : {300.0f, 407.0f, 900.0f}) {
            MoveTo(x, 300);
            EXPECT_TRUE(std::isfinite(KnobX(slider)));
        }
        if (slider->travelSize.x == 0.0f) {
            EXPECT_EQ(slider->GetValue(), before) << "no travel, no value from the pointer";
        }
        Release();
        // Takes the pointer off the knob's place before the next case builds its slider on the
        // same spot.
        MoveTo(0, 0);
        // The parent holds both the slider and "other", so the next case starts without this one's
        // objects.
        delete slider->GetParent();
    }
}

TEST_F(SliderTest, WithoutAKnobOnlyTheValueIsKept) {
    testing::internal::CaptureStderr();
    // The button is named "knob" but has no object="button", and the name alone does not make it
    // the slider's knob.
    cGameObject* holder = Build("<slider name=\"s\"><geometry name=\"bar\" object=\"tracker\" model=\"track\"/>"
                                "<button name=\"knob\" model=\"knob\"/></slider>");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Slider s has no knob"), std::string::npos) << log;
    auto* slider = static_cast<cSliderObject*>(holder->node->FindChild("s"));
    events.Watch(slider, {"on_change"});
    slider->properties.SetProperty("cur", "300");
    // No range is given, so the default maximum of 100 limits the 300.
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(events.Take(), Strings{"s:change"});
    MoveTo(500, 300);
    Press();
    MoveTo(600, 300);
    Release();
    EXPECT_FALSE(manager->IsTopModal(slider));
    EXPECT_EQ(slider->GetValue(), 100);
}

TEST_F(SliderTest, TheFillAnimationFollowsTheValueToo) {
    cSliderObject* slider = MakeSlider("");
    sVisualLog log;
    cGameObject* bar = new cGameObject("animated", slider);
    bar->SetVisual(new cRecordingVisual(bar, &log));
    // The bar is added after the slider was built, so OnCreate is run again by hand for the slider
    // to take it up.
    slider->OnCreate();
    // Forgets the calls made while setting up, leaving just the one that SetValue causes.
    log.calls.clear();
    slider->SetValue(75);
    // The animation is given the share of the range, 75 of 100, not the value itself.
    EXPECT_EQ(log.calls, Strings{"animated:position(0.750000)"});
}

} // namespace
