#pragma once
// The talk scenes the unit rules start (the treasure talk "tre" at "*money",
// "*item" or "*senzai"). The game installs the talk player's starter; until
// then nothing plays, and the log says so once.
#include "engine/string.h"

using UnitTalkStarter = void (*)(const Zorel::String& script, const Zorel::String& label);

void setUnitTalkStarter(UnitTalkStarter starter);
void startUnitTalk(const Zorel::String& script, const Zorel::String& label);
