// The war map: the terrain table and the war scene, built with its fight from
// the fight part and its services from the parts around it, and installed as
// the units' war scene and its tempo as the music's speed rule. From the
// making of the part on, and again once the war map closes, the units see the
// stand-in of no war map.
#include "engine/sound_playback.h"
#include "game/scene_slot.h"
#include "game/stand_ins.h"
#include "game/wiring.h"
#include "shell/menu.h"
#include "tactical/terrain.h"
#include "tactical/war.h"

namespace {

class WarMap final : public WarMapPart {
public:
    explicit WarMap(const GameParts& parts) : neighbours(parts) { installWarScene(nullptr); }
    void loadTerrainTable() override { ::loadTerrainTable(); }
    void create() override {
        auto* war = new CWar(neighbours.fight->createFight());
        WarServiceSet services;
        services.talk = neighbours.talk;
        services.party = neighbours.party;
        services.campaign = neighbours.campaign;
        services.saves = neighbours.saves;
        services.music = neighbours.music;
        services.options = neighbours.options;
        services.title = neighbours.title;
        war->setServices(services);
        installWarScene(war);
        Zorel::setMusicSpeedRule(&war->tempoRule());
        scene.fill(war);
    }
    // The scene leaves with its units; then the stand-in answers for it.
    void destroy() override {
        scene.destroy();
        installWarScene(nullptr);
        Zorel::setMusicSpeedRule(nullptr);
    }
    void update() override { scene.update(); }
    void draw() override { scene.draw(); }
    // No fight may go on with the units it held gone.
    void clearUnits() override {
        CWar* war = scene.get();
        if (!war) return;
        war->clearUnits();
        if (war->currentPhase() == WarPhase::Battle) {
            war->fight().stop();
            war->setPhase(WarPhase::PlayerIdle);
        }
    }
    void closeMenu() override {
        if (CWar* war = scene.get()) war->listMenu->close();
    }
    void finishCamera() override {
        if (CWar* war = scene.get()) war->camera.finish();
    }
    bool inBattle() const override {
        const CWar* war = scene.get();
        return war && war->currentPhase() == WarPhase::Battle;
    }

private:
    const GameParts& neighbours;
    SceneSlot<CWar> scene{&GameEnv::war};
};

}  // namespace

std::unique_ptr<WarMapPart> makeWarMapPart(const GameParts& neighbours) { return std::make_unique<WarMap>(neighbours); }
