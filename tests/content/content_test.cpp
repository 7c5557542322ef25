// The bundled content read through the engine: every scene description builds without an error line,
// and every scene, object, clip, text, font, sound, cursor, script function and picture that the game's
// screens look up by name is there, of the kind the screen expects.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/image.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/dsound/sound_decoder.h"
#include "source/resource/xml_resource.h"
#include "source/scene/game_object.h"
#include "source/scene/motion_resource.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/script/script_resource.h"
#include "source/script/script_server.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "sources/win32/file_stream.h"
#include "tests/content/content_fixture.h"

namespace {

using content_test::CollectClips;

using Strings = std::vector<std::string>;

// What the screens need of their scene descriptions: objects by path (from the scene) and the type each
// must be, as the windows find and bind them.
struct sObjectNeed {
    // Path below the scene, without the scene's own name. The check puts that name in front, so
    // "line/gold" of the scene "interface" is looked up as "interface/line/gold".
    std::string path;
    // Element name the object must be declared with. An empty type asks only that the object
    // exists; a filled one is compared with what DeclaredTypes read from the declaration file, not
    // with the built object.
    std::string type;
};
// One row of kScenes. With both lists empty the row asks just that a scene of this name is found,
// which is how screens without looked-up children are entered.
struct sSceneNeed {
    std::string scene;
    std::vector<sObjectNeed> objects;
    // A clip need is not tied to an object: the names found in the whole tree are gathered into
    // one set first, so moving a clip to another object of the same scene keeps the test passing.
    Strings clips; // held by some object of the scene
};

// The game panel: its numbered page buttons, counter plates and pages with their build buttons, the
// anchors of the pages' info popups and the counters of its HUD.
std::vector<sObjectNeed> InterfaceNeeds() {
    // The fixed part of the panel. Pages 4 and 5 stand here because each has an element type of
    // its own, while pages 0 to 3 share "building_page" and are added by the loop further down.
    std::vector<sObjectNeed> needs = {
        {"line", ""}, {"line_bound", ""}, {"line/gold", ""}, {"line/silver", ""}, {"line/bronze", ""},
        {"line/cur_time", "text"}, {"line/goal_time", "text"}, {"line/plus", ""}, {"line/minus", ""},
        {"remove", "button"}, {"menu", "button"}, {"small_money", "text"}, {"money_icon/money", "text"},
        {"income_progress", ""}, {"income", "text"}, {"back_0/tourist/tourist", "text"},
        {"page_0/tourist_big_icon/tourist", "text"}, {"back_1/bag_icon/bag", "text"},
        {"page_1/bag_big_icon/bag", "text"}, {"back_1/bag_animated", ""}, {"page_1/bag_animated", ""},
        {"back_4/material_icon/material", "text"}, {"page_4/material_big_icon/material", "text"},
        {"back_4/no_material", ""}, {"page_4/no_material", ""}, {"back_5/worker_icon/worker", "text"},
        {"page_5/worker_big_icon/worker", "text"}, {"page_4", "material_page"}, {"page_5", "worker_page"},
        {"goals", "button"}, {"goal_1", ""}, {"goal_2", ""}, {"goal_3", ""}};
    for (const char* anchor : {"build_info", "rating_info", "income_info", "support_info"})
        needs.push_back({anchor, ""});
    // Six pairs, "button_0" with "back_0" up to "button_5" with "back_5". The plates need no type,
    // but the tabs must be real buttons.
    for (int i = 0; i < 6; ++i) {
        needs.push_back({"button_" + std::to_string(i), "button"});
        needs.push_back({"back_" + std::to_string(i), ""});
    }
    // The position in this array is the page number, so the order of the entries matters: entry 0
    // makes "page_0/hotel_button_0" to "page_0/hotel_button_3". The names must keep the content's
    // spelling, "raiting" included, since they are compared letter by letter.
    struct sPage {
        const char* buttons;
        int count;
    } pages[] = {{"hotel_button_", 4}, {"raiting_button_", 6}, {"income_button_", 6}, {"help_button_", 3}};
    for (int page = 0; page < 4; ++page) {
        // The page itself is typed, its build buttons are not. For page 1 the inner loop asks for
        // "page_1/raiting_button_0" to "page_1/raiting_button_5".
        std::string path = "page_" + std::to_string(page);
        needs.push_back({path, "building_page"});
        for (int i = 0; i < pages[page].count; ++i)
            needs.push_back({path + "/" + pages[page].buttons + std::to_string(i), ""});
    }
    // Placement and the building action page: every build button's "push" and "lock", the road button, and
    // page 6's groups with the action buttons the buildings name.
    for (int page = 0; page < 4; ++page)
        for (int i = 0; i < pages[page].count; ++i)
            for (const char* indicator : {"/push", "/lock"})
                needs.push_back({"page_" + std::to_string(page) + "/" + pages[page].buttons + std::to_string(i) +
                                     indicator,
                                 ""});
    needs.push_back({"road", "button"});
    // These paths keep the group that holds the button, giving for example "page_6/building/sell".
    // The "buy" group has a button of the same name inside it, hence "page_6/buy/buy".
    for (const char* action : {"buy/buy", "building/upgrade", "building/sell", "building/remove",
                               "building/cancel_sell", "building/cancel_demolish"})
        needs.push_back({std::string("page_6/") + action, "button"});
    for (const char* child : {"special", "hotel_info", "rating_info", "income_info", "support_info"})
        needs.push_back({std::string("page_6/") + child, ""});
    // What a selected income building writes there.
    for (const char* child : {"name", "income", "cur_tourists", "upg_txt"})
        needs.push_back({std::string("page_6/income_info/") + child, "text"});
    return needs;
}

// Every income building: the repair mark and ground area, the level marks, the income sign and a served area
// for each upgrade level.
std::vector<sObjectNeed> IncomeBuildingNeeds() {
    // Gives 60 paths, ten for each of the six types. They belong to the scene "buildings", so the
    // last one is finally looked up as "buildings/income_button_5/range_3/area".
    std::vector<sObjectNeed> needs;
    for (int i = 0; i < 6; ++i) {
        const std::string type = "income_button_" + std::to_string(i) + "/";
        for (const char* child : {"parent/repair", "parent/area", "info/level_1", "info/level_2", "info/level_3",
                                  "income", "range_0/area", "range_1/area", "range_2/area", "range_3/area"})
            needs.push_back({type + child, ""});
    }
    return needs;
}

// The table is built during static initialisation, before a test mounts anything, so the two
// functions it calls may use nothing but literals and their own loops. Its length is also the
// least number of scenes EverySceneBuildsItsObjectsWithoutErrorLines expects to have built, so two
// rows for one scene would raise that bound wrongly.
const std::vector<sSceneNeed> kScenes = {
    {"mb_ok",
     {{"window_profile_small/text_title", "text"}, {"window_profile_small/text_window", "text"},
      {"window_profile_small/ok", "button"}},
     {}},
    {"mb_yn",
     {{"window_profile_small/text_title", "text"}, {"window_profile_small/text_window", "text"},
      {"window_profile_small/yes", "button"}, {"window_profile_small/no", "button"}},
     {}},
    {"edit_box",
     {{"window_profile_small_q/text_title", "text"}, {"window_profile_small_q/text_window", "text"},
      {"window_profile_small_q/edit_box", "editbox"}, {"window_profile_small_q/ok", "button"},
      {"window_profile_small_q/cancel", "button"}, {"window_profile_small_q/male", "checkbox"},
      {"window_profile_small_q/logo", "icon_switcher"}, {"window_profile_small_q/logo/logo_1", "geometry"},
      {"window_profile_small_q/logo/logo_2", "geometry"}, {"window_profile_small_q/logo/prev", "button"},
      {"window_profile_small_q/logo/next", "button"}},
     {}},
    {"options",
     {{"window_options/fullscreen", "checkbox"}, {"window_options/low_quality", "checkbox"},
      {"window_options/music", "slider"}, {"window_options/sound", "slider"},
      {"window_options/music/plus", "button"}, {"window_options/music/minus", "button"},
      {"window_options/sound/plus", "button"}, {"window_options/sound/minus", "button"},
      {"window_options/help", "button"}, {"window_options/to_main_menu", "button"},
      {"window_options/close", "button"}, {"window_options/systemcursor", "checkbox"}},
     {}},
    {"in_game_options",
     {{"window_options/restart", "button"}, {"window_options/map", "button"},
      {"window_options/to_main_menu", "button"}, {"window_options/options", "button"},
      {"window_options/close", "button"}},
     {}},
    {"shadow", {}, {"appear", "disappear"}},
    {"game_loading", {}, {"loading"}},
    {"kestrow_logo", {}, {"appear", "working", "disappear"}},
    {"miravel_logo", {}, {"appear", "working", "disappear"}},
    {"miravel_logo_splash", {}, {"appear", "working", "disappear"}},
    {"portal_logo", {}, {"appear", "working", "disappear"}},
    {"mainmenu",
     {{"text_parent/text_profile_welcome", "text"}, {"text_parent/text_profile_select", "button_text"},
      {"main_menu_back/start", "button"}, {"main_menu_back/options", "button"},
      {"main_menu_back/quit", "button"}, {"main_menu_back/credits", "button"}, {"logo", "icon_switcher"},
      {"logo/logo_1", "geometry"}, {"logo/logo_2", "geometry"},
      {"name", "text"}, {"gender_male/label", "text"}, {"gender_female/label", "text"}},
     {"show_male", "show_female", "start", "game_start", "working", "appear"}},
    {"profile_menu",
     {{"window_users/user_text_0", "menu_item"}, {"window_users/user_text_0/logo", ""},
      {"window_users/user_text_0/selection", ""}, {"window_users/user_text_1", "menu_item"},
      {"window_users/create", "button"}, {"window_users/rename", "button"}, {"window_users/delete", "button"},
      {"window_users/ok", "button"}},
     {}},
    {"credits", {}, {}},
    {"help",
     {{"window_help/title", "text"}, {"window_help/play", "text"}, {"window_help/panel/demolish_mode", "text"},
      {"window_help/panel/demolish_mode_icon", "geometry"}, {"window_help/keys", "text"}},
     {"appear", "disappear"}},
    {"document_welcome", {{"back", ""}, {"back/ok", "button"}}, {}},
    {"bubble_message", {{"back", ""}, {"back/message", "text"}}, {}},
    {"bubble_question", {{"back", ""}, {"back/message", "text"}, {"back/b_1", "button"}, {"back/b_2", "button"}}, {}},
    {"global_panel",
     {{"line/income", "text"}, {"line/money_icon/money", "text"}, {"line/time", "text"},
      {"line/research_points", "text"}, {"line/panel/character_1/dialog_helper", ""},
      {"line/panel/character_2/dialog_helper", ""}, {"line/panel/character_3/dialog_helper", ""},
      {"line/dollar/money", "text"}, {"line/bonus", ""}, {"line/bonus/research", "button"}, {"menu", "button"}},
     {"appear", "map_income_sfx"}},
    {"characters", {}, {}},
    {"bubble_tom", {{"back", ""}, {"back/message", "text"}}, {}},
    {"bubble_message_r", {{"back", ""}, {"back/message", "text"}}, {}},
    {"bubble_tom_r", {{"back", ""}, {"back/message", "text"}}, {}},
    {"common", {{"back", ""}, {"back/message", "text"}}, {}},
    {"build_button_arrow", {}, {"working"}},
    {"form_marker", {}, {"working"}},
    {"ispy_beach",
     {{"back/interface/inventory", ""}, {"back/interface/skip", "button"}, {"back/interface/menu", "button"}},
     {"appear", "disappear", "win"}},
    {"ispy_sfx", {}, {"ispy_sfx"}},
    {"cards_shells",
     {{"card_11", "geometry"}, {"back/interface/skip", "button"}, {"back/interface/menu", "button"}},
     {"appear", "disappear", "win", "turn_1", "turn_2", "hide"}},
    {"minigame_1_sfx", {}, {"hide"}},
    {"map",
     {{"zoom_parent/zoom_parent_scale/bonus/fake_final", "button"},
      {"zoom_parent/zoom_parent_scale/location1", "level_button"}, {"shadow", ""}},
     {"zoom_0", "zoom_1"}},
    {"cup", {{"passed", ""}, {"bronze", ""}, {"silver", ""}, {"gold", ""}}, {}},
    {"level_sfx", {}, {"level_sfx"}},
    {"route_bubble", {{"window/money", "text"}, {"window/no_money", ""}}, {}},
    {"research_lab",
     {{"back/back", "button"}, {"back/left", "text"}, {"back/time", "text"}, {"back/rp", "text"},
      {"back/name", "text"}, {"back/research_progress", ""}, {"buy", "button"}, {"pictures", ""}},
     {"main"}},
    {"research_buy_bubble",
     {{"research/time", "text"}, {"research/money", "text"}, {"research/no_money", ""}, {"research/money_icon", ""},
      {"research/wealth_icon", ""}},
     {}},
    {"research_sfx", {}, {"research_buy"}},
    {"no_stars", {}, {}},
    {"no_stars_big", {}, {}},
    {"research_available_sfx", {}, {}},
    {"research_available_big_sfx", {}, {}},
    {"level_done",
     {{"window_results/ok", "button"}, {"window_results/gold", ""}, {"window_results/silver", ""},
      {"window_results/bronze", ""}, {"window_results/done", ""}, {"window_results/line_1", ""},
      {"window_results/line_2", ""}, {"window_results/line_3", ""}, {"window_results/line_4", ""},
      {"window_results/line_5", ""}, {"money", "text"}, {"bonus", "text"}, {"rp", "text"}, {"time", "text"},
      {"money_sum", "text"}, {"rp_sum", "text"}, {"window_results/gold/medal_name", "text"},
      {"window_results/silver/medal_name", "text"}, {"window_results/bronze/medal_name", "text"},
      {"window_results/done/medal_name", "text"}},
     {"start", "show_1", "show_2", "show_3", "show_4", "show_5", "show_all"}},
    {"interface", InterfaceNeeds(),
     {"start", "income", "income_done", "appear", "working", "disappear", "plus_show", "plus_hide", "minus_show",
      "minus_hide", "tourist_in", "no_material"}},
    // The earning buildings' sign, action popups, info popup and information window.
    {"repair", {{"repair", ""}}, {"appear", "working", "disappear"}},
    {"repair_popup", {{"hotel_button_popup/m", "text"}, {"hotel_button_popup/w", "text"}}, {}},
    {"upgrade",
     {{"hotel_button_popup/m", "text"}, {"hotel_button_popup/w", "text"}, {"hotel_button_popup/no_material", ""},
      {"hotel_button_popup/no_worker", ""}},
     {}},
    {"buy_popup", {{"hotel_button_popup/cost", "text"}}, {}},
    {"sell_popup", {{"hotel_button_popup/cost", "text"}}, {}},
    {"demolish_popup",
     {{"hotel_button_popup/cost", "text"}, {"hotel_button_popup/title", "text"}, {"hotel_button_popup/text", "text"},
      {"hotel_button_popup/back", "text"}},
     {}},
    {"demolish_mode_popup", {{"window/title", "text"}, {"window/text", "text"}}, {}},
    {"button_popup",
     {{"back/name", "text"}, {"back/m", "text"}, {"back/w", "text"}, {"back/no_material", ""},
      {"back/no_worker", ""}},
     {}},
    {"income_popup",
     {{"back/name", "text"}, {"back/m", "text"}, {"back/upgrade_1", ""}, {"back/upgrade_2", ""},
      {"back/upgrade_3", ""}},
     {}},
    {"buildings", IncomeBuildingNeeds(), {}},
    // Drowning and rescue: the level takes each figure's first object.
    {"tourist", {{"swimmer/tourist/click_area", "geometry"}, {"swimmer/tourist/focus", ""}, {"swimmer/rescue", ""}},
     {"build", "working", "disappear"}},
    {"tourist_1", {{"swimmer/tourist/click_area", "geometry"}, {"swimmer/tourist/focus", ""}, {"swimmer/rescue", ""}},
     {"build", "working", "disappear"}},
    {"tourist_2", {{"swimmer/tourist/click_area", "geometry"}, {"swimmer/tourist/focus", ""}, {"swimmer/rescue", ""}},
     {"build", "working", "disappear"}},
    {"tourist_3", {{"swimmer/tourist/click_area", "geometry"}, {"swimmer/tourist/focus", ""}, {"swimmer/rescue", ""}},
     {"build", "working", "disappear"}},
    {"helicopter", {{"helicopter", "geometry"}}, {"safe", "up"}},
    {"income_tourist", {{"income/money", "text"}}, {"income_tourist"}},
    // The goals window: a title, three task rows with counters, and the medal times and rewards.
    {"window_goals",
     {{"window_goal/ok", "button"}, {"window_goal/title", "text"}, {"window_goal/task_1/goal", "text"},
      {"window_goal/task_2/goal", "text"}, {"window_goal/task_3/goal", "text"},
      {"window_goal/task_1/goal_icon/cur", "text"}, {"window_goal/task_1/goal_icon/need", "text"},
      {"window_goal/task_1/goal_icon/slash", "text"}, {"window_goal/task_1/goal_icon/goal_done_check", ""},
      {"window_goal/task_3/goal_icon/long_cur", "text"}, {"window_goal/task_3/goal_icon/long_need", "text"},
      {"window_goal/gold_time", "text"}, {"window_goal/silver_time", "text"}, {"window_goal/bronze_time", "text"},
      {"window_goal/gold_money", "text"}, {"window_goal/silver_money", "text"},
      {"window_goal/bronze_money", "text"}, {"window_goal/common_money", "text"}, {"window_goal/gold_rp", "text"},
      {"window_goal/silver_rp", "text"}, {"window_goal/bronze_rp", "text"}, {"window_goal/common_rp", "text"}},
     {"appear", "disappear"}},
    // A task row of the panel: the back opens the goals window.
    {"goals",
     {{"goal_back", "button"}, {"goal_done_back", ""}, {"goal_done_check", ""}, {"cur", "text"}, {"slash", "text"},
      {"need", "text"}, {"long_cur", "text"}, {"long_need", "text"}, {"income", ""}, {"raiting", ""},
      {"tourists", ""}, {"help", ""}},
     {}},
};

// Keys of texts that must not be empty. The test looks at nothing else, so a changed wording
// passes, while a renamed key has to be changed here too.
const Strings kTextKeys = {"warning_title",       "warning_message",     "game_title",           "exit_title",
                           "quit_game",           "profile_welcome_0",   "profile_welcome_1",    "enter_title", "rename_title",
                           "enter_your_name",     "name_conflict_title", "name_conflict_text",   "delete_profile_title",
                           "delete_profile_text_0", "delete_profile_text_1", "beta_test"};
// Besides the lookup by name, the length of this list is the least number of registered sounds
// that the decoding test accepts.
const Strings kSounds = {"button_click", "show_bubble", "track01menu", "goal_complete", "drown_tourist",
                         "save_tourist", "helicopter", "turn_complete"};
// These are called in this order in one Lua state, so what "main" leaves in the globals is there
// when the later two run.
const Strings kMainFunctions = {"main", "on_start", "on_fake_button"};
// Keys that must be in the fixture's fonts map, which LoadGameConfig fills. Ids that scenes name
// in their properties are checked separately, against the same map.
const std::vector<int> kFontIds = {0, 29, 31, 39, 40};
// Words allowed after the leading '@' of a dialog's command step. A new command has to be added
// here before a dialog in the content can use it.
const Strings kDialogCommands = {"animation", "sound", "wait", "wait_click", "music"};

// A picture registered under the name whose bytes decode (the texture is made from them).
bool PictureDecodes(const std::string& name) {
    // The lookup is by exact key, so the caller passes the registered name, without an extension.
    // An unknown name returns false just as undecodable bytes do; the two cases look alike in the
    // test's message.
    auto& all = cResourceManager::GetAllResources();
    auto found = all.find(name);
    if (found == all.end())
        return false;
    std::string bytes = ResourceBytes(found->second);
    platform::sImage image;
    // A decoder's success alone is not enough: an image with a zero side would pass it and still
    // give nothing to draw.
    return platform::DecodeImage(bytes.data(), bytes.size(), image) && image.width > 0 && image.height > 0;
}

// Element names of the declared objects by scene and path, read from the declaration lists themselves, so
// the types are checked even where this build's factory does not know them yet.
std::map<std::string, std::map<std::string, std::string>> DeclaredTypes(const std::string& folder) {
    // Outer key is the scene, inner key the full path with the scene's name in front, the same
    // form FindObject takes. One string therefore serves both the existence check and the type
    // check.
    std::map<std::string, std::map<std::string, std::string>> types;
    // A std::function rather than plain auto, because the lambda calls itself through the captured
    // name. It recurses only while this function runs, so capturing by reference is enough.
    std::function<void(const cXmlNode*, const std::string&, std::map<std::string, std::string>&)> walk =
        [&](const cXmlNode* element, const std::string& prefix, std::map<std::string, std::string>& out) {
            for (const cXmlNode* child = element->GetFirstChild(); child; child = child->GetNext()) {
                // These elements describe movement, not objects. Skipping them also skips what
                // they contain, so no path is ever made through a clip.
                if (child->name == "add_motion" || child->name == "animation")
                    continue;
                // For the scene "options" the element slider named "music" inside "window_options"
                // is stored as "options/window_options/music" with the value "slider". emplace
                // keeps the first entry, so of two siblings with one name the one declared first
                // gives the type.
                std::string path = prefix + "/" + GetXmlAttribute(child, "name", "");
                out.emplace(path, child->name);
                walk(child, path, out);
            }
        };
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty map instead of a failure here. The caller then
    // reads an empty type for each path, and its typed comparisons fail.
    if (!dir)
        return types;
    while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        // The suffix is nine characters long. The length is tested first because size() is
        // unsigned: for a name such as "..", subtracting nine would wrap to a huge position and
        // compare would throw.
        if (file.size() < 9 || file.compare(file.size() - 9, 9, ".resource") != 0)
            continue;
        cFileStream stream(folder + "/" + file, 3, 2, 2);
        cXmlDocument document;
        // A file that does not parse adds no types. The loss still shows, as a type mismatch for
        // each typed object of the scenes it should have declared.
        if (!document.Load(stream))
            continue;
        // Looks only at the direct children of the document's root; a declaration file may mix
        // scenes with other resource types, which are passed over.
        for (const cXmlNode* resource = document.GetRoot().GetFirstChild(); resource; resource = resource->GetNext())
            if (GetXmlAttribute(resource, "type", "") == "scene_resource") {
                std::string scene = GetXmlAttribute(resource, "name", "");
                // The index creates the scene's entry even when the walk finds no object. The
                // scene's name is the starting prefix but gets no entry itself, as the walk
                // records children only.
                walk(resource, scene, types[scene]);
            }
    }
    closedir(dir);
    return types;
}


void ForEachObject(const sObjectDesc& desc, const std::function<void(const sObjectDesc&)>& visit) {
    // The object is visited before its children, at every depth. The visitor receives a reference
    // into the scene's own tree, so it must copy whatever it wants to keep longer than the scene.
    visit(desc);
    for (const sObjectDesc& child : desc.children)
        ForEachObject(child, visit);
}

// Every test gets its own mount: SetUp loads the content and the game configuration while stderr
// is captured, and the test body then looks resources up by name. What a test finds it releases
// itself; the fixture releases only the configuration it loaded.
class BundledContent : public cContentTest {
protected:
    void SetUp() override {
        cContentTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the mount would go on upon a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // The capture spans the mount and the configuration load, since both can report bad
        // content. It must end within SetUp: googletest allows one stderr capture at a time, and
        // several tests start their own.
        testing::internal::CaptureStderr();
        // The mount has to come first, because the configuration is itself a resource found by
        // name among the mounted ones.
        Mount(ContentFolder());
        // The texts the game configuration names, as the game object loads them.
        config = LoadGameConfig(fonts, cursors);
        log = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // Still null when SetUp stopped early or the configuration was not found. It is released
        // before the base class takes the rest down.
        if (config)
            ReleaseResource(config);
        cContentTest::TearDown();
    }

    // Returns the root of the named scene's description, or null when there is no such scene. The
    // reference taken by the lookup is given back at once, so callers have nothing to release.
    const sObjectDesc* Scene(const std::string& name) {
        cSceneResource* scene = FindResource<cSceneResource>(name);
        if (!scene)
            return nullptr;
        ReleaseResource(scene); // declared scenes keep their tree
        return scene->GetRoot();
    }

    // A reference held for the whole test. Some tests declare a local of the same name for
    // "building_config", which hides this one; each of the two is released by its own owner.
    cXmlResource* config = nullptr;
    // Font id to the name of the font resource, from the game configuration. Scenes name fonts by
    // these ids, and the font tests find the resources through the names.
    std::map<int, std::string> fonts;
    // Cursor role to the name of its model resource. The tests use the entry "cursor".
    std::map<std::string, std::string> cursors;
    // Everything written to stderr while mounting and loading the configuration. The mount test
    // searches it, and prints it whole when a search hits.
    std::string log;
};

TEST_F(BundledContent, MountsWithoutErrorOrWarningLines) {
    // A warning here is most often two resources of one name, of which only the later is found.
    EXPECT_EQ(log.find("): Error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Warning: "), std::string::npos) << log;
    ASSERT_NE(config, nullptr) << "no game_config";
    // Guards the checks above against passing for the wrong reason: a mount that found nothing
    // would have no resource to complain about and leave a quiet log.
    EXPECT_FALSE(Group(ContentFolder(), "data")->GetResources().empty());
}

TEST_F(BundledContent, EveryScreenHasTheObjectsAndClipsItLooksUp) {
    // Read once from the files for all scenes, independently of the mounted resources.
    auto types = DeclaredTypes(ContentFolder() + "/data/scenes");
    for (const sSceneNeed& need : kScenes) {
        SCOPED_TRACE(need.scene);
        cSceneResource* scene = FindResource<cSceneResource>(need.scene);
        // A missing scene ends the whole test here, since everything after would use the null
        // pointer. Rows further down kScenes stay unchecked until this one is mended.
        ASSERT_NE(scene, nullptr) << "missing scene";
        for (const sObjectNeed& object : need.objects) {
            std::string path = need.scene + "/" + object.path;
            EXPECT_NE(scene->FindObject(path), nullptr) << path;
            if (!object.type.empty()) {
                // The index adds an empty string for a path that no declaration has, so an
                // undeclared object shows as a type mismatch, next to the failed lookup above.
                EXPECT_EQ(types[need.scene][path], object.type) << path;
            }
        }
        std::set<std::string> clips;
        CollectClips(*scene->GetRoot(), clips);
        for (const std::string& clip : need.clips)
            EXPECT_TRUE(clips.count(clip)) << "clip " << clip;
        ReleaseResource(scene);
    }
    // The profile list's entries are numbered from 0 without a gap, each with its picture and highlight.
    const sObjectDesc* users = Scene("profile_menu");
    // This makes the second lookup below certain to find the scene: the tree could only be
    // returned because the resource exists.
    ASSERT_NE(users, nullptr);
    cSceneResource* list = FindResource<cSceneResource>("profile_menu");
    int entries = 0;
    // Stops at the first number that is missing. With entries 0, 1, 2 and 4 the count is 3, and
    // entry 4 is never looked at.
    while (list->FindObject("profile_menu/window_users/user_text_" + std::to_string(entries)))
        ++entries;
    EXPECT_GE(entries, 3);
    for (int i = 0; i < entries; ++i)
        for (const char* child : {"logo", "selection"})
            EXPECT_NE(list->FindObject("profile_menu/window_users/user_text_" + std::to_string(i) + "/" + child), nullptr);
    ReleaseResource(list);
}

TEST_F(BundledContent, SlidersHaveTheirKnobAndTrack) {
    const sObjectDesc* options = Scene("options");
    // Establishes that "options" exists, so the resource fetched next can be used without a test
    // of its own.
    ASSERT_NE(options, nullptr);
    cSceneResource* scene = FindResource<cSceneResource>("options");
    for (const char* slider : {"options/window_options/music", "options/window_options/sound"}) {
        const sObjectDesc* desc = scene->FindObject(slider);
        ASSERT_NE(desc, nullptr) << slider;
        // Takes the "object" property of the direct children only. Exactly one button and one
        // tracker are asked, so a second knob fails just like a missing one; the plus and minus
        // buttons must therefore differ in that property or lie deeper.
        Strings roles;
        for (const sObjectDesc& child : desc->children)
            roles.push_back(Property(child, "object"));
        EXPECT_EQ(std::count(roles.begin(), roles.end(), "button"), 1) << slider;
        EXPECT_EQ(std::count(roles.begin(), roles.end(), "tracker"), 1) << slider;
    }
    ReleaseResource(scene);
}

// A location of the map is a level: its scene (named like it), its research points by result in
// "levels_desc", its name on the map and the assistant's line when it is not open yet. Shadow areas and
// route buy buttons name locations and routes that exist.
TEST_F(BundledContent, MapLocationsAreLevelsWithTheirDescriptions) {
    cSceneResource* map = FindResource<cSceneResource>("map");
    ASSERT_NE(map, nullptr);
    cXmlResource* levels = FindResource<cXmlResource>("levels_desc");
    ASSERT_NE(levels, nullptr);
    const cXmlNode* described = levels->GetRoot().FindChildByPath("locations_desc");
    ASSERT_NE(described, nullptr) << "levels_desc without locations_desc";
    // Ends with a slash, so "location1" and "route_1" can be appended alike to get the path of a
    // pin or a route.
    const std::string places = "map/zoom_parent/zoom_parent_scale/";
    std::set<std::string> locations;
    // The map itself decides how many locations are tested: counting goes from 1 to the first
    // missing number. A pin past a gap is not visited, but if "levels_desc" describes it, the
    // reverse check near the end reports it.
    for (int n = 1; map->FindObject(places + "location" + std::to_string(n)); ++n) {
        std::string location = "location" + std::to_string(n);
        SCOPED_TRACE(location);
        locations.insert(location);
        cSceneResource* level = FindResource<cSceneResource>(location);
        EXPECT_TRUE(level && level->GetRoot() && !level->GetRoot()->children.empty()) << "no level scene";
        ReleaseResource(level);
        const cXmlNode* results = described->FindChildByPath(location);
        ASSERT_NE(results, nullptr) << "not in levels_desc";
        // Starting from 0 also rules out negative points. Equal values are accepted: 1, 1, 2, 3
        // passes, while 1, 3, 2 fails at the third result.
        int previous = 0;
        for (const char* result : {"common", "bronze", "silver", "gold"}) {
            std::string points = GetXmlAttribute(results, result, "");
            EXPECT_FALSE(points.empty()) << result;
            EXPECT_GE(std::atoi(points.c_str()), previous) << result << ": a better result pays less";
            previous = std::atoi(points.c_str());
        }
        // The location's own name is the key of its title. The second key joins group and entry
        // with a single backslash, written twice in the source, and keeps the content's spelling.
        for (const std::string& key : {location, "level_inaccesible\\" + location})
            EXPECT_FALSE(cTextManager::Instance()->GetText(key).empty()) << "text " << key;
        // The goals popup: a row for every need the level document asks before the location opens, filled in
        // the map's order, so every row holds each kind of need asked (and, for a building, that building's
        // sign).
        const sObjectDesc* pin = map->FindObject(places + location);
        // The pin's "hint" property is the name of a scene of its own, which is fetched next and
        // whose slots are examined below.
        const std::string hint = Property(*pin, "hint");
        ASSERT_FALSE(hint.empty()) << "every island shows its goals under the pointer, the home island too";
        cSceneResource* goals = FindResource<cSceneResource>(hint);
        ASSERT_NE(goals, nullptr) << "no goals scene " << hint;
        cXmlResource* document = FindResource<cXmlResource>(location);
        ASSERT_NE(document, nullptr) << "no level document";
        // Paths below a slot's "criteria" that this location can need. Being a set, it holds each
        // kind once, which is why the number of rows is counted apart from it.
        std::set<std::string> asked;
        // A document without this element simply asks for nothing here, so only researched
        // buildings can then add rows.
        if (const cXmlNode* availability = document->GetRoot().FindChildByPath("availability")) {
            // The presence of the attribute counts, not its number: any text in it means the popup
            // needs a place for the line about the preceding level.
            if (!GetXmlAttribute(availability, "level", "").empty())
                asked.insert("level/text");
            // Island 0, also the default, needs no route and therefore no row.
            if (std::atoi(GetXmlAttribute(availability, "island", "0").c_str()) != 0)
                asked.insert("route/text");
            // Each pair is the attribute in the document and the name of its place in the slot.
            // They differ for tourists: tourist="50" asks for "people/text". Zero or a missing
            // attribute asks for nothing.
            for (const auto& figure : {std::make_pair("money", "money"), std::make_pair("tourist", "people"),
                                       std::make_pair("income", "income")})
                if (std::atoi(GetXmlAttribute(availability, figure.first, "0").c_str()) > 0)
                    asked.insert(std::string(figure.second) + "/text");
        }
        // A local that hides the fixture's member of the same name. It is fetched anew for each
        // location and released at the end of the same pass.
        cXmlResource* config = FindResource<cXmlResource>("building_config");
        ASSERT_NE(config, nullptr);
        // Names that some research unlocks. Only offered buildings found in this set become goals;
        // the others are open from the start and take no row.
        std::set<std::string> researched;
        if (const cXmlNode* list = config->GetRoot().FindChildByPath("researches"))
            for (const cXmlNode* research = list->GetFirstChild(); research; research = research->GetNext())
                researched.insert(GetXmlAttribute(research, "building", ""));
        // One row per plain criterion so far. The loop below adds one more for each researched
        // building the level offers.
        size_t needs = asked.size();
        if (const cXmlNode* types = document->GetRoot().FindChildByPath("available_building_types"))
            for (const cXmlNode* type = types->GetFirstChild(); type; type = type->GetNext())
                if (researched.count(GetXmlAttribute(type, "name", ""))) {
                    asked.insert("building/" + GetXmlAttribute(type, "name", ""));
                    ++needs;
                }
        // Rows are filled from the top with whatever is asked, so any row may have to show any
        // criterion. A level asking for a preceding level, money and two researched buildings has
        // four needs, and slots 1 to 4 must each hold all four places.
        for (size_t row = 1; row <= needs; ++row) {
            const std::string slot = hint + "/root/slot_" + std::to_string(row);
            for (const char* part : {"/complete_back", "/check"})
                EXPECT_NE(goals->FindObject(slot + part), nullptr) << slot << part;
            for (const std::string& criterion : asked)
                EXPECT_NE(goals->FindObject(slot + "/criteria/" + criterion), nullptr)
                    << criterion << " has no place in " << slot;
        }
        ReleaseResource(config);
        ReleaseResource(document);
        ReleaseResource(goals);
    }
    // Also catches a path change that would make the loop above end at once with nothing tested.
    EXPECT_GE(locations.size(), 2u);
    // An open island shows its card instead of its goals: its name, the cup of its result and a line, each
    // of whose texts is there.
    cSceneResource* card = FindResource<cSceneResource>("location_open");
    ASSERT_NE(card, nullptr) << "no card of an open island";
    for (const char* part : {"root/back", "root/back/title", "root/text", "root/cups/open", "root/cups/passed",
                             "root/cups/bronze", "root/cups/silver", "root/cups/gold"})
        EXPECT_NE(card->FindObject(std::string("location_open/") + part), nullptr) << part;
    ReleaseResource(card);
    for (const char* line : {"home_island_open", "island_open", "island_result_1", "island_result_2",
                             "island_result_3", "island_result_4", "level_open_now"})
        EXPECT_FALSE(cTextManager::Instance()->GetText(line).empty()) << "text " << line;
    // The check in the other direction: a description whose location was removed from the map, or
    // lies past a gap in the numbers, is reported here.
    for (const cXmlNode* entry = described->GetFirstChild(); entry; entry = entry->GetNext())
        EXPECT_TRUE(locations.count(entry->name)) << "levels_desc names " << entry->name << ", which the map lacks";
    const sObjectDesc* root = map->GetRoot();
    for (const sObjectDesc& child : root->children) {
        if (child.name == "shadow") {
            // The shadow's children carry the names of the locations they cover, so each must be
            // among those collected above.
            for (const sObjectDesc& area : child.children)
                EXPECT_TRUE(locations.count(area.name)) << "shadow area " << area.name;
        }
        if (child.name.rfind("buy_", 0) == 0) {
            // Dropping the four characters of "buy_" leaves the route's name: "buy_route_1" must
            // have "route_1" beside the locations.
            EXPECT_NE(map->FindObject(places + child.name.substr(4)), nullptr) << child.name << " buys no route";
        }
    }
    ReleaseResource(levels);
    ReleaseResource(map);
}

// Each level's island has its field of cells, its script and every sound effect the level plays; every
// building type of the catalogue has its object in "buildings", a footprint, a ground and its texts; the
// researches the level and the lab look up are there.
TEST_F(BundledContent, LevelsHaveTheirFieldScriptAndSoundsAndEveryBuildingItsObject) {
    // The number of levels is fixed here, unlike in the map test, so a fourth location needs this
    // bound raised before its field and script are checked.
    for (int n = 1; n <= 3; ++n) {
        const std::string location = "location" + std::to_string(n);
        SCOPED_TRACE(location);
        cSceneResource* level = FindResource<cSceneResource>(location);
        ASSERT_NE(level, nullptr);
        const sObjectDesc* field = level->FindObject(location + "/field");
        ASSERT_NE(field, nullptr);
        // A missing property reads as an empty string and turns into 0, so this one comparison
        // covers absent, unreadable and zero sizes.
        EXPECT_GT(std::atoi(Property(*field, "width").c_str()), 0);
        EXPECT_GT(std::atoi(Property(*field, "height").c_str()), 0);
        // The model is named by the field object itself. Finding the resource is not enough; its
        // model must have loaded as well.
        cModelResource* model = FindResource<cModelResource>(field->model);
        EXPECT_TRUE(model && model->GetModel()) << field->model;
        ReleaseResource(model);
        ReleaseResource(level);
        cScriptResource* script = FindResource<cScriptResource>(location);
        EXPECT_NE(script, nullptr) << "no level script";
        ReleaseResource(script);
    }
    for (const char* sound :
         {"place_building", "building_process", "demolish_process", "upgrade_process", "financial_operation",
          "drown_tourist", "breakdown", "goal_complete", "level_complete", "process_done", "moving_tourist",
          "save_tourist", "helicopter", "track02game"}) {
        cSoundResource* found = FindResource<cSoundResource>(sound);
        EXPECT_NE(found, nullptr) << sound;
        ReleaseResource(found);
    }

    cXmlResource* config = FindResource<cXmlResource>("building_config");
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->GetRoot().name, "building_config");
    cSceneResource* buildings = FindResource<cSceneResource>("buildings");
    ASSERT_NE(buildings, nullptr);
    std::set<std::string> types;
    for (const cXmlNode* type = config->GetRoot().GetFirstChild(); type; type = type->GetNext()) {
        // The catalogue's root also holds other elements, such as "researches", which are not
        // building types.
        if (type->name != "building")
            continue;
        const std::string name = GetXmlAttribute(type, "name", "");
        SCOPED_TRACE(name);
        types.insert(name);
        EXPECT_FALSE(GetXmlAttribute(type, "size", "").empty());
        EXPECT_FALSE(GetXmlAttribute(type, "pad_type", "").empty());
        EXPECT_FALSE(cTextManager::Instance()->GetText(name).empty());
        EXPECT_FALSE(cTextManager::Instance()->GetText("building_desc\\" + name).empty());
        // The type "ground" has no object of its own name. Its plots are numbered instead, and the
        // first of them is asked for after the loop.
        if (name != "ground") {
            EXPECT_NE(buildings->FindObject("buildings/" + name), nullptr);
        }
    }
    EXPECT_NE(buildings->FindObject("buildings/ground_1"), nullptr) << "a ground plot";
    // The names the panel's four build pages use, plus "hq" and "ground": 2 + 4 + 12 + 3 gives 21.
    // The counts must follow the page table in InterfaceNeeds when a button is added.
    std::vector<std::string> named = {"hq", "ground"};
    for (int i = 0; i < 4; ++i)
        named.push_back("hotel_button_" + std::to_string(i));
    for (int i = 0; i < 6; ++i) {
        named.push_back("income_button_" + std::to_string(i));
        named.push_back("raiting_button_" + std::to_string(i));
    }
    for (int i = 0; i < 3; ++i)
        named.push_back("help_button_" + std::to_string(i));
    for (const std::string& name : named)
        EXPECT_TRUE(types.count(name)) << name;
    std::set<std::string> researches;
    // Without the element the set stays empty and the twelve names asked for below all fail.
    if (const cXmlNode* list = config->GetRoot().FindChildByPath("researches"))
        for (const cXmlNode* research = list->GetFirstChild(); research; research = research->GetNext())
            researches.insert(GetXmlAttribute(research, "building", ""));
    // Four groups of three, from "str_1" to "mat_3". They are looked up among the catalogue's
    // researches, not among its building types.
    for (const char* group : {"str_", "tour_", "dop_", "mat_"})
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(researches.count(group + std::to_string(i))) << group << i;
    ReleaseResource(buildings);
    ReleaseResource(config);
}

// The first location's level document offers building types the catalogue has, each on a build page of the
// panel, and none held back by a research: the map opens a level only once all it offers counts as learned.
TEST_F(BundledContent, TheFirstLocationOffersBuildingsOnItsPagesThatNoResearchHoldsBack) {
    cXmlResource* document = FindResource<cXmlResource>("location1");
    ASSERT_NE(document, nullptr) << "no level document";
    cXmlResource* config = FindResource<cXmlResource>("building_config");
    ASSERT_NE(config, nullptr);
    cSceneResource* panel = FindResource<cSceneResource>("interface");
    ASSERT_NE(panel, nullptr);
    // Two views of one catalogue: what can be built at all, and what needs a research first. An
    // offered name must be in the first and not in the second.
    std::set<std::string> types, researched;
    for (const cXmlNode* type = config->GetRoot().GetFirstChild(); type; type = type->GetNext())
        if (type->name == "building")
            types.insert(GetXmlAttribute(type, "name", ""));
    if (const cXmlNode* list = config->GetRoot().FindChildByPath("researches"))
        for (const cXmlNode* research = list->GetFirstChild(); research; research = research->GetNext())
            researched.insert(GetXmlAttribute(research, "building", ""));
    const cXmlNode* offered = document->GetRoot().FindChildByPath("available_building_types");
    ASSERT_NE(offered, nullptr);
    int count = 0;
    // The count moves together with the entry, and is compared with 0 afterwards, since an empty
    // list would pass every check in the body.
    for (const cXmlNode* entry = offered->GetFirstChild(); entry; entry = entry->GetNext(), ++count) {
        const std::string name = GetXmlAttribute(entry, "name", "");
        SCOPED_TRACE(name);
        EXPECT_TRUE(types.count(name)) << "not in the catalogue";
        EXPECT_FALSE(researched.count(name)) << "a research holds it back: the map keeps the level closed";
        // A type may stand on any of the four build pages. The name is the button's own name
        // there, so "hotel_button_0" is found as "interface/page_0/hotel_button_0".
        bool onPage = false;
        for (int page = 0; page < 4; ++page)
            onPage = onPage || panel->FindObject("interface/page_" + std::to_string(page) + "/" + name);
        EXPECT_TRUE(onPage) << "no build button";
    }
    EXPECT_GT(count, 0);
    ReleaseResource(panel);
    ReleaseResource(config);
    ReleaseResource(document);
}

// Every research button of the lab (a child of "back" with a "hint") is of a page kind the lab knows, holds
// its price and its bought sign, has a picture and the texts its page shows; each page holds the children
// its kind writes.
TEST_F(BundledContent, ResearchButtonsHaveTheirPagesPicturesAndTexts) {
    cSceneResource* lab = FindResource<cSceneResource>("research_lab");
    ASSERT_NE(lab, nullptr);
    // Keyed by the button's "hint" property. The value is the object holding that kind's page, and
    // the children it needs beyond the common ones; "bonus" needs no more.
    const std::map<std::string, std::pair<std::string, Strings>> kPages = {
        {"bonus", {"bonus_info", {}}},
        {"hotel", {"hotel_info", {"income", "tourists"}}},
        {"income", {"income_info", {"income"}}},
        {"raiting", {"raiting_info", {"bag"}}}};
    for (const auto& page : kPages) {
        SCOPED_TRACE(page.second.first);
        // Seven children every page has, followed by those of its kind, so "hotel_info" is asked
        // for nine and "bonus_info" for seven.
        Strings children = {"name", "desc", "time", "text_time", "research_process", "another_research", "cost"};
        children.insert(children.end(), page.second.second.begin(), page.second.second.end());
        for (const std::string& child : children)
            EXPECT_NE(lab->FindObject("research_lab/" + page.second.first + "/" + child), nullptr) << child;
    }
    const sObjectDesc* back = lab->FindObject("research_lab/back");
    ASSERT_NE(back, nullptr);
    int buttons = 0;
    for (const sObjectDesc& button : back->children) {
        std::string hint = Property(button, "hint");
        // Children of "back" without a hint are decoration or other controls, and are neither
        // checked nor counted.
        if (hint.empty())
            continue;
        SCOPED_TRACE(button.name);
        ++buttons;
        EXPECT_TRUE(kPages.count(hint)) << "hint " << hint;
        for (const char* child : {"cost", "done"})
            EXPECT_NE(lab->FindObject("research_lab/back/" + button.name + "/" + child), nullptr) << child;
        // Pictures are paired with buttons by name alone, so renaming a button means renaming its
        // picture, its two texts and its research together.
        EXPECT_NE(lab->FindObject("research_lab/pictures/" + button.name), nullptr) << "no picture";
        for (const std::string& key : {button.name, "research\\" + button.name})
            EXPECT_FALSE(cTextManager::Instance()->GetText(key).empty()) << "text " << key;
    }
    EXPECT_GE(buttons, 4);
    ReleaseResource(lab);
}

// What the lab sells opens something a player meets: a building research (or an upgrade of one, "type#n")
// a type that some location of the map offers on its build pages, a route the island of some location.
// Paid for and offered nowhere, a research would leave the player with nothing for the points.
TEST_F(BundledContent, EveryResearchTheLabSellsOpensSomethingAPlayerCanUse) {
    cSceneResource* lab = FindResource<cSceneResource>("research_lab");
    cSceneResource* map = FindResource<cSceneResource>("map");
    cSceneResource* panel = FindResource<cSceneResource>("interface");
    cXmlResource* config = FindResource<cXmlResource>("building_config");
    ASSERT_NE(lab, nullptr);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(config, nullptr);
    std::set<std::string> types;
    for (const cXmlNode* node = config->GetRoot().GetFirstChild(); node; node = node->GetNext())
        if (node->name == "building")
            types.insert(GetXmlAttribute(node, "name", ""));
    // What the map's locations offer, from their level documents, and the islands they lie on.
    std::set<std::string> offered, islands;
    // Unlike the prefix in other tests this one ends in the word "location", so only the number is
    // appended.
    const std::string places = "map/zoom_parent/zoom_parent_scale/location";
    for (int n = 1; map->FindObject(places + std::to_string(n)); ++n) {
        cXmlResource* document = FindResource<cXmlResource>("location" + std::to_string(n));
        ASSERT_NE(document, nullptr) << "location" << n;
        if (const cXmlNode* list = document->GetRoot().FindChildByPath("available_building_types"))
            for (const cXmlNode* entry = list->GetFirstChild(); entry; entry = entry->GetNext())
                offered.insert(GetXmlAttribute(entry, "name", ""));
        // The island's number becomes the name of the route that leads there: island="2" gives
        // "route_2", the same string the lab's button carries.
        if (const cXmlNode* availability = document->GetRoot().FindChildByPath("availability"))
            islands.insert("route_" + GetXmlAttribute(availability, "island", "0"));
        ReleaseResource(document);
    }
    const sObjectDesc* back = lab->FindObject("research_lab/back");
    ASSERT_NE(back, nullptr);
    int sold = 0;
    for (const sObjectDesc& button : back->children) {
        // Buttons are told from the other children by a filled hint, as in the test of their
        // pages.
        if (Property(button, "hint").empty())
            continue;
        SCOPED_TRACE(button.name);
        ++sold;
        // Cuts an upgrade down to its building: "hotel_button_1#2" becomes "hotel_button_1".
        // Without a '#' find returns npos, and substr then keeps the whole name.
        const std::string type = button.name.substr(0, button.name.find('#'));
        if (button.name.rfind("route_", 0) == 0) {
            EXPECT_TRUE(islands.count(button.name)) << "a route to an island no location lies on";
        } else if (types.count(type)) {
            EXPECT_TRUE(offered.count(type)) << "no location offers " << type << ": the research opens nothing";
            bool onPage = false;
            for (int page = 0; page < 4; ++page)
                onPage = onPage || panel->FindObject("interface/page_" + std::to_string(page) + "/" + type);
            EXPECT_TRUE(onPage) << "no build button for " << type;
        }
    }
    EXPECT_GE(sold, 4);
    ReleaseResource(config);
    ReleaseResource(panel);
    ReleaseResource(map);
    ReleaseResource(lab);
}

TEST_F(BundledContent, EveryTextKeyFontSoundAndCursorExists) {
    cTextManager* texts = cTextManager::Instance();
    for (const std::string& key : kTextKeys)
        EXPECT_FALSE(texts->GetText(key).empty()) << "text " << key;
    for (int id : kFontIds)
        EXPECT_TRUE(fonts.count(id)) << "font id " << id;
    for (const std::string& sound : kSounds) {
        cSoundResource* found = FindResource<cSoundResource>(sound);
        EXPECT_NE(found, nullptr) << "sound " << sound;
        ReleaseResource(found);
    }
    // Must be fatal and come before the index below, which would otherwise insert an empty name
    // and search for that.
    ASSERT_TRUE(cursors.count("cursor"));
    cModelResource* cursor = FindResource<cModelResource>(cursors["cursor"]);
    EXPECT_TRUE(cursor && cursor->GetModel()) << "cursor model";
    ReleaseResource(cursor);
    // The splash group's picture decides the logo chain.
    EXPECT_TRUE(PictureDecodes("splash"));
}

TEST_F(BundledContent, WhatScenesNameExists) {
    // Gathered across all scenes and compared at the end, so an id without a font is reported
    // once, not for every object that uses it.
    std::set<int> fontIds;
    // Walks every registered scene, including those no row of kScenes mentions, so a broken name
    // is found even in a scene without a listed need.
    for (const auto& entry : cResourceManager::GetRegistry<cSceneResource>()) {
        const sObjectDesc* root = entry.second->GetRoot();
        ASSERT_NE(root, nullptr) << entry.first;
        ForEachObject(*root, [&](const sObjectDesc& desc) {
            // Scene and object name for the failure message. The walk does not carry the full
            // path, only the object's own name.
            std::string where = entry.first + ": " + desc.name;
            if (!desc.model.empty()) {
                cModelResource* model = FindResource<cModelResource>(desc.model);
                EXPECT_TRUE(model && model->GetModel()) << where << " model " << desc.model;
                if (model && model->GetModel())
                    for (const sModelSubset& subset : model->GetModel()->subsets)
                        for (const std::string& texture : subset.textures) {
                            // Turns the model's file name into the registered picture name:
                            // "Sand.TGA" becomes "sand". Only the last dot is cut at, and a name
                            // without one is kept whole.
                            std::string name = ToLower(texture.substr(0, texture.rfind('.')));
                            EXPECT_TRUE(PictureDecodes(name)) << where << " texture " << texture;
                        }
                ReleaseResource(model);
            }
            if (!desc.motion.empty()) {
                cMotionResource* motion = FindResource<cMotionResource>(desc.motion);
                EXPECT_NE(motion, nullptr) << where << " motion " << desc.motion;
                ReleaseResource(motion);
            }
            // Texts, fonts and sounds are named by properties rather than by fields of the
            // description. An empty property means the object uses none and is no error.
            std::string key = Property(desc, "text_id");
            if (!key.empty()) {
                EXPECT_FALSE(cTextManager::Instance()->GetText(key).empty()) << where << " text " << key;
            }
            for (const char* fontProperty : {"font_id", "fontid_s", "fontid_n"}) {
                std::string id = Property(desc, fontProperty);
                if (!id.empty())
                    fontIds.insert(std::atoi(id.c_str()));
            }
            for (const char* soundProperty : {"sound", "click_snd", "select_snd"}) {
                std::string sound = Property(desc, soundProperty);
                if (sound.empty())
                    continue;
                cSoundResource* found = FindResource<cSoundResource>(sound);
                EXPECT_NE(found, nullptr) << where << " sound " << sound;
                ReleaseResource(found);
            }
        });
    }
    for (int id : fontIds)
        EXPECT_TRUE(fonts.count(id)) << "font id " << id << " used by a scene";
}

TEST_F(BundledContent, FontsDrawEveryCharacterOfEveryText) {
    cXmlResource* strings = FindResource<cXmlResource>("strings");
    ASSERT_NE(strings, nullptr);
    // All texts are joined in one string, duplicates included, and then tested against each font.
    // It starts with dots because they are drawn even if no text contains them.
    std::u16string characters = u"..."; // the ellipsis of cut lines
    std::function<void(const cXmlNode*)> collect = [&](const cXmlNode* node) {
        for (const cXmlNode* child = node->GetFirstChild(); child; child = child->GetNext()) {
            std::u16string text = GetXmlAttributeWide(child, "text", u"");
            // An element without the attribute adds nothing, but its children are still visited,
            // so texts nested in groups at any depth are found.
            characters += text;
            collect(child);
        }
    };
    collect(&strings->GetRoot());
    ReleaseResource(strings);
    // Each configured font must have every character, whichever texts it really shows. One new
    // letter in a single text can therefore fail several fonts.
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.second);
        cFontResource* resource = FindResource<cFontResource>(font.second);
        ASSERT_NE(resource, nullptr);
        EXPECT_TRUE(PictureDecodes(resource->GetTextureName()));
        EXPECT_GT(resource->GetLineHeight(), 0);
        const std::vector<sGlyph>& glyphs = resource->GetGlyphs();
        for (char16_t c : characters) {
            // These two have no visible shape to measure. The space is still tested below, for its
            // right edge alone.
            if (c == u'\n' || c == u' ')
                continue;
            // Glyphs are indexed directly by the UTF-16 unit, so the bound has to hold before the
            // next line reads the entry. Being fatal, it stops the test at the first character
            // past the table.
            ASSERT_LT(size_t(c), glyphs.size()) << "character " << int(c);
            // An entry inside the table can still be empty. A width of zero or less is taken as a
            // character the font does not draw.
            EXPECT_GT(glyphs[c].right, glyphs[c].left) << "character " << int(c);
        }
        // The space is typable: the edit box takes characters whose glyph has a right edge.
        ASSERT_GT(glyphs.size(), 32u);
        // 32 is the code of the space, which the loop above left out.
        EXPECT_GT(glyphs[32].right, 0);
        ReleaseResource(resource);
    }
}

TEST_F(BundledContent, DialogsHaveTheirScenesSpeakersAndKnownCommands) {
    cXmlResource* strings = FindResource<cXmlResource>("strings");
    ASSERT_NE(strings, nullptr);
    // The dialog list: the first child of the "dialogs" group inside the first group of the document.
    const cXmlNode* first = strings->GetRoot().GetFirstChild();
    // Other elements may stand before the group, so the search goes by element name, not by
    // position.
    while (first && first->name != "group")
        first = first->GetNext();
    ASSERT_NE(first, nullptr);
    const cXmlNode* dialogs = first->GetFirstChild();
    while (dialogs && !(dialogs->name == "group" && GetXmlAttribute(dialogs, "name", "") == "dialogs"))
        dialogs = dialogs->GetNext();
    ASSERT_NE(dialogs, nullptr) << "no dialogs group";
    ASSERT_NE(dialogs->GetFirstChild(), nullptr);
    int count = 0;
    // There are two levels to step down: the group's first child is the list, and the children of
    // that list are the dialogs. Further children of the group are not read.
    for (const cXmlNode* dialog = dialogs->GetFirstChild()->GetFirstChild(); dialog; dialog = dialog->GetNext()) {
        std::string name = GetXmlAttribute(dialog, "name", "");
        SCOPED_TRACE(name);
        ++count;
        cSceneResource* scene = FindResource<cSceneResource>(name);
        ASSERT_NE(scene, nullptr) << "no scene for the dialog";
        for (const cXmlNode* step = dialog->GetFirstChild(); step; step = step->GetNext()) {
            std::string speaker = GetXmlAttribute(step, "name", "");
            // The name is trimmed before it is compared and put into a path, so spaces around it
            // in the content do not make the speaker unknown.
            TrimString(speaker);
            std::string text = GetXmlAttribute(step, "text", "");
            if (speaker == "command") {
                ASSERT_FALSE(text.empty());
                EXPECT_EQ(text[0], '@') << text;
                // Takes what stands between the first '@' and the next: for "@wait@500" the second
                // '@' is at 5, so four characters from 1 give "wait". With no second '@', as in
                // "@wait_click", the rest of the string is the word.
                std::string word = text.substr(1, text.find('@', 1) == std::string::npos ? std::string::npos
                                                                                        : text.find('@', 1) - 1);
                EXPECT_NE(std::find(kDialogCommands.begin(), kDialogCommands.end(), word), kDialogCommands.end()) << text;
                // A command has no speaker, so the lookups of character, text and clips below do
                // not apply to it.
                continue;
            }
            // The speaker is a direct child of the dialog's scene, whose name is also the dialog's
            // own name.
            const sObjectDesc* character = scene->FindObject(name + "/" + speaker);
            ASSERT_NE(character, nullptr) << "no character " << speaker;
            EXPECT_NE(scene->FindObject(name + "/" + speaker + "/text"), nullptr) << speaker;
            std::set<std::string> clips;
            CollectClips(*character, clips);
            // Both clips must be somewhere in the character's own part of the tree. Looking
            // through the whole scene instead would let one speaker's clips cover for another's.
            EXPECT_TRUE(clips.count("show") && clips.count("hide")) << speaker;
        }
        ReleaseResource(scene);
    }
    EXPECT_GT(count, 0);
    ReleaseResource(strings);
}

TEST_F(BundledContent, MainScriptRunsAndDefinesTheGamesFunctions) {
    cScriptResource* script = FindResource<cScriptResource>("main");
    ASSERT_NE(script, nullptr);
    // Copied out first, so the resource can be released before the script runs.
    std::string source = ResourceBytes(script);
    ReleaseResource(script);
    // A state as the game makes them, here without the game's functions.
    cScriptInterface* state = cScriptServer::Instance()->CreateInterface();
    // Returns what the action wrote to stderr. Calls must not be nested, since a second capture
    // cannot begin before the first has been read.
    const auto logged = [](const std::function<void()>& action) {
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    };
    std::string said = logged([&] { EXPECT_TRUE(state->RunChunk(source.data(), source.size(), "main")); });
    // Loading has to be entirely silent, which is stricter than the check of the calls below,
    // where only lines containing "Error" count.
    EXPECT_EQ(said, "");
    for (const std::string& function : kMainFunctions) {
        lua_getglobal(state->GetState(), function.c_str());
        // The value is pushed, tested and popped again, so the Lua stack is as before when the
        // function is called through the interface.
        EXPECT_TRUE(lua_isfunction(state->GetState(), -1)) << function;
        lua_pop(state->GetState(), 1);
        // Without the game's functions every entry still returns cleanly: the calls it cannot make are only
        // reported.
        said = logged([&] { EXPECT_TRUE(state->Call(function)) << function; });
        EXPECT_EQ(said.find("Error"), std::string::npos) << function << ": " << said;
    }
    cScriptServer::ReleaseInterface(state);
}

// The quest scripts run in a bare Lua state whose game functions only note their calls; every function each
// script defines is called a few times over. What they name must be there: the scenes of their bubbles,
// forms and mini-games, their texts, the map's objects tagged with their markers, the quests they start and
// their own callbacks. The mini-games they open can be won: every slot has its thing in the picture, and
// the cards pair up.
TEST_F(BundledContent, QuestScriptsNameWhatTheContentHas) {
    // Serves twice: these scripts are run one after another, and they are the only names a script
    // may pass to "quest_add".
    const Strings quests = {"quest_shells", "quest_cards"};
    // Each name becomes a global that records its call. A script that calls a game function not
    // listed here calls nil, which raises a Lua error that the assertions below print.
    const Strings gameFunctions = {
        "add_dialog_form", "add_scene",        "quest_add",   "quest_check", "quest_get_progress", "quest_progress",
        "quest_remove",    "quest_startup",    "quest_get_param", "quest_display_dlg", "dlg_manual_stop",
        "dlg_close",       "show_form",        "hide_form",   "check_click", "allow_control", "char_enable",
        "char_quest",      "release_build",    "show_ispy",   "show_game",   "show_dialog",   "show_document",
        "get_text",        "dlg_shown"};
    // Filled once from the map's tree, at all depths, and used for all quests. Should the map be
    // missing, the set stays empty and each marker check fails.
    std::set<std::string> markers;
    if (const sObjectDesc* map = Scene("map"))
        ForEachObject(*map, [&markers](const sObjectDesc& desc) {
            if (!Property(desc, "marker").empty())
                markers.insert(Property(desc, "marker"));
        });
    std::set<std::string> miniGames;
    for (const std::string& quest : quests) {
        SCOPED_TRACE(quest);
        cScriptResource* script = FindResource<cScriptResource>(quest);
        ASSERT_NE(script, nullptr);
        const std::string source = ResourceBytes(script);
        ReleaseResource(script);
        // A new state for each quest, so neither the recorded calls nor the functions of one
        // script can be mistaken for those of another.
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        std::string stubs = "calls = {}\n";
        // For "get_text" this makes: get_text = function(...) table.insert(calls, {'get_text',
        // ...}) return '' end. The name is the first item of the record and the arguments follow;
        // the empty string lets a script go on joining the result to other text.
        for (const std::string& function : gameFunctions)
            stubs += function + " = function(...) table.insert(calls, {'" + function + "', ...}) return '' end\n";
        // Notes every global that exists before the script is run. It has to stand after the stubs
        // and before the script, because what is a function and not noted here counts as the
        // script's own.
        stubs += "before = {} for k in pairs(_G) do before[k] = true end\n";
        ASSERT_EQ(luaL_dostring(state, stubs.c_str()), 0) << lua_tostring(state, -1);
        // Compiling and running are separate steps with separate assertions, so the message tells
        // a syntax error from a failure while the script's main body runs.
        ASSERT_EQ(luaL_loadbuffer(state, source.data(), source.size(), quest.c_str()), 0) << lua_tostring(state, -1);
        ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0) << lua_tostring(state, -1);
        // The names are collected first and then called from that list, so a function that creates
        // globals does not disturb the traversal. Each gets one argument, in no fixed order. Four
        // rounds let a function take a branch that only opens after another has changed the
        // script's variables.
        const char* callAll = "own = {} for k, v in pairs(_G) do if not before[k] and type(v) == 'function' then "
                              "own[k] = true end end\n"
                              "for round = 1, 4 do for k in pairs(own) do _G[k]('ada') end end\n";
        ASSERT_EQ(luaL_dostring(state, callAll), 0) << lua_tostring(state, -1);

        // Tells whether the script itself defines a function of this name. It pushes two values
        // and pops both, leaving the table of calls on top for the loop that uses it.
        auto own = [state](const std::string& function) {
            lua_getglobal(state, "own");
            lua_getfield(state, -1, function.c_str());
            const bool defined = lua_toboolean(state, -1) != 0;
            lua_pop(state, 2);
            return defined;
        };
        int count = 0;
        lua_getglobal(state, "calls");
        // The table stays on the stack throughout the loop, which addresses it as -1. Anything
        // pushed in the body must be popped before the next pass, or the wrong value would be
        // indexed.
        const int calls = static_cast<int>(lua_objlen(state, -1));
        for (int i = 1; i <= calls; ++i, ++count) {
            lua_rawgeti(state, -1, i);
            Strings call;
            for (int j = 1; j <= static_cast<int>(lua_objlen(state, -1)); ++j) {
                lua_rawgeti(state, -1, j);
                // lua_tostring gives null for nil, booleans and tables; those become empty
                // strings, since a std::string must not be made from null. Numbers arrive as their
                // text.
                call.push_back(lua_tostring(state, -1) ? lua_tostring(state, -1) : "");
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
            const std::string& name = call[0];
            // A script may pass fewer arguments than a check asks for. The missing ones read as
            // empty, and fail the lookup instead of reading past the end.
            auto argument = [&call](size_t index) { return index < call.size() ? call[index] : std::string(); };
            SCOPED_TRACE(name + "(" + argument(1) + ", " + argument(2) + ")");
            if (name == "add_dialog_form" || name == "add_scene" || name == "show_ispy" || name == "show_game") {
                EXPECT_NE(Scene(argument(1)), nullptr) << "no scene";
            }
            if (name == "show_ispy" || name == "show_game") {
                // The callback is passed by name, so it has to be a function this same script
                // defines; another quest's function would not count.
                EXPECT_TRUE(own(argument(2))) << "no callback";
                // Kept with the opening function in front, as "show_ispy ispy_beach", and compared
                // as a complete set after all quests have run.
                miniGames.insert(name + " " + argument(1));
            }
            if (name == "quest_display_dlg") {
                // Here the scene is the second argument and the text key the third, unlike the
                // functions above that take the scene first.
                EXPECT_NE(Scene(argument(2)), nullptr) << "no bubble";
                EXPECT_FALSE(cTextManager::Instance()->GetText(argument(3)).empty()) << "no text";
            }
            if (name == "get_text") {
                EXPECT_FALSE(cTextManager::Instance()->GetText(argument(1)).empty()) << "no text";
            }
            if (name == "show_form") {
                EXPECT_TRUE(markers.count(argument(2))) << "no marker on the map";
            }
            if (name == "check_click") {
                EXPECT_TRUE(markers.count(argument(1))) << "no marker on the map";
                // The marker is the first argument here and the second in "show_form"; the handler
                // for the click again has to be the script's own.
                EXPECT_TRUE(own(argument(2))) << "no callback";
            }
            if (name == "quest_add") {
                EXPECT_NE(std::find(quests.begin(), quests.end(), argument(1)), quests.end()) << "unknown quest";
            }
        }
        lua_close(state);
        // A script that made no call would have passed every check above untested.
        EXPECT_GT(count, 0);
    }
    // An exact comparison, so a further mini-game fails here on purpose: the checks that it can be
    // won are written below for these two alone.
    EXPECT_EQ(miniGames, (std::set<std::string>{"show_ispy ispy_beach", "show_game cards_shells"}));

    cSceneResource* ispy = FindResource<cSceneResource>("ispy_beach");
    ASSERT_NE(ispy, nullptr);
    const sObjectDesc* inventory = ispy->FindObject("ispy_beach/back/interface/inventory");
    ASSERT_NE(inventory, nullptr);
    EXPECT_GE(inventory->children.size(), 2u);
    // Slot and thing are paired by name: a slot called "star" needs "ispy_beach/back/star" in the
    // picture, and its own "item" and "contour" children in the inventory.
    for (const sObjectDesc& slot : inventory->children) {
        EXPECT_NE(ispy->FindObject("ispy_beach/back/" + slot.name), nullptr) << slot.name;
        EXPECT_NE(ispy->FindObject("ispy_beach/back/interface/inventory/" + slot.name + "/item"), nullptr);
        EXPECT_NE(ispy->FindObject("ispy_beach/back/interface/inventory/" + slot.name + "/contour"), nullptr);
    }
    ReleaseResource(ispy);
    cSceneResource* cards = FindResource<cSceneResource>("cards_shells");
    ASSERT_NE(cards, nullptr);
    // How many cards carry each value of the "card" property, over all rows together, so partners
    // may lie in different rows.
    std::map<std::string, int> pictures;
    // Names are the row and the position, so row 2 starts with "card_21". Within a row the count
    // runs until a card is missing; the declaration in the loop's condition makes the null result
    // end it.
    for (int row = 1; row <= 3; ++row)
        for (int n = 1; const sObjectDesc* card = cards->FindObject("cards_shells/card_" + std::to_string(row) +
                                                                      std::to_string(n));
             ++n) {
            // The face is a child with the card's own name, such as
            // "cards_shells/card_11/card_11", and it is this inner object that carries the
            // property.
            const sObjectDesc* picture =
                cards->FindObject("cards_shells/" + card->name + "/" + card->name);
            ASSERT_NE(picture, nullptr) << card->name;
            ++pictures[Property(*picture, "card")];
        }
    EXPECT_GE(pictures.size(), 2u);
    for (const auto& picture : pictures)
        EXPECT_EQ(picture.second % 2, 0) << picture.first << " has no partner";
    ReleaseResource(cards);
}

// Every sound decodes through the engine's decoders to audible PCM of a playable format; interface sounds
// are short and the music loop is a few seconds (the repository stays lean).
TEST_F(BundledContent, SoundsDecodeToShortAudiblePcm) {
    size_t sounds = 0;
    for (const auto& entry : cResourceManager::GetRegistry<cSoundResource>()) {
        SCOPED_TRACE(entry.first);
        ++sounds;
        std::string bytes = ResourceBytes(entry.second);
        cMemoryStream* stream = new cMemoryStream();
        stream->Write(bytes.data(), uint32_t(bytes.size()));
        // Writing leaves the position at the end, so the stream is rewound for the decoder to find
        // the header.
        stream->Seek(0, kStreamBegin);
        std::unique_ptr<cSoundDecoder> decoder(ProbeSoundDecoder(stream));
        ASSERT_NE(decoder, nullptr);
        ASSERT_TRUE(IsPlayableFormat(*decoder->GetFormat()));
        // Needed for the loop below, which reads the decoded bytes as 16-bit samples.
        ASSERT_EQ(decoder->GetFormat()->bitsPerSample, 16);
        sDecodeState state;
        // 4096 samples, so up to 8192 bytes are asked for at a time. The decoder counts in bytes,
        // hence the factor of 2 here and the division by 2 when samples are walked.
        std::vector<int16_t> pcm(4096);
        uint64_t total = 0;
        int peak = 0;
        while (!state.finished) {
            uint32_t got = decoder->Read(state, pcm.data(), uint32_t(pcm.size() * 2));
            // Ends the loop when nothing more comes although the end was not flagged; without it
            // such a sound would keep the test running for ever.
            if (got == 0)
                break;
            total += got;
            for (uint32_t i = 0; i < got / 2; ++i)
                peak = std::max(peak, std::abs(int(pcm[i])));
        }
        // Both figures are in bytes. At 44100 Hz, stereo, 16 bits there are 176400 bytes in a
        // second, so 88200 decoded bytes make 0.5 seconds.
        float seconds = float(total) / float(decoder->GetFormat()->avgBytesPerSec);
        EXPECT_GT(peak, 3000) << "nearly silent";
        EXPECT_GT(seconds, 0.02f);
        // A name beginning with "track" is held to be music and may last just under 12 seconds;
        // all others must stay under one. A longer effect needs another name or a new limit here.
        EXPECT_LT(seconds, entry.first.rfind("track", 0) == 0 ? 12.0f : 1.0f);
    }
    EXPECT_GE(sounds, kSounds.size());
}

TEST_F(BundledContent, EverySceneBuildsItsObjectsWithoutErrorLines) {
    // One capture spans all scenes, and its text is searched after the loop. The errors of all
    // scenes are then shown together.
    testing::internal::CaptureStderr();
    size_t scenes = 0;
    for (const auto& entry : cResourceManager::GetRegistry<cSceneResource>()) {
        cSceneResource* scene = FindResource<cSceneResource>(entry.first);
        ASSERT_NE(scene, nullptr);
        // A stand-alone object without a parent takes the scene's name and receives the described
        // children. It lives for one pass of the loop, so scenes are built one at a time.
        cGameObject window(entry.first, nullptr);
        EXPECT_TRUE(window.CreateChildren(scene->GetRoot())) << entry.first;
        // An object whose type the factory cannot make would be missing from the built children,
        // and the counts would differ. Only the top level is counted; deeper losses have to show
        // in the error log.
        EXPECT_EQ(window.GetChildren().size(), scene->GetRoot()->children.size()) << entry.first;
        ReleaseResource(scene);
        ++scenes;
    }
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("): Error: "), std::string::npos) << errors;
    EXPECT_GE(scenes, kScenes.size());
}

// A modal screen's "shade" darkens what lies below the screen: everything else of the screen lies in front
// of it (nearer the camera, a smaller z), or the shade darkens the screen itself and the screens below show
// through where their objects are nearer than its own.
TEST_F(BundledContent, ShadesLieBehindEverythingElseOfTheirScreen) {
    size_t shaded = 0;
    for (const auto& entry : cResourceManager::GetRegistry<cSceneResource>()) {
        const sObjectDesc* root = Scene(entry.first);
        ASSERT_NE(root, nullptr) << entry.first;
        const sObjectDesc* shade = nullptr;
        // The shade is looked for among the root's direct children only; scenes without one are
        // not modal in this sense and are skipped.
        for (const sObjectDesc& child : root->children)
            if (child.name == "shade")
                shade = &child;
        if (!shade)
            continue;
        ++shaded;
        // Row 3 of the matrix holds the translation, so [3][2] is the z position. The shade is a
        // direct child of the root, and its local z is comparable with the depths below because
        // those leave out the root's own transform too.
        const float shadeDepth = shade->local.m[3][2];
        std::function<void(const sObjectDesc&, const cMatrix&, const std::string&)> visit =
            [&](const sObjectDesc& desc, const cMatrix& parent, const std::string& path) {
                // The local matrix stands on the left because the translation lies in the last
                // row. With no rotation or scale, a parent at z -10 and a child at 4 put the child
                // at -6: in front of a shade at -5. A child at 8 would be at -2 and fail.
                const cMatrix world = desc.local * parent;
                // Strictly smaller, so an object at exactly the shade's depth is also reported.
                EXPECT_LT(world.m[3][2], shadeDepth) << path << " lies behind the shade";
                for (const sObjectDesc& child : desc.children)
                    visit(child, world, path + "/" + child.name);
            };
        for (const sObjectDesc& child : root->children)
            if (&child != shade)
                visit(child, cMatrix::Identity(), entry.first + "/" + child.name);
    }
    // Without a single shaded scene, for instance after the object was renamed, the loop would
    // have compared nothing.
    EXPECT_GT(shaded, 0u);
}

// A job's bar grows with the clip "build" under every bar scene the jobs use; a sale shows its money under
// "income/money"; every building carries the clips its jobs play and the anchor its bar stands over; the
// demolish question has its texts.
TEST_F(BundledContent, JobsHaveTheirBarsEffectsClipsAndTexts) {
    // Looks at the clips of this one object and not at its children's, since the clip has to sit
    // on the very object the job plays it on.
    auto hasClip = [](const sObjectDesc& object, const std::string& clip) {
        for (const sMotionClip& each : object.clips)
            if (each.name == clip)
                return true;
        return false;
    };
    for (const char* name : {"building_bars", "demolishing_bars", "upgrading_bars", "repairing_bars", "sell_bars"}) {
        cSceneResource* bars = FindResource<cSceneResource>(name);
        ASSERT_NE(bars, nullptr) << name;
        const sObjectDesc* fill = bars->FindObject(std::string(name) + "/fill");
        ASSERT_NE(fill, nullptr) << name;
        // The clip has to be on "fill" itself, and it is called "build" in all five scenes, those
        // for demolishing and selling included.
        EXPECT_TRUE(hasClip(*fill, "build")) << name;
        ReleaseResource(bars);
    }
    cSceneResource* sale = FindResource<cSceneResource>("sale_sfx");
    ASSERT_NE(sale, nullptr);
    EXPECT_NE(sale->FindObject("sale_sfx/income/money"), nullptr);
    ReleaseResource(sale);
    for (const char* name : {"buy_house_sfx", "no_road"}) {
        cSceneResource* scene = FindResource<cSceneResource>(name);
        EXPECT_NE(scene, nullptr) << name;
        ReleaseResource(scene);
    }
    cSceneResource* buildings = FindResource<cSceneResource>("buildings");
    ASSERT_NE(buildings, nullptr);
    // Takes every object in the scene, the ground plot included, so a building added to it needs
    // all six clips at once.
    for (const sObjectDesc& building : buildings->GetRoot()->children) {
        SCOPED_TRACE(building.name);
        for (const char* clip : {"fall", "build_prepare", "build_process", "done", "buy", "demolish_process"})
            EXPECT_TRUE(hasClip(building, clip)) << clip;
        EXPECT_NE(buildings->FindObject("buildings/" + building.name + "/pb"), nullptr);
    }
    ReleaseResource(buildings);
    for (const char* text : {"demolish_title", "demolish_ask"})
        EXPECT_FALSE(cTextManager::Instance()->GetText(text).empty()) << text;
}

// The help says what a sale does to every building it can be done to: paid, the building keeps its cells
// but is no longer the player's. Only a type with a sale period ("periodicity_buy_time") is ever offered
// again, so while one type has none the help promises no offer.
TEST_F(BundledContent, TheHelpSaysWhatASaleDoes) {
    // Converted to UTF-8 so that it can be searched and printed as an ordinary string. The test
    // ties itself to the wording, so a rewritten help text has to keep this phrase.
    const std::string sell = WideToUtf8(cTextManager::Instance()->GetText("help_sell"));
    EXPECT_NE(sell.find("no longer yours"), std::string::npos) << sell;
    cXmlResource* config = FindResource<cXmlResource>("building_config");
    ASSERT_NE(config, nullptr);
    // Types with no sale period. A missing attribute reads as 0 and counts the same as a written
    // zero.
    std::vector<std::string> neverOffered;
    for (const cXmlNode* type = config->GetRoot().GetFirstChild(); type; type = type->GetNext())
        if (type->name == "building" && std::atof(GetXmlAttribute(type, "periodicity_buy_time", "0").c_str()) <= 0.0)
            neverOffered.push_back(GetXmlAttribute(type, "name", ""));
    ReleaseResource(config);
    // Guards the reading of the first name below. It also fails once every type has a sale period,
    // and then the premise of the last check no longer holds and the help may speak of an offer.
    ASSERT_FALSE(neverOffered.empty());
    // A plain substring search, so "offered" and "offers" are caught as well.
    EXPECT_EQ(sell.find("offer"), std::string::npos)
        << "\"" << sell << "\" promises an offer that " << neverOffered.front() << " never gets";
}

// Research buttons, routes and locations name what the lab and the map look up: every research the lab
// offers is an entry of the catalogue whose page finds its building type, every requirement can be met (no
// research waits for itself), the routes are numbered from 1 without a gap, each with its research and its
// buy button, and each location's document names a location before it and an island whose route exists.
TEST_F(BundledContent, ResearchesRoutesAndLocationsNameWhatExists) {
    cXmlResource* config = FindResource<cXmlResource>("building_config");
    ASSERT_NE(config, nullptr);
    std::set<std::string> types;
    std::map<std::string, Strings> needs;
    for (const cXmlNode* node = config->GetRoot().GetFirstChild(); node; node = node->GetNext())
        if (node->name == "building")
            types.insert(GetXmlAttribute(node, "name", ""));
    if (const cXmlNode* list = config->GetRoot().FindChildByPath("researches"))
        for (const cXmlNode* research = list->GetFirstChild(); research; research = research->GetNext()) {
            // The index makes an entry even for a research without requirements. The map's keys
            // are therefore the full list of researches, and the checks below use count on it for
            // that.
            Strings& required = needs[GetXmlAttribute(research, "building", "")];
            // Requirements are numbered attributes, "building_0" to "building_9". Gaps are
            // allowed, as empty ones are skipped and the loop goes on.
            for (int i = 0; i <= 9; ++i) {
                std::string name = GetXmlAttribute(research, "building_" + std::to_string(i), "");
                if (!name.empty())
                    required.push_back(name);
            }
        }
    // Bought in an order: each research once all it needs is bought (a name that is no research counts as
    // bought).
    std::set<std::string> bought;
    // Repeats until a whole pass buys nothing new. If B needs A, and C and D need each other, A
    // and B are bought while C and D never become ready. The loop ends in any case, because each
    // further pass requires at least one purchase.
    for (bool more = true; more;) {
        more = false;
        for (const auto& research : needs) {
            if (bought.count(research.first))
                continue;
            bool ready = true;
            // A requirement is met when it was bought, or when it is not a research at all and so
            // has nothing to wait for.
            for (const std::string& name : research.second)
                ready = ready && (bought.count(name) || !needs.count(name));
            if (ready)
                more = bought.insert(research.first).second;
        }
    }
    for (const auto& research : needs)
        EXPECT_TRUE(bought.count(research.first)) << research.first << " can never be bought";

    cSceneResource* lab = FindResource<cSceneResource>("research_lab");
    ASSERT_NE(lab, nullptr);
    const sObjectDesc* back = lab->FindObject("research_lab/back");
    ASSERT_NE(back, nullptr);
    for (const sObjectDesc& button : back->children) {
        const std::string hint = Property(button, "hint");
        if (hint.empty())
            continue;
        SCOPED_TRACE(button.name);
        // The full name is looked up here, '#' part included: an upgrade is a research of its own,
        // separate from that of its building.
        EXPECT_TRUE(needs.count(button.name)) << "no research of that name";
        const std::string type = button.name.substr(0, button.name.find('#'));
        if (hint == "hotel" || hint == "income") {
            EXPECT_TRUE(types.count(type)) << "no building type " << type;
        }
        // Compared with the full name, where the two kinds above cut at '#'. A button of this kind
        // therefore cannot stand for a numbered upgrade.
        if (hint == "raiting") {
            EXPECT_TRUE(types.count(button.name)) << "no building type";
        }
    }

    cSceneResource* map = FindResource<cSceneResource>("map");
    ASSERT_NE(map, nullptr);
    const std::string places = "map/zoom_parent/zoom_parent_scale/";
    const sObjectDesc* holder = map->FindObject("map/zoom_parent/zoom_parent_scale");
    ASSERT_NE(holder, nullptr);
    int routes = 0;
    // Counts on from 1 to the first route that is missing, so with routes 1, 2 and 4 the result is
    // 2.
    while (map->FindObject(places + "route_" + std::to_string(routes + 1)))
        ++routes;
    EXPECT_GE(routes, 1);
    for (const sObjectDesc& child : holder->children)
        if (child.name.rfind("route_", 0) == 0) {
            // Skips the six characters of "route_" and compares the number left. In the example of
            // routes 1, 2 and 4, the last is greater than 2 and is reported.
            EXPECT_LE(std::atoi(child.name.c_str() + 6), routes) << child.name << " is past a gap: never collected";
        }
    for (int n = 1; n <= routes; ++n) {
        const std::string route = "route_" + std::to_string(n);
        EXPECT_TRUE(needs.count(route)) << route << " has no research";
        // The buy button lies directly below the map's root, while the route itself is inside the
        // scaled part with the locations.
        EXPECT_NE(map->FindObject("map/buy_" + route), nullptr) << route << " has no buy button";
    }
    for (int n = 1; map->FindObject(places + "location" + std::to_string(n)); ++n) {
        const std::string location = "location" + std::to_string(n);
        SCOPED_TRACE(location);
        cXmlResource* document = FindResource<cXmlResource>(location);
        ASSERT_NE(document, nullptr) << "no level document";
        const cXmlNode* availability = document->GetRoot().FindChildByPath("availability");
        ASSERT_NE(availability, nullptr);
        // -1 stands for no preceding location and passes the comparison. Asking for a smaller
        // number than its own keeps a location from waiting for itself and rules out circles
        // between locations.
        const int before = std::atoi(GetXmlAttribute(availability, "level", "-1").c_str());
        EXPECT_LT(before, n) << "waits for a location after it";
        if (before >= 0) {
            EXPECT_NE(map->FindObject(places + "location" + std::to_string(before)), nullptr);
        }
        const int island = std::atoi(GetXmlAttribute(availability, "island", "0").c_str());
        // 0 needs no route; any other number must be one of the routes counted above, which have
        // no gaps, so the range check is enough.
        EXPECT_TRUE(island >= 0 && island <= routes) << "island " << island << " has no route";
        EXPECT_NE(document->GetRoot().FindChildByPath("settings"), nullptr);
        ReleaseResource(document);
    }
    ReleaseResource(map);
    ReleaseResource(lab);
    ReleaseResource(config);
}

// The gauges that follow a clip's position (the global panel's income period, the lab's running research)
// have the animations those windows hold, over every cell of their picture; the windows show them.
TEST_F(BundledContent, GaugesStepThroughTheirCellsWithTheClipsTheyFollow) {
    cModelResource* gauge = FindResource<cModelResource>("gauge");
    ASSERT_TRUE(gauge && gauge->GetModel());
    const sTextureAnimationData& frames = gauge->GetModel()->textureAnimation;
    EXPECT_GT(frames.frameCount, 1u);
    // All cells lie in one row, so the width alone decides where a cell is.
    EXPECT_EQ(frames.framesPerRow, frames.frameCount);
    // The cell's width is a fraction of the picture: eight cells would each be 0.125 wide and
    // together make 1. Any other sum would leave part of the picture unused or reach past its
    // edge.
    EXPECT_FLOAT_EQ(frames.frameWidth * static_cast<float>(frames.frameCount), 1.0f) << "the cells fill the row";
    for (const char* clip : {"income", "build"}) {
        auto found = frames.animations.find(clip);
        ASSERT_NE(found, frames.animations.end()) << clip;
        EXPECT_EQ(found->second.first, 0.0f) << clip;
        // Frames are counted from 0, so with eight cells the last is 7. Both clips must span the
        // full range for the gauge to go from its first cell to its last.
        EXPECT_EQ(found->second.last, static_cast<float>(frames.frameCount - 1)) << clip;
    }
    ReleaseResource(gauge);
    for (const std::string path : {"global_panel/line/income_gauge", "research_lab/back/research_progress/gauge"}) {
        // The scene's name is the part before the first slash, so "global_panel/line/income_gauge"
        // fetches "global_panel" and is then looked up in it as a whole.
        cSceneResource* scene = FindResource<cSceneResource>(path.substr(0, path.find('/')));
        ASSERT_NE(scene, nullptr) << path;
        const sObjectDesc* shown = scene->FindObject(path);
        // The object must exist and name the very model whose frames were examined above;
        // otherwise those checks would say nothing about what the window shows.
        EXPECT_TRUE(shown && shown->model == "gauge") << path;
        ReleaseResource(scene);
    }
}

} // namespace
