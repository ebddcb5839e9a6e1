/*
 * Passes each effect request straight to one process-wide function pointer; a request made while
 * none is installed is dropped, not queued for later.
 */
#include "units/unit_effects.h"

#include "engine/missing_part.h"

namespace {
UnitEffectStarter installedStarter = nullptr;
Zorel::MissingPart noEffects{"effect manager (the units' effects)"};
}  // namespace

void setUnitEffectStarter(UnitEffectStarter starter) {
    installedStarter = starter;
    // Null uninstalls the starter and skips this reset.
    if (starter) noEffects.forget();
}

void startUnitEffect(const Zorel::String& name, int x, int y, int targetX, int targetY) {
    if (installedStarter)
        installedStarter(name, x, y, targetX, targetY);
    else
        noEffects.note();
}
