// The talk scene's stand-ins for the parts of the game that are not there:
// each says in the Info log what it would have done.
#include "story/talk_services.h"

namespace {

void missing(const Zorel::String& what) { Zorel::String(std::string("talk stand-in: ") + what).logInfo(); }

}  // namespace

void StandInTalkCampaign::enterIntermission() { missing("intermission"); }
int StandInTalkCampaign::scenarioNumber() { return 0; }
void StandInTalkCampaign::startAdvance() { missing("scenario advance"); }
void StandInTalkCampaign::setScenario(int part, int scenario) {
    missing(Zorel::String("scenario %d %d", part, scenario));
}
void StandInTalkCampaign::warCommand(CTalk&, const std::vector<Zorel::String>& fields) {
    missing(fields.empty() ? Zorel::String("war command") : fields[0]);
}

void StandInTalkExtras::playMovie(const Zorel::String& name) { missing("movie " + name); }
void StandInTalkExtras::startEnding(int variant) { missing(Zorel::String("ending %d", variant)); }
void StandInTalkExtras::openSave(bool) { missing("save screen"); }
void StandInTalkExtras::drawCharacterCard(int, int, int) {}

void StandInTalkFight::initBattler(CChara&) { missing("battle actor"); }

void StandInTalkShell::loadMapOptions(int map) { missing(Zorel::String("map options %d", map)); }
void StandInTalkShell::resetTitle() { missing("title"); }
void StandInTalkShell::openConfig() { missing("options screen"); }
