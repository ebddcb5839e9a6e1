/*
 * Answers questions about one item by looking its id up in the catalogue at each call, and adds
 * what belongs to the single copy, such as its enchantments and marks. The effect list is the one
 * derived value kept in the object: the constructors that take or default the id build it through
 * rebuildEffects, while copies and moves carry it along. Code that later changes the id or an
 * enchantment has to rebuild it, whereas names, texts and numbers follow the new id at once.
 */
#include "units/item_object.h"

#include "database/items.h"
#include "engine/sprite.h"
#include "database/item_icons.h"

namespace {

constexpr int itemTypeEnchant = 4;
constexpr int itemTypeAwake = 2;

// Also receives -1, since the default constructor rebuilds the effects of an empty item; itemData
// therefore has to accept that id.
const ItemData& record(int itemId) { return itemData(itemId); }

// The sheet's length comes from its array type, so the bound follows the declaration. A null
// result means there is nothing to draw.
template <size_t N>
const Zorel::Sprite* cellOf(const Zorel::Sprite (&sheet)[N], int index) {
    if (index < 0 || static_cast<size_t>(index) >= N) return nullptr;
    return &sheet[index];
}

}  // namespace

ItemObject::ItemObject() { rebuildEffects(); }

ItemObject::ItemObject(int itemId, int enchant1, int enchant2, int enchant3, int enchant4, bool redName)
    : enchant{enchant1, enchant2, enchant3, enchant4}, redName(redName), itemId(itemId) {
    // The id and the enchantments are already set by the initialiser list, and rebuildEffects
    // reads both.
    rebuildEffects();
}

ItemObject::ItemObject(const ItemObject& other) = default;

ItemObject::ItemObject(ItemObject&& other) noexcept
    : enchant(other.enchant),
      redName(other.redName),
      effects(std::move(other.effects)),
      key(other.key),
      favMark(other.favMark),
      itemId(other.itemId) {
    other.effects.clear();
}

ItemObject& ItemObject::operator=(const ItemObject& other) = default;

ItemObject& ItemObject::operator=(ItemObject&& other) noexcept {
    // Without this test, moving an item onto itself would end by clearing its own effects.
    if (this == &other) return *this;
    enchant = other.enchant;
    redName = other.redName;
    effects = std::move(other.effects);
    // A moved-from vector may hold anything valid; clearing it guarantees the empty list.
    other.effects.clear();
    key = other.key;
    favMark = other.favMark;
    itemId = other.itemId;
    return *this;
}

void ItemObject::rebuildEffects() {
    effects.clear();
    // Room for eight avoids most regrowth; the full case of 3 item abilities and 4 times 3 from
    // enchantments is 15, and the vector then grows by itself.
    effects.reserve(8);
    const ItemData& item = record(itemId);
    for (size_t k = 0; k < 3; ++k) {
        // Code 0 marks an unused entry. An ability granted twice stays as two entries; nothing is
        // summed here.
        if (item.ability[k] != 0) effects.push_back({item.ability[k], item.abilityparam[k]});
    }
    for (int id : enchant) {
        if (id == 0) continue;
        const EnchantData& data = enchantData(id);
        for (size_t k = 0; k < 3; ++k) {
            if (data.ability[k] != 0) effects.push_back({data.ability[k], data.param[k]});
        }
    }
}

Zorel::String ItemObject::displayName() const {
    Zorel::String name;
    if (redName) name += "@color[255,0,0]";
    // A working copy, because repeats are zeroed as they are counted. Enchantments {5, 5, 0, 7}
    // give "ダブル " with the name of 5, then the name of 7, then the item's name.
    std::array<int, 4> scratch = enchant;
    for (size_t i = 0; i < scratch.size(); ++i) {
        if (scratch[i] == 0) continue;
        int count = 1;
        for (size_t k = 0; k < scratch.size(); ++k) {
            if (k != i && scratch[k] == scratch[i]) {
                ++count;
                scratch[k] = 0;
            }
        }
        if (count == 2) name += "ダブル ";
        if (count == 3) name += "トリプル ";
        name += enchantData(scratch[i]).name;
        name += " ";
    }
    name += record(itemId).name;
    return name;
}

Zorel::String ItemObject::descriptionText() const { return record(itemId).description; }

Zorel::String ItemObject::flavorText() const {
    const ItemData& item = record(itemId);
    return item.type == itemTypeEnchant ? Zorel::String() : item.flavor;
}

// The slot must be 0 to 3, as enchantId indexes the array without a check.
Zorel::String ItemObject::slotLabel(int slot) const {
    int id = enchantId(slot);
    return id == 0 ? Zorel::String("（空きスロット）") : enchantData(id).description;
}

Zorel::String ItemObject::effectText() const { return record(itemId).effect; }
Zorel::String ItemObject::longEffectText() const { return record(itemId).longeffect; }
int ItemObject::type() const { return record(itemId).type; }
int ItemObject::value() const { return record(itemId).value; }
int ItemObject::maxScope() const { return record(itemId).maxscope; }
int ItemObject::slotCount() const { return record(itemId).slot; }
int ItemObject::category() const { return record(itemId).category; }

// Catalogue values and marks normally stay inside the sheets; anything
// outside them draws nothing rather than reading past a sheet.
void ItemObject::drawIcon(int x, int y, bool showWarning) const {
    const ItemData& item = record(itemId);
    // An awakening item is drawn from its own sheet, with its value as the cell number instead of
    // the icon field.
    const Zorel::Sprite* icon = item.type == itemTypeAwake ? cellOf(itemIconSheets().awake, item.value)
                                                           : cellOf(itemIconSheets().items, item.icon);
    if (icon) icon->draw(x, y, 1.0f, 0.0f, false);
    if (favMark != 0) {
        // Marks count from 1 because 0 means none, so mark 1 is cell 0.
        if (const Zorel::Sprite* mark = cellOf(itemIconSheets().favs, favMark - 1))
            mark->draw(x + 20, y + 20, 1.0f, 0.0f, false);
    }
    // The group is checked against both ends before it indexes favourites, so the order of these
    // conditions matters.
    if (showWarning && item.group >= 0 && static_cast<size_t>(item.group) < itemCatalogue().favourites.size() &&
        itemCatalogue().favourites[static_cast<size_t>(item.group)] != 0) {
        itemIconSheets().warning.draw(x + 18, y + 18, 1.0f, 0.0f, false);
    }
}

Zorel::String enchantName(int enchant) { return enchantData(enchant).name; }
