/*
 * Turns one talk line, already split into fields, into an action on the war map. run looks field 0
 * up in a table shared by every instance and calls the handler found there with itself and the
 * whole line; most handlers then split field 1 at "," and read missing values as empty or 0. Units
 * are searched for again by character id on each command, so no handler keeps a unit pointer from
 * one line to the next. The exceptions are fightUnits and leavers, which own units a running fight
 * may still use, so releaseFightUnits has to be called every frame to let them go.
 */
#include "story/talk_war_commands.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "database/name_tables.h"
#include "story/player.h"
#include "story/talk.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/level_cap.h"

namespace {

// Last row and column of the 48 x 48 grid; script rows count from the bottom, so they are turned
// into grid rows by subtracting from this.
constexpr int gridLast = 47;

using Fields = std::vector<Zorel::String>;

// The values of field i, split at ","; none when the field is missing.
std::vector<Zorel::String> valuesOf(const Fields& fields, size_t i) {
    return i < fields.size() ? fields[i].split(",") : std::vector<Zorel::String>{};
}
// Handlers may ask for a value the line does not have: it comes back as the empty text, so they
// need no size check of their own.
Zorel::String valueAt(const std::vector<Zorel::String>& values, size_t j) {
    return j < values.size() ? values[j] : Zorel::String();
}
// Numbers read as 0 when missing.
int numberAt(const std::vector<Zorel::String>& values, size_t j) { return valueAt(values, j).toInt(); }

void devLog(const Zorel::String& text) { text.logWarn(); }

// Cell numbers of a talk line, grid cells or script cells, are held to
// -48..48: a cell beyond the grid stays beyond it, so every command acts as
// with the number written, and nothing computed from it overflows.
constexpr int cellReach = gridLast + 1;
// With offset 0, a script y written as 500 is held to 48 and becomes grid row 47 - 48 = -1, while
// -500 is held to -48 and becomes row 95; both are still off the grid.
int cellAt(const char* command, const std::vector<Zorel::String>& values, size_t j) {
    return talkNumberInRange(command, numberAt(values, j), -cellReach, cellReach);
}

using Handler = std::function<void(TalkWarCommands&, const Fields&)>;

}  // namespace

// Keeps references only, so the war map, the player and the fight must outlive this object.
TalkWarCommands::TalkWarCommands(CWar& war, CPlayer& player, CampaignFight& fight)
    : war(war), player(player), fight(fight) {}

// Defined here and not in the header because destroying the unique_ptr lists needs the full CChara
// type, which the header only declares.
TalkWarCommands::~TalkWarCommands() = default;

// First match in the war map's own unit order. Null when the character is not on the map, so each
// caller tests the result before using it.
CChara* TalkWarCommands::firstUnitOf(const Zorel::String& chara) const {
    const int id = getCharaId(chara);
    for (int i = 0; i < war.unitCount(); ++i)
        if (war.unitAt(i)->charaId == id) return war.unitAt(i);
    return nullptr;
}

// Collects the pointers into a separate list, so a caller's loop does not walk the war map's unit
// list while it changes units. The units stay owned elsewhere.
std::vector<CChara*> TalkWarCommands::unitsOf(const Zorel::String& chara) const {
    const int id = getCharaId(chara);
    std::vector<CChara*> found;
    for (int i = 0; i < war.unitCount(); ++i)
        if (war.unitAt(i)->charaId == id) found.push_back(war.unitAt(i));
    return found;
}

// Side 1 is the enemy side; recoverParty picks the party by side 0.
std::vector<CChara*> TalkWarCommands::enemies() const {
    std::vector<CChara*> found;
    for (int i = 0; i < war.unitCount(); ++i)
        if (war.unitAt(i)->side == 1) found.push_back(war.unitAt(i));
    return found;
}

// Script y 0 is the stage's bottom row: with offset y 10 it gives grid row 47 - 10 - 0 = 37, the
// last row isInsideMap accepts for that offset. Without force, only breakable terrain changes, and
// breakTile ignores a cell off the grid.
void TalkWarCommands::breakScriptCell(int x, int y) {
    CMap& grid = war.grid();
    grid.breakTile(x + grid.getOffsetX(), gridLast - grid.getOffsetY() - y, false);
}

// ---- The scripted fight -------------------------------------------------

// One value: the party member at that index; "character,level": a new enemy
// unit that the talk owns.
CChara* TalkWarCommands::fighter(const Zorel::String& field) {
    const auto values = field.split(",");
    if (values.size() >= 2) {
        const int level = talkNumberInRange("＠バトル", values[1].toInt(), 1, levelCap);
        fightUnits.push_back(std::make_unique<CChara>(getCharaId(values[0]), level, 0, 0, 1));
        // Stays valid when the second fighter makes the list grow: the vector moves its
        // unique_ptrs, not the units they point to.
        return fightUnits.back().get();
    }
    // A missing field reads as index 0 and so picks the first party member; an empty party is
    // refused by the check below.
    const int index = valueAt(values, 0).toInt();
    if (index < 0 || index >= player.partySize()) {
        devLog(Zorel::String("＠バトル: party member %d does not exist (party of %d); no fight", index,
                             player.partySize()));
        return nullptr;
    }
    return player.partyMember(index);
}

// Fields 1 and 2 name the two fighters. Both must exist before the fight starts, and the veil
// count is set only after that, so a refused fight leaves battleFrames as it was.
void TalkWarCommands::scriptedFight(const Fields& fields) {
    CChara* units[2] = {};
    for (size_t k = 0; k < 2; ++k) {
        units[k] = fighter(k + 1 < fields.size() ? fields[k + 1] : Zorel::String());
        if (!units[k]) {
            // The first fighter may already have been made when the second is refused. It is
            // deleted at once if no fight runs; otherwise the whole list waits, since the running
            // fight may still hold units from it.
            releaseFightUnits(!fight.active());
            return;
        }
        units[k]->resetForStage(true);
        units[k]->update();
        fight.updateSpriteSize(*units[k]);
    }
    fight.start(units[0], units[1]);
    battleFrames = scriptedFightFrames;
}

// Force applies to fightUnits alone. Leavers ignore it and wait until the fight has ended, even
// when the talk is reset.
void TalkWarCommands::releaseFightUnits(bool force) {
    if (force || !fight.active()) fightUnits.clear();
    if (!fight.active()) leavers.clear();
}

// Takes ownership. The raw pointer is removed from the war map while the unit is still alive, and
// before the move, after which unit.get() would be null. With no fight running the unit is
// destroyed before this returns, so callers must not use pointers to it afterwards.
void TalkWarCommands::releaseLeaver(std::unique_ptr<CChara> unit) {
    if (!unit) return;
    std::erase(war.units, unit.get());
    war.forgetUnit(unit.get());
    leavers.push_back(std::move(unit));
    if (!fight.active()) leavers.clear();
}

// ---- The table ----------------------------------------------------------

namespace {

// A single value names a reserve group; two or more are passed on whole as a description of the
// units. A line without field 1 spawns nothing.
void reinforce(CWar& war, const Fields& fields, bool forced) {
    const auto values = valuesOf(fields, 1);
    if (values.size() == 1)
        war.spawnReserveGroup(values[0], forced);
    else if (values.size() > 1)
        war.spawnFromScript(values, forced);
}

}  // namespace

// Each command by name, in groups; the handlers reach the war map through the
// table's owner.
struct TalkWarCommandTable {
    using Table = std::unordered_map<Zorel::String, Handler>;

    // Built on the first call and then kept for the rest of the program, so isWarCommand and names
    // work without an instance.
    static const Table& handlers() {
        static const Table table = build();
        return table;
    }

    static Table build() {
        Table table;
        addOutcomeCommands(table);
        addReinforcementCommands(table);
        addUnitCommands(table);
        addCameraAndTerrainCommands(table);
        addRefreshCommands(table);
        return table;
    }

    // ---- The handlers too long for one line of the groups ----

    static void aiCommand(TalkWarCommands& c, const Fields& f) {
        const auto v = valuesOf(f, 1);
        if (v.size() == 1) {
            c.war.setSpawnedUnitAi(getAiTypeId(v[0]));
        } else if (v.size() == 2 && v[0] == "All") {
            for (CChara* unit : c.enemies()) unit->setAiMode(getAiTypeId(v[1]));
        } else if (v.size() == 2) {
            if (CChara* unit = c.firstUnitOf(v[0])) unit->setAiMode(getAiTypeId(v[1]));
        }
    }

    static void cameraCommand(TalkWarCommands& c, const Fields& f) {
        const auto v = valuesOf(f, 1);
        if (v.size() == 1) {
            // When the character is not on the map, the camera and the markers stay as they are.
            if (CChara* unit = c.firstUnitOf(v[0])) {
                c.war.focusUnit(unit, 32, false);
                c.war.addTargetMarker(unit->tileX(), unit->tileY());
            }
        } else if (v.size() >= 2) {
            const int x = cellAt("＠カメラ", v, 0), y = cellAt("＠カメラ", v, 1);
            // The held numbers go to the war map as script cells, without the row flip that
            // breakScriptCell applies.
            c.war.panCameraToCell(x, y);
            c.war.addTargetMarker(x, y);
        }
    }

    // Every cell of that terrain breaks.
    static void breakTerrainEverywhere(TalkWarCommands& c, const Fields& f) {
        CMap& grid = c.war.grid();
        const int terrain = getTerrainId(valueAt(valuesOf(f, 1), 0));
        // Only cells in the stage rectangle are tested, and force breaks even unbreakable terrain.
        // The comparison uses what tileAt reports, so cooled second magma on map 31 matches the
        // first magma's id.
        for (int x = 0; x <= gridLast; ++x)
            for (int y = 0; y <= gridLast; ++y)
                if (grid.isInsideMap(x, y) && grid.tileAt(x, y) == terrain) grid.breakTile(x, y, true);
    }

    static void formationCommand(TalkWarCommands& c, const Fields& f) {
        const auto v = valuesOf(f, 1);
        CMap& grid = c.war.grid();
        // The centre is flipped to a grid row just as in breakScriptCell. Part of the shape may
        // fall off the grid; placeFormation skips those cells.
        grid.placeFormation(cellAt("＠陣", v, 0) + grid.getOffsetX(),
                            gridLast - grid.getOffsetY() - cellAt("＠陣", v, 1), getFieldAttributeId(valueAt(v, 2)));
    }

    // Every party unit on the map back to full strength.
    static void recoverParty(TalkWarCommands& c, const Fields&) {
        for (int i = 0; i < c.war.unitCount(); ++i) {
            CChara* unit = c.war.unitAt(i);
            if (unit->side != 0) continue;
            unit->resetForStage(true);
            unit->recalcAbilities();
            unit->computeRange(true);
            unit->changeMp(9999);
            unit->heal(9999);
        }
    }

    // ---- The groups ----

    static auto adder(Table& table) {
        // The returned function holds a reference to the table, so it must not outlive it. Adding
        // a name twice keeps the later handler.
        return [&table](const char* name, Handler handler) { table[name] = std::move(handler); };
    }

    // Win conditions, the boss, victory.
    static void addOutcomeCommands(Table& table) {
        auto add = adder(table);
        add("＠勝利条件", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            c.war.setConditionText(0, valueAt(v, 0));
            c.war.setConditionText(1, valueAt(v, 0));
            c.war.addWinCondition(getWinLoseTypeId(valueAt(v, 1)), valueAt(v, 2));
        });
        add("＠ボス開始", [](TalkWarCommands& c, const Fields&) { c.war.setBossStarted(true); });
        add("＠勝利", [](TalkWarCommands& c, const Fields&) { c.war.forceVictory(); });
        // Acts on result 1 alone; any other result of the check is dropped.
        add("＠勝敗チェック", [](TalkWarCommands& c, const Fields&) {
            if (c.war.checkVictory(nullptr, nullptr) == 1) c.war.enterVictory();
        });
    }

    // Reinforcements, and the AI, sight, turn and ids of the units they bring.
    static void addReinforcementCommands(Table& table) {
        auto add = adder(table);
        add("＠増援", [](TalkWarCommands& c, const Fields& f) { reinforce(c.war, f, false); });
        add("＠強制増援", [](TalkWarCommands& c, const Fields& f) { reinforce(c.war, f, true); });
        add("＠AI", aiCommand);
        add("＠視界外", [](TalkWarCommands& c, const Fields&) {
            c.war.clearSpawnedUnitSight();
            c.war.clearSpawnedUnitAware();
        });
        add("＠アクティブターン",
            [](TalkWarCommands& c, const Fields& f) { c.war.setSpawnedUnitActiveTurn(numberAt(valuesOf(f, 1), 0)); });
        add("＠UID", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            if (CChara* unit = c.firstUnitOf(valueAt(v, 0))) unit->setUid(valueAt(v, 1));
        });
        add("＠全員UID", [](TalkWarCommands& c, const Fields& f) {
            for (CChara* unit : c.enemies()) unit->setUid(valueAt(valuesOf(f, 1), 0));
        });
    }

    // The units on the map: states, hit points, moves, removal, recovery, a
    // scripted fight.
    static void addUnitCommands(Table& table) {
        auto add = adder(table);
        // Values are character, state, then two numbers. The version for all enemies below has no
        // character, so its values sit one place earlier.
        add("＠状態", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            if (CChara* unit = c.firstUnitOf(valueAt(v, 0)))
                unit->addState(getStateId(valueAt(v, 1)), numberAt(v, 2), numberAt(v, 3));
        });
        add("＠状態敵全員", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            for (CChara* unit : c.enemies()) unit->addState(getStateId(valueAt(v, 0)), numberAt(v, 1), numberAt(v, 2));
        });
        // Changes the first matching unit only, while the emotion and move commands below reach
        // every unit of the character. A missing number sets 0.
        add("＠HP", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            if (CChara* unit = c.firstUnitOf(valueAt(v, 0))) unit->setHp(numberAt(v, 1));
        });
        add("＠EP", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            for (CChara* unit : c.unitsOf(valueAt(v, 0))) unit->setEmotion(numberAt(v, 1));
        });
        add("＠移動", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            const int x = cellAt("＠移動", v, 1), y = cellAt("＠移動", v, 2);
            for (CChara* unit : c.unitsOf(valueAt(v, 0)))
                unit->moveToward(x, y, {.stopBeforeOccupied = false, .stopDistance = -1, .instant = false});
        });
        // The removal call takes no unit, so hit points are set to 0 first to mark this one as
        // defeated. The pointer is not used again after the call, which may have taken the unit
        // away.
        add("＠削除", [](TalkWarCommands& c, const Fields& f) {
            if (CChara* unit = c.firstUnitOf(valueAt(valuesOf(f, 1), 0))) {
                unit->setHp(0);
                c.war.removeDefeatedUnits(true);
            }
        });
        add("＠スプライトリロードWar", [](TalkWarCommands& c, const Fields& f) {
            for (CChara* unit : c.unitsOf(valueAt(valuesOf(f, 1), 0))) {
                c.fight.initBattler(*unit);
                unit->loadWalkFrames();
            }
        });
        add("＠回復", recoverParty);
        add("＠バトル", [](TalkWarCommands& c, const Fields& f) { c.scriptedFight(f); });
    }

    // The camera and its target markers, breaking terrain, formations.
    static void addCameraAndTerrainCommands(Table& table) {
        auto add = adder(table);
        add("＠カメラ", cameraCommand);
        add("＠ターゲットクリア", [](TalkWarCommands& c, const Fields&) { c.war.targetMarkers.clear(); });
        add("＠地形破壊", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            c.breakScriptCell(cellAt("＠地形破壊", v, 0), cellAt("＠地形破壊", v, 1));
        });
        add("＠地形破壊9", [](TalkWarCommands& c, const Fields& f) {
            const auto v = valuesOf(f, 1);
            const int x = cellAt("＠地形破壊9", v, 0), y = cellAt("＠地形破壊9", v, 1);
            // Centre (5, 5) covers script cells 4..6 both ways. Each cell is judged on its own, so
            // an unbreakable or off-grid one does not stop the rest.
            for (int dy = 1; dy >= -1; --dy)
                for (int dx = -1; dx <= 1; ++dx) c.breakScriptCell(x + dx, y + dy);
        });
        add("＠地形破壊セット", breakTerrainEverywhere);
        add("＠陣", formationCommand);
    }

    // Abilities, move ranges and sight worked out again.
    static void addRefreshCommands(Table& table) {
        auto add = adder(table);
        add("＠アビリティ再設定", [](TalkWarCommands& c, const Fields&) {
            for (int i = 0; i < c.war.unitCount(); ++i) c.war.unitAt(i)->recalcAbilities();
        });
        add("＠移動範囲再設定", [](TalkWarCommands& c, const Fields&) {
            c.war.recomputeRangesNear(24, 24, 99);
            c.war.refreshRangeView();
            c.war.updateFogVision();
        });
    }
};

// The table's own order is unspecified, so the names are sorted once to give a stable list; the
// reference stays valid for the rest of the program.
const std::vector<Zorel::String>& TalkWarCommands::names() {
    static const std::vector<Zorel::String> list = [] {
        std::vector<Zorel::String> out;
        for (const auto& [name, handler] : TalkWarCommandTable::handlers()) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }();
    return list;
}

bool TalkWarCommands::isWarCommand(const Zorel::String& name) {
    return TalkWarCommandTable::handlers().count(name) > 0;
}

// True means the command was recognised, not that it had an effect: a line naming a character who
// is not on the map still returns true. The name must match exactly.
bool TalkWarCommands::run(const Fields& fields) {
    if (fields.empty()) return false;
    const auto& table = TalkWarCommandTable::handlers();
    auto found = table.find(fields[0]);
    if (found == table.end()) return false;
    found->second(*this, fields);
    return true;
}
