#pragma once
// What the unit info window shares with the other unit windows: the
// attribute affinities, the attribute names and the origin of a small
// hover window with its value-row helpers.
#include <array>

#include "engine/string.h"

constexpr int attributeKinds = 8;

// Per attribute id (0 None .. 7 Dark): the attribute it is strong against
// ("有利") and weak against ("不利"); -1 none.
constexpr std::array<int, attributeKinds> attributeStrongAgainst = {-1, 4, 1, 2, 3, 6, 7, 5};
constexpr std::array<int, attributeKinds> attributeWeakAgainst = {-1, 2, 3, 4, 1, 7, 5, 6};

// The eight attribute names (interface texts 8..15).
using AttributeNames = std::array<Zorel::String, attributeKinds>;
AttributeNames attributeNames();
// The name of attribute id, or the empty text outside 0..7.
const Zorel::String& attributeName(const AttributeNames& names, int id);

// The top-left corner of a small window's content, and the one value row of
// the state window (y + 61, left-aligned).
struct TooltipOrigin {
    int x = 0;
    int y = 0;

    // "windowLabel" at x + 12 + 86 * column.
    void drawLabel(const Zorel::String& text, int column) const;
    // "windowValue" at x + 24 + 86 * column + 14 * step.
    void drawValue(const Zorel::String& text, int column, int step) const;
    // "%d" in "windowValue" at x + 152.
    void drawNumber(int value) const;
};
