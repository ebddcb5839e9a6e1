#pragma once
// A war scene installed as the units' war scene and its tempo as the music's
// speed rule, as the game installs its own; deleting it takes both out again.
#include <memory>

#include "engine/sound_playback.h"
#include "tactical/war.h"
#include "units/war_scene.h"

namespace testsupport {

struct UninstallWar {
    void operator()(CWar* war) const {
        delete war;
        setWarScene(nullptr);
        Zorel::setMusicSpeedRule(nullptr);
    }
};
using InstalledWar = std::unique_ptr<CWar, UninstallWar>;

inline InstalledWar installWar(std::unique_ptr<CWar> war) {
    setWarScene(war.get());
    Zorel::setMusicSpeedRule(&war->tempoRule());
    return InstalledWar(war.release());
}

}  // namespace testsupport
