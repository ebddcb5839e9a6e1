/*
 * Checks how a unit takes on, keeps and loses timed states: default turns and values, overwriting,
 * guards, accumulation, turn adjustments, clearing and curing. The fixture builds one unit that is
 * past its first turn start. The tests add states to it by name, write ability totals by hand
 * where a rule depends on them, and read the slot back as turns and value. A state with 99 turns
 * counts as permanent.
 */
#include "database/name_tables.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_fixture.h"

namespace {

class StatesTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        unit = std::make_unique<CChara>(charaIds["Sayuri"], 0, 3, 3, 0);
        unit->recalcAbilities();
        // A pending turn start would lengthen an added state by one turn, so it is cleared here to
        // make the stored turns equal the requested ones.
        unit->turnStartPending = false;
    }
    static int id(const char* name) { return stateIds[name]; }
    // Writes straight into the totals, past equipment and character data, so it has to come after
    // any recalcAbilities whose result the test also needs.
    void setAbility(const char* name, int value, CChara* target = nullptr) {
        (target ? target : unit.get())->abilityTotals[static_cast<size_t>(abilityIds[name])] = value;
    }
    void add(const char* name, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
        unit->addState(id(name), turns, value, {.source = source, .ignoreGuards = ignoreGuards});
    }
    // Turns come first in this pair, while a StateSlot is initialized with the value first; mixing
    // up the two orders still compiles.
    std::pair<int, int> slot(const char* name) const {
        return {unit->stateTurns(id(name)), unit->stateValue(id(name))};
    }

    std::unique_ptr<CChara> unit;
};

TEST_F(StatesTest, DefaultsComeFromStateCsvAndPopTheIcon) {
    // stateDefault in place of both numbers makes addState look them up, which gives 3 turns and
    // value 10 for Venom.
    add("Venom", stateDefault, stateDefault);
    EXPECT_EQ(slot("Venom"), std::make_pair(3, 10));
    EXPECT_EQ(unit->iconPopTimer, 30);
    EXPECT_EQ(unit->iconPopIndex, 1);
    EXPECT_EQ(unit->battler->stateIconTimer, 40);

    CChara quiet(charaIds["Sayuri"], 0, 0, 0, 0);
    quiet.addState(id("Venom"), 2, 5, {.quiet = true});
    EXPECT_EQ(quiet.iconPopTimer, 0) << "a quiet state pops nothing";
    EXPECT_EQ(quiet.stateTurns(id("Venom")), 3) << "but still lasts one turn longer before the first turn start";
}

TEST_F(StatesTest, StatesOverwriteAndPermanentAilmentsStay) {
    add("Venom", 5, 10);
    add("Venom", 3, 7);
    EXPECT_EQ(slot("Venom"), std::make_pair(3, 7)) << "overwritten, not extended";
    // A permanent ailment gives way only to another permanent one: the 3-turn Venom is dropped
    // with its higher value 20, while the 99-turn one with 30 replaces the slot.
    add("Venom", 99, 8);
    add("Venom", 3, 20);
    EXPECT_EQ(slot("Venom"), std::make_pair(99, 8));
    add("Venom", 99, 30);
    EXPECT_EQ(slot("Venom"), std::make_pair(99, 30));
    add("AtkDown", 99, 4);
    add("AtkDown", 2, 4);
    EXPECT_EQ(slot("AtkDown"), std::make_pair(2, 4)) << "only ids 0 to 7 keep a permanent slot";
}

TEST_F(StatesTest, GuardsRefuseAilmentsUnlessIgnored) {
    ASSERT_TRUE(unit->equipAwakeItem(ItemObject(itemIds["Venomguard"], 0, 0, 0, 0, false)));
    // The equipped item takes part in the guard check only once the totals have been computed
    // again.
    unit->recalcAbilities();
    add("Venom", 3, 10);
    EXPECT_EQ(slot("Venom").first, 0);
    add("Venom", 3, 10, nullptr, true);
    EXPECT_EQ(slot("Venom").first, 3);
    add("Burn", 3, 10);
    EXPECT_EQ(slot("Burn").first, 3) << "the guard is Venom's own";

    unit->addState(id("StateGuard"), 2, 0);
    add("Dizzy", 2, 0);
    EXPECT_EQ(slot("Dizzy").first, 0) << "a running StateGuard refuses every ailment";
}

TEST_F(StatesTest, UnequippedUnitWithNoEquipStateGuardRefusesAilmentsOnly) {
    // Both slots are emptied because the ability guards only a unit that wears nothing.
    unit->weapon = ItemObject();
    unit->armor = ItemObject();
    setAbility("NoEquipStateGuard", 1);
    for (const char* ailment : {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal", "Dizzy"}) {
        add(ailment, 2, 0);
        EXPECT_EQ(slot(ailment).first, 0) << ailment;
    }
    add("AtkDown", 2, 5);
    EXPECT_EQ(slot("AtkDown"), std::make_pair(2, 5));
}

TEST_F(StatesTest, BreakDestroysTheArmorInstead) {
    setAbility("SealBreak", 1);
    // Taken before the Seal so that the last check can show the destroyed armor did not trigger a
    // new computation of the totals.
    int defUp = unit->abilityValue(abilityIds["DefUp"]);
    add("Seal", 2, 0);
    EXPECT_EQ(slot("Seal").first, 0);
    EXPECT_TRUE(unit->armor.isEmpty());
    EXPECT_TRUE(party.bags[1].empty()) << "no bag receives it";
    EXPECT_EQ(unit->abilityValue(abilityIds["DefUp"]), defUp) << "the totals are left as they are";
}

TEST_F(StatesTest, ThirdDrugIsFatal) {
    add("Drug", 3, 0);
    EXPECT_EQ(slot("DrugCount"), std::make_pair(99, 1));
    add("Drug", 3, 0);
    EXPECT_EQ(slot("DrugCount"), std::make_pair(99, 2));
    EXPECT_GT(unit->hp, 0);
    // The third Drug sets HP to 0 instead of raising the count, so DrugCount stays at 2 while the
    // Drug state itself is still stored with its 3 turns.
    add("Drug", 3, 0);
    EXPECT_EQ(unit->hp, 0);
    EXPECT_EQ(slot("DrugCount").second, 2);
    EXPECT_EQ(slot("Drug").first, 3);

    CChara quiet(charaIds["Sayuri"], 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) quiet.addState(id("Drug"), 3, 0, {.quiet = true});
    EXPECT_EQ(quiet.stateTurns(id("DrugCount")), 0) << "a quiet Drug is not counted";
    EXPECT_GT(quiet.hp, 0);
}

TEST_F(StatesTest, TurnAdjustments) {
    CChara fresh(charaIds["Sayuri"], 0, 0, 0, 0);
    fresh.addState(id("Burn"), 2, 10);
    EXPECT_EQ(fresh.stateTurns(id("Burn")), 3) << "before the first turn start";
    add("Burn", 2, 10);
    EXPECT_EQ(slot("Burn").first, 2);

    setAbility("StateTurn", 5);
    // 3 turns minus StateTurn 5 gives -2; the result is stored as it is, not raised to 0.
    add("Venom", 3, 10);
    EXPECT_EQ(slot("Venom").first, -2);
    add("AtkUp", 3, 4);
    EXPECT_EQ(slot("AtkUp").first, 3) << "StateTurn shortens ailments only";

    CChara source(charaIds["Hyakka"], 0, 0, 0, 1);
    setAbility("ToStateTurn", 4, &source);
    // The source's ability is added back to the shortened duration: 3 - 5 + 4 = 2.
    add("Venom", 3, 10, &source);
    EXPECT_EQ(slot("Venom").first, 2);
    setAbility("StateEternal", 1, &source);
    add("AtkUp", 2, 4, &source);
    EXPECT_EQ(slot("AtkUp").first, 99) << "even a stat up becomes permanent";

    // This source stands on side 1 and the unit on side 0. Its ability makes Venom permanent, but
    // Burn still gets 3 - 5 = -2.
    CChara enemySource(charaIds["Hyakka"], 0, 0, 0, 1);
    setAbility("StateEternalEnemyOnly", 1, &enemySource);
    add("Venom", 3, 10, &enemySource);
    EXPECT_EQ(slot("Venom").first, 99) << "StateTurn does not shorten it";
    add("Burn", 3, 10, &enemySource);
    EXPECT_EQ(slot("Burn").first, -2);
}

TEST_F(StatesTest, AccumulationAddsValuesNotTurns) {
    add("MaxHPDec", 5, 10);
    // Measured with the first decrease of 10 already running, so the second one, which brings the
    // value to 20, lowers the maximum by only 10 more.
    int max = unit->maxHp();
    unit->hp = max;
    add("MaxHPDec", 5, 10);
    EXPECT_EQ(slot("MaxHPDec"), std::make_pair(5, 20));
    EXPECT_EQ(unit->maxHp(), max - 10);
    EXPECT_EQ(unit->hp, max - 10) << "HP above the new maximum drops to it";

    CChara source(charaIds["Hyakka"], 0, 0, 0, 0);
    add("AtkUp", 3, 4, &source);
    add("AtkUp", 2, 4, &source);
    EXPECT_EQ(slot("AtkUp"), std::make_pair(2, 4)) << "without StateAccumu the value is replaced";
    setAbility("StateAccumu", 1, &source);
    // With the ability on the source the values add up to 4 + 4 = 8, while the turns are still
    // replaced by the new 2.
    add("AtkUp", 2, 4, &source);
    EXPECT_EQ(slot("AtkUp"), std::make_pair(2, 8));
    add("Venom", 3, 10, &source);
    add("Venom", 3, 10, &source);
    EXPECT_EQ(slot("Venom").second, 10) << "Venom does not accumulate";
}

TEST_F(StatesTest, IdsOutsideTheSlotTableChangeNothing) {
    // These ids lie below and above the table, 192 being the smallest one above it. Reading them
    // has to give 0 as well, and the loop over the slots shows that no neighbour was written.
    for (int bad : {192, -1, 255, 100000}) {
        unit->addState(bad, 3, 10);
        EXPECT_EQ(unit->stateTurns(bad), 0);
        EXPECT_EQ(unit->stateValue(bad), 0);
    }
    EXPECT_EQ(unit->iconPopTimer, 0);
    for (const StateSlot& s : unit->states) ASSERT_EQ(s.turns, 0);
}

TEST_F(StatesTest, FreezeEndsTheActionAndRangeStatesRecompute) {
    add("Freeze", 2, 0);
    EXPECT_TRUE(unit->done);
    EXPECT_FALSE(unit->actionEnded) << "tile events are skipped";
    // Stops the test here if no request was made, since back() on an empty container is undefined.
    ASSERT_FALSE(scene.rangeRequests.empty());
    EXPECT_EQ(scene.rangeRequests.back().x, 3);
    EXPECT_EQ(scene.rangeRequests.back().y, 3);
}

TEST_F(StatesTest, ResetabilityRebuildsTheTotals) {
    int atkUp = abilityIds["AtkUp"];
    int before = unit->abilityValue(atkUp);
    // Seal makes addState rebuild the totals with fewer contributions, leaving 2 + 3 = 5, which is
    // below the amount taken before.
    add("Seal", 2, 0);
    EXPECT_EQ(unit->abilityValue(atkUp), 2 + 3) << "the weapon and the group-3 item count now";
    EXPECT_LT(unit->abilityValue(atkUp), before);
}

TEST_F(StatesTest, ClearingKeepsPermanentStatesAndMoveEnd) {
    add("Venom", 3, 10);
    add("Seal", 99, 0);
    // MoveEnd has a single turn and still survives, so it is exempt by its id and not by its
    // duration.
    add("MoveEnd", 1, 0);
    add("AtkUp", 2, 5);
    unit->clearTemporaryStates();
    EXPECT_EQ(slot("Venom"), std::make_pair(0, 0));
    EXPECT_EQ(slot("AtkUp"), std::make_pair(0, 0));
    EXPECT_EQ(slot("Seal").first, 99);
    EXPECT_EQ(slot("MoveEnd").first, 1);
}

TEST_F(StatesTest, CuringFreezeGivesTheActionBackUnlessItEnded) {
    add("Freeze", 2, 0);
    add("Burn", 99, 5);
    add("AtkDown", 2, 3);
    // Set by hand to show that curing Freeze resets this flag together with done, which Freeze
    // itself had set.
    unit->attacked = true;
    unit->cureAilments();
    EXPECT_EQ(slot("Freeze").first, 0);
    EXPECT_EQ(slot("Burn").first, 99) << "permanent ailments stay";
    EXPECT_EQ(slot("AtkDown").first, 2);
    EXPECT_FALSE(unit->done);
    EXPECT_FALSE(unit->attacked);

    add("Freeze", 2, 0);
    // Freeze has set done again; with the action marked as ended, the cure removes the state but
    // must not hand the action back.
    unit->actionEnded = true;
    unit->cureAilments();
    EXPECT_EQ(slot("Freeze").first, 0);
    EXPECT_TRUE(unit->done) << "an ended action stays ended";
}

}  // namespace
