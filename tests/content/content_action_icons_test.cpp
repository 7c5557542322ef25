// The pictures that say what a button does or what a counter counts, read as the screens find them (the
// object by its path in its scene, its model, the model's picture decoded): every action of the building
// action page, the panel and the help page shows a picture of its own, the same one wherever it means the
// same deed, and a broken earning building keeps a mark with the repair sign's picture. A speech bubble's
// tail points at its speaker or there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/model.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "tests/content/content_fixture.h"

namespace {

// The object at a path of names under a scene's root; null when a step is missing.
const sObjectDesc* FindObject(const std::string& scene, const std::string& path) {
    cSceneResource* resource = FindResource<cSceneResource>(scene);
    const sObjectDesc* at = resource ? resource->GetRoot() : nullptr;
    ReleaseResource(resource);
    std::stringstream steps(path);
    std::string step;
    while (at && std::getline(steps, step, '/')) {
        const sObjectDesc* next = nullptr;
        for (const sObjectDesc& child : at->children)
            if (child.name == step)
                next = &child;
        at = next;
    }
    return at;
}

struct sPicture {
    std::string name;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// The decoded picture an object's model draws; empty (with a failure) when any link is missing.
sPicture PictureOf(const std::string& scene, const std::string& path) {
    sPicture picture;
    const sObjectDesc* desc = FindObject(scene, path);
    EXPECT_NE(desc, nullptr) << scene << ": " << path;
    if (!desc)
        return picture;
    cModelResource* model = FindResource<cModelResource>(desc->model);
    EXPECT_TRUE(model && model->GetModel() && !model->GetModel()->subsets.empty() &&
                !model->GetModel()->subsets[0].textures.empty())
        << scene << ": " << path << " model " << desc->model;
    if (model && model->GetModel() && !model->GetModel()->subsets.empty() &&
        !model->GetModel()->subsets[0].textures.empty()) {
        const std::string& texture = model->GetModel()->subsets[0].textures[0];
        picture.name = ToLower(texture.substr(0, texture.rfind('.')));
    }
    ReleaseResource(model);
    auto& all = cResourceManager::GetAllResources();
    auto found = all.find(picture.name);
    EXPECT_TRUE(found != all.end()) << scene << ": " << path << " picture " << picture.name;
    if (found == all.end())
        return picture;
    std::string bytes = ResourceBytes(found->second);
    platform::sImage image;
    EXPECT_TRUE(platform::DecodeImage(bytes.data(), bytes.size(), image) &&
                platform::ImageToArgb(image, picture.argb))
        << picture.name;
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

bool SamePixels(const sPicture& a, const sPicture& b) {
    return a.width == b.width && a.height == b.height && a.argb == b.argb;
}

struct sUse {
    const char* meaning;
    const char* scene;
    const char* path;
};

// Same meaning, same pixels; different meanings, different pixels (no two deeds or counts share a picture).
void ExpectOnePicturePerMeaning(const std::vector<sUse>& uses) {
    std::vector<sPicture> pictures;
    for (const sUse& use : uses)
        pictures.push_back(PictureOf(use.scene, use.path));
    for (size_t i = 0; i < uses.size(); ++i)
        for (size_t j = i + 1; j < uses.size(); ++j) {
            if (pictures[i].argb.empty() || pictures[j].argb.empty())
                continue;
            bool same = SamePixels(pictures[i], pictures[j]);
            if (std::string(uses[i].meaning) == uses[j].meaning)
                EXPECT_TRUE(same) << uses[i].meaning << ": " << uses[i].scene << "/" << uses[i].path << " shows "
                                  << pictures[i].name << ", " << uses[j].scene << "/" << uses[j].path << " shows "
                                  << pictures[j].name;
            else
                EXPECT_FALSE(same) << uses[i].meaning << " (" << uses[i].scene << "/" << uses[i].path << ") and "
                                   << uses[j].meaning << " (" << uses[j].scene << "/" << uses[j].path
                                   << ") share the picture " << pictures[i].name;
        }
}

class ActionIcons : public cContentTest {
protected:
    void SetUp() override {
        cContentTest::SetUp();
        if (HasFatalFailure())
            return;
        Mount(ContentFolder());
    }
};

TEST_F(ActionIcons, EveryActionHasAPictureOfItsOwnWhereverItIsShown) {
    ExpectOnePicturePerMeaning({
        // The building action page.
        {"buy", "interface", "page_6/buy/buy/icon"},
        {"upgrade", "interface", "page_6/building/upgrade/icon"},
        {"sell", "interface", "page_6/building/sell/icon"},
        {"sell", "interface", "page_6/building/cancel_sell/icon"},
        {"demolish", "interface", "page_6/building/remove/icon"},
        {"demolish", "interface", "page_6/building/cancel_demolish/icon"},
        // The panel's own buttons.
        {"demolish", "interface", "remove/icon"},
        {"road", "interface", "road/icon"},
        // An outside owner's offer over a hotel and an income building, and the popups that price the deeds.
        {"buy", "buildings", "hotel_button_0/parent/sales/buy/icon"},
        {"buy", "buildings", "income_button_0/parent/sales/buy/icon"},
        {"buy", "buy_popup", "hotel_button_popup/icon"},
        {"sell", "sell_popup", "hotel_button_popup/icon"},
        // Repairs: the sign that pops up at the breakdown and the mark that stays.
        {"repair", "repair", "repair"},
        {"repair", "buildings", "hotel_button_0/parent/repair/mark"},
        // The help page explains the buttons by their pictures.
        {"road", "help", "window_help/panel/road_icon"},
        {"demolish", "help", "window_help/panel/demolish_mode_icon"},
        {"demolish", "help", "window_help/panel/demolish_icon"},
        {"upgrade", "help", "window_help/panel/upgrade_icon"},
        {"sell", "help", "window_help/panel/sell_icon"},
        {"repair", "help", "window_help/panel/repair_icon"},
        // What the money counter and an income sign show is money, not a deed.
        {"money", "interface", "money_icon"},
    });
}

TEST_F(ActionIcons, EveryCounterShowsWhatItCounts) {
    ExpectOnePicturePerMeaning({
        {"materials", "interface", "back_4/material_icon"},
        {"materials", "interface", "button_4/icon"},
        {"materials", "interface", "page_4/material_big_icon"},
        {"materials", "interface", "page_4/material_button_0/icon"},
        {"materials", "upgrade", "hotel_button_popup/materials"},
        {"materials", "repair_popup", "hotel_button_popup/materials"},
        {"materials", "button_popup", "back/materials"},
        {"workers", "interface", "back_5/worker_icon"},
        {"workers", "interface", "button_5/icon"},
        {"workers", "interface", "page_5/worker_big_icon"},
        {"workers", "interface", "page_5/worker_button_0/icon"},
        {"workers", "upgrade", "hotel_button_popup/workers"},
        {"workers", "button_popup", "back/workers"},
        {"tourists", "interface", "back_0/tourist"},
        {"waiting", "interface", "back_1/bag_icon"},
        {"waiting", "interface", "page_1/bag_big_icon"},
        {"money", "interface", "money_icon"},
        {"time", "interface", "line/cur_icon"},
        // The lab's research points, which the materials' flask used to be mistaken for.
        {"research", "research_lab", "back/rp_icon"},
    });
}

// Every earning building (its "parent/repair" shown while broken) carries the repair mark inside it, shown
// with it, so a broken building says "needs repair" after the popping sign has gone.
TEST_F(ActionIcons, EveryBrokenBuildingKeepsTheRepairMark) {
    const sPicture sign = PictureOf("repair", "repair");
    ASSERT_FALSE(sign.argb.empty());
    const sObjectDesc* buildings = FindObject("buildings", "");
    ASSERT_NE(buildings, nullptr);
    int earning = 0;
    for (const sObjectDesc& building : buildings->children) {
        const sObjectDesc* repair = FindObject("buildings", building.name + "/parent/repair");
        if (!repair)
            continue;
        ++earning;
        EXPECT_FALSE(repair->visible) << building.name << ": the mark shows before a breakdown";
        const sObjectDesc* mark = FindObject("buildings", building.name + "/parent/repair/mark");
        ASSERT_NE(mark, nullptr) << building.name;
        EXPECT_TRUE(mark->visible) << building.name;
        EXPECT_GT(mark->colour.a, 0.5f) << building.name;
        // Large enough to read over the building: at least 20 units across on the screen.
        const float across = 30.0f * mark->local.m[0][0] * repair->local.m[0][0];
        EXPECT_GE(across, 20.0f) << building.name;
        EXPECT_TRUE(SamePixels(PictureOf("buildings", building.name + "/parent/repair/mark"), sign)) << building.name;
    }
    EXPECT_GE(earning, 10) << "hotels and income buildings";
}

// The tail of a bubble's picture: the opaque pixels of the rows narrower than half the picture (the body's
// rows span nearly all of it), as a box in picture pixels (rows from the top); empty (left > right) when
// there is none.
struct sTail {
    int left = 1, top = 1, right = 0, bottom = 0;
    bool Empty() const { return left > right; }
};
sTail TailOf(const sPicture& picture) {
    sTail tail;
    tail.left = static_cast<int>(picture.width);
    tail.top = static_cast<int>(picture.height);
    tail.right = tail.bottom = -1;
    for (uint32_t y = 0; y < picture.height; ++y) {
        int first = -1, last = -1;
        for (uint32_t x = 0; x < picture.width; ++x)
            if ((picture.argb[y * picture.width + x] >> 24) > 0x40) {
                first = first < 0 ? static_cast<int>(x) : first;
                last = static_cast<int>(x);
            }
        if (first < 0 || last - first >= static_cast<int>(picture.width) / 2)
            continue;
        tail.left = std::min(tail.left, first);
        tail.right = std::max(tail.right, last);
        tail.top = std::min(tail.top, static_cast<int>(y));
        tail.bottom = std::max(tail.bottom, static_cast<int>(y));
    }
    return tail;
}

// The bubbles the story shows on the map and in a level stand apart from whoever speaks (the assistant,
// Ada or Tom in the middle of the screen, Tom beside his boat) and point at nothing; Ada's while the global
// panel shows her stands below the panel's right half, left of her place, and points up at it (the top
// right). Tom's place there stands above the map's "Menu" button, which a tail up at him would point at.
TEST_F(ActionIcons, EverySpeechBubblePointsAtItsSpeakerOrAtNothing) {
    const struct {
        const char* scene;
        bool pointsUp;
    } bubbles[] = {
        {"common", false},          {"bubble_message", false}, {"bubble_question", false},
        {"bubble_tom", false},      {"bubble_message_r", true}, {"bubble_tom_r", false},
    };
    for (const auto& bubble : bubbles) {
        SCOPED_TRACE(bubble.scene);
        const sPicture picture = PictureOf(bubble.scene, "back");
        ASSERT_FALSE(picture.argb.empty());
        const sTail tail = TailOf(picture);
        if (!bubble.pointsUp) {
            EXPECT_TRUE(tail.Empty()) << "a tail at " << tail.left << "," << tail.top << " points at whatever is there";
            continue;
        }
        ASSERT_FALSE(tail.Empty()) << "no tail to the speaker";
        EXPECT_LT(tail.bottom, static_cast<int>(picture.height) / 2) << "the tail stands above the body";
        EXPECT_GT(tail.left, static_cast<int>(picture.width) / 2) << "and right of its middle";
    }
}

} // namespace
