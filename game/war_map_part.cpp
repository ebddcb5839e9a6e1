// The war map: the terrain table and the war scene, built with its fight from
// the fight part and its services from the parts around it, and installed as
// the units' war scene and its tempo as the music's speed rule. From the
// wiring on, and again once the war map closes, the units see the stand-in of
// no war map.
#include "engine/sound_playback.h"
#include "game/stand_ins.h"
#include "game/wiring.h"
#include "shell/game_env.h"
#include "shell/menu.h"
#include "tactical/terrain.h"
#include "tactical/war.h"

namespace {

class WarMap final : public WarMapPart {
public:
    void loadTerrainTable() override { ::loadTerrainTable(); }
    void create() override {
        auto* war = new CWar(neighbours->fight->createFight());
        WarServiceSet services;
        services.talk = neighbours->talk;
        services.party = neighbours->party;
        services.campaign = neighbours->campaign;
        services.saves = neighbours->saves;
        services.music = neighbours->music;
        services.options = neighbours->options;
        services.title = neighbours->title;
        war->setServices(services);
        installWarScene(war);
        Zorel::setMusicSpeedRule(&war->tempoRule());
        gameEnv->war = war;
    }
    // The scene leaves with its units; then the stand-in answers for it.
    void destroy() override {
        delete gameEnv->war;
        gameEnv->war = nullptr;
        installWarScene(nullptr);
        Zorel::setMusicSpeedRule(nullptr);
    }
    void update() override {
        if (gameEnv->war) gameEnv->war->update();
    }
    void draw() override {
        if (gameEnv->war) gameEnv->war->draw();
    }
    // No fight may go on with the units it held gone.
    void clearUnits() override {
        CWar* war = gameEnv->war;
        if (!war) return;
        war->clearUnits();
        if (war->currentPhase() == WarPhase::Battle) {
            war->fight().stop();
            war->setPhase(WarPhase::PlayerIdle);
        }
    }
    void closeMenu() override {
        if (gameEnv->war) gameEnv->war->listMenu->close();
    }
    void finishCamera() override {
        if (gameEnv->war) gameEnv->war->camera.finish();
    }
    bool inBattle() const override { return gameEnv->war && gameEnv->war->currentPhase() == WarPhase::Battle; }

    const GameParts* neighbours = nullptr;
};

WarMap warMap;

}  // namespace

void wireWarMap(GameParts& parts) {
    warMap.neighbours = &parts;
    parts.war = &warMap;
    installWarScene(nullptr);
}
