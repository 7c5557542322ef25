#pragma once
// The visual of text objects: a localized or given UTF-16 text laid out once with a font of the text
// renderer into the visual's own glyph storage, inside a box (the viewport, or the box of a named model),
// and drawn every frame at the box's corner in the owner's world colour. The owner's bounds hold the box
// and the laid-out block; its hit tests use them. A typewriter state reports a playing animation while
// the glyphs would appear one by one (the whole text is always drawn).

#include <cstdint>
#include <string>
#include <vector>

#include "source/bounding_box.h"
#include "source/color.h"
#include "source/directx/text_layout.h"
#include "source/matrix.h"
#include "source/scene/object_visual.h"

class cTextVisual : public cDefaultVisual {
public:
    // The time between two steps of the typewriter.
    static constexpr float kAppearStep = 0.05f;
    // Layout flag of "short_text": one line, cut with an ellipsis.
    static constexpr uint32_t kShortTextMode = 0x10;
    // Fitted text is drawn no smaller than this.
    static constexpr float kMinFitScale = 0.25f;

    // Binds "appear_text", "anim_text", "anim_restart", "short_text" and "fit_box" on the owner.
    explicit cTextVisual(cGameObject* owner);

    // Stores the text and, with a font, lays it out again.
    void SetText(const std::u16string& text);
    // The localized text of the key (the empty text for a missing key).
    void SetTextId(const std::string& key);
    // First character: "c" centred, "r" right, else left; second: "c" centred, "t" top, else bottom.
    void SetAlignment(const std::string& code);
    void SetFontId(int32_t fontId);
    void SetShortText(bool on);
    // With fitting on, a text whose lines do not fit the box is laid out on a wider box and drawn smaller,
    // a twentieth at a time until it fits whole (down to kMinFitScale; a text that fits nowhere is logged).
    void SetFitBox(bool on);
    // The typewriter starts again from no glyph.
    void RestartAppear();
    // Binds "alignment", "text_id", "font_id" and, with withText, "text" (UTF-8) on the owner, each
    // forwarded to this visual; each reads back what it last set (the text as UTF-8). The text, the
    // text button, the menu item and the edit box share them.
    void BindTextProperties(bool withText);

    // Only with animText, or for a step of no time; advances the typewriter two vertices a step.
    void Update(float dt) override;
    bool IsAnimationPlaying() override;
    // Only appearing text changes in an update.
    bool Sleeps() const override { return !m_appearText; }
    // Nothing without laid-out glyphs.
    void Draw() override;
    // The box becomes the named model's (a name of no model keeps the box, with a log line).
    void SetModel(const std::string& modelName) override;
    // The ray against the owner's local bounds.
    bool HitTest(const sRay& ray, cVector3d& point) override;
    bool HitTestRay(const sRay& ray) override;
    sTextLayout* GetTextLayout() override { return &m_layout; }
    const cMatrix& GetLocalMatrix() override { return m_boxMatrix; }
    const cBoundingBox& GetBounds() override { return m_box; }

    // A colour for the text alone, on top of the owner's (which its children inherit too).
    sColor textColour;

    const std::u16string& GetText() const { return m_text; }
    uint32_t GetAlignment() const { return m_alignment; }
    int32_t GetFontId() const { return m_fontId; }
    int32_t GetShownCount() const { return m_shownCount; }
    bool IsAppearText() const { return m_appearText; }
    // The scale the text is drawn at: below 1 only for fitted text.
    float GetFitScale() const { return m_fitScale; }
    // The laid-out block where Draw puts it, in the owner's coordinates (placed in the box by its
    // alignment and drawn at the fitting scale); all zero without laid-out glyphs.
    cBoundingBox GetShownBounds() const;

private:
    // Lays m_text out again with the font (nothing without one) and gives the owner its bounds.
    void LayOut();
    void SetBox(const cBoundingBox& box);
    void RestartAppearValue(bool& value);
    void SetShortTextValue(bool& value) { SetShortText(value); }
    void SetFitBoxValue(bool& value) { SetFitBox(value); }
    // Lays the text out into m_layout on the layout box.
    void LayOutOn();
    // The box the text is laid out and aligned on: the text area divided by the fitting scale.
    void GetLayoutBox(int32_t box[4]) const;
    void GetNothing(bool&) {}
    void GetAppearTextValue(bool& on) { on = m_appearText; }
    void SetAppearTextValue(bool& on) {
        m_appearText = on;
        NoteSleep();
    }
    void SetAlignmentText(std::string& code);
    void GetAlignmentText(std::string& code) { code = m_alignmentCode; }
    void SetTextIdText(std::string& key);
    void GetTextIdText(std::string& key) { key = m_textId; }
    void SetFontIdValue(int& id) { SetFontId(id); }
    void GetFontIdValue(int& id) { id = m_fontId; }
    void SetTextUtf8(std::string& text);
    void GetTextUtf8(std::string& text);

    cBoundingBox m_box;
    cMatrix m_boxMatrix;
    int32_t m_fontId = -1;
    std::u16string m_text;
    std::vector<sTextVertex> m_glyphs;
    sTextLayout m_layout;
    uint32_t m_alignment = 0;
    bool m_appearText = false;
    bool m_animText = false;
    int32_t m_shownCount = 0;
    float m_appearTimer = 0.0f;
    bool m_shortText = false;
    bool m_fitBox = false;
    float m_fitScale = 1.0f;
    // What "alignment" and "text_id" were last given, for reading them back.
    std::string m_alignmentCode;
    std::string m_textId;
};
