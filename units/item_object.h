#pragma once
// One item a unit carries or the party holds. Everything that two copies of
// the same item share (name, texts, type, icon, abilities) stays in the item
// catalogue and is looked up by the item id; the object holds only what
// differs between copies: four enchantments, the red-name flag, the
// favourite mark, the instance key and the effect list derived from the id
// and the enchantments.
#include <array>
#include <vector>

#include "engine/string.h"

// One ability an item grants: its code (`abilityIds`) and amount.
struct ItemEffect {
    int code = 0;
    int value = 0;
    bool operator==(const ItemEffect&) const = default;
};

class ItemObject {
public:
    // An empty slot: item id -1, no enchantments.
    ItemObject();
    ItemObject(int itemId, int enchant1, int enchant2, int enchant3, int enchant4, bool redName);
    ItemObject(const ItemObject& other);
    // Takes the other's effect list; every other field is copied, so the
    // moved-from item keeps its id and enchantments with an empty list.
    ItemObject(ItemObject&& other) noexcept;
    ItemObject& operator=(const ItemObject& other);
    ItemObject& operator=(ItemObject&& other) noexcept;
    ~ItemObject() = default;

    // Rebuilds `effects`: the record's abilities, then each enchantment slot
    // in order. Call after changing the id or an enchantment.
    void rebuildEffects();

    // The name shown in lists: red colour command, the enchantment names
    // (grouped with "ダブル " / "トリプル "), then the record's name.
    Zorel::String displayName() const;
    Zorel::String descriptionText() const;
    // Empty for an enchantment stone.
    Zorel::String flavorText() const;
    // The detail text of the enchantment in that slot, or "（空きスロット）".
    Zorel::String slotLabel(int slot) const;
    Zorel::String effectText() const;
    Zorel::String longEffectText() const;

    int type() const;
    int enchantId(int slot) const { return enchant[static_cast<size_t>(slot)]; }
    int value() const;
    int maxScope() const;
    int slotCount() const;
    int category() const;
    bool isEmpty() const { return itemId == -1; }
    bool isSameItem(const ItemObject& other) const { return itemId == other.itemId; }

    // Draws the icon with its top-left corner at (x, y), the favourite mark
    // over it and, when asked, the warning for a favourite group.
    void drawIcon(int x, int y, bool showWarning) const;

    std::array<int, 4> enchant{};
    bool redName = false;
    std::vector<ItemEffect> effects;
    int key = 0;
    int favMark = 0;
    int itemId = -1;
};

// A unit's awakening items: four groups of eight slots in one block.
class AwakeSlots {
public:
    static constexpr int groupCount = 4;
    static constexpr int slotsPerGroup = 8;
    using Group = std::array<ItemObject, slotsPerGroup>;

    // Row g (0..3) and item i (0..7) of a row; callers keep the indexes in range.
    Group& group(int g) { return groups[static_cast<size_t>(g)]; }
    const Group& group(int g) const { return groups[static_cast<size_t>(g)]; }
    static ItemObject& slotInGroup(Group& row, int i) { return row[static_cast<size_t>(i)]; }
    ItemObject& at(int g, int i) { return group(g)[static_cast<size_t>(i)]; }
    const ItemObject& at(int g, int i) const { return group(g)[static_cast<size_t>(i)]; }

private:
    std::array<Group, groupCount> groups;
};

// A copy of the enchantment's name.
Zorel::String enchantName(int enchant);
