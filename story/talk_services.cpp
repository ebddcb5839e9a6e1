// The talk scene's stand-ins for the parts of the game that are not there:
// each says in the Info log what it would have done.
#include "story/talk_services.h"

namespace {

void say(const Zorel::String& what) { Zorel::String(std::string("talk stand-in: ") + what).logInfo(); }

}  // namespace

void StandInTalkCampaign::enterIntermission() { say("intermission"); }
int StandInTalkCampaign::scenarioNumber() { return missing.note(), 0; }
void StandInTalkCampaign::startAdvance() { say("scenario advance"); }
void StandInTalkCampaign::setScenario(int part, int scenario) { say(Zorel::String("scenario %d %d", part, scenario)); }

void StandInTalkExtras::playMovie(const Zorel::String& name) { say("movie " + name); }
void StandInTalkExtras::startEnding(int variant) { say(Zorel::String("ending %d", variant)); }
void StandInTalkExtras::openSave(bool) { say("save screen"); }
void StandInTalkExtras::drawCharacterCard(int, int, int) { missing.note(); }

void StandInTalkFight::initBattler(CChara&) { say("battle actor"); }

void StandInTalkShell::loadMapOptions(int map) { say(Zorel::String("map options %d", map)); }
void StandInTalkShell::resetTitle() { say("title"); }
void StandInTalkShell::openConfig() { say("options screen"); }
