#pragma once
// The talk scenes the unit rules start (the treasure talk "tre" at "*money",
// "*item" or "*senzai"). The talk player installs its starter; until then
// nothing plays.
#include "engine/string.h"

using UnitTalkStarter = void (*)(const Zorel::String& script, const Zorel::String& label);

void setUnitTalkStarter(UnitTalkStarter starter);
void startUnitTalk(const Zorel::String& script, const Zorel::String& label);
