// What a fight on the war map asks of the map and the party, through the
// game's wiring: Sayuri's normal attack on the soldier of the demo's first
// stage, played by the real fight scene from the player's phase to its end,
// with the soldier prepared so that the fight asks one thing of the map: an
// item it carries goes to the party when it falls, a blow that knocks it into
// the air pushes it one cell back where that cell is free, a hit on a unit
// that ends the turn when hurt refreshes the party's units, and a skill that
// repeats the turn gives the party its turn again.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "battle/skill.h"
#include "database/items.h"
#include "database/skills.h"
#include "database/name_tables.h"
#include "game_loop_run.h"
#include "story/player.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/item_object.h"

namespace {

class FightWiringRun : public gamerun::UpdateOnlyRun {
protected:
    void SetUp() override {
        UpdateOnlyRun::SetUp();
        if (HasFatalFailure()) return;
        gamerun::newParty(wiring.parts, {0, 1});
        openFirstStageToPlayer();
        if (HasFatalFailure()) return;
        sayuri = war().firstUnitOfChara(getCharaId("Sayuri"));
        hyakka = war().firstUnitOfChara(getCharaId("Hyakka"));
        guard = war().firstUnitOfChara(getCharaId("Soldier1"));
        ASSERT_TRUE(sayuri && hyakka && guard);
    }
    CWar& war() { return *gameEnv->war; }

    static void placeAt(CChara& unit, int x, int y) {
        unit.x = static_cast<float>(x * 64);
        unit.y = static_cast<float>(y * 64);
    }
    // Sayuri strikes the soldier from the cell left of it (with the coupling
    // partner, if any), as the map starts a fight, without a counter; frames
    // until the fight is over.
    void strike(int skill = -1, CChara* partner = nullptr) {
        war().activeUnit = sayuri;
        war().targetUnit = guard;
        war().fight().start(sayuri, {guard}, partner, nullptr, nullptr, skill, {.noCounter = true});
        war().setPhase(WarPhase::Battle);
        ASSERT_TRUE(runUntil(
            [&] {
                const WarPhase phase = war().currentPhase();
                return phase == WarPhase::PlayerIdle || phase == WarPhase::Victory;
            },
            3000))
            << "the fight never ended";
    }
    // Enough HP that no blow of Sayuri's can fell it.
    static void sturdy(CChara& unit) {
        unit.abilityTotals[static_cast<size_t>(getAbilityId("HPUp"))] = 2000;
        unit.hp = unit.maxHp();
    }
    int held(int item) const {
        int n = 0;
        for (const auto& bag : gameEnv->player->bags)
            for (const ItemObject& object : bag) n += object.itemId == item ? 1 : 0;
        return n;
    }

    CChara* sayuri = nullptr;
    CChara* hyakka = nullptr;
    CChara* guard = nullptr;
};

TEST_F(FightWiringRun, TheItemAFallenEnemyCarriedGoesToTheParty) {
    const int item = getItemId("Tintuzai");
    const int before = held(item);
    placeAt(*sayuri, guard->tileX() - 1, guard->tileY());
    guard->hp = 1;
    guard->addState(getStateId("HaveItem"), 3, item);
    strike();
    EXPECT_EQ(war().firstUnitOfChara(getCharaId("Soldier1")), nullptr) << "fallen";
    EXPECT_EQ(held(item), before + 1);
}

// The soldier, knocked into the air, lands one cell further from Sayuri when
// that cell is free; with Hyakka standing there it stays where it was.
TEST_F(FightWiringRun, AUnitKnockedIntoTheAirLandsOnTheFreeCellBehindIt) {
    const int gx = guard->tileX(), gy = guard->tileY();
    placeAt(*sayuri, gx - 1, gy);
    sturdy(*guard);
    guard->addState(getStateId("AirKnock"), 2, 0);
    strike();
    run(60);
    EXPECT_GT(guard->hp, 0);
    EXPECT_EQ(guard->tileX(), gx + 1);
    EXPECT_EQ(guard->tileY(), gy);
}

TEST_F(FightWiringRun, AUnitKnockedIntoTheAirStaysWhenTheCellBehindIsTaken) {
    const int gx = guard->tileX(), gy = guard->tileY();
    placeAt(*sayuri, gx - 1, gy);
    placeAt(*hyakka, gx + 1, gy);
    sturdy(*guard);
    guard->addState(getStateId("AirKnock"), 2, 0);
    strike();
    run(60);
    EXPECT_GT(guard->hp, 0);
    EXPECT_EQ(guard->tileX(), gx);
    EXPECT_EQ(hyakka->tileX(), gx + 1);
}

// A hurt unit that ends the turn when hit: once the fight is over the map
// refreshes the party's units that have not acted (their last skill is
// forgotten).
TEST_F(FightWiringRun, AHitOnAUnitThatEndsTheTurnRefreshesTheParty) {
    placeAt(*sayuri, guard->tileX() - 1, guard->tileY());
    sturdy(*guard);
    guard->abilityTotals[static_cast<size_t>(getAbilityId("RevDamTurnEnd"))] = 1;
    hyakka->setLastSkill(5);
    ASSERT_EQ(hyakka->lastSkill, 5);
    strike();
    EXPECT_EQ(hyakka->lastSkill, -1);
}

// A fight on a copy of the demo whose skill table has one row more (a skill
// number the demo does not use). The skill's records outlive a game in the
// process: they are built again from the table, with and after the test.
class AddedSkillRun : public FightWiringRun {
protected:
    AddedSkillRun(int skill, const char* row) : addedSkill(skill), addedRow(row) {}
    void prepare() override {
        std::ofstream("data/db/skill.csv", std::ios::binary | std::ios::app) << addedSkill << addedRow << "\n";
        forgetAddedSkill();
    }
    void TearDown() override {
        FightWiringRun::TearDown();
        forgetAddedSkill();
    }
    void forgetAddedSkill() const {
        CSkill::records().erase(addedSkill);
        skillEffectRecords().erase(addedSkill);
    }
    const int addedSkill;
    const char* const addedRow;  // the columns after "no"
};

// A skill of Sayuri's that gives the party its turn again: after the fight
// every unit may act again and the turn starts over without counting up.
class RepeatTurnRun : public AddedSkillRun {
protected:
    static constexpr int againSkill = 3;
    RepeatTurnRun()
        : AddedSkillRun(againSkill,
                        ",Again,Attack,Enemy,None,100,0,1,1,1,0,0,,0,Crash,attack,,,0,,RepeatTurn,0,Sayuri,again,0") {}
};

TEST_F(RepeatTurnRun, ASkillThatRepeatsTheTurnGivesThePartyItsTurnAgain) {
    placeAt(*sayuri, guard->tileX() - 1, guard->tileY());
    sturdy(*guard);
    sayuri->attacked = true;
    hyakka->done = true;
    strike(againSkill);
    EXPECT_EQ(war().currentPhase(), WarPhase::PlayerIdle);
    EXPECT_EQ(war().getTurn(), 1) << "the same turn again";
    EXPECT_FALSE(hyakka->done);
    EXPECT_FALSE(sayuri->done);
    EXPECT_FALSE(sayuri->attacked);
}

// Sayuri's coupling skill with Hyakka, as a copy whose "voice2" is empty:
// the fight asks no voice of Hyakka, so no error about a voice without a
// name is written.
class EmptyPartnerVoiceRun : public AddedSkillRun {
protected:
    static constexpr int quietCouple = 4;
    EmptyPartnerVoiceRun()
        : AddedSkillRun(quietCouple,
                        ",Quiet,Attack,Enemy,None,300,0,1,1,1,0,0,Hyakka,1,Crash,slash,skill1,,6,,,4,Sayuri,quiet,4") {}
};

TEST_F(EmptyPartnerVoiceRun, APartnerWithoutAVoiceIsNotAskedForOne) {
    placeAt(*sayuri, guard->tileX() - 1, guard->tileY());
    placeAt(*hyakka, guard->tileX(), guard->tileY() - 1);
    sturdy(*guard);
    const int hp = guard->hp;
    testing::internal::CaptureStdout();
    strike(quietCouple, hyakka);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_LT(guard->hp, hp) << "the coupling strike did not hit";
    EXPECT_EQ(log.find("異常なボイスを選択"), std::string::npos) << log;
}

}  // namespace
