#pragma once
// The units' war scene and party stock installed for the helper's lifetime:
// fixtures hold one as a member after the scene or party it installs, so
// that it is installed before any unit of the test is made and taken out
// (nothing installed) after the last one is gone, on every exit.
#include "units/party_stock.h"
#include "units/war_scene.h"

namespace testsupport {

class ScopedWarScene {
public:
    explicit ScopedWarScene(WarScene& scene) { setWarScene(&scene); }
    ~ScopedWarScene() { setWarScene(nullptr); }
    ScopedWarScene(const ScopedWarScene&) = delete;
    ScopedWarScene& operator=(const ScopedWarScene&) = delete;
};

class ScopedPartyStock {
public:
    explicit ScopedPartyStock(PartyStock& party) { setPartyStock(&party); }
    ~ScopedPartyStock() { setPartyStock(nullptr); }
    ScopedPartyStock(const ScopedPartyStock&) = delete;
    ScopedPartyStock& operator=(const ScopedPartyStock&) = delete;
};

}  // namespace testsupport
