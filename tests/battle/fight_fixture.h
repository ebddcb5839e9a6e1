/*
 * Runs a real CBattle without a window or sound and lets a test steer it frame by frame. The fight
 * asks its questions of RecordingWar, whose public fields a test sets beforehand to choose the
 * answers and reads afterwards to see the calls in order. FightTest ties the parts together: SetUp
 * starts the kit before it builds the battle, unit() enters a unit into both the battle fixture's
 * scene and the war, and run() steps the fight. TearDown takes things apart while whatever they
 * depend on still exists.
 */
#pragma once
// The fight scene against a recording war: units of the battle fixture
// tables, a headless kit for the scene's pictures, and a war that answers
// with plain values and writes down what the fight asked of it.
#include <memory>
#include <string>
#include <vector>

#include "database/name_tables.h"
#include "battle/battle.h"
#include "battle_fixture.h"
#include "engine/game_services.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"

struct RecordingWar : FightWar {
    void onBattleEnd(bool quick) override { ends.push_back(quick); }
    void focusUnit(CChara*, int) override {}
    bool isFastForward() const override { return fastForward; }
    void recordFallenUnit(CChara* unit) override { fallen.push_back(unit); }
    std::vector<CChara*> units() const override { return all; }
    int horizon() const override { return horizonValue; }
    bool fightUsesCompanionTrack() const override { return companionTrack; }
    void crossFadeToCompanion() override { ++crossFades; }
    void requestRepeatTurn() override { ++repeatTurnRequests; }
    void requestTurnEnd() override { ++turnEndRequests; }
    // One switch answers for every tile, so a test opens or closes knock-back as a whole.
    bool canKnockBackInto(int, int) const override { return knockBackOpen; }
    int difficulty() const override { return difficultyValue; }
    void obtainItem(int itemId) override { items.push_back(itemId); }
    void startEffect(const Zorel::String& name, int, int, int, int, int value, bool) override {
        // Name and value are pushed together, so the same index in both lists belongs to one
        // effect; voices and voiceDelays are paired in the same way.
        effects.push_back(name);
        effectValues.push_back(value);
    }
    bool effectsRunning() const override { return false; }
    void playSe(int n) override { sounds.push_back(n); }
    void playVoice(int, const Zorel::String& category, int delay) override {
        voices.push_back(category);
        voiceDelays.push_back(delay);
    }

    // One entry per finished fight, holding its quick flag, so the size also counts how often the
    // end was reported.
    std::vector<bool> ends;
    std::vector<int> voiceDelays;   // beside voices
    std::vector<int> effectValues;  // beside effects
    bool fastForward = false;
    bool companionTrack = false;
    int crossFades = 0;
    std::vector<CChara*> fallen;
    std::vector<CChara*> all;
    std::vector<int> items;
    std::vector<std::string> effects;
    std::vector<std::string> voices;
    std::vector<int> sounds;
    int repeatTurnRequests = 0;
    int turnEndRequests = 0;
    bool knockBackOpen = false;
    int horizonValue = 0;
    int difficultyValue = 0;
};

class FightTest : public BattleTest {
protected:
    // The base class loads the tables first and the kit must be running before the battle is
    // built.
    void SetUp() override {
        BattleTest::SetUp();
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
        // These settings are global to the process, so both SetUp and TearDown put them to 0 and
        // no test inherits another's choice.
        for (const char* key : {"animeOff", "cutinOff"}) Zorel::gameServices().setting(key) = 0;
        battle = std::make_unique<CBattle>(&war);
        // As the game does: actors find their slot in this fight.
        CBattler::slotLookup = [this](const CChara* unit) { return battle->slotOf(unit); };
    }
    // The lookup captures this fixture and goes first. The battle then goes before the units it
    // points to, and before the kit shuts down.
    void TearDown() override {
        CBattler::slotLookup = nullptr;
        battle.reset();
        units.clear();
        for (const char* key : {"animeOff", "cutinOff"}) Zorel::gameServices().setting(key) = 0;
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        platform::ShutdownKit();
        BattleTest::TearDown();
    }
    // Units are held by unique_ptr, so references and pointers handed out stay valid when the
    // vector grows.
    CChara& unit(int chara, int x, int y, int side, int hp = 5000) {
        units.push_back(std::make_unique<CChara>(chara, 30, x, y, side));
        CChara& u = *units.back();
        u.setHp(hp);
        scene.units.push_back(&u);
        war.all.push_back(&u);
        return u;
    }
    // Writes the ability total itself, with no need for an item or skill that grants it.
    static void setAbility(CChara& u, const char* name, int value) {
        u.abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) battle->update();
    }

    // Declared before battle, which keeps its address, so the war is destroyed after it.
    RecordingWar war;
    std::unique_ptr<CBattle> battle;
    std::vector<std::unique_ptr<CChara>> units;
};
