/*
 * Gives the object its text visual and hands the object to visitors of its own kind, ignoring null
 * ones.
 */
#include "source/scene/text_object.h"

cTextObject::cTextObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), textVisual(new cTextVisual(this)) {
    SetVisual(textVisual);
    textVisual->BindTextProperties(true);
}

void cTextObject::Accept(cObjectVisitor* visitor) {
    if (visitor && visitor->GetKind() == kVisitorKind)
        visitor->Visit(this);
}
