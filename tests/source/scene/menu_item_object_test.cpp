// Menu items: one selected per parent, its "selection" child shown only while it is, a click selecting
// and reporting it (also when already selected), a state set by property firing nothing, and the state
// recorded before the selection child is found or when there is none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/scene/menu_item_object.h"
#include "source/scene/text_visual.h"
#include "tests/source/scene/widget_fixtures.h"

namespace {

using Strings = std::vector<std::string>;

class MenuItemTest : public widget_fixtures::cWidgetTest {
protected:
    static void GiveBox(cGameObject* item, float x, float y) {
        const float box[6] = {x - 50, y - 10, -1, x + 50, y + 10, 1};
        item->transform.SetLocalBounds(box);
    }
};

TEST_F(MenuItemTest, OneItemPerParentIsSelectedAndShowsItsSelection) {
    cGameObject* holder = Build(
        "<menu_item name=\"new\" text=\"New\" menu_select=\"true\" local=\"1 0 0 0 1 0 0 0 1 0 0 10\">"
        "<object name=\"selection\"/></menu_item>"
        "<menu_item name=\"load\" text=\"Load\" local=\"1 0 0 0 1 0 0 0 1 0 0 10\">"
        "<object name=\"selection\"/></menu_item>"
        "<menu_item name=\"quit\" local=\"1 0 0 0 1 0 0 0 1 0 0 10\"/>");
    auto item = [&](const char* name) { return static_cast<cMenuItemObject*>(holder->node->FindChild(name)); };
    cMenuItemObject* fresh = item("new");
    cMenuItemObject* load = item("load");
    cMenuItemObject* quit = item("quit");
    ASSERT_TRUE(fresh && load && quit);
    EXPECT_EQ(fresh->GetTypeName(), "menu_item");
    EXPECT_EQ(fresh->textVisual->GetText(), u"New");
    ASSERT_NE(fresh->selection, nullptr);
    EXPECT_TRUE(fresh->selection->properties.visible) << "selected before its child was found";
    EXPECT_FALSE(load->selection->properties.visible);
    EXPECT_EQ(quit->selection, nullptr);
    GiveBox(fresh, 200, 500);
    GiveBox(load, 200, 450);
    GiveBox(quit, 200, 400);
    for (cGameObject* o : {fresh, load, quit})
        events.Watch(o, {"on_click"});

    MoveTo(200, 450);
    Press();
    EXPECT_TRUE(load->pressed);
    EXPECT_FALSE(load->selected) << "selected on the release";
    Release();
    EXPECT_EQ(events.Take(), Strings{"load:click"});
    EXPECT_TRUE(load->selected);
    EXPECT_TRUE(load->selection->properties.visible);
    EXPECT_FALSE(fresh->selected);
    EXPECT_FALSE(fresh->selection->properties.visible);
    EXPECT_EQ(fresh->properties.GetProperty("checked"), "false") << "two names for one state";

    Press();
    Release();
    EXPECT_EQ(events.Take(), Strings{"load:click"}) << "a click on the selected item still reports";

    // An item without a selection child still takes part.
    MoveTo(200, 400);
    Press();
    Release();
    EXPECT_EQ(events.Take(), Strings{"quit:click"});
    EXPECT_TRUE(quit->selected);
    EXPECT_FALSE(load->selected);
    EXPECT_FALSE(load->selection->properties.visible);

    // Pressed elsewhere, released over an item: the release alone selects it.
    MoveTo(900, 100);
    Press();
    MoveTo(200, 500);
    Release();
    EXPECT_EQ(events.Take(), Strings{"new:click"});
    EXPECT_TRUE(fresh->selected);

    // By property: the same exclusivity, no event.
    load->properties.SetProperty("checked", "true");
    EXPECT_TRUE(load->selection->properties.visible);
    EXPECT_FALSE(fresh->selection->properties.visible);
    EXPECT_EQ(events.Take(), Strings{});
}

TEST_F(MenuItemTest, TheSelectionChildFollowsOnlyOnceFound) {
    auto* item = new cMenuItemObject("item", manager->GetRoot());
    cGameObject* selection = new cGameObject("selection", item);
    item->properties.SetProperty("menu_select", "true");
    EXPECT_TRUE(item->selected);
    EXPECT_EQ(item->selection, nullptr) << "not looked for before OnCreate";
    selection->SetVisible(true);
    item->OnCreate();
    EXPECT_EQ(item->selection, selection);
    item->SetSelected(false);
    EXPECT_FALSE(selection->properties.visible);

    // A selection child that has gone is forgotten rather than touched.
    delete selection;
    item->SetSelected(true);
    EXPECT_EQ(item->selection, nullptr);
    EXPECT_TRUE(item->selected);
}

} // namespace
