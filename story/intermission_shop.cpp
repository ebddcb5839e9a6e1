// The shop: a diamond menu of weapons, armours, consumables, enchantments
// and the storage. Items are paid from one of the four ticket counters by
// their type; a bought enchantment goes into a free slot of an owned weapon
// or armour that the player picks next, and is paid when it is applied.
#include <algorithm>
#include <cmath>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/text.h"
#include "shell/dia_menu.h"
#include "shell/scroll.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"

namespace {

// The shop.csv columns in item-type order: the lists are indexed by the
// type of the items they sell.
const char* const shopColumns[shopListCount] = {"weapon", "armor", "awake", "use", "enchant"};

// Buying the item with this id sets boughtItem348Var to 1 in PurchaseOrder::execute.
constexpr int boughtItem348 = 348;
// Index into player.tickets, and also what ticketKindOf returns for list types without a counter
// of their own.
constexpr int enchantTicket = 3;

// Looks up the shop's row by name and parses one cell per item type, so that lists[k] holds the
// goods of type k. It serves both the current shop and the one it is compared with.
std::array<std::vector<ItemObject>, shopListCount> readShop(const Zorel::String& name) {
    std::array<std::vector<ItemObject>, shopListCount> lists;
    const int row = shopIds[name];
    for (int k = 0; k < shopListCount; ++k)
        lists[static_cast<size_t>(k)] = parseShopItemList(gameDatabase().shop.get(row, shopColumns[k]));
    return lists;
}

bool listHolds(const std::vector<ItemObject>& items, int id) {
    return std::any_of(items.begin(), items.end(), [id](const ItemObject& item) { return item.itemId == id; });
}

// Every item of the current lists that the other shop does not sell in the
// same category; all of them when no other shop is named.
std::unordered_set<int> marksAgainst(const std::array<std::vector<ItemObject>, shopListCount>& current,
                                     const Zorel::String& otherShop) {
    std::unordered_set<int> ids;
    const bool none = otherShop.empty();
    // An unnamed shop isn't looked up at all; the empty lists only stand in, as the test on "none"
    // below already accepts each item.
    const auto other = none ? std::array<std::vector<ItemObject>, shopListCount>{} : readShop(otherShop);
    for (size_t k = 0; k < current.size(); ++k)
        for (const ItemObject& item : current[k])
            if (none || !listHolds(other[k], item.itemId)) ids.insert(item.itemId);
    return ids;
}

// Keeps loops over enchantment slots within four, whatever count the item reports.
int slotsOf(const ItemObject& item) { return std::clamp(item.slotCount(), 0, 4); }

}  // namespace

// A cell such as "a|b" gives two items in that order, which is also the order of the shop's rows.
// Names are capitalized before the id lookup, so the cell may write them in lower case.
std::vector<ItemObject> parseShopItemList(const Zorel::String& cell) {
    std::vector<ItemObject> items;
    for (const Zorel::String& name : cell.split("|"))
        items.emplace_back(itemIds[Zorel::capitalize(name)], 0, 0, 0, 0, false);
    return items;
}

// List types and ticket counters are numbered differently: type 3 pays from counter 2, and types 2
// and 4 fall through to counter 3.
int ticketKindOf(int listType) {
    switch (listType) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return enchantTicket;
    }
}

// For an enchantment the item's value is the enchantment's id, and the price comes from that
// record instead of the item's own.
int priceOf(int listType, const ItemObject& item) {
    if (ticketKindOf(listType) == enchantTicket) return enchantData(item.value()).price;
    return itemData(item.itemId).price;
}

// Replaces the vectors the shop rows point into, so buildItemList must run again before those rows
// are used. buildShopMarks compares against these lists and has to come after.
void CIntermission::buildShopLists(const Zorel::String& shop) { shopLists = readShop(shop); }

// Goods missing from the "bshop" shop count as new, those missing from the "nshop" shop as
// leaving. One item can be in both sets.
void CIntermission::buildShopMarks() {
    newItemIds = marksAgainst(shopLists, scenarioState.cell("bshop"));
    leavingItemIds = marksAgainst(shopLists, scenarioState.cell("nshop"));
}

void CIntermission::updateShop() {
    // The menu goes first, so a list opened by this click is already updated in the same frame.
    chooseShopEntry(shopMenu->getSelected());
    if (listMode != ItemListMode::None) updateList();
    if (!Zorel::checkMouse(1, 0)) return;
    // Cancelling steps back one level: from the choice of a target to the enchantment list, and
    // from elsewhere out of the shop.
    if (listMode == ItemListMode::EnchantTarget) {
        links.shell.playSe(numberOf(SoundEffect::Cancel));
        listMode = ItemListMode::Shop;
        pendingEnchantId = 0;
        buildItemList(4, true);
        return;
    }
    shopMenu->close(-1);
    backToMain();
}

// Menu entries aren't item types: entry 2 opens type 3 and entry 3 opens type 4. A value outside 0
// to 4, as when nothing was chosen, changes nothing.
void CIntermission::chooseShopEntry(int entry) {
    CampaignShell& shell = links.shell;
    auto showShop = [&](int type) {
        shell.playSe(numberOf(SoundEffect::Cur));
        listMode = ItemListMode::Shop;
        buildItemList(type, true);
    };
    switch (entry) {
    case 0:
        showShop(0);
        return;
    case 1:
        showShop(1);
        return;
    case 2:
        showShop(3);
        return;
    case 3: {
        Zorel::GameServices& game = Zorel::gameServices();
        // Two variables gate the enchantments: unless the first is 1 a dialog refuses, and while
        // the second is 0 the talk starts instead of the list. In both cases the current list
        // stays as it is.
        if (game.var(enchantUnlockedVar) != 1) {
            shell.playSe(numberOf(SoundEffect::Cur));
            shell.openDialog("改造は未開放です", 0, 0, {});
        } else if (game.var(enchantIntroducedVar) == 0) {
            links.talk.start("enchant", "");
        } else {
            showShop(4);
        }
        return;
    }
    case 4:
        enterStorage();
        return;
    default:
        return;
    }
}

void CIntermission::clickShopRow(int row, ItemListEntry& entry) {
    const int kind = ticketKindOf(listType);
    // Tests the price before asking, so the player isn't offered a purchase that can't be paid.
    // The tickets are only taken in PurchaseOrder::execute.
    if (player.tickets[static_cast<size_t>(kind)] < priceOf(listType, *entry.item)) {
        links.shell.openDialog("チケットが足りません。", 0, 0, {});
        return;
    }
    // Holds the item pointer rather than the row entry, and is copied into the dialog's callback,
    // because this function has returned by the time the player answers.
    const PurchaseOrder order{kind, entry.item, this, row};
    if (listType == 4) {
        listMode = ItemListMode::EnchantTarget;
        // Stored before the rebuild, since entry lies in the itemList that buildItemList replaces.
        // An enchantment of type 0 then lists weapons, other types list armours.
        pendingEnchantId = entry.item->value();
        buildItemList(enchantData(pendingEnchantId).type != 0 ? 1 : 0, false);
        return;
    }
    if (Zorel::gameServices().setting("buyDialogOff") == 1) {
        order.execute();
        return;
    }
    links.shell.openDialog(Zorel::String("%sを購入しますか？", entry.item->displayName().c_str()), 2, 0,
                           [order] { order.execute(); });
}

void PurchaseOrder::execute() const {
    CIntermission& screen = *owner;
    CPlayer& player = screen.player;
    // If the tickets can't be spent, nothing else happens: no item, no mark, no sound.
    if (!player.spendTickets(kind, itemData(item->itemId).price)) return;
    // The player gets a copy, so the shop's own item stays in its list and can be bought again.
    player.obtainItem(ItemObject(*item), false);
    Zorel::String("intermission: bought %s for %d tickets of kind %d, %d left", item->displayName().c_str(),
                  itemData(item->itemId).price, kind, player.tickets[static_cast<size_t>(kind)])
        .logInfo();
    // Flags the bought row as owned without rebuilding the list. The position is added because row
    // counts from the top of the visible page.
    const size_t index = static_cast<size_t>(screen.listScroll->position + row);
    if (index < screen.itemList.size()) screen.itemList[index].flag = true;
    if (item->itemId == boughtItem348) Zorel::gameServices().var(boughtItem348Var) = 1;
    screen.links.shell.playSe(numberOf(SoundEffect::Money));
}

void CIntermission::clickEnchantTarget(ItemListEntry& entry) {
    ItemObject& target = *entry.item;
    int freeSlot = -1;
    int already = 0;
    // One pass finds the first free slot and counts copies of the chosen enchantment. With slots
    // 7, 0, 7, 0 and enchantment 7, freeSlot is 1 and already is 2.
    for (int s = 0; s < slotsOf(target); ++s) {
        const int id = target.enchantId(s);
        if (id == 0 && freeSlot < 0) freeSlot = s;
        if (id == pendingEnchantId) ++already;
    }
    if (freeSlot < 0) {
        links.shell.openDialog("空きスロットがありません。", 0, 0, {});
        return;
    }
    const int limit = enchantData(pendingEnchantId).limit;
    const Zorel::String name = enchantName(pendingEnchantId);
    // A limit of 0 means no limit. With a limit of 2, the item in the example above is refused
    // even though it has a free slot.
    if (limit != 0 && already >= limit) {
        links.shell.openDialog(Zorel::String("%sは1つの装備に\n%d個まで付与可能です。", name.c_str(), limit), 0, 0, {});
        return;
    }
    // The order doesn't carry the enchantment; execute reads pendingEnchantId from the screen, so
    // that must stay set until the dialog is answered.
    const EnchantOrder order{&target, freeSlot, this};
    if (Zorel::gameServices().setting("buyDialogOff") == 1) {
        order.execute();
        return;
    }
    links.shell.openDialog(Zorel::String("%sに\n%sを付与しますか？", target.displayName().c_str(), name.c_str()), 2, 0,
                           [order] { order.execute(); });
}

void EnchantOrder::execute() const {
    CIntermission& screen = *owner;
    // A failed payment leaves the target list open with the enchantment still pending.
    if (!screen.player.spendTickets(enchantTicket, enchantData(screen.pendingEnchantId).price)) return;
    screen.links.shell.playSe(numberOf(SoundEffect::Ice));
    target->enchant[static_cast<size_t>(slot)] = screen.pendingEnchantId;
    // Has to follow the write to the slot, so that the rebuilt effects include the new
    // enchantment.
    target->rebuildEffects();
    Zorel::String("intermission: %s in slot %d of %s, %d tickets of kind %d left",
                  enchantName(screen.pendingEnchantId).c_str(), slot, target->displayName().c_str(),
                  screen.player.tickets[enchantTicket], enchantTicket)
        .logInfo();
    // The pending id is cleared only now, after the slot, the price and the log have used it. The
    // rebuild then returns the player to the enchantment list.
    screen.listMode = ItemListMode::Shop;
    screen.pendingEnchantId = 0;
    screen.buildItemList(4, true);
}

// ---- Drawing ------------------------------------------------------------

void CIntermission::drawTickets() const {
    for (int k = 0; k < ticketKinds; ++k) {
        // The four counters stand at x 752, 858, 964 and 1070, each with its icon 53 pixels to the
        // left.
        const int x = 752 + 106 * k;
        ticketIcons[static_cast<size_t>(k)].draw(x - 53, 41, 1.0f, 0.0f, false);
        drawTextAt(Zorel::String("%d", player.tickets[static_cast<size_t>(k)]), "imTicket", x, 56, 0, -1);
        Zorel::drawLine(x - 54, 87, x + 40, 87, Zorel::RGB(192, 192, 192), 1, false);
    }
}

void CIntermission::drawShopRow(int top, const ItemListEntry& entry, bool selected, int alpha) const {
    const ItemObject& item = *entry.item;
    ticketIcons[static_cast<size_t>(ticketKindOf(listType))].draw(1120, top, 1.0f, 0.0f, false);
    // The price changes style only at hover frame 14, when the growing highlight bar has nearly
    // reached its full width and lies behind the text.
    const bool lit = selected && hoverFrames >= 14;
    drawTextAt(Zorel::String("%d", priceOf(listType, item)), lit ? "imItemNameSelect" : "imItemName", 1184, top + 12, 2,
               -1);
    const bool isNew = newItemIds.count(item.itemId) > 0;
    const bool leaving = leavingItemIds.count(item.itemId) > 0;
    if (isNew || leaving) {
        // The marks pulse within the row's own opacity.
        const double pulse = std::sin(5.0 * frameCount * 3.14159265358979 / 180.0) * 128 + 128;
        // One pulse takes 72 frames: at frame 18 the sine is 1 and 256 is cut to 255, giving the
        // row's full opacity; at frame 54 it is about 0.
        Zorel::setDrawBlend(17, std::clamp(static_cast<int>(pulse), 0, 255) * alpha / 255);
        if (isNew) newMarks[0].drawRota(712, top + 12, 1.0f, 0.0f, false);
        if (leaving) newMarks[1].drawRota(712, top + 12, 1.0f, 0.0f, false);
        Zorel::setDrawBlend(17, alpha);
    }
    // The flag is set when the list is built from owned items, or by PurchaseOrder::execute right
    // after a purchase.
    if (entry.flag) drawTextAt("所持", selected ? "imItemHaveSelect" : "imItemHave", 710, top + 26, 0, -1);
}
