/*
 * Forwards four text properties to a text visual, converting the font id and the UTF-8 text on the
 * way. Bind passes an empty read delegate for each, which is what makes them set-only, and the
 * setters do nothing while the visual pointer is null.
 */
#include "source/scene/text_properties.h"

#include "source/scene/text_visual.h"
#include "source/string_utils.h"

void cTextProperties::Bind(PropertySet& properties) {
    const cDelegateHolder<std::string&> noText;
    properties.BindAccessor("alignment", noText, MemberDelegate(this, &cTextProperties::SetAlignment));
    properties.BindAccessor("text_id", noText, MemberDelegate(this, &cTextProperties::SetTextId));
    // A text accessor rather than an int one, so that reading it back gives nothing like the other three.
    properties.BindAccessor("font_id", noText, MemberDelegate(this, &cTextProperties::SetFontId));
    properties.BindAccessor("text", noText, MemberDelegate(this, &cTextProperties::SetText));
}

void cTextProperties::SetAlignment(std::string& code) {
    if (visual)
        visual->SetAlignment(code);
}

void cTextProperties::SetTextId(std::string& key) {
    if (visual)
        visual->SetTextId(key);
}

// The id arrives as text because of the way it is bound, so it is parsed here.
void cTextProperties::SetFontId(std::string& fontId) {
    if (visual)
        visual->SetFontId(ParseIntPrefix(fontId));
}

void cTextProperties::SetText(std::string& text) {
    if (visual)
        visual->SetText(Utf8ToWide(text));
}
