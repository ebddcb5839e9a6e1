#pragma once
// Text styles: a named font, colour and size. Every text draw of the game
// names a style; the font script registers them once.
#include <unordered_map>

#include "engine/color.h"
#include "engine/string.h"

struct TextStyle {
    Zorel::String font;
    Zorel::Color colour = Zorel::RGB(0, 0, 0);
    int size = 0;         // pixel size to draw at
    int lineHeight = -1;  // line step in pixels; -1: the font's, scaled to the size
};

struct TextStyles {
    std::unordered_map<Zorel::String, TextStyle> table;
};
TextStyles& textStyles();

// The style of that name; an absent name gets a default style.
TextStyle& findStyle(const Zorel::String& name);
// The registered style, or null; inserts nothing.
const TextStyle* lookupStyle(const Zorel::String& name);
// Adds a style unless the name is already there (the first registration stays).
void registerStyle(const Zorel::String& name, const Zorel::String& font, int size, int r, int g, int b);
// The style's line step, exactly h pixels whatever its size.
void setLineHeight(const Zorel::String& name, int h);
