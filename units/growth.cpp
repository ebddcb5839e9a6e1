// Experience, level-ups, growth points and the personal items a level-up
// hands out.
#include <algorithm>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/level_cap.h"
#include "units/party_stock.h"

namespace {

constexpr int maxLevel = levelCap;
constexpr int personalGroup = 3;

// The item a personal item replaces: item.csv "over", -1 for none.
int predecessorOf(int item) {
    Zorel::String over = gameDatabase().item.get(item, "over");
    if (over.empty() || over == "None") return -1;
    Zorel::String name = Zorel::capitalize(over);
    return itemIds.contains(name) ? itemIds[name] : -1;
}

}  // namespace

void CChara::addExp(int n) {
    exp += n;
    while (exp >= 100) {
        levelUp(1);
        exp -= 100;
    }
}

void CChara::addGrowthPoints(int stat, int n) {
    if (stat >= 0 && stat < statCount) growthPoints[static_cast<size_t>(stat)] += n;
}

// One growth conversion per call, however many levels it moves. At level
// 50 the personal items are handed out only when the level changed, so
// further experience there hands out no copies.
void CChara::levelUp(int n) {
    int oldLevel = level;
    int target = level + n;
    if (target < 2) {
        level = 1;
    } else if (target < maxLevel) {
        level = target;
    } else {
        level = maxLevel;
        exp = 100;
    }
    for (size_t k = 0; k < growthPoints.size(); ++k) {
        if (growthPoints[k] >= 100) {
            ++statBonus[k];
            growthPoints[k] -= 100;
        }
    }
    if (level != oldLevel) handOutPersonalItems();
}

// Each personal item whose "lv" is the new level replaces its predecessor:
// in place in the personal slots, or taken out of the awakening bag, or, with
// no predecessor, simply given to the party.
void CChara::handOutPersonalItems() {
    for (int item : personalItems) {
        if (itemData(item).lv != level) continue;
        ItemObject fresh(item, 0, 0, 0, 0, false);
        int over = predecessorOf(item);
        if (over != -1) {
            auto& group = awakeSlots.group(personalGroup);
            auto inSlot =
                std::find_if(group.begin(), group.end(), [&](const ItemObject& o) { return o.itemId == over; });
            if (inSlot != group.end()) {
                *inSlot = fresh;
                continue;
            }
            std::vector<ItemObject>& bag = partyStock().bag(2);
            auto inBag = std::find_if(bag.begin(), bag.end(), [&](const ItemObject& o) { return o.itemId == over; });
            if (inBag != bag.end()) bag.erase(inBag);
        }
        partyStock().obtainItem(fresh, false);
    }
}
