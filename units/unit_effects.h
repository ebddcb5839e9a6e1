#pragma once
// The scripted visual effects the unit rules start ("Kirie", "Nuclear",
// "Crash"). The effect manager installs its starter; until then nothing plays.
#include "engine/string.h"

using UnitEffectStarter = void (*)(const Zorel::String& name, int x, int y, int targetX, int targetY);

void setUnitEffectStarter(UnitEffectStarter starter);
void startUnitEffect(const Zorel::String& name, int x, int y, int targetX, int targetY);
