/*
 * Turns the rows of the item and enchantment tables into records kept in one shared catalogue. The
 * load walks the name tables for the numbers to read, turns cell words into numbers through those
 * same tables, and builds descriptions from the ability table. The database must therefore be
 * loaded first. Later lookups go to the records and no longer to the cells.
 */
#include "database/items.h"

#include <algorithm>

#include "database/database.h"
#include "database/item_icons.h"
#include "database/latent_items.h"
#include "database/name_tables.h"

ItemCatalogue& itemCatalogue() {
    static ItemCatalogue state;
    return state;
}

// An empty cell falls through to 3 like any other unlisted one.
int awakeTypeOf(const Zorel::String& cell) {
    if (cell == "A") return 0;
    if (cell == "B") return 1;
    if (cell == "C") return 2;
    return 3;
}

// An empty cell, an unknown word and the first listed weapon type all give 0, so the number alone
// does not tell them apart.
int weaponCategoryOf(const Zorel::String& cell) { return cell.empty() ? 0 : weaponTypeIds[cell]; }

namespace {

// Reads the three ability slots ("ability1".."ability3" with the parameter
// column of the given name) and writes the information line for an ability
// that has no description.
void readAbilities(Zorel::DB& table, int no, const char* paramFormat, std::array<int, 3>& ability,
                   std::array<int, 3>& param) {
    for (int k = 0; k < 3; ++k) {
        Zorel::String name = table.get(no, Zorel::String("ability%d", k + 1));
        ability[k] = getAbilityId(name);
        // The lookup gives a plain 0 for an unknown name, so this separate test is what exposes a
        // misspelt cell. An empty cell passes it, because a filled name table also holds the empty
        // name.
        if (!abilityIds.contains(name)) Zorel::String("unknown ability %s", name.c_str()).logError();
        param[k] = table.get(no, Zorel::String(paramFormat, k + 1)).toInt();
        if (ability[k] != 0 && gameDatabase().ability.get(ability[k], "detail").empty())
            Zorel::String("説明文が無いAbility %s", name.c_str()).logInfo();
    }
}

// The ability texts with their parameters put in, joined by the separator.
// A slot without a text adds nothing, but a later slot's text is still
// preceded by the separator.
Zorel::String describeAbilities(const std::array<int, 3>& ability, const std::array<int, 3>& param,
                                const char* separator) {
    Zorel::String description;
    for (int k = 0; k < 3; ++k) {
        // Ability 0 is looked up like any other, so an unused slot stays out of the description
        // only if the row read for it has no detail text.
        Zorel::String detail = gameDatabase().ability.get(ability[k], "detail");
        if (detail.empty()) continue;
        if (k > 0) description += separator;
        // The detail text serves as the format string: "HP +%d" with parameter 20 becomes "HP
        // +20".
        description += Zorel::String(detail, param[k]);
    }
    return description;
}

// Besides returning the record, this adds a personal item to its owner's list in the shared
// catalogue, so a call is not free of side effects.
ItemData readItem(int no) {
    Zorel::DB& table = gameDatabase().item;
    auto cell = [no](const char* column) { return gameDatabase().item.get(no, column); };
    ItemData item;
    item.name = cell("name");
    item.id = cell("id");
    item.flavor = cell("flavor");
    item.type = itemTypeIds[cell("type")];
    item.minscope = cell("minscope").toInt();
    item.maxscope = cell("maxscope").toInt();
    item.specialscope = cell("specialscope").toInt() == 1;
    item.value = cell("value").toInt();
    item.attri = attributeIds[cell("attri")];
    item.icon = cell("icon").toInt();
    item.slot = cell("slot").toInt();
    item.price = cell("price").toInt();
    item.sell = cell("sell").toInt();
    item.awaketype = awakeTypeOf(cell("awaketype"));
    item.effect = cell("effect");
    item.longeffect = cell("longeffect");
    item.alwayslong = cell("alwayslong").toInt() == 1;
    item.category = weaponCategoryOf(cell("category"));
    Zorel::String owner = cell("chara");
    // An empty owner takes the number of the first name in the character list, which has to be the
    // -1 that marks an item without an owner.
    item.chara = charaIds[owner];
    // The test is on the text, not the number: an unknown name reads as 0 and its item is listed
    // under character 0.
    if (!owner.empty()) itemCatalogue().charaItemLists[item.chara].push_back(no);
    item.lv = cell("lv").toInt();
    item.group = cell("group").toInt();
    // Has to run before the description is built, which uses the two arrays filled here.
    readAbilities(table, no, "abilityparam%d", item.ability, item.abilityparam);
    Zorel::String detail = cell("detail");
    // A detail of the item's own is taken as written, without parameters put in; only the ability
    // texts go through formatting.
    item.description = detail.empty() ? describeAbilities(item.ability, item.abilityparam, "\n") : detail;
    return item;
}

EnchantData readEnchant(int no) {
    Zorel::DB& table = gameDatabase().enchant;
    EnchantData enchant;
    enchant.name = table.get(no, "name");
    enchant.type = table.get(no, "type").toInt();
    enchant.price = table.get(no, "price").toInt();
    enchant.limit = table.get(no, "limit").toInt();
    readAbilities(table, no, "param%d", enchant.ability, enchant.param);
    enchant.description = describeAbilities(enchant.ability, enchant.param, "/");
    return enchant;
}

}  // namespace

void loadItemCatalogue() {
    reserveLatentPools();
    itemCatalogue().charaItemLists.clear();  // each record read below lists its item again
    // The argument is evaluated before try_emplace looks for the key, so readItem runs even for a
    // number already present, and the older record is the one kept. This happens for the first
    // listed item, which the walk meets under its own name and under the empty one.
    for (const auto& [key, number] : itemIds) itemCatalogue().items.try_emplace(number, readItem(number));
    for (const auto& [key, number] : enchantIds) itemCatalogue().enchants.try_emplace(number, readEnchant(number));
    // Needs the item records from above, since each candidate is judged by the type, owner and
    // abilities in its record.
    fillLatentPools();
    loadItemIcons();
    itemCatalogue().favourites.fill(0);
}

// A missing number is entered into the map, with chara 0 rather than -1. References handed out
// earlier stay valid when the map grows, as unordered_map does not move its elements.
ItemData& itemData(int item) { return itemCatalogue().items[item]; }

EnchantData& enchantData(int enchant) { return itemCatalogue().enchants[enchant]; }

// The caller gets a copy, so changing it leaves the catalogue alone. Asking for a character
// without items enters an empty list.
std::vector<int> getCharaItems(int chara) {
    std::vector<int>& items = itemCatalogue().charaItemLists[chara];
    std::sort(items.begin(), items.end());
    return items;
}
