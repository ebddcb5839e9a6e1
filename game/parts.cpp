#include "game/parts.h"

#include "battle/skill.h"
#include "bindings/effect.h"
#include "bindings/natives.h"
#include "shell/game_env.h"
#include "shell/seams.h"
#include "shell/toast.h"
#include "story/player.h"
#include "shell/menu.h"
#include "tactical/terrain.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/unit_effects.h"

namespace {

// The effect manager, the native groups and the effect viewer.
class BindingsPart : public Zorel::BindingsSeam {
public:
    Zorel::psl::BindHook scriptNatives() override { return registerScriptNatives; }
    CEffect* createEffect() override {
        auto* effect = new CEffect;
        effect->init();
        return effect;
    }
    void deleteEffect(CEffect* effect) override { delete effect; }
    void update() override {
        if (gameEnv->effect) gameEnv->effect->update();
    }
    void draw() override {
        if (gameEnv->effect) gameEnv->effect->draw();
    }
    void clearDrawPasses() override {
        if (gameEnv->effect) gameEnv->effect->layeredDraw = false;
    }
    void updateViewer(bool reloadPushed) override {
        if (!gameEnv->effect) return;
        if (reloadPushed) {
            gameEnv->effect->init();
            gameEnv->effect->loadViewer();
        }
        gameEnv->effect->updateViewer();
    }
    void drawViewer() override {
        if (gameEnv->effect) gameEnv->effect->drawViewer();
    }
};

BindingsPart bindingsPart;

// The chara data table, the pictures every unit shares, and the effects the
// unit rules start through the effect manager.
class UnitsPart : public Zorel::UnitsSeam {
public:
    void buildCharaTable() override {
        CChara::buildCharaTable();
        setUnitEffectStarter([](const Zorel::String& name, int x, int y, int targetX, int targetY) {
            if (gameEnv->effect) gameEnv->effect->start(name, x, y, targetX, targetY, 0, false);
        });
    }
    void loadSharedImages() override { CChara::loadSharedImages(); }
};

UnitsPart unitsPart;

// The party: the units' stock while it lives, its notices shown as toasts.
class StoryPart : public Zorel::StorySeam {
public:
    CPlayer* createPlayer() override {
        auto* player = new CPlayer;
        player->toastSink = [](const Zorel::String& text, int kind) { CToast::add(text, kind); };
        setPartyStock(player);
        return player;
    }
    void deletePlayer(CPlayer* player) override {
        setPartyStock(nullptr);
        delete player;
    }
};

StoryPart storyPart;

// The war scene's view of the campaign: the party's difficulty; the party
// and the scenario number come through the installed party and services.
class PartyCampaign : public WarCampaign {
public:
    int difficulty() const override { return gameEnv->player ? gameEnv->player->getDifficulty() : 0; }
};

PartyCampaign partyCampaign;

// The terrain table and the war scene.
class TacticalPart : public Zorel::TacticalSeam {
public:
    void loadTerrainTable() override { ::loadTerrainTable(); }
    CWar* createWar() override {
        auto* war = new CWar;
        WarServiceSet services;
        services.campaign = &partyCampaign;
        war->setServices(services);
        return war;
    }
    void deleteWar(CWar* war) override { delete war; }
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
    bool inBattle() override { return gameEnv->war && gameEnv->war->currentPhase() == WarPhase::Battle; }
    int unitCount() override { return gameEnv->war ? gameEnv->war->unitCount() : 0; }
    Zorel::UnitReading unit(int index) override {
        CWar* war = gameEnv->war;
        if (!war || index < 0 || index >= war->unitCount()) return {};
        CChara* chara = war->unitAt(index);
        return {chara->charaId, chara->hp, chara->maxHp()};
    }
};

TacticalPart tacticalPart;

// The skill records, icons and detail windows; the list menu shows them.
class BattlePart : public Zorel::BattleSeam {
public:
    CSkill* createSkill() override {
        auto* skill = new CSkill;
        installSkillMenuView(skill);
        return skill;
    }
    void deleteSkill(CSkill* skill) override {
        installSkillMenuView(nullptr);
        delete skill;
    }
};

BattlePart battlePart;

}  // namespace

// Every part not built yet keeps the shell's stand-in.
void installGameParts() {
    Zorel::GameSeams parts{};
    parts.bindings = &bindingsPart;
    parts.units = &unitsPart;
    parts.tactical = &tacticalPart;
    parts.battle = &battlePart;
    parts.story = &storyPart;
    Zorel::installSeams(parts);
}
