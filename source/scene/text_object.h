#pragma once
// The "text" object: a label shown by its text visual, its text given by the description ("text", UTF-8)
// or looked up in the localized text tables ("text_id"), in the font "font_id" placed by "alignment".
// Answers visitors of kind 2.

#include <string>

#include "source/scene/game_object.h"
#include "source/scene/text_visual.h"

class cTextObject : public cGameObject {
public:
    static constexpr int kVisitorKind = 2;

    // Installs the text visual and binds "alignment", "text_id", "font_id" and "text" on it.
    cTextObject(const std::string& name, cGameObject* parent);

    void Accept(cObjectVisitor* visitor) override;
    std::string GetTypeName() const override { return "text"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cTextObject(name, parent);
    }

    // The installed visual, as its own type (the object owns it through `visual`).
    cTextVisual* textVisual;
};
