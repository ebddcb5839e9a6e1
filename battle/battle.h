#pragma once
// CBattle: the side-view fight scene. One exchange of blows plays in it: the
// striker hits its targets one strike sequence per target, a target may
// answer with a counter, partners may join, and at the end control goes back
// to the war map. The scene is one object for the whole run; the war scene
// makes it, calls start, then update every frame of its fight phase, draw in
// place of the map, and the top-level scene draws drawOverlay above the
// effects.
#include <array>
#include <functional>
#include <vector>

#include "bindings/battler_natives.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "shell/moving_object.h"
#include "units/exchange_answer.h"

class CChara;

// What the fight asks of the war scene and the game around it. The game
// implements it over CWar, the effect manager and the sound; tests fake it.
class FightWar {
public:
    virtual ~FightWar() = default;

    // The fight is over; quick: it was shown on the map only.
    virtual void onBattleEnd(bool quick) = 0;
    virtual void focusUnit(CChara* unit, int frames) = 0;
    virtual bool isFastForward() const = 0;
    // A player unit has just fallen in the fight.
    virtual void recordFallenUnit(CChara* unit) = 0;
    // Every unit of the war map, of all sides.
    virtual std::vector<CChara*> units() const = 0;
    // map.csv "horizon" of the current map.
    virtual int horizon() const = 0;
    // The map plays its companion track during fights (map.csv "feifbgm" 1,
    // unless the boss battle runs with a boss track of its own).
    virtual bool fightUsesCompanionTrack() const = 0;
    virtual void crossFadeToCompanion() = 0;
    virtual void requestRepeatTurn() = 0;
    virtual void requestTurnEnd() = 0;
    // A knocked-back unit may be pushed onto the cell: nobody stands there
    // and its terrain can be entered.
    virtual bool canKnockBackInto(int x, int y) const = 0;
    // 0 normal, 1 hard.
    virtual int difficulty() const = 0;
    // Adds the item to the party with its toast.
    virtual void obtainItem(int itemId) = 0;
    virtual void startEffect(const Zorel::String& name, int x, int y, int tx, int ty, int value, bool mirror) = 0;
    virtual bool effectsRunning() const = 0;
    virtual void playSe(int n) = 0;
    // A random voice of the category of the voice set, after the delay.
    virtual void playVoice(int voiceSet, const Zorel::String& category, int delayFrames) = 0;
};

// The three supporting units a fight starts with; each may be null.
struct FightSupport {
    CChara* partner = nullptr;          // the coupling partner (slot 2)
    CChara* couplingCounter = nullptr;  // the coupling-counter unit (slot 3)
    CChara* assist = nullptr;           // the assisting unit (slot 4)
};

enum class ExchangePhase : int {
    Opening = 0,
    Approach = 1,
    Strike = 2,
    Impact = 3,
    Resolve = 4,
    Guard = 5,
    AssistSwing = 6,
    AssistHit = 7,
    Aftermath = 8,
    Finish = 9,
    CounterStart = 12,
    NextTarget = 13,
    Closing = 14,
};

constexpr int fighterSlotCount = 5;

// The kill reward table; entries 11..15 are item 0.
extern const std::array<int, 16> fightRewardItems;

// Direction 0 adds n to x, 1 to y, 2 takes n from x, 3 from y.
void stepDirection(int& x, int& y, int n, int direction);

class CBattle : public CObject<GameEnv>, public BattlerNativeFight {
public:
    // Loads the scene's pictures and reseeds its random generator from the
    // millisecond timer. The war interface is not owned.
    explicit CBattle(FightWar* war);
    ~CBattle() override;
    CBattle(const CBattle&) = delete;
    CBattle& operator=(const CBattle&) = delete;

    void setWar(FightWar* w) { war = w; }
    // Sets up one strike sequence (a fresh exchange unless isCounter).
    void start(CChara* striker, std::vector<CChara*> targets, const FightSupport* support, int skillNo,
               const ExchangeAnswer& answer);
    void setBackgroundBase(const Zorel::String& name);
    void setBackground(const Zorel::String& name);
    void setPhase(int n) { phase = n; }
    void update() override;
    void draw() override;
    void drawOverlay();
    void runAfterEffects();
    // The HP the unit window of side slot 0 or 1 shows: during the wait
    // after a hit the target's HP rolls down from its value before it.
    int shownHp(int slot) const;
    // Drops a running exchange without finishing it (its units are gone).
    void stop();

    static bool usesLongMotion(const CChara* striker, const CChara* target, int skillNo);
    void applyDeathDamage(CChara* survivor, CChara* fallen, int hpBefore);
    // The fight slot (0..4) holding the unit, -1 none.
    int slotOf(const CChara* unit) const;

    // BattlerNativeFight
    bool hasActor(int slot) const override;
    void setActorPosition(int slot, float x, float y) override;
    void addActorMove(int slot, const Zorel::String& moves, int frames, Zorel::EaseFunction ease) override;
    float actorX(int slot) const override;
    void setActorMotion(int slot, int image) override;
    void setActorMirrored(int slot, bool mirrored) override;
    void playActorVoice(int slot, const Zorel::String& category) override;
    bool isSkillStrike() const override { return useSkill; }
    bool isLongWeaponStrike() const override { return longWeapon; }
    bool isCouplingPlayer() const override;
    void flash() override { flashCount = 8; }

    Zorel::Sprite backgroundBase;
    Zorel::Sprite background;
    std::array<Zorel::Sprite, 3> horizons;
    Zorel::Sprite skillBanner;
    Zorel::Sprite cutinBack;
    std::array<Zorel::Sprite, 2> cutinPictures;
    Zorel::Sprite stage;
    int wipeMask = -1;
    int sideShadow = -1;
    Zorel::Sprite black;
    int phase = 0;
    int totalFrames = 0;
    int sequenceFrames = 0;
    int endTimer = 0;
    int waitTimer = 0;
    int damage = 0;
    int flashCount = 0;
    int hitsLeft = 0;
    int hitsTotal = 0;
    bool firstCritical = false;
    bool critical = false;
    int targetHpBefore = 0;
    int attackerHpBefore = 0;
    int cutinType = 0;
    std::array<CChara*, fighterSlotCount> fighters{};
    bool longWeapon = false;
    bool useSkill = false;
    std::vector<CChara*> targets;
    bool isCounter = false;
    int skill = -1;
    int attackerIndex = 0;
    int targetIndex = 0;
    int counterSkill = -1;
    bool noCounter = false;
    bool multiTarget = false;
    bool quick = false;
    CMovingObject shake;
    bool assistDone = false;
    bool followUp = false;
    std::vector<std::function<void()>> afterEffects;
    bool active = false;
    int counterBannerTimer = 0;
    Zorel::RandomGen random;

private:
    CChara* striker() const { return fighters[static_cast<size_t>(attackerIndex)]; }
    CChara* target() const { return fighters[static_cast<size_t>(1 - attackerIndex)]; }
    bool actorBusy(int slot) const;
    void playVoice(int voiceSet, const Zorel::String& category, int delayFrames);
    void endFight();
    void updateOpening();
    void updateApproach();
    void updateStrike();
    void updateImpact();
    void updateResolve();
    void updateGuard();
    void updateAssistSwing();
    void updateAssistHit();
    void updateAftermath();
    void updateFinish();
    void updateClosing();
    void updateCounterStart();
    void updateNextTarget();
    void aftermathSettle();
    void giveKillRewards(CChara* a, CChara* t);
    void goNextTarget();
    void endCountdown();
    void drawSkillPlate(int plateY, int textY);
    void drawCutinLayer();
    void drawCutinBand(int pass);
    void drawCutinPanels();
    void loadCutins(CChara* unit);
    // The steps of start, in the order it runs them.
    void fillSlots(CChara* strikerUnit, std::vector<CChara*> targetList, const FightSupport* support);
    void placeActors(int skillNo, bool counterSequence);
    void clearOrCopyStates();
    void resetSequenceValues(int skillNo, const ExchangeAnswer& answer);
    void chooseQuickDisplay();
    void checkPreemptiveAnswer();
    void chooseCutin();
    void clearSequenceEffects();
    void payForSequence(CChara* payer);

    FightWar* war;
};
