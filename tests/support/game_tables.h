#pragma once
// The game's tables as most fixtures load them from the working folder's
// data/db/ (see table_folder.h): the database, the state and item catalogues
// (item icons load no pictures) and the character table. The caller decides
// whether the loading's log lines are kept.
#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/states.h"
#include "units/chara_data.h"

namespace TestSupport {

inline void loadGameTables() {
    gameDatabase().load("");
    loadStateCatalogue();
    setItemIconLoaders({[](const Zorel::String&, int, int, int, int, int, Zorel::Sprite*) {},
                        [](const Zorel::String&) { return Zorel::Sprite{}; }});
    loadItemCatalogue();
    buildCharaTable();
}

}  // namespace TestSupport
