// The game's own scene types as scene descriptions use them: the icon switcher paging through its logos,
// and the level map's location button with its atlas of enabled, hovered, pressed and passed looks.
#include "game/game_object_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/scene/game_object_manager.h"
#include "tests/source/scene/widget_fixtures.h"

namespace {

using AtlasUv = std::vector<float>;
using Strings = std::vector<std::string>;

// Registers the game's own scene types on top of the widget fixture, so that scene text can name
// icon_switcher and level_button.
class GameObjectTypesTest : public widget_fixtures::cWidgetTest {
protected:
    void SetUp() override {
        cWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        // The types have to be in the factory before a test calls Build, since Build makes its
        // objects from their tags. The check above is needed because a fatal assertion in the base
        // SetUp leaves only that function.
        RegisterGameObjectTypes(manager->factory);
    }
    // Joins the names of all visible logos, so a result of one name also proves that the others
    // are hidden: two visible logos would give "logo_1logo_2", and none an empty string. The prev
    // and next buttons are passed over by the name prefix.
    static std::string Shown(cGameObject* switcher) {
        std::string shown;
        for (cGameObject* child : switcher->GetChildren())
            if (child->name.rfind("logo_", 0) == 0 && child->properties.visible)
                shown += child->name;
        return shown;
    }
};

const char kSwitcher[] = "<object name=\"logo_1\"/><object name=\"logo_2\"/><object name=\"logo_3\"/>"
                         "<button name=\"prev\"/><button name=\"next\"/>";

TEST_F(GameObjectTypesTest, AnIconSwitcherShowsOneLogoAndPagesRound) {
    cGameObject* holder = Build(std::string("<icon_switcher name=\"s\">") + kSwitcher + "</icon_switcher>");
    cGameObject* s = holder->node->FindChild("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Shown(s), "logo_1");
    // Paging back from the first logo wraps to the last. The "logo" property counts from 0 while
    // the names count from 1, so "2" stands for logo_3.
    s->node->FindChild("prev")->FireEvent("on_click");
    EXPECT_EQ(Shown(s), "logo_3");
    EXPECT_EQ(s->properties.GetProperty("logo"), "2");
    s->node->FindChild("next")->FireEvent("on_click");
    EXPECT_EQ(Shown(s), "logo_1");
    s->properties.SetProperty("logo", "1");
    EXPECT_EQ(Shown(s), "logo_2");
    EXPECT_EQ(s->properties.GetProperty("logo"), "1");
}

TEST_F(GameObjectTypesTest, ALogoWrittenByTheSceneIsTheOnlyOneShown) {
    // The description writes "logo" before the logos exist; all three start visible.
    cGameObject* holder = Build(std::string("<icon_switcher name=\"s\" logo=\"2\">") + kSwitcher +
                                "</icon_switcher><icon_switcher name=\"empty\"/>");
    cGameObject* s = holder->node->FindChild("s");
    EXPECT_EQ(s->properties.GetProperty("logo"), "2");
    EXPECT_EQ(Shown(s), "logo_3");
    // Without logos the buttons do nothing.
    auto* empty = static_cast<cIconSwitcher*>(holder->node->FindChild("empty"));
    empty->Next();
    empty->Prev();
    // With no logo to point at, the index reads -1 and paging in either direction leaves it there.
    EXPECT_EQ(empty->properties.GetProperty("logo"), "-1");
}

TEST_F(GameObjectTypesTest, ALevelButtonShowsItsStateAndPassedFromTheAtlas) {
    cGameObject* holder =
        Build("<level_button name=\"a\" model=\"quad\" local=\"40 0 0 0 20 0 0 0 1 200 300 10\"/>");
    auto* a = static_cast<cLevelButton*>(holder->node->FindChild("a"));
    ASSERT_NE(a, nullptr);
    events.Watch(a, {"on_click", "on_mouse_down", "on_mouse_up"});
    a->properties.SetProperty("passed", "1");
    // A cell is given by its upper corner in steps of 0.25 across and 0.5 down, so {0.75, 0} is
    // the fourth column of the first row.
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.75f, 0.0f}));
    MoveTo(200, 300);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.25f, 0.5f})) << "passed and hovered";
    Press();
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.5f, 0.5f}));
    a->properties.SetEnabled(false);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.0f, 0.5f})) << "disabled whatever else holds";
    a->properties.SetEnabled(true);
    // Pressed on it, moved off, released: no click.
    MoveTo(700, 600);
    Release();
    // The release is still reported to the button that took the press, but without a click.
    EXPECT_EQ(events.Take(), (Strings{"a:down", "a:up"}));
    a->properties.SetProperty("passed", "0");
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.0f, 0.0f}));
    MoveTo(200, 300);
    EXPECT_EQ(widget_fixtures::AtlasCell(a), (AtlasUv{0.25f, 0.0f}));
    Press();
    Release();
    // A click is reported before the mouse up that causes it.
    EXPECT_EQ(events.Take(), (Strings{"a:down", "a:click", "a:up"}));
}

} // namespace
