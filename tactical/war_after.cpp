// After every fight: who defeated whom, swaps, the fight-end event, the grass
// fire, the removal of defeated units with their revivals, extra actions,
// fresh ranges, the outcome and the requests a fight leaves behind.
#include <algorithm>

#include "engine/game_vars.h"
#include "database/database.h"
#include "database/skills.h"
#include "tactical/map.h"
#include "tactical/map_option.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"

namespace {

constexpr int afterBattleFrames = 32;
constexpr int turnStartFrames = 128;
constexpr int focusFrames = 32;
constexpr int fireAttribute = 1;
constexpr int bushTerrain = 3;  // Sigemi
constexpr int grassFireVar = numberOf(GameVar::GrassFire);
// The scenario whose victory stops the music at once.
constexpr int silentVictoryScenario = 36;
constexpr int rescueItemId = 8017;  // Kago

// A defeat that the story remembers: the attacker's chara, the defeated
// chara, the game variable set to 1.
struct DefeatRecord {
    int attacker;
    int defeated;
    int var;
};
constexpr DefeatRecord defeatRecords[] = {
    {7, 55, numberOf(GameVar::UsagiDefeatedKaren)},    // Usagi defeats EnemyKaren
    {6, 64, numberOf(GameVar::HayaDefeatedOtoya)},     // Haya defeats EnemyOtoya
    {0, 65, numberOf(GameVar::SayuriDefeatedKanae)},   // Sayuri defeats EnemyKanae3
    {0, 74, numberOf(GameVar::SayuriDefeatedHanabi)},  // Sayuri defeats EnemyHanabi2
    {0, 81, numberOf(GameVar::SayuriDefeatedYurika)},  // Sayuri defeats EnemyYurika
};

}  // namespace

void CWar::onBattleEnd(bool immediate) {
    setPhase(WarPhase::AfterBattle);
    if (immediate) {
        afterAction();
        return;
    }
    afterBattleTimer = afterBattleFrames;
    if (usesFeifBgm() && !bossMusicHolds()) music().crossFadePair(false);
}

void CWar::afterAction() {
    CChara* attacker = activeUnit;
    CChara* target = targetUnit;
    int actingSide = attacker ? attacker->side : side;
    setPhase(actingSide == 0 ? WarPhase::PlayerIdle : WarPhase::AiSelect);

    if (attacker && target && target->hp <= 0)
        for (const DefeatRecord& record : defeatRecords)
            if (attacker->charaId == record.attacker && target->charaId == record.defeated) var(record.var) = 1;

    if (attacker && target) swapAfterAttack(*attacker, *target);
    if (!lastTargets.empty())
        fireMapEvent(static_cast<int>(MapEventType::BattleEnd), lastTargets.front()->uid, -1, "", -1, -1);
    burnGrass();

    int targetId = target ? target->charaId : -1;
    removeDefeatedUnits(false);
    attacker = activeUnit;
    target = targetUnit;
    if (attacker && attacker->hp > 0) settleExtraAction(*attacker, target, targetId);

    for (CChara* unit : units) unit->buildRangeGrid(unit->rangeGrid, -1, {.includeUsableSkills = true});
    refreshRangeView();

    activeUnit = nullptr;
    targetUnit = nullptr;
    const WarOutcome result = outcome(attacker, target);
    if (enterOutcome(result) && result == WarOutcome::Victory && scenarioId() == silentVictoryScenario)
        music().fadeOut(0);

    if (turnRestartRequest) restartPlayerTurn();
    if (playerRefreshRequest) {
        for (CChara* unit : units) {
            if (unit->side != 0 || unit->isDone()) continue;
            unit->setLastSkill(-1);
            unit->checkTileEvents();
        }
        playerRefreshRequest = false;
    }
}

// ChangeAttack: the attacker and its target trade places.
void CWar::swapAfterAttack(CChara& attacker, CChara& target) {
    if (!attacker.has(Ability::ChangeAttack) || target.has(Ability::NoForceMove)) return;
    int ax = attacker.tileX(), ay = attacker.tileY();
    int tx = target.tileX(), ty = target.tileY();
    if (stage->stepCost(tx, ty) >= 99 || stage->stepCost(ax, ay) >= 99) return;
    target.slideToTile(ax, ay);
    attacker.slideToTile(tx, ty);
    focusUnit(&target, focusFrames, false);
}

// A fire attack on a Grass map burns every bush once per map.
void CWar::burnGrass() {
    if (!stage->hasOption(MapOption::Grass) || var(grassFireVar) != 0) return;
    if (getSkillAttribute(currentSkill) != fireAttribute) return;
    var(grassFireVar) = 1;
    for (int x = 0; x < stage->width && x < WarGrid::size; ++x)
        for (int y = 0; y < stage->height && y < WarGrid::size; ++y)
            if (stage->tileAt(x, y) == bushTerrain) stage->breakTile(x, y, true);
    recomputeRangesNear(24, 24, 99);
    refreshRangeView();
    talk().start(gameDatabase().map.get(mapId, "name"), "*burn");
}

void CWar::settleExtraAction(CChara& attacker, const CChara* target, int targetId) {
    int skill = currentSkill;
    if (skillHasEffect(skill, EffectCode::ForceReact)) return;
    if (attacker.has(Ability::TripleAction) && attacker.actionsThisTurn < 2) {
        attacker.recordedTargets[static_cast<size_t>(attacker.actionsThisTurn)] = targetId;
        ++attacker.actionsThisTurn;
        return;
    }
    bool extra = false;
    if (attacker.hasExtraAction())
        extra = false;
    else if (attacker.hp <= attacker.maxHp() * static_cast<double>(attacker.total(Ability::React)) / 100)
        extra = true;
    else if (target && target->hp > 0)
        extra = false;
    else if (attacker.has(Ability::KillRemove) && skill == -1)
        extra = true;
    else
        extra = skillHasEffect(skill, EffectCode::KillReact);
    if (extra) {
        if (attacker.has(Ability::KillRemove)) attacker.addState(State::NoAttack, 1, 0);
    } else {
        attacker.checkTileEvents({.refreshRanges = true});
    }
    attacker.setExtraAction(true);
}

// A RepeatTurn skill gives the party its turn again, without a new turn
// number: every unit may act again except those stopped by a state.
void CWar::restartPlayerTurn() {
    int allStop = numberOf(State::AllStop);
    int freeze = numberOf(State::Freeze);
    for (CChara* unit : units) {
        unit->done = false;
        unit->attacked = false;
        unit->buildRangeGrid(unit->rangeGrid, -1, {.includeUsableSkills = true});
        if (unit->stateTurns(allStop) > 0 || unit->stateTurns(freeze) > 0) unit->checkTileEvents();
    }
    if (!units.empty()) focusUnit(units.front(), focusFrames, false);
    side = 0;
    npcRound = false;
    phaseTimer = turnStartFrames;
    refreshRangeView();
    setPhase(WarPhase::TurnStart);
}

// Walks the list once; a revival rule is tried at most once per unit in a
// pass, so a unit whose heal is blocked (NoHeal) is removed, never looked at
// without end.
bool CWar::removeDefeatedUnits(bool silent) {
    lostCharaId = -1;
    bool lost = false;
    int enemyBomb = numberOf(State::EnemyBomb);
    size_t i = 0;
    CChara* looking = nullptr;
    bool blasted = false;
    bool turnRevivalTried = false;
    while (i < units.size()) {
        CChara* unit = units[i];
        if (unit != looking) {
            looking = unit;
            blasted = false;
            turnRevivalTried = false;
        }
        if (unit->hp > 0) {
            ++i;
            continue;
        }
        if (!blasted && unit->stateTurns(enemyBomb) > 0) {
            blasted = true;
            unitBlast(*unit);
        }
        if (unit->has(Ability::Resurrect) && !unit->resurrectUsed) {
            unit->heal(9999);
            if (unit->has(Ability::ResurrectStateAllUp))
                unit->addState(State::AllUp, 99, unit->total(Ability::ResurrectStateAllUp));
            if (unit->has(Ability::ResurrectStateNoHeal)) unit->addState(State::NoHeal, 99, 0);
            unit->resurrectUsed = true;
            continue;
        }
        int lastRevivalTurn = unit->total(Ability::LeastTurnResurrect);
        if (lastRevivalTurn != 0 && turn <= lastRevivalTurn && !turnRevivalTried) {
            turnRevivalTried = true;
            unit->heal(9999);
            continue;
        }
        if (removeDefeated(i, silent)) lost = true;
        looking = nullptr;
    }
    return lost;
}

// Takes the defeated unit at position i off the map; true when it was a
// counted party unit.
bool CWar::removeDefeated(size_t i, bool silent) {
    CChara* unit = units[i];
    if (!silent) fireMapEvent(static_cast<int>(MapEventType::Dead), unit->uid, -1, "", -1, -1);
    bool counted = !unit->has(Ability::NoExist) && !unit->isSummoned();
    if (counted && unit->side >= 0 && unit->side < sideCount) lossCounts[static_cast<size_t>(unit->side)] += 1;
    if (activeUnit == unit) activeUnit = nullptr;
    if (targetUnit == unit) targetUnit = nullptr;
    bool partyLoss = counted && unit->side == 0;
    if (partyLoss) {
        lostCharaId = unit->charaId;
        if (difficulty() == 0) partyStock().obtainItem(ItemObject(rescueItemId, 0, 0, 0, 0, false), false);
    }
    if (unit->side != 0 || unit->isGuest())
        deleteUnit(unit);
    else
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(i));
    return partyLoss;
}
