#pragma once
// The clickable object types of the scene tree: each follows the mouse in its input step (the scene's
// pick ray against its own local box), shows its state through its visual and reports clicks through
// named events. This header holds their shared part, the button ("button") and the text button
// ("button_text"); check boxes and radios are in checkbox_object.h, menu items in menu_item_object.h.

#include <cstdint>
#include <string>

#include "source/dsound/sound_resource.h"
#include "source/scene/game_object.h"

class cModelVisual;
class cTextVisual;

// What every clickable type shares: the "on_click" event, whether the pointer is over the object and
// whether the left button went down over it.
class cClickableObject : public cGameObject {
public:
    // The left mouse button in this frame: a press is down now and up before, a release the reverse.
    struct sLeftButton {
        bool down = false;
        bool pressed = false;
        bool released = false;
    };
    static sLeftButton GetLeftButton();

    cClickableObject(const std::string& name, cGameObject* parent);

    bool hover = false;
    bool pressed = false;

protected:
    // Tests the pointer (IsPointerOver); true when hover changed. Leaving clears pressed.
    bool TrackHover();
    // The pick ray meets the object's local box. A kind whose click area is not its picture's replaces it.
    virtual bool IsPointerOver();
    // Sets the property to "false" on every other child of the parent: how radios and menu items keep
    // one of their kind checked. Other objects get it as a plain stored text.
    void UncheckSiblings(const char* propertyName);
};

// "button": a model whose texture shows one quarter of a 2 x 2 atlas for its state. The only built-in
// type that takes a click: a release over it after a press on it fires "on_click" and ends the input walk.
class cButtonObject : public cClickableObject {
public:
    // The atlas cell (u, v) of each look.
    static constexpr float kNormal[2] = {0.0f, 0.0f};
    static constexpr float kHover[2] = {0.5f, 0.0f};
    static constexpr float kPressed[2] = {0.0f, 0.5f};
    static constexpr float kDisabled[2] = {0.5f, 0.5f};

    // Binds "click_snd" and "select_snd" (sound names, set-only); the click sound starts as "button_click".
    cButtonObject(const std::string& name, cGameObject* parent);

    bool HandleInput() override;
    void OnEnableChanged() override { RefreshLook(); }
    std::string GetTypeName() const override { return "button"; }

    // Shows the look of the current state; kinds of button with another atlas replace it.
    virtual void RefreshLook();

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cButtonObject(name, parent);
    }

    cModelVisual* modelVisual;
    cResourceRef<cSoundResource> clickSound;
    cResourceRef<cSoundResource> selectSound;
    // From a press over the button to the next release, also while the pointer is off it.
    bool armed = false;

private:
    void SetClickSound(std::string& soundName);
    void SetSelectSound(std::string& soundName);
};

// "button_text": a text whose font and colour follow the pointer. A release over it fires "on_click"
// wherever the press began; it never takes the click.
class cButtonTextObject : public cClickableObject {
public:
    // Binds "color_s", "color_n" (hexadecimal ARGB, read back in decimal), "fontid_s", "fontid_n" and the
    // four text properties.
    cButtonTextObject(const std::string& name, cGameObject* parent);

    bool HandleInput() override;
    void OnEnableChanged() override { RefreshLook(); }
    std::string GetTypeName() const override { return "button_text"; }

    // Only while enabled: a disabled text button keeps the font and colour it had.
    void RefreshLook();

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cButtonTextObject(name, parent);
    }

    cTextVisual* textVisual;
    // -1 leaves the font alone; a colour of 0 leaves the object's colour alone.
    int fontSelected = -1;
    int fontNormal = -1;
    uint32_t colorSelected = 0x2000FF00u;
    uint32_t colorNormal = 0xFFFFFFFFu;

private:
    void SetColorSelected(std::string& text);
    void GetColorSelected(std::string& text);
    void SetColorNormal(std::string& text);
    void GetColorNormal(std::string& text);
};
