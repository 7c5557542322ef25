// The modal boxes of the bundled content read whole whatever they are given: every line their message text
// lays out lies inside the message area, a word too long for a line is cut where a name or path reads
// best, a text too tall is drawn smaller, and the message never reaches the title or the buttons. Each box
// is drawn and left as a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/profile_manager.h"
#include "source/scene/text_object.h"
#include "source/string_utils.h"
#include "source/windows/message_box.h"
#include "tests/content/content_screen_fixture.h"
#include "tests/support/test_pictures.h"

namespace {

using content_test::kFrame;
using content_test::kHeight;
using content_test::kWidth;

bool IsBlankUnit(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A line a text object laid out: the code units its glyphs stand for, and where it ends in the text.
struct sLaidOutLine {
    std::u16string units;
    size_t end;
};

// The lines of a laid-out text, top first: the glyph quads are the text's non-blank units in order, and a
// line's quads share their height.
std::vector<sLaidOutLine> LaidOutLines(const std::u16string& text, const sTextLayout& layout) {
    std::vector<sLaidOutLine> lines;
    size_t unit = 0;
    float lineY = 0.0f;
    for (uint32_t q = 0; q + 3 < layout.vertexCount; q += 4) {
        while (unit < text.size() && IsBlankUnit(text[unit]))
            ++unit;
        const float y = layout.vertices[q].y;
        if (lines.empty() || y != lineY) {
            lines.emplace_back();
            lineY = y;
        }
        lines.back().units += unit < text.size() ? text[unit] : u'?';
        lines.back().end = ++unit;
    }
    return lines;
}

// A text object's shown block, or an object's own bounds, in screen units.
cBoundingBox OnScreen(cGameObject* object, const cBoundingBox& local) {
    cBoundingBox box = local;
    box.Transform(object->transform.world);
    return box;
}

class ContentMessageFit : public content_test::cScreenPixelsTest {
protected:
    void SetUp() override {
        cScreenPixelsTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateMessageBoxes();
        manager->Update(kFrame);
    }
    // Draws the frame as things stand and leaves it as a picture.
    void Photograph(const std::string& name) {
        graphics->BeginFrame();
        manager->Render();
        std::vector<uint32_t> pixels;
        platform::cGpuTexture* back = cGraphics::s_device->GetBackBuffer();
        EXPECT_TRUE(cGraphics::s_device->ReadPixels(back, pixels));
        back->Release();
        graphics->EndFrame();
        EXPECT_FALSE(SaveTestPicture("message_fit_" + name, kWidth, kHeight, pixels).empty());
    }
};

// A player of the longest name the name box takes.
const std::u16string kLongName = u"Maximilian Alexandra";

std::u16string DamagedProgressText() {
    // As the game tells it: the name, what was read, and where the damaged file is kept.
    return u"Not read from the progress of " + kLongName +
           u": a part of it. The game goes on with the rest.\nThe whole damaged file is kept as " +
           Utf8ToWide(cProfileManager::GetProfileFileName(kLongName)) +
           u".damaged.bak in the folder\n/home/maximilian/.local/share/zt/profiles";
}

TEST_F(ContentMessageFit, EveryBoxTextReadsWholeInsideItsArea) {
    const struct {
        const char* name;
        std::u16string message;
        bool smaller;       // the text is drawn smaller to fit
        const char* cutsAt; // the units a word cut across lines ends with (empty: any unit)
    } cases[] = {
        {"short", u"Delete the player Ann?", false, ""},
        {"long_file_name",
         u"The whole damaged file is kept as "
         u"7797120105109105108105971103265108101120971101001149701234567.profile.damaged.bak",
         false, ""},
        {"long_folder",
         u"The saved progress is in the folder "
         u"/home/maximilian-alexandra/.local/share/zt-resort-game/profiles_of_players/backup/2026/",
         false, "/._-"},
        {"many_lines", u"One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight\nNine", true, ""},
        {"long_player_name", DamagedProgressText(), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowMessageBoxOk(u"Progress damaged", c.message, tObjectHandler());
        cMessageBox* box = GetMessageBoxOk();
        ASSERT_NE(box, nullptr);
        for (int frame = 0; frame < 300 && box->GetState() != cGameWindow::kWorking; ++frame)
            manager->Update(kFrame);
        ASSERT_EQ(box->GetState(), cGameWindow::kWorking);
        Photograph(c.name);

        auto* message =
            dynamic_cast<cTextObject*>(box->node->FindChildByPath("window_profile_small/text_window"));
        auto* title =
            dynamic_cast<cTextObject*>(box->node->FindChildByPath("window_profile_small/text_title"));
        cGameObject* ok = box->node->FindChildByPath("window_profile_small/ok");
        ASSERT_TRUE(message && title && ok);
        const cTextVisual& visual = *message->textVisual;
        ASSERT_EQ(WideToUtf8(visual.GetText()), WideToUtf8(c.message));

        // Read whole: a glyph for every unit that is not blank, no ellipsis, nothing dropped.
        std::u16string units;
        for (char16_t u : c.message)
            if (!IsBlankUnit(u))
                units += u;
        const sTextLayout& layout = *message->textVisual->GetTextLayout();
        const std::vector<sLaidOutLine> lines = LaidOutLines(c.message, layout);
        std::string lineList;
        std::u16string joined;
        for (const sLaidOutLine& line : lines) {
            joined += line.units;
            lineList += "  " + WideToUtf8(line.units) + "\n";
        }
        SCOPED_TRACE("lines:\n" + lineList);
        EXPECT_EQ(WideToUtf8(joined), WideToUtf8(units));

        // Each line inside the area, and the whole block too, as drawn.
        const cBoundingBox area = message->textVisual->GetBounds();
        const cBoundingBox shown = visual.GetShownBounds();
        EXPECT_GE(shown.min.x, area.min.x - 0.5f);
        EXPECT_LE(shown.max.x, area.max.x + 0.5f);
        EXPECT_GE(shown.min.y, area.min.y - 0.5f);
        EXPECT_LE(shown.max.y, area.max.y + 0.5f);
        const float scale = visual.GetFitScale();
        for (uint32_t q = 0; q + 3 < layout.vertexCount; q += 4)
            EXPECT_LE((layout.vertices[q + 2].x - layout.vertices[q].x) * scale, area.max.x - area.min.x);
        EXPECT_EQ(scale < 1.0f, c.smaller) << "scale " << scale;
        if (!c.smaller) {
            EXPECT_EQ(scale, 1.0f) << "a text that fits keeps its size";
        }
        EXPECT_GT(scale, 0.5f) << "too small to read";

        // Words cut across lines end where a name reads best.
        if (*c.cutsAt) {
            for (size_t l = 0; l + 1 < lines.size(); ++l) {
                const sLaidOutLine& line = lines[l];
                if (line.end < c.message.size() && !IsBlankUnit(c.message[line.end])) {
                    EXPECT_NE(std::string(c.cutsAt).find(char(line.units.back())), std::string::npos)
                        << WideToUtf8(line.units);
                }
            }
        }

        // Neither under the title nor over the button, on screen.
        const cBoundingBox text = OnScreen(message, shown);
        const cBoundingBox titleText = OnScreen(title, title->textVisual->GetShownBounds());
        const cBoundingBox button = ok->transform.GetWorldBounds();
        EXPECT_LE(text.max.y, titleText.min.y) << "under the title";
        EXPECT_GE(text.min.y, button.max.y) << "over the button";
        const cBoundingBox panel = box->node->FindChild("window_profile_small")->transform.GetWorldBounds();
        EXPECT_GE(text.min.x, panel.min.x);
        EXPECT_LE(text.max.x, panel.max.x);

        box->Hide();
        for (int frame = 0; frame < 300 && box->properties.visible; ++frame)
            manager->Update(kFrame);
    }
}

} // namespace
