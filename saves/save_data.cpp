/*
 * Moves numbers and texts between the game and one save's byte block, low byte first, checking
 * every offset against the block's real size.
 */
#include "saves/save_data.h"

#include <algorithm>
#include <cstring>

int GameSaveData::get(int offset, int width) const {
    if (offset < 0) return 0;
    unsigned value = 0;
    for (int i = 0; i < std::min(width, 4); ++i) {
        size_t index = static_cast<size_t>(offset) + static_cast<size_t>(i);
        // Bytes past the end count as 0, so a 4-byte read with two bytes left gives just its low
        // half.
        if (index < bytes.size()) value |= unsigned{bytes[index]} << (8 * i);
    }
    return static_cast<int>(value);
}

void GameSaveData::put(int offset, int width, int value) {
    if (offset < 0) return;
    unsigned bits = static_cast<unsigned>(value);
    for (int i = 0; i < std::min(width, 4); ++i) {
        size_t index = static_cast<size_t>(offset) + static_cast<size_t>(i);
        if (index < bytes.size()) bytes[index] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

Zorel::String GameSaveData::text(int offset, int maxBytes) const {
    if (offset < 0 || maxBytes <= 0 || offset >= size()) return Zorel::String();
    return Zorel::String::fromBytes(bytes, offset, std::min(maxBytes, size() - offset));
}

void GameSaveData::putText(int offset, int slot, const Zorel::String& text) {
    // Unlike put, which stores whatever part fits, a slot that crosses the end is dropped whole.
    if (!holds(offset, slot)) return;
    std::memset(bytes.data() + offset, 0, static_cast<size_t>(slot));
    size_t count = std::min(static_cast<size_t>(slot), std::strlen(text.c_str()));
    std::memcpy(bytes.data() + offset, text.c_str(), count);
}
