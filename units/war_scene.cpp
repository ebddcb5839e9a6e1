/*
 * Keeps one scene pointer without owning it, so take the scene out before destroying it.
 */
#include "units/war_scene.h"

#include "engine/missing_part.h"

namespace {

WarScene* installedScene = nullptr;

}  // namespace

WarScene& warScene() {
    if (!installedScene) Zorel::notBuilt("war map");
    return *installedScene;
}

void setWarScene(WarScene* scene) { installedScene = scene; }
