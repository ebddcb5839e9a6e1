#pragma once
// The scripted visual effects the unit rules start ("Kirie", "Nuclear",
// "Crash"). The game installs the effect manager's starter; until then nothing
// plays, and the log says so once.
#include "engine/string.h"

using UnitEffectStarter = void (*)(const Zorel::String& name, int x, int y, int targetX, int targetY);

void setUnitEffectStarter(UnitEffectStarter starter);
void startUnitEffect(const Zorel::String& name, int x, int y, int targetX, int targetY);
