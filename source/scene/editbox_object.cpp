#include "source/scene/editbox_object.h"

#include "source/directx/graphics_resources.h"
#include "source/directx/graphics_text.h"
#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/string_utils.h"

cEditboxObject::cEditboxObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), onEnter(&events["on_enter"]), onChange(&events["on_change"]),
      textVisual(new cTextVisual(this)) {
    SetVisual(textVisual);
    properties.BindInt("max_length", &maxLength);
    properties.BindAccessor("sound", cDelegateHolder<std::string&>(),
                            MemberDelegate(this, &cEditboxObject::SetSoundName));
    textVisual->BindTextProperties(false);
    properties.BindAccessor("text", MemberDelegate(this, &cEditboxObject::GetTextUtf8),
                            MemberDelegate(this, &cEditboxObject::SetTextUtf8));
}

void cEditboxObject::SetSoundName(std::string& name) {
    sound.SetByName(name);
}

void cEditboxObject::SetTextUtf8(std::string& value) {
    SetText(Utf8ToWide(value));
}

void cEditboxObject::GetTextUtf8(std::string& value) {
    WideToUtf8(text, value);
}

void cEditboxObject::SetText(const std::u16string& value) {
    text = value;
    Fire(onChange);
    RefreshDisplay();
}

void cEditboxObject::RefreshDisplay() {
    textVisual->SetText(caretVisible ? text + caretChar : text);
}

void cEditboxObject::Fire(tObjectHandler* slot) {
    if (slot->IsNull())
        return;
    // A copy: the handler may replace itself while it runs.
    tObjectHandler handler = *slot;
    handler->Invoke(this);
}

void cEditboxObject::Update(float dt) {
    cGameObject::Update(dt);
    caretTimer -= dt;
    repeatTimer -= dt;
    if (caretTimer < 0.0f) {
        caretTimer = kCaretBlink;
        caretVisible = !caretVisible;
        RefreshDisplay();
    }
}

bool cEditboxObject::HandleInput() {
    cInputManager* input = cInputManager::Peek();
    if (!input)
        return false;
    const sInputState& keys = input->GetState(kSlotKeyboard);
    const bool backHeld = keys.current[platform::kKeyBackspace] != 0;
    const bool backWasHeld = keys.previous[platform::kKeyBackspace] != 0;
    if ((backHeld && !backWasHeld) || (backHeld && repeatTimer < 0.0f)) {
        if (text.empty())
            return false;
        text.pop_back();
        RefreshDisplay();
        repeatTimer = kRepeatDelay;
        Fire(onChange);
        return false;
    }
    if (!backHeld && backWasHeld) {
        repeatTimer = 0.0f;
        return false;
    }
    const sInputState& combos = input->GetState(kSlotKeyCombos);
    if (combos.current[kComboEnter]) {
        if (!combos.previous[kComboEnter])
            Fire(onEnter);
        return false;
    }
    std::u16string typed;
    input->TranslateKey(typed);
    if (repeatTimer > 0.0f || backHeld) {
        // A frame without keys ends the wait: the next press is taken at once.
        if (typed.empty())
            repeatTimer = 0.0f;
        return false;
    }
    if (!typed.empty())
        TakeTyped(typed);
    return false;
}

void cEditboxObject::TakeTyped(const std::u16string& typed) {
    for (char16_t unit : typed)
        if (CanDraw(unit))
            text += unit;
    if (static_cast<uint32_t>(text.size()) < static_cast<uint32_t>(maxLength)) {
        if (sound)
            cSoundPlayer::Instance()->Play(sound.Get(), false, false);
    } else {
        text.resize(static_cast<uint32_t>(maxLength));
    }
    RefreshDisplay();
    repeatTimer = kRepeatDelay;
    Fire(onChange);
}

bool cEditboxObject::CanDraw(char16_t unit) const {
    const int32_t fontId = textVisual->GetFontId();
    const cFontResource* font =
        fontId >= 0 && cGraphicsText::IsAlive() ? cGraphicsText::Instance()->FindFont(fontId) : nullptr;
    // Before there is a font to draw with, any character may be typed.
    if (!font)
        return true;
    const std::vector<sGlyph>& glyphs = font->GetGlyphs();
    return unit < glyphs.size() && glyphs[unit].right > 0;
}
