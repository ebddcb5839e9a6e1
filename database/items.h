#pragma once
// The item and enchantment catalogue: every item row of item.csv and every
// enchantment row of enchant.csv held as a record, with a description built
// from the ability texts, the personal items of each character, and the item
// icon sheets. Built once in the first loading phase; the developer reload
// of the database does not rebuild it.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/string.h"

struct ItemData {
    Zorel::String name;
    Zorel::String id;
    Zorel::String description;  // "detail", or the ability texts joined by "\n"
    Zorel::String flavor;
    int type = 0;  // `itemTypeIds`
    int minscope = 0;
    int maxscope = 0;
    int value = 0;  // weapon power, awakening icon or enchantment number
    int attri = 0;  // `attributeIds`
    int icon = 0;
    int price = 0;
    int sell = 0;
    int awaketype = 0;  // awakening slot group: "A" 0, "B" 1, "C" 2, else 3
    int chara = 0;      // owner of a personal item, -1 for none
    std::array<int, 3> ability{};
    std::array<int, 3> abilityparam{};
    bool alwayslong = false;
    bool specialscope = false;
    Zorel::String effect;
    Zorel::String longeffect;
    int slot = 0;
    int lv = 0;
    int group = 0;
    int category = 0;  // `weaponTypeIds`, 0 when empty
};

struct EnchantData {
    Zorel::String name;
    Zorel::String description;  // the ability texts joined by "/"
    int type = 0;
    int price = 0;
    int limit = 0;
    std::array<int, 3> ability{};
    std::array<int, 3> param{};
};

struct ItemCatalogue {
    std::unordered_map<int, ItemData> items;
    std::unordered_map<int, EnchantData> enchants;
    // Personal items by character number.
    std::unordered_map<int, std::vector<int>> charaItemLists;
    // Favourite marks by item "group", kept in the system save; the catalogue
    // load clears them before the save is read.
    std::array<uint8_t, 256> favourites{};
};
ItemCatalogue& itemCatalogue();

// Builds both catalogues, the personal item lists and the latent-item pools
// from `gameDatabase()`, loads the icon sheets and clears the favourite marks.
void loadItemCatalogue();

// The record of the number; a number without one gets an empty record.
ItemData& itemData(int item);
EnchantData& enchantData(int enchant);

// The character's personal items in ascending order (the stored list is
// sorted in place).
std::vector<int> getCharaItems(int chara);

// Cell forms of item.csv with a mapping of their own.
int awakeTypeOf(const Zorel::String& cell);
int weaponCategoryOf(const Zorel::String& cell);
