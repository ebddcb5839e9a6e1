#include "database/latent_items.h"

#include <algorithm>
#include <cctype>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"

LatentItems& latentItems() {
    static LatentItems state;
    return state;
}

namespace {

constexpr const char* categoryNames[latentCategoryCount] = {"Attri",   "Battle", "Heal",  "Skill",
                                                            "Special", "State",  "Status"};
constexpr const char* rankNames[latentRankCount] = {"C", "B", "A", "S"};

// The pools hold the general awakening items (item numbers 2002 to 2430;
// 2001 "Lock" is the placeholder of a locked slot and never a treasure):
// those that have a row of their own in item.csv, are of the type "Awake",
// belong to no character and carry at least one ability.
constexpr int firstGeneralAwakeItem = 2002;
constexpr int lastGeneralAwakeItem = 2430;

// The category is what the item does: that of its first ability, by the
// ability's place in the ability list, whose numbers run in families.
struct AbilityRun {
    int first;
    int last;
    LatentCategory category;
};
constexpr AbilityRun abilityCategories[] = {
    {1, 29, LatentCategory::Status},     // stats of the unit and of those near it
    {30, 119, LatentCategory::Battle},   // damage given and taken, kills
    {120, 126, LatentCategory::Status},  // stats of the target lowered
    {127, 181, LatentCategory::Battle},  // attacks, criticals, repeated attacks, reactions
    {182, 192, LatentCategory::Heal},    // absorbing and healing
    {193, 203, LatentCategory::Skill},   // MP and EP costs and charges
    {204, 211, LatentCategory::Heal},    // regeneration and resurrection
    {212, 216, LatentCategory::Battle},  // holding on, counters
    {217, 223, LatentCategory::Status},  // stats of the attacker lowered
    {224, 270, LatentCategory::Attri},   // elements
    {271, 324, LatentCategory::State},   // giving, resisting and curing states
    {325, 330, LatentCategory::Skill},   // key skills
    {331, 381, LatentCategory::Special}, {382, 382, LatentCategory::State},  {383, 396, LatentCategory::Special},
    {397, 403, LatentCategory::State},   {404, 411, LatentCategory::Status},  // support and link
    {412, 457, LatentCategory::Special},
};

// The rank is the level written at the end of the item's key ("Regene3" is
// level 3): 1 is C, 2 B, 3 A, 4 and above S. A key without a level is the
// first of its family ("Surinuke", "Surinuke2"), level 1.
int rankOfKey(const Zorel::String& key) {
    size_t digits = key.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(key[digits - 1]))) --digits;
    int level = digits < key.size() ? Zorel::String(key.substr(digits)).toInt() : 1;
    return std::clamp(level, 1, latentRankCount) - 1;
}

bool categoryOfAbility(int ability, LatentCategory& category) {
    for (const AbilityRun& run : abilityCategories) {
        if (ability >= run.first && ability <= run.last) {
            category = run.category;
            return true;
        }
    }
    return false;
}

template <size_t N>
int indexOf(const char* const (&names)[N], const Zorel::String& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

struct LatentPlace {
    LatentCategory category;
    int rank;
};

// The pool of a general awakening item; false for an item that goes into none.
bool latentPlaceOf(const Zorel::String& key, int item, LatentPlace& place) {
    if (item < firstGeneralAwakeItem || item > lastGeneralAwakeItem) return false;
    if (gameDatabase().item.get(item, "no").toInt() != item) return false;  // no row of its own
    const ItemData& record = itemData(item);
    if (record.type != itemTypeIds["Awake"] || record.chara != -1) return false;
    auto ability = std::find_if(record.ability.begin(), record.ability.end(), [](int a) { return a != 0; });
    if (ability == record.ability.end() || !categoryOfAbility(*ability, place.category)) return false;
    place.rank = rankOfKey(key);
    return true;
}

int failedDraw() {
    Zorel::String("ランダム潜在入手がおかしい").logError();
    return fallbackLatentItem;
}

}  // namespace

void reserveLatentPools() {
    for (auto& ranks : latentItems().pools)
        for (auto& pool : ranks) pool.reserve(48);
}

void fillLatentPools() {
    for (auto& ranks : latentItems().pools)
        for (auto& pool : ranks) pool.clear();
    for (const auto& [key, item] : itemIds) {
        LatentPlace place;
        if (latentPlaceOf(key, item, place))
            latentItems().pools[static_cast<int>(place.category)][place.rank].push_back(item);
    }
    for (auto& ranks : latentItems().pools)
        for (auto& pool : ranks) std::sort(pool.begin(), pool.end());
}

int drawRandomLatent(const Zorel::String& category, const Zorel::String& rank, uint32_t seed) {
    latentItems().random.seed(seed);
    int rankIndex = indexOf(rankNames, rank);
    if (rankIndex < 0) return failedDraw();
    int categoryIndex = indexOf(categoryNames, category);
    if (categoryIndex < 0) return failedDraw();
    const std::vector<int>& pool = latentItems().pools[categoryIndex][rankIndex];
    if (pool.empty()) return failedDraw();
    uint32_t w = latentItems().random.step();
    return pool[w % pool.size()];
}
