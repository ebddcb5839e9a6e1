#include "units/unit_talk.h"

namespace {
UnitTalkStarter installedStarter = nullptr;
}

void setUnitTalkStarter(UnitTalkStarter starter) { installedStarter = starter; }

void startUnitTalk(const Zorel::String& script, const Zorel::String& label) {
    if (installedStarter) installedStarter(script, label);
}
