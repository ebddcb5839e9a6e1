// The last stage of a hit: the skill's state entries, then its effect codes
// in a fixed order.
#include <algorithm>
#include <cmath>
#include <functional>

#include "battle/skill.h"
#include "database/database.h"
#include "database/name_tables.h"
#include "engine/angle.h"
#include "engine/random.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"
#include "units/war_scene.h"

Zorel::RandomGen& skillRandom();

namespace {

using UnitCodes::ability;
using UnitCodes::state;

int percentOf(int x, int y) { return static_cast<int>(std::trunc(x * static_cast<double>(y) / 100.0)); }
bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }
int abilityOf(const CChara& unit, const char* name) { return unit.abilityValue(ability(name)); }
void give(CChara& unit, const char* name, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(state(name), turns, value, source, ignoreGuards, false);
}
void giveId(CChara& unit, int id, int turns, int value, CChara* source = nullptr, bool ignoreGuards = false) {
    unit.addState(id, turns, value, source, ignoreGuards, false);
}

void startEffectAt(const CChara& unit, const char* name) {
    int x = unit.battler ? static_cast<int>(unit.battler->x) : 0;
    int y = unit.battler ? static_cast<int>(unit.battler->y) : 0;
    startUnitEffect(name, x, y, x, y);
}

// Effect codes by their names in `skillEffectIds`.
struct Hit {
    CChara& a;
    CChara& t;
    int skill;
    int result;
    bool quick;

    bool has(const char* code) const { return skillHasEffect(skill, UnitCodes::effect(code)); }
    int param(const char* code, int k) const { return getSkillEffectParam(skill, UnitCodes::effect(code), k); }
};

// The 13 cells of distance up to 2 in the overlay order.
constexpr int overlayOffsets[13][2] = {{0, 0}, {1, 0},  {0, 1},  {-1, 0},  {0, -1}, {2, 0}, {1, 1},
                                       {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}};

void applyOverlays(const Hit& hit) {
    static constexpr std::pair<const char*, int> overlays[] = {
        {"AreaFire", 2},  {"AreaWater", 3}, {"AreaWind", 4},   {"AreaGround", 5}, {"AreaPoison", 6},
        {"AreaLight", 7}, {"AreaDark", 8},  {"AreaVenom", 10}, {"AreaBurn", 11},  {"AreaWaterTerrain", 9},
    };
    WarScene& scene = warScene();
    GridCell aimed = scene.aimedCell();
    for (auto [code, kind] : overlays) {
        if (!hit.has(code)) continue;
        for (const auto& offset : overlayOffsets) {
            int x = aimed.x + offset[0];
            int y = aimed.y + offset[1];
            if (inGrid(x, y)) scene.setCellOverlay(x, y, kind, 3);
        }
    }
}

// A diamond's radius beyond which no more cells of the grid are reached.
constexpr int wholeGridRadius = 2 * WarGrid::size;

void clearOverlays(const Hit& hit) {
    WarScene& scene = warScene();
    GridCell aimed = scene.aimedCell();
    int radius = std::clamp(getSkillRangeMax(hit.skill), 0, wholeGridRadius);
    for (auto [x, y] : Zorel::diamondCells(aimed.x, aimed.y, radius))
        if (inGrid(x, y)) scene.setCellOverlay(x, y, -1, 0);
}

void breakTerrainAround(int cx, int cy) {
    WarScene& scene = warScene();
    for (auto [x, y] : Zorel::diamondCells(cx, cy, 3))
        if (inGrid(x, y) && scene.isBreakableCell(x, y)) scene.breakCell(x, y);
}

}  // namespace

GridCell findCellAround(int x, int y, const std::function<bool(int, int)>& accepts) {
    static constexpr int directions[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int i = 0; i < 8 * 47; ++i) {
        int k = i / 8 + 1;
        int cx = x + directions[i % 8][0] * k;
        int cy = y + directions[i % 8][1] * k;
        if (inGrid(cx, cy) && accepts(cx, cy)) return {cx, cy};
    }
    return {-1, -1};
}

namespace {

bool isFree(int x, int y) { return warScene().isCellFree(x, y); }

bool isOpenMapCell(int x, int y) {
    WarScene& scene = warScene();
    int left = (WarGrid::size - scene.mapWidth()) / 2;
    int top = (WarGrid::size - scene.mapHeight()) / 2;
    return x >= left && y >= top && x < left + scene.mapWidth() && y < top + scene.mapHeight() &&
           !scene.unitAtCell(x, y);
}

void moveUnit(CChara& unit, GridCell cell, int mode) {
    if (cell.x < 0) return;
    if (mode == 0)
        unit.slideToTile(cell.x, cell.y);
    else
        unit.warpToTile(cell.x, cell.y, 60);
}

constexpr int stepOffsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

void summon(const Hit& hit) {
    int p1 = hit.param("Summon", 0);
    int limit = hit.param("Summon", 1);
    if (p1 < 0 || p1 >= static_cast<int>(summonKeys.size())) return;
    int charaId = getCharaId(summonKeys[static_cast<size_t>(p1)]);
    WarScene& scene = warScene();
    int count = 0;
    for (int i = 0; i < scene.unitCount(); ++i) {
        CChara* unit = scene.unitAt(i);
        if (unit && unit->charaId == charaId) ++count;
    }
    GridCell aimed = scene.aimedCell();
    if (count >= limit || !scene.isCellFree(aimed.x, aimed.y)) return;
    CChara* unit = scene.spawnUnit(charaId, aimed.x, aimed.y, false, true, hit.a.level, hit.a.side, ItemObject(),
                                   ItemObject(), {});
    if (!unit) return;
    if (int n = abilityOf(hit.a, "KeySkillCallPowerUP")) give(*unit, "AllUp", 99, n);
    unit->summoned = true;
}

}  // namespace

void applySkillEffects(CChara& a, CChara& t, int skill, int result, bool quick) {
    Hit hit{a, t, skill, result, quick};
    WarScene& scene = warScene();

    bool ignoreGuards = abilityOf(a, "IgnoreStateGuard") != 0;
    for (const SkillStateEntry& entry : getSkillRecord(skill).states) {
        CChara& receiver = entry.toAttacker ? a : t;
        giveId(receiver, entry.stateId, entry.turns, entry.value, &a, !entry.toAttacker && ignoreGuards);
    }
    if (hit.has("ForceVenom")) give(t, "Venom", stateDefault, stateDefault, &a, true);
    if (hit.has("ForceDizzy")) give(t, "Dizzy", stateDefault, stateDefault, &a, true);
    if (hit.has("ForceSeal")) give(t, "Seal", stateDefault, stateDefault, &a, true);
    if (hit.has("ResurrectReset")) t.resurrectUsed = false;
    if (hit.has("RemoveAttri")) t.states[static_cast<size_t>(state("Attri"))].turns = 0;
    if (hit.has("HPPerAtkUp")) {
        float ratio = t.maxHp() > 0 ? static_cast<float>(t.hp) / static_cast<float>(t.maxHp()) : 0.0f;
        give(t, "AtkUp", stateDefault, static_cast<int>((1.0 - ratio) * 10.0 + 2.0));
    }
    if (hit.has("AllMPDam")) a.setMp(0);
    if (hit.has("RemoveEquip")) {
        // Any side, protected or not.
        partyStock().addToBag0(t.weapon);
        partyStock().addToBag1(t.armor);
        t.weapon = ItemObject();
        t.armor = ItemObject();
        t.recalcAbilities();
    }
    if (hit.has("ChainAtkUp"))
        give(a, "AtkUp", hit.param("ChainAtkUp", 0),
             hit.param("ChainAtkUp", 1) + (a.stateTurns(state("AtkUp")) != 0 ? a.stateValue(state("AtkUp")) : 0));
    if (hit.has("ChainMatkUp"))
        give(a, "MatkUp", hit.param("ChainMatkUp", 0),
             hit.param("ChainMatkUp", 1) + (a.stateTurns(state("MatkUp")) != 0 ? a.stateValue(state("MatkUp")) : 0));
    if (hit.has("RandomState")) {
        static constexpr const char* randomStates[6] = {"Venom", "Burn", "Stone", "Freeze", "Terror", "Seal"};
        give(t, randomStates[skillRandom().step() % 6], stateDefault, stateDefault);
    }
    if (hit.has("Cure")) t.cureAilments();
    static constexpr const char* attributeCodes[7] = {"AttriFire",   "AttriWater", "AttriWind", "AttriGround",
                                                      "AttriPoison", "AttriLight", "AttriDark"};
    for (int i = 0; i < 7; ++i)
        if (hit.has(attributeCodes[i])) give(t, "Attri", stateDefault, i + 1);
    if (hit.has("AttriRandom")) give(t, "Attri", stateDefault, 1 + static_cast<int>(skillRandom().step() % 7));
    applyOverlays(hit);
    if (hit.has("AreaRemove") || hit.has("AreaCrash")) clearOverlays(hit);
    if (hit.has("AreaCrash")) scene.setCellOverlay(a.tileX(), a.tileY(), -1, 0);
    if (hit.has("TerrainBreak")) breakTerrainAround(scene.aimedCell().x, scene.aimedCell().y);
    if (hit.has("NearTerrainBreak")) breakTerrainAround(t.tileX(), t.tileY());
    if (hit.has("MPDam")) t.spendMp(hit.param("MPDam", 0));
    if (hit.has("AbsorbMP")) a.changeMp(static_cast<int>(result * 0.1));
    if (hit.has("MPHeal")) t.changeMp(hit.param("MPHeal", 0));
    if (hit.has("Absorb")) a.heal(percentOf(hit.param("Absorb", 0), result), nullptr, false, false);
    if (hit.has("Key") && t.side == 0) {
        if (int n = abilityOf(a, "KeySkillHeal")) t.heal(n, nullptr, false, false);
        if (int n = abilityOf(a, "KeySkillTargetStateDamUp")) give(a, "DamUp", stateDefault, n);
    }
    if (hit.has("AllUpTurn")) give(a, "AllUp", 2, scene.getTurn() + 1);
    if (hit.has("React")) {
        t.extraAction = false;
        t.done = false;
        t.attacked = false;
        t.buildRangeGrid(t.rangeGrid, -1, true, false);
    }
    if (hit.has("Temptation")) give(t, "TargetFix", stateDefault, a.charaId);
    if (hit.has("NoTemptation")) give(t, "NoTarget", stateDefault, a.charaId);
    if (hit.has("Divortion")) give(t, "Divortion", stateDefault, a.charaId);
    if (hit.has("AreaPower") && scene.map().overlayKind(t.tileX(), t.tileY()) >= 1)
        give(t, t.side == 1 ? "AllDown" : "AllUp", stateDefault, 3);
    if (hit.has("BreakWeapon")) {
        t.removeWeapon(false);
        if (!quick) startEffectAt(t, "Crash");
    }
    if (hit.has("RemoveWeapon")) a.removeWeapon(false);
    if (hit.has("BreakArmor")) {
        t.removeArmor();
        if (!quick) startEffectAt(t, "Crash");
    }
    if (hit.has("ReturnDamage")) a.takeDamage(percentOf(hit.param("ReturnDamage", 0), result), true, false);
    if (hit.has("Resurrect")) scene.reviveFallenUnit();
    if (hit.has("StatusCopy")) {
        a.copiedUnit = &t;
        give(a, "StatusCopy", stateDefault, stateDefault);
    }
    if (hit.has("GetRandomItem")) {
        int item = randomItemTable[static_cast<size_t>(skillRandom().next(0, 15))];
        partyStock().obtainItem(ItemObject(item, 0, 0, 0, 0, false), true);
    }
    if (hit.has("SummonEnemy")) {
        for (int i = 0; i < 2; ++i) {
            CChara* unit =
                scene.spawnUnit(a.charaId, t.tileX(), t.tileY(), false, true, a.level, 1, a.weapon, ItemObject(), {});
            if (unit) unit->checkTileEvents(false, false);
        }
    }
    bool targetMovable = abilityOf(t, "NoForceMove") == 0;
    if (hit.has("TargetToMy") && targetMovable && &t != &a)
        moveUnit(t, findCellAround(a.tileX(), a.tileY(), isFree), hit.param("TargetToMy", 0));
    if (hit.has("TargetToMyForce") && targetMovable && &t != &a)
        moveUnit(t, findCellAround(a.tileX(), a.tileY(), isOpenMapCell), hit.param("TargetToMyForce", 0));
    if (hit.has("MyToTarget")) moveUnit(a, findCellAround(t.tileX(), t.tileY(), isFree), hit.param("MyToTarget", 0));
    GridCell aimed = scene.aimedCell();
    if (hit.has("Warp") && scene.isCellFree(aimed.x, aimed.y)) a.warpToTile(aimed.x, aimed.y, 60);
    if (hit.has("Move") && scene.isCellFree(aimed.x, aimed.y)) a.slideToTile(aimed.x, aimed.y);
    int direction = a.directionTo(t) & 3;
    if ((hit.has("Push") || (skill == -1 && abilityOf(a, "PushAttack") != 0)) && targetMovable) {
        int x = t.tileX() + stepOffsets[direction][0];
        int y = t.tileY() + stepOffsets[direction][1];
        if (scene.isCellFree(x, y)) t.moveToward(x, y, false, 0, 0, 0, false);
    }
    if (hit.has("Back")) {
        int x = a.tileX() - stepOffsets[direction][0];
        int y = a.tileY() - stepOffsets[direction][1];
        if (scene.isCellFree(x, y)) a.moveToward(x, y, false, 0, 0, 0, false);
    }
    if (hit.has("Change") && targetMovable) {
        // Sides do not matter.
        int tx = t.tileX();
        int ty = t.tileY();
        t.warpToTile(a.tileX(), a.tileY(), 60);
        a.warpToTile(tx, ty, 60);
    }
    if (hit.has("Summon")) summon(hit);
    if (hit.has("BioUp")) {
        std::vector<Zorel::String> fields = Zorel::String(gameDatabase.chara.get(t.charaId, "bio")).split("'");
        if (fields.size() < 2)
            give(t, "AllUp", 3, 1);
        else
            giveId(t, getStateId(fields[0]), fields[1].toInt(), fields.size() > 2 ? fields[2].toInt() : 0, &a);
    }
    if (hit.has("RepeatDam")) {
        int id = state("RepeatDam");
        bool running = a.stateTurns(id) != 0;
        int value = a.stateValue(id);
        if (!running || value == 0)
            giveId(a, id, 2, 1);
        else if (value == 1)
            giveId(a, id, 2, 2);
        else if (value == 2)
            a.states[static_cast<size_t>(id)].turns = 0;
    }
    if (hit.has("EmotionUp")) {
        t.addEmotion(50);
        startUnitEffect("EmotionUP", t.pixelX(), t.pixelY(), t.pixelX(), t.pixelY());
    }
    if (hit.has("DecMyHP")) a.takeDamage(hit.param("DecMyHP", 0), true, false);
    if ((hit.has("TerrorKill") && t.stateTurns(state("Terror")) != 0) ||
        (hit.has("DizzyKill") && t.stateTurns(state("Dizzy")) != 0) ||
        (hit.has("BurnKill") && t.stateTurns(state("Burn")) != 0))
        t.takeDamage(t.hp, true, false);
    if (hit.has("MPDrain")) {
        int before = t.mp;
        t.spendMp(hit.param("MPDrain", 0));
        a.changeMp(percentOf(hit.param("MPDrain", 1), before - t.mp));
    }
    // Neither is held to the maximum HP.
    if (hit.has("MyHP")) a.setHp(hit.param("MyHP", 0));
    if (hit.has("HPChange")) {
        int hp = a.hp;
        a.setHp(t.hp);
        t.setHp(hp);
    }
}
