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

TalkSaveStandIn talkSaves;

}  // namespace

void wireStandIns(GameParts& parts) {
    (void)parts;  // every part of the game is built; only saved state below stands in
}

// ---- Saved state of parts not built yet ----------------------------------------

Zorel::String TalkSaveStandIn::scriptName() const { return missing.note(), Zorel::String(); }
int TalkSaveStandIn::messageStartLine() const { return missing.note(), 0; }
Zorel::String TalkSaveStandIn::backgroundName() const { return missing.note(), Zorel::String(); }
std::vector<SavedPortrait> TalkSaveStandIn::portraits() const { return missing.note(), std::vector<SavedPortrait>(); }
void TalkSaveStandIn::clearCharacters() { missing.note(); }
void TalkSaveStandIn::start(const Zorel::String&) { missing.note(); }
void TalkSaveStandIn::setCurrentLine(int) { missing.note(); }
void TalkSaveStandIn::setBackground(const Zorel::String&) { missing.note(); }
void TalkSaveStandIn::addPortrait(const Zorel::String&, int, int, int, float) { missing.note(); }

SaveTalk& talkSaveStandIn() { return talkSaves; }
