/*
 * Checks how loading a map prepares a battle and how its victory and defeat conditions are then
 * judged. The setup tests pass party units to loadMap, either for a new stage or for a resumed
 * one, and read back the phase, counters, units, camera and conditions it leaves. The condition
 * tests load no map: they open a plain grid, write the condition lists straight into war and ask
 * checkVictory, which answers 1 for victory, -1 for defeat and 0 while the battle goes on. Turn,
 * game variables, units and lists live in the shared fixture objects, so within a test each step
 * starts from what the step before it left.
 */
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "shell/scroll.h"
#include "tactical/war_fixture.h"

namespace {

constexpr int fieldMap = 40;  // stage w_field, 20 x 12, goals on (10, 5) and (11, 5)
constexpr int sayuri = 0;
constexpr int hyakka = 1;
constexpr int student1 = 100;
constexpr int student2 = 101;
// Searched for word for word in the log. One test expects no match and would pass even if the
// message were reworded; the test with three members expects two matches and would then fail.
const char* const slotError = "マップの初期配置キャラIDが不正";

// Moves on one byte after each match, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

using WarSetupTest = WarTest;

TEST_F(WarSetupTest, ANewStageStartsItsOpening) {
    // The last argument false keeps the member off the unit list; loadMap is what puts it on the
    // map.
    CChara* first = addMember(sayuri, 0, 0, false);
    CChara* second = addMember(hyakka, 0, 0, false);
    // From here to the load, war and the game variables are filled with leftovers of an earlier
    // battle. Each one differs from the value expected afterwards, so a reset that is left out
    // shows up.
    first->hp = 1;
    second->mp = 0;
    game.var(700) = 5;
    game.var(112) = 1;
    war->turn = 9;
    war->fallenChara = 3;
    war->addTargetMarker(1, 1);
    war->frameCount = 77;
    war->troopScroll = std::make_unique<CScroll>(0, 0, 100, 100, 20, 5);

    std::string log = StageFixture::logOf([&] { war->loadMap(fieldMap, {first, second}, false); });

    EXPECT_EQ(war->currentPhase(), WarPhase::Opening);
    EXPECT_EQ(war->phaseTimer, 158);
    EXPECT_EQ(war->phaseFrame, 0);
    EXPECT_EQ(war->turn, 0);
    EXPECT_EQ(war->mapId, fieldMap);
    EXPECT_EQ(game.var(700), 0);
    EXPECT_EQ(game.var(112), 0);
    EXPECT_EQ(war->fallenCharaId(), -1);
    EXPECT_TRUE(war->targetMarkers.empty());
    EXPECT_EQ(war->troopScroll, nullptr);
    EXPECT_EQ(countOf(log, slotError), 0u) << log;

    // The party on the marks of slots 0 and 1, the guard from its record;
    // the reserve group waits.
    ASSERT_EQ(war->unitCount(), 3);
    // Party units come first and in the order given, so the guard from the map's own record has
    // index 2.
    EXPECT_EQ(war->unitAt(0), first);
    EXPECT_EQ(first->tileX(), 2);
    EXPECT_EQ(first->tileY(), 3);
    EXPECT_EQ(second->tileX(), 3);
    EXPECT_EQ(war->unitAt(2)->uid, "guard");
    EXPECT_EQ(war->unitAt(2)->level, 3);
    // Covers the two members that came in with 1 HP and 0 MP: a new stage fills everyone up to the
    // maximum.
    for (CChara* unit : war->units) {
        EXPECT_EQ(unit->hp, unit->maxHp());
        EXPECT_EQ(unit->mp, unit->maxMp());
    }
    // The view starts on the first unit of the list, so this also depends on the party being
    // placed before the guard.
    EXPECT_EQ(war->camera.x, first->pixelX());
    EXPECT_EQ(war->camera.y, first->pixelY());

    // ASSERT rather than EXPECT, because indexing a vector past its end is undefined; a short list
    // has to stop the test here.
    ASSERT_EQ(war->winConditions.size(), 2u);
    EXPECT_EQ(war->winConditions[0].type, static_cast<int>(WinLoseType::Death));
    EXPECT_EQ(war->winConditions[0].parameter, "EnemyEmi");
    EXPECT_EQ(war->winConditions[1].type, static_cast<int>(WinLoseType::Turn));
    EXPECT_EQ(war->winConditions[1].parameter, "10");
    ASSERT_EQ(war->loseConditions.size(), 2u);
    EXPECT_EQ(war->exWinType, static_cast<int>(WinLoseType::NoDeath));
    EXPECT_EQ(war->conditionTexts[4], "全員生存");
    EXPECT_EQ(fight->backBases, std::vector<Zorel::String>{"base40.png"});
    EXPECT_EQ(fight->backgrounds, std::vector<Zorel::String>{"back40.png"});
}

TEST_F(WarSetupTest, AMemberWithoutAMarkIsReportedTwiceAndStandsOnTheCorner) {
    std::vector<CChara*> members;
    // The stage has marks for slots 0 and 1 only, so the third member has none. All three start at
    // (5, 5), which shows that (0, 0) is where loadMap put the third and not where it already was.
    for (int chara : {sayuri, hyakka, student1}) members.push_back(addMember(chara, 5, 5, false));
    std::string log = StageFixture::logOf([&] { war->loadMap(fieldMap, members, false); });
    EXPECT_EQ(countOf(log, slotError), 2u) << log;
    EXPECT_EQ(members[2]->tileX(), 0);
    EXPECT_EQ(members[2]->tileY(), 0);
}

TEST_F(WarSetupTest, HardDifficultyReadsTheSecondColumns) {
    // The same map row gives two victory and two defeat conditions in the opening test. With level
    // 1 it gives none and one, so a stage can lack a victory condition on one difficulty only.
    campaign.level = 1;
    war->loadMap(fieldMap, {addMember(sayuri, 0, 0, false)}, false);
    ASSERT_EQ(war->winConditions.size(), 0u) << "an empty wintype2 has no victory condition";
    ASSERT_EQ(war->loseConditions.size(), 1u);
    EXPECT_EQ(war->loseConditions[0].type, static_cast<int>(WinLoseType::Search));
}

TEST_F(WarSetupTest, AStageWithoutUnitsLooksAtItsCentre) {
    war->loadMap(12, {}, false);  // t_wide, 20 x 15, no units
    EXPECT_EQ(war->unitCount(), 0);
    // With no first unit to look at, the camera takes half the map in pixels, at 64 pixels a cell:
    // 20 * 64 / 2 = 640 and 15 * 64 / 2 = 480.
    EXPECT_EQ(war->camera.x, 20 * 64 / 2);
    EXPECT_EQ(war->camera.y, 15 * 64 / 2);
    EXPECT_EQ(war->currentPhase(), WarPhase::Opening);
}

TEST_F(WarSetupTest, ResumingRaisesHpAndMpToTheSavedValuesOnly) {
    CChara* kept = addMember(sayuri, 2, 2, false);
    CChara* raised = addMember(hyakka, 3, 2, false);
    CChara* enemy = new CChara(student1, 0, 9, 9, 1);
    // The saved value counts only when it is higher: 30 HP against a saved 0 stays 30, while 10
    // against 50 becomes 50 and 1 MP against 4 becomes 4. Only the raised unit is logged, hence
    // one line for each of the two values.
    kept->hp = 30;
    kept->savedHp = 0;
    raised->hp = 10;
    raised->savedHp = 50;
    raised->mp = 1;
    raised->savedMp = 4;
    game.var(700) = 3;

    std::string log = StageFixture::logOf([&] { war->loadMap(fieldMap, {kept, raised, enemy}, true); });

    // Exactly the three units handed in. On a new stage the same map adds its guard; a resumed one
    // must not, or the guard would stand there a second time.
    EXPECT_EQ(war->unitCount(), 3);
    EXPECT_EQ(kept->hp, 30);
    EXPECT_EQ(raised->hp, 50);
    EXPECT_EQ(raised->mp, 4);
    EXPECT_EQ(enemy->tileX(), 9) << "resumed units keep their cells";
    EXPECT_EQ(game.var(700), 3) << "a resumed stage keeps its burn counter";
    EXPECT_EQ(countOf(log, "HPが再設定"), 1u) << log;
    EXPECT_EQ(countOf(log, "MPの再設定"), 1u) << log;
    // The stage's direction setting turns the party unit only; the enemy keeps facing the other
    // way.
    EXPECT_TRUE(kept->flipX) << "defdirection1 is 1 on this stage";
    EXPECT_FALSE(enemy->flipX);
}

TEST_F(WarSetupTest, FriendBonusesAddUpInListOrder) {
    openStage(10, 10);
    CChara* first = addMember(sayuri, 1, 1);
    CChara* second = addMember(hyakka, 2, 1);
    const int friendLinkUp = abilityIds["FriendLinkUp"];
    const int friendAtkUp = abilityIds["FriendAtkUp"];
    first->abilityTotals[friendLinkUp] = 50;
    second->abilityTotals[friendLinkUp] = 100;
    second->abilityTotals[friendAtkUp] = 10;

    // Read before the call, because the call raises the side's LINK row, which linkBonus takes
    // into account from then on.
    const int firstLink = first->link() + first->linkBonus();
    war->addFriendSideBonus(first);
    const int afterFirst = firstLink * 50 / 100;
    EXPECT_EQ(war->sideBonus(SideStat::Link, 0), afterFirst);

    // Has to be read between the two calls: before the first it would lack the first share, after
    // the second it would hold the second unit's own share as well.
    const int secondLink = second->link() + second->linkBonus();  // already holds the first share
    war->addFriendSideBonus(second);
    EXPECT_EQ(war->sideBonus(SideStat::Atk, 0), secondLink * 10 / 100);
    // An ability total of 100 passes on the whole LINK of the second unit, so the row grows by
    // secondLink undivided.
    EXPECT_EQ(war->sideBonus(SideStat::Link, 0), afterFirst + secondLink);
    // The bonus goes to the unit's own side; the enemy row stays at 0.
    EXPECT_EQ(war->sideBonus(SideStat::Link, 1), 0);
}

// Each Friend...Up ability raises its own row, FriendAllUp every row, each
// share of a LINK total of 33 truncated.
TEST_F(WarSetupTest, EachFriendAbilityRaisesItsOwnRow) {
    openStage(10, 10);
    CChara* unit = addMember(sayuri, 1, 1);
    // Adds just the difference that brings the LINK total to 33, whatever the character's own
    // values are. The assertion below proves that this entry really feeds the total.
    unit->coupleBonus[5] += 33 - (unit->link() + unit->linkBonus());
    ASSERT_EQ(unit->link() + unit->linkBonus(), 33);
    const std::pair<const char*, int> abilities[] = {{"FriendAtkUp", 10},  {"FriendMatkUp", 20}, {"FriendDefUp", 30},
                                                     {"FriendMdefUp", 40}, {"FriendLukUp", 50},  {"FriendAllUp", 3}};
    for (auto [name, value] : abilities) unit->abilityTotals[abilityIds[name]] = value;
    war->addFriendSideBonus(unit);
    // The 3 of FriendAllUp joins the row's own percentage before the result is cut to a whole
    // number. Atk gets 33 * 13 / 100 = 4.29, so 4; cutting the two shares separately would give 3
    // + 0 = 3. Link has only the 3 percent, 0.99, and stays at 0.
    const std::pair<SideStat, int> rows[] = {{SideStat::Atk, 4},   {SideStat::Matk, 7}, {SideStat::Def, 10},
                                             {SideStat::Mdef, 14}, {SideStat::Luk, 17}, {SideStat::Link, 0}};
    for (auto [stat, expected] : rows) EXPECT_EQ(war->sideBonus(stat, 0), expected) << static_cast<int>(stat);
}

// The conditions on a hand-made map: x 0..19, y 0..11, goals on (10, 5) and
// (11, 5).
class WarConditionTest : public WarTest {
protected:
    void SetUp() override {
        // An override replaces the base SetUp, so it has to be called by hand, and before
        // openStage works on the fixture.
        WarTest::SetUp();
        openStage(20, 12);
        // Tile id 12 makes a cell a goal for the area conditions.
        war->grid().tileIds[cellIndex(10, 5)] = 12;
        war->grid().tileIds[cellIndex(11, 5)] = 12;
    }

    // Replaces the whole victory list and leaves the defeat list alone, so a defeat condition from
    // an earlier step stays in force until lose() is called again.
    void win(std::vector<WarCondition> list) { war->winConditions = std::move(list); }
    void lose(std::vector<WarCondition> list) { war->loseConditions = std::move(list); }
    static WarCondition c(WinLoseType type, const char* parameter = "") { return {static_cast<int>(type), parameter}; }
    // The two units are those of a fight and matter to the Battle condition; the other tests leave
    // them null.
    int check(CChara* a = nullptr, CChara* b = nullptr) { return war->checkVictory(a, b); }
};

TEST_F(WarConditionTest, DeathOrTurnFromTheMapRow) {
    addMember(sayuri, 1, 1);
    CChara* emi = addUnit(charaIds["EnemyEmi"], 5, 5, 1);
    win({c(WinLoseType::Death, "EnemyEmi"), c(WinLoseType::Turn, "10")});
    // A turn limit holds only once it has been passed: with "10", turn 10 gives 0 and turn 11
    // gives 1.
    war->turn = 10;
    EXPECT_EQ(check(), 0);
    war->turn = 11;
    EXPECT_EQ(check(), 1);
    // Back to turn 3, so the turn limit cannot hold and the victory below comes from the removed
    // unit alone.
    war->turn = 3;
    war->deleteUnit(emi);
    EXPECT_EQ(check(), 1);
}

TEST_F(WarConditionTest, DefeatBeatsVictoryAndEmptyListsNeverEnd) {
    EXPECT_EQ(check(), 0) << "no conditions: the map goes on";
    war->turn = 99;
    EXPECT_EQ(check(), 0);
    // The grid is empty, so AllDeath holds for both sides at once and the answer shows which list
    // takes precedence.
    win({c(WinLoseType::AllDeath)});
    lose({c(WinLoseType::AllDeath)});
    EXPECT_EQ(check(), -1) << "the last units of both sides fell together";
    win({});
    // At turn 99 a limit of 99 is not yet passed, so AllDeath alone brings the defeat.
    lose({c(WinLoseType::AllDeath), c(WinLoseType::Turn, "99")});
    EXPECT_EQ(check(), -1) << "any defeat condition of the list";
}

TEST_F(WarConditionTest, DeathOnScenario18WaitsForTurn11) {
    campaign.scenario = 18;
    addMember(sayuri, 1, 1);
    // No EnemyEmi is on the map, so the condition would hold at once. Scenario 18 holds it back
    // through turn 10; scenario 17 lets it win on turn 1.
    win({c(WinLoseType::Death, "EnemyEmi")});
    war->turn = 10;
    EXPECT_EQ(check(), 0);
    war->turn = 11;
    EXPECT_EQ(check(), 1);
    campaign.scenario = 17;
    war->turn = 1;
    EXPECT_EQ(check(), 1);
}

TEST_F(WarConditionTest, AreaConditions) {
    CChara* onGoal = addMember(sayuri, 10, 5);
    CChara* away = addMember(hyakka, 2, 2);
    win({c(WinLoseType::AllArea)});
    EXPECT_EQ(check(), 0) << "one of two on a goal";
    // Swapping the list order makes sure the result depends on all units and not just on the first
    // or last one looked at.
    std::swap(war->units[0], war->units[1]);
    EXPECT_EQ(check(), 0) << "one of two on a goal, the last listed";
    win({c(WinLoseType::Area)});
    EXPECT_EQ(check(), 1) << "the first listed on a goal";
    std::swap(war->units[0], war->units[1]);
    EXPECT_EQ(check(), 1) << "the last listed on a goal";
    win({c(WinLoseType::AllArea)});
    // Centre of cell (11, 5) in pixels: 11 * 64 + 32 = 736 and 5 * 64 + 32 = 352. Both members now
    // stand on goals.
    away->x = 11 * 64 + 32;
    away->y = 5 * 64 + 32;
    EXPECT_EQ(check(), 1);
    win({c(WinLoseType::Area)});
    // Pixel 32 lies in column 0. Both rows stay as they are, but (0, 5) is no goal.
    onGoal->x = away->x = 32;
    EXPECT_EQ(check(), 0);
    CChara* enemy = addUnit(student1, 10, 5, 1);
    EXPECT_EQ(check(), 0) << "an enemy on a goal wins nothing";
    lose({c(WinLoseType::Area)});
    // A second enemy away from the goal, listed last, so the defeat has to be found on an earlier
    // unit.
    addUnit(student2, 3, 3, 1);
    EXPECT_EQ(check(), -1) << "the first listed enemy on a goal";
    lose({});
    win({c(WinLoseType::CharaToutatu, "Student1")});
    EXPECT_EQ(check(), 1) << "any side reaches";
    // The victory condition still holds here, so -1 shows once more that defeat is decided first.
    lose({c(WinLoseType::Area)});
    EXPECT_EQ(check(), -1);
    // A summoned unit drops out of the defeat's Area count, which lets the victory through that
    // the same unit brings about.
    enemy->summoned = true;
    EXPECT_EQ(check(), 1) << "an uncounted enemy takes no goal, but still reaches for CharaToutatu";
    enemy->summoned = false;
    enemy->abilityTotals[abilityIds["NoExist"]] = 1;
    EXPECT_EQ(check(), 1) << "a NoExist enemy is not counted either";
}

TEST_F(WarConditionTest, AllAreaWithoutPlayerUnitsIsFalse) {
    // The enemy stands on a goal, but with no player unit at all "all of them" must not count as
    // fulfilled.
    addUnit(student1, 10, 5, 1);
    win({c(WinLoseType::AllArea)});
    EXPECT_EQ(check(), 0);
}

TEST_F(WarConditionTest, SearchHoldsOnlyAsTheFirstDefeatCondition) {
    addMember(sayuri, 2, 2);
    addUnit(student1, 4, 4, 1);  // distance 4
    // The enemy is within reach, |4 - 2| + |4 - 2| = 4, so only the second place in the list keeps
    // Search from holding.
    lose({c(WinLoseType::Turn, "50"), c(WinLoseType::Search)});
    EXPECT_EQ(check(), 0);
    lose({c(WinLoseType::Search)});
    EXPECT_EQ(check(), -1);
    // units.back() is the enemy just added. Moving it to column 5 makes the distance 3 + 2 = 5,
    // one more than Search reaches.
    war->units.back()->x = 5 * 64 + 32;  // distance 5
    EXPECT_EQ(check(), 0);
    CChara* third = addUnit(student2, 2, 3, 2);
    EXPECT_EQ(check(), 0) << "a third-side unit next to the party is no enemy";
    // Distance 1 from the party. Unlike Area, Search also heeds summoned units, so changing the
    // side is enough for a defeat.
    third->side = 1;
    third->summoned = true;
    EXPECT_EQ(check(), -1) << "an uncounted enemy still finds the party";
}

TEST_F(WarConditionTest, NamelessAndOutOfTableCharasReadNothing) {
    addMember(sayuri, 1, 1);
    // Neither id fits the census table, so counting these units must skip them instead of writing
    // outside it.
    addUnit(-1, 3, 3, 1);   // chara id -1
    addUnit(600, 4, 4, 1);  // past the 512 census entries
    win({c(WinLoseType::Death, "")});
    EXPECT_EQ(check(), 1) << "an empty parameter names no chara: none is left";
    win({c(WinLoseType::MP, "None")});
    EXPECT_EQ(check(), 0);
}

TEST_F(WarConditionTest, MpLooksAtEnemiesAndTheThirdSideOnly) {
    CChara* player = addMember(hyakka, 1, 1);
    // Even 40 MP does not keep the condition from holding, since the party's MP is left out of the
    // record.
    player->mp = 40;
    win({c(WinLoseType::MP, "Hyakka")});
    EXPECT_EQ(check(), 1) << "a party unit records no MP";
    CChara* enemy = addUnit(student1, 5, 5, 1);
    // The threshold lies between 7 and 6: with 7 MP the condition fails, with 6 it holds. The
    // third-side unit below repeats the same pair.
    enemy->mp = 7;
    win({c(WinLoseType::MP, "Student1")});
    EXPECT_EQ(check(), 0);
    enemy->mp = 6;
    EXPECT_EQ(check(), 1);
    CChara* third = addUnit(student2, 6, 5, 2);
    third->mp = 7;
    win({c(WinLoseType::MP, "Student2")});
    EXPECT_EQ(check(), 0) << "a third-side unit's MP is recorded";
    third->mp = 6;
    EXPECT_EQ(check(), 1);
}

TEST_F(WarConditionTest, CountsLossesVariablesAndTheFight) {
    CChara* member = addMember(sayuri, 1, 1);
    addUnit(student1, 5, 5, 1);
    addUnit(student2, 6, 5, 2);
    // The condition goes into one list while the other is empty, so the sign of expected also
    // shows which list answered.
    struct Case {
        WarCondition condition;
        bool inWinList;
        int expected;
    };
    // Losses by side: party, enemies, third side. Two party losses meet a PlayerCount of 2 but not
    // of 3.
    war->lossCounts = {2, 0, 1};
    game.var(700) = 3;
    // Each kind appears with values on both sides of its limit where it has one: variable 700 at 3
    // meets Burn "3" but not "4". Turn "abc" reads as 0, so turn 1 has already passed it, just as
    // it passes "0" but not "1".
    const std::vector<Case> cases = {
        {c(WinLoseType::EnemyCount, "1"), true, 1},    {c(WinLoseType::EnemyCount, "0"), true, 0},
        {c(WinLoseType::PlayerCount, "2"), false, -1}, {c(WinLoseType::PlayerCount, "3"), false, 0},
        {c(WinLoseType::NpcCount, "1"), false, -1},    {c(WinLoseType::NPCDeath, "1"), false, -1},
        {c(WinLoseType::NPCDeath, "0"), false, 0},     {c(WinLoseType::Burn, "3"), false, -1},
        {c(WinLoseType::Burn, "4"), false, 0},         {c(WinLoseType::Yakusoku), true, 0},
        {c(WinLoseType::VelkDeath), false, 0},         {c(WinLoseType::Turn, "abc"), true, 1},
        {c(WinLoseType::Turn, "1"), false, 0},         {c(WinLoseType::Turn, "0"), false, -1},
    };
    for (const Case& test : cases) {
        win(test.inWinList ? std::vector<WarCondition>{test.condition} : std::vector<WarCondition>{});
        lose(test.inWinList ? std::vector<WarCondition>{} : std::vector<WarCondition>{test.condition});
        war->turn = 1;
        EXPECT_EQ(check(), test.expected) << "type " << test.condition.type << " '" << test.condition.parameter << "'";
    }
    win({c(WinLoseType::Battle, "Sayuri")});
    lose({});
    // Battle needs the named unit in the fight being judged; standing on the map is not enough.
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(check(nullptr, member), 1);
}

TEST_F(WarConditionTest, ExtraWinConditions) {
    addMember(sayuri, 1, 1);
    CChara* enemy = addUnit(student1, 5, 5, 1);
    war->exWinType = static_cast<int>(WinLoseType::NoDeath);
    EXPECT_TRUE(war->exWinHolds());
    // Sayuri's id is 0, so a fallen unit has to be told apart from the -1 for nobody; a test for
    // nonzero would miss her.
    war->fallenChara = sayuri;
    EXPECT_FALSE(war->exWinHolds());
    war->exWinType = static_cast<int>(WinLoseType::AllDeath);
    EXPECT_FALSE(war->exWinHolds());
    // Differs from the counts in checkVictory, where a summoned enemy may be left out: here it
    // still prevents the extra win.
    enemy->summoned = true;
    EXPECT_FALSE(war->exWinHolds()) << "every enemy in the list counts";
    enemy->side = 2;
    EXPECT_TRUE(war->exWinHolds()) << "a third-side unit is no enemy";
    war->exWinType = static_cast<int>(WinLoseType::Turn);
    war->exWinParam = "5";
    // As an extra condition the turn is a limit to stay within: turn 5 of "5" holds, whereas the
    // normal Turn condition would need turn 6.
    war->turn = 5;
    EXPECT_TRUE(war->exWinHolds());
    war->exWinType = static_cast<int>(WinLoseType::AllHatena);
    campaign.scenario = 12;
    game.var(912) = 15;
    EXPECT_TRUE(war->exWinHolds());
}

// The extra win condition by kind: the game variables that the defeat
// records and the story set, the third side's losses, and the units left.
TEST_F(WarConditionTest, ExtraWinConditionsByKind) {
    struct Case {
        WinLoseType type;
        const char* parameter;
        int var;  // set to value before the check; 0 = none
        int value;
        bool holds;
    };
    const Case cases[] = {
        {WinLoseType::UsagiKillKaren, "", 101, 1, true},
        {WinLoseType::UsagiKillKaren, "", 101, 2, false},
        {WinLoseType::OtoyaKillHaya, "", 102, 1, true},
        {WinLoseType::OtoyaKillHaya, "", 102, 0, false},
        {WinLoseType::SayuriKillKanae, "", 103, 1, true},
        {WinLoseType::SayuriKillKanae, "", 103, 0, false},
        {WinLoseType::SayuriKillHanabi, "", 117, 1, true},
        {WinLoseType::SayuriKillHanabi, "", 117, 0, false},
        {WinLoseType::SayuriKillYurika, "", 121, 1, true},
        {WinLoseType::SayuriKillYurika, "", 121, 0, false},
        {WinLoseType::MatsuriCount, "", 107, 3, true},
        {WinLoseType::MatsuriCount, "", 107, 4, false},
        {WinLoseType::NpcCount, "1", 0, 0, true},
        {WinLoseType::NpcCount, "0", 0, 0, false},
        {WinLoseType::Turn, "5", 0, 0, false},
        {WinLoseType::Yakusoku, "", 101, 1, false},
        {WinLoseType::MVPHyakka, "", 0, 0, false},
        {WinLoseType::None, "", 0, 0, false},
    };
    // One third-side loss: NpcCount "1" still holds, "0" does not. As a defeat condition the same
    // kind with "1" is already met by one loss.
    war->lossCounts = {0, 0, 1};
    war->turn = 6;
    // The row variable c hides the fixture's helper c() inside this loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << " var " << c.var << "=" << c.value);
        war->exWinType = static_cast<int>(c.type);
        war->exWinParam = c.parameter;
        if (c.var) game.var(c.var) = c.value;
        EXPECT_EQ(war->exWinHolds(), c.holds);
        // Cleared again because later rows share variables: 101 serves several kinds and must not
        // carry over.
        if (c.var) game.var(c.var) = 0;
    }

    // Units: Death looks for a living unit of the chara; AllDuskwynDeath for
    // an enemy from chara 124 on.
    CChara* student = addUnit(student1, 5, 5, 1);
    war->exWinType = static_cast<int>(WinLoseType::Death);
    war->exWinParam = "Student1";
    EXPECT_FALSE(war->exWinHolds());
    // Only the HP changes and the unit stays listed, so the extra Death condition looks at life
    // and not at presence.
    student->hp = 0;
    EXPECT_TRUE(war->exWinHolds()) << "a fallen unit still on the list counts as gone";
    war->exWinType = static_cast<int>(WinLoseType::AllDuskwynDeath);
    addUnit(123, 6, 5, 1);
    addMember(130, 7, 5);
    EXPECT_TRUE(war->exWinHolds()) << "chara 123 and a party unit of chara 130 do not count";
    // 124 is the first id that counts; together with 123 above it pins the boundary from both
    // sides.
    addUnit(124, 8, 5, 1);
    EXPECT_FALSE(war->exWinHolds());
}

// The victory kinds on game variables and on the two named enemies, and the
// defeat that the fight itself decides.
TEST_F(WarConditionTest, BreakRockEmiSetsunaAndTheLostFight) {
    CChara* member = addMember(sayuri, 1, 1);
    win({c(WinLoseType::BreakRock)});
    for (int missing : {113, 114, 115, 116}) {
        // Sets all four variables anew on each round, leaving exactly one at 0. After the last
        // round only 116 is missing, so the single assignment below completes the set.
        for (int v : {113, 114, 115, 116}) game.var(v) = v == missing ? 0 : 1;
        EXPECT_EQ(check(), 0) << "three rocks of four, variable " << missing << " still 0";
    }
    game.var(116) = 1;
    EXPECT_EQ(check(), 1);

    win({c(WinLoseType::EmiSetsunaDeath)});
    CChara* setsuna = addUnit(78, 5, 5, 1);
    CChara* emi = addUnit(79, 6, 5, 1);
    EXPECT_EQ(check(), 0);
    emi->summoned = true;
    EXPECT_EQ(check(), 0) << "Setsuna still stands; an uncounted Emi is no longer on the map";
    emi->summoned = false;
    // Emi was made countable again just before, so now she alone blocks the victory. Together with
    // the check above, this proves that both must be gone.
    war->deleteUnit(setsuna);
    EXPECT_EQ(check(), 0) << "Emi still stands";
    emi->summoned = true;
    EXPECT_EQ(check(), 1);

    win({});
    lose({c(WinLoseType::Death, "EnemyEmi")});
    EXPECT_EQ(check(), -1) << "an uncounted Emi is gone for the census";
    emi->summoned = false;
    EXPECT_EQ(check(), 0);
    war->deleteUnit(emi);
    EXPECT_EQ(check(), -1);
    lose({c(WinLoseType::Battle, "Sayuri")});
    EXPECT_EQ(check(), 0);
    // The named unit may be passed in either position, so it does not matter which of the two
    // fighters it was.
    EXPECT_EQ(check(member, nullptr), -1);
    EXPECT_EQ(check(nullptr, member), -1);
}

TEST_F(WarConditionTest, TheListsAnswerWhetherTheyHoldAKind) {
    win({c(WinLoseType::Death, "EnemyEmi"), c(WinLoseType::Turn, "10")});
    lose({c(WinLoseType::AllDeath)});
    EXPECT_TRUE(war->hasWinCondition(static_cast<int>(WinLoseType::Turn)));
    EXPECT_FALSE(war->hasWinCondition(static_cast<int>(WinLoseType::AllDeath)));
    EXPECT_TRUE(war->hasLoseCondition(static_cast<int>(WinLoseType::AllDeath)));
    EXPECT_FALSE(war->hasLoseCondition(static_cast<int>(WinLoseType::Turn)));
    // Appends to the victory list. Until now AllDeath stood only in the defeat list, and the query
    // above did not find it there: each query reads its own list.
    war->addWinCondition(static_cast<int>(WinLoseType::AllDeath), "");
    EXPECT_TRUE(war->hasWinCondition(static_cast<int>(WinLoseType::AllDeath)));
}

}  // namespace
