// The AI modes: scripted behaviour for stage designers (goal seeking, patrol
// routes, bodyguards, turn-cycled boss attacks, restricted targets, chase
// orders), each rule applied at its step of the general decision.
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/game_vars.h"
#include "database/name_tables.h"
#include "units/chara.h"
#include "units/think_context.h"

using namespace Think;

namespace {

// Bends the general AI decision for units whose aiMode names a special behaviour. The functions in
// AiModes are hooks for different steps of that decision: some settle the whole action, others
// only filter, weight or add targets. A hook that returns true with an AiDecision in out has
// decided; false leaves the choice to the caller. They share the Context, which carries the acting
// unit, the unit list, the collected patterns and the chosen skill. Mode, character and skill ids
// are looked up by name.
struct Modes {
    int toutatu = aiTypeIds["Toutatu"];
    int dem = aiTypeIds["DEM"];
    int gv = aiTypeIds["Gv"];
    int rightOnly = aiTypeIds["RightOnly"];
    int onlyUp = aiTypeIds["OnlyUp"];
    int targetNpc = aiTypeIds["Targetnpc"];
    int norvi = aiTypeIds["Norvi"];
    int npcMayuri = aiTypeIds["NpcMayuri"];
    int npcMatsuri = aiTypeIds["NpcMatsuri"];
    int targetNear = aiTypeIds["Targetnear"];
    int toKouga = aiTypeIds["Tokouga"];
    int kouga = aiTypeIds["Kouga"];
    int hanabi = aiTypeIds["Hanabi"];
    int s1 = aiTypeIds["S1"];
    int s7 = aiTypeIds["S7"];
    int toHagi = aiTypeIds["Tohagi"];
    int mio = aiTypeIds["Mio"];
    int rikka = aiTypeIds["Rikka"];
    int sara = aiTypeIds["Sara"];
    int setsuna = aiTypeIds["Setsuna"];
    int zouma = aiTypeIds["Zouma"];
    int mayuri1 = aiTypeIds["Mayuri1"];
    int finalYurika = aiTypeIds["FinalYurika"];
    int defaultMode = aiTypeIds["Default"];
};

// The ids are looked up once, on the first call, so the name table must be filled before any hook
// runs; later changes to it are not seen.
const Modes& modes() {
    static const Modes ids;
    return ids;
}

struct Charas {
    int npcMayuri = charaIds["NpcMayuri"];
    int norvi = charaIds["Norvi"];
    int enemyKouga2 = charaIds["EnemyKouga2"];
    int enemyHagi = charaIds["EnemyHagi"];
    int enemySara2 = charaIds["EnemySara2"];
};

// Fixed at the first call in the same way as modes().
const Charas& charas() {
    static const Charas ids;
    return ids;
}

int skill(const char* name) { return skillIds[name]; }

// The patrol routes S1..S7: waypoint (turn - 1) mod n.
const std::array<std::vector<GridCell>, 7>& patrolRoutes() {
    // Indexed by the mode id less that of S1, so the order here must follow the ids. S4 and S5
    // walk the same loop of six cells, S5 starting three cells further on.
    static const std::array<std::vector<GridCell>, 7> routes = {{
        {{1, 16}, {4, 15}, {6, 17}, {5, 20}, {1, 20}},
        {{8, 22}, {9, 25}, {13, 25}, {13, 21}, {10, 20}},
        {{16, 20}, {19, 21}, {19, 25}, {15, 25}, {14, 22}},
        {{16, 12}, {12, 12}, {11, 9}, {13, 7}, {17, 7}, {18, 10}},
        {{13, 7}, {17, 7}, {18, 10}, {16, 12}, {12, 12}, {11, 9}},
        {{13, 0}, {14, 3}, {13, 6}, {9, 6}, {9, 2}, {11, 0}, {14, 1}, {14, 5}, {11, 6}, {9, 4}, {9, 0}},
        {{5, 4}, {4, 1}, {1, 2}, {1, 6}, {3, 8}, {7, 8}, {8, 5}},
    }};
    return routes;
}

// Takes the first match in list order, not the nearest, and gives nullptr when nobody matches.
CChara* firstWithChara(const std::vector<CChara*>& units, int charaId) {
    for (CChara* unit : units) {
        if (unit && unit->charaId == charaId) return unit;
    }
    return nullptr;
}

// Copies the pointers as unitAt gives them, so callers test each one for null.
std::vector<CChara*> warUnits() {
    WarScene& scene = warScene();
    std::vector<CChara*> list;
    list.reserve(static_cast<size_t>(scene.unitCount()));
    for (int i = 0; i < scene.unitCount(); ++i) list.push_back(scene.unitAt(i));
    return list;
}

// Must be asked before a coordinate is cast to size_t for a RangeGrid index: a negative one would
// become a huge index.
bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }

AiDecision useOnSelf(Context& context, const char* name) {
    // The decision carries only the aim; the skill travels separately in skillOut, so both have to
    // be set.
    context.skillOut = skill(name);
    return aimAtSelf(context.self);
}

// Goal seeking: the first reachable goal cell, else the nearest goal cell.
AiDecision seekGoal(Context& context) {
    CChara& self = context.self;
    WarScene& scene = warScene();
    RangeGrid grid;
    self.buildRangeGrid(grid, -1);
    for (CChara* unit : context.units) {
        if (!unit) continue;
        int ux = unit->tileX(), uy = unit->tileY();
        if (!inGrid(ux, uy)) continue;
        uint8_t& mark = grid[static_cast<size_t>(ux)][static_cast<size_t>(uy)];
        // A marked cell with a unit on it becomes 2. The goal search below accepts only 1 as
        // reachable, so an occupied goal is not taken as a place to stop.
        if (mark == 1 || mark == 2) {
            mark = 2;
            self.alerted = true;
        }
    }
    constexpr int goalTile = 12;
    GridCell goal{};
    bool reachable = false;
    bool anyGoal = false;
    int best = 0;
    // The break below leaves only the inner loop; the test on reachable ends the outer one. The
    // first reachable goal in column order wins, even if another is nearer.
    for (int x = 0; x < WarGrid::size && !reachable; ++x) {
        for (int y = 0; y < WarGrid::size; ++y) {
            if (scene.map().tileAt(x, y) != goalTile) continue;
            if (grid[static_cast<size_t>(x)][static_cast<size_t>(y)] == 1) {
                goal = {x, y};
                reachable = true;
                break;
            }
            int d = self.distanceToTile(x, y);
            // Remembers the nearest goal in case none is reachable. The strict comparison keeps
            // the first one found on a tie.
            if (!anyGoal || d < best) {
                anyGoal = true;
                best = d;
                goal = {x, y};
            }
        }
    }
    info("到達地点 (%d, %d) へ向けて移動", goal.x, goal.y);
    walkToward(self, goal.x, goal.y);
    // The walk has already been ordered, so the decision itself holds no action.
    return noAction();
}

// Mayuri1: a three-turn cycle of skills.
AiDecision mayuriCycle(Context& context) {
    CChara& self = context.self;
    int turn = warScene().getTurn();
    // Turns 1, 4 and 7 give Kyrie, turns 2, 5 and 8 give Gloria, and turns 3, 6 and 9 go on to the
    // choice below.
    switch (turn % 3) {
    case 1:
        return useOnSelf(context, "Kyrie");
    case 2:
        return useOnSelf(context, "Gloria");
    default:
        break;
    }
    CChara* party = self.nearestPartyUnit();
    if (!party) return aimAtSelf(self);  // nobody to protect against: no skill change
    // Agnusdei needs both the war variable set and a party unit at most 8 away; otherwise the turn
    // goes to Sanctus.
    if (warScene().var(numberOf(GameVar::AltLookAltChara)) != 0 && self.distanceTo(*party) <= 8) {
        context.skillOut = skill("Agnusdei");
        return aimAt(party->tileX(), party->tileY());
    }
    // Sanctus on the enemy unit closest to the party.
    context.skillOut = skill("Sanctus");
    std::vector<CChara*> list = warUnits();
    CChara* chosen = nullptr;
    int best = 0;
    for (CChara* unit : list) {
        if (!unit || unit == &self || unit->side != 1) continue;
        // -1 means no party unit has been measured yet; a unit for which it stays -1 is passed
        // over.
        int nearestParty = -1;
        for (CChara* other : list) {
            if (!other || other->side != 0) continue;
            int d = unit->distanceTo(*other);
            if (nearestParty < 0 || d < nearestParty) nearestParty = d;
        }
        if (nearestParty < 0) continue;
        // Picks the smallest of the nearest distances: if one ally is 4 from its closest party
        // unit and another is 2, the second is chosen. Ties keep the earlier unit.
        if (!chosen || nearestParty < best) {
            chosen = unit;
            best = nearestParty;
        }
    }
    // With no other side 1 unit to help, Sanctus stays selected and is aimed at the caster.
    return chosen ? aimAt(chosen->tileX(), chosen->tileY()) : aimAtSelf(self);
}

AiDecision demAttack(Context& context) {
    CChara& self = context.self;
    if (warScene().getTurn() % 2 == 1) {
        info("偶数ターンはデルニエ・エヴェイユ");
        return aimAtSelf(self);
    }
    info("奇数ターンは自身の位置へ攻撃");
    // Takes the first side 0 unit in list order, whatever its distance.
    for (CChara* unit : context.units) {
        if (unit && unit->side == 0) return aimAt(unit->tileX(), unit->tileY());
    }
    logThinkingTime(context);
    return noAction();
}

// Mio: close-range skills by distance, else a warp next to some unit.
AiDecision mioAction(Context& context) {
    CChara& self = context.self;
    WarScene& scene = warScene();
    CChara* party = self.nearestPartyUnit();
    if (!party) return noAction();
    int d = self.distanceTo(*party);
    // The two ranges are tested from the inside out: distance 2 or less picks between two skills
    // by the target's state, 3 and 4 give Oide, and anything farther falls through to the warp.
    if (d <= 2) {
        context.skillOut = party->lasts(State::RevDamExtOnce) ? skill("Sayounara") : skill("Abarenaide");
        return aimAt(party->tileX(), party->tileY());
    }
    if (d <= 4) {
        context.skillOut = skill("Oide");
        return aimAt(party->tileX(), party->tileY());
    }
    static constexpr std::array<std::array<int, 2>, 4> neighbours = {{{1, 0}, {-1, 0}, {0, -1}, {0, 1}}};
    bool found = false;
    GridCell target{};
    int farthest = 0;
    for (CChara* unit : warUnits()) {
        if (!unit || unit == &self) continue;
        int distance = self.distanceTo(*unit);
        // Considers units of any side from 1 to 5 away and prefers the farthest; among equals the
        // first stays.
        if (distance < 1 || distance > 5 || (found && distance <= farthest)) continue;
        bool free = false;
        GridCell cell{};
        for (const auto& offset : neighbours) {
            int nx = unit->tileX() + offset[0], ny = unit->tileY() + offset[1];
            // The loop does not stop at a free cell, so the last free one in table order is kept.
            // With all four free around (5, 5), the warp goes to (5, 6).
            if (inGrid(nx, ny) && !scene.unitAtCell(nx, ny)) {
                free = true;
                cell = {nx, ny};
            }
        }
        if (!free) continue;
        found = true;
        farthest = distance;
        target = cell;
    }
    if (found) self.warpToTile(target.x, target.y, 60);
    // The warp is the whole turn; no skill or attack goes with it.
    return noAction();
}

// Rikka: shields the first unguarded ally, else itself.
bool rikkaAction(Context& context, AiDecision& out) {
    CChara& self = context.self;
    // Returning false here means no shield this turn, and specialAction passes that on so that the
    // general decision can act instead.
    if (self.mp < 10 || self.lasts(State::Seal)) return false;
    for (CChara* unit : warUnits()) {
        // RevDamDown marks a unit as already guarded, so repeated turns move on to the next ally.
        if (!unit || unit == &self || unit->side != 1 || unit->lasts(State::RevDamDown)) continue;
        // Walks toward the ally first, then aims at the ally's cell.
        walkToward(self, unit->tileX(), unit->tileY());
        context.skillOut = skill("Tatekensin");
        out = aimAt(unit->tileX(), unit->tileY());
        return true;
    }
    // Reached when no ally needs a shield; the unit's own shield is not renewed while it lasts.
    if (self.lasts(State::RevDamExtOnceDown)) return false;
    out = useOnSelf(context, "Grandshield");
    return true;
}

}  // namespace

namespace AiModes {

bool beforeAwareness(Context& context, AiDecision& out) {
    CChara& self = context.self;
    const Modes& m = modes();
    if (self.aiMode == m.gv) {
        for (const CChara* unit : context.units) {
            // Coming within 5 of NpcMayuri ends the chase. The mode is changed on the unit itself,
            // so the other hooks see the default mode from here on.
            if (unit && unit->charaId == charas().npcMayuri && self.distanceTo(*unit) <= 5) {
                self.aiMode = m.defaultMode;
                break;
            }
        }
    }
    // The range test and the index below both rely on S1 to S7 having consecutive ids in that
    // order.
    if (self.aiMode >= m.s1 && self.aiMode <= m.s7) {
        const std::vector<GridCell>& route = patrolRoutes()[static_cast<size_t>(self.aiMode - m.s1)];
        int turn = warScene().getTurn();
        int n = static_cast<int>(route.size());
        // The second modulo keeps the index in range when turn - 1 is negative. With five
        // waypoints, turn 7 gives index 1 and turn 0 gives index 4.
        int index = ((turn - 1) % n + n) % n;
        const GridCell& waypoint = route[static_cast<size_t>(index)];
        walkToward(self, waypoint.x, waypoint.y);
        out = noAction();
        return true;
    }
    return false;
}

bool specialAction(Context& context, AiDecision& out) {
    // Modes are tested one by one and the first match decides. A mode whose condition fails, such
    // as too much hp left, returns false and leaves the turn to the general decision.
    CChara& self = context.self;
    const Modes& m = modes();
    const int mode = self.aiMode;
    if (mode == m.npcMatsuri) {
        if (self.hp < self.maxHp() / 2) {
            // Counts each use in a war variable, so the total outlives this decision.
            warScene().var(numberOf(GameVar::MatsuriDrugUses)) += 1;
            out = useOnSelf(context, "Masuiyaku");
            return true;
        }
        return false;
    }
    if (mode == m.setsuna) {
        if (self.hp < self.maxHp() / 2 && self.mp >= 50) {
            out = useOnSelf(context, "Lifeeater");
            return true;
        }
        return false;
    }
    if (mode == m.finalYurika) {
        out = useOnSelf(context, "Makotonohosi");
        return true;
    }
    if (mode == m.toutatu) {
        out = seekGoal(context);
        return true;
    }
    if (mode == m.npcMayuri) {
        out = useOnSelf(context, "Mayuriinori");
        return true;
    }
    if (mode == m.mayuri1) {
        out = mayuriCycle(context);
        return true;
    }
    if (mode == m.dem) {
        out = demAttack(context);
        return true;
    }
    if (mode == m.mio) {
        out = mioAction(context);
        return true;
    }
    // The one helper that may decline, so its own result is passed on.
    if (mode == m.rikka) return rikkaAction(context, out);
    // On later turns this mode gets nothing special here and drops through to false.
    if (mode == m.sara && warScene().getTurn() == 1) {
        out = useOnSelf(context, "Meltweapon");
        return true;
    }
    return false;
}

Candidate candidateRule(const Context& context, int candidate) {
    const CChara& self = context.self;
    const Modes& m = modes();
    // Looked up once, because this rule is asked for each candidate skill.
    static const int shineAura = skill("Shineaura");
    static const int countdown = skill("Countdown");
    if (self.aiMode == m.kouga && candidate == shineAura)
        return self.hp <= self.maxHp() * 0.25 ? Candidate::UseNow : Candidate::Skip;
    // The two rules run opposite ways. With a maximum of 200 hp, kouga uses Shineaura at 50 or
    // less and skips it at 51, while hanabi uses Countdown at 101 and skips it at 100.
    if (self.aiMode == m.hanabi && candidate == countdown)
        return self.hp > self.maxHp() * 0.5 ? Candidate::UseNow : Candidate::Skip;
    return Candidate::Search;
}

bool addChasePattern(Context& context, int candidate, const RangeGrid& grid) {
    CChara& self = context.self;
    if (self.aiMode != modes().gv) return false;
    // Set before the target is looked for, so the unit becomes alerted even when NpcMayuri is not
    // on the list.
    self.alerted = true;
    CChara* mayuri = firstWithChara(context.units, charas().npcMayuri);
    if (!mayuri) return false;
    int mx = mayuri->tileX(), my = mayuri->tileY();
    // inGrid comes first so that the grid is never indexed with a cell outside it; any nonzero
    // mark counts as in range.
    bool onRange = inGrid(mx, my) && grid[static_cast<size_t>(mx)][static_cast<size_t>(my)] != 0;
    // No pattern is added when the target is within 5 but outside the range grid. At distance 6
    // one is added either way.
    if (!(self.distanceTo(*mayuri) > 5 || onRange)) return false;
    ActionPattern pattern;
    pattern.unit = mayuri;
    pattern.x = mx;
    pattern.y = my;
    pattern.distance = 0;
    // Value, ratio and score are all set very high so that this pattern outranks ordinary ones.
    pattern.value = 999999;
    pattern.ratio = 999999.0f;
    pattern.score = 999999.0f;
    pattern.skill = candidate;
    // -1 stands for the plain attack, which has no skill to look a kind up for.
    pattern.kind = candidate == -1 ? SkillKind::Attack : skillKindOf(candidate);
    context.patterns.push_back(pattern);
    return true;
}

bool dropsAimCell(const Context& context, int x, int y) {
    const CChara& self = context.self;
    // The two limits differ at the unit's own position. From (5, 5), rightOnly still allows x = 5,
    // while onlyUp drops y = 5 and keeps 6 and above.
    if (self.aiMode == modes().rightOnly) return x < self.tileX();
    if (self.aiMode == modes().onlyUp) return y <= self.tileY();
    return false;
}

bool ignoresPartyUnits(const Context& context) {
    int mode = context.self.aiMode;
    // zouma is listed here but not in targetsThirdSideOnly: it passes over party units without
    // being limited to the third side.
    return mode == modes().targetNpc || mode == modes().zouma || context.thirdSideNearest;
}

float scoreFactor(const Context& context, const CChara& caught) {
    // The tenfold score needs both the mode and the caught unit to match; otherwise the factor of
    // 1 leaves the score unchanged.
    return context.self.aiMode == modes().norvi && caught.charaId == charas().norvi ? 10.0f : 1.0f;
}

bool targetsThirdSideOnly(const Context& context) {
    return context.self.aiMode == modes().targetNpc || context.thirdSideNearest;
}

bool fallback(Context& context, bool& named, CChara*& unit, AiDecision& out) {
    // named tells the caller that the mode has a target of its own, even when unit comes back null
    // because that target is absent. For other modes named, unit and out are left untouched.
    const Modes& m = modes();
    const int mode = context.self.aiMode;
    if (mode == m.gv) {
        named = true;
        // Only names the target: no walk is ordered and out stays unset, so false is returned even
        // when the unit is found.
        unit = firstWithChara(context.units, charas().npcMayuri);
        return false;
    }
    struct Chase {
        int mode;
        int chara;
        const char* line;
    };
    // Each line pairs a mode with the character it chases and a log text, whose two %d take the
    // target's cell.
    const std::array<Chase, 3> chases = {{{m.toKouga, charas().enemyKouga2, "光芽へ向かう (%d, %d) へ向けて移動"},
                                          {m.toHagi, charas().enemyHagi, "萩へ向かう (%d, %d) へ向けて移動"},
                                          {m.zouma, charas().enemySara2, "沙羅へ向かう (%d, %d) へ向けて移動"}}};
    for (const Chase& chase : chases) {
        if (mode != chase.mode) continue;
        named = true;
        unit = firstWithChara(context.units, chase.chara);
        // An absent target gives false with named already true, so the caller can tell this from a
        // mode without a chase.
        if (!unit) return false;
        info(chase.line, unit->tileX(), unit->tileY());
        walkToward(context.self, unit->tileX(), unit->tileY());
        out = noAction();
        return true;
    }
    return false;
}

}  // namespace AiModes
