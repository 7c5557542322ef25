/*
 * Turns key presses into edits of a UTF-16 text and shows the result through a text visual.
 * HandleInput takes the frame's presses first and then makes up repeats of a held key, so both go
 * through TakePress. Update only runs the timers down; a repeat that is due waits for the next
 * input walk. The caret is added just to the string handed to the visual, so it is not part of the
 * stored text.
 */
#include "source/scene/editbox_object.h"

#include <algorithm>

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

// The value is stored whole: the length limit and the font check apply to typed characters. The
// handler runs before the refresh, so text it sets in turn is what ends up shown.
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
    // The timer starts at 0, so the first update with time in it shows the caret. It is set anew,
    // not added to, so a long frame toggles once.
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
    TakeKeyPresses();
    // A key still held after the repeat wait is taken again, then at the repeat rate.
    if (repeatKey) {
        const sInputState& keys = input->GetState(kSlotKeyboard);
        if (!keys.current[repeatKey]) {
            // The wait is 0.5 s after the press, then 0.25 s after each repeat; a slow frame gives
            // one repeat, not several.
            repeatKey = 0;
        } else if (repeatTimer < 0.0f) {
            platform::sKeyPress press;
            press.key = repeatKey;
            press.modifiers = platform::KeyModifiers(keys.current);
            TakePress(press);
            repeatTimer = kRepeatInterval;
        }
    }
    return false;
}

void cEditboxObject::TakeKeyPresses() {
    cInputManager* input = cInputManager::Peek();
    if (!input || input->GetFrame() == takenFrame)
        return;
    // Noted before any handler runs, so a handler that calls back in here takes nothing twice.
    takenFrame = input->GetFrame();
    for (const platform::sKeyPress& press : input->GetKeyPresses()) {
        if (press.key == platform::kKeyReturn || press.key == platform::kKeyNumpadEnter) {
            repeatKey = 0;
            Fire(onEnter);
            continue;
        }
        if (TakePress(press)) {
            repeatKey = press.key;
            repeatTimer = kRepeatDelay;
        }
    }
}

bool cEditboxObject::TakePress(const platform::sKeyPress& press) {
    if (press.key == platform::kKeyBackspace) {
        if (!text.empty()) {
            text.pop_back();
            RefreshDisplay();
            Fire(onChange);
        }
        // True even on empty text, so Backspace still replaces the key that was repeating before.
        return true;
    }
    std::u16string typed;
    if (!cInputManager::PressToChars(press, typed))
        return false;
    // Control characters (Tab, Escape, Ctrl with a letter) are keys, not text.
    typed.erase(std::remove_if(typed.begin(), typed.end(), [](char16_t unit) { return unit < 0x20 || unit == 0x7F; }),
                typed.end());
    if (typed.empty())
        return false;
    TakeTyped(typed);
    return true;
}

void cEditboxObject::TakeTyped(const std::u16string& typed) {
    for (char16_t unit : typed)
        if (CanDraw(unit))
            text += unit;
    // With the limit at 22, the 21st unit plays the sound, the 22nd is kept in silence and a 23rd
    // is cut off again. A limit of -1 compares as 4294967295.
    if (static_cast<uint32_t>(text.size()) < static_cast<uint32_t>(maxLength)) {
        if (sound)
            cSoundPlayer::Instance()->Play(sound.Get(), false, false);
    } else {
        text.resize(static_cast<uint32_t>(maxLength));
    }
    RefreshDisplay();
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
    // The code unit is the index into the glyph table: with 256 glyphs, unit 1046 is refused.
    return unit < glyphs.size() && glyphs[unit].right > 0;
}
