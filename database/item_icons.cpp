/*
 * Keeps the item icons in one shared set of sprites and fills it through a replaceable pair of
 * loader functions. Each sheet is described by a constant row, which loadSheet passes to the
 * installed pair together with the array to fill. Replacing the pair therefore affects only later
 * loads, and the getters copy out whatever the cells hold at that moment.
 */
#include "database/item_icons.h"

ItemIconSheets& itemIconSheets() {
    static ItemIconSheets state;
    return state;
}

// The number is used as an array index unchecked, so it must lie in 0 to 767.
Zorel::Sprite getAwakeIcon(int n) { return itemIconSheets().awake[n]; }
Zorel::Sprite getFavIcon(int n) { return itemIconSheets().favs[n]; }

namespace {

// Cells are numbered row by row.
const IconSheet awakeIconSheet = {"data/system2/", "awakeicon.png", 768, 32, 24, 35, 35};
// The count is 8 times 32 and equals the size of the items array, which the loader knows only as a
// pointer. Cell 10 is the third of the second row.
const IconSheet itemIconSheet = {"data/system3/", "item.png", 256, 8, 32, 48, 48};
const IconSheet favIconSheet = {"data/system3/", "fav.png", 8, 8, 1, 24, 24};
const char* const warningIconPath = "data/system3/warning.png";

Zorel::Sprite loadWholeSprite(const Zorel::String& path) { return Zorel::Sprite(path); }

ItemIconLoaders installedLoaders = {Zorel::loadDivSprites, loadWholeSprite};

void loadSheet(const IconSheet& sheet, Zorel::Sprite* cells) {
    installedLoaders.divided(Zorel::String(sheet.folder) + sheet.file, sheet.count, sheet.across, sheet.down,
                             sheet.cellWidth, sheet.cellHeight, cells);
}

}  // namespace

ItemIconLoaders defaultItemIconLoaders() { return {Zorel::loadDivSprites, loadWholeSprite}; }

void setItemIconLoaders(ItemIconLoaders loaders) { installedLoaders = loaders; }

void loadItemIcons() {
    loadSheet(awakeIconSheet, itemIconSheets().awake);
    loadSheet(itemIconSheet, itemIconSheets().items);
    loadSheet(favIconSheet, itemIconSheets().favs);
    itemIconSheets().warning = installedLoaders.whole(warningIconPath);
}
