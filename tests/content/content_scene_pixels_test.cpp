// Real pixels of the bundled screens drawn by the engine itself: each screen's scene built into a window by
// the scene's own object types (text objects lay their texts out with the fonts of game_config; the other
// widgets show what their types draw as those types arrive), brought in by its clips, and drawn through the
// scene camera, set up as the game sets it up, onto the offscreen OpenGL context. The pictures are left in
// the test output folder; each must show more than a few colours and no pure magenta (a missing texture).
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/image.h"
#include "source/bounding_box.h"
#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/scene/button_object.h"
#include "source/scene/camera_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_clips.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_resource.h"
#include "source/scene/text_visual.h"
#include "source/singleton.h"
#include "source/string_utils.h"
#include "source/windows/game_window.h"
#include "tests/content/content_fixture.h"
#include "tests/content/content_screen_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using namespace platform;

using content_test::kHeight;
using content_test::kWidth;
using content_test::kFrame;

const char* const kWindowScreens[] = {"game_loading", "mainmenu",     "mb_yn",        "edit_box",   "options",
                                "profile_menu", "credits",      "document_welcome", "global_panel", "map",
                                "research_lab", "level_done",   "interface",    "location1",  "ispy_beach",
                                "cards_shells"};

class ContentScenePixels : public content_test::cScreenPixelsTest {
protected:
    // The screen's window, shown and run until its clips have brought it in (at most ten seconds).
    cGameWindow* BringIn(const std::string& scene) {
        cResourceRef<cSceneResource> description(scene);
        EXPECT_TRUE(description) << scene;
        cGameWindow* window = new cGameWindow(scene, nullptr, true);
        window->CreateChildren(description ? description->GetRoot() : nullptr);
        window->Show();
        for (int frame = 0; frame < 300 && window->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking) << scene << " never came in";
        return window;
    }

    // A frame after a step of time, left as a picture.
    std::vector<uint32_t> Frame(const std::string& name) {
        manager->Update(kFrame);
        return Draw(name);
    }
    // The frame as things stand, with no time passing; left as a picture when named.
    std::vector<uint32_t> Draw(const std::string& name) {
        graphics->BeginFrame();
        manager->Render();
        std::vector<uint32_t> pixels;
        cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        graphics->EndFrame();
        if (!name.empty()) {
            EXPECT_FALSE(SaveTestPicture("scene_" + name, kWidth, kHeight, pixels).empty());
        }
        return pixels;
    }
};

// Whether two pixels differ by more than a level or two in a channel.
bool Far(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
            return true;
    return false;
}

// The pixels of a rectangle around the box's own centre (interface units, y up), half its size each way
// scaled by `share`.
std::vector<uint32_t> Inside(const std::vector<uint32_t>& pixels, const cBoundingBox& box, float share) {
    const float centreX = (box.min.x + box.max.x) * 0.5f, centreY = (box.min.y + box.max.y) * 0.5f;
    const float halfWidth = (box.max.x - box.min.x) * 0.5f * share;
    const float halfHeight = (box.max.y - box.min.y) * 0.5f * share;
    std::vector<uint32_t> out;
    const int top = std::max(0, int(float(kHeight) - (centreY + halfHeight)));
    const int bottom = std::min(int(kHeight), int(float(kHeight) - (centreY - halfHeight)));
    const int left = std::max(0, int(centreX - halfWidth)), right = std::min(int(kWidth), int(centreX + halfWidth));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.push_back(pixels[size_t(y) * kWidth + size_t(x)]);
    return out;
}

TEST_F(ContentScenePixels, EveryScreenDrawsThroughTheScene) {
    for (const char* screen : kWindowScreens) {
        SCOPED_TRACE(screen);
        cGameWindow* window = BringIn(screen);
        std::vector<uint32_t> pixels = Frame(screen);
        ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
        content_test::ExpectAScreen(pixels);
        if (std::string(screen) == "profile_menu") {
            // An entry's dark text colour is its text's: every player's picture keeps its bright colours.
            cGameObject* logo = window->node->FindChildByPath("window_users/user_text_0/logo/logo_1");
            ASSERT_NE(logo, nullptr);
            const std::vector<uint32_t> picture = Inside(pixels, logo->transform.GetWorldBounds(), 0.5f);
            ASSERT_FALSE(picture.empty());
            uint64_t brightest = 0;
            for (uint32_t pixel : picture)
                brightest += std::max({(pixel >> 16) & 0xFFu, (pixel >> 8) & 0xFFu, pixel & 0xFFu});
            EXPECT_GT(brightest / picture.size(), 150u) << "the player's picture is darkened";
        }
        delete window;
    }
}

// The relative luminance of an sRGB pixel, and the contrast of two, as the web's accessibility rules
// define them: (lighter + 0.05) / (darker + 0.05), from 1 (the same) to 21 (black on white).
double Luminance(uint32_t pixel) {
    auto linear = [](uint32_t level) {
        const double c = double(level & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(pixel >> 16) + 0.7152 * linear(pixel >> 8) + 0.0722 * linear(pixel);
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a font's glyphs carry in its picture (white for the fonts that take the text's colour): the
// colour of its most solid pixel.
sColor GlyphColour(const std::string& font) {
    std::ifstream file(content_test::ContentFolder() + "/data/fonts/" + font + "_glyphs.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    sImage image;
    std::vector<uint32_t> argb;
    if (bytes.empty() || !DecodeImage(bytes.data(), bytes.size(), image) || !ImageToArgb(image, argb))
        return sColor();
    uint32_t solid = 0;
    for (uint32_t pixel : argb)
        if ((pixel >> 24) > (solid >> 24))
            solid = pixel;
    return sColor(float((solid >> 16) & 0xFF) / 255.0f, float((solid >> 8) & 0xFF) / 255.0f,
                  float(solid & 0xFF) / 255.0f, 1.0f);
}

// Every text object shown below the object, with its path from there.
void CollectTexts(cGameObject* object, const std::string& path,
                  std::vector<std::pair<cGameObject*, std::string>>& out) {
    for (cGameObject* child : object->GetChildren()) {
        if (!child->properties.visibleInTree)
            continue;
        const std::string childPath = path + "/" + child->name;
        if (dynamic_cast<cTextVisual*>(child->visual))
            out.emplace_back(child, childPath);
        CollectTexts(child, childPath, out);
    }
}

// The goals popup fills each slot with one of its criteria, and a building criterion with one type, as the
// map does for a location: the n-th slot here shows its n-th kind.
void OneCriterionASlot(cGameObject* object, int slot) {
    for (cGameObject* child : object->GetChildren()) {
        int childSlot = slot;
        if (child->name.compare(0, 5, "slot_") == 0)
            childSlot = std::atoi(child->name.c_str() + 5) - 1;
        if (child->name == "criteria" || child->name == "building") {
            const std::vector<cGameObject*>& kinds = child->GetChildren();
            for (size_t i = 0; i < kinds.size(); ++i)
                kinds[i]->SetVisible(int(i) == childSlot % int(kinds.size()));
        }
        OneCriterionASlot(child, childSlot);
    }
}

// The screen rectangle (pixels, rows from the top) of interface-space bounds.
struct sPixelRect {
    int left, top, right, bottom;
    bool Meets(const sPixelRect& o) const {
        return left < o.right + 2 && o.left < right + 2 && top < o.bottom + 2 && o.top < bottom + 2;
    }
};
sPixelRect PixelsOf(const cBoundingBox& box) {
    sPixelRect rect;
    rect.left = std::max(0, int(std::floor(box.min.x)) - 2);
    rect.right = std::min(int(kWidth), int(std::ceil(box.max.x)) + 2);
    rect.top = std::max(0, int(float(kHeight) - std::ceil(box.max.y)) - 2);
    rect.bottom = std::min(int(kHeight), int(float(kHeight) - std::floor(box.min.y)) + 2);
    return rect;
}

// Shows one page of the panel ("interface"), the page the player opened, in place of the first build page.
template <int kPage>
void ShowPanelPage(cGameWindow* window) {
    for (int page = 0; page <= 6; ++page)
        if (cGameObject* child = window->node->FindChild("page_" + std::to_string(page)))
            child->SetVisible(page == kPage);
}

// The panel's details of what the player selected or points at, as the game shows them: the action page
// with a selected shop's or hotel's block, and the block over a build button's info popup.
void ShowObjects(cGameWindow* window, std::initializer_list<const char*> paths) {
    for (const char* path : paths)
        if (cGameObject* object = window->node->FindChildByPath(path))
            object->SetVisible(true);
}
void SelectedShop(cGameWindow* window) {
    ShowPanelPage<6>(window);
    ShowObjects(window, {"page_6/income_info", "page_6/income_info/upg_txt"});
}
void SelectedHotel(cGameWindow* window) {
    ShowPanelPage<6>(window);
    ShowObjects(window, {"page_6/hotel_info"});
}
void PointedBuildButton(cGameWindow* window) {
    ShowObjects(window, {"build_info"});
}

// Every text button in its look once the pointer has passed over it and left: the main menu a player comes
// back to from the map or a level.
void PointerHasPassed(cGameObject* object) {
    for (cGameObject* child : object->GetChildren()) {
        if (auto* button = dynamic_cast<cButtonTextObject*>(child))
            button->RefreshLook();
        PointerHasPassed(child);
    }
}
void AfterAVisit(cGameWindow* window) {
    PointerHasPassed(window);
}

// The HUD's warnings as a level shows them: "No materials!" by the material button and on the material page
// (the measure plays their pulse, as the HUD does).
void MaterialsRunOut(cGameWindow* window) {
    ShowPanelPage<4>(window);
    ShowObjects(window, {"back_4/no_material", "page_4/no_material"});
}

// The lab's researches on offer: each button with a page ("hint") and the kind of its page.
std::vector<std::pair<std::string, std::string>> LabResearches() {
    std::vector<std::pair<std::string, std::string>> researches;
    cResourceRef<cSceneResource> lab("research_lab");
    const sObjectDesc* back = lab ? lab->FindObject("research_lab/back") : nullptr;
    EXPECT_NE(back, nullptr) << "the lab's buttons";
    for (size_t i = 0; back && i < back->children.size(); ++i) {
        const std::string hint = Property(back->children[i], "hint");
        if (!hint.empty())
            researches.emplace_back(back->children[i].name, hint);
    }
    return researches;
}

// What a research's page shows while no research runs, while it runs itself, and while another runs.
enum class eLabState { Idle, Running, Another };

// The lab's page of a research filled as the lab fills it (its name, its description, the time and the
// price as figures), the page's object alone of the lab's scene.
std::function<void(cGameWindow*)> ResearchPage(const std::string& research, const std::string& info,
                                               eLabState state) {
    return [research, info, state](cGameWindow* window) {
        cGameObject* page = window->node->FindChild(info);
        ASSERT_NE(page, nullptr) << info;
        page->node->FindChild("name")->properties.SetProperty("text_id", research);
        page->node->FindChild("desc")->properties.SetProperty("text_id", "research\\" + research);
        for (const char* part : {"time", "text_time"})
            page->node->FindChild(part)->SetVisible(state == eLabState::Idle);
        page->node->FindChild("research_process")->SetVisible(state == eLabState::Running);
        page->node->FindChild("another_research")->SetVisible(state == eLabState::Another);
    };
}

// A task as a level's script sets it: the icon of its row, what it needs and the text of what counts.
struct sIslandTask {
    std::string icon;
    int need = 0;
    std::string text;
};

// The tasks an island's script sets, read by running the script in a bare Lua state whose "level_tasks"
// keeps the list it is given (every other game function does nothing).
std::vector<sIslandTask> IslandTasks(const std::string& location) {
    std::vector<sIslandTask> tasks;
    cScriptResource* script = FindResource<cScriptResource>(location);
    EXPECT_NE(script, nullptr) << location;
    if (!script)
        return tasks;
    const std::string source = ResourceBytes(script);
    ReleaseResource(script);
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const char* stubs = "level_tasks = {extend = function(name, list) tasks = list return {} end}\n"
                        "setmetatable(_G, {__index = function() return function() end end})\n";
    EXPECT_EQ(luaL_dostring(lua, stubs), 0);
    const bool ran = luaL_loadbuffer(lua, source.data(), source.size(), location.c_str()) == 0 &&
                     lua_pcall(lua, 0, 0, 0) == 0;
    EXPECT_TRUE(ran) << location << ": " << (lua_tostring(lua, -1) ? lua_tostring(lua, -1) : "");
    lua_getglobal(lua, "tasks");
    for (int i = 1; ran && lua_istable(lua, -1) && i <= static_cast<int>(lua_objlen(lua, -1)); ++i) {
        lua_rawgeti(lua, -1, i);
        sIslandTask task;
        lua_getfield(lua, -1, "icon");
        task.icon = lua_tostring(lua, -1) ? lua_tostring(lua, -1) : "";
        lua_getfield(lua, -2, "need");
        task.need = static_cast<int>(lua_tointeger(lua, -1));
        lua_getfield(lua, -3, "text");
        task.text = lua_tostring(lua, -1) ? lua_tostring(lua, -1) : "";
        lua_pop(lua, 4);
        tasks.push_back(task);
    }
    lua_close(lua);
    EXPECT_FALSE(tasks.empty()) << location << " sets no tasks";
    return tasks;
}

// The goals window as a level opens it: its title the island's name, a row for each task with its icon, the
// text of what counts and its count (the count as wide as it gets: its need over its need); the rows
// without a task hidden.
std::function<void(cGameWindow*)> IslandGoals(const std::string& location) {
    const std::vector<sIslandTask> tasks = IslandTasks(location);
    return [location, tasks](cGameWindow* window) {
        window->node->FindChildByPath("window_goal/title")->properties.SetProperty("text_id", location);
        for (size_t i = 0; i < 3; ++i) {
            cGameObject* row = window->node->FindChildByPath("window_goal/task_" + std::to_string(i + 1));
            ASSERT_NE(row, nullptr);
            row->SetVisible(i < tasks.size());
            if (i >= tasks.size())
                continue;
            const sIslandTask& task = tasks[i];
            for (const char* icon : {"income", "raiting", "tourists", "help"})
                row->node->FindChildByPath(std::string("goal_icon/") + icon)->SetVisible(task.icon == icon);
            row->node->FindChild("goal")->properties.SetProperty("text_id", task.text);
            for (const char* count : {"goal_icon/cur", "goal_icon/need"})
                row->node->FindChildByPath(count)->properties.SetProperty("text", std::to_string(task.need));
        }
    };
}

TEST_F(ContentScenePixels, EveryTextStandsOutFromWhatIsBehindIt) {
    // Every text of the screens a player meets, measured on what was drawn: the pixels its glyphs cover
    // (those that change when the text alone is hidden, the solid ones, not the soft edges) against the
    // same pixels without it. A text reads at a glance when nearly all its solid pixels stand at least
    // 4.5 : 1 from what is behind them, and when nothing drawn over it (an icon, another text) hides them:
    // the text drawn over everything else must take the same pixels as where it stands; and none runs off
    // the screen. A text the scene leaves empty or at "0" for the game to fill gets figures. Besides the
    // screens as their scenes stand: the HUD's warnings, every page of the lab's researches and every
    // island's goals window filled with its tasks, as the game shows them.
    // The popups the game places beside what they describe are shown in the middle of the screen; the offer
    // of an outside owner stands on the island's sand where the levels put such offers.
    struct sScreen {
        const char* scene;
        std::string keep; // only this child of the scene's root shown, when set
        float x, y;       // where the window's root goes (0, 0: where the scene puts it)
        std::string over; // a screen drawn first, behind it, when set
        const char* clip; // played before the texts are measured, when set
        std::function<void(cGameWindow*)> prepare; // puts the screen in the state measured, when set
    };
    std::vector<sScreen> screens = {
        {"mainmenu", "", 0, 0, "", nullptr, nullptr},
        {"mainmenu", "", 0, 0, "", nullptr, AfterAVisit},
        {"profile_menu", "", 0, 0, "mainmenu", nullptr, nullptr},
        {"map", "", 0, 0, "", nullptr, nullptr},
        {"global_panel", "", 0, 0, "map", nullptr, nullptr},
        {"location_goals", "", 512, 384, "map", nullptr, nullptr},
        {"location_open", "", 512, 384, "map", nullptr, nullptr},
        {"route_bubble", "", 512, 384, "map", nullptr, nullptr},
        {"research_lab", "", 0, 0, "map", nullptr, nullptr},
        {"research_buy_bubble", "", 812, 122, "research_lab", nullptr, nullptr},
        {"level_done", "", 0, 0, "map", nullptr, nullptr},
        {"interface", "", 0, 0, "location1", nullptr, nullptr},
        {"interface", "", 0, 0, "location1", nullptr, ShowPanelPage<4>},
        {"interface", "", 0, 0, "location1", nullptr, ShowPanelPage<5>},
        {"interface", "", 0, 0, "location1", nullptr, SelectedShop},
        {"interface", "", 0, 0, "location1", nullptr, SelectedHotel},
        {"interface", "", 0, 0, "location1", nullptr, PointedBuildButton},
        {"window_goals", "", 0, 0, "location1", nullptr, nullptr},
        {"hotel_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"income_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"buy_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"sell_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"upgrade", "", 512, 384, "location1", nullptr, nullptr},
        {"repair_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"demolish_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"button_popup", "", 512, 384, "location1", nullptr, nullptr},
        {"buildings", "income_button_0", 430, 330, "location1", nullptr, nullptr},
        {"mb_yn", "", 0, 0, "mainmenu", nullptr, nullptr},
        {"document_welcome", "", 0, 0, "map", nullptr, nullptr},
        {"ispy_beach", "", 0, 0, "", "win", nullptr},
        {"cards_shells", "", 0, 0, "", "win", nullptr},
        {"interface", "", 0, 0, "location1", "no_material", MaterialsRunOut},
    };
    // Every page of the lab's researches where the lab shows it, over the lab: each research's while none
    // runs, and of each kind of timed page the one of its first research while it runs and while another
    // runs.
    std::set<std::string> kinds;
    for (const auto& research : LabResearches()) {
        const std::string info = research.second + "_info";
        screens.push_back({"research_lab", info, 0, 0, "research_lab", nullptr,
                           ResearchPage(research.first, info, eLabState::Idle)});
        // A bonus's page tells nothing of what runs.
        if (!kinds.insert(info).second || research.second == "bonus")
            continue;
        for (eLabState state : {eLabState::Running, eLabState::Another})
            screens.push_back({"research_lab", info, 0, 0, "research_lab", nullptr,
                               ResearchPage(research.first, info, state)});
    }
    EXPECT_GE(kinds.size(), 3u) << "the lab's pages of a bonus, a hotel and an attraction";
    // The goals window of every island, over its island, as it opens with the level.
    int islands = 0;
    for (int n = 1;; ++n) {
        const std::string location = "location" + std::to_string(n);
        if (!cResourceRef<cScriptResource>(location))
            break;
        ++islands;
        screens.push_back({"window_goals", "", 0, 0, location, nullptr, IslandGoals(location)});
    }
    EXPECT_GE(islands, 3);
    std::string failures;
    size_t measured = 0;
    std::map<std::string, int> seen;
    for (const auto& screen : screens) {
        // A screen measured in several states is named by its turn after the first.
        std::string shot = std::string(screen.scene) + (screen.keep.empty() ? "" : "_" + screen.keep);
        if (++seen[shot] > 1)
            shot += "_" + std::to_string(seen[shot]);
        SCOPED_TRACE(shot);
        cGameWindow* behind = screen.over.empty() ? nullptr : BringIn(screen.over);
        cResourceRef<cSceneResource> description(screen.scene);
        ASSERT_TRUE(description) << screen.scene;
        cGameWindow* window = new cGameWindow(screen.scene, nullptr, true);
        window->CreateChildren(description->GetRoot());
        window->Show();
        if (!screen.keep.empty())
            for (cGameObject* child : window->GetChildren())
                child->SetVisible(child->name == screen.keep);
        if (std::string(screen.scene) == "location_goals")
            OneCriterionASlot(window, 0);
        if (screen.x != 0.0f || screen.y != 0.0f)
            window->transform.SetWorldTranslation(cVector3d(screen.x, screen.y, 0.0f));
        for (int frame = 0; frame < 300 && window->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        for (int frame = 0; frame < 30; ++frame)
            manager->Update(kFrame);
        if (screen.prepare) {
            screen.prepare(window);
            manager->Update(kFrame);
        }
        if (screen.clip) {
            // Into the middle of the clip, where what it brings stands whole.
            PlayClip(window, screen.clip);
            for (int frame = 0; frame < 22; ++frame)
                manager->Update(kFrame);
        }

        std::vector<std::pair<cGameObject*, std::string>> texts;
        CollectTexts(window, shot, texts);
        for (auto& text : texts) {
            cTextVisual* visual = static_cast<cTextVisual*>(text.first->visual);
            // A figure the game writes gets as many digits as a player meets there.
            if (visual->GetText().empty() || visual->GetText() == u"0")
                visual->SetText(u"1280");
        }
        manager->Update(kFrame);
        const std::vector<uint32_t> all = Draw("contrast_" + shot);

        // Texts whose boxes do not meet are hidden together: one frame tells each one's pixels.
        std::vector<bool> done(texts.size(), false);
        // Where each text's glyphs lie, drawn alone over everything (empty: none shown).
        std::vector<sPixelRect> inks(texts.size(), sPixelRect{0, 0, -1, -1});
        for (size_t first = 0; first < texts.size(); ++first) {
            if (done[first])
                continue;
            std::vector<size_t> batch;
            std::vector<sPixelRect> rects;
            for (size_t i = first; i < texts.size(); ++i) {
                if (done[i])
                    continue;
                const sPixelRect rect = PixelsOf(texts[i].first->transform.GetWorldBounds());
                if (std::any_of(rects.begin(), rects.end(), [&](const sPixelRect& r) { return r.Meets(rect); }))
                    continue;
                batch.push_back(i);
                rects.push_back(rect);
                done[i] = true;
            }
            // The batch drawn over everything else (last, and nearer than anything near it): the pixels its
            // glyphs take where nothing lies over them.
            std::vector<int> keys;
            std::vector<cMatrix> places;
            for (size_t i : batch) {
                cGameObject* text = texts[i].first;
                keys.push_back(text->sortKey);
                places.push_back(text->transform.world);
                text->sortKey = std::numeric_limits<int>::max();
                cMatrix nearer = text->transform.world;
                nearer.m[3][2] -= 10.0f;
                text->transform.SetWorldMatrix(nearer);
            }
            const std::vector<uint32_t> front = Draw("");
            for (size_t k = 0; k < batch.size(); ++k) {
                texts[batch[k]].first->sortKey = keys[k];
                texts[batch[k]].first->transform.SetWorldMatrix(places[k]);
            }
            std::vector<sColor> saved;
            for (size_t i : batch) {
                cTextVisual* visual = static_cast<cTextVisual*>(texts[i].first->visual);
                saved.push_back(visual->textColour);
                visual->textColour.a = 0.0f;
            }
            const std::vector<uint32_t> without = Draw("");
            for (size_t k = 0; k < batch.size(); ++k) {
                static_cast<cTextVisual*>(texts[batch[k]].first->visual)->textColour = saved[k];
                const sPixelRect& rect = rects[k];
                // The glyph pixels are those the text visibly changes. At each, the colour a glyph drawn
                // whole leaves there (the text's colour laid over what is behind it by the colour's alpha)
                // is measured against what is behind it: the contrast of the text's colour with its
                // ground, pixel by pixel, whatever the soft edges that antialiasing blends.
                cTextVisual* visual = static_cast<cTextVisual*>(texts[batch[k]].first->visual);
                const sColor colour = cTransform::ColorMin(texts[batch[k]].first->transform.worldColour, visual->textColour);
                if (colour.a < 0.05f) {
                    inks[batch[k]] = sPixelRect{0, 0, -1, -1};
                    continue; // faded out: not shown now
                }
                const sColor glyphs = GlyphColour(fonts[visual->GetFontId()]);
                const float drawn[3] = {colour.b * glyphs.b, colour.g * glyphs.g, colour.r * glyphs.r};
                size_t ink = 0, standing = 0, reach = 0, hidden = 0, edge = 0;
                std::vector<double> contrasts;
                for (int y = rect.top; y < rect.bottom; ++y)
                    for (int x = rect.left; x < rect.right; ++x) {
                        const size_t at = size_t(y) * kWidth + size_t(x);
                        int change = 0, open = 0;
                        uint32_t whole = 0xFF000000u;
                        for (int c = 0; c < 3; ++c) {
                            const int behind = int((without[at] >> (8 * c)) & 0xFF);
                            change += std::abs(int((all[at] >> (8 * c)) & 0xFF) - behind);
                            open += std::abs(int((front[at] >> (8 * c)) & 0xFF) - behind);
                            const float laid = drawn[c] * 255.0f * colour.a + float(behind) * (1.0f - colour.a);
                            whole |= uint32_t(std::clamp(std::lround(laid), 0L, 255L)) << (8 * c);
                        }
                        // A glyph pixel the text takes when drawn over everything and not where it
                        // stands: something drawn over the text hides it there.
                        if (open > 24) {
                            sPixelRect& ink = inks[batch[k]];
                            if (ink.right < ink.left) {
                                ink = {x, y, x, y};
                            } else {
                                ink.left = std::min(ink.left, x);
                                ink.top = std::min(ink.top, y);
                                ink.right = std::max(ink.right, x);
                                ink.bottom = std::max(ink.bottom, y);
                            }
                            ++reach;
                            hidden += change <= 24;
                            // Glyphs on the screen's outermost pixels go on past it: the text is cut.
                            edge += x == 0 || y == 0 || x == int(kWidth) - 1 || y == int(kHeight) - 1;
                        }
                        if (change <= 24)
                            continue;
                        ++ink;
                        const double contrast = Contrast(whole, without[at]);
                        contrasts.push_back(contrast);
                        standing += contrast >= 4.5;
                    }
                const size_t solid = ink;
                const std::string& name = texts[batch[k]].second;
                const std::string shown = WideToUtf8(visual->GetText());
                if (hidden >= 12 && hidden * 10 > reach) {
                    char line[512];
                    std::snprintf(line, sizeof(line), "  %s \"%s\": %zu of %zu glyph pixels hidden under what is drawn over it\n",
                                  name.c_str(), shown.c_str(), hidden, reach);
                    failures += line;
                }
                if (edge >= 3)
                    failures += "  " + name + " \"" + shown + "\": runs off the edge of the screen\n";
                if (ink < 12) {
                    // Nothing a player sees: drawn in the colour of what is behind it (or not at all).
                    if (shown.find_first_not_of(" \n") != std::string::npos)
                        failures += "  " + name + " \"" + shown + "\": no glyph stands out from what is behind it\n";
                    continue;
                }
                std::sort(contrasts.begin(), contrasts.end());
                ++measured;
                if (standing * 10 < solid * 9) {
                    char line[512];
                    std::snprintf(line, sizeof(line), "  %s \"%s\": %zu of %zu glyph pixels under 4.5:1 (median %.2f)\n",
                                  name.c_str(), shown.c_str(), solid - standing, solid, contrasts[contrasts.size() / 2]);
                    failures += line;
                }
            }
        }
        // No text runs into another: the blocks their glyphs take stay apart (a pixel or two of antialiased
        // edge aside), or a line running on under a figure is read as one with it.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const sPixelRect& a = inks[i];
                const sPixelRect& b = inks[j];
                if (a.right < a.left || b.right < b.left)
                    continue;
                const int across = std::min(a.right, b.right) - std::max(a.left, b.left);
                const int down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                if (across > 2 && down > 2)
                    failures += "  " + texts[i].second + " and " + texts[j].second + ": their texts run into each other\n";
            }
        delete window;
        delete behind;
    }
    EXPECT_GT(measured, 100u);
    EXPECT_TRUE(failures.empty()) << "texts that do not stand out from what is behind them:\n" << failures;
}

TEST_F(ContentScenePixels, ABoxOverAnotherHidesItAndShadesItToo) {
    // The boxes that open over other boxes: the name question over the player list (creating a player),
    // the options over the pause window, the Yes/No question over the options. Each must show whole, as
    // it does alone, and its shade must darken what lies below it.
    const struct {
        const char* below;
        const char* above;
        const char* panel;
    } cases[] = {
        {"profile_menu", "edit_box", "window_profile_small_q"},
        {"in_game_options", "options", "window_options"},
        {"options", "mb_yn", "window_profile_small"},
    };
    auto brightness = [](uint32_t pixel) {
        return (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
    };
    // The main menu behind them all, so that a shade has something to darken.
    cGameWindow* menu = BringIn("mainmenu");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.above) + " over " + c.below);
        cGameWindow* below = BringIn(c.below);
        const std::vector<uint32_t> belowAlone = Frame(std::string(c.below) + "_alone");
        cGameWindow* above = BringIn(c.above);
        const std::vector<uint32_t> stacked = Frame(std::string(c.above) + "_over_" + c.below);
        delete below;
        const std::vector<uint32_t> aboveAlone = Frame(std::string(c.above) + "_alone");
        cGameObject* panel = above->node->FindChild(c.panel);
        ASSERT_NE(panel, nullptr);
        const cBoundingBox box = panel->transform.GetWorldBounds();
        ASSERT_GT(box.max.x - box.min.x, 100.0f);
        ASSERT_LT(box.max.x - box.min.x, float(kWidth));
        ASSERT_LT(box.max.y - box.min.y, float(kHeight));

        // The panel is opaque: within it nothing of the box below may show (the panel's rim lets a trace
        // through, a level or two).
        const std::vector<uint32_t> inside = Inside(stacked, box, 0.9f);
        const std::vector<uint32_t> insideAlone = Inside(aboveAlone, box, 0.9f);
        size_t different = 0;
        for (size_t i = 0; i < inside.size(); ++i)
            different += Far(inside[i], insideAlone[i]);
        EXPECT_EQ(different, 0u) << "pixels of the box below show through";

        // Around the box what lies below is darker than alone.
        const float halfWidth = (box.max.x - box.min.x) * 0.5f, halfHeight = (box.max.y - box.min.y) * 0.5f;
        uint64_t before = 0, after = 0;
        for (size_t y = 0; y < kHeight; ++y) {
            for (size_t x = 0; x < kWidth; ++x) {
                if (std::abs(float(x) - kWidth / 2.0f) < halfWidth + 4 &&
                    std::abs(float(y) - kHeight / 2.0f) < halfHeight + 4)
                    continue;
                before += brightness(belowAlone[y * kWidth + x]);
                after += brightness(stacked[y * kWidth + x]);
            }
        }
        EXPECT_LT(double(after), double(before) * 0.8) << "the upper box's shade darkens the one below";
        delete above;
    }
    delete menu;
}

TEST_F(ContentScenePixels, AWindowShownLaterIsDrawnOverEveryWindowShownBefore) {
    // The menus' windows and boxes open in any order the player opens them, whatever depth each scene puts
    // its window at: every pair in both orders over the main menu, the later one whole over the earlier.
    const struct {
        const char* scene;
        const char* panel;
    } windows[] = {{"profile_menu", "window_users"},      {"options", "window_options"},
                   {"edit_box", "window_profile_small_q"}, {"mb_yn", "window_profile_small"},
                   {"mb_ok", "window_profile_small"},      {"document_welcome", "back"}};
    cGameWindow* menu = BringIn("mainmenu");
    for (const auto& below : windows) {
        for (const auto& above : windows) {
            if (&below == &above)
                continue;
            const std::string name = std::string(above.scene) + "_after_" + below.scene;
            SCOPED_TRACE(name);
            cGameWindow* first = BringIn(below.scene);
            cGameWindow* second = BringIn(above.scene);
            const std::vector<uint32_t> stacked = Frame(name);
            delete first;
            const std::vector<uint32_t> alone = Frame(std::string(above.scene) + "_alone_over_menu");
            cGameObject* panel = second->node->FindChild(above.panel);
            ASSERT_NE(panel, nullptr);
            const cBoundingBox box = panel->transform.GetWorldBounds();
            ASSERT_GT(box.max.x - box.min.x, 100.0f);
            const std::vector<uint32_t> inside = Inside(stacked, box, 0.9f);
            const std::vector<uint32_t> insideAlone = Inside(alone, box, 0.9f);
            ASSERT_EQ(inside.size(), insideAlone.size());
            size_t different = 0;
            for (size_t i = 0; i < inside.size(); ++i)
                different += Far(inside[i], insideAlone[i]);
            // A box's rim, antialiased, may let a trace through where two boxes' rims meet.
            EXPECT_LE(different, inside.size() / 2000)
                << "of " << inside.size() << " pixels of the later window, the earlier one hides some";
            delete second;
        }
    }
    delete menu;
}

} // namespace
