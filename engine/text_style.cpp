#include "engine/text_style.h"

std::unordered_map<Zorel::String, TextStyle> styleTable;

TextStyle& findStyle(const Zorel::String& name) { return styleTable[name]; }

const TextStyle* lookupStyle(const Zorel::String& name) {
    auto found = styleTable.find(name);
    return found == styleTable.end() ? nullptr : &found->second;
}

void registerStyle(const Zorel::String& name, const Zorel::String& font, int size, int r, int g, int b) {
    styleTable.try_emplace(name, TextStyle{font, Zorel::RGB(r, g, b), size, -1});
}

void setLineHeight(const Zorel::String& name, int h) { findStyle(name).lineHeight = h; }
