// Check boxes and radios: a click turns a check box over, the property sets it quietly only when it stays
// the same, one radio per parent is checked (each one a sibling unchecks reports it), a checked radio
// ignores presses, and the 4 x 2 atlas cell of every state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/scene/checkbox_object.h"
#include "tests/source/scene/widget_fixtures.h"

namespace {

using Strings = std::vector<std::string>;
using Cell = std::vector<float>;

class CheckboxTest : public widget_fixtures::cWidgetTest {};

TEST_F(CheckboxTest, AClickTurnsItOverAndAPressOffItDoesNothing) {
    cGameObject* holder = Build("<checkbox name=\"box\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 100 100 10\"/>");
    auto* box = static_cast<cCheckboxObject*>(holder->node->FindChild("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTypeName(), "checkbox");
    events.Watch(box, {"on_click"});

    MoveTo(100, 100);
    Press();
    EXPECT_FALSE(box->checked) << "the press alone changes nothing";
    Release();
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(box->properties.GetProperty("checked"), "true");
    Press();
    Release();
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(events.Take(), (Strings{"box:click", "box:click"}));

    // Pressed over it, released elsewhere: leaving cleared the press.
    Press();
    MoveTo(500, 500);
    Release();
    // Pressed elsewhere, released over it.
    Press();
    MoveTo(100, 100);
    Release();
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(events.Take(), Strings{});
}

TEST_F(CheckboxTest, SettingTheCheckedPropertyReportsOnlyAChange) {
    auto* box = new cCheckboxObject("box", manager->GetRoot());
    events.Watch(box, {"on_click"});
    box->properties.SetProperty("checked", "false");
    EXPECT_EQ(events.Take(), Strings{}) << "the same value fires nothing";
    box->properties.SetProperty("checked", "true");
    EXPECT_EQ(events.Take(), Strings{"box:click"}) << "another value fires without any mouse input";
    box->properties.SetProperty("checked", "1");
    EXPECT_EQ(events.Take(), Strings{});
    box->properties.SetProperty("checked", "no");
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(events.Take(), Strings{"box:click"});
}

TEST_F(CheckboxTest, EachStateShowsItsCellOfTheAtlas) {
    cGameObject* holder = Build(
        "<checkbox name=\"box\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 100 100 10\"/>"
        "<radio name=\"radio\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 100 100 10\"/>");
    struct sCase {
        const char* what;
        bool enabled, pressed, hover, checked;
        Cell cell;
    } cases[] = {
        {"normal", true, false, false, false, {0.0f, 0.0f}},
        {"normal checked", true, false, false, true, {0.75f, 0.0f}},
        {"hover", true, false, true, false, {0.25f, 0.0f}},
        {"hover checked", true, false, true, true, {0.0f, 0.5f}},
        {"pressed", true, true, true, false, {0.5f, 0.0f}},
        {"pressed checked", true, true, true, true, {0.25f, 0.5f}},
        {"disabled", false, true, true, false, {0.5f, 0.5f}},
        {"disabled checked", false, false, false, true, {0.75f, 0.5f}},
    };
    auto* box = static_cast<cCheckboxObject*>(holder->node->FindChild("box"));
    auto* radio = static_cast<cRadioObject*>(holder->node->FindChild("radio"));
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        box->checked = radio->checked = c.checked;
        box->pressed = radio->pressed = c.pressed;
        box->hover = radio->hover = c.hover;
        box->properties.SetEnabled(c.enabled);
        radio->properties.SetEnabled(c.enabled);
        EXPECT_EQ(widget_fixtures::AtlasCell(box), c.cell);
        EXPECT_EQ(widget_fixtures::AtlasCell(radio), c.cell);
    }

    // Through the mouse: hover, press and the checked hover after the click.
    box->properties.SetEnabled(true);
    radio->properties.SetEnabled(true);
    box->checked = box->pressed = box->hover = false;
    MoveTo(100, 100);
    EXPECT_EQ(widget_fixtures::AtlasCell(box), (Cell{0.25f, 0.0f}));
    Press();
    EXPECT_EQ(widget_fixtures::AtlasCell(box), (Cell{0.5f, 0.0f}));
    Release();
    EXPECT_EQ(widget_fixtures::AtlasCell(box), (Cell{0.0f, 0.5f}));
}

TEST_F(CheckboxTest, OneRadioPerParentIsChecked) {
    cGameObject* holder = Build(
        "<radio name=\"r1\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 100 100 10\"/>"
        "<radio name=\"r2\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 200 100 10\"/>"
        "<radio name=\"r3\" model=\"quad\" local=\"20 0 0 0 20 0 0 0 1 300 100 10\"/>"
        "<object name=\"label\"/>"
        "<object name=\"elsewhere\"><radio name=\"r4\" radio=\"true\"/></object>");
    std::vector<cRadioObject*> radios;
    for (const char* name : {"r1", "r2", "r3"}) {
        radios.push_back(static_cast<cRadioObject*>(holder->node->FindChild(name)));
        ASSERT_NE(radios.back(), nullptr);
        events.Watch(radios.back(), {"on_click"});
    }
    auto* r4 = static_cast<cRadioObject*>(holder->node->FindChildByPath("elsewhere/r4"));
    ASSERT_NE(r4, nullptr);
    EXPECT_TRUE(r4->checked);
    EXPECT_EQ(r4->properties.GetProperty("checked"), "true") << "two names for one state";

    radios[0]->properties.SetProperty("checked", "true");
    EXPECT_EQ(events.Take(), Strings{"r1:click"});
    // Checking the second by the mouse unchecks the first, which reports it before the second does.
    MoveTo(200, 100);
    Press();
    Release();
    EXPECT_EQ(events.Take(), (Strings{"r1:click", "r2:click"}));
    EXPECT_FALSE(radios[0]->checked);
    EXPECT_TRUE(radios[1]->checked);
    EXPECT_FALSE(radios[2]->checked);
    EXPECT_EQ(holder->node->FindChild("label")->properties.GetProperty("radio"), "false")
        << "any other child gets the property, as a plain text";
    EXPECT_TRUE(r4->checked) << "radios of another parent are left alone";

    // A checked radio ignores presses, and clicking it again changes nothing.
    Press();
    EXPECT_FALSE(radios[1]->pressed);
    Release();
    EXPECT_EQ(events.Take(), Strings{});
    EXPECT_TRUE(radios[1]->checked);

    // Through the other name, by property.
    radios[2]->properties.SetProperty("radio", "true");
    EXPECT_EQ(events.Take(), (Strings{"r2:click", "r3:click"}));
    // Unchecking one leaves the others as they are.
    radios[2]->properties.SetProperty("checked", "false");
    EXPECT_EQ(events.Take(), Strings{"r3:click"});
    for (cRadioObject* radio : radios)
        EXPECT_FALSE(radio->checked) << radio->name;
}

} // namespace
