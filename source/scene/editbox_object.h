#pragma once
// The "editbox" object: a one-line entry field shown by its text visual with a blinking caret. It takes
// the characters typed while it is walked for input (those its font can draw), Backspace and Enter, each
// key press once and in order however slow the frames are; a key held past the repeat wait is taken again
// at the repeat rate. It keeps at most "max_length" code units and plays
// its "sound" for each accepted keystroke below that limit. Fires "on_change" whenever its text changed
// or was set, and "on_enter" when Enter is pressed; it never takes the input from others.

#include <cstdint>
#include <string>

#include "platform/input.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object.h"
#include "source/scene/text_visual.h"

class cEditboxObject : public cGameObject {
public:
    // The wait before a held key is taken again, and between its repeats after that.
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatInterval = 0.25f;
    // Half the caret's blink period.
    static constexpr float kCaretBlink = 0.5f;
    static constexpr int kDefaultMaxLength = 22;

    // Binds "max_length", "sound", "alignment", "text_id", "font_id" and "text".
    cEditboxObject(const std::string& name, cGameObject* parent);

    // Backspace, Enter and typed characters; always false.
    bool HandleInput() override;
    std::string GetTypeName() const override { return "editbox"; }
    // Blinks the caret and runs the repeat wait down.
    void Update(float dt) override;

    // Takes this frame's key presses, once a frame: a dialog that answers to Enter calls it first, so
    // that what was typed in the same frame as the Enter is in the text it reads.
    void TakeKeyPresses();
    // As the property "text" sets it: fires "on_change", then shows it.
    void SetText(const std::u16string& value);
    const std::u16string& GetText() const { return text; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cEditboxObject(name, parent);
    }

    cResourceRef<cSoundResource> sound;
    tObjectHandler* onEnter;
    tObjectHandler* onChange;
    float caretTimer = 0.0f;
    float repeatTimer = 0.0f;
    // The key being held for repeats (0: none), and the input frame whose presses were taken.
    uint8_t repeatKey = 0;
    uint64_t takenFrame = 0;
    // Compared as an unsigned number: a negative length sets no limit.
    int maxLength = kDefaultMaxLength;
    cTextVisual* textVisual;
    std::u16string text;
    char16_t caretChar = u'_';
    bool caretVisible = false;

private:
    // The visual shows the text, followed by the caret while it is visible.
    void RefreshDisplay();
    // Appends what the visual's font can draw (everything before it has a font) and keeps the limit.
    void TakeTyped(const std::u16string& typed);
    // Backspace or the characters of a press; false when the key types nothing.
    bool TakePress(const platform::sKeyPress& press);
    bool CanDraw(char16_t unit) const;
    void Fire(tObjectHandler* slot);
    void SetSoundName(std::string& name);
    void SetTextUtf8(std::string& value);
    void GetTextUtf8(std::string& value);
};
