#include "units/unit_effects.h"

namespace {
UnitEffectStarter installedStarter = nullptr;
}

void setUnitEffectStarter(UnitEffectStarter starter) { installedStarter = starter; }

void startUnitEffect(const Zorel::String& name, int x, int y, int targetX, int targetY) {
    if (installedStarter) installedStarter(name, x, y, targetX, targetY);
}
