/*
 * Hands script and label unchanged to a single installed function; without one the request is
 * lost, and a later install does not replay it.
 */
#include "units/unit_talk.h"

#include "engine/missing_part.h"

namespace {
UnitTalkStarter installedStarter = nullptr;
Zorel::MissingPart noTalk{"talk scene (the units' talks)"};
}  // namespace

void setUnitTalkStarter(UnitTalkStarter starter) {
    installedStarter = starter;
    if (starter) noTalk.forget();
}

void startUnitTalk(const Zorel::String& script, const Zorel::String& label) {
    if (installedStarter)
        installedStarter(script, label);
    else
        noTalk.note();
}
