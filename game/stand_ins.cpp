#include "game/stand_ins.h"

#include "database/database.h"
#include "engine/string.h"
#include "game/wiring.h"

void MissingPart::note() const {
    if (noted) return;
    noted = true;
    Zorel::String("not built yet: %s", name).logInfo();
}

// ---- The parts not built yet -------------------------------------------------
// A part that is built replaces its line with its wire function (game/wiring.h).

namespace {

SavesStandIn saves;

}  // namespace

void wireStandIns(GameParts& parts) {
    parts.saves = &saves;        // saves: SavesPart (WarSaves for the war map)
}

// ---- Saves -------------------------------------------------------------------

void SavesStandIn::create() { missing.note(); }
void SavesStandIn::destroy() { missing.note(); }
void SavesStandIn::close() { missing.note(); }
void SavesStandIn::loadVolumes() { missing.note(); }
void SavesStandIn::loadSystemData() { missing.note(); }
void SavesStandIn::openForLoading() { missing.note(); }
void SavesStandIn::loadSuspendSave() { missing.note(); }
void SavesStandIn::saveGame(const Zorel::String&, int) { missing.note(); }
void SavesStandIn::deleteTurnSaves() { missing.note(); }
bool SavesStandIn::isOpen() const { return missing.note(), false; }
void SavesStandIn::openScreen(const Zorel::String&, int, int, bool, bool, bool) { missing.note(); }
void SavesStandIn::update() { missing.note(); }
void SavesStandIn::draw() { missing.note(); }

// ---- Movie, ending, gallery --------------------------------------------------

void MovieStandIn::create() { missing.note(); }
void MovieStandIn::destroy() { missing.note(); }
bool MovieStandIn::playing() const { return missing.note(), false; }
void MovieStandIn::update() { missing.note(); }
void MovieStandIn::draw() { missing.note(); }

void EndingStandIn::create() { missing.note(); }
void EndingStandIn::destroy() { missing.note(); }
void EndingStandIn::update() { missing.note(); }
void EndingStandIn::draw() { missing.note(); }

void GalleryStandIn::create() { missing.note(); }
void GalleryStandIn::destroy() { missing.note(); }
void GalleryStandIn::update() { missing.note(); }
void GalleryStandIn::draw() { missing.note(); }
void GalleryStandIn::openMedals() { missing.note(); }
