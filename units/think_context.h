#pragma once
// The working state of one decision of a computer-led unit, shared by the
// general procedure (think.cpp) and the rules of the AI modes (ai_modes.cpp).
#include <vector>

#include "engine/log.h"
#include "engine/string.h"
#include "units/chara.h"

namespace Think {

// One scored candidate: a skill aimed at a cell.
struct ActionPattern {
    CChara* unit = nullptr;  // only the chase pattern names a unit
    int x = 0;
    int y = 0;
    int distance = 0;
    int value = 0;       // damage dealt to the units caught
    float ratio = 0.0f;  // running sum of damage ratios
    float score = 0.0f;
    int skill = -1;
    SkillKind kind = SkillKind::Attack;
};

struct Context {
    Context(CChara& unit, int& skill, const std::vector<CChara*>& list) : self(unit), skillOut(skill), units(list) {}

    CChara& self;
    int& skillOut;
    const std::vector<CChara*>& units;
    int startMs = 0;
    std::vector<int> candidates;
    std::vector<ActionPattern> patterns;
    CChara* nearest = nullptr;
    int nearestDistance = 1000;
    // Mode Targetnear only: the nearest non-enemy unit is a third-side unit.
    bool thirdSideNearest = false;
};

// Skill kinds and targets of skill.csv.
constexpr int targetEnemy = 1;
constexpr int targetPlayer = 0;

// Developer-log lines; nothing is formatted while the log is off.
template <class... Args>
void info(const char* format, Args... args) {
    if (!Zorel::logSettings().enabled) return;
    if constexpr (sizeof...(Args) == 0) {
        Zorel::String(format).logInfo();
    } else {
        Zorel::String(format, args...).logInfo();
    }
}

// "思考時間 %d": the milliseconds since the decision began.
void logThinkingTime(const Context& context);

// The name a log line gives a skill: the weapon is "通常攻撃".
Zorel::String skillLogName(int skill);

// Scores one aim cell of `skill` (of kind `kind`) into `pattern` from the
// units caught there; tells whether a counted catch has the state
// RevDamExtOnceDown.
bool valueCell(Context& context, int skill, SkillKind kind, const std::vector<CChara*>& caught, ActionPattern& pattern);

AiDecision noAction();
AiDecision aimAt(int x, int y);
AiDecision aimAtSelf(const CChara& unit);

// Walks toward a cell, stopping before occupied cells, with no stop distance.
void walkToward(CChara& unit, int x, int y);

}  // namespace Think

// The rules of the AI modes, each called at its step of the procedure. A rule
// that returns true has decided; `out` holds the decision.
namespace AiModes {

// Before the awareness rules: the chase mode may fall back to the default
// mode; the patrol routes walk and end the call.
bool beforeAwareness(Think::Context& context, AiDecision& out);

// After the candidate list: the special actions of scripted units.
bool specialAction(Think::Context& context, AiDecision& out);

// A candidate skill of the pattern search under the unit's mode.
enum class Candidate { Search, Skip, UseNow };
Candidate candidateRule(const Think::Context& context, int skill);

// The chase mode's fixed pattern for a candidate; true when it was added and
// the cell scan of the skill is skipped.
bool addChasePattern(Think::Context& context, int skill, const RangeGrid& grid);

// Aim cells the unit's mode never considers.
bool dropsAimCell(const Think::Context& context, int x, int y);

// Caught party units that the unit's mode never counts.
bool ignoresPartyUnits(const Think::Context& context);

// The score factor of a caught unit under the unit's mode (1 for most).
float scoreFactor(const Think::Context& context, const CChara& caught);

// Whether nearest-target candidates must be third-side units.
bool targetsThirdSideOnly(const Think::Context& context);

// The fallback unit named by the unit's mode. Returns true when the mode
// decides the fallback itself (its walk is done and `out` holds the result);
// otherwise `named` tells whether the mode names the fallback unit, which is
// then `unit` (possibly null).
bool fallback(Think::Context& context, bool& named, CChara*& unit, AiDecision& out);

}  // namespace AiModes
