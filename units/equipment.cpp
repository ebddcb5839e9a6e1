// What a unit may wear and where, items moving between the unit and the
// party's stock, the ability totals rebuilt from the equipment, and the
// skill and personal item lists.
#include <algorithm>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"

namespace {

constexpr int crossbowCategory = 11;
constexpr int lockItem = 2001;
constexpr int allGroupsChara = 84;

int usableSlots(const CharaData& data, int group) {
    return std::min(data.slot[static_cast<size_t>(group)], AwakeSlots::slotsPerGroup);
}

}  // namespace

bool CChara::canEquip(const ItemObject& item) const {
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    if (stateTurns(UnitCodes::states().equipFix) != 0 && abilityValue(a.fixAllEquip) != 0) return true;
    const std::vector<int>& equip = data().equip;
    if (std::find(equip.begin(), equip.end(), item.category()) != equip.end()) return true;
    return abilityValue(a.ableEquipCrossbow) != 0 && item.category() == crossbowCategory;
}

bool CChara::equipAwakeItem(const ItemObject& item) {
    int group = itemData(item.itemId).awaketype;
    if (group < 0 || group >= AwakeSlots::groupCount) return false;
    int count = usableSlots(data(), group);
    for (int i = 0; i < count; ++i) {
        ItemObject& slot = awakeSlots.at(group, i);
        if (slot.isEmpty()) {
            slot = item;
            return true;
        }
    }
    return false;
}

// A weapon taken off goes to the party's weapon bag with a red name; guests
// and units of the other sides lose it.
void CChara::removeWeapon(bool force) {
    if (weapon.isEmpty()) return;
    bool protectedWeapon =
        abilityValue(UnitCodes::abilities().protectWeapon) != 0 || stateTurns(UnitCodes::states().equipProtect) != 0;
    if (protectedWeapon && !force) return;
    weapon.redName = true;
    if (side == 0 && !guest) partyStock().addToBag0(weapon);
    weapon = ItemObject();
    recalcAbilities();
}

void CChara::removeArmor() {
    if (armor.isEmpty()) return;
    if (abilityValue(UnitCodes::abilities().protectArmor) != 0 || stateTurns(UnitCodes::states().equipProtect) != 0)
        return;
    armor.redName = true;
    if (side == 0 && !guest) partyStock().addToBag1(armor);
    armor = ItemObject();
    recalcAbilities();
}

void CChara::addItemEffects(const ItemObject& item) {
    if (item.isEmpty()) return;
    for (const ItemEffect& effect : item.effects) {
        if (effect.code >= 0 && effect.code < abilityCount)
            abilityTotals[static_cast<size_t>(effect.code)] += effect.value;
    }
}

void CChara::recalcAbilities() {
    static const int sealSkill = mapOptionIds["SealSkill"];
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    favouriteAwakeEquipped = false;
    abilityTotals.fill(0);
    // On a map that seals skills the unit has no abilities at all, and its
    // HP and MP are left above any lowered maximum.
    if (warScene().map().hasOption(sealSkill)) return;
    addItemEffects(weapon);
    addItemEffects(armor);
    bool sealed = stateTurns(s.seal) >= 1;
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        int count = usableSlots(data(), g);
        for (int i = 0; i < count; ++i) {
            bool counts = !sealed || g == 3 || charaId == allGroupsChara;
            if (!counts || slotUsedUp[static_cast<size_t>(g)][static_cast<size_t>(i)]) continue;
            const ItemObject& item = awakeSlots.at(g, i);
            addItemEffects(item);
            int group = itemData(item.itemId).group;
            if (group >= 0 && group < static_cast<int>(itemCatalogue().favourites.size()) &&
                itemCatalogue().favourites[static_cast<size_t>(group)] != 0)
                favouriteAwakeEquipped = true;
        }
    }
    if (abilityValue(a.simbolFly) != 0) slot(s.simbolFly).turns = 99;
    if (abilityValue(a.lostSimbolFly) != 0) slot(s.simbolFly).turns = 0;
    hp = std::min(hp, maxHp());
    mp = std::min(mp, maxMp());
}

// Copies of everything the unit carries go to the party; the unit keeps its
// own items, and the "Lock" placeholder is not an item to return.
void CChara::returnEquipmentToStock() {
    PartyStock& party = partyStock();
    if (!weapon.isEmpty()) party.obtainItem(weapon, false);
    if (!armor.isEmpty()) party.obtainItem(armor, false);
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int i = 0; i < AwakeSlots::slotsPerGroup; ++i) {
            const ItemObject& item = awakeSlots.at(g, i);
            if (!item.isEmpty() && item.itemId != lockItem) party.obtainItem(item, false);
        }
    }
}

void CChara::refreshSkillLists() {
    skills = usableSkillsOf(charaId);
    std::sort(skills.begin(), skills.end());
    skills.erase(std::unique(skills.begin(), skills.end()), skills.end());
    personalItems = getCharaItems(charaId);
}

std::vector<ItemObject> CChara::personalAwakeItemsInStock() const {
    std::vector<ItemObject> found;
    for (const ItemObject& item : partyStock().bag(2)) {
        const ItemData& record = itemData(item.itemId);
        if (record.awaketype == 3 && record.chara == charaId) found.push_back(item);
    }
    return found;
}
