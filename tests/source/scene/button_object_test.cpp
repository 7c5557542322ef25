// The button and the text button under the scripted mouse: hover, press and release sequences and the
// events they fire, the click that ends the input walk, the atlas cell of each look, the click and
// select sounds, and the text button's fonts, colours and colour properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/dsound/sound_player.h"
#include "source/scene/button_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/text_visual.h"
#include "tests/source/scene/widget_fixtures.h"

namespace {

using Strings = std::vector<std::string>;
using Cell = std::vector<float>;

// Two buttons of 80 x 40 side by side and a point on neither.
const char* const kTwoButtons =
    "<button name=\"a\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 200 300 10\"/>"
    "<button name=\"b\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 400 300 10\"/>";
// The first button covers x 160 to 240 and the second 360 to 440, both y 280 to 320. The point on
// the second is off its centre on purpose of being plainly inside, not on an edge.
const float kOverA[2] = {200, 300};
const float kOverB[2] = {420, 310};
const float kNowhere[2] = {700, 600};

class ButtonTest : public widget_fixtures::cWidgetTest {
protected:
    // The box a laid-out text would give: 100 x 40 around (200, 300).
    static void GiveTextBox(cGameObject* text) {
        // The lower corner comes first, then the upper one, each as x, y, z.
        const float box[6] = {150, 280, -1, 250, 320, 1};
        text->transform.SetLocalBounds(box);
    }
    using cWidgetTest::MoveTo;
    // Declaring this overload would hide the two-coordinate MoveTo of the base class, which the
    // using declaration above keeps reachable.
    void MoveTo(const float* point) { cWidgetTest::MoveTo(point[0], point[1]); }
};

TEST_F(ButtonTest, PressAndReleaseSequencesFireTheirEventsAndShowTheirLooks) {
    enum eStep { kToA, kToB, kAway, kDown, kUp };
    struct sCase {
        const char* what;
        std::vector<eStep> steps;
        Strings events;
        Cell lookAfter;
    } cases[] = {
        {"a click over the button", {kToA, kDown, kUp}, {"a:down", "a:click", "a:up"}, {0.5f, 0.0f}},
        {"pressed, moved off, released: no click; every button sees the release",
         {kToA, kDown, kAway, kUp},
         {"a:down", "a:up", "b:up"},
         {0.0f, 0.0f}},
        {"pressed, off and back on, released: armed survives leaving",
         {kToA, kDown, kAway, kToA, kUp},
         {"a:down", "a:click", "a:up"},
         {0.5f, 0.0f}},
        {"pressed elsewhere, released over it: only the release",
         {kAway, kDown, kToA, kUp},
         {"a:up", "b:up"},
         {0.5f, 0.0f}},
        {"pressed on the other button, released over this one",
         {kToB, kDown, kToA, kUp},
         {"b:down", "a:up", "b:up"},
         {0.5f, 0.0f}},
        {"held down", {kToA, kDown}, {"a:down"}, {0.0f, 0.5f}},
    };
    // Every case builds its own pair of buttons, so no armed or pressed state carries over from
    // the one before.
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        cGameObject* holder = Build(kTwoButtons);
        auto* a = static_cast<cButtonObject*>(holder->node->FindChild("a"));
        auto* b = static_cast<cButtonObject*>(holder->node->FindChild("b"));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        for (cGameObject* button : {static_cast<cGameObject*>(a), static_cast<cGameObject*>(b)})
            events.Watch(button, {"on_click", "on_mouse_down", "on_mouse_up"});
        for (eStep step : c.steps) {
            switch (step) {
            case kToA: MoveTo(kOverA); break;
            case kToB: MoveTo(kOverB); break;
            case kAway: MoveTo(kNowhere); break;
            case kDown: Press(); break;
            case kUp: Release(); break;
            }
        }
        // A completed click ends the input walk at a, which is why "b:up" is missing from the
        // click cases. Without a click the walk goes on and both buttons report the release,
        // wherever the pointer is.
        EXPECT_EQ(events.Take(), c.events);
        // Cell (0.5, 0) is the hover look, (0, 0.5) the pressed one and (0, 0) the plain one.
        // After a release the look depends only on whether the pointer is over the button.
        EXPECT_EQ(widget_fixtures::AtlasCell(a), c.lookAfter);
        EXPECT_FALSE(a->armed && c.steps.back() == kUp) << "a release disarms";
        // The held-down case ends with the mouse button still down, so it is let go while the
        // buttons still exist.
        if (c.steps.back() == kDown)
            Release();
        // Buttons left in the scene would go on reacting to the mouse in the following cases.
        delete holder;
    }
}

TEST_F(ButtonTest, LooksPickTheQuarterOfTheAtlasForTheFirstStateThatHolds) {
    cGameObject* holder = Build(kTwoButtons);
    auto* a = static_cast<cButtonObject*>(holder->node->FindChild("a"));
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.0f, 0.0f})) << "a fresh button keeps its model's offset";
    MoveTo(kOverA);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.5f, 0.0f})) << "hover";
    Press();
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.0f, 0.5f})) << "pressed";
    // The button is disabled while still pressed. Enabling it again brings the pressed look back,
    // so disabling covers that state without clearing it.
    a->properties.SetEnabled(false);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.5f, 0.5f})) << "disabled wins over pressed";
    a->properties.SetEnabled(true);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.0f, 0.5f}));
    // The mouse button is still down here. Leaving clears hover and pressed together, so the look
    // goes straight back to the plain cell.
    MoveTo(kNowhere);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (Cell{0.0f, 0.0f})) << "leaving clears pressed";
    Release();
}

TEST_F(ButtonTest, ATakenClickEndsTheWalkSoLaterObjectsNeverSeeTheRelease) {
    // a and b overlap; c stands apart. The release reaches c before a takes it (c is walked first).
    cGameObject* holder = Build(
        "<button name=\"c\" model=\"quad\" local=\"10 0 0 0 10 0 0 0 1 900 700 10\"/>"
        "<button name=\"a\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 200 300 10\"/>"
        "<button name=\"b\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 220 300 10\"/>");
    // Added under the root after the holder, so its input step comes after those of all three
    // buttons.
    auto* late = new window_fixtures::cInputProbe("late", manager->GetRoot());
    for (const char* name : {"a", "b", "c"})
        events.Watch(holder->node->FindChild(name), {"on_click", "on_mouse_down", "on_mouse_up"});
    // x = 210 lies on both overlapping buttons: a covers 160 to 240 and b covers 180 to 260.
    MoveTo(210, 300);
    Press();
    EXPECT_EQ(events.Take(), (Strings{"a:down", "b:down"})) << "a press is not taken";
    // Taken after the press, so the comparison below covers just the walk of the release.
    const int inputsBefore = late->inputs;
    Release();
    // c is walked first and reports the release although the pointer is far from it. Then a takes
    // the click, still fires its own up event, and b is not reached.
    EXPECT_EQ(events.Take(), (Strings{"c:up", "a:click", "a:up"}));
    EXPECT_TRUE(cGameObjectManager::inputConsumed);
    EXPECT_EQ(late->inputs, inputsBefore) << "nothing after the taken click has its input step";
    // b was armed by the press, and only a release it sees can disarm it, so it stays armed.
    EXPECT_TRUE(static_cast<cButtonObject*>(holder->node->FindChild("b"))->armed)
        << "b never saw the release";
    // A frame without a click runs the whole walk: the flag is cleared at its start and the probe
    // gets exactly one more input step.
    Frame();
    EXPECT_FALSE(cGameObjectManager::inputConsumed) << "the next walk starts afresh";
    EXPECT_EQ(late->inputs, inputsBefore + 1);
}

TEST_F(ButtonTest, ClickSoundPlaysOncePerPressAndTheSelectSoundOnEntering) {
    // Both sounds are made before the buttons so that their names can be found. "button_click" is
    // the name a button falls back on when it is given no click_snd.
    MakeSound("button_click");
    MakeSound("hello");
    cGameObject* holder = Build(
        "<button name=\"a\" model=\"quad\" select_snd=\"hello\" local=\"40 0 0 0 20 0 0 0 1 200 300 10\"/>"
        "<button name=\"b\" model=\"quad\" click_snd=\"no such sound\" local=\"40 0 0 0 20 0 0 0 1 400 300 10\"/>");
    auto* a = static_cast<cButtonObject*>(holder->node->FindChild("a"));
    auto* b = static_cast<cButtonObject*>(holder->node->FindChild("b"));
    cSoundPlayer* player = cSoundPlayer::Instance();
    ASSERT_NE(a->clickSound.Get(), nullptr) << "the default click sound";
    ASSERT_NE(a->selectSound.Get(), nullptr);
    EXPECT_EQ(b->clickSound.Get(), nullptr) << "an unknown name leaves none";
    EXPECT_EQ(b->selectSound.Get(), nullptr) << "no select sound by default";

    // Later checks count handles relative to this number, so each sound started shows as exactly
    // one more.
    const size_t none = player->GetHandleCount();
    MoveTo(kOverA);
    EXPECT_EQ(player->GetHandleCount(), none + 1);
    EXPECT_TRUE(player->IsPlaying(a->selectSound.Get()));
    // The point (205, 300) is still on the button. The select sound belongs to the moment of
    // entering, not to each move.
    MoveTo(kOverA[0] + 5, kOverA[1]);
    EXPECT_EQ(player->GetHandleCount(), none + 1) << "moving inside plays nothing";
    Press();
    EXPECT_TRUE(player->IsPlaying(a->clickSound.Get()));
    EXPECT_EQ(player->GetHandleCount(), none + 2);
    Frame();
    Release();
    EXPECT_EQ(player->GetHandleCount(), none + 2) << "holding and releasing play nothing";

    // This button has an unknown click sound and no select sound, so entering, pressing and
    // releasing must all leave the count as it was.
    MoveTo(kOverB);
    Press();
    Release();
    EXPECT_EQ(player->GetHandleCount(), none + 2) << "a button without sounds is silent";
}

TEST_F(ButtonTest, TextButtonClicksOnAnyReleaseOverItAndTakesNothing) {
    cGameObject* holder = Build(
        "<button_text name=\"t\" local=\"1 0 0 0 1 0 0 0 1 0 0 10\"/>"
        "<button name=\"after\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 400 300 10\"/>");
    auto* text = static_cast<cButtonTextObject*>(holder->node->FindChild("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTypeName(), "button_text");
    // The box is set by hand, so the hover test does not depend on a laid-out text or on the size
    // of a font.
    GiveTextBox(text);
    events.Watch(text, {"on_click"});
    events.Watch(holder->node->FindChild("after"), {"on_mouse_up"});

    MoveTo(kNowhere);
    // Pressed away from the text button, so it is not pressed when the pointer arrives. The
    // release still clicks, whereas a plain button needs the press to have begun on it.
    Press();
    MoveTo(200, 300);
    EXPECT_TRUE(text->hover);
    EXPECT_FALSE(text->pressed);
    Release();
    // The click does not consume the input, so the button after it in the walk still reports the
    // release.
    EXPECT_EQ(events.Take(), (Strings{"t:click", "after:up"})) << "the walk goes on after a text button";
    EXPECT_FALSE(cGameObjectManager::inputConsumed);

    Press();
    EXPECT_TRUE(text->pressed);
    // Leaving with the mouse button down drops the pressed state, and the release away from the
    // text fires no click.
    MoveTo(kNowhere);
    EXPECT_FALSE(text->pressed) << "leaving clears the press";
    Release();
    EXPECT_EQ(events.Take(), (Strings{"after:up"}));
}

TEST_F(ButtonTest, TextButtonFontAndColourFollowThePointerWhileEnabled) {
    cGameObject* holder = Build(
        "<button_text name=\"t\" fontid_s=\"7\" fontid_n=\"3\" color_s=\"ff00ff00\" color_n=\"0\" "
        "local=\"1 0 0 0 1 0 0 0 1 0 0 10\"/>");
    auto* text = static_cast<cButtonTextObject*>(holder->node->FindChild("t"));
    ASSERT_NE(text, nullptr);
    GiveTextBox(text);
    EXPECT_EQ(text->properties.GetProperty("color_s"), "4278255360") << "set in hexadecimal, read in decimal";
    EXPECT_EQ(text->properties.GetProperty("color_n"), "0");
    EXPECT_EQ(text->properties.GetProperty("fontid_s"), "7");
    // A colour that matches neither setting, so the check after the move shows that hovering
    // replaced it.
    text->transform.SetColour(sColor(0.1f, 0.2f, 0.3f, 0.4f));

    MoveTo(200, 300);
    EXPECT_EQ(text->textVisual->GetFontId(), 7);
    // The value is read as alpha, red, green, blue: ff, 00, ff, 00 becomes an opaque green, given
    // here as red, green, blue, alpha.
    EXPECT_EQ(text->transform.colour, sColor(0.0f, 1.0f, 0.0f, 1.0f));
    MoveTo(kNowhere);
    EXPECT_EQ(text->textVisual->GetFontId(), 3);
    // The green of the hover look stays. The colour set before hovering is not remembered or
    // restored.
    EXPECT_EQ(text->transform.colour, sColor(0.0f, 1.0f, 0.0f, 1.0f)) << "a colour of 0 leaves the colour alone";

    text->properties.SetEnabled(false);
    MoveTo(200, 300);
    EXPECT_EQ(text->textVisual->GetFontId(), 3) << "a disabled text button keeps its font";

    // The defaults: no font change, the selected colour 0x2000FF00, the normal one white.
    auto* plain = new cButtonTextObject("plain", holder);
    // Set directly on the visual, so a refresh that wrote a default font would be noticed.
    plain->textVisual->SetFontId(2);
    plain->RefreshLook();
    EXPECT_EQ(plain->textVisual->GetFontId(), 2);
    EXPECT_EQ(plain->transform.colour, sColor(1, 1, 1, 1));
    // 0x2000FF00 in decimal: 536870912 + 65280 = 536936192.
    EXPECT_EQ(plain->properties.GetProperty("color_s"), "536936192");
}

TEST_F(ButtonTest, TextPropertiesReachTheTextVisual) {
    cGameObject* holder = Build("<button_text name=\"t\" text=\"Pl\xc3\xa4y\" alignment=\"rt\"/>");
    auto* text = static_cast<cButtonTextObject*>(holder->node->FindChild("t"));
    ASSERT_NE(text, nullptr);
    // The two UTF-8 bytes c3 a4 in the declaration arrive as one UTF-16 unit.
    EXPECT_EQ(text->textVisual->GetText(), u"Pl\u00e4y");
    // Each letter of the alignment text adds its own flag, and the two combine to 1 | 4 = 5.
    EXPECT_EQ(text->textVisual->GetAlignment(), 1u | 4u);
    // The text set earlier must not linger: an unknown key replaces it with an empty one.
    text->properties.SetProperty("text_id", "no such key");
    EXPECT_EQ(text->textVisual->GetText(), u"") << "a missing key shows the empty text";
    text->properties.SetProperty("font_id", "4");
    EXPECT_EQ(text->textVisual->GetFontId(), 4);
}

TEST_F(ButtonTest, ColourTextsReadAsHexadecimal) {
    const struct {
        const char* text;
        const char* readBack;
    } cases[] = {
        {"ff00ff00", "4278255360"}, {"FF00FF00", "4278255360"}, {"0x10", "16"},   {"  1a", "26"},
        {"12zz", "18"},             {"0", "0"},                 {"0xg", "0"},     {"123456789", "591751049"},
        {"", "7"},                  {"zz", "7"},
    };
    auto* text = new cButtonTextObject("t", manager->GetRoot());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset before each case, so a text without any hexadecimal digit shows up as an untouched
        // 7. Reading stops at the first character that does not fit: "12zz" gives 0x12 = 18 and
        // "0xg" gives 0. Nine digits keep the low 32 bits: "123456789" becomes 0x23456789 =
        // 591751049.
        text->colorNormal = 7;
        text->properties.SetProperty("color_n", c.text);
        EXPECT_EQ(text->properties.GetProperty("color_n"), c.readBack);
    }
}

} // namespace
