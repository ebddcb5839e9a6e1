/*
 * Checks, by worked numbers, what a unit's turn start, its use of a warp tile and the end of its
 * action do to HP, states, position and scene. A test puts tiles, overlays and units into the
 * shared scene, writes abilities and states straight into the units, makes the call and reads the
 * result back from unit and scene. Neighbours, tiles and overlays have to stand before the call,
 * because the rules look at the map around the acting unit. Repeated calls on one unit build on
 * each other: countdowns, HP and recorded requests carry over unless the test resets them.
 */
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/local_war_scene.h"
#include "database/database.h"
#include "database/latent_items.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/unit_effects.h"
#include "units/unit_fixture.h"
#include "units/unit_talk.h"

namespace {

// Units of a test character with 80 HP and all stats 10 on plain ground.
class TurnStartTest : public UnitTest {
protected:
    static constexpr int testChara = 4300;

    // The base fixture is set up first. The tile loop and the turn number then build on the scene
    // it provides.
    void SetUp() override {
        UnitTest::SetUp();
        // The reference writes into the shared character table, so the stats have to be in place
        // before unit() constructs a character from them. Assigning a fresh CharaData first drops
        // whatever the entry held before.
        CharaData& data = getCharaData(testChara);
        data = CharaData();
        data.hp = {80, 0, 0};
        data.mp = {50, 0, 0};
        data.move = 3;
        // The second and third numbers stay 0 here and in hp and mp, so the first alone gives the
        // stat: 10 each, with LINK 10 used by the aura sums further down.
        for (StatGrowth* g : {&data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link}) *g = {10, 0, 0};
        // Tile 1 is the neutral ground. A test overwrites only the cells it needs, so an HP change
        // can be put down to that cell or to an ability.
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) scene.grid.setTile(x, y, 1);
        // The turn number enters a result: the AttriChange check expects 1 mod 7 + 1 = 2.
        scene.turn = 1;
        // Both lists are static and outlive a test, so entries of the previous test would
        // otherwise break the exact comparisons.
        talks.clear();
        effects.clear();
        // The lambda captures nothing, which is why the lists it fills are static members. Script
        // and label are joined by a space, so a treasure shows up as "tre *money".
        setUnitTalkStarter(
            [](const Zorel::String& script, const Zorel::String& label) { talks.push_back(script + " " + label); });
        setUnitEffectStarter([](const Zorel::String& name, int, int, int, int) { effects.push_back(name); });
    }
    // The recorders are taken out before the base fixture is torn down, so later talks and effects
    // no longer reach these lists.
    void TearDown() override {
        setUnitTalkStarter(nullptr);
        setUnitEffectStarter(nullptr);
        UnitTest::TearDown();
    }

    // Makes a unit at full HP with no turn start pending and registers it with the scene. The
    // scene gets a plain pointer while owned keeps the object; as owned stores unique_ptrs,
    // references returned earlier stay valid when the vector grows. Nothing stops two units from
    // sharing a cell, and several tests do that on purpose.
    CChara& unit(int x, int y, int side = 0) {
        owned.push_back(std::make_unique<CChara>(testChara, 1, x, y, side));
        CChara& u = *owned.back();
        u.hp = u.maxHp();
        u.turnStartPending = false;
        scene.units.push_back(&u);
        return u;
    }
    // Writes the computed total directly, without equipment or skills behind it. A recount of the
    // abilities therefore wipes the value, as the Seal case in CountdownExpiries shows.
    static void set(CChara& u, const char* ability, int value) {
        u.abilityTotals[static_cast<size_t>(abilityIds[ability])] = value;
    }
    // Bypasses addState, so none of its checks or side effects apply. Mind the order: the
    // parameters are turns, then value, while the stored pair is value, then turns.
    static void state(CChara& u, const char* name, int turns, int value = 0) {
        u.states[static_cast<size_t>(stateIds[name])] = {value, turns};
    }
    static int turnsOf(const CChara& u, const char* name) { return u.stateTurns(stateIds[name]); }

    // Owns the units for the length of a test. Clearing scene.units only takes units off the map;
    // they live on here until this vector is cleared too.
    std::vector<std::unique_ptr<CChara>> owned;
    static inline std::vector<Zorel::String> talks;
    static inline std::vector<Zorel::String> effects;
};

TEST_F(TurnStartTest, PoisonBurnAndFatalVenomNeverKill) {
    CChara& u = unit(5, 5);
    ASSERT_EQ(u.maxHp(), 80);
    state(u, "Venom", 3);
    u.onTurnStart();
    EXPECT_EQ(u.hp, 70) << "poison takes an eighth of max HP";

    CChara& v = unit(10, 10);
    state(v, "Venom", 3);
    state(v, "Fatalvenom", 3);
    state(v, "Burn", 3);
    v.onTurnStart();
    // The three damages add up: 80 / 8 = 10 for Venom, 20 for Fatalvenom and 4 for Burn, which
    // leaves 46.
    EXPECT_EQ(v.hp, 80 - 10 - 20 - 4);

    CChara& w = unit(20, 20);
    state(w, "Venom", 3);
    state(w, "Fatalvenom", 3);
    // Venom and Fatalvenom together would take 10 + 20 = 30, far more than the 12 HP left, so the
    // floor of 1 HP has to step in.
    w.hp = 12;
    w.onTurnStart();
    EXPECT_EQ(w.hp, 1) << "turn-start damage leaves 1 HP";

    CChara& immune = unit(30, 30);
    state(immune, "Venom", 3);
    set(immune, "NoVenomBurnStatusDown", 1);
    immune.onTurnStart();
    EXPECT_EQ(immune.hp, 80);
}

TEST_F(TurnStartTest, DeathTileHalvesHpUnlessFlying) {
    scene.grid.setTile(5, 5, 54);
    CChara& u = unit(5, 5);
    // An odd number fixes the rounding: 37 / 2 is 18 in whole numbers, and 37 - 18 leaves 19.
    u.hp = 37;
    u.onTurnStart();
    EXPECT_EQ(u.hp, 19);

    CChara& flyer = unit(5, 5);
    flyer.hp = 37;
    // Flight by state and flight by ability are tested apart. This unit carries a running
    // SimbolFly; the next one has only the Fly ability and must not keep a SimbolFly state after
    // the call.
    state(flyer, "SimbolFly", 2);
    flyer.onTurnStart();
    EXPECT_EQ(flyer.hp, 37);

    CChara& winged = unit(5, 5);
    winged.hp = 37;
    set(winged, "Fly", 1);
    winged.onTurnStart();
    EXPECT_EQ(winged.hp, 37) << "Fly lifts the unit over the cell of this turn start";
    EXPECT_EQ(turnsOf(winged, "SimbolFly"), 0) << "and for no longer";
}

TEST_F(TurnStartTest, SanctuaryHealsFiveAndTerrainExtDoubles) {
    scene.grid.setOverlay(5, 5, fieldAttributeIds["Sanctuary"], 3);
    scene.grid.setOverlay(9, 9, fieldAttributeIds["Sanctuary"], 3);
    CChara& plain = unit(5, 5);
    plain.hp = 50;
    CChara& boosted = unit(9, 9);
    // Here 100 works as a percentage on top: 5 + 5 x 100 / 100 = 10, so 50 becomes 60.
    boosted.hp = 50;
    set(boosted, "TerrainExt", 100);
    plain.onTurnStart();
    boosted.onTurnStart();
    EXPECT_EQ(plain.hp, 55);
    EXPECT_EQ(boosted.hp, 60);

    // The attribute stays Sanctuary and only the last argument drops to 0. The unit is still at
    // 55, so another healing would show as 60.
    scene.grid.setOverlay(5, 5, fieldAttributeIds["Sanctuary"], 0);
    plain.onTurnStart();
    EXPECT_EQ(plain.hp, 55) << "a spent overlay heals nothing";
}

TEST_F(TurnStartTest, FreezeCostsOneTurnAndFreesAtTheNextStart) {
    CChara& u = unit(5, 5);
    u.addState(stateIds["Freeze"], 2, 0, {.quiet = true});
    ASSERT_EQ(turnsOf(u, "Freeze"), 2);
    // Cleared by hand so that the true value expected next can only come from the turn start. The
    // count goes 2, 1, 0: the unit is held while a turn remains and released at the start that
    // reaches 0.
    u.done = false;
    u.onTurnStart();
    EXPECT_TRUE(u.done) << "the frozen unit loses this turn";
    EXPECT_EQ(turnsOf(u, "Freeze"), 1);
    u.onTurnStart();
    EXPECT_FALSE(u.done) << "free again when the count runs out";
    EXPECT_EQ(turnsOf(u, "Freeze"), 0);
}

TEST_F(TurnStartTest, PermanentStatesNeverExpire) {
    CChara& u = unit(5, 5);
    // 99 marks a state without end, while 98 is an ordinary count. After 97 starts DefUp stands at
    // 98 - 97 = 1 and the next start ends it.
    state(u, "AtkUp", 99, 10);
    state(u, "DefUp", 98, 10);
    for (int i = 0; i < 97; ++i) u.onTurnStart();
    EXPECT_EQ(turnsOf(u, "DefUp"), 1);
    u.onTurnStart();
    EXPECT_EQ(turnsOf(u, "DefUp"), 0);
    EXPECT_EQ(u.stateValue(stateIds["DefUp"]), 0) << "an expired state loses its value";
    for (int i = 0; i < 200; ++i) u.onTurnStart();
    EXPECT_EQ(turnsOf(u, "AtkUp"), 99);
    // 97 + 1 + 200 turn starts.
    EXPECT_EQ(u.turnCount, 298);
}

TEST_F(TurnStartTest, BombExpiryKillsAndBlastsNeighbours) {
    // The bomb is on side 1, with one neighbour of each side next to it. Around them stand the
    // exceptions: an adjacent summon, a unit two cells away and an adjacent unit already at 0 HP.
    // The count of 1 runs out in the single turn start below.
    CChara& bomb = unit(10, 10, 1);
    CChara& right = unit(11, 10);
    CChara& below = unit(10, 11, 1);
    CChara& summon = unit(9, 10);
    summon.summoned = true;
    CChara& far = unit(12, 10);
    CChara& fallen = unit(10, 9);
    fallen.hp = 0;
    state(bomb, "EnemyBomb", 1);
    bomb.onTurnStart();
    EXPECT_EQ(bomb.hp, 0);
    EXPECT_EQ(right.hp, 80 - 24);
    EXPECT_EQ(below.hp, 80 - 24) << "the blast spares no side";
    EXPECT_EQ(right.stateValue(stateIds["AllDown"]), 5);
    EXPECT_GT(turnsOf(right, "AllDown"), 0);
    EXPECT_EQ(summon.hp, 80);
    EXPECT_EQ(turnsOf(summon, "AllDown"), 0);
    EXPECT_EQ(far.hp, 80);
    EXPECT_EQ(turnsOf(fallen, "AllDown"), 0) << "a unit at 0 HP is passed over";
    // Comparing the whole list also proves that the effect starts once, not once per unit hit.
    EXPECT_EQ(effects, std::vector<Zorel::String>{"Nuclear"});
}

TEST_F(TurnStartTest, GravityBurstHitsOnlyTheOwnSideGroup) {
    // Calls the burst directly, without the countdown that normally leads to it;
    // GravityTimerBurstsOverTheOwnSideGroup covers that path. The neighbour of the same side drops
    // from 80 to 40, while the other side and summons are left out, unlike the bomb, which hits
    // both sides.
    CChara& core = unit(10, 10, 1);
    CChara& ally = unit(11, 10, 1);
    CChara& foe = unit(10, 11, 0);
    CChara& summon = unit(9, 10, 1);
    summon.summoned = true;
    core.gravityBurst();
    EXPECT_EQ(ally.hp, 40);
    EXPECT_EQ(foe.hp, 80);
    EXPECT_EQ(summon.hp, 80);
}

TEST_F(TurnStartTest, AurasReachTheirDistances) {
    // NearVenom must reach one cell but not two, whereas FarCharaStateAllDown covers both
    // distances. NearFriendRegene works the other way round: the friend holds it, and the unit
    // starting its turn is healed.
    CChara& source = unit(10, 10, 1);
    set(source, "NearVenom", 1);
    set(source, "FarCharaStateAllDown", 7);
    CChara& adjacent = unit(11, 10, 0);
    CChara& twoAway = unit(12, 10, 0);
    CChara& friendNear = unit(10, 12, 1);
    set(friendNear, "NearFriendRegene", 6);
    source.hp = 50;
    source.onTurnStart();
    EXPECT_GT(turnsOf(adjacent, "Venom"), 0);
    EXPECT_EQ(turnsOf(twoAway, "Venom"), 0);
    EXPECT_EQ(adjacent.stateValue(stateIds["AllDown"]), 7);
    EXPECT_EQ(friendNear.stateValue(stateIds["AllDown"]), 7) << "the far aura reaches every side";
    EXPECT_EQ(source.hp, 50) << "a friend two cells away gives no regeneration";
    // Unit positions are in pixels, 64 to a cell, and + 32 gives the cell's centre. This moves the
    // friend from (10, 12) to (10, 11), next to the source, so the second start heals 50 + 6 = 56.
    friendNear.x = 10 * 64 + 32;
    friendNear.y = 11 * 64 + 32;
    source.onTurnStart();
    EXPECT_EQ(source.hp, 56);
}

TEST_F(TurnStartTest, PerTurnFieldsReset) {
    CChara& u = unit(7, 8);
    // Each field gets a value other than the one expected afterwards, so a reset that is left out
    // fails the test.
    u.extraAction = true;
    u.actionEnded = true;
    u.actionsThisTurn = 3;
    u.recordedTargets = {4, 5};
    u.turnStartPending = true;
    u.onTurnStart();
    EXPECT_FALSE(u.extraAction);
    EXPECT_FALSE(u.actionEnded);
    EXPECT_FALSE(u.turnStartPending);
    EXPECT_EQ(u.actionsThisTurn, 0);
    // The start position is kept in cells, not in the pixels of x and y.
    EXPECT_EQ(u.turnStartX, 7);
    EXPECT_EQ(u.turnStartY, 8);
    EXPECT_EQ(u.recordedTargets, (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(u.turnCount, 1);
}

TEST_F(TurnStartTest, SummonsCallTheScene) {
    CChara& u = unit(6, 7, 1);
    set(u, "SummonDuskwyn", 1);
    set(u, "ExistStarNoDam1", 1);
    // Has to be the last unit added, because pop_back further down takes it off the map again. Its
    // charaId is replaced after construction, so it keeps the test character's stats but counts as
    // Star2.
    CChara& star2 = unit(30, 30, 1);
    star2.charaId = charaIds["Star2"];
    u.onTurnStart();
    ASSERT_EQ(scene.scriptSpawns.size(), 1u);
    const std::vector<Zorel::String>& args = scene.scriptSpawns[0];
    ASSERT_EQ(args.size(), 9u);
    // The names are passed as one argument joined by "|". The two cell coordinates follow as text,
    // and side 1 becomes "Enemy".
    EXPECT_EQ(args[0], "Jikkentai|Haiki|Nikukai");
    EXPECT_EQ(args[2], "6");
    EXPECT_EQ(args[3], "7");
    EXPECT_EQ(args[4], "Enemy");
    ASSERT_EQ(scene.spawns.size(), 2u) << "a star already on the map is not placed again";
    EXPECT_EQ(scene.spawns[0].charaId, charaIds["Star1"]);
    EXPECT_EQ(scene.spawns[0].x, 4);
    EXPECT_EQ(scene.spawns[0].y, 15);
    EXPECT_EQ(scene.spawns[1].charaId, charaIds["Star3"]);
    EXPECT_EQ(scene.spawns[1].level, 37);
    EXPECT_TRUE(scene.spawns[1].search);
    EXPECT_FALSE(scene.spawns[1].fromParty);

    // The scene only records spawn requests, so Star1 and Star3 from the first start are not on
    // the map either. The second start adds three records to the two, and Star2 lands at index 3.
    scene.units.pop_back();  // with no star on the map all three are placed
    u.onTurnStart();
    ASSERT_EQ(scene.spawns.size(), 5u);
    EXPECT_EQ(scene.spawns[3].charaId, charaIds["Star2"]);
    EXPECT_EQ(scene.spawns[3].x, 26);
    EXPECT_EQ(scene.spawns[3].y, 15);
}

// --- Warp tiles ---

TEST_F(TurnStartTest, WarpTileGoesToTheLastPairedCell) {
    scene.grid.setTile(3, 3, 16);
    scene.grid.setTile(20, 5, 20);
    // Two cells carry the partner tile 20, so the result depends on the scan order. The later
    // match replaces the earlier one, and a change of loop nesting would send the unit to (8, 30).
    scene.grid.setTile(8, 30, 20);
    CChara& u = unit(3, 3);
    u.turnStartPending = false;
    u.useWarpTile();
    EXPECT_EQ(u.warpTargetX, 20) << "x outer, y inner: (20, 5) comes after (8, 30)";
    EXPECT_EQ(u.warpTargetY, 5);
    // Outside skip mode the call only stores the target and starts a timer. Skip mode, tested
    // next, moves the unit within the call.
    EXPECT_EQ(u.warpTimer, 60);
    EXPECT_TRUE(u.turnStartPending);
    EXPECT_FALSE(scene.cameraFocus.empty());

    CChara& back = unit(20, 5);
    scene.skipMode = true;
    back.useWarpTile();
    EXPECT_EQ(back.tileX(), 3) << "the b tile leads back to the a tile, at once in skip mode";
    EXPECT_EQ(back.tileY(), 3);

    CChara& plain = unit(10, 10);
    plain.turnStartPending = false;
    plain.useWarpTile();
    EXPECT_EQ(plain.warpTimer, 0);
    // Cells without a warp also mark the turn start as pending, so a caller can run the same step
    // for a unit wherever it stands.
    EXPECT_TRUE(plain.turnStartPending);
}

TEST_F(TurnStartTest, EveryWarpTileLeadsToItsPartner) {
    // Partners lie four numbers apart, 16 with 20 up to 27 with 31. As a tile's column equals its
    // number, the target x names the tile reached: from 16 the unit must go to x = 20.
    const std::array<std::array<int, 2>, 8> pairs = {
        {{16, 20}, {17, 21}, {18, 22}, {19, 23}, {24, 28}, {25, 29}, {26, 30}, {27, 31}}};
    // Each warp tile once, in the column of its own number.
    for (const auto& pair : pairs)
        for (int tile : pair) scene.grid.setTile(tile, 40, tile);
    for (const auto& pair : pairs) {
        for (size_t i = 0; i < 2; ++i) {
            // With i as 0 and then 1, pair[1 - i] is the other end, so both directions of a pair
            // are checked.
            CChara& u = unit(pair[i], 40);
            u.useWarpTile();
            EXPECT_EQ(u.warpTargetX, pair[1 - i]) << "from tile " << pair[i];
            EXPECT_EQ(u.warpTargetY, 40);
        }
    }
}

// --- End of action ---

TEST_F(TurnStartTest, TrapTriggerPoisonsUnitsOnTrapCells) {
    // Tile 52 is the trigger under the stepper; 41 and 44 are the traps, which act on the units
    // standing on them. The stepper is of side 0 and the victims of side 1.
    scene.grid.setTile(4, 4, 52);
    scene.grid.setTile(20, 20, 41);
    scene.grid.setTile(21, 20, 44);
    CChara& stepper = unit(4, 4);
    CChara& onVenomTrap = unit(20, 20, 1);
    CChara& onSealTrap = unit(21, 20, 1);
    CChara& elsewhere = unit(30, 30, 1);
    // An emptied grid makes the rebuild visible: a neighbouring cell can be non-zero afterwards
    // only if the range was computed again.
    elsewhere.rangeGrid = {};
    stepper.checkTileEvents();
    EXPECT_NE(elsewhere.rangeGrid[31][30], 0) << "every unit's range is built anew";
    EXPECT_GT(turnsOf(onVenomTrap, "Venom"), 0);
    EXPECT_GT(turnsOf(onSealTrap, "Seal"), 0);
    EXPECT_EQ(turnsOf(elsewhere, "Venom"), 0);
    EXPECT_TRUE(stepper.done);
    EXPECT_TRUE(stepper.actionEnded);
}

TEST_F(TurnStartTest, VenomCellHalvesHpAndPoisons) {
    scene.grid.setTile(4, 4, 56);
    CChara& u = unit(4, 4);
    u.hp = 41;
    u.checkTileEvents();
    // The odd point stays with the unit: 41 - 20 = 21.
    EXPECT_EQ(u.hp, 21);
    EXPECT_GT(turnsOf(u, "Venom"), 0);
    EXPECT_TRUE(scene.rangeRequests.empty()) << "ranges are refreshed only when asked";
}

TEST_F(TurnStartTest, TreasureOpensOnceForThePartyOnly) {
    scene.scenario = 0;  // hatena1 "500", hatena2 "Atk1", hatena3 "Status-C"
    // Tiles 13, 14 and 15 stand for hatena1 to hatena3. Opening one turns the cell into tile 55,
    // puts the find into var(100) and starts a talk.
    scene.grid.setTile(4, 4, 13);
    CChara& enemy = unit(4, 4, 1);
    enemy.checkTileEvents();
    EXPECT_EQ(scene.grid.tileAt(4, 4), 13) << "an enemy never opens a treasure";
    EXPECT_TRUE(talks.empty());
    // Side 2 shares the party's group in the aura rules, but opening a treasure is kept to side 0.
    unit(4, 4, 2).checkTileEvents();
    EXPECT_EQ(scene.grid.tileAt(4, 4), 13) << "nor does a third-side unit";
    EXPECT_TRUE(talks.empty());

    CChara& member = unit(4, 4);
    member.checkTileEvents();
    EXPECT_EQ(scene.var(900), 1);
    EXPECT_EQ(scene.var(100), 500);
    EXPECT_EQ(scene.grid.tileAt(4, 4), 55);
    EXPECT_EQ(talks, std::vector<Zorel::String>{"tre *money"});

    // Puts the closed treasure back by hand, so that only the bit in var(900) can tell it was
    // already found. With that bit set neither the money nor the talk comes again.
    scene.grid.setTile(4, 4, 13);
    scene.var(100) = 0;
    member.checkTileEvents();
    EXPECT_EQ(scene.var(100), 0) << "a found treasure is found once";
    EXPECT_EQ(talks.size(), 1u);

    scene.grid.setTile(6, 6, 14);
    CChara& second = unit(6, 6);
    second.checkTileEvents();
    // One bit per treasure: 1 for the first plus 2 for the second.
    EXPECT_EQ(scene.var(900), 3);
    EXPECT_EQ(scene.var(100), itemIds["Atk1"]);
    EXPECT_EQ(talks.back(), "tre *item");
}

TEST_F(TurnStartTest, TreasureTextIsMoneyFromItsFirstDigitElseAnItemName) {
    struct Case {
        int tile;
        int found;
        const char* talk;
    };
    // The text "atk1" ends in a digit but starts with a letter, so it is looked up as an item, and
    // the lower case still finds Atk1. Tile 32 is the fourth treasure, as its number does not
    // follow on from 15.
    scene.scenario = 1;  // hatena3 "900", hatena4 "atk1"
    for (const Case& c : {Case{15, 900, "tre *money"}, Case{32, itemIds["Atk1"], "tre *item"}}) {
        scene.grid.setTile(4, 4, c.tile);
        unit(4, 4).checkTileEvents();
        EXPECT_EQ(scene.var(100), c.found) << c.tile;
        EXPECT_EQ(talks.back(), c.talk) << c.tile;
    }
}

TEST_F(TurnStartTest, LatentTreasurePassesItsPiecesInOrderWithAFixedSeed) {
    scene.scenario = 0;
    // var(801) feeds the seed: 2000 + 64 = 2064 is cubed below.
    scene.var(801) = 2000;
    scene.grid.setTile(4, 4, 15);
    CChara& member = unit(4, 4);
    member.checkTileEvents();
    // 2064 cubed is 8792838144; in 32 unsigned bits 202903552 is left. The arithmetic has to stay
    // uint32_t, since a wider or signed type would give another seed and another item.
    uint32_t seed = 2064u * 2064u * 2064u;  // wraps past 2^32
    EXPECT_EQ(scene.var(100), drawRandomLatent("Status", "C", seed));
    EXPECT_EQ(talks, std::vector<Zorel::String>{"tre *senzai"});

    // Clears the found bits so that the same treasure can be opened a second time with an
    // unchanged var(801).
    scene.var(900) = 0;
    scene.grid.setTile(4, 4, 15);
    int first = scene.var(100);
    member.checkTileEvents();
    EXPECT_EQ(scene.var(100), first) << "the same seed draws the same item";

    scene.scenario = 1;  // hatena1 "Heal-B"
    // A small value keeps the seed below the wrap: 5 + 64 = 69, and 69 x 69 x 69 + 1 = 328510. The
    // + 1 comes in here, where the scenario is 1, and is absent above, where it is 0.
    scene.var(801) = 5;
    scene.grid.setTile(4, 4, 13);
    member.checkTileEvents();
    EXPECT_EQ(scene.var(100), drawRandomLatent("Heal", "B", 69u * 69u * 69u + 1u));
}

TEST_F(TurnStartTest, TreasureBitsOfLateScenariosStayInsideTheVariables) {
    scene.scenario = 124;  // 900 + 124 lies past the last variable
    scene.grid.setTile(4, 4, 13);
    CChara& member = unit(4, 4);
    member.checkTileEvents();
    EXPECT_EQ(scene.grid.tileAt(4, 4), 55) << "the treasure still opens";
    // The last valid index must stay untouched as well: the bit is dropped, not squeezed into the
    // nearest variable.
    EXPECT_EQ(Zorel::gameServices().var(1023), 0);
}

TEST_F(TurnStartTest, GoalCellAndPositionEvent) {
    scene.grid.setTile(4, 4, 12);
    // Tile 12 is the goal and type 4 a condition tied to it. The end phase needs both a matching
    // type for the unit's side and a victoryResult already in that side's favour.
    scene.winTypes = {4};
    scene.victoryResult = 1;
    CChara& member = unit(4, 4);
    member.checkTileEvents({.refreshRanges = true});
    EXPECT_EQ(scene.endPhases, std::vector<int>{LocalWarScene::victoryPhase});
    ASSERT_EQ(scene.mapEvents.size(), 1u);
    EXPECT_EQ(scene.mapEvents[0].type, 4);
    EXPECT_EQ(scene.mapEvents[0].x, 4);
    EXPECT_EQ(scene.mapEvents[0].y, 4);
    ASSERT_EQ(scene.rangeRequests.size(), 1u);
    EXPECT_EQ(scene.rangeRequests[0].extra, member.movePoints() + 4);
    EXPECT_EQ(scene.fogUpdates, 1);

    // Only the phases are cleared. mapEvents keeps the party unit's entry, so a size of still 1
    // proves that the enemy added none.
    scene.endPhases.clear();
    CChara& enemy = unit(4, 4, 1);
    enemy.checkTileEvents();
    EXPECT_TRUE(scene.endPhases.empty()) << "no lose condition names the goal";
    EXPECT_EQ(scene.mapEvents.size(), 1u) << "enemies fire no position event";

    // 24 is another condition type that the goal answers to, besides the 4 used for winning.
    scene.loseTypes = {24};
    scene.victoryResult = -1;
    enemy.checkTileEvents();
    EXPECT_EQ(scene.endPhases, std::vector<int>{LocalWarScene::defeatPhase});
}

TEST_F(TurnStartTest, SkipTilesOnlyMarksDoneAndRefreshes) {
    // The cell is one that would halve HP and poison, so HP staying at 80 shows that the tile step
    // is skipped. The range refresh is independent of it and still runs.
    scene.grid.setTile(4, 4, 56);
    CChara& u = unit(4, 4);
    u.checkTileEvents({.refreshRanges = true, .skipTiles = true});
    EXPECT_TRUE(u.done);
    EXPECT_FALSE(u.actionEnded);
    EXPECT_EQ(u.hp, 80);
    EXPECT_EQ(scene.rangeRequests.size(), 1u);
}

// --- Auras, cells and countdowns of the turn start ---

TEST_F(TurnStartTest, FriendlyAurasReachFriendsWithinTwoCells) {
    CChara& source = unit(10, 10, 1);
    set(source, "NearFriendStateAllUp", 6);
    set(source, "NearFriendEmotionUp", 50);  // x LINK 10 / 100: +5
    set(source, "NearDamState", 4);
    set(source, "NearRevDamState", 7);
    // Distances are steps along x plus steps along y. (12, 10) and (10, 12) are two away and
    // inside the reach, (13, 10) is three away and outside.
    CChara& nearFriend = unit(12, 10, 1);
    nearFriend.emotion = 97;
    CChara& farFriend = unit(13, 10, 1);
    farFriend.emotion = 40;
    CChara& foe = unit(10, 12, 0);
    foe.emotion = 40;
    source.onTurnStart();

    EXPECT_EQ(turnsOf(nearFriend, "AllUp"), 1);
    EXPECT_EQ(nearFriend.stateValue(stateIds["AllUp"]), 6);
    EXPECT_EQ(nearFriend.emotion, 100) << "97 + 5 is held at 100";
    EXPECT_EQ(turnsOf(farFriend, "AllUp"), 0);
    EXPECT_EQ(farFriend.emotion, 40);
    EXPECT_EQ(turnsOf(foe, "AllUp"), 0) << "the friends' aura skips the other side";
    EXPECT_EQ(foe.emotion, 40);
    for (CChara* u : {&nearFriend, &foe}) {
        EXPECT_EQ(u->stateValue(stateIds["DamUp"]), 4) << "any side within two cells";
        EXPECT_EQ(u->stateValue(stateIds["RevDamUp"]), 7);
        EXPECT_EQ(turnsOf(*u, "RevDamUp"), 1);
    }
    EXPECT_EQ(turnsOf(farFriend, "DamUp"), 0);
    EXPECT_EQ(turnsOf(farFriend, "RevDamUp"), 0);
}

TEST_F(TurnStartTest, AFriendWithNearFriendAbsorbHpDrainsTheUnitStartingItsTurn) {
    CChara& source = unit(10, 10, 1);
    // (11, 11) is one step in x and one in y from the source, so two cells, still within reach.
    // The drainer holds the ability, yet the effect happens in the source's turn start.
    CChara& drainer = unit(11, 11, 1);
    set(drainer, "NearFriendAbsorbHP", 50);  // LINK 10 x 50 / 100 = 5
    drainer.hp = 60;
    CChara& farDrainer = unit(13, 10, 1);
    set(farDrainer, "NearFriendAbsorbHP", 50);
    farDrainer.hp = 60;
    source.onTurnStart();
    EXPECT_EQ(source.hp, 75);
    EXPECT_EQ(drainer.hp, 65);
    EXPECT_EQ(farDrainer.hp, 60);

    source.hp = 3;
    source.onTurnStart();
    EXPECT_EQ(source.hp, 1) << "turn-start damage never kills";

    source.hp = 80;
    drainer.hp = 60;
    // Slot 5 raises LINK from 10 to 20, and 20 x 50 / 100 = 10 moves from the source's 80 to the
    // drainer's 60, leaving both at 70.
    drainer.coupleBonus[5] = 10;  // the drainer's LINK 20 counts, not the source's 10
    source.onTurnStart();
    EXPECT_EQ(source.hp, 70);
    EXPECT_EQ(drainer.hp, 70);
}

TEST_F(TurnStartTest, FatalVenomSpreads) {
    // Two ways of spreading are kept apart: the NearFatalvenom ability reaches two cells and only
    // the other side, while carrying the state reaches one cell and both sides. The carrier stands
    // far off, so the first group cannot influence it.
    CChara& source = unit(10, 10, 1);
    set(source, "NearFatalvenom", 1);
    CChara& foeAtTwo = unit(12, 10, 0);
    CChara& foeAtThree = unit(13, 10, 0);
    CChara& friendAtOne = unit(10, 11, 1);
    source.onTurnStart();
    EXPECT_GT(turnsOf(foeAtTwo, "Fatalvenom"), 0);
    EXPECT_EQ(turnsOf(foeAtThree, "Fatalvenom"), 0);
    EXPECT_EQ(turnsOf(friendAtOne, "Fatalvenom"), 0) << "the aura poisons the other side only";

    // A unit that has Fatalvenom itself gives it to every side next to it.
    CChara& carrier = unit(30, 30, 1);
    state(carrier, "Fatalvenom", 3);
    CChara& friendNext = unit(30, 31, 1);
    CChara& foeNext = unit(29, 30, 0);
    CChara& friendAtTwo = unit(30, 32, 1);
    carrier.onTurnStart();
    EXPECT_GT(turnsOf(friendNext, "Fatalvenom"), 0);
    EXPECT_GT(turnsOf(foeNext, "Fatalvenom"), 0);
    EXPECT_EQ(turnsOf(friendAtTwo, "Fatalvenom"), 0);
    // The carrier suffers from its own state too: 80 - 20.
    EXPECT_EQ(carrier.hp, 60);
}

TEST_F(TurnStartTest, BurningCellsWaterRegenerationAndGrowingAllUp) {
    const int burnOverlay = fieldAttributeIds["Burn"];
    struct Case {
        const char* name;
        const char* ability;
        const char* state;
        bool burnCell;
        bool waterNear;
        int expectedHp;
        bool burning;
    };
    // The expected HP start from 50: Burn takes 4 at once for 46, and water gives the ability's
    // value of 6 for 56.
    const Case cases[] = {
        {"a burning cell sets the unit on fire, and it burns at once", nullptr, nullptr, true, false, 46, true},
        {"a flyer over a burning cell", nullptr, "SimbolFly", true, false, 50, false},
        {"NoTerrain on a burning cell", "NoTerrain", nullptr, true, false, 50, false},
        {"WaterTerrainRegene with water two cells away", "WaterTerrainRegene", nullptr, false, true, 56, false},
        {"WaterTerrainRegene without water", "WaterTerrainRegene", nullptr, false, false, 50, false},
    };
    for (const Case& c : cases) {
        // The scene lets go of its pointers before owned destroys the units, so no dangling
        // pointer is left on the map. The new LocalMap drops the overlays and river cells of the
        // previous case, which is why the ground is laid again.
        scene.units.clear();
        owned.clear();
        scene.grid = LocalMap();
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) scene.grid.setTile(x, y, 1);
        CChara& u = unit(10, 10);
        u.hp = 50;
        if (c.ability) set(u, c.ability, 6);
        if (c.state) state(u, c.state, 2);
        // The last argument is 0 here and the cell still burns, whereas a Sanctuary overlay with 0
        // does nothing.
        if (c.burnCell) scene.grid.setOverlay(10, 10, burnOverlay, 0);
        if (c.waterNear) scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(11, 11))] = true;
        // Present in all cases as a counter-check: water at distance three must not count, or the
        // case without water would heal.
        scene.grid.riverBlocked[static_cast<size_t>(LocalMap::index(13, 10))] = true;  // three cells away
        u.onTurnStart();
        EXPECT_EQ(u.hp, c.expectedHp) << c.name;
        EXPECT_EQ(turnsOf(u, "Burn") > 0, c.burning) << c.name;
    }

    CChara& grower = unit(20, 20);
    set(grower, "TurnStateAllUp", 3);
    // The state's value grows by 3 at each start instead of being set anew, and a count of 99
    // keeps it from running out.
    for (int value : {3, 6, 9}) {
        grower.onTurnStart();
        EXPECT_EQ(turnsOf(grower, "AllUp"), 99);
        EXPECT_EQ(grower.stateValue(stateIds["AllUp"]), value);
    }
}

TEST_F(TurnStartTest, CountdownExpiries) {
    struct Case {
        const char* state;
        int expectedHp;
        int enemyFires;
    };
    // AtkUp is the harmless counterpart that shows an expiry alone does not kill. EnemyFire also
    // adds 1 to var(700), which is cleared before each case.
    for (const Case& c : {Case{"Hunger", 0, 0}, Case{"EnemyFire", 0, 1}, Case{"Drug", 0, 0}, Case{"DeadCount", 0, 0},
                          Case{"AtkUp", 80, 0}}) {
        scene.var(700) = 0;
        CChara& u = unit(10, 10, 1);
        // The value 5 is there so that the later check for 0 proves that the expiry clears it.
        state(u, c.state, 1, 5);
        u.onTurnStart();
        EXPECT_EQ(u.hp, c.expectedHp) << c.state;
        EXPECT_EQ(turnsOf(u, c.state), 0) << c.state;
        EXPECT_EQ(u.stateValue(stateIds[c.state]), 0) << c.state;
        EXPECT_EQ(scene.var(700), c.enemyFires) << c.state;
        scene.units.clear();
    }
    // States whose end changes the abilities or the range: Seal recounts the
    // abilities (the hand-set total is dropped), MoveEnd rebuilds the range.
    CChara& sealed = unit(10, 10, 1);
    set(sealed, "Regene", 9);
    sealed.rangeGrid = {};
    state(sealed, "Seal", 1);
    sealed.onTurnStart();
    EXPECT_EQ(sealed.total(Ability::Regene), 0);
    // The grid was emptied above and stays empty: the end of Seal recounts abilities but does not
    // rebuild the range.
    EXPECT_EQ(sealed.rangeGrid[11][10], 0);
    CChara& stopped = unit(10, 10, 1);
    stopped.rangeGrid = {};
    state(stopped, "MoveEnd", 1);
    stopped.onTurnStart();
    EXPECT_NE(stopped.rangeGrid[11][10], 0);
    scene.units.clear();

    // One more turn to go: nothing happens yet.
    CChara& waiting = unit(10, 10, 1);
    state(waiting, "Hunger", 2);
    waiting.onTurnStart();
    EXPECT_EQ(waiting.hp, 80);
    EXPECT_EQ(turnsOf(waiting, "Hunger"), 1);
}

TEST_F(TurnStartTest, GravityTimerBurstsOverTheOwnSideGroup) {
    CChara& core = unit(10, 10, 1);
    CChara& ally = unit(10, 11, 1);
    CChara& foe = unit(9, 10, 0);
    state(core, "NextTurnNearGravity", 1);
    core.onTurnStart();
    // The unit at the centre is not hit by its own burst.
    EXPECT_EQ(core.hp, 80);
    EXPECT_EQ(ally.hp, 40);
    EXPECT_EQ(foe.hp, 80);
    EXPECT_EQ(effects, std::vector<Zorel::String>{"Nuclear"});
}

TEST_F(TurnStartTest, EquipFixExpiryCrashesTheWeaponEvenWhenProtected) {
    CChara& u = unit(10, 10);
    u.weapon = ItemObject(itemIds["Hanyousouken"], 0, 0, 0, 0, false);
    state(u, "EquipFix", 1);
    // EquipProtect is still running when EquipFix ends, so the crash is shown to go past the
    // protection.
    state(u, "EquipProtect", 3);
    u.onTurnStart();
    EXPECT_TRUE(u.weapon.isEmpty());
    ASSERT_EQ(party.bags[0].size(), 1u) << "a party unit's crashed weapon goes to the bag";
    EXPECT_EQ(party.bags[0][0].itemId, itemIds["Hanyousouken"]);
    EXPECT_TRUE(party.bags[0][0].redName);
    EXPECT_EQ(effects, std::vector<Zorel::String>{"Crash"});
}

// A scene whose script spawns hand back a unit made beforehand.
class SummoningScene : public LocalWarScene {
public:
    // The base call keeps the request on record, so scriptSpawns can be checked as usual; only the
    // returned pointer is replaced.
    CChara* spawnFromScript(const std::vector<Zorel::String>& args, bool search) override {
        LocalWarScene::spawnFromScript(args, search);
        return spawned;
    }
    // Not owned by the scene. The test sets it, and the unit has to outlive the turn start that
    // asks for the spawn.
    CChara* spawned = nullptr;
};

TEST_F(TurnStartTest, TheSummonedHaikiLearnsEnergystorm) {
    for (const char* chara : {"Haiki", "Nikukai"}) {
        SummoningScene summoning;
        for (int x = 0; x < 48; ++x)
            for (int y = 0; y < 48; ++y) summoning.grid.setTile(x, y, 1);
        // Puts the fixture's scene back even when an ASSERT leaves the test early. Locals are
        // destroyed in reverse order, so the units go first, then this guard, then the temporary
        // scene, and the global scene never points to a destroyed object.
        struct Restore {
            LocalWarScene& previous;
            ~Restore() { setWarScene(&previous); }
        } restore{scene};
        setWarScene(&summoning);
        CChara summoner(testChara, 1, 6, 7, 1);
        summoner.turnStartPending = false;
        set(summoner, "SummonDuskwyn", 1);
        CChara summon(testChara, 1, 7, 7, 1);
        // The same summon is tried under both identities; the charaId alone decides whether it
        // gets the skill.
        summon.charaId = charaIds[chara];
        // Starts from an empty list so that the comparison shows exactly what the summoning added.
        summon.skills = {};
        summoning.units = {&summoner, &summon};
        summoning.spawned = &summon;
        summoner.onTurnStart();
        ASSERT_EQ(summoning.scriptSpawns.size(), 1u);
        const bool haiki = std::string(chara) == "Haiki";
        EXPECT_EQ(summon.skills, haiki ? std::vector<int>{skillIds["Energystorm"]} : std::vector<int>{}) << chara;
        ASSERT_EQ(summoning.rangeRequests.size(), haiki ? 1u : 0u) << chara;
        if (haiki) {
            EXPECT_EQ(summoning.rangeRequests[0].x, 7);
            EXPECT_EQ(summoning.rangeRequests[0].y, 7);
            EXPECT_EQ(summoning.rangeRequests[0].extra, 8);
            EXPECT_EQ(summon.rangeGrid[7][7], 1) << "its range grid is built";
        }
    }
}

TEST_F(TurnStartTest, TheGoalCellDecidesTheMapForEitherSide) {
    struct Case {
        const char* name;
        int side;
        std::set<int> win, lose;
        // The map's verdict at that moment: 1 won, -1 lost, 0 undecided. Standing on the goal with
        // a matching type is not enough while it is 0, as the third case shows.
        int result;
        std::vector<int> phases;
    };
    const std::vector<int> none;
    const std::vector<int> victory{LocalWarScene::victoryPhase};
    const std::vector<int> defeat{LocalWarScene::defeatPhase};
    const Case cases[] = {
        {"an enemy reaches an Area goal", 1, {}, {4}, -1, defeat},
        {"an enemy reaches an AllArea goal", 1, {}, {10}, -1, defeat},
        {"an enemy on the goal, the map not lost yet", 1, {}, {4}, 0, none},
        {"a party unit reaches an AllArea goal", 0, {10}, {}, 1, victory},
        {"a party unit on a goal the enemy must reach", 0, {}, {4}, -1, none},
    };
    for (const Case& c : cases) {
        scene.units.clear();
        scene.endPhases.clear();
        scene.grid.setTile(4, 4, 12);
        scene.winTypes = c.win;
        scene.loseTypes = c.lose;
        scene.victoryResult = c.result;
        // All cases use the same cell, and the side picks the list that counts: win for the party,
        // lose for an enemy. The last case has a matching lose type but a party unit, so nothing
        // ends.
        CChara& u = unit(4, 4, c.side);
        u.checkTileEvents();
        EXPECT_EQ(scene.endPhases, c.phases) << c.name;
        EXPECT_TRUE(u.actionEnded) << c.name;
    }
}

TEST_F(TurnStartTest, NearNoFriendStateAllUpForALoneUnit) {
    struct Case {
        const char* name;
        int friendX;  // a friend on row 10; the unit at (10, 10)
        bool forceNoFriend;
        bool raised;
    };
    // The limit is two cells: x = 13 is three away and leaves the unit alone, x = 12 is a friend
    // nearby. ForceNoFriend makes the unit count as alone all the same.
    for (const Case& c : {Case{"alone", 13, false, true}, Case{"a friend two cells away", 12, false, false},
                          Case{"ForceNoFriend with a friend near", 12, true, true}}) {
        scene.units.clear();
        CChara& u = unit(10, 10, 1);
        set(u, "NearNoFriendStateAllUp", 4);
        u.turnStartPending = true;  // as the war map's warp check leaves it: the one turn outlasts this countdown
        if (c.forceNoFriend) set(u, "ForceNoFriend", 1);
        unit(c.friendX, 10, 1);
        unit(11, 10, 0);  // the other side does not count
        u.onTurnStart();
        EXPECT_EQ(turnsOf(u, "AllUp"), c.raised ? 1 : 0) << c.name;
        EXPECT_EQ(u.stateValue(stateIds["AllUp"]), c.raised ? 4 : 0) << c.name;
    }
}

// One unit per rule, each checked by what its turn start leaves: HP, MP,
// emotion and states.
TEST_F(TurnStartTest, OwnTermsAndTheirBoundaries) {
    CChara& hpDec = unit(2, 2);
    set(hpDec, "HPDec", 1);
    CChara& regene = unit(2, 20);
    regene.hp = 50;
    set(regene, "Regene", 1);
    // 50 + 2 - 7 = 45. Both terms are taken together: adding first and holding at a maximum of 50
    // would end at 43.
    CChara& mp = unit(2, 30);
    set(mp, "MPRegene", 2);
    set(mp, "MPDec", 7);
    CChara& charge = unit(2, 40);
    // 95 + 10 would be 105, so this also tests the upper limit of 100.
    charge.emotion = 95;
    set(charge, "ChargeEP", 10);
    CChara& own = unit(20, 2);
    set(own, "MyBurn", 1);
    set(own, "MyDizzy", 1);
    set(own, "MyVenom", 1);
    state(own, "Venom", 3);
    // Both states already run for 3 turns. Ending at 2 shows an ordinary countdown with no new
    // count put over it, while the unit above, without them, ends at 1.
    CChara& ownRunning = unit(20, 10);
    set(ownRunning, "MyBurn", 1);
    set(ownRunning, "MyDizzy", 1);
    state(ownRunning, "Burn", 3);
    state(ownRunning, "Dizzy", 3);
    CChara& attri = unit(20, 20);
    set(attri, "AttriChange", 1);
    for (CChara* u : {&hpDec, &regene, &mp, &charge, &own, &ownRunning, &attri}) u->onTurnStart();
    EXPECT_EQ(hpDec.hp, 79) << "a damage of 1";
    EXPECT_EQ(regene.hp, 51) << "a healing of 1";
    EXPECT_EQ(mp.mp, 45) << "MPRegene 2 - MPDec 7";
    EXPECT_EQ(charge.emotion, 100);
    EXPECT_EQ(turnsOf(own, "Burn"), 1);
    EXPECT_EQ(turnsOf(own, "Dizzy"), 1);
    EXPECT_EQ(turnsOf(own, "Venom"), 2) << "a running Venom is not renewed";
    EXPECT_EQ(turnsOf(ownRunning, "Burn"), 2);
    EXPECT_EQ(turnsOf(ownRunning, "Dizzy"), 2);
    // AttriChange derives the value from the scene's turn number, which SetUp fixed at 1.
    EXPECT_EQ(attri.stateValue(stateIds["Attri"]), 2) << "turn 1: 1 mod 7 + 1";
}

// Poison, burns, regeneration and the terrain, each on its own unit.
TEST_F(TurnStartTest, PoisonRegenerationAndTerrainExceptions) {
    scene.grid.setTile(30, 2, 35);  // Magma
    scene.grid.setTile(30, 4, 35);
    scene.grid.setTile(30, 6, 53);  // Bird
    // Below full HP on purpose: an eighth of 80 is 10, while an eighth of 40 would be only 5.
    CChara& wounded = unit(2, 2);
    wounded.hp = 40;
    state(wounded, "Venom", 3);
    CChara& venomRegene = unit(2, 4);
    venomRegene.hp = 50;
    state(venomRegene, "Venom", 3);
    set(venomRegene, "IsVenomRegene", 4);
    CChara& idleRegene = unit(2, 6);
    idleRegene.hp = 50;
    set(idleRegene, "IsVenomRegene", 4);
    CChara& burnImmune = unit(2, 8);
    state(burnImmune, "Burn", 3);
    set(burnImmune, "NoVenomBurnStatusDown", 1);
    CChara& spentRegene = unit(2, 10);
    spentRegene.hp = 50;
    // Zero turns with a value of 5: the turn count, not the value, decides whether a state is
    // active.
    state(spentRegene, "Regene", 0, 5);
    CChara& magma = unit(30, 2);
    CChara& magmaProof = unit(30, 4);
    set(magmaProof, "NoTerrain", 1);
    CChara& flyer = unit(30, 6);
    state(flyer, "SimbolFly", 3);
    for (CChara* u : {&wounded, &venomRegene, &idleRegene, &burnImmune, &spentRegene, &magma, &magmaProof, &flyer})
        u->onTurnStart();
    EXPECT_EQ(wounded.hp, 30) << "an eighth of max HP, not of HP";
    EXPECT_EQ(venomRegene.hp, 54) << "IsVenomRegene: no poison damage, 4 regenerated";
    EXPECT_EQ(idleRegene.hp, 50) << "IsVenomRegene regenerates only while poisoned";
    EXPECT_EQ(burnImmune.hp, 80);
    EXPECT_EQ(spentRegene.hp, 50) << "a Regene state that does not run heals nothing";
    // Magma takes 5 from a unit without protection.
    EXPECT_EQ(magma.hp, 75);
    EXPECT_EQ(magmaProof.hp, 80);
    EXPECT_EQ(turnsOf(flyer, "SimbolFly"), 2) << "a Bird cell does not shorten a running flight";
}

// The auras of a unit of side 1 at (10, 10) on its neighbours, and what the
// neighbours' abilities take from it.
TEST_F(TurnStartTest, AuraSidesAndReaches) {
    CChara& source = unit(10, 10, 1);
    set(source, "NearFreeze", 1);
    set(source, "FarCharaStateAllDown", 3);
    CChara& foe = unit(11, 10, 0);
    set(foe, "NearCharaHPDec", 3);
    CChara& ally = unit(9, 10, 1);
    // Created on side 1 and then switched to side 2 through the field, so the rules are seen to go
    // by the unit's current side.
    CChara& third = unit(10, 9, 1);
    third.side = 2;
    // Holds two tests at once: it receives AllDown from the source, and its own NearEnemyHPDec
    // takes 2 HP from the source. The unit six cells away is the counterpart for both, so neither
    // its 4 nor the state may appear.
    CChara& fiveAway = unit(15, 10, 0);
    set(fiveAway, "NearEnemyHPDec", 2);
    CChara& sixAway = unit(10, 16, 0);
    set(sixAway, "NearEnemyHPDec", 4);
    source.onTurnStart();
    EXPECT_GT(turnsOf(foe, "Freeze"), 0);
    EXPECT_EQ(turnsOf(foe, "Stone"), 0);
    EXPECT_EQ(turnsOf(ally, "Freeze"), 0);
    EXPECT_GT(turnsOf(third, "Freeze"), 0) << "side 2 is of the other group";
    EXPECT_EQ(fiveAway.stateValue(stateIds["AllDown"]), 3) << "five cells away";
    EXPECT_EQ(sixAway.stateValue(stateIds["AllDown"]), 0);
    EXPECT_EQ(source.hp, 80 - 3 - 2) << "NearCharaHPDec of the neighbour and NearEnemyHPDec within five";

    // The mirror case from the party's view: sides 0 and 2 form one group against side 1, so the
    // aura passes over the guest although it stands next to the unit.
    CChara& party = unit(30, 30, 0);
    set(party, "NearFreeze", 1);
    CChara& guest = unit(31, 30, 2);
    party.onTurnStart();
    EXPECT_EQ(turnsOf(guest, "Freeze"), 0) << "side 2 is of the party's group";
}

}  // namespace
