/*
 * Lays a text out into vertices the visual keeps and draws those each frame, so the font work is
 * done only after a change. A new text, font, alignment, fitting mode or model box leads to
 * LayOut, which fills m_layout through LayOutOn and updates the owner's bounds. GetLayoutBox
 * divides by the fitting scale while Draw and GetShownBounds multiply by it, so the three must
 * change together. Update runs the typewriter's timer and count, which Draw does not read.
 */
#include "source/scene/text_visual.h"

#include "source/directx/graphics.h"
#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/directx/model.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object.h"
#include "source/string_utils.h"
#include "source/text_manager.h"

cTextVisual::cTextVisual(cGameObject* owner) : cDefaultVisual(owner) {
    if (cGraphics* graphics = cGraphics::Peek())
        SetBox(graphics->GetViewportBox());
    // Through the visual, which sleeps while its text does not appear glyph by glyph.
    owner->properties.BindBoolAccessor("appear_text", MemberDelegate(this, &cTextVisual::GetAppearTextValue),
                                       MemberDelegate(this, &cTextVisual::SetAppearTextValue));
    owner->properties.BindBool("anim_text", &m_animText);
    const cDelegateHolder<bool&> none = MemberDelegate(this, &cTextVisual::GetNothing);
    owner->properties.BindBoolAccessor("anim_restart", none, MemberDelegate(this, &cTextVisual::RestartAppearValue));
    owner->properties.BindBoolAccessor("short_text", none, MemberDelegate(this, &cTextVisual::SetShortTextValue));
    owner->properties.BindBoolAccessor("fit_box", none, MemberDelegate(this, &cTextVisual::SetFitBoxValue));
}

void cTextVisual::BindTextProperties(bool withText) {
    PropertySet& properties = owner->properties;
    properties.BindAccessor("alignment", MemberDelegate(this, &cTextVisual::GetAlignmentText),
                            MemberDelegate(this, &cTextVisual::SetAlignmentText));
    properties.BindAccessor("text_id", MemberDelegate(this, &cTextVisual::GetTextIdText),
                            MemberDelegate(this, &cTextVisual::SetTextIdText));
    properties.BindIntAccessor("font_id", MemberDelegate(this, &cTextVisual::GetFontIdValue),
                               MemberDelegate(this, &cTextVisual::SetFontIdValue));
    if (withText)
        properties.BindAccessor("text", MemberDelegate(this, &cTextVisual::GetTextUtf8),
                                MemberDelegate(this, &cTextVisual::SetTextUtf8));
}

void cTextVisual::SetAlignmentText(std::string& code) {
    // The raw code is kept because m_alignment cannot give it back: "lb" and an empty code both
    // become 0.
    m_alignmentCode = code;
    SetAlignment(code);
}

void cTextVisual::SetTextIdText(std::string& key) {
    m_textId = key;
    SetTextId(key);
}

void cTextVisual::SetTextUtf8(std::string& text) {
    SetText(Utf8ToWide(text));
}

void cTextVisual::GetTextUtf8(std::string& text) {
    WideToUtf8(m_text, text);
}

void cTextVisual::SetBox(const cBoundingBox& box) {
    m_box = box;
    m_boxMatrix = cMatrix().Translation(box.min);
}

void cTextVisual::SetText(const std::u16string& text) {
    m_text = text;
    LayOut();
}

void cTextVisual::GetLayoutBox(int32_t box[4]) const {
    box[0] = 0;
    box[1] = 0;
    // At a scale of 0.5 a box 200 wide is laid out as 400, which drawn at half size fills 200
    // again.
    box[2] = FloatToInt32((m_box.max.x - m_box.min.x) / m_fitScale);
    box[3] = FloatToInt32((m_box.max.y - m_box.min.y) / m_fitScale);
}

void cTextVisual::LayOutOn() {
    m_layout = sTextLayout();
    // The layout only borrows m_glyphs, so the vector must be sized before this call and not
    // resized while the layout is in use.
    m_layout.vertices = m_glyphs.data();
    m_layout.capacity = static_cast<uint32_t>(m_glyphs.size());
    m_layout.alignment = m_alignment;
    int32_t box[4];
    GetLayoutBox(box);
    cGraphicsText::Instance()->DrawText(m_fontId, box, m_layout, m_text, m_shortText ? kShortTextMode : 0);
}

void cTextVisual::LayOut() {
    // A text given before its font waits in m_text until SetFontId lays it out.
    if (m_fontId < 0)
        return;
    // This may move the storage the old layout points into, so the layout is reset at once, before
    // an empty text returns.
    m_glyphs.assign(GetTextVertexCapacity(m_text.size()), sTextVertex{});
    m_layout = sTextLayout();
    m_fitScale = 1.0f;
    if (m_text.empty())
        return;
    LayOutOn();
    const float width = m_box.max.x - m_box.min.x, height = m_box.max.y - m_box.min.y;
    // Short text is left out because it is cut instead of shrunk, and a box without width or
    // height because no scale would fit it.
    if (m_fitBox && !m_shortText && width > 0.0f && height > 0.0f) {
        // A twentieth smaller at a time: a few layouts for a text far too long, none for one that fits.
        auto fits = [&] {
            const cBoundingBox& block = m_layout.bounds;
            return (block.max.x - block.min.x) * m_fitScale <= width && block.max.y * m_fitScale <= height;
        };
        // Each pass lays the text out afresh on the wider box. 0.95 to the power 27 is still just
        // above 0.25, so the loop ends after at most 28 passes.
        while (!fits() && m_fitScale > kMinFitScale) {
            m_fitScale *= 0.95f;
            LayOutOn();
        }
        if (!fits())
            ZT_LOG(1, "Text %s does not fit its box even drawn at %.2f of its size", owner->name.c_str(),
                   static_cast<double>(m_fitScale));
    }
    // The owner's box: the text area grown by the laid-out block as drawn, centred on the origin.
    cBoundingBox bounds = m_box;
    const cVector3d half = m_layout.bounds.max * (0.5f * m_fitScale);
    bounds.Add(half);
    bounds.Add(cVector3d(-half.x, -half.y, -half.z));
    const float corners[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
    owner->transform.SetLocalBounds(corners);
    // With anim_text on, a new layout keeps the count and timer, so a changed text goes on from
    // where the old one stood.
    if (!m_animText) {
        m_shownCount = 0;
        m_appearTimer = kAppearStep;
    }
    if (m_appearText)
        Update(0.0f);
}

cBoundingBox cTextVisual::GetShownBounds() const {
    cBoundingBox shown;
    shown.min = shown.max = cVector3d(0.0f, 0.0f, 0.0f);
    if (m_layout.vertexCount == 0 || !m_layout.vertices)
        return shown;
    int32_t box[4];
    GetLayoutBox(box);
    const cVector3d offset = cGraphicsText::GetAlignmentOffset(m_layout.alignment, box, m_layout.bounds);
    // Same order as in Draw: align, scale, then move to the box. A block from 0 to 50 with offset
    // 20, scale 0.5 and box corner 10 spans 20 to 45.
    shown.min = (m_layout.bounds.min + offset) * m_fitScale + m_box.min;
    shown.max = (m_layout.bounds.max + offset) * m_fitScale + m_box.min;
    return shown;
}

void cTextVisual::SetAlignment(const std::string& code) {
    uint32_t horizontal = 0, vertical = 0;
    if (!code.empty())
        horizontal = code[0] == 'c' ? 2u : code[0] == 'r' ? 1u : 0u;
    if (code.size() > 1)
        vertical = code[1] == 'c' ? 12u : code[1] == 't' ? 4u : 0u;
    // The two parts use separate bits: "rc" gives 1 | 12 = 13 and "ct" gives 2 | 4 = 6.
    m_alignment = horizontal | vertical;
    LayOut();
}

void cTextVisual::SetTextId(const std::string& key) {
    if (!cTextManager::IsAlive()) {
        SetText(std::u16string());
        return;
    }
    SetText(cTextManager::Instance()->GetText(key));
}

void cTextVisual::SetFontId(int32_t fontId) {
    m_fontId = fontId;
    if (!m_text.empty())
        LayOut();
}

void cTextVisual::SetShortText(bool on) {
    if (on == m_shortText)
        return;
    m_shortText = on;
    LayOut();
}

void cTextVisual::SetFitBox(bool on) {
    if (on == m_fitBox)
        return;
    m_fitBox = on;
    LayOut();
}

// Leaves m_appearText alone: a finished run has cleared it, so "appear_text" must be set again for
// the glyphs to count up once more.
void cTextVisual::RestartAppear() {
    m_shownCount = 0;
    m_appearTimer = kAppearStep;
    if (m_appearText)
        Update(0.0f);
}

void cTextVisual::RestartAppearValue(bool&) {
    RestartAppear();
}

void cTextVisual::Update(float dt) {
    if (!m_animText && dt != 0.0f)
        return;
    if (!m_appearText || m_shownCount >= static_cast<int32_t>(m_layout.vertexCount))
        return;
    m_appearTimer -= dt;
    if (m_appearTimer < 0.0f) {
        // The overshoot is dropped, so a long frame still makes one step: a dt of 0.2 on a full
        // timer adds 2 vertices, not 8.
        m_appearTimer = kAppearStep;
        m_shownCount += 2;
        if (m_shownCount >= static_cast<int32_t>(m_layout.vertexCount)) {
            m_appearText = false;
            NoteSleep();
        }
    }
}

bool cTextVisual::IsAnimationPlaying() {
    return m_animText && m_appearText && m_shownCount < static_cast<int32_t>(m_layout.vertexCount);
}

void cTextVisual::Draw() {
    if (m_layout.vertexCount == 0 || !m_layout.vertices)
        return;
    if (m_fitScale != 1.0f) {
        cMatrix scale;
        scale.Scaling(cVector3d(m_fitScale, m_fitScale, 1.0f));
        // The leftmost matrix applies first, so the text shrinks towards the box's corner and not
        // towards the owner's origin.
        cGraphics::SetWorldTransform(scale * m_boxMatrix * owner->transform.world);
    } else {
        cGraphics::SetWorldTransform(m_boxMatrix * owner->transform.world);
    }
    cGraphicsText* text = cGraphicsText::Instance();
    // The text renderer is shared, so its box is borrowed for this draw and put back afterwards.
    int32_t savedBox[4];
    for (int i = 0; i < 4; ++i)
        savedBox[i] = text->textBox[i];
    const uint32_t savedAlignment = m_layout.alignment;
    GetLayoutBox(text->textBox);
    // The smaller component wins: world (1, 0.5, 1) with text colour (0.8, 1, 1) draws (0.8, 0.5,
    // 1).
    text->DrawGlyphs(m_layout, cTransform::ColorMin(owner->transform.worldColour, textColour));
    m_layout.alignment = savedAlignment;
    for (int i = 0; i < 4; ++i)
        text->textBox[i] = savedBox[i];
}

void cTextVisual::SetModel(const std::string& modelName) {
    cResourceRef<cModelResource> model(modelName);
    if (!model || !model->GetModel()) {
        // The description names a box that is not there: the text keeps the area it had.
        ZT_LOG(1, "Text %s: no model %s to take the text area from", owner->name.c_str(), modelName.c_str());
        return;
    }
    SetBox(model->GetModel()->box);
    LayOut();
}

// The hit point is left unwritten; only the return value carries the answer.
bool cTextVisual::HitTest(const sRay& ray, cVector3d&) {
    return owner->transform.localBounds.IntersectsRay(ray);
}

bool cTextVisual::HitTestRay(const sRay& ray) {
    return owner->transform.localBounds.IntersectsRay(ray);
}
