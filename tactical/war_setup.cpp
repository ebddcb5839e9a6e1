// Setting up a stage on the war map and judging, whenever asked, whether it
// is won, lost or still running.
#include <algorithm>
#include <cstdlib>

#include "engine/game_vars.h"
#include "database/database.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "shell/dia_menu.h"
#include "shell/scroll.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"

namespace {

constexpr int openingFrames = 158;
constexpr int outcomeFrames = 120;  // the victory or defeat banner
constexpr int burnCounterVar = numberOf(GameVar::EnemyFireCount);
constexpr int repeatTurnBarVar = numberOf(GameVar::RepeatTurnUsed);
// Ids 0 to 511 have an entry in the census tables; CharaTable bounds-checks the rest.
constexpr int charaTableSize = 512;
// S1_19: its Death victory waits for turn 11.
constexpr int lateDeathScenario = 18;
constexpr int lateDeathTurn = 10;
constexpr int lowMp = 6;
constexpr int searchDistance = 4;
constexpr int duskwynFirstChara = 124;
constexpr int allTreasures = 15;
constexpr int enemySetsuna2 = 78;
constexpr int enemyEmi = 79;

// Game variable i; 0 for an index outside the table.
int gameVar(int index) { return index >= 0 && index < Zorel::gameVarCount ? Zorel::gameServices().var(index) : 0; }

// The integer half is added so that a unit stands in the middle of its cell, not on its corner.
int cellCentre(int cell) { return cell * cellPixels + cellPixels / 2; }

// "Type'parameter" pieces of a condition cell; parts beyond the second are
// ignored, an empty piece is type 0.
WarCondition parseCondition(const Zorel::String& piece) {
    // A piece A'5'x yields the type id looked up for A and the parameter 5; without an apostrophe
    // the parameter keeps its default.
    std::vector<Zorel::String> parts = piece.split("'");
    WarCondition condition;
    condition.type = winLoseTypeIds[parts.empty() ? Zorel::String() : parts[0]];
    if (parts.size() >= 2) condition.parameter = parts[1];
    return condition;
}

// The order of the pieces is kept, because loseConditionHolds gives the first defeat entry a
// special role.
std::vector<WarCondition> parseConditionList(const Zorel::String& cell) {
    std::vector<WarCondition> list;
    for (const Zorel::String& piece : cell.split("|")) list.push_back(parseCondition(piece));
    return list;
}

bool isCounted(const CChara& unit) { return unit.total(Ability::NoExist) == 0 && !unit.isSummoned(); }

// One int per chara id; ids outside the table (a name that names no chara
// reads -1) read 0 and are never written.
struct CharaTable {
    // Zero-filled, so a chara that was never met reads the same as one that is gone.
    std::array<int, charaTableSize> entries{};
    int at(int id) const { return id >= 0 && id < charaTableSize ? entries[static_cast<size_t>(id)] : 0; }
    // Null for an id outside the table; callers test the pointer before writing through it.
    int* slot(int id) { return id >= 0 && id < charaTableSize ? &entries[static_cast<size_t>(id)] : nullptr; }
};

// What the conditions read of the units on the map, counted units only.
struct Census {
    CharaTable count;
    CharaTable mp;
    bool anyPlayer = false;
    bool playerOnGoal = false;
    // Starts true because takeCensus ANDs each player into it. With no player it stays true, so a
    // reader must test anyPlayer as well.
    bool allPlayersOnGoal = true;
    bool anyEnemy = false;
    bool enemyOnGoal = false;
    int enemyCount = 0;
    int thirdCount = 0;
    // Starts far above searchDistance, so a map without enemies or players cannot trigger Search.
    int nearestEnemy = 99;
};

}  // namespace

// ---- Map setup --------------------------------------------------------------

void CWar::loadMap(int mapNumber, std::vector<CChara*> given, bool resume) {
    // Loads a stage in a fixed order: the map first, then the units, then whatever looks at them,
    // such as the camera and the fog, and last the run's fields and conditions.
    frameCount = afterBattleTimer = warEndTimer = lastClickFrame = 0;
    turn = 0;
    activeUnit = targetUnit = couplePartner = nullptr;
    bossStarted = false;
    mapId = mapNumber;

    // Must come before the units are placed: placeNewUnits reads the stage's placement slots and
    // spawn records, and the camera fallback reads its size.
    stage->loadStage(mapNumber, scenarioId());

    setPhase(WarPhase::Opening);
    phaseTimer = openingFrames;
    openingStep = 0;
    side = 0;
    turnRestartRequest = playerRefreshRequest = false;
    // addFriendSideBonus adds onto this table for each unit placed, so sums left from the previous
    // map would carry over without this.
    for (auto& row : sideBonusTable) row.fill(0);

    units.clear();
    if (resume)
        placeResumedUnits(given);
    else
        placeNewUnits(given);

    // A stage without units looks at its centre.
    camera.queue.clear();
    // The first listed unit is the first given one, or, when a new war is given none, the first
    // one spawned from the stage.
    if (!units.empty()) {
        camera.x = static_cast<float>(units.front()->pixelX());
        camera.y = static_cast<float>(units.front()->pixelY());
    } else {
        camera.x = static_cast<float>(stage->width * cellPixels / 2);
        camera.y = static_cast<float>(stage->height * cellPixels / 2);
    }
    camera.z = 0;

    parseMapEvents(mapNumber);

    clearTargetGrids();
    clearRangeView();
    for (auto& column : visionGrid) column.fill(1);
    updateFogVision();

    Zorel::DB& table = gameDatabase().map;
    battle->setBackBase(table.get(mapNumber, "backbase"));
    battle->setBackground(table.get(mapNumber, "background"));

    // Runs after placement, so fields such as lastSpawned and lossCounts start clean whatever
    // placing the units did to them.
    resetMapRun();
    readMapConditions(mapNumber);

    for (CDiaMenu* menu : {warMenu.get(), commandMenu.get(), previewMenu.get()}) menu->visible = false;
}

// A saved war resumed: the units keep their cells; HP and MP saved higher
// than the units' own are put back.
void CWar::placeResumedUnits(const std::vector<CChara*>& given) {
    units = given;
    for (CChara* unit : units) {
        // Side 1 takes its facing from the second default direction; every other side takes the
        // first.
        unit->flipX = unit->side == 1 ? isDefDirection2() : isDefDirection1();
        unit->recalcAbilities();
        unit->computeRange(true);
        // Called once per unit and after its abilities are recalculated, since the bonus is
        // computed from the unit's link and ability totals. A second call would add its share
        // twice.
        addFriendSideBonus(unit);
        // Only raises the value: saved 80 over a current 60 gives 80, while saved 40 leaves 60. MP
        // below follows the same rule.
        if (unit->savedHp > unit->hp) {
            unit->hp = unit->savedHp;
            Zorel::String("%sのHPが再設定がされました", unit->name().c_str()).logInfo();
        }
        if (unit->savedMp > unit->mp) {
            unit->mp = unit->savedMp;
            Zorel::String("%sのMPの再設定がされました", unit->name().c_str()).logInfo();
        }
    }
}

// A new war: party member i stands on the mark of slot i, the placed units
// join, and everyone starts fresh.
void CWar::placeNewUnits(const std::vector<CChara*>& given) {
    for (size_t i = 0; i < given.size(); ++i) {
        CChara* unit = given[i];
        units.push_back(unit);
        // Matches the mark's own slot number, not its position in the list; if two marks share a
        // number, the first one is used.
        auto slot = std::find_if(stage->placementSlots.begin(), stage->placementSlots.end(),
                                 [i](const PlacementSlot& mark) { return mark.slot == static_cast<int>(i); });
        const bool found = slot != stage->placementSlots.end();
        if (!found) Zorel::String("マップの初期配置キャラIDが不正").logError();
        // A member without a mark falls back to cell (0, 0) and loading goes on; the error is
        // logged once for each coordinate.
        const int cellY = found ? slot->y : 0;
        if (!found) Zorel::String("マップの初期配置キャラIDが不正").logError();
        const int cellX = found ? slot->x : 0;
        unit->x = static_cast<float>(cellCentre(cellX));
        unit->y = static_cast<float>(cellCentre(cellY));
    }
    // Reserve records stay off the map here. The units that join now must be in the list before
    // the next loop, which gives them the same fresh start as the party.
    for (size_t i = 0; i < stage->spawnRecords.size(); ++i)
        if (!stage->spawnRecords[i].reserve) spawnPlacedUnit(static_cast<int>(i), false);
    for (CChara* unit : units) {
        unit->resetForStage(false);
        unit->recalcAbilities();
        unit->computeRange(true);
        // HP and MP are filled only after the reset and the recalculation, so they take the maxima
        // that apply on this stage.
        unit->hp = unit->maxHp();
        unit->mp = unit->maxMp();
        addFriendSideBonus(unit);
    }
    // Cleared for a new war only. placeResumedUnits leaves both variables alone, so a resumed war
    // goes on with the values it finds, and the Burn defeat keeps its progress.
    Zorel::gameServices().var(burnCounterVar) = 0;
    Zorel::gameServices().var(repeatTurnBarVar) = 0;
}

// The per-run fields a new map starts from.
void CWar::resetMapRun() {
    // -1 means that nobody has fallen; the NoDeath bonus in exWinHolds tests for exactly this
    // value.
    fallenChara = -1;
    lastSpawned = nullptr;
    npcRound = false;
    // Indexed by side: the PlayerCount defeat reads entry 0, the NpcCount rules entry 2.
    lossCounts.fill(0);
    attackCell = {0, 0};
    forcedVictory = false;
    hoverStartFrame = -1;
    mvpUnit = nullptr;
    lostCharaId = -1;
    fightSkill = -1;
    for (StormParticle& particle : stormParticles) particle.active = false;
    targetMarkers.clear();
    troopScroll.reset();
}

// The condition texts and the victory, defeat and bonus conditions of the
// map row, by difficulty.
void CWar::readMapConditions(int mapNumber) {
    Zorel::DB& table = gameDatabase().map;
    // The order fixes the indices that setConditionText takes. The loop below runs to
    // conditionTexts.size(), so that array must not outgrow these five names.
    static const char* const textColumns[5] = {"wintypemsg1", "wintypemsg2", "losetypemsg1", "losetypemsg2",
                                               "exwintypemsg"};
    for (size_t i = 0; i < conditionTexts.size(); ++i) conditionTexts[i] = table.get(mapNumber, textColumns[i]);

    // Any non-zero difficulty selects the second column of both lists; the texts and the bonus
    // objective are shared by all difficulties.
    const bool hard = difficulty() != 0;
    winConditions = parseConditionList(table.get(mapNumber, hard ? "wintype2" : "wintype1"));
    loseConditions = parseConditionList(table.get(mapNumber, hard ? "losetype2" : "losetype1"));
    // The bonus is a single condition, so its cell is parsed whole and not split at "|".
    WarCondition extra = parseCondition(table.get(mapNumber, "exwintype"));
    exWinType = extra.type;
    exWinParam = extra.parameter;
}

// Each unit's LINK already holds the LINK share of the units before it, so
// the LINK row is written last.
void CWar::addFriendSideBonus(CChara* unit) {
    if (!unit || unit->side < 0 || unit->side >= sideCount) return;
    static constexpr Ability friendAbilities[6] = {Ability::FriendAtkUp,  Ability::FriendMatkUp, Ability::FriendDefUp,
                                                   Ability::FriendMdefUp, Ability::FriendLukUp,  Ability::FriendLinkUp};
    const auto s = static_cast<size_t>(unit->side);
    for (size_t k = 0; k < 6; ++k) {
        // Read again on every pass rather than once before the loop, so each row uses the link as
        // it stands at that moment.
        const double link = unit->link() + unit->linkBonus();
        const double sum = sideBonusTable[k][s] + link * unit->total(friendAbilities[k]) / 100.0 +
                           link * unit->total(Ability::FriendAllUp) / 100.0;
        // The running sum is truncated after every unit, not once at the end. With link 25 and an
        // ability of 10 a unit adds 2.5: the first leaves 2, a second of the same link makes 4.5
        // and leaves 4, not 5.
        sideBonusTable[k][s] = static_cast<int>(sum);
    }
}

// Compares the type alone; the parameter plays no part, so one match among several of that type is
// enough.
bool CWar::hasWinCondition(int type) const {
    return std::any_of(winConditions.begin(), winConditions.end(),
                       [type](const WarCondition& c) { return c.type == type; });
}

bool CWar::hasLoseCondition(int type) const {
    return std::any_of(loseConditions.begin(), loseConditions.end(),
                       [type](const WarCondition& c) { return c.type == type; });
}

// Victory needs just one condition to hold, so an added one opens another way to win and leaves
// the existing ones in force.
void CWar::addWinCondition(int type, const Zorel::String& parameter) { winConditions.push_back({type, parameter}); }

void CWar::setConditionText(int index, const Zorel::String& text) {
    // An index outside the table is ignored, negative ones included; the sign test must come
    // before the cast to size_t.
    if (index >= 0 && index < static_cast<int>(conditionTexts.size()))
        conditionTexts[static_cast<size_t>(index)] = text;
}

// ---- Conditions -------------------------------------------------------------

namespace {

// What the conditions read besides the census: the fight just finished (a
// and b, either may be null) and the map.
struct ConditionView {
    // Holds references to the war's own data, so a view must not outlive the call that builds it.
    // checkVictory fills it by position, which ties its initialiser to this member order.
    const std::vector<CChara*>& units;
    const CMap& stage;
    CChara* a;
    CChara* b;
    int turn;
    int scenario;
    const std::array<int, sideCount>& lossCounts;

    static int named(const WarCondition& c) { return charaIds[c.parameter]; }
    static int number(const WarCondition& c) { return c.parameter.toInt(); }
    bool inFight(int chara) const { return (a && a->charaId == chara) || (b && b->charaId == chara); }
    // Compares the text id from the chara table and walks the unit list itself, so units of any
    // side match, including those the census leaves out.
    bool charaOnGoal(const Zorel::String& id) const {
        for (CChara* unit : units)
            if (unit && stage.isGoalCell(unit->tileX(), unit->tileY()) &&
                gameDatabase().chara.get(unit->charaId, "id") == id)
                return true;
        return false;
    }
};

// Only counted units enter the census; the distance of Search (when it leads
// the defeat list) looks at every enemy.
Census takeCensus(const std::vector<CChara*>& units, const CMap& stage, bool searchFirst) {
    Census census;
    for (CChara* unit : units) {
        if (!unit || !isCounted(*unit)) continue;
        // Counts across all sides: the same chara standing once on side 0 and once on side 1 reads
        // 2.
        if (int* n = census.count.slot(unit->charaId)) ++*n;
        const bool onGoal = stage.isGoalCell(unit->tileX(), unit->tileY());
        if (unit->side == 0) {
            census.anyPlayer = true;
            census.playerOnGoal = census.playerOnGoal || onGoal;
            census.allPlayersOnGoal = census.allPlayersOnGoal && onGoal;
            // This compares each counted player with the whole unit list, so it is done only when
            // the result will be used.
            if (searchFirst) {
                for (CChara* enemy : units)
                    if (enemy && enemy->side == 1)
                        census.nearestEnemy = std::min(census.nearestEnemy, unit->distanceTo(*enemy));
            }
        } else if (unit->side == 1) {
            ++census.enemyCount;
            census.anyEnemy = true;
            // Units that share an id overwrite each other, so the last one listed decides the MP.
            if (int* mp = census.mp.slot(unit->charaId)) *mp = unit->mp;
            census.enemyOnGoal = census.enemyOnGoal || onGoal;
        } else if (unit->side == 2) {
            ++census.thirdCount;
            if (int* mp = census.mp.slot(unit->charaId)) *mp = unit->mp;
        }
    }
    return census;
}

bool winConditionHolds(const WarCondition& c, const Census& census, const ConditionView& view) {
    auto named = ConditionView::named;
    auto number = ConditionView::number;
    const int turn = view.turn;
    switch (static_cast<WinLoseType>(c.type)) {
    case WinLoseType::AllDeath:
        return !census.anyEnemy;
    case WinLoseType::Death:
        // A chara that never came onto the map also reads 0 and so counts as dead. In the late
        // scenario turn 10 still fails and turn 11 is the first that can win.
        return census.count.at(named(c)) == 0 && (view.scenario != lateDeathScenario || turn > lateDeathTurn);
    case WinLoseType::Turn:
        // A parameter of 5 wins on turn 6, once the fifth turn is over.
        return turn > number(c);
    case WinLoseType::Area:
        return census.playerOnGoal;
    case WinLoseType::MP:
        // The count test is needed because an absent chara reads MP 0, which would pass the limit.
        return census.count.at(named(c)) > 0 && census.mp.at(named(c)) <= lowMp;
    case WinLoseType::CharaToutatu:
        return view.charaOnGoal(c.parameter);
    case WinLoseType::AllArea:
        // Unlike Area, where one player on a goal cell is enough, every counted player must stand
        // on one; anyPlayer rejects the empty side.
        return census.anyPlayer && census.allPlayersOnGoal;
    case WinLoseType::Battle:
        // Can hold only when the caller passes a fighter to checkVictory; with both null it is
        // false.
        return view.inFight(named(c));
    case WinLoseType::EnemyCount:
        return census.enemyCount <= number(c);
    case WinLoseType::BreakRock:
        return gameVar(numberOf(GameVar::RockBroken1)) == 1 && gameVar(numberOf(GameVar::RockBroken2)) == 1 &&
               gameVar(numberOf(GameVar::RockBroken3)) == 1 && gameVar(numberOf(GameVar::RockBroken4)) == 1;
    case WinLoseType::EmiSetsunaDeath:
        return census.count.at(enemySetsuna2) == 0 && census.count.at(enemyEmi) == 0;
    default:
        // Types that have a meaning only in the defeat list or as a bonus, and unknown ones, never
        // win.
        return false;
    }
    return false;
}

// i is the condition's place in the defeat list (Search counts only first).
bool loseConditionHolds(const WarCondition& c, size_t i, const Census& census, const ConditionView& view) {
    auto named = ConditionView::named;
    auto number = ConditionView::number;
    const int turn = view.turn;
    switch (static_cast<WinLoseType>(c.type)) {
    case WinLoseType::AllDeath:
        return !census.anyPlayer;
    case WinLoseType::Death:
        // No late-turn exception here: the defeat applies from the first turn on, also for a chara
        // that is not on the map.
        return census.count.at(named(c)) == 0;
    case WinLoseType::Turn:
        return turn > number(c);
    case WinLoseType::Area:
        return census.enemyOnGoal;
    case WinLoseType::NPCDeath:
        // Looks at the side 2 units still standing, whereas NpcCount below looks at those lost.
        // With a parameter of 1, this holds once one or none is left, the other once one has been
        // lost.
        return census.thirdCount <= number(c);
    case WinLoseType::Burn:
        return gameVar(burnCounterVar) >= number(c);
    case WinLoseType::Battle:
        return view.inFight(named(c));
    case WinLoseType::PlayerCount:
        return view.lossCounts[0] >= number(c);
    case WinLoseType::NpcCount:
        return view.lossCounts[2] >= number(c);
    case WinLoseType::Search:
        // Distance 4 loses and 5 does not. In any later place the distance was never measured, so
        // the position test goes with searchFirst in checkVictory.
        return i == 0 && census.nearestEnemy <= searchDistance;
    default:
        return false;
    }
    return false;
}

}  // namespace

// Defeat beats victory. Every condition of both lists is judged.
int CWar::checkVictory(CChara* a, CChara* b) const {
    const bool searchFirst =
        !loseConditions.empty() && loseConditions.front().type == static_cast<int>(WinLoseType::Search);
    const Census census = takeCensus(units, *stage, searchFirst);
    // Takes the fighters as given, so the Battle conditions concern this one call and are not
    // remembered for the next.
    const ConditionView view{units, *stage, a, b, turn, scenarioId(), lossCounts};
    bool won = false;
    // The call stands left of the ||, so an earlier success does not skip it. An empty list leaves
    // won false.
    for (const WarCondition& c : winConditions) won = winConditionHolds(c, census, view) || won;
    bool lost = false;
    for (size_t i = 0; i < loseConditions.size(); ++i)
        lost = loseConditionHolds(loseConditions[i], i, census, view) || lost;
    // Only reports the result and changes nothing; enterOutcome is what moves the war into the
    // banner phase.
    if (lost) return static_cast<int>(WarOutcome::Defeat);
    return static_cast<int>(won ? WarOutcome::Victory : WarOutcome::Running);
}

bool CWar::enterOutcome(WarOutcome outcome) {
    // While the stage is still running, phase and timer stay untouched, and false tells the caller
    // that no banner has begun.
    if (outcome == WarOutcome::Running) return false;
    Zorel::String("war: %s on turn %d", outcome == WarOutcome::Defeat ? "defeat" : "victory", turn).logInfo();
    phaseTimer = outcomeFrames;
    setPhase(outcome == WarOutcome::Defeat ? WarPhase::Defeat : WarPhase::Victory);
    return true;
}

// The bonus objective, judged when the stage is won; it looks at every
// listed unit, counted or not.
bool CWar::exWinHolds() const {
    auto anyUnit = [this](auto test) {
        return std::any_of(units.begin(), units.end(), [&](CChara* unit) { return unit && test(*unit); });
    };
    const int n = exWinParam.toInt();
    switch (static_cast<WinLoseType>(exWinType)) {
    case WinLoseType::AllDeath:
        // Stricter than the AllDeath victory: a summoned enemy, which the census skips, still
        // spoils the bonus while it is listed.
        return !anyUnit([](const CChara& u) { return u.side == 1; });
    case WinLoseType::Death: {
        const int chara = charaIds[exWinParam];
        // A unit may still be listed after its death, so isDead is asked here instead of relying
        // on its absence.
        return !anyUnit([chara](const CChara& u) { return u.charaId == chara && !u.isDead(); });
    }
    case WinLoseType::Turn:
        // The reverse of the Turn victory: a parameter of 8 is met on turn 8 and missed on turn 9.
        return turn <= n;
    case WinLoseType::NoDeath:
        return fallenChara == -1;
    case WinLoseType::AllHatena:
        // Each scenario has its own variable, found by adding its number to the base index. The
        // value must equal 15 exactly.
        return gameVar(numberOf(GameVar::TreasureBits) + scenarioId()) == allTreasures;
    case WinLoseType::UsagiKillKaren:
        return gameVar(numberOf(GameVar::UsagiDefeatedKaren)) == 1;
    case WinLoseType::MatsuriCount:
        // Three uses still earn the bonus; the fourth loses it.
        return gameVar(numberOf(GameVar::MatsuriDrugUses)) < 4;
    case WinLoseType::OtoyaKillHaya:
        return gameVar(numberOf(GameVar::HayaDefeatedOtoya)) == 1;
    case WinLoseType::SayuriKillKanae:
        return gameVar(numberOf(GameVar::SayuriDefeatedKanae)) == 1;
    case WinLoseType::NpcCount:
        // Here the parameter is the largest loss allowed, while in the defeat list it is the loss
        // that ends the stage.
        return lossCounts[2] <= n;
    case WinLoseType::SayuriKillHanabi:
        return gameVar(numberOf(GameVar::SayuriDefeatedHanabi)) == 1;
    case WinLoseType::AllDuskwynDeath:
        // Covers every enemy with an id of 124 or more. Being listed is enough to fail, as isDead
        // is not asked.
        return !anyUnit([](const CChara& u) { return u.side == 1 && u.charaId >= duskwynFirstChara; });
    case WinLoseType::SayuriKillYurika:
        return gameVar(numberOf(GameVar::SayuriDefeatedYurika)) == 1;
    default:
        return false;
    }
}
