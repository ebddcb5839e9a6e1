#include "units/war_scene.h"

#include <cstdlib>

#include "engine/string.h"

namespace {

WarScene* installedScene = nullptr;

}  // namespace

WarScene& warScene() {
    if (!installedScene) {
        Zorel::String("not built yet: war map").logError();
        std::abort();
    }
    return *installedScene;
}

void setWarScene(WarScene* scene) { installedScene = scene; }
