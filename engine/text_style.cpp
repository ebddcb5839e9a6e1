/*
 * Keeps a single shared table of text styles by name, which registration fills and text drawing
 * reads through the lookup that inserts nothing.
 */
#include "engine/text_style.h"

TextStyles& textStyles() {
    static TextStyles state;
    return state;
}

TextStyle& findStyle(const Zorel::String& name) { return textStyles().table[name]; }

const TextStyle* lookupStyle(const Zorel::String& name) {
    auto found = textStyles().table.find(name);
    return found == textStyles().table.end() ? nullptr : &found->second;
}

void registerStyle(const Zorel::String& name, const Zorel::String& font, int size, int r, int g, int b) {
    textStyles().table.try_emplace(name, TextStyle{font, Zorel::RGB(r, g, b), size, -1});
}

// Call after registerStyle: on an unknown name this inserts a default style, which a later
// registration would leave unchanged.
void setLineHeight(const Zorel::String& name, int h) { findStyle(name).lineHeight = h; }
