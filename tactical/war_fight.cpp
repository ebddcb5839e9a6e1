// The phases that are not the player's commands: the enemy's and the third
// side's turns (choosing the next unit, its walk and its attack), the
// attacked party unit's choice of a counter, the end of a round, and the
// victory and defeat sequences that end the map.
#include <algorithm>

#include "database/sound_effects.h"
#include "database/database.h"
#include "database/name_tables.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "shell/menu.h"
#include "tactical/map.h"
#include "tactical/map_option.h"
#include "tactical/war.h"
#include "tactical/war_input.h"
#include "units/chara.h"

using namespace WarInput;

namespace {

constexpr int focusFrames = 32;
constexpr int turnStartFrames = 128;
constexpr int mvpFrame = 63;
constexpr int warEndFrames = 16;
constexpr int counterListTitle = 53;
constexpr int counterListX = 239;
constexpr int counterListY = 102;
constexpr int noCounterEntry = 1001;

bool isStrike(int skill) {
    SkillKind kind = skillKindOf(skill);
    return kind == SkillKind::Attack || kind == SkillKind::Magic;
}

void logInfo(const Zorel::String& line) { line.logInfo(); }

}  // namespace

// Focus on the acting unit, at once while fast-forwarding.
void CWar::focusActing(CChara* unit) {
    if (unit) focusUnit(unit, isFastForward() ? 0 : focusFrames, false);
}

// ---- The enemy's and the third side's turns ------------------------------------------

void CWar::updateAiSelect() {
    if (!camera.queue.empty()) return;
    int acting = npcRound ? 2 : 1;
    if (!activeUnit) {
        logInfo("操作するエネミーを検索中...");
        for (CChara* unit : units) {
            if (unit->side != acting || unit->isDone() || unit->isSummoned()) continue;
            logInfo(Zorel::String("操作エネミー決定 : %s (%d, %d) Lv%d [%p]", unit->name().c_str(), unit->tileX(),
                                  unit->tileY(), unit->level, static_cast<void*>(unit)));
            activeUnit = unit;
            return;
        }
        logInfo("全エネミー動作終了、ターンエンド");
        skipMode = false;
        endSideTurn();
        return;
    }

    CChara* unit = activeUnit;
    if (isCellVisible({unit->tileX(), unit->tileY()})) focusActing(unit);
    ::AiDecision decision = decide(*unit);
    aiNoAction = !decision.acts;
    aiTargetCell = {decision.target.x, decision.target.y};
    targetUnit = aiNoAction ? nullptr : unitAtCell(decision.target.x, decision.target.y);
    if (unit->isDone()) {
        refreshRangeView();
        activeUnit = nullptr;
    } else {
        setPhase(WarPhase::AiAct);
    }
}

// The acting side has no unit left to move: the third side's turn or the end
// of the round. Under Baisoku the next round starts with the enemy's turn
// again; without a third side, whose turn hands the round back to the
// player, the player does not move again until a talk event, a defeat or a
// forced victory ends the map.
void CWar::endSideTurn() {
    if (npcRound) {
        side = 0;
        for (CChara* unit : units) unitUseWarpTile(*unit);
        setPhase(WarPhase::RoundEnd);
        return;
    }
    side = stage->hasOption(MapOption::Baisoku) ? 1 : 0;
    bool thirdSide = std::any_of(units.begin(), units.end(), [](const CChara* u) { return u->side == 2; });
    if (thirdSide) {
        side = 2;
        npcRound = true;
        phaseTimer = turnStartFrames;
        refreshRangeView();
        setPhase(WarPhase::TurnStart);
        return;
    }
    for (CChara* unit : units) unitUseWarpTile(*unit);
    setPhase(WarPhase::RoundEnd);
}

void CWar::updateAiAct() {
    CChara* unit = activeUnit;
    if (!unit) {
        setPhase(WarPhase::AiSelect);
        return;
    }
    if (!unit->queue.empty() || unit->warpTimer > 0) {
        if (leftHeld() || ctrlHeld() || skipMode) unit->finish();
        return;
    }
    logInfo(Zorel::String("(%d, %d) に移動完了", unit->tileX(), unit->tileY()));
    if (aiNoAction) {
        logInfo("行動終了");
        endAiActionWithoutFight(*unit);
        return;
    }
    int tx = aiTargetCell[0];
    int ty = aiTargetCell[1];
    int d = unit->distanceToTile(tx, ty);
    logInfo(Zorel::String("ターゲット位置 (%d, %d) との距離 %d", tx, ty, d));
    if (targetUnit) logInfo(Zorel::String("ターゲットキャラあり %s", targetUnit->name().c_str()));
    unit->buildSkillScopeArea(scopePattern, currentSkill);
    bool inReach = currentSkill == -1 ? unit->weaponMinRange() <= d && d <= unit->weaponMaxRange()
                                      : getSkillScopeMin(currentSkill) <= d && d <= getSkillScopeMax(currentSkill);
    if (!inReach) {
        logInfo("攻撃不可能、行動終了");
        endAiActionWithoutFight(*unit);
        return;
    }
    std::vector<CChara*> hit = unitsInScope(scopePattern, tx, ty, 0, {.everySide = true});
    if (isStrike(currentSkill) && hit.size() == 1 && hit.front()->side == 0) {
        targetUnit = hit.front();
        openCounterList();
        setPhase(WarPhase::CounterChoice);
        return;
    }
    if (isStrike(currentSkill) && targetUnit && targetUnit->side == 2) targetUnit->chooseCounterSkill(*unit);
    couplePartner = nullptr;
    if (targetUnit) targetUnit->declinedCounter = false;
    startEnemyAttack();
}

void CWar::openCounterList() {
    counterSkills = targetUnit->counterSkillsAgainst(*activeUnit);
    listMenu->openSkillList(textById(counterListTitle), counterSkills, counterListX, counterListY, targetUnit, true);
}

// The enemy's fight starts from EnemyAttack. An aimed cell on which nobody
// can be hit any more starts no fight: the unit then ends its action as if
// it had found no target, so the turn goes on.
void CWar::startEnemyAttack() {
    CChara* unit = activeUnit;
    setPhase(WarPhase::EnemyAttack);
    focusActing(unit);
    startAttack(aiTargetCell[0], aiTargetCell[1]);
    if (phase != static_cast<int>(WarPhase::Battle) && unit) endAiActionWithoutFight(*unit);
}

void CWar::endAiActionWithoutFight(CChara& unit) {
    setPhase(WarPhase::AiSelect);
    unit.checkTileEvents({.refreshRanges = true});
    if (!unit.hasExtraAction() && unit.total(Ability::React) * static_cast<double>(unit.maxHp()) / 100 >= unit.hp) {
        unit.setExtraAction(true);
        unit.refreshRangeGrid();
    }
    activeUnit = nullptr;
}

// ---- The attacked party unit's counter -------------------------------------------------

void CWar::updateCounterChoice() {
    CChara* defender = targetUnit;
    if (!defender || !activeUnit) {
        setPhase(WarPhase::AiSelect);
        activeUnit = nullptr;
        return;
    }
    int r = listMenu->updateSelect();
    int h = listMenu->hovered;
    auto entry = [this](int row) {
        return row >= 0 && row < static_cast<int>(counterSkills.size()) ? counterSkills[static_cast<size_t>(row)]
                                                                        : noCounterEntry;
    };
    // The forecast follows the mouse.
    if (h >= 0 && entry(h) != noCounterEntry) {
        defender->counterSkill = entry(h);
        defender->declinedCounter = false;
    } else {
        defender->declinedCounter = true;
    }
    // A row clicked chooses; the right button chooses "no counter" only when
    // the option "rightNorev" asks for it. Otherwise either button pressed
    // off the rows hides the list so the player can look over the map.
    const bool declinedByRightClick = r == -2 && setting("rightNorev") == 1;
    if (r >= 0 || declinedByRightClick) {
        const int choice = declinedByRightClick ? noCounterEntry : entry(r);
        if (choice != noCounterEntry) defender->counterSkill = choice;
        defender->declinedCounter = choice == noCounterEntry;
        listMenu->close();
        music().playSe(numberOf(SoundEffect::Cur));
        couplePartner = nullptr;
        startEnemyAttack();
    } else if (r == -2 || leftPressed()) {
        savedActiveUnit = activeUnit;
        savedTargetUnit = targetUnit;
        setPhase(WarPhase::CounterLook);
        listMenu->close();
    }
}

// Looking over the map before choosing: a left click on a cell without a
// unit brings the list back, a right click on a unit opens its details.
void CWar::updateCounterLook() {
    bool moved = scrollIfMenuScroll(false);
    hoverUnit();
    if (moved) return;
    if (leftPressed() && !activeUnit) {
        music().playSe(numberOf(SoundEffect::Cur));
        setPhase(WarPhase::CounterChoice);
        targetUnit = savedTargetUnit;
        activeUnit = savedActiveUnit;
        if (!activeUnit || !targetUnit) return;
        activeUnit->buildSkillScopeArea(scopePattern, currentSkill);
        openCounterList();
    } else if (rightPressed() && activeUnit) {
        openUnitDetail();
    }
}

// ---- End of the round --------------------------------------------------------------------

void CWar::updateRoundEnd() {
    if (!camera.queue.empty()) return;
    npcRound = false;
    for (CChara* unit : units) {
        unit->refreshRangeGrid();
        if (unit->isStopped()) unit->checkTileEvents();
    }
    if (!units.empty()) focusUnit(units.front(), focusFrames, false);
    phaseTimer = turnStartFrames;
    refreshRangeView();
    setPhase(WarPhase::TurnStart);
}

// ---- Victory and defeat ---------------------------------------------------------------------

void CWar::updateVictory() {
    if (phaseTimer == mvpFrame) {
        CChara* best = nullptr;
        int bestKills = 0;
        for (CChara* unit : units) {
            if (unit->side != 0 || unit->getKillCount() <= bestKills) continue;
            best = unit;
            bestKills = unit->getKillCount();
        }
        if (best) mvpUnit = best;
    }
    if (phaseTimer != 0 || warEndTimer != 0 || !leftPressed()) return;
    if (exWinHolds()) {
        Zorel::String medal = gameDatabase().scenario.get(scenarioId(), "exmedal");
        campaign().awardMedal(medalIds[medal]);
    }
    party().removeRescueItems();
    saves().deleteTurnSaves();
    warEndMode = static_cast<int>(WarEndMode::MapCleared);
    warEndTimer = warEndFrames;
}

void CWar::updateDefeat() {
    // The fallen party member's own line; a defeat with nobody fallen (a turn
    // limit, say) ends without a talk.
    if (phaseTimer == 1 && lostCharaId != -1)
        talk().start("dead", Zorel::String("*") + gameDatabase().chara.get(lostCharaId, "id"));
    if (phaseTimer == 0 && warEndTimer == 0) {
        warEndMode = static_cast<int>(WarEndMode::ToTitle);
        warEndTimer = 1;
    }
}
