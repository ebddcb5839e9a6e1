// The fight scene: each war scene owns one (its WarFight), which reaches the
// war map, the effects and the sound through FightWar; the battler natives
// act on the fight of the running war scene; the battle actors' motion
// scripts load with the game; the overlay is drawn over the war map.
//
// A talk's scripted fight ("＠バトル") plays on the same fight scene, driven
// by the talk (TalkFight) and started by the talk's war-map commands
// (CampaignFight). Such a fight was not started by the war map: its end is
// not the end of a war-map action, so it reports nothing to the map; it only
// fades the map's music back from the fight's companion track.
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

class WarFightScene;
// The fight scene that the fight part made for the war scene; it forgets
// itself (and the actors' slot lookup) when the war scene deletes it.
WarFightScene* madeScene = nullptr;

class WarFightScene final : public WarFight, public FightWar {
public:
    explicit WarFightScene(const GameParts* parts) : parts(parts), battle(this) {}
    ~WarFightScene() override {
        if (madeScene == this) {
            madeScene = nullptr;
            CBattler::slotLookup = nullptr;
        }
    }
    WarFightScene(const WarFightScene&) = delete;
    WarFightScene& operator=(const WarFightScene&) = delete;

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
    // A frame of a talk's fight. The talk drives it only while it is active
    // and covers its end with a veil of its own, so the fight ends for the
    // talk when it turns inactive: the music then fades back from the map's
    // fight companion, as the end of a fight on the map fades it back.
    void updateForTalk() {
        const bool wasActive = battle.active;
        battle.update();
        if (scripted && wasActive && !battle.active && !battle.quick && fightUsesCompanionTrack())
            parts->music->crossFadePair(false);
    }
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
        return w ? gameDatabase().map.get(w->map().mapNumber(), "horizon").toInt() : 0;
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

// The fight scene of the running war scene.
WarFightScene* runningScene() {
    CWar* war = gameEnv ? gameEnv->war : nullptr;
    return war && madeScene && &war->fight() == madeScene ? madeScene : nullptr;
}

// Its fight, for the battler natives.
BattlerNativeFight* runningFight() {
    WarFightScene* scene = runningScene();
    return scene ? &scene->battle : nullptr;
}

// The part serves the talk (TalkFight: the talk updates and draws a fight it
// started) and the talk's war-map commands (CampaignFight) too.
class Fight final : public FightPart, public TalkFight, public CampaignFight {
public:
    // The battler natives act on the fight of the running war scene.
    explicit Fight(const GameParts& parts) : parts(parts) { setBattlerFightLookup(runningFight); }
    void loadBattlerScripts() override { CBattler::loadScripts(); }
    void clearBattlerScriptCache() override { CBattler::clearScripts(); }
    void drawOverlay() override {
        if (WarFightScene* scene = runningScene()) scene->battle.drawOverlay();
    }
    std::unique_ptr<WarFight> createFight() override {
        auto scene = std::make_unique<WarFightScene>(&parts);
        madeScene = scene.get();
        // Actors find their slot in the newest fight scene.
        CBattler::slotLookup = [fight = &scene->battle](const CChara* unit) { return fight->slotOf(unit); };
        return scene;
    }

    // ---- TalkFight -----------------------------------------------------------------------
    bool active() override { return fightActive(); }
    void update() override {
        if (WarFightScene* scene = runningScene()) scene->updateForTalk();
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

private:
    static bool fightActive() {
        WarFightScene* scene = runningScene();
        return scene && scene->battle.active;
    }

    const GameParts& parts;
};

}  // namespace

FightFaces makeFightPart(const GameParts& neighbours) {
    auto fight = std::make_unique<Fight>(neighbours);
    FightFaces faces;
    faces.talk = fight.get();
    faces.campaign = fight.get();
    faces.part = std::move(fight);
    return faces;
}
