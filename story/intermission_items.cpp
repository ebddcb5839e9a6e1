// The item list panel of the shop sub-screen: owned items of one type (the
// storage), the shop's items of one type, or the owned weapons or armours a
// bought enchantment may go into. Rows are rebuilt by every action that
// shows a list anew; the storage adds category tabs, six sort orders and
// the favourite marks with their filters.
#include <algorithm>
#include <cstring>

#include "database/item_icons.h"
#include "database/items.h"
#include "database/sound_effects.h"
#include "engine/color.h"
#include "engine/easing.h"
#include "engine/game_services.h"
#include "engine/text.h"
#include "shell/scroll.h"
#include "story/intermission.h"
#include "story/player.h"
#include "units/chara.h"
#include "units/item_window.h"

namespace {

// Turns owned or sold items into rows of pointers, then handles scrolling, hovering, clicks and
// drawing for them. buildItemList refills itemList and records listType, which the sorting, the
// tabs and the prices read afterwards. updateList and drawPanel both map visible row r to entry
// listScroll->position + r, so a hit area and its drawn row mean the same item. listMode decides
// what a row click does and which extras are drawn around the rows. The rows own nothing: they
// point into party members, the bag or shopLists, so edits through a row reach the real item.
constexpr int panelLeft = 688;
// Row 0 starts at y 120, so row 3 covers y 258 to 304.
constexpr int rowHeight = 46;

// A favourite icon that is on (or, for a filter, hovered) is drawn at the
// panel's opacity; one that is off at 128 of 255 of it.
int favouriteIconOpacity(bool on, int alpha) { return on ? alpha : alpha * 128 / 255; }

// The tab index is handed to buildItemList as the item type, so the labels must stay in item-type
// order, 0 to 3.
const char* const categoryLabels[] = {"武器", "防具", "潜在能力", "消耗品"};
// The button index becomes sortKey and is cast to ItemSortKey; reordering these labels without the
// enum would sort by something other than what the button says.
const char* const sortLabels[] = {"ＩＤ", "名前", "効果値", "属性", "スロット", "お気に入り"};

// Gives the numeric keys only. Name is compared as text by itemOrder before this is reached; an
// unknown key yields 0 for both items, so they tie.
int sortValue(int key, const ItemObject& item) {
    switch (static_cast<ItemSortKey>(key)) {
    case ItemSortKey::Id:
        return item.itemId;
    case ItemSortKey::Value:
        return item.value();
    case ItemSortKey::Attribute:
        return itemData(item.itemId).attri;
    case ItemSortKey::Slot:
        return item.slotCount();
    case ItemSortKey::Favourite:
        return item.favMark;
    default:
        return 0;
    }
}

// Names compare byte by byte as unsigned bytes, a prefix first.
int compareNames(const ItemObject& a, const ItemObject& b) {
    const Zorel::String left = a.displayName();
    const Zorel::String right = b.displayName();
    const size_t n = std::min(left.size(), right.size());
    const int c = std::memcmp(left.data(), right.data(), n);
    if (c != 0) return c;
    // With the shared bytes equal, length decides: "AB" against "ABC" compares two bytes, ties,
    // and gives -1. Identical names must give 0, or the sort would get a contradictory order.
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

}  // namespace

// Builds the comparison used for both the bag and the rows. Descending order swaps in a strict
// "greater" instead of negating "less": equal items must compare false both ways, as std::sort
// requires. The key and direction are captured by value, because the function outlives this call.
std::function<bool(const ItemObject&, const ItemObject&)> itemOrder(int key, bool ascending) {
    if (key == static_cast<int>(ItemSortKey::Name))
        return [ascending](const ItemObject& a, const ItemObject& b) {
            const int c = compareNames(a, b);
            return ascending ? c < 0 : c > 0;
        };
    return [key, ascending](const ItemObject& a, const ItemObject& b) {
        const int va = sortValue(key, a);
        const int vb = sortValue(key, b);
        return ascending ? va < vb : va > vb;
    };
}

// Gathers the owned items of the type first, even for a shop list, since the shop rows need them
// to tell what the player already has. Equipped items come before those in the bag. The scroll
// position is kept where it still fits the new size.
void CIntermission::buildItemList(int type, bool shop) {
    const bool filterOn = std::any_of(favouriteFilter.begin(), favouriteFilter.end(), [](bool on) { return on; });
    auto passes = [&](const ItemObject& item) {
        // A shop list ignores the filters; otherwise a filtered-out item would count as not owned.
        if (shop || !filterOn) return true;
        const int mark = item.favMark;
        // Several filters add up: an item passes if the filter of its own mark is on. Mark 2 looks
        // at favouriteFilter[1]; mark 0, no favourite, is hidden as soon as one filter is on, and
        // the range check keeps it from indexing -1.
        return mark >= 1 && mark <= favouriteMarkCount && favouriteFilter[static_cast<size_t>(mark - 1)];
    };
    listType = type;
    std::vector<ItemListEntry> owned;
    auto take = [&](ItemObject& item, CChara* owner) {
        // Empty equipment slots are skipped here, so later code can take it that an owned row
        // holds a real item.
        if (!item.isEmpty() && passes(item)) owned.push_back({&item, owner, false});
    };
    for (CChara* member : player.party) {
        if (type == 0) take(member->weapon, member);
        if (type == 1) take(member->armor, member);
        if (type == 2)
            for (int g = 0; g < AwakeSlots::groupCount; ++g) {
                // The count is clamped to the size of a group, so the loop can't run past the
                // stored slots.
                const int n = std::clamp(member->awakeSlotCount(g), 0, AwakeSlots::slotsPerGroup);
                for (int i = 0; i < n; ++i) take(member->awakeSlots.at(g, i), member);
            }
    }
    // A type without a bag adds nothing here and leaves only what the party has equipped.
    if (type >= 0 && type < bagCount)
        for (ItemObject* item : player.itemPointers({type}, nullptr)) take(*item, nullptr);

    if (shop) {
        itemList.clear();
        if (type >= 0 && type < shopListCount)
            for (ItemObject& item : shopLists[static_cast<size_t>(type)]) {
                const bool have = std::any_of(owned.begin(), owned.end(),
                                              [&](const ItemListEntry& e) { return e.item->itemId == item.itemId; });
                // The row points into shopLists, so the rows must be built anew after
                // buildShopLists replaces those vectors.
                itemList.push_back({&item, nullptr, have});
            }
    } else {
        itemList = std::move(owned);
        // The owned list as the storage shows it: each item with its
        // enchantments and, when equipped, its owner.
        Zorel::String listed("intermission: %d owned items of type %d:", static_cast<int>(itemList.size()), type);
        // An equipped sword with one enchantment is logged as name+enchantment(owner), followed by
        // a comma.
        for (const ItemListEntry& entry : itemList) {
            listed += Zorel::String(" %s", entry.item->displayName().c_str());
            for (int slot = 0; slot < std::clamp(entry.item->slotCount(), 0, 4); ++slot)
                if (entry.item->enchantId(slot) != 0)
                    listed += Zorel::String("+%s", enchantName(entry.item->enchantId(slot)).c_str());
            if (entry.owner) listed += Zorel::String("(%s)", entry.owner->name().c_str());
            listed += ",";
        }
        listed.logInfo();
    }

    CScroll& scroll = *listScroll;
    const int size = static_cast<int>(itemList.size());
    scroll.total = size;
    // Keeps the last page full. With two entries more than listRows, position 4 becomes 2; with
    // fewer entries than listRows the difference is negative and the position becomes 0.
    if (scroll.position <= 0)
        scroll.position = 0;
    else if (scroll.position >= size - listRows)
        scroll.position = std::max(size - listRows, 0);
}

// Sorts the bag as well as the rows, so the order is still there when the list is next built from
// the bag. The rows follow second, comparing the items as the bag sort left them. Items that tie
// may end up in either order.
void CIntermission::sortItemList(const std::function<bool(const ItemObject&, const ItemObject&)>& order) {
    player.sortBag(listType, order);
    std::sort(itemList.begin(), itemList.end(),
              [&](const ItemListEntry& a, const ItemListEntry& b) { return order(*a.item, *b.item); });
    links.shell.playSe(numberOf(SoundEffect::Cur));
}

// Resets sorting and filters before building, because buildItemList reads the filters. Key -1
// matches no button, so none is lit and the first click sorts ascending.
void CIntermission::enterStorage() {
    listMode = ItemListMode::Storage;
    sortKey = -1;
    sortAscending = true;
    favouriteFilter.fill(false);
    buildItemList(0, false);
    links.shell.playSe(numberOf(SoundEffect::Cur));
}

void CIntermission::updateList() {
    listScroll->update();
    const int previous = hoveredEntry;
    // Hover is found afresh each frame; the previous entry is kept only to notice a change.
    hoveredEntry = -1;
    const int size = static_cast<int>(itemList.size());
    for (int r = 0; r < listRows && r < size; ++r) {
        const int entry = listScroll->position + r;
        if (entry < 0 || entry >= size) break;
        Zorel::PushRect& area = rowAreas[static_cast<size_t>(r)];
        if (area.isHover()) hoveredEntry = entry;
        if (area.isClicked()) {
            clickRow(r, entry);
            // A click may rebuild the list under the loop.
            if (static_cast<int>(itemList.size()) != size) break;
        }
    }
    // Restarting the count makes the highlight bar in drawRow grow from nothing on the newly
    // hovered entry, while staying on one entry lets it go on.
    if (hoveredEntry != previous) hoverFrames = 0;
    if (listMode == ItemListMode::Storage) updateStorageControls();
}

void CIntermission::clickRow(int row, int entry) {
    // This reference goes stale once a click rebuilds itemList, so the handlers must take what
    // they need from it beforehand. Storage rows have no click action.
    ItemListEntry& clicked = itemList[static_cast<size_t>(entry)];
    if (listMode == ItemListMode::Shop)
        clickShopRow(row, clicked);
    else if (listMode == ItemListMode::EnchantTarget)
        clickEnchantTarget(clicked);
}

void CIntermission::updateStorageControls() {
    for (size_t t = 0; t < tabAreas[0].size(); ++t)
        if (tabAreas[0][t].isClicked()) {
            // Filters are cleared before the build, so a new category starts with its complete
            // list.
            favouriteFilter.fill(false);
            sortKey = -1;
            buildItemList(static_cast<int>(t), false);
            links.shell.playSe(numberOf(SoundEffect::Cur));
        }
    for (size_t k = 0; k < tabAreas[1].size(); ++k)
        if (tabAreas[1][k].isClicked()) {
            // Must run before sortKey is overwritten. From a fresh storage, clicking button 0
            // sorts ascending, clicking it again descending, and then button 2 sorts by its key,
            // still descending.
            if (static_cast<int>(k) == sortKey) sortAscending = !sortAscending;
            favouriteFilter.fill(false);
            sortKey = static_cast<int>(k);
            // The list is rebuilt unfiltered first, so that the sort covers the items the filters
            // had hidden.
            buildItemList(listType, false);
            sortItemList(itemOrder(sortKey, sortAscending));
        }
    for (size_t k = 0; k < tabAreas[2].size(); ++k)
        if (tabAreas[2][k].isClicked()) {
            favouriteFilter[k] = !favouriteFilter[k];
            buildItemList(listType, false);
            links.shell.playSe(numberOf(SoundEffect::Cur));
        }
    // Read again because a tab, sort button or filter above may just have changed the list.
    const int size = static_cast<int>(itemList.size());
    for (int r = 0; r < listRows; ++r) {
        const int entry = listScroll->position + r;
        if (entry < 0 || entry >= size) break;
        for (int k = 0; k < favouriteMarkCount; ++k) {
            if (!favouriteAreas[static_cast<size_t>(r)][static_cast<size_t>(k)].isClicked()) continue;
            ItemObject& item = *itemList[static_cast<size_t>(entry)].item;
            // An item carries at most one mark: clicking its current mark clears it to 0, another
            // replaces it. The rows aren't rebuilt, so an item that no longer fits a filter stays
            // visible until the next build.
            item.favMark = item.favMark == k + 1 ? 0 : k + 1;
            links.shell.playSe(numberOf(SoundEffect::Cur));
        }
    }
}

// ---- Drawing ------------------------------------------------------------

void CIntermission::drawPanel() {
    // Opens in stages counted by subModeFrames: nothing for 16 frames, then the white panel's left
    // edge slides from x 1280 to 640 until frame 32, then the contents fade in until frame 48.
    if (subModeFrames < 16) return;
    const float a = Zorel::easeOutCubic(static_cast<float>(std::min(subModeFrames - 16, 16)), 16.0f, 0.0f, 1.0f);
    Zorel::setDrawBlend(17, static_cast<int>(255 * a));
    Zorel::drawBox(static_cast<int>(1280 - 640 * a), 0, 1280, 720, Zorel::White, true, false);
    Zorel::setDrawBlend(17, 255);
    if (subModeFrames < 32 || listMode == ItemListMode::None) return;
    const float b = Zorel::easeOutCubic(static_cast<float>(std::min(subModeFrames - 32, 16)), 16.0f, 0.0f, 1.0f);
    const int alpha = static_cast<int>(255 * b);
    Zorel::setDrawBlend(17, alpha);
    if (listMode == ItemListMode::Storage) drawStorageControls(alpha);
    if (listMode == ItemListMode::Shop || listMode == ItemListMode::EnchantTarget) drawTickets();
    const int size = static_cast<int>(itemList.size());
    for (int r = 0; r < listRows && r < size; ++r) {
        const int entry = listScroll->position + r;
        if (entry < 0 || entry >= size) break;
        Zorel::setDrawBlend(17, alpha);
        // Storage rows get no highlight bar, matching clickRow, which ignores them; the detail
        // window below still follows the hover.
        drawRow(r, itemList[static_cast<size_t>(entry)], entry == hoveredEntry && listMode != ItemListMode::Storage,
                alpha);
    }
    Zorel::setDrawBlend(17, alpha);
    listScroll->draw();
    // The hover was found before the clicks were handled, and a rebuild may have shortened the
    // list since.
    if (hoveredEntry >= 0 && hoveredEntry < size) {
        const ItemObject& item = *itemList[static_cast<size_t>(hoveredEntry)].item;
        // The window follows its row but ends at least 16 pixels above the screen's bottom. For a
        // height of 400 the limit is 304: row 2 gives 272 and stays, row 3 gives 318 and is held
        // at 304.
        const int top =
            std::min(720 - itemDetailHeight(item) - 16, (hoveredEntry - listScroll->position) * rowHeight + 180);
        drawItemDetailWindow(960, top, item);
    }
    Zorel::setDrawBlend(17, 255);
}

void CIntermission::drawStorageControls(int alpha) {
    drawTextAt("カテゴリ", "imStorageLabel", 700, 24, 0, -1);
    drawTextAt("ソート", "imStorageLabel", 700, 54, 0, -1);
    drawTextAt("お気に入り", "imStorageLabel", 700, 84, 0, -1);
    for (size_t t = 0; t < tabAreas[0].size(); ++t) {
        Zorel::PushRect& tab = tabAreas[0][t];
        const bool lit = tab.isHover() || static_cast<int>(t) == listType;
        drawTextAt(categoryLabels[t], lit ? "imStorageLabelSelect" : "imStorageLabel", tab.x, tab.y - 10, 1, -1);
    }
    for (size_t k = 0; k < tabAreas[1].size(); ++k) {
        Zorel::PushRect& button = tabAreas[1][k];
        const bool lit = button.isHover() || static_cast<int>(k) == sortKey;
        drawTextAt(sortLabels[k], lit ? "imStorageLabelSelect" : "imStorageLabel", button.x, button.y - 10, 1, -1);
    }
    for (size_t k = 0; k < tabAreas[2].size(); ++k) {
        Zorel::PushRect& filter = tabAreas[2][k];
        Zorel::setDrawBlend(17, favouriteIconOpacity(favouriteFilter[k] || filter.isHover(), alpha));
        getFavIcon(static_cast<int>(k)).drawRota(filter.x, filter.y, 1.0f, 0.0f, false);
    }
    Zorel::setDrawBlend(17, alpha);
}

void CIntermission::drawRow(int row, const ItemListEntry& entry, bool selected, int alpha) {
    const int top = 120 + rowHeight * row;
    if (selected) {
        // The bar is empty at hover frame 1 and 512 wide from frame 17, reaching x 1200, where the
        // separator line ends too.
        const float w =
            Zorel::easeOutCubic(static_cast<float>(std::clamp(hoverFrames - 1, 0, 16)), 16.0f, 0.0f, 512.0f);
        Zorel::drawBox(panelLeft, top, panelLeft + static_cast<int>(w), top + rowHeight, Zorel::RGB(192, 32, 32), true,
                       false);
    }
    Zorel::drawLine(panelLeft, top + rowHeight, 1200, top + rowHeight, Zorel::RGB(192, 192, 192), 1, false);
    const ItemObject& item = *entry.item;
    const int shift = item.type() == 2 ? 6 : 0;
    item.drawIcon(panelLeft + 4 + shift, top + shift, false);
    const bool storage = listMode == ItemListMode::Storage;
    // The name starts at x 744. A width of 360 ends at 1104, short of the ticket icon at 1120; the
    // storage uses less, as its rows also carry the favourite marks.
    drawTextBox(item.displayName(), selected ? "imItemNameSelect" : "imItemName", panelLeft + 56, top + 12,
                storage ? 288 : 360, 0, 0);
    if (listMode == ItemListMode::Shop) drawShopRow(top, entry, selected, alpha);
    if (entry.owner) {
        const auto& party = player.party;
        // drawFace takes a party index, so the owner's pointer is looked up; an owner who isn't in
        // the party gets no face.
        auto found = std::find(party.begin(), party.end(), entry.owner);
        if (found != party.end()) drawFace(static_cast<int>(found - party.begin()), 672, top + rowHeight / 2, 0.75f);
    }
    if (storage) {
        for (int k = 0; k < favouriteMarkCount; ++k) {
            const Zorel::PushRect& mark = favouriteAreas[static_cast<size_t>(row)][static_cast<size_t>(k)];
            Zorel::setDrawBlend(17, favouriteIconOpacity(item.favMark == k + 1, alpha));
            getFavIcon(k).drawRota(mark.x, mark.y, 1.0f, 0.0f, false);
        }
        Zorel::setDrawBlend(17, alpha);
    }
}
