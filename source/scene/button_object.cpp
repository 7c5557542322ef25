/*
 * Turns the mouse state and the scene's pick ray into hover, press and click for buttons and text
 * buttons. Each HandleInput calls TrackHover before it looks at the left button, because a press
 * counts only with this frame's hover. State changes lead to RefreshLook, which picks a texture
 * cell or a font and colour, and to events fired by name. Of the two, just the button can return
 * true, after a click it has taken.
 */
#include "source/scene/button_object.h"

#include <cctype>
#include <cstdio>

#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/model_visual.h"
#include "source/scene/text_visual.h"

namespace {

void PlayOnce(const cResourceRef<cSoundResource>& sound) {
    if (sound)
        cSoundPlayer::Instance()->Play(sound.Get(), false, false);
}

// "%x" without its undefined overflow: optional blanks and "0x", then hexadecimal digits, of which the
// low 32 bits count. Text without a digit leaves the colour as it was.
void ParseHexColor(const std::string& text, uint32_t& color) {
    // Example: "0xFF8000" skips the prefix and gives 0x00FF8000, with alpha 0 since no digits name
    // it; "12G4" stops at the G and gives 0x12.
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    // "0x" counts as a prefix only before a digit; alone its "0" is the number.
    if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[at + 2])))
        at += 2;
    uint32_t value = 0;
    bool any = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // The shift drops the top digit once eight are in: "123456789" ends as 0x23456789.
        value = (value << 4) | digit;
        any = true;
    }
    if (any)
        color = value;
}

std::string FormatColor(uint32_t color) {
    // The largest value, 4294967295, has ten digits, so 16 characters are enough; 0x2000FF00 reads
    // back as 536936192.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", color);
    return buffer;
}

} // namespace

// ---- cClickableObject ----

cClickableObject::sLeftButton cClickableObject::GetLeftButton() {
    // All three flags start false, so without an input manager nothing is pressed or released.
    sLeftButton left;
    const cInputManager* input = cInputManager::Peek();
    if (!input)
        return left;
    const sInputState& mouse = input->GetState(kSlotMouse);
    left.down = mouse.current[0] != 0;
    const bool before = mouse.previous[0] != 0;
    left.pressed = left.down && !before;
    left.released = !left.down && before;
    return left;
}

cClickableObject::cClickableObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent) {
    // The entry exists before any handler is bound.
    events["on_click"];
}

bool cClickableObject::IsPointerOver() {
    return transform.localBounds.IntersectsRay(GetLocalPickRay());
}

bool cClickableObject::TrackHover() {
    const bool over = IsPointerOver();
    if (over == hover)
        return false;
    hover = over;
    // A press does not survive the pointer leaving: a check box or radio then ignores the release,
    // while the button remembers it in armed.
    if (!hover)
        pressed = false;
    return true;
}

void cClickableObject::UncheckSiblings(const char* propertyName) {
    cGameObject* parent = GetParent();
    if (!parent)
        return;
    // By index: a sibling's handler may change the list.
    const std::vector<cGameObject*>& siblings = parent->GetChildren();
    // The value goes through the property, so a checked radio's setter runs in full and fires that
    // sibling's "on_click" before this loop goes on.
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] != this)
            siblings[i]->properties.SetProperty(propertyName, "false");
}

// ---- cButtonObject ----

cButtonObject::cButtonObject(const std::string& name, cGameObject* parent)
    : cClickableObject(name, parent), modelVisual(new cModelVisual(this)), clickSound("button_click") {
    events["on_mouse_down"];
    events["on_mouse_up"];
    SetVisual(modelVisual);
    const cDelegateHolder<std::string&> none;
    properties.BindAccessor("click_snd", none, MemberDelegate(this, &cButtonObject::SetClickSound));
    properties.BindAccessor("select_snd", none, MemberDelegate(this, &cButtonObject::SetSelectSound));
}

void cButtonObject::SetClickSound(std::string& soundName) {
    clickSound.SetByName(soundName);
}

void cButtonObject::SetSelectSound(std::string& soundName) {
    selectSound.SetByName(soundName);
}

void cButtonObject::RefreshLook() {
    // The first match wins: a disabled button shows (0.5, 0.5) even while pressed, and a pressed
    // one does not show its hover look.
    const float* cell = !properties.enabled ? kDisabled : pressed ? kPressed : hover ? kHover : kNormal;
    if (visual)
        visual->SetTextureOffset(cell[0], cell[1]);
}

bool cButtonObject::HandleInput() {
    if (TrackHover()) {
        if (hover)
            PlayOnce(selectSound);
        // Leaving has already cleared pressed, so the pressed cell gives way to the normal one
        // here.
        if (!pressed)
            RefreshLook();
    }
    const sLeftButton left = GetLeftButton();
    if (left.pressed && hover) {
        if (!pressed)
            PlayOnce(clickSound);
        // The handler runs before pressed and armed are set, so it sees the state from before this
        // press.
        FireEvent("on_mouse_down");
        pressed = true;
        armed = true;
        RefreshLook();
        return false;
    }
    if (!left.released)
        return false;
    pressed = false;
    RefreshLook();
    bool taken = false;
    // armed outlives a trip off the button: press, drag off, return and release still clicks. A
    // press begun elsewhere leaves armed false, so its release over the button fires only
    // "on_mouse_up".
    if (hover && armed) {
        FireEvent("on_click");
        cGameObjectManager::inputConsumed = true;
        taken = true;
    }
    // Dropped on a release off the button too, so the next click needs a new press.
    armed = false;
    // Every release that reaches the button, pressed on it or not.
    FireEvent("on_mouse_up");
    return taken;
}

// ---- cButtonTextObject ----

cButtonTextObject::cButtonTextObject(const std::string& name, cGameObject* parent)
    : cClickableObject(name, parent), textVisual(new cTextVisual(this)) {
    SetVisual(textVisual);
    properties.BindAccessor("color_s", MemberDelegate(this, &cButtonTextObject::GetColorSelected),
                            MemberDelegate(this, &cButtonTextObject::SetColorSelected));
    properties.BindAccessor("color_n", MemberDelegate(this, &cButtonTextObject::GetColorNormal),
                            MemberDelegate(this, &cButtonTextObject::SetColorNormal));
    properties.BindInt("fontid_s", &fontSelected);
    properties.BindInt("fontid_n", &fontNormal);
    textVisual->BindTextProperties(true);
}

// Only stores the colour; it shows at the next RefreshLook, such as when the pointer enters or
// leaves.
void cButtonTextObject::SetColorSelected(std::string& text) {
    ParseHexColor(text, colorSelected);
}

void cButtonTextObject::GetColorSelected(std::string& text) {
    text = FormatColor(colorSelected);
}

void cButtonTextObject::SetColorNormal(std::string& text) {
    ParseHexColor(text, colorNormal);
}

void cButtonTextObject::GetColorNormal(std::string& text) {
    text = FormatColor(colorNormal);
}

void cButtonTextObject::RefreshLook() {
    if (!properties.enabled)
        return;
    const int font = hover ? fontSelected : fontNormal;
    const uint32_t color = hover ? colorSelected : colorNormal;
    // Only while the text visual is still the object's own.
    if (font != -1 && visual == textVisual)
        textVisual->SetFontId(font);
    if (color != 0)
        transform.SetColour(sColor().FromARGB(color));
}

bool cButtonTextObject::HandleInput() {
    if (TrackHover())
        RefreshLook();
    const sLeftButton left = GetLeftButton();
    if (left.pressed && hover) {
        pressed = true;
        RefreshLook();
        return false;
    }
    if (left.released) {
        pressed = false;
        // The press may have begun anywhere.
        if (hover)
            FireEvent("on_click");
        RefreshLook();
    }
    return false;
}
