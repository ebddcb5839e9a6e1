#include "database/item_icons.h"

const IconSheet awakeIconSheet = {"data/system2/", "awakeicon.png", 768, 32, 24, 35, 35};
const IconSheet itemIconSheet = {"data/system3/", "item.png", 256, 8, 32, 48, 48};
const IconSheet favIconSheet = {"data/system3/", "fav.png", 8, 8, 1, 24, 24};
const char* const warningIconFolder = "data/system3/";
const char* const warningIconFile = "warning.png";

namespace {

ItemIconLoader installedLoader = nullptr;

}  // namespace

void setItemIconLoader(ItemIconLoader loader) {
    installedLoader = loader;
}

void loadItemIcons() {
    if (installedLoader) installedLoader();
}
