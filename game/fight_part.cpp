// The fight scene: each war scene owns one (its WarFight), which reaches the
// war map, the effects and the sound through FightWar; the battler natives
// act on the fight of the running war scene; the battle actors' motion
// scripts load with the game; the overlay is drawn over the war map.
//
// A talk's scripted fight ("＠バトル") plays on the same fight scene, driven
// by the talk (TalkFight) and started by the talk's war-map commands
// (CampaignFight). Such a fight was not started by the war map: its end is
// not the end of a war-map action, so it reports nothing to the map.
#include "battle/battle.h"
#include "bindings/battler_natives.h"
#include "bindings/effect.h"
#include "database/database.h"
#include "engine/sound_playback.h"
#include "game/wiring.h"
#include "shell/game_env.h"
#include "story/campaign_links.h"
#include "story/talk_services.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/item_object.h"
#include "units/party_stock.h"

namespace {

constexpr int blockedStepCost = 99;

class WarFightScene final : public WarFight, public FightWar {
public:
    explicit WarFightScene(const GameParts* parts) : parts(parts), battle(this) {}

    // ---- WarFight: what the war map asks of its fight --------------------------------------
    void start(CChara* attacker, const std::vector<CChara*>& targets, CChara* partner, CChara* couplingCounter,
               CChara* assist, int skill, const ExchangeAnswer& answer) override {
        scripted = false;
        FightSupport support{partner, couplingCounter, assist};
        battle.start(attacker, targets, &support, skill, answer);
    }
    // A talk's fight: a normal attack without partners.
    void startScripted(CChara* attacker, CChara* target) {
        scripted = true;
        FightSupport none;
        battle.start(attacker, {target}, &none, -1, {});
    }
    void setBackBase(const Zorel::String& name) override { battle.setBackgroundBase(name); }
    void setBackground(const Zorel::String& name) override { battle.setBackground(name); }
    int targetCount() const override { return static_cast<int>(battle.targets.size()); }
    // Every count of an exchange is set by its start.
    void resetExchange() override {}
    void stop() override {
        battle.stop();
        scripted = false;
    }
    void update() override { battle.update(); }
    void draw() override { battle.draw(); }
    bool coversScreen() const override { return battle.active && battle.totalFrames > 0 && !battle.quick; }

    // ---- FightWar: what the fight asks of the war map and the game ---------------------------
    void onBattleEnd(bool quick) override {
        const bool fromTalk = scripted;
        scripted = false;
        if (fromTalk) return;
        if (CWar* w = war()) w->onBattleEnd(quick);
    }
    void focusUnit(CChara* unit, int frames) override {
        if (CWar* w = war()) w->focusUnit(unit, frames, false);
    }
    bool isFastForward() const override {
        CWar* w = war();
        return w && w->isFastForward();
    }
    void recordFallenUnit(CChara* unit) override {
        if (CWar* w = war()) w->recordFallenUnit(unit);
    }
    std::vector<CChara*> units() const override {
        CWar* w = war();
        return w ? w->units : std::vector<CChara*>{};
    }
    int horizon() const override {
        CWar* w = war();
        return w ? gameDatabase.map.get(w->map().mapNumber(), "horizon").toInt() : 0;
    }
    bool fightUsesCompanionTrack() const override {
        CWar* w = war();
        return w && w->usesFeifBgm() && !w->bossMusicHolds();
    }
    void crossFadeToCompanion() override {
        if (parts && parts->music) parts->music->crossFadePair(true);
    }
    void requestRepeatTurn() override {
        if (CWar* w = war()) w->turnRestartRequest = true;
    }
    void requestTurnEnd() override {
        if (CWar* w = war()) w->playerRefreshRequest = true;
    }
    bool canKnockBackInto(int x, int y) const override {
        CWar* w = war();
        return w && !w->unitAtCell(x, y) && w->grid().stepCost(x, y) < blockedStepCost;
    }
    int difficulty() const override { return parts && parts->party ? parts->party->difficulty() : 0; }
    void obtainItem(int itemId) override { partyStock().obtainItem(ItemObject(itemId, 0, 0, 0, 0, false), true); }
    void startEffect(const Zorel::String& name, int x, int y, int tx, int ty, int value, bool mirror) override {
        if (CEffect* effect = Zorel::effectManager()) effect->start(name, x, y, tx, ty, value, mirror);
    }
    bool effectsRunning() const override {
        CEffect* effect = Zorel::effectManager();
        return effect && effect->isRunning();
    }
    void playSe(int n) override { Zorel::playSe(n); }
    void playVoice(int voiceSet, const Zorel::String& category, int delayFrames) override {
        Zorel::playSeDelayed(Zorel::getVoice(category, voiceSet, -1), delayFrames);
    }

    // The war scene that owns this fight.
    CWar* war() const {
        CWar* w = gameEnv ? gameEnv->war : nullptr;
        return w && &w->fight() == this ? w : nullptr;
    }

    const GameParts* parts;
    CBattle battle;
    bool scripted = false;
};

// The fight of the running war scene, for the battler natives.
BattlerNativeFight* runningFight() {
    CWar* war = gameEnv ? gameEnv->war : nullptr;
    if (!war) return nullptr;
    auto* scene = dynamic_cast<WarFightScene*>(&war->fight());
    return scene ? &scene->battle : nullptr;
}

WarFightScene* runningScene() {
    CWar* war = gameEnv ? gameEnv->war : nullptr;
    return war ? dynamic_cast<WarFightScene*>(&war->fight()) : nullptr;
}

// The part serves the talk (TalkFight: the talk updates and draws a fight it
// started) and the talk's war-map commands (CampaignFight) too.
class Fight final : public FightPart, public TalkFight, public CampaignFight {
public:
    void loadBattlerScripts() override { CBattler::loadScripts(); }
    void clearBattlerScriptCache() override { CBattler::clearScripts(); }
    void drawOverlay() override {
        CWar* war = gameEnv ? gameEnv->war : nullptr;
        if (!war) return;
        if (auto* scene = dynamic_cast<WarFightScene*>(&war->fight())) scene->battle.drawOverlay();
    }
    std::unique_ptr<WarFight> createFight() override { return std::make_unique<WarFightScene>(parts); }

    // ---- TalkFight -----------------------------------------------------------------------
    bool active() override { return fightActive(); }
    void update() override {
        if (WarFightScene* scene = runningScene()) scene->battle.update();
    }
    void draw() override {
        if (WarFightScene* scene = runningScene()) {
            scene->battle.draw();
            scene->battle.drawOverlay();
        }
    }
    void initBattler(CChara& unit) override {
        if (unit.battler) unit.battler->init();
    }

    // ---- CampaignFight -------------------------------------------------------------------
    void start(CChara* attacker, CChara* target) override {
        if (WarFightScene* scene = runningScene()) scene->startScripted(attacker, target);
    }
    bool active() const override { return fightActive(); }
    void updateSpriteSize(CChara& unit) override {
        if (unit.battler) unit.battler->updateSpriteSize();
    }

    const GameParts* parts = nullptr;

private:
    static bool fightActive() {
        WarFightScene* scene = runningScene();
        return scene && scene->battle.active;
    }
};

Fight fight;

}  // namespace

void wireFight(GameParts& parts) {
    fight.parts = &parts;
    parts.fight = &fight;
    setBattlerFightLookup(runningFight);
}
