#pragma once
// What the game panel and HUD tests share: the headless scene seen through the 1024 x 768 camera with the
// scripted mouse, the quest and dialog managers, a current player, a building catalogue, the game's own
// object types, and an "interface" scene with three page buttons over their pages, the counters and the
// clips the HUD plays (each a part of the test motion).

#include <string>

#include "game/building_manager.h"
#include "game/game_object_types.h"
#include "source/scene/game_object_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/in_game_options.h"
#include "tests/game/quest_fixtures.h"

namespace panel_fixtures {

inline std::string Clip(const char* name, float length) {
    return std::string("<add_motion name=\"") + name + "\" first=\"0\" last=\"10\" length=\"" +
           std::to_string(length) + "\"/>";
}

inline std::string PageButton(int i) {
    const std::string n = std::to_string(i);
    return "<button name=\"button_" + n + "\" model=\"quad\" click_snd=\"click\" local=\"20 0 0 0 20 0 0 0 1 " +
           std::to_string(100 + 100 * i) + " 100 10\"/>";
}

// Three buttons, pages 0 to 3 (page 3 a material page), but only two plates: the panel must not count on
// as many plates as buttons.
inline std::string InterfaceScene() {
    std::string scene = PageButton(0) + PageButton(1) + PageButton(2);
    scene += "<object name=\"back_0\"><object name=\"tourist\"><text name=\"tourist\"/></object></object>"
             "<object name=\"back_1\"><object name=\"bag_icon\"><text name=\"bag\"/></object>"
             "<object name=\"bag_animated\" motion=\"clips\">" +
             Clip("tourist_in", 1.0f) + "</object></object>";
    // Pages whose content the tests set: construction pages keep what they are given.
    scene += "<construction_page name=\"page_0\"><object name=\"tourist_big_icon\"><text name=\"tourist\"/>"
             "</object><button name=\"hut\"/><button name=\"villa\"/><button name=\"tower\"/></construction_page>"
             "<construction_page name=\"page_1\" visible=\"0\"/>"
             "<construction_page name=\"page_2\" visible=\"0\"/>"
             "<material_page name=\"page_3\" visible=\"0\"/>";
    scene += "<object name=\"line\"><object name=\"gold\"/><object name=\"silver\"/><object name=\"bronze\"/>"
             "<text name=\"cur_time\"/><text name=\"goal_time\"/>"
             "<object name=\"plus\" motion=\"clips\">" + Clip("plus_show", 0.5f) + Clip("plus_hide", 0.5f) +
             "</object><object name=\"minus\" motion=\"clips\">" + Clip("minus_show", 0.5f) +
             Clip("minus_hide", 0.5f) + "</object></object>";
    scene += "<object name=\"line_bound\"/><object name=\"money_icon\"><text name=\"money\"/></object>"
             "<object name=\"income_progress\" motion=\"clips\">" + Clip("income", 2.0f) + "</object>"
             "<text name=\"income\"/>"
             "<text name=\"small_money\" visible=\"0\" motion=\"clips\">" + Clip("appear", 0.5f) +
             Clip("working", 0.5f) + Clip("disappear", 0.5f) + "</text>"
             "<object name=\"remove\"/><object name=\"menu\"/>";
    return scene;
}

class cPanelTest : public quest_fixtures::cQuestTest {
protected:
    void SetUp() override {
        cQuestTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterGameObjectTypes(manager->factory);
        MakeSound("click");
        MakeSound("turn_complete");
        content.AddXml("building_config",
                       "<building_config>"
                       "<building name=\"hut\" size=\"1, 1\" worker=\"3\" materials=\"5\"/>"
                       "<building name=\"villa\" size=\"2, 2\" worker=\"1\" materials=\"0\"/>"
                       "<building name=\"tower\" size=\"1, 1\"/>"
                       "</building_config>");
        cBuildingManager::Create();
    }

    // The panel from the scene, attached; shown unless asked not to.
    cGamePanel* MakePanel(const std::string& scene, bool show = true) {
        content.DeclareScene("interface", scene);
        cGamePanel* made = new cGamePanel();
        Step(0.0f);
        if (show)
            made->Show();
        Step(0.0f);
        return made;
    }
    cGameObject* Child(cGamePanel* panel, const std::string& path) {
        cGameObject* child = panel->node->FindChildByPath(path);
        EXPECT_NE(child, nullptr) << path;
        return child;
    }
    static bool Visible(cGameObject* object) { return object && object->properties.visible; }
    static std::string Text(cGameObject* object) {
        return object ? object->properties.GetProperty("text") : "(missing)";
    }
    // The numbers of the visible pages, as "0 2".
    static std::string VisiblePages(const cGamePanel* panel) {
        std::string shown;
        for (size_t i = 0; i < panel->pages.size(); ++i)
            if (panel->pages[i]->properties.visible)
                shown += (shown.empty() ? "" : " ") + std::to_string(i);
        return shown;
    }
    void ClickAt(float x, float y) {
        MoveTo(x, y);
        Press();
        Release();
    }
};

} // namespace panel_fixtures
