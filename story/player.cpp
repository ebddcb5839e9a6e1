/*
 * Keeps the campaign's possessions and moves them about: units are owned through raw pointers, and
 * items pass by value between the bags and the units' slots. An equipment set holds only instance
 * keys, so storing one numbers the items, and applying one strips the unit into the bags and then
 * looks each key up again, even on another member who has not acted yet. Notices leave through an
 * optional sink.
 */
#include "story/player.h"

#include <algorithm>
#include <limits>

#include "database/database.h"
#include "database/items.h"
#include "engine/game_services.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace {

constexpr int joinedFlags = 1;
constexpr int weaponBag = 0;
constexpr int armorBag = 1;
constexpr int awakeBag = 2;
constexpr int useBag = 3;

bool validChara(int charaId) { return charaId >= 0 && charaId < setCharaCount; }
bool validSet(int s) { return s >= 0 && s < setsPerChara; }

// The usable awakening slots of a group: the character's count, never more
// than the unit has slots.
int usableSlots(const CChara& unit, int group) {
    // A negative count in the character data becomes 0, so forEachSlot then visits nothing in that
    // group.
    return std::clamp(getCharaData(unit.charaId).slot[static_cast<size_t>(group)], 0, AwakeSlots::slotsPerGroup);
}

// Every equipment slot of the unit in the order sets record them: weapon,
// armour, then the usable awakening slots of groups 0..3.
template <class Visit>
void forEachSlot(CChara& unit, Visit visit) {
    // The visitor gets the slot by reference, so it can key or empty the item in place, along with
    // the number of the bag that takes what the slot holds.
    visit(unit.weapon, weaponBag);
    visit(unit.armor, armorBag);
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int i = 0; i < usableSlots(unit, g); ++i) visit(unit.awakeSlots.at(g, i), awakeBag);
    }
}

int awakeGroupOf(const ItemObject& item) { return itemData(item.itemId).awaketype; }

}  // namespace

CPlayer::CPlayer() : clock([] { return Zorel::Date(); }) { reset(); }

CPlayer::~CPlayer() {
    for (CChara* unit : party) delete unit;
}

void CPlayer::reset() {
    tickets.fill(0);
    for (CChara* unit : party) delete unit;
    party.clear();
    for (std::vector<ItemObject>& items : bags) items.clear();
    for (auto& sets : equipmentSets) {
        for (std::vector<int>& keys : sets) keys.clear();
    }
}

void CPlayer::addTickets(int k, int n) {
    if (k < 0 || k >= ticketKinds) return;
    int& counter = tickets[static_cast<size_t>(k)];
    // The sum is formed in 64 bits so that a huge n cannot overflow before the clamp. With 250 in
    // the counter, adding 10 gives 260, which is stored as 255 and logged.
    const long long sum = static_cast<long long>(counter) + n;
    counter = static_cast<int>(std::clamp<long long>(sum, 0, ticketLimit));
    if (counter != sum) Zorel::String("チケット %d: %lld は 0..%d に収めます", k, sum, ticketLimit).logWarn();
}

bool CPlayer::spendTickets(int k, int price) {
    if (k < 0 || k >= ticketKinds) return false;
    int& counter = tickets[static_cast<size_t>(k)];
    // A negative price is refused because subtracting it would raise the counter.
    if (price < 0 || price > counter) {
        Zorel::String("チケット %d: 値段 %d は払えません (残り %d)", k, price, counter).logError();
        return false;
    }
    counter -= price;
    return true;
}

CChara* CPlayer::partyMember(int i) const {
    if (i < 0 || i >= partySize()) return nullptr;
    return party[static_cast<size_t>(i)];
}

void CPlayer::addMember(CChara* unit) {
    if (!unit) return;
    if (validChara(unit->charaId)) Zorel::gameServices().setSystemFlag(joinedFlags, unit->charaId, true);
    party.push_back(unit);
    // The sort is stable, so members with the same character id keep the order they joined in, and
    // removeMember takes the earliest of them.
    std::stable_sort(party.begin(), party.end(),
                     [](const CChara* a, const CChara* b) { return a->charaId < b->charaId; });
}

bool CPlayer::removeMember(int charaId) {
    auto found = std::find_if(party.begin(), party.end(), [&](const CChara* unit) { return unit->charaId == charaId; });
    if (found == party.end()) return false;
    // Ownership moves to this local pointer before the party forgets the unit, so the unit is
    // deleted on return when no leaverRelease is set.
    std::unique_ptr<CChara> unit(*found);
    party.erase(found);
    // The unit hands its equipment to the installed party; this one, in the game.
    unit->returnEquipmentToStock();
    // Queued although the toasts never show this kind.
    toast(getCharaData(charaId).name + "が離脱……", 3);
    if (leaverRelease) leaverRelease(std::move(unit));
    return true;
}

// A stamp is the local date and time read as if it were universal time.
// A clock before 1970 or past 2038 would give a stamp that is not above 0
// and the medal would not count as held; it is stored as 1 instead.
void CPlayer::awardMedal(int n) {
    if (n < 0 || n >= medalCount || hasMedal(n)) return;
    int stamp = clock().toSeconds();
    medals[static_cast<size_t>(n)] = stamp > 0 ? stamp : 1;
    Zorel::String name = gameDatabase().medal.get(n, "name");
    if (n == allClearMedal)
        toast("「" + name + "」！", 6);
    else
        toast("メダル「" + name + "」を獲得！", 6);
    if (hasMedal(allClearMedal)) return;
    for (int i = 0; i < allClearMedal; ++i) {
        if (medals[static_cast<size_t>(i)] == 0) return;
    }
    // The nested call goes no deeper: it stamps allClearMedal, and the hasMedal test above then
    // returns. Medals 0..70 decide this; higher numbers do not count towards it.
    awardMedal(allClearMedal);
}

std::vector<ItemObject>& CPlayer::bag(int n) {
    if (n >= 0 && n < bagCount) return bags[static_cast<size_t>(n)];
    // A number outside the bags still gives the caller a usable list. It is emptied on each such
    // call, so nothing put into it lasts until the next one.
    strayBag.clear();
    return strayBag;
}

void CPlayer::obtainItem(const ItemObject& item, bool toastIt) {
    int type = item.type();
    if (!item.isEmpty() && type >= 0 && type < bagCount) bags[static_cast<size_t>(type)].push_back(item);
    if (toastIt) toast("「" + item.displayName() + "」を入手！", 0);
}

std::vector<ItemObject> CPlayer::bag0Items(const CChara* unit) const {
    std::vector<ItemObject> items;
    for (const ItemObject& item : bags[weaponBag]) {
        if (!unit || unit->canEquip(item)) items.push_back(item);
    }
    return items;
}

// Applies the same test in the same order as bag0Items, so entry n here is the bag position of
// entry n there. If the unit can equip items 0 and 2 of three, the result is 0, 2.
std::vector<int> CPlayer::bag0Indices(const CChara* unit) const {
    std::vector<int> positions;
    for (size_t i = 0; i < bags[weaponBag].size(); ++i) {
        if (!unit || unit->canEquip(bags[weaponBag][i])) positions.push_back(static_cast<int>(i));
    }
    return positions;
}

std::vector<ItemObject> CPlayer::bag2Items(int group) const {
    if (group < 0) return bags[awakeBag];
    std::vector<ItemObject> items;
    for (const ItemObject& item : bags[awakeBag]) {
        if (awakeGroupOf(item) == group) items.push_back(item);
    }
    return items;
}

void CPlayer::eraseBag2Item(int n, int group) {
    std::vector<ItemObject>& items = bags[awakeBag];
    if (n < 0) return;
    if (group < 0) {
        if (n < static_cast<int>(items.size())) items.erase(items.begin() + n);
        return;
    }
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (awakeGroupOf(*it) != group) continue;
        // n counts down on items of the group alone. With n = 1, the group's first item lowers it
        // to 0 and the second one is erased.
        if (n-- == 0) {
            items.erase(it);
            return;
        }
    }
}

void CPlayer::eraseBag3Item(int i) {
    std::vector<ItemObject>& items = bags[useBag];
    if (i >= 0 && i < static_cast<int>(items.size())) items.erase(items.begin() + i);
}

int CPlayer::findRescueItem() const {
    const std::vector<ItemObject>& items = bags[useBag];
    auto found =
        std::find_if(items.begin(), items.end(), [](const ItemObject& item) { return item.itemId == rescueItem; });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void CPlayer::removeRescueItems() {
    // Each erase shifts the positions behind it, so the search starts afresh every time.
    for (int i = findRescueItem(); i != -1; i = findRescueItem()) eraseBag3Item(i);
}

std::vector<ItemObject*> CPlayer::itemPointers(const std::vector<int>& types, const CChara* unit) {
    std::vector<ItemObject*> pointers;
    for (int k = 0; k < bagCount; ++k) {
        // Walking the bags rather than types gives the bag order, and a number named twice in
        // types still adds its items once.
        if (std::find(types.begin(), types.end(), k) == types.end()) continue;
        for (ItemObject& item : bags[static_cast<size_t>(k)]) {
            if (k == weaponBag && unit && !unit->canEquip(item)) continue;
            pointers.push_back(&item);
        }
    }
    return pointers;
}

// A stable sort: whatever the comparison, it stays inside the bag.
void CPlayer::sortBag(int k, const ItemOrder& order) {
    // An empty order is refused because calling an empty std::function throws.
    if (k < 0 || k >= bagCount || !order) return;
    std::vector<ItemObject>& items = bags[static_cast<size_t>(k)];
    std::stable_sort(items.begin(), items.end(), order);
}

ItemObject CPlayer::takeItemByKey(int key) {
    for (int k = weaponBag; k <= useBag; ++k) {
        std::vector<ItemObject>& items = bags[static_cast<size_t>(k)];
        auto found = std::find_if(items.begin(), items.end(), [&](const ItemObject& item) { return item.key == key; });
        if (found == items.end()) continue;
        ItemObject taken = std::move(*found);
        items.erase(found);
        return taken;
    }
    for (CChara* unit : party) {
        if (unit->isDone()) continue;
        ItemObject* held = nullptr;
        forEachSlot(*unit, [&](ItemObject& slot, int) {
            if (!held && !slot.isEmpty() && slot.key == key) held = &slot;
        });
        if (!held) continue;
        // Copied first, since held points at the very slot that is emptied next.
        ItemObject taken = *held;
        *held = ItemObject();
        return taken;
    }
    return ItemObject();
}

void CPlayer::storeEquipmentSet(CChara* unit, int s) {
    if (!unit || !validChara(unit->charaId) || !validSet(s)) return;
    std::vector<int>& keys = equipmentSets[static_cast<size_t>(unit->charaId)][static_cast<size_t>(s)];
    keys.clear();
    forEachSlot(*unit, [&](ItemObject& slot, int) {
        if (slot.isEmpty()) return;
        // Key 0 marks an item not yet numbered. The counter is raised before it is read, so a
        // counter of 41 gives key 42, and after a restart from 0 the first key is 1, not the
        // reserved 0.
        if (slot.key == 0) {
            int& next = Zorel::gameServices().var(itemKeyVar);
            if (next < 0 || next == std::numeric_limits<int>::max()) {
                Zorel::String("装備セット: 変数 %d の値 %d からは番号を振れません; 1 から振り直します", itemKeyVar,
                              next)
                    .logError();
                next = 0;
            }
            slot.key = ++next;
        }
        keys.push_back(slot.key);
    });
}

void CPlayer::takeOffEverything(CChara& unit) {
    forEachSlot(unit, [&](ItemObject& slot, int bagNumber) {
        if (!slot.isEmpty()) bags[static_cast<size_t>(bagNumber)].push_back(slot);
        slot = ItemObject();
    });
}

// Puts one item of a set on the unit; 1 when it could not be, and then the
// item goes back into its bag rather than being lost.
int CPlayer::putOn(CChara& unit, const ItemObject& item) {
    switch (item.type()) {
    case weaponBag:
        // Whatever sits in the slot goes back to its bag first, so a set that names two weapons
        // leaves the later one on and loses neither.
        if (!unit.weapon.isEmpty()) addToBag0(unit.weapon);
        unit.weapon = item;
        return 0;
    case armorBag:
        if (!unit.armor.isEmpty()) addToBag1(unit.armor);
        unit.armor = item;
        return 0;
    case awakeBag:
        if (unit.equipAwakeItem(item)) return 0;
        addToBag2(item);
        return 1;
    default:
        obtainItem(item, false);
        return 1;
    }
}

int CPlayer::applyEquipmentSet(CChara* unit, int s) {
    if (!unit || !validChara(unit->charaId) || !validSet(s)) return 0;
    // Stripping comes first so that the unit's own gear lies in the bags, where takeItemByKey
    // finds it even when the unit has already acted; the member search there passes over units
    // that are done.
    takeOffEverything(*unit);
    int failures = 0;
    for (int key : equipmentSets[static_cast<size_t>(unit->charaId)][static_cast<size_t>(s)]) {
        ItemObject item = takeItemByKey(key);
        // A key that nobody holds counts as one failure, just like an item that putOn could not
        // place.
        failures += item.isEmpty() ? 1 : putOn(*unit, item);
    }
    return failures;
}

void CPlayer::toast(const Zorel::String& text, int kind) const {
    if (toastSink) toastSink(text, kind);
}
