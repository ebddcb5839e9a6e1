// Units entering the war map: the stage's spawn records, reinforcements
// called by the talk commands, summons, and the fallen party member brought
// back. Also the last placed unit, which the talk commands after a
// reinforcement adjust.
#include <algorithm>

#include "database/database.h"
#include "database/name_tables.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

constexpr int blockedStep = 99;
// Eight candidates per distance, distances 1..47.
constexpr int searchDirections[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int searchDistanceLimit = gridSize - 1;
constexpr int wholeGridReach = 99;
constexpr int placedUnitReach = 8;
constexpr int scriptArgumentsNeeded = 5;

int cellCentre(int cell) { return cell * cellPixels + cellPixels / 2; }

void placeOnCell(CChara& unit, int x, int y) {
    unit.x = static_cast<float>(cellCentre(x));
    unit.y = static_cast<float>(cellCentre(y));
}

ItemObject namedItem(const Zorel::String& name) { return ItemObject(itemIds[name], 0, 0, 0, 0, false); }

bool isListed(const std::vector<CChara*>& units, const CChara* unit) {
    return std::find(units.begin(), units.end(), unit) != units.end();
}

// A party member already on the map is put on the named cell at once (a walk
// under way ends there), and the units around the cell it left and the one
// it reached take their reach again.
void moveListedMember(CWar& war, CChara& member, int x, int y) {
    const int fromX = member.tileX(), fromY = member.tileY();
    if (fromX == x && fromY == y) return;
    member.finish();
    placeOnCell(member, x, y);
    war.recomputeRangesNear(fromX, fromY, placedUnitReach);
    war.recomputeRangesNear(x, y, placedUnitReach);
}

}  // namespace

// The cells tried are the eight at each distance (the corners and the
// middles of the sides), not the whole ring; the search gives up past the
// grid's size.
GridCell CWar::findFreeCellAround(int x, int y) const {
    for (int t = 0; t < 8 * searchDistanceLimit; ++t) {
        const int d = t / 8 + 1;
        const int cx = x + searchDirections[t % 8][0] * d;
        const int cy = y + searchDirections[t % 8][1] * d;
        if (!isOnGrid(cx, cy)) continue;
        if (!unitAtCell(cx, cy) && stage->stepCost(cx, cy) < blockedStep) return {cx, cy};
    }
    return {-1, -1};
}

CChara* CWar::spawnPlacedUnit(int recordIndex, bool search) {
    if (recordIndex < 0 || recordIndex >= static_cast<int>(stage->spawnRecords.size())) return nullptr;
    const SpawnRecord& record = stage->spawnRecords[static_cast<size_t>(recordIndex)];
    int x = record.x, y = record.y;
    if (unitAtCell(x, y)) {
        if (!search) return nullptr;
        GridCell cell = findFreeCellAround(x, y);
        if (cell.x < 0) return nullptr;
        x = cell.x;
        y = cell.y;
    }
    int level = record.level;
    if (level == 0) level = gameDatabase().map.get(mapId, "baselv").toInt();

    auto* unit = new CChara(record.charaId, level, x, y, record.npc ? 2 : 1);
    units.push_back(unit);
    unit->sight = record.sight;
    unit->weapon = record.weapon;
    unit->armor = record.armor;
    unit->skills.insert(unit->skills.end(), record.skills.begin(), record.skills.end());
    unit->activeTurn = record.active;
    unit->setParent(record.parent);
    unit->setUid(record.uid);
    unit->escapePercent = record.escape;
    unit->summoned = record.object;
    unit->emotion = record.emotion;
    if (record.givesState()) unit->addState(record.state, record.stateTurn, record.stateParam);
    for (size_t k = 0; k < record.awakeItems.size(); ++k) {
        if (!unit->equipAwakeItem(record.awakeItems[k]))
            Zorel::String("装備できない潜在能力がある 敵%dの%d", recordIndex, static_cast<int>(k)).logError();
    }
    if (record.boss) {
        unit->boss = true;
        unit->addState(State::SimbolBoss, stateDefault, stateDefault);
    }
    unit->aiMode = record.aiType;
    return unit;
}

CChara* CWar::spawnUnit(int charaId, int x, int y, SpawnPlacement placement, int level, int unitSide,
                        const ItemObject& weapon, const ItemObject& armour, const std::vector<ItemObject>& awakeItems) {
    const auto [fromParty, search] = placement;
    // The member named may itself stand on the cell: it is already there.
    const CChara* occupant = unitAtCell(x, y);
    const bool namedMember =
        fromParty && occupant && occupant->charaId == charaId && isListed(party().party(), occupant);
    if (occupant && !namedMember) {
        if (!search) return nullptr;
        GridCell cell = findFreeCellAround(x, y);
        if (cell.x < 0) return nullptr;
        x = cell.x;
        y = cell.y;
    }
    if (fromParty) {
        // A member already on the map is not listed a second time; it moves
        // to the cell and, like one placed, is the unit that the commands
        // after the reinforcement adjust.
        CChara* placed = nullptr;
        for (CChara* member : party().party()) {
            if (member->charaId != charaId) continue;
            if (isListed(units, member)) {
                moveListedMember(*this, *member, x, y);
            } else {
                placeOnCell(*member, x, y);
                units.push_back(member);
                member->resetForStage(true);
                member->recalcAbilities();
                member->computeRange(true);
            }
            lastSpawned = member;
            placed = member;
        }
        return placed;
    }
    auto* unit = new CChara(charaId, level, x, y, unitSide);
    if (!weapon.isEmpty()) unit->weapon = weapon;
    if (!armour.isEmpty()) unit->armor = armour;
    for (const ItemObject& item : awakeItems) unit->equipAwakeItem(item);
    unit->sight = 99;
    unit->guest = true;
    units.push_back(unit);
    lastSpawned = unit;
    unit->resetForStage(true);
    unit->recalcAbilities();
    unit->computeRange(true);
    recomputeRangesNear(x, y, placedUnitReach);
    return unit;
}

// Arguments: chara name, level or "Default", x, y, side word, weapon, armour,
// up to eight awakening items. An argument written "a|b|c" takes one piece
// by the turn number.
CChara* CWar::spawnFromScript(const std::vector<Zorel::String>& given, bool search) {
    if (given.size() < scriptArgumentsNeeded) {
        Zorel::String("reinforcement with %d arguments; five are needed", static_cast<int>(given.size())).logError();
        return nullptr;
    }
    std::vector<Zorel::String> args = given;
    for (Zorel::String& arg : args) {
        if (arg.find('|') == std::string::npos) continue;
        std::vector<Zorel::String> pieces = arg.split("|");
        arg = pieces.empty() ? Zorel::String() : pieces[static_cast<size_t>(turn) % pieces.size()];
    }
    std::vector<ItemObject> awakeItems;
    for (size_t i = 7; i < std::min<size_t>(args.size(), 15); ++i) awakeItems.push_back(namedItem(args[i]));
    ItemObject weapon = args.size() >= 6 ? namedItem(args[5]) : ItemObject();
    ItemObject armour = args.size() >= 7 ? namedItem(args[6]) : ItemObject();
    const int unitSide = args[4] == "Player" ? 0 : args[4] == "Enemy" ? 1 : 2;
    const bool fromParty = args[1] == "Default" || args[1] == "default";
    return spawnUnit(charaIds[args[0]], args[2].toInt(), args[3].toInt(), {.fromParty = fromParty, .search = search},
                     args[1].toInt(), unitSide, weapon, armour, awakeItems);
}

// A group can be called more than once; each call places its records again.
void CWar::spawnReserveGroup(const Zorel::String& uid, bool search) {
    for (size_t i = 0; i < stage->spawnRecords.size(); ++i) {
        const SpawnRecord& record = stage->spawnRecords[i];
        if (!record.reserve || record.uid != uid) continue;
        CChara* unit = spawnPlacedUnit(static_cast<int>(i), search);
        lastSpawned = unit;
        if (!unit) continue;
        unit->recalcAbilities();
        unit->computeRange(true);
    }
    recomputeRangesNear(gridSize / 2, gridSize / 2, wholeGridReach);
}

void CWar::setSpawnedUnitAi(int mode) {
    if (lastSpawned) lastSpawned->aiMode = mode;
}

void CWar::clearSpawnedUnitSight() {
    if (lastSpawned) lastSpawned->sight = 0;
}

void CWar::clearSpawnedUnitAware() {
    if (lastSpawned) lastSpawned->alerted = false;
}

void CWar::setSpawnedUnitActiveTurn(int turnNumber) {
    if (lastSpawned) lastSpawned->activeTurn = turnNumber;
}

void CWar::recordFallenUnit(CChara* unit) {
    if (!unit) return;
    fallenChara = unit->charaId;
    fallenCell = {unit->tileX(), unit->tileY()};
}

void CWar::reviveFallenUnit() {
    if (fallenChara == -1) return;
    for (CChara* unit : units)
        if (unit && unit->charaId == fallenChara) return;
    spawnUnit(fallenChara, attackCell[0], attackCell[1], {.fromParty = true, .search = true}, 1, 0, ItemObject(),
              ItemObject(), {});
}
