// States on a unit: adding one with its guards, breaks and adjustments, and
// clearing them. Counting them down belongs to the turn start.
#include <algorithm>

#include "database/sound_effects.h"
#include "database/states.h"
#include "engine/sound_playback.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

constexpr int ailmentCount = 7;  // Venom .. Dizzy are ids 0..6
constexpr int permanentTurns = 99;
constexpr int drugDeathDamage = 9999;

bool isAilment(int id) { return id >= 0 && id < ailmentCount; }

}  // namespace

// Adds or overwrites a state: an existing state is replaced, never extended.
// Ids outside the slot table change nothing.
void CChara::addState(int id, int turns, int value, StateOptions options) {
    const auto [source, ignoreGuards, quiet] = options;
    if (!validState(id)) return;
    const UnitCodes::Abilities& a = UnitCodes::abilities();
    const UnitCodes::States& s = UnitCodes::states();
    const StateRecord& record = stateData(id);
    if (turns == stateDefault) turns = record.turn;
    if (value == stateDefault) value = record.value;
    StateSlot current = slot(id);

    // A permanent ailment (or AllUp) gives way only to another permanent one.
    if (id <= 7 && current.turns == permanentTurns && turns != permanentTurns) return;

    if (!ignoreGuards && isAilment(id)) {
        bool guarded = abilityValue(a.ailmentGuard[id]) != 0 || abilityValue(a.stateGuard) != 0 ||
                       stateTurns(s.stateGuard) > 0 ||
                       (isWeaponless() && armor.isEmpty() && abilityValue(a.noEquipStateGuard) != 0);
        if (guarded) return;
        if (abilityValue(a.ailmentBreak[id]) != 0) {
            armor = ItemObject();  // destroyed: no bag receives it, the totals stay as they are
            return;
        }
    }

    if (id == s.allStop || id == s.freeze) checkTileEvents({.refreshRanges = true, .skipTiles = true});

    if (id == s.drug && !quiet) {
        if (stateTurns(s.drugCount) == 0) {
            addState(s.drugCount, permanentTurns, 1);
        } else if (stateValue(s.drugCount) >= 2) {
            takeDamage(drugDeathDamage, {.lethal = true, .quiet = true});
        } else {
            addState(s.drugCount, permanentTurns, stateValue(s.drugCount) + 1);
        }
    }

    if (!quiet && record.effect >= 0) {
        iconPopTimer = 30;
        iconPopIndex = record.icon;
        if (battler && record.icon >= 0 && record.icon < 128)
            battler->showStateIcon(stateIcons[static_cast<size_t>(record.icon)], 40);
        if (record.effect == 1) Zorel::playSe(numberOf(SoundEffect::Up));
        if (record.effect == 0) Zorel::playSe(numberOf(SoundEffect::Down));
    }

    if (turnStartPending && turns < permanentTurns) ++turns;

    if (source && source->abilityValue(a.stateAccumu) != 0 && current.turns >= 1 && record.accume)
        value += current.value;
    if (id == s.maxHpDec && current.turns >= 1) value += current.value;

    bool eternalVenom = false;
    if (source && source->abilityValue(a.stateEternal) != 0) turns = permanentTurns;
    if (source && source->abilityValue(a.stateEternalEnemyOnly) != 0 && ((source->side == 1) != (side == 1)) &&
        id == s.venom) {
        turns = permanentTurns;
        eternalVenom = true;
    }
    if (isAilment(id) && turns < permanentTurns && !eternalVenom) {
        turns -= abilityValue(a.stateTurn);
        if (source) turns += source->abilityValue(a.toStateTurn);
    }

    slot(id) = {value, turns};
    hp = std::min(hp, maxHp());

    if (record.resetability) recalcAbilities();
    if (record.resetrange && !quiet) computeRange(true);
}

void CChara::clearTemporaryStates() {
    const int moveEnd = UnitCodes::states().moveEnd;
    for (int id = 0; id < stateSlotCount; ++id) {
        if (id != moveEnd && slot(id).turns < permanentTurns) slot(id) = {};
    }
}

// Curing a running Freeze gives the unit its action back unless its action
// has already ended this turn.
void CChara::cureAilments() {
    const int freeze = UnitCodes::states().freeze;
    bool wasFrozen = stateTurns(freeze) > 0 && stateTurns(freeze) < permanentTurns;
    for (int id = 0; id < ailmentCount; ++id) {
        if (slot(id).turns < permanentTurns) slot(id) = {};
    }
    if (wasFrozen && !actionEnded) {
        extraAction = done = attacked = false;
        computeRange(true);
    }
}
