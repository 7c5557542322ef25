#pragma once
// The four text properties that objects shown by a text visual forward to it: "alignment", "text_id",
// "font_id" and "text" (UTF-8, shown as UTF-16). They are set-only: reading one back gives nothing.

#include <string>

#include "source/property.h"

class cTextVisual;

class cTextProperties {
public:
    explicit cTextProperties(cTextVisual* visual) : visual(visual) {}
    cTextProperties(const cTextProperties&) = delete;
    cTextProperties& operator=(const cTextProperties&) = delete;

    // The bindings call into this object: it must live as long as the property set.
    void Bind(PropertySet& properties);

    cTextVisual* visual;

private:
    void SetAlignment(std::string& code);
    void SetTextId(std::string& key);
    void SetFontId(std::string& fontId);
    void SetText(std::string& text);
};
