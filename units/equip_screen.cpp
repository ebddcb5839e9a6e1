// The equipment screen: the input of the unit detail screen. A party unit
// changes its weapon, armour and awakening items from the party's bags
// through the war map's list menu and stores or loads item sets; on an
// enemy a click on an awakening item marks its item group, whose items then
// carry a warning.
#include <algorithm>

#include "database/sound_effects.h"
#include "database/items.h"
#include "database/text_table.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/favourite_marks.h"
#include "units/item_window.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"
#include "units/window_drawing.h"

using namespace UnitWindows;

namespace {

// The pending choice of the list menu (`detailChoice`). An awakening slot
// gets a code of its own for each of the eight slots of a group, so that
// groups with more than six slots never share codes; the codes are never
// saved.
namespace Choice {
// Zero marks no pending choice. The other codes must stay distinct because handleMenu decides from
// the code alone what a chosen row means.
constexpr int none = 0;
constexpr int weapon = 1;
constexpr int armour = 2;
constexpr int firstSlot = 3;
// Slot codes run without a gap from 3 up to here and must stay below saveSet, or a slot choice
// would be taken for a set choice.
constexpr int lastSlot = firstSlot + AwakeSlots::groupCount * AwakeSlots::slotsPerGroup - 1;
constexpr int saveSet = 200;
constexpr int loadSet = 201;

// Packs group and slot into one number, which groupOf and slotOf unpack. With eight slots a group,
// group 2 slot 5 gives 3 + 16 + 5 = 24; back again, 21 / 8 = 2 and 21 % 8 = 5.
constexpr int slotCode(int group, int slot) { return firstSlot + AwakeSlots::slotsPerGroup * group + slot; }
constexpr bool isSlot(int code) { return code >= firstSlot && code <= lastSlot; }
constexpr int groupOf(int code) { return (code - firstSlot) / AwakeSlots::slotsPerGroup; }
constexpr int slotOf(int code) { return (code - firstSlot) % AwakeSlots::slotsPerGroup; }
}  // namespace Choice

// Items of this group belong to one character, so they are listed and removed by other rules than
// the shared groups.
constexpr int personalGroup = 3;
// The set written and read for the whole party at once.
constexpr int partySet = 3;
// Rows 1 to 3 of the set list stand for sets 0 to 2 of the unit. Row 0 stands for partySet, which
// therefore lies just past them.
constexpr int setsPerUnit = 3;

constexpr int menuWeaponTitle = 50;
constexpr int menuArmorTitle = 51;
constexpr int menuAwakeTitle = 52;

enum Bag : int { WeaponBag = 0, ArmourBag = 1, AwakeBag = 2 };

// True only in the frame where the button goes down, so holding it does not repeat the click.
bool pushed(int button) {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    return in.mouseButtons[static_cast<size_t>(button)] && !in.prevMouseButtons[static_cast<size_t>(button)];
}

bool onlyAbleEquip() { return Zorel::gameServices().setting("onlyAbleEquip") == 1; }
bool useSet() { return Zorel::gameServices().setting("useSet") != 0; }

// Limits the count to what a group can hold, so that the loops over it stay within awakeSlots and
// slotUsedUp.
int slotsOf(const CChara& unit, int group) {
    return std::clamp(unit.awakeSlotCount(group), 0, static_cast<int>(AwakeSlots::slotsPerGroup));
}

// Slots are 44 pixels apart, and each group's row starts 7 pixels further left than the one above.
// Group 1 slot 2 covers x 1110 to 1147 and y 97 to 134; the gaps between slots belong to none.
bool inSlotArea(int group, int slot, int x, int y) {
    const int left = 1029 - 7 * group + 44 * slot;
    const int top = 53 + 44 * group;
    return inside(x, left, left + 37) && inside(y, top, top + 37);
}

// The weapons the list offers and their positions in bag 0.
struct WeaponEntries {
    // Both vectors run in parallel: items[n] is a copy of the bag item at bagPositions[n].
    std::vector<ItemObject> items;
    std::vector<int> bagPositions;
};

// Runs once to open the list and again when a row is chosen. Both runs must give the same order,
// as the row number is all that links them.
WeaponEntries weaponEntries(const CChara& unit) {
    WeaponEntries entries;
    const std::vector<ItemObject>& bag = partyStock().bag(WeaponBag);
    const bool filtered = onlyAbleEquip();
    for (size_t i = 0; i < bag.size(); ++i) {
        // Skipped weapons make entry numbers differ from bag positions. If only positions 1 and 3
        // can be equipped, entry 1 is bag position 3.
        if (filtered && !unit.canEquip(bag[i])) continue;
        entries.items.push_back(bag[i]);
        entries.bagPositions.push_back(static_cast<int>(i));
    }
    return entries;
}

// Keeps the order of the bag, on which eraseAwakeEntry relies when it counts to the n-th item.
std::vector<ItemObject> awakeEntries(const CChara& unit, int group) {
    if (group == personalGroup) return unit.personalAwakeItemsInStock();
    std::vector<ItemObject> entries;
    for (const ItemObject& item : partyStock().bag(AwakeBag))
        if (itemData(item.itemId).awaketype == group) entries.push_back(item);
    return entries;
}

// Removes the n-th bag-2 item of the awakening group; nothing when there is
// none.
void eraseAwakeEntry(int n, int group) {
    std::vector<ItemObject>& bag = partyStock().bag(AwakeBag);
    for (auto it = bag.begin(); it != bag.end(); ++it) {
        if (itemData(it->itemId).awaketype != group) continue;
        // n counts down over the matching items only: with n = 2 two of them are passed and the
        // third goes. The return must follow at once, since erasing invalidates the iterator.
        if (n-- == 0) {
            bag.erase(it);
            return;
        }
    }
}

// Searches by id because the personal list leaves out other characters' items, so its entry number
// is not a count of the group's items in the bag. One copy goes, the first found; further copies
// stay.
void erasePersonalEntry(int itemId) {
    std::vector<ItemObject>& bag = partyStock().bag(AwakeBag);
    auto found = std::find_if(bag.begin(), bag.end(), [&](const ItemObject& item) { return item.itemId == itemId; });
    if (found != bag.end()) bag.erase(found);
}

// A position outside the bag is ignored.
void eraseAt(int bagNumber, int position) {
    std::vector<ItemObject>& bag = partyStock().bag(bagNumber);
    if (position >= 0 && position < static_cast<int>(bag.size())) bag.erase(bag.begin() + position);
}

// Opens the list of a slot: "外す" first, then the entries.
void openList(CMenu& menu, int title, const std::vector<ItemObject>& entries, int x, int y,
              const std::vector<int>& rowStates) {
    // The empty item makes row 0, so each entry sits one row below its index and rowStates needs
    // one element more than entries.
    std::vector<MenuItem> rows{itemMenuEntry(ItemObject())};
    for (const ItemObject& item : entries) rows.push_back(itemMenuEntry(item));
    menu.openEquipList(textById(title), rows, x, y);
    menu.setRowStates(rowStates);
}

// The chosen row as an entry index: row n is entry n - 1, row 0 "外す"
// (-1); rows past the rebuilt list give nothing.
bool entryOfRow(int row, size_t entryCount, int& entry) {
    // With three entries, rows 0 to 3 are accepted and give -1 to 2, while row 4 is refused. On
    // refusal entry is left untouched.
    if (row < 0 || static_cast<size_t>(row) > entryCount) return false;
    entry = row - 1;
    return true;
}

// Not owned: nothing here deletes it, so whoever installs a store must keep it alive until it is
// replaced or set to null.
FavouriteMarksStore* installedStore = nullptr;

}  // namespace

void storeFavouriteMarks(const FavouriteMarks& marks) {
    if (installedStore) {
        installedStore->storeFavourites(marks);
        return;
    }
    Zorel::String("favourite marks: no store installed, the marks last for this run only").logWarn();
}
void setFavouriteMarksStore(FavouriteMarksStore* store) { installedStore = store; }

// ---- Opening the lists ----

namespace {

void openWeaponList(CChara& unit, CMenu& menu) {
    const WeaponEntries entries = weaponEntries(unit);
    // The first state belongs to the row that takes the weapon off.
    std::vector<int> states{0};
    // A weapon gets -1 if the unit can't equip it or its name is red. With the onlyAbleEquip
    // filter on, just the red name can still cause it.
    for (const ItemObject& item : entries.items) states.push_back(unit.canEquip(item) && !item.redName ? 0 : -1);
    openList(menu, menuWeaponTitle, entries.items, 640, 240, states);
    // Must be set along with opening the list, since handleMenu later uses it to tell what the row
    // number refers to.
    unit.detailChoice = Choice::weapon;
}

void openArmourList(CChara& unit, CMenu& menu) {
    const std::vector<ItemObject>& entries = partyStock().bag(ArmourBag);
    std::vector<int> states{0};
    // Unlike weapons, armour is not tested with canEquip; the red name alone decides.
    for (const ItemObject& item : entries) states.push_back(item.redName ? -1 : 0);
    openList(menu, menuArmorTitle, entries, 640, 240, states);
    unit.detailChoice = Choice::armour;
}

void openSlotList(CChara& unit, CMenu& menu, int group, int slot, bool showNew) {
    const std::vector<ItemObject> entries = awakeEntries(unit, group);
    openList(menu, menuAwakeTitle, entries, 640, 80, std::vector<int>(entries.size() + 1, 0));
    if (showNew && group == personalGroup) {
        // Entry n is row n + 1, so the bound is checked on n + 1. A personal item is marked when
        // its level equals the unit's present level.
        for (size_t n = 0; n < entries.size() && n + 1 < menu.newMarks.size(); ++n)
            menu.newMarks[n + 1] = itemData(entries[n].itemId).lv == unit.level;
    }
    unit.detailChoice = Choice::slotCode(group, slot);
}

void openSetList(CChara& unit, CMenu& menu, bool load) {
    // The first row carries -1 for the set of the whole party, the others the unit's own sets 0 to
    // 2.
    menu.openEquipSetList(load ? "アイテムセット読み込み" : "アイテムセット保存", {-1, 0, 1, 2}, load ? 620 : 332);
    unit.detailChoice = load ? Choice::loadSet : Choice::saveSet;
}

// ---- Choosing a row ----

void chooseWeapon(CChara& unit, int row) {
    // The menu hands back just a row number, so the list is built again to find the item behind
    // it.
    const WeaponEntries entries = weaponEntries(unit);
    int entry = 0;
    if (!entryOfRow(row, entries.items.size(), entry)) return;
    // Copied before the slot is overwritten; otherwise the old weapon would be lost.
    ItemObject old = unit.weapon;
    if (entry < 0) {
        unit.weapon = ItemObject();
    } else {
        unit.weapon = entries.items[static_cast<size_t>(entry)];
        // The recorded position holds only while the bag is unchanged, so the chosen weapon is
        // taken out before the old one is put back.
        eraseAt(WeaponBag, entries.bagPositions[static_cast<size_t>(entry)]);
    }
    partyStock().addToBag0(old);
    unit.detailRedraw = true;
}

void chooseArmour(CChara& unit, int row) {
    // A copy, since the bag itself changes further down.
    const std::vector<ItemObject> entries = partyStock().bag(ArmourBag);
    int entry = 0;
    if (!entryOfRow(row, entries.size(), entry)) return;
    ItemObject old = unit.armor;
    if (entry < 0) {
        unit.armor = ItemObject();
    } else {
        unit.armor = entries[static_cast<size_t>(entry)];
        // The armour list is unfiltered, so the entry number is also the bag position.
        eraseAt(ArmourBag, entry);
    }
    partyStock().addToBag1(old);
    unit.detailRedraw = true;
}

void chooseSlotItem(CChara& unit, int code, int row) {
    const int group = Choice::groupOf(code), slot = Choice::slotOf(code);
    const std::vector<ItemObject> entries = awakeEntries(unit, group);
    int entry = 0;
    if (!entryOfRow(row, entries.size(), entry)) return;
    // A reference to the slot itself, so the old item has to be copied before anything is
    // assigned.
    ItemObject& target = unit.awakeSlots.at(group, slot);
    ItemObject old = target;
    if (entry < 0) {
        target = ItemObject();
    } else {
        const ItemObject& chosen = entries[static_cast<size_t>(entry)];
        // The chosen item refers to the local list, not to the bag, and so stays valid when the
        // bag entry is erased.
        target = chosen;
        if (group == personalGroup)
            erasePersonalEntry(chosen.itemId);
        else
            eraseAwakeEntry(entry, group);
    }
    partyStock().addToBag2(old);
    unit.detailRedraw = true;
}

void chooseSet(CChara& unit, int code, int row) {
    if (row < 0 || row > setsPerUnit) return;
    PartyStock& party = partyStock();
    if (code == Choice::saveSet) {
        if (row == 0) {
            // Each member's equipment goes into that member's set 3, leaving the unit sets 0 to 2
            // alone.
            for (int i = 0; i < party.partySize(); ++i) party.storeEquipmentSet(party.partyMember(i), partySet);
        } else {
            party.storeEquipmentSet(&unit, row - 1);
        }
        // Saving changes no equipment, so it leaves without asking for a redraw.
        return;
    }
    // Adds up the failures of all members, so that loading for the whole party shows one dialog
    // with the total and not one for each unit.
    int failures = 0;
    if (row == 0) {
        for (int i = 0; i < party.partySize(); ++i) failures += party.applyEquipmentSet(party.partyMember(i), partySet);
    } else {
        failures = party.applyEquipmentSet(&unit, row - 1);
    }
    if (failures > 0)
        openDialog(Zorel::String("{}件の装備に失敗しました。", failures) +
                       "\n保存された装備が既に存在していないか、\n装備が変更不能である等の可能性があります。",
                   0, 0);
    // Redrawn even after failures, as other pieces may have been changed.
    unit.detailRedraw = true;
}

void handleMenu(CChara& unit, CMenu& menu) {
    const int row = menu.updateSelect();
    // No row yet: the pending choice stays for the next frame.
    if (row == -1) return;
    if (row == -2) {
        Zorel::playSe(numberOf(SoundEffect::Cancel));
        // Cancelling drops the pending choice and leaves equipment and bags as they were.
        unit.detailChoice = Choice::none;
        return;
    }
    if (row < 0) return;
    Zorel::playSe(numberOf(SoundEffect::Cur));
    const int code = unit.detailChoice;
    if (code == Choice::weapon || code == Choice::armour || Choice::isSlot(code)) {
        if (code == Choice::weapon)
            chooseWeapon(unit, row);
        else if (code == Choice::armour)
            chooseArmour(unit, row);
        else
            chooseSlotItem(unit, code, row);
        unit.detailChoice = Choice::none;
    } else if (code == Choice::saveSet || code == Choice::loadSet) {
        chooseSet(unit, code, row);
    }
}

// ---- Clicks on the screen ----

bool mayChangeEquipment(const CChara& unit) {
    // Guests are shut out even on side 0.
    if (unit.side != 0 || unit.guest) return false;
    if (unit.stateTurns(UnitCodes::states().moveEnd) > 0) return false;
    // Each lock has its own ability that lifts it. A unit that has acted and whose equipment is
    // also fixed needs both ChangeWeapon and ChangeWeaponFix.
    if (unit.done && unit.abilityValue(numberOf(Ability::ChangeWeapon)) == 0) return false;
    if (unit.stateTurns(UnitCodes::states().equipFix) > 0 && unit.abilityValue(numberOf(Ability::ChangeWeaponFix)) == 0)
        return false;
    return true;
}

// The left button opens the list of what was clicked; the middle button takes the item off at once
// and returns it to the bag. Expects mayChangeEquipment to have passed.
void partyClicks(CChara& unit, CMenu& menu, bool showNew) {
    const bool middle = pushed(2);
    if (!pushed(0) && !middle) return;
    // A locked unit gets here only through the abilities that lift the lock, and these free the
    // weapon alone: armour, awakening slots and sets stay closed.
    const bool locked = unit.done || unit.stateTurns(UnitCodes::states().equipFix) > 0;
    const int mx = mouseX(), my = mouseY();

    for (int s = 0; s < 2; ++s) {
        if (s == 1 && locked) continue;
        // The weapon row covers y 245 to 277 and the armour row y 285 to 317, shifted 7 pixels to
        // the left.
        if (!inside(mx, 998 - 7 * s, 1246 - 7 * s) || !inside(my, 245 + 40 * s, 277 + 40 * s)) continue;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        if (middle) {
            ItemObject& item = s == 0 ? unit.weapon : unit.armor;
            // The slot is copied and emptied first, then the copy goes to the bag that matches it.
            ItemObject old = item;
            item = ItemObject();
            if (s == 0)
                partyStock().addToBag0(old);
            else
                partyStock().addToBag1(old);
            unit.detailRedraw = true;
        } else if (s == 0) {
            openWeaponList(unit, menu);
        } else {
            openArmourList(unit, menu);
        }
    }
    if (locked) return;

    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int k = 0; k < slotsOf(unit, g); ++k) {
            // A used-up slot takes no click, so its item can be neither swapped nor taken off
            // here.
            if (unit.slotUsedUp[static_cast<size_t>(g)][static_cast<size_t>(k)] || !inSlotArea(g, k, mx, my)) continue;
            Zorel::playSe(numberOf(SoundEffect::Cur));
            if (middle) {
                ItemObject& item = unit.awakeSlots.at(g, k);
                ItemObject old = item;
                item = ItemObject();
                partyStock().addToBag2(old);
                unit.detailRedraw = true;
            } else {
                openSlotList(unit, menu, g, k, showNew);
            }
        }
    }

    if (!useSet() || !inside(my, 648, 685)) return;
    // At x 946 both buttons are hit; the load list, opened second, stays.
    if (inside(mx, 658, 946)) {
        Zorel::playSe(numberOf(SoundEffect::Cur));
        openSetList(unit, menu, false);
    }
    if (inside(mx, 946, 1234)) {
        Zorel::playSe(numberOf(SoundEffect::Cur));
        openSetList(unit, menu, true);
    }
}

// An enemy's awakening item marks its item group (group 3, the personal
// items, is never marked from here).
void enemyMarkClicks(CChara& unit) {
    if (!pushed(0)) return;
    const int mx = mouseX(), my = mouseY();
    for (int g = 0; g < personalGroup; ++g) {
        for (int k = 0; k < slotsOf(unit, g); ++k) {
            if (!inSlotArea(g, k, mx, my)) continue;
            const ItemObject& item = unit.awakeSlots.at(g, k);
            if (item.isEmpty()) continue;
            const int group = itemData(item.itemId).group;
            // Groups of 0 or less can't be marked, and the upper bound keeps the index inside the
            // marks array.
            if (group <= 0 || group >= static_cast<int>(itemCatalogue().favourites.size())) continue;
            Zorel::playSe(numberOf(SoundEffect::Cur));
            uint8_t& mark = itemCatalogue().favourites[static_cast<size_t>(group)];
            mark = mark ? 0 : 1;
            storeFavouriteMarks(itemCatalogue().favourites);
            WarScene& scene = warScene();
            // recalcAbilities derives favouriteAwakeEquipped from the marks, so every unit of side
            // 1 is recalculated, not just the one clicked.
            for (int i = 0; i < scene.unitCount(); ++i) {
                CChara* other = scene.unitAt(i);
                if (other && other->side == 1) other->recalcAbilities();
            }
            unit.detailRedraw = true;
        }
    }
}

}  // namespace

void CChara::updateEquipScreen(bool showNew) {
    CMenu& menu = warScene().warListMenu();
    // While the menu is open it takes all input, so a click on a row can't also hit a slot behind
    // it.
    if (menu.isOpen()) {
        handleMenu(*this, menu);
    } else {
        // An enemy fails this test because its side is not 0, so at most one of the two click
        // handlers acts.
        if (mayChangeEquipment(*this)) partyClicks(*this, menu, showNew);
        if (side == 1) enemyMarkClicks(*this);
    }
    // Runs each frame after the input, so the handlers above need not recalculate after a change.
    // Unless the map seals skills, it also cuts HP and MP down to maxima lowered by a removed
    // item.
    recalcAbilities();
    ++detailFrame;
}
