#include "game/stand_ins.h"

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

FightStandIn fight;
TalkStandIn talk;
CampaignStandIn campaign;
TalkSaveStandIn talkSaves;
IntermissionSaveStandIn intermissionSaves;
MovieStandIn movie;
EndingStandIn ending;
GalleryStandIn gallery;

}  // namespace

void wireStandIns(GameParts& parts) {
    parts.fight = &fight;        // fight scene: FightPart, and WarFight for each war scene
    parts.talk = &talk;          // talk: TalkPart (WarTalk for the war map)
    parts.campaign = &campaign;  // campaign: CampaignPart (WarCampaign for the war map)
    parts.movie = &movie;        // movie: MoviePart
    parts.ending = &ending;      // ending: EndingPart
    parts.gallery = &gallery;    // gallery: GalleryPart
}

// ---- Fight scene -------------------------------------------------------------

void WarFightStandIn::start(CChara*, const std::vector<CChara*>&, CChara*, CChara*, CChara*, int, bool, int, bool) {
    missing.note();
}
void WarFightStandIn::setBackBase(const Zorel::String&) { missing.note(); }
void WarFightStandIn::setBackground(const Zorel::String&) { missing.note(); }
int WarFightStandIn::targetCount() const { return missing.note(), 0; }
void WarFightStandIn::resetExchange() { missing.note(); }
void WarFightStandIn::stop() { missing.note(); }
void WarFightStandIn::update() { missing.note(); }
void WarFightStandIn::draw() { missing.note(); }
bool WarFightStandIn::coversScreen() const { return missing.note(), false; }

void FightStandIn::loadBattlerScripts() { missing.note(); }
void FightStandIn::clearBattlerScriptCache() { missing.note(); }
void FightStandIn::drawOverlay() { missing.note(); }
std::unique_ptr<WarFight> FightStandIn::createFight() {
    missing.note();
    return std::make_unique<WarFightStandIn>(missing);
}

// ---- Talk --------------------------------------------------------------------

void TalkStandIn::create() { missing.note(); }
void TalkStandIn::destroy() { missing.note(); }
void TalkStandIn::update() { missing.note(); }
void TalkStandIn::draw() { missing.note(); }
void TalkStandIn::clear() { missing.note(); }
bool TalkStandIn::isActive() const { return missing.note(), false; }
void TalkStandIn::start(const Zorel::String&, const Zorel::String&) { missing.note(); }
std::vector<Zorel::String> TalkStandIn::labels(const Zorel::String& name) const {
    missing.note();
    return listTalkLabels(name);
}

// ---- Campaign ----------------------------------------------------------------

void CampaignStandIn::createIntermission() { missing.note(); }
void CampaignStandIn::destroyIntermission() { missing.note(); }
void CampaignStandIn::createScenario() { missing.note(); }
void CampaignStandIn::destroyScenario() { missing.note(); }
void CampaignStandIn::updateIntermission() { missing.note(); }
void CampaignStandIn::drawIntermission() { missing.note(); }
void CampaignStandIn::updateScenario() { missing.note(); }
void CampaignStandIn::drawScenario() { missing.note(); }
void CampaignStandIn::clearScenarioTimers() { missing.note(); }
void CampaignStandIn::setScenario(int, int) { missing.note(); }
int CampaignStandIn::scenarioId() const { return missing.note(), 0; }
void CampaignStandIn::startAfterTalk() { missing.note(); }
void CampaignStandIn::startAdvance() { missing.note(); }
void CampaignStandIn::pickTip() { missing.note(); }
void CampaignStandIn::awardMedal(int) { missing.note(); }
void CampaignStandIn::returnToIntermission() { missing.note(); }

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

std::vector<std::pair<int, bool>> IntermissionSaveStandIn::sortieSelection() const {
    return missing.note(), std::vector<std::pair<int, bool>>();
}
void IntermissionSaveStandIn::enterFromSave() { missing.note(); }
void IntermissionSaveStandIn::setSortieSelection(const std::vector<std::pair<int, bool>>&) { missing.note(); }

SaveTalk& talkSaveStandIn() { return talkSaves; }
SaveIntermission& intermissionSaveStandIn() { return intermissionSaves; }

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
