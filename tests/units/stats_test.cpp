/*
 * Checks the numbers a unit derives from its character record: base stats, maximum HP and MP, the
 * bonuses of the six battle stats, move points and the cost of water tiles. The fixture overwrites
 * one character record with flat stats, so an expected value is a plain sum of the terms a test
 * sets. Abilities and states are written directly into the unit's tables and take effect on the
 * next call, because the stat methods compute their result from the current data. Changing the
 * record while a unit exists therefore changes that unit too.
 */
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/unit_fixture.h"

namespace {

// A unit of a character whose growth records are set by the test: every
// stat grows from `base` with no growth, so base stats equal `base`.
class StatsTest : public UnitTest {
protected:
    static constexpr int testChara = 4000;

    void SetUp() override {
        UnitTest::SetUp();
        // The reference points into the shared character table, so the record is cleared first;
        // otherwise a value written by an earlier test would carry over.
        CharaData& data = getCharaData(testChara);
        data = CharaData();
        for (StatGrowth* growth :
             {&data.hp, &data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *growth = {10, 0, 0};
        data.hp = {100, 0, 0};
        data.move = 5;
    }

    CChara makeUnit(int side = 0) { return CChara(testChara, 1, 5, 5, side); }
    static int ability(const char* name) { return abilityIds[name]; }
    static int state(const char* name) { return stateIds[name]; }
    static void setAbility(CChara& unit, const char* name, int value) {
        unit.abilityTotals[static_cast<size_t>(ability(name))] = value;
    }
    // Fills the slot without addState, so guards, turn adjustments and side effects stay out of
    // the way. The slot takes the value before the turns.
    static void setState(CChara& unit, const char* name, int turns, int value) {
        unit.states[static_cast<size_t>(state(name))] = {value, turns};
    }
};

TEST_F(StatsTest, StatBonusesCountUpToFive) {
    CChara unit = makeUnit();
    // Only the upper end is limited: 7 counts as 5 and gives 15, while -2 counts in full and gives
    // 8.
    unit.statBonus[static_cast<size_t>(Stat::Atk)] = 7;
    EXPECT_EQ(unit.atk(), 15);
    unit.statBonus[static_cast<size_t>(Stat::Atk)] = -2;
    EXPECT_EQ(unit.atk(), 8);
}

TEST_F(StatsTest, MaxHpFollowsLevelDecreaseBonusAndAbility) {
    getCharaData(testChara).hp = {100, 250, 400};
    CChara unit(testChara, 30, 0, 0, 0);
    EXPECT_EQ(unit.maxHp(), 183);
    // A bonus of 9 is capped at 5, so the level 30 maximum becomes 183 + 5 + 3 = 191.
    unit.statBonus[0] = 9;
    setAbility(unit, "HPUp", 3);
    EXPECT_EQ(unit.maxHp(), 191);
    // The decrease applies to the grown part alone and stops at 1; the bonus and the ability are
    // added afterwards.
    setState(unit, "MaxHPDec", 2, 500);
    EXPECT_EQ(unit.maxHp(), 1 + 5 + 3) << "a decrease beyond the growth leaves 1 plus the bonuses";
    setState(unit, "MaxHPDec", 0, 500);
    EXPECT_EQ(unit.maxHp(), 191) << "a decrease that is not running does nothing";
    unit.statBonus[1] = 7;
    setAbility(unit, "MPUp", 3);
    EXPECT_EQ(unit.maxMp(), 10 + 5 + 3);
}

TEST_F(StatsTest, StatusCopyTakesTheCopiedUnitsBaseStatsWhileItLives) {
    CChara copier = makeUnit();
    getCharaData(charaIds["Hyakka"]);
    CChara model(charaIds["Hyakka"], 1, 6, 6, 1);
    // The pointer alone has no effect: copying also needs a running StatusCopy state and a model
    // with HP left, as the steps below show one at a time.
    copier.copiedUnit = &model;
    EXPECT_EQ(copier.atk(), 10) << "no StatusCopy state: own stats";
    setState(copier, "StatusCopy", 3, 0);
    EXPECT_EQ(copier.atk(), model.atk());
    EXPECT_EQ(copier.def(), model.def());
    EXPECT_EQ(copier.maxHp(), 100) << "HP stays the unit's own";
    model.hp = 0;
    EXPECT_EQ(copier.atk(), 10) << "a dead model gives the own stats back";
}

TEST_F(StatsTest, StatusCopyChainsAreFollowedAndLoopsEnd) {
    CChara a = makeUnit(), b = makeUnit(), c(charaIds["Hyakka"], 1, 0, 0, 1);
    for (CChara* unit : {&a, &b}) setState(*unit, "StatusCopy", 3, 0);
    // Here c neither copies nor has a model, so the chain a, b, c ends with its stats.
    a.copiedUnit = &b;
    b.copiedUnit = &c;
    EXPECT_EQ(a.atk(), c.atk()) << "a chain is followed to its end";

    // Now a and b copy each other. From a the walk reaches b and stops before returning to a, so
    // it yields b's 10 + 3 = 13; from b it stops at a, which has no bonus and yields 10.
    b.copiedUnit = &a;
    b.statBonus[static_cast<size_t>(Stat::Atk)] = 3;
    EXPECT_EQ(a.atk(), 13) << "a loop ends at the last unit reached before the repeat";
    EXPECT_EQ(b.atk(), 10);
}

TEST_F(StatsTest, CommonBonusAppliesAtHalfHpAndCountsFriends) {
    // An odd maximum tells an exact comparison from a rounded one: half of 101 is 50.5 and a
    // quarter is 25.25.
    getCharaData(testChara).hp = {101, 0, 0};
    CChara unit = makeUnit();
    setAbility(unit, "HalfAllUp", 5);
    unit.hp = 51;
    EXPECT_EQ(unit.commonBonus(), 0);
    unit.hp = 50;
    EXPECT_EQ(unit.commonBonus(), 5) << "50.5 >= 50";
    // The quarter bonus comes on top of the half bonus, so at 25 HP the sum is 5 + 7 = 12.
    setAbility(unit, "FewAllUp", 7);
    unit.hp = 26;
    EXPECT_EQ(unit.commonBonus(), 5) << "25.25 < 26";
    unit.hp = 25;
    EXPECT_EQ(unit.commonBonus(), 12) << "25.25 >= 25";
    // The existing unit picks up the new maximum at once, which allows the exact boundaries to be
    // tested on the same object.
    getCharaData(testChara).hp = {100, 0, 0};
    unit.hp = 50;
    EXPECT_EQ(unit.commonBonus(), 5) << "exactly half";
    unit.hp = 25;
    EXPECT_EQ(unit.commonBonus(), 12) << "exactly a quarter";
    setAbility(unit, "FewAllUp", 0);
    getCharaData(testChara).hp = {101, 0, 0};
    // 50 of 101 HP would qualify for HalfAllUp, so the 0 below is due to ForceHPMax alone.
    unit.hp = 50;
    setAbility(unit, "ForceHPMax", 1);
    EXPECT_EQ(unit.commonBonus(), 0) << "ForceHPMax counts HP as full";
    setAbility(unit, "ForceHPMax", 0);

    CChara f1 = makeUnit(), f2 = makeUnit(), f3 = makeUnit(), enemy = makeUnit(1);
    // A fallen friend still has to be counted, while the unit on side 1 must not be. The expected
    // 5 is HalfAllUp at 50 of 101 HP, and 12 comes from the friends.
    f3.hp = 0;
    scene.units = {&unit, &f1, &f2, &f3, &enemy};
    setAbility(unit, "FriendCountAllUp", 1);
    EXPECT_EQ(unit.commonBonus(), 5 + 12) << "three other party units, alive or not";
}

// A unit whose stats run to a billion (a stage may set any level): the
// half-HP test and the ATK share are taken without wrapping, and every bonus
// stays within the range of a grown stat, so a stat and its bonus still add
// up within an int.
TEST_F(StatsTest, FarStatsKeepTheirBonusesInRange) {
    CharaData& data = getCharaData(testChara);
    data.hp = {1000000000, 0, 0};
    data.atk = {1000000000, 0, 0};
    data.link = {1000000000, 0, 0};
    CChara unit = makeUnit();
    setAbility(unit, "HalfAllUp", 5);
    unit.hp = 1;
    EXPECT_EQ(unit.commonBonus(), 5) << "1 HP is below half of a billion";
    unit.hp = unit.maxHp();
    EXPECT_EQ(unit.commonBonus(), 0);

    // 300 % of ATK 1,000,000,000 is 3,000,000,000, more than an int holds, so the product has to
    // be limited to a billion before it is narrowed.
    setAbility(unit, "AllExt", 300);
    setAbility(unit, "LinkUpPower", 100);
    setAbility(unit, "LinkUpGuard", 100);
    EXPECT_EQ(unit.commonBonus(), 1000000000);
    for (int bonus :
         {unit.atkBonus(), unit.matkBonus(), unit.defBonus(), unit.mdefBonus(), unit.lukBonus(), unit.linkBonus()})
        EXPECT_EQ(bonus, 1000000000);
    // The largest stat plus the largest bonus is 2,000,000,000, still below the int maximum of
    // 2,147,483,647.
    EXPECT_EQ(unit.atk() + unit.atkBonus(), 2000000000);
    setAbility(unit, "AllExt", -300);
    EXPECT_EQ(unit.commonBonus(), -1000000000);
    EXPECT_EQ(unit.atk() + unit.atkBonus(), 0);
}

TEST_F(StatsTest, CommonBonusSumsItsTerms) {
    CChara unit = makeUnit();
    setAbility(unit, "AllUp", 2);
    setAbility(unit, "AllExt", 50);  // half of ATK 10
    setState(unit, "AllUp", 3, 4);
    setState(unit, "AllDown", 3, 1);
    EXPECT_EQ(unit.commonBonus(), 2 + 5 + 4 - 1);
    setAbility(unit, "IsStateAllUp", 3);
    EXPECT_EQ(unit.commonBonus(), 10);
    // Written directly into the slot: added through addState, Seal would rebuild the totals and
    // lose the abilities set above.
    setState(unit, "Seal", 1, 0);
    EXPECT_EQ(unit.commonBonus(), 13) << "any running ailment, in its last turn too";
}

TEST_F(StatsTest, LinkShareAndTheCommonBonusEnterTwice) {
    CChara unit = makeUnit();
    getCharaData(testChara).link = {150, 0, 0};
    // LINK 150 × 10 % gives a share of 15 to ATK, MATK and LUK; the defensive stats take theirs
    // from LinkUpGuard, which is not set.
    setAbility(unit, "LinkUpPower", 10);
    EXPECT_EQ(unit.atkBonus(), 15 + unit.weapon.value());
    EXPECT_EQ(unit.matkBonus(), 15);
    EXPECT_EQ(unit.lukBonus(), 15);
    EXPECT_EQ(unit.defBonus(), unit.armor.value()) << "LinkUpGuard 0: no share for DEF";
    EXPECT_EQ(unit.mdefBonus(), 0);

    // The common bonus first raises LINK from 150 to 160, which makes the share 16, and is then
    // added once more to the stat itself: 16 + 10 = 26.
    setAbility(unit, "AllUp", 10);
    EXPECT_EQ(unit.linkBonus(), 10);
    EXPECT_EQ(unit.matkBonus(), 16 + 10) << "LINK 160 × 10% plus the common bonus again";
}

TEST_F(StatsTest, BonusesAddSideTableStatesPartnersAndEquipment) {
    CChara unit = makeUnit(2);
    unit.weapon = ItemObject(itemIds["Joukyusouken"], 0, 0, 0, 0, false);  // value 16
    unit.armor = ItemObject(itemIds["Bandana"], 0, 0, 0, 0, false);        // value 5
    scene.sideBonusTable[static_cast<size_t>(SideStat::Atk)][2] = 3;
    scene.sideBonusTable[static_cast<size_t>(SideStat::Def)][2] = 4;
    // A large amount in the row of side 0 would show at once if the bonus of this side 2 unit read
    // the wrong column.
    scene.sideBonusTable[static_cast<size_t>(SideStat::Def)][0] = 50;
    setAbility(unit, "AtkUp", 2);
    setState(unit, "AtkUp", 3, 6);
    setState(unit, "AtkDown", 3, 1);
    unit.coupleBonus[0] = 7;
    // The terms are side table 3, ability 2, state 6, partner share 7 and weapon 16, less the down
    // state 1, which makes 33.
    EXPECT_EQ(unit.atkBonus(), 3 + 2 + 6 + 7 + 16 - 1);
    EXPECT_EQ(unit.defBonus(), 4 + 5);

    getCharaData(testChara).matk = {20, 0, 0};
    setState(unit, "AtkPlusMatk", 2, 50);
    setAbility(unit, "MatkPerAtkUp", 100);
    EXPECT_EQ(unit.atkBonus(), 33 + 10 + 20) << "half and all of base MATK 20";
    setState(unit, "AtkPlusMatk", 0, 50);
    EXPECT_EQ(unit.atkBonus(), 33 + 20) << "AtkPlusMatk counts only while it runs";
    // The percentage is taken of the base ATK 10, not of ATK with its bonus of 53.
    setState(unit, "MatkPlusAtk", 2, 30);
    EXPECT_EQ(unit.matkBonus(), 3) << "30 % of base ATK 10";
    setState(unit, "MatkDown", 3, 1);
    EXPECT_EQ(unit.matkBonus(), 2);
}

// Each bonus reads its own side row, ability, states and partner share: for
// the stat of place m (ATK 1 .. LINK 6) they are m, 2m, 4m, 8m and the down
// state 16m, so each bonus comes to -m.
TEST_F(StatsTest, EachBonusReadsItsOwnTerms) {
    CChara unit = makeUnit(2);
    struct Row {
        SideStat stat;
        const char* up;
        const char* down;
        // A pointer to member function lets one loop call six different bonus methods, so the
        // table rows and the checks cannot drift apart.
        int (CChara::*bonus)() const;
    };
    const Row rows[] = {
        {SideStat::Atk, "AtkUp", "AtkDown", &CChara::atkBonus},
        {SideStat::Matk, "MatkUp", "MatkDown", &CChara::matkBonus},
        {SideStat::Def, "DefUp", "DefDown", &CChara::defBonus},
        {SideStat::Mdef, "MdefUp", "MdefDown", &CChara::mdefBonus},
        {SideStat::Luk, "LukUp", "LukDown", &CChara::lukBonus},
        {SideStat::Link, "LinkUp", "LinkDown", &CChara::linkBonus},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const int m = static_cast<int>(i) + 1;
        scene.sideBonusTable[static_cast<size_t>(rows[i].stat)][2] = m;
        setAbility(unit, rows[i].up, 2 * m);
        setState(unit, rows[i].up, 3, 4 * m);
        // The partner shares are indexed in the order of the rows above, so reordering the rows
        // would break this line.
        unit.coupleBonus[i] = 8 * m;
        setState(unit, rows[i].down, 3, 16 * m);
    }
    // Only ATK and DEF contain equipment; it is subtracted so that the sum of the other terms
    // stays visible. For DEF, m is 3: 3 + 6 + 12 + 24 - 48 = -3.
    const int equipment[] = {unit.weapon.value(), 0, unit.armor.value(), 0, 0, 0};
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ((unit.*rows[i].bonus)() - equipment[i], -static_cast<int>(i) - 1) << rows[i].up;
    // Adds 100 to each bonus, turning -(i + 1) into 99 - i. No link share is set, so the higher
    // LINK does not leak into the others.
    setAbility(unit, "AllUp", 100);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ((unit.*rows[i].bonus)() - equipment[i], 99 - static_cast<int>(i))
            << "the common bonus, " << rows[i].up;
}

TEST_F(StatsTest, MoveBonusConditions) {
    CChara unit = makeUnit();
    unit.armor = ItemObject();
    EXPECT_EQ(unit.moveBonus(), 0);
    setAbility(unit, "HalfMoveUp", 1);
    EXPECT_EQ(unit.moveBonus(), 0) << "HalfMoveUp at full HP";
    setAbility(unit, "HalfMoveUp", 0);
    setAbility(unit, "MaxHPMoveUp", 1);
    EXPECT_EQ(unit.moveBonus(), 1);
    unit.hp = 50;
    EXPECT_EQ(unit.moveBonus(), 0);
    setAbility(unit, "HalfMoveUp", 1);
    setAbility(unit, "NoArmorHalfHPMoveUp", 1);
    // The value is a percentage of maximum HP: 50 % of 100 is 50, which the unit's 50 HP just
    // meets. With HalfMoveUp and NoArmorHalfHPMoveUp the sum is 3.
    setAbility(unit, "DecHPMoveUp", 50);
    EXPECT_EQ(unit.moveBonus(), 3);
    unit.armor = ItemObject(itemIds["Bandana"], 0, 0, 0, 0, false);
    EXPECT_EQ(unit.moveBonus(), 2) << "NoArmorHalfHPMoveUp wants no armour";
    unit.armor = ItemObject();
    setAbility(unit, "DecHPMoveUp", 40);
    EXPECT_EQ(unit.moveBonus(), 2) << "40 % of 100 is below 50 HP";
    setAbility(unit, "DecHPMoveUp", 50);
    setAbility(unit, "HalfUpMPMoveUp", 1);
    unit.mp = unit.maxMp() / 2;
    EXPECT_EQ(unit.moveBonus(), 4);
    // The states and the side table cancel out here: 4 - 2 + 1 + 1 = 4.
    setState(unit, "MoveDown", 2, 2);
    setState(unit, "MoveUp", 2, 1);
    scene.sideBonusTable[static_cast<size_t>(SideStat::Move)][0] = 1;
    EXPECT_EQ(unit.moveBonus(), 4);
}

TEST_F(StatsTest, MovePointsUnderStates) {
    CChara unit = makeUnit();
    EXPECT_EQ(unit.movePoints(), 5);
    setState(unit, "Dizzy", 2, 0);
    EXPECT_EQ(unit.movePoints(), 2);
    // The ability lifts Dizzy's reduction and adds its own point, 5 + 1 = 6, instead of raising
    // the reduced 2.
    setAbility(unit, "IsDizzyMoveUp", 1);
    EXPECT_EQ(unit.movePoints(), 6);
    // A large bonus shows that Stone and MoveEnd force the result to 0 whatever the sum is.
    setAbility(unit, "MoveUp", 10);
    setState(unit, "Stone", 1, 0);
    EXPECT_EQ(unit.movePoints(), 0);
    setState(unit, "Stone", 0, 0);
    setState(unit, "MoveEnd", 1, 0);
    EXPECT_EQ(unit.movePoints(), 0);
    setState(unit, "MoveEnd", 0, 0);
    // 5 - 20 = -15. IsDizzyMoveUp is still set but does not count without Dizzy, and callers have
    // to cope with a negative result.
    setAbility(unit, "MoveUp", -20);
    setState(unit, "Dizzy", 0, 0);
    EXPECT_EQ(unit.movePoints(), -15) << "negative points are returned as they are";
}

TEST_F(StatsTest, WaterMoveCost) {
    CChara unit = makeUnit();
    EXPECT_EQ(unit.waterMoveCost(), 99);
    setAbility(unit, "AbleMoveWater", 1);
    EXPECT_EQ(unit.waterMoveCost(), 2);
    setAbility(unit, "AbleMoveWater1Cost", 1);
    EXPECT_EQ(unit.waterMoveCost(), 1);
    setAbility(unit, "AbleMoveWater", 0);
    setState(unit, "SimbolFly", 1, 0);
    EXPECT_EQ(unit.waterMoveCost(), 1);
}

}  // namespace
