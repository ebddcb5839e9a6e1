// The exchange frame by frame: the phase blocks in their fixed order, the
// rewards of a kill, the deferred effects and the end of the fight.
#include <algorithm>
#include <cstdlib>

#include "engine/game_vars.h"
#include "database/sound_effects.h"
#include "battle/battle.h"
#include "battle/skill.h"
#include "database/database.h"
#include "database/skills.h"
#include "engine/angle.h"
#include "engine/easing.h"
#include "engine/game_services.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

// Passed in place of a turn count, and in endFight in place of a value, where this code has no
// number of its own to give.
constexpr int stateDefaultTurns = -65536;

bool isStrikeKind(int skill) {
    SkillKind kind = skillKindOf(skill);
    return kind == SkillKind::Attack || kind == SkillKind::Magic;
}

bool stateRuns(const CChara& unit, State state) { return unit.stateTurns(numberOf(state)) > 0; }
bool skillHas(int skill, EffectCode code) { return skillHasEffect(skill, code); }
void give(CChara& unit, State state, int turns, int value) { unit.addState(state, turns, value); }
// Gives 0 for a null unit or one without a battler, so effects can be started even when a fighter
// is missing.
int posX(const CChara* unit) { return unit && unit->battler ? static_cast<int>(unit->battler->x) : 0; }
int posY(const CChara* unit) { return unit && unit->battler ? static_cast<int>(unit->battler->y) : 0; }
// Side 1 stands against the other sides: 0 and 1 are opposed, 0 and 2 are not.
bool opposed(const CChara* a, const CChara* b) { return a && b && ((a->side == 1) != (b->side == 1)); }

// Direction 0..3 of the map-sprite hop from one unit toward another.
int hopDirection(const CChara& from, const CChara& to) {
    float angle = Zorel::angleDeg(static_cast<float>(from.pixelX()), static_cast<float>(from.pixelY()),
                                  static_cast<float>(to.pixelX()), static_cast<float>(to.pixelY()));
    // Whole-number division cuts the circle into quarters without rounding: 89 degrees gives 0, 90
    // gives 1 and 200 gives 2.
    return Zorel::normalizeAngle(static_cast<int>(angle)) / 90;
}

}  // namespace

// Concerns plain attacks alone. A side 0 striker goes long from a distance of 2, so a diagonal
// neighbour (1 + 1) already counts; in the remaining cases the weapon's "alwayslong" decides.
bool CBattle::usesLongMotion(const CChara* strikerUnit, const CChara* targetUnit, int skillNo) {
    if (skillNo != -1 || !strikerUnit) return false;
    if (strikerUnit->side == 0 && targetUnit) {
        int d =
            std::abs(strikerUnit->tileX() - targetUnit->tileX()) + std::abs(strikerUnit->tileY() - targetUnit->tileY());
        if (d >= 2) return true;
    }
    return gameDatabase().item.get(strikerUnit->weapon.itemId, "alwayslong").toInt() == 1;
}

// An empty slot or a unit without a battler counts as idle, so a phase waiting on it moves on. The
// slot number is not checked and must be valid.
bool CBattle::actorBusy(int slot) const {
    CChara* unit = fighters[static_cast<size_t>(slot)];
    return unit && unit->battler && unit->battler->isMotionRunning();
}

// The queue is still filled afterwards; clearSequenceEffects empties it at the next start, or stop
// does.
void CBattle::runAfterEffects() {
    // Copies: an effect may queue or clear nothing here, but stay safe.
    std::vector<std::function<void()>> queued = afterEffects;
    for (const auto& effect : queued) effect();
}

// The blocks are separate tests, so a phase set by one block runs in the same frame if its block
// stands further down, as with Aftermath to Closing. A step back up, such as NextTarget to
// Resolve, waits for the next frame. Moving a block changes the timing.
void CBattle::update() {
    if (!isCounter && sequenceFrames == 1 && war) war->playSe(numberOf(SoundEffect::Battle));
    if (phase == static_cast<int>(ExchangePhase::Opening)) updateOpening();
    shake.step();
    if (phase == static_cast<int>(ExchangePhase::Approach)) updateApproach();
    if (phase == static_cast<int>(ExchangePhase::Strike)) updateStrike();
    if (phase == static_cast<int>(ExchangePhase::Impact)) updateImpact();
    if (phase == static_cast<int>(ExchangePhase::Resolve)) updateResolve();
    if (phase == static_cast<int>(ExchangePhase::Guard)) updateGuard();
    if (phase == static_cast<int>(ExchangePhase::AssistSwing)) updateAssistSwing();
    if (phase == static_cast<int>(ExchangePhase::AssistHit)) updateAssistHit();
    if (phase == static_cast<int>(ExchangePhase::Aftermath)) updateAftermath();
    if (phase == static_cast<int>(ExchangePhase::Finish)) updateFinish();
    if (phase == static_cast<int>(ExchangePhase::Closing)) updateClosing();
    if (phase == static_cast<int>(ExchangePhase::CounterStart)) updateCounterStart();
    if (phase == static_cast<int>(ExchangePhase::NextTarget)) updateNextTarget();

    for (CChara* unit : fighters)
        if (unit && unit->battler) unit->battler->update();
    // The timers drop after the phase blocks, so a value set by a phase can be seen in that same
    // frame before it is lowered. updateAftermath relies on seeing a waitTimer of 1.
    if (waitTimer > 0) --waitTimer;
    if (counterBannerTimer > 0) --counterBannerTimer;
    if (flashCount > 0) --flashCount;
    // Keeps counting after updateClosing has cleared active, so update has to go on being called
    // until endFight has run.
    if (endTimer > 0) {
        --endTimer;
        if (endTimer == 0) endFight();
    }
    ++totalFrames;
    ++sequenceFrames;
}

// Gives emotion to the units in the two main slots; after several targets that means the striker
// and the last one seated. NoEmotion on either one blocks both.
void CBattle::endFight() {
    CChara* left = fighters[0];
    CChara* right = fighters[1];
    SkillKind kind = skillKindOf(skill);
    bool blocked = (left && left->has(Ability::NoEmotion)) || (right && right->has(Ability::NoEmotion));
    if (!blocked && kind != SkillKind::Heal && kind != SkillKind::Support) {
        for (CChara* unit : {left, right}) {
            if (!unit || unit->isDead() || stateRuns(*unit, State::StopEmotion)) continue;
            // Terror stops the gain unless the unit has IsTerrorEPExt.
            if (stateRuns(*unit, State::Terror) && !unit->has(Ability::IsTerrorEPExt)) continue;
            // Both bonuses are percentages added together: a lukTotal of 10 with totals of 50 and
            // 25 gives 10 * 1.75 = 17.5, cut to 17.
            double factor = 1.0 + unit->total(Ability::EPExt) / 100.0 + unit->total(Ability::IsTerrorEPExt) / 100.0;
            unit->addEmotion(static_cast<int>(unit->lukTotal() * factor));
        }
    }
    if (fighters[3]) give(*fighters[3], State::StopEmotion, 3, stateDefaultTurns);
    if (war) war->onBattleEnd(quick);
}

// ---- Opening and approach ----------------------------------------------------------------

void CBattle::updateOpening() {
    // sequenceFrames starts at 0, or at 28 for the quick display, so this holds the opening for 60
    // or 32 frames.
    if (sequenceFrames < 60) return;
    CChara* a = striker();
    bool cutin = cutinType > 0 && a && !a->cutinName(0).empty() && !quick;
    if (cutin) {
        // updateApproach does nothing until this wait is over, which keeps the strike behind the
        // cut-in. Without a cut-in the wait is 0 and the approach runs in this same frame.
        waitTimer = cutinType == 5 ? 370 : cutinType == 4 ? 160 : 128;
        if (cutinType == 1 || cutinType == 6) playVoice(a->voiceId(), "cutin", 30);
        if (skill != -1) {
            int delay = 30;
            // Types 1 and 6 say the "cutin" line at 30 and wait 128 frames, so the skill voice at
            // 158 comes 30 frames after that wait.
            if (cutinType == 1 || cutinType == 6)
                delay = 158;
            else if (cutinType == 2)
                delay = 45;
            else if (cutinType == 5)
                delay = 0;
            else if (cutinType == 4)
                delay = 30 + getSkillVoiceGap(skill);
            playVoice(a->voiceId(), getSkillVoice(skill), delay);
            if (fighters[2]) playVoice(fighters[2]->voiceId(), getSkillVoice2(skill), 0);
        }
    } else {
        waitTimer = 0;
    }
    phase = static_cast<int>(ExchangePhase::Approach);
}

void CBattle::updateApproach() {
    if (waitTimer != 0) return;
    CChara* a = striker();
    CChara* t = target();
    if (!a) {
        phase = static_cast<int>(ExchangePhase::Strike);
        return;
    }
    // A "Skill" motion shows a casting effect on the striker, and on the partner if there is one.
    // The quick display uses the map sprite and a sound instead.
    if (getSkillMotion(skill) == "Skill" && !fighters[3]) {
        if (!quick) {
            if (war) war->startEffect("Magic", posX(a), posY(a), posX(a), posY(a), 0, false);
            if (fighters[2] && war)
                war->startEffect("Magic", posX(fighters[2]), posY(fighters[2]), posX(fighters[2]), posY(fighters[2]), 0,
                                 false);
        } else {
            a->setMapMotion(2, 0);
            if (war) war->playSe(numberOf(SoundEffect::Cast));
        }
    }
    // A coupling counter reduces the attack to one hit. The strike happens even if the count is 0,
    // because hits are counted down afterwards in aftermathSettle.
    hitsLeft = fighters[3] ? 1 : a->attackCount(skill, t, !isCounter);
    // Kept unchanged so that updateStrike can recognise the first hit by hitsLeft == hitsTotal.
    hitsTotal = hitsLeft;
    if (t && war) war->focusUnit(t, 32);
    if (!quick && a->battler) {
        // Both take the critical flag of the strike before (that of the last
        // sequence at the first strike).
        if (fighters[3])
            a->battler->playMotion("Countered", 1, critical ? 1 : 0);
        else if (getSkillMove(skill) && !usesLongMotion(a, t, skill))
            a->battler->playMotion("Move", 1, critical ? 1 : 0);
    }

    // Deferred effects of the approach.
    int idx = attackerIndex;
    if (a->has(Ability::UseSkillHeal) && skill != -1)
        afterEffects.push_back([this, idx] {
            if (CChara* u = fighters[static_cast<size_t>(idx)]) u->heal(u->total(Ability::UseSkillHeal));
        });
    if (skillHas(skill, EffectCode::Distruction))
        afterEffects.push_back([this, idx] {
            CChara* u = fighters[static_cast<size_t>(idx)];
            if (!u) return;
            // With DistructionNoDeath a unit at 30 HP takes 29 and keeps 1. At 1 HP, or without
            // the ability, it takes 9999.
            u->takeDamage(u->has(Ability::DistructionNoDeath) && u->hp >= 2 ? u->hp - 1 : 9999, {.lethal = true});
        });
    if (t && stateRuns(*t, State::AirKnock) && isStrikeKind(skill)) {
        int cx = t->tileX();
        int cy = t->tileY();
        // A step of -1 along the direction to the striker is one tile away from it: for a target
        // at (5, 5) and direction 0 the result is (4, 5). The tile is fixed now, but whether it
        // can be entered is asked when the effect runs.
        stepDirection(cx, cy, -1, t->directionTo(*a));
        afterEffects.push_back([this, idx, cx, cy] {
            CChara* u = fighters[static_cast<size_t>(1 - idx)];
            if (u && war && war->canKnockBackInto(cx, cy))
                u->moveToward(cx, cy, {.stopBeforeOccupied = false, .stopDistance = 0, .instant = false});
        });
    }
    // Both the striker and the partner get the state, with the value read from the skill now.
    if (skillHas(skill, EffectCode::MyFriendMoveUp)) {
        int value = getSkillEffectParam(skill, EffectCode::MyFriendMoveUp, 0);
        afterEffects.push_back([this, idx, value] {
            if (CChara* u = fighters[static_cast<size_t>(idx)]) give(*u, State::MoveUp, stateDefaultTurns, value);
            if (CChara* p = fighters[2]) give(*p, State::MoveUp, stateDefaultTurns, value);
        });
    }
    if (skillHas(skill, EffectCode::RepeatTurn))
        afterEffects.push_back([this] {
            if (war) war->requestRepeatTurn();
            Zorel::gameServices().var(numberOf(GameVar::RepeatTurnUsed)) = 1;
        });
    phase = static_cast<int>(ExchangePhase::Strike);
}

// ---- The strike ------------------------------------------------------------------------------

void CBattle::updateStrike() {
    if (actorBusy(attackerIndex) || (war && war->effectsRunning())) return;
    CChara* a = striker();
    CChara* t = target();
    if (t && war) war->focusUnit(t, 32);
    // The first hit uses the result that start settled, because the cut-in and the trail were
    // chosen from it. Later hits roll again, and without a target they are not critical.
    if (a) critical = hitsLeft == hitsTotal ? firstCritical : (t ? a->isCritical(skill, *t) : false);
    if (!quick && a) {
        longWeapon = false;
        useSkill = false;
        if (!fighters[3]) {
            Zorel::String motionName =
                a->side == 1 ? getSkillMotion(skill)
                             : (usesLongMotion(a, t, skill) ? Zorel::String("Long") : getSkillMotion(skill));
            useSkill = skill != -1 || motionName == "Skill";
            longWeapon = motionName == "Long";
            if (a->battler) a->battler->playMotion("Attack", 1, critical ? 1 : 0);
        }
        if (fighters[2] && skill != -1) {
            useSkill = true;
            if (fighters[2]->battler) fighters[2]->battler->playMotion("Attack", 1, critical ? 1 : 0);
        }
    }
    if (quick && a && t && getSkillMotion(skill) == "Attack") a->setMapMotion(1, hopDirection(*a, *t));
    // With a cut-in on the full display the skill voice belongs to updateOpening, so it is left
    // out here to avoid hearing it twice.
    if (skill != -1 && (cutinType < 1 || quick) && a && war) {
        Zorel::String voice = getSkillVoice(skill);
        // "EX" stands for two fixed lines, the second 90 frames after the first, instead of a line
        // from the striker's own voice set.
        if (voice == "EX") {
            playVoice(1, "other", 0);
            playVoice(26, "skill4", 90);
        } else if (!voice.empty()) {
            playVoice(a->voiceId(), voice, cutinType == 4 ? getSkillVoiceGap(skill) : 0);
            if (fighters[2]) playVoice(fighters[2]->voiceId(), getSkillVoice2(skill), 0);
        }
    }
    phase = static_cast<int>(ExchangePhase::Impact);
}

// The number of targets picks the path: none or one goes on to Resolve, several go through
// NextTarget so that they are shown and hit in turn.
void CBattle::updateImpact() {
    if (actorBusy(attackerIndex)) return;
    CChara* a = striker();
    CChara* t = target();
    size_t n = targets.size();
    if (n == 0) {
        if (skill != -1 && war) war->startEffect("Wait30", posX(a), posY(a), posX(a), posY(a), 0, false);
        phase = static_cast<int>(ExchangePhase::Resolve);
    } else if (n == 1) {
        if (!fighters[3] && war) {
            Zorel::String effect;
            bool mirror = false;
            int value = critical ? 1 : 0;
            if (!quick) {
                if (skill == -1) {
                    int item = a ? a->weapon.itemId : -1;
                    effect = gameDatabase().item.get(item, usesLongMotion(a, t, skill) ? "longeffect" : "effect");
                    // A weapon effect is mirrored when the striker sits in slot 1; skill effects
                    // are not.
                    mirror = attackerIndex == 1;
                } else {
                    effect = getSkillEffectName(skill);
                }
            } else {
                value = 0;
                // The quick display starts no real strike effect. Skills get a waiting effect that
                // holds updateResolve back until it ends, and a plain attack gets none.
                if (a && a->charaId == altLookChara && skill != -1)
                    effect = skill == 600 ? "WaitKyrie" : skill == 602 ? "WaitSanctus" : "Wait30";
                else if (skill != -1)
                    effect = "Wait30";
            }
            if (!effect.empty()) war->startEffect(effect, posX(a), posY(a), posX(t), posY(t), value, mirror);
        }
        phase = static_cast<int>(ExchangePhase::Resolve);
    } else {
        // The wait must start above 30, because updateNextTarget seats the target at exactly 30.
        // With 31 that happens on the next frame.
        waitTimer = skill == 601 ? 180 : quick ? 31 : 60;
        phase = static_cast<int>(ExchangePhase::NextTarget);
    }
}

void CBattle::updateNextTarget() {
    // At 30 the target takes the slot opposite the striker, and the remaining frames show it
    // before the effect starts. 999 seats it and goes on in the same frame.
    if (waitTimer == 30 || waitTimer == 999) {
        if (targetIndex >= 0 && targetIndex < static_cast<int>(targets.size()))
            fighters[static_cast<size_t>(1 - attackerIndex)] = targets[static_cast<size_t>(targetIndex)];
        if (fighters[0] && fighters[0]->battler) fighters[0]->battler->resetForSide(1);
        if (fighters[1] && fighters[1]->battler) fighters[1]->battler->resetForSide(0);
        if (waitTimer == 999) waitTimer = 0;
    }
    if (waitTimer != 0) return;
    if (!quick && war) {
        Zorel::String effect = getSkillEffectName(skill);
        CChara* a = striker();
        CChara* t = target();
        if (!effect.empty()) war->startEffect(effect, posX(a), posY(a), posX(t), posY(t), critical ? 1 : 0, false);
    }
    phase = static_cast<int>(ExchangePhase::Resolve);
}

// Waits for the strike's effects to finish, so the HP change comes after what the player sees.
void CBattle::updateResolve() {
    if (war && war->effectsRunning()) return;
    CChara* a = striker();
    CChara* t = target();
    bool farReach = getSkillRangeMax(skill) >= 99;
    bool fast = war && war->isFastForward();
    if (farReach && t && war) war->focusUnit(t, fast ? 0 : 32);
    // A coupling counter takes over the defence: this path leaves before resolveHit, and
    // updateGuard then sets the damage to 0.
    if (fighters[3]) {
        if (!quick && fighters[3]->battler) fighters[3]->battler->playMotion("Counter", 0, 0);
        playVoice(fighters[3]->voiceId(), "ccounter", 0);
        if (fighters[0]) playVoice(fighters[0]->voiceId(), "cguard", 90);
        phase = static_cast<int>(ExchangePhase::Guard);
        return;
    }
    // With several targets the critical is rolled again for each one; a single target keeps the
    // result from updateStrike.
    if (targets.size() > 1 && a && t) critical = a->isCritical(skill, *t);
    // Both HP values must be saved before resolveHit changes them, because applyDeathDamage works
    // from the HP the fallen unit had before the hit.
    targetHpBefore = t ? t->hp : 0;
    attackerHpBefore = a ? a->hp : 0;
    damage = a ? CSkill::resolveHit(a, t, skill,
                                    {.critical = critical, .counter = isCounter, .quick = quick, .followUp = followUp})
               : 0;

    int idx = attackerIndex;
    // Queued after resolveHit, so the bonus does not count for this hit. A skill that hits twice
    // passes here twice and queues it twice.
    if (skillHas(skill, EffectCode::DamExtOnce)) {
        int value = getSkillEffectParam(skill, EffectCode::DamExtOnce, 0);
        afterEffects.push_back([this, idx, value] {
            if (CChara* u = fighters[static_cast<size_t>(idx)]) give(*u, State::DamExtOnce, stateDefaultTurns, value);
        });
    }
    if (a && a->has(Ability::StateDamExt)) {
        int value = a->total(Ability::StateDamExt);
        afterEffects.push_back([this, idx, value] {
            if (CChara* u = fighters[static_cast<size_t>(idx)]) give(*u, State::DamExtOnce, stateDefaultTurns, value);
        });
    }
    if (a && a->has(Ability::MyLastUseSkillAttri) && skill != -1 && getSkillAttribute(skill) != 0) {
        int value = getSkillAttribute(skill);
        afterEffects.push_back([this, idx, value] {
            if (CChara* u = fighters[static_cast<size_t>(idx)]) give(*u, State::Attri, stateDefaultTurns, value);
        });
    }
    // A hit that does no damage does not end the turn.
    if (t && t->has(Ability::RevDamTurnEnd) && damage > 0)
        afterEffects.push_back([this] {
            if (war) war->requestTurnEnd();
        });

    if (t && a && critical) {
        a->setEmotion(a->total(Ability::DoCriEP));
        if (!quick) {
            using C = MoveChannel;
            // The steps last 2 + 4 + 2 frames sideways and the same up and down, 16 in total. Each
            // axis ends at 0, so the stage comes to rest where it began.
            shake.addMove(2, Zorel::easeOutCubic, {{C::X, -32.0f}});
            shake.addMove(4, Zorel::easeOutCubic, {{C::X, 32.0f}});
            shake.addMove(2, Zorel::easeOutCubic, {{C::X, 0.0f}});
            shake.addMove(2, Zorel::easeOutCubic, {{C::Y, -32.0f}});
            shake.addMove(4, Zorel::easeOutCubic, {{C::Y, 32.0f}});
            shake.addMove(2, Zorel::easeOutCubic, {{C::Y, 0.0f}});
        }
    }
    waitTimer = quick ? 30 : 60;
    // 1 is the lowest usable value: updateAftermath does its gravity and assist step at exactly 1,
    // and 0 would skip it.
    if (farReach && fast) waitTimer = 1;
    phase = static_cast<int>(ExchangePhase::Aftermath);
}

void CBattle::updateGuard() {
    if (actorBusy(3)) return;
    // The guarded hit counts as neither critical nor damaging, so values left from an earlier
    // strike are wiped before the aftermath.
    critical = false;
    if (war && fighters[3]) {
        int gx = posX(fighters[3]) + 32;
        int gy = posY(fighters[3]);
        war->startEffect("Kirie", gx, gy, gx, gy, 0, false);
    }
    damage = 0;
    waitTimer = 60;
    phase = static_cast<int>(ExchangePhase::Aftermath);
}

// Waits for the assist's "CAttack" motion to end, then starts the swing; updateAssistHit waits for
// that one in turn.
void CBattle::updateAssistSwing() {
    if (actorBusy(4)) return;
    if (fighters[4] && fighters[4]->battler) fighters[4]->battler->playMotion("Attack", 0, 0);
    phase = static_cast<int>(ExchangePhase::AssistHit);
}

void CBattle::updateAssistHit() {
    if (actorBusy(4)) return;
    CChara* a = striker();
    CChara* t = target();
    // Saved again because the main hit may have changed them; death damage after the assist must
    // start from the HP before this hit.
    targetHpBefore = t ? t->hp : 0;
    attackerHpBefore = a ? a->hp : 0;
    damage = fighters[4]
                 ? CSkill::resolveHit(fighters[4], t, 1000,
                                      {.counter = isCounter, .assistHit = true, .quick = quick, .followUp = followUp})
                 : 0;
    waitTimer = 60;
    phase = static_cast<int>(ExchangePhase::Aftermath);
}

// ---- After a hit ---------------------------------------------------------------------------

void CBattle::updateAftermath() {
    CChara* a = striker();
    CChara* t = target();
    if (waitTimer == 1) {
        if (t && a && !t->isDead() && opposed(a, t) && skill == -1 && a->has(Ability::Gravity) &&
            !t->has(Ability::NoGravity)) {
            // Takes a percentage of the HP the target has left after the hit: a total of 25 on 40
            // HP with a factor of 1 takes 10. Fractions are dropped.
            t->takeDamage(static_cast<int>(a->total(Ability::Gravity) * t->hp / 100.0 * t->gravityFactor()),
                          {.lethal = true});
            if (war) {
                if (quick)
                    war->startEffect("Resshou", t->screenX(0), t->screenY(0), t->screenX(0), t->screenY(0), 0, false);
                else
                    war->startEffect("Resshou", posX(a), posY(a), posX(t), posY(t), 0, false);
            }
        }
        if (t) t->setRematch(true);
        // assistDone keeps the assist to one hit per sequence, since updateAssistHit comes back to
        // this phase with a new wait.
        if (fighters[4] && !assistDone && t && !t->isDead()) {
            assistDone = true;
            if (!quick) {
                if (a && a->battler) a->battler->playMotion("Back", 0, 0);
                if (fighters[4]->battler) fighters[4]->battler->playMotion("CAttack", 0, 0);
            } else {
                fighters[4]->setMapMotion(1, hopDirection(*fighters[4], *t));
            }
            playVoice(fighters[4]->voiceId(), "cattack", 0);
            phase = static_cast<int>(ExchangePhase::AssistSwing);
            return;
        }
    }
    if (waitTimer != 0 || (war && war->effectsRunning())) return;
    aftermathSettle();
}

// update lowers endTimer later in the same frame, so a value of 1 ends a quick fight at once,
// while 32 leaves time for the closing picture.
void CBattle::endCountdown() { endTimer = quick ? 1 : 32; }

void CBattle::goNextTarget() {
    waitTimer = quick ? 31 : 60;
    phase = static_cast<int>(ExchangePhase::NextTarget);
}

// The striker's rewards for a defeated foe (or a ForceKill hit of an
// Attack or Magic skill).
void CBattle::giveKillRewards(CChara* a, CChara* t) {
    if (!t || !a || !opposed(a, t) || !(t->isDead() || (a->has(Ability::ForceKill) && isStrikeKind(skill)))) return;
    if (skill == -1) {
        if (int mp = a->total(Ability::KillNormalHealMP); mp != 0) a->changeMp(mp);
        if (a->has(Ability::KillEnemyBomb)) give(*t, State::EnemyBomb, stateDefaultTurns, 1);
    }
    // Each non-zero total becomes the value of the matching state, given to the striker for 1
    // turn.
    static constexpr std::pair<Ability, State> killStates[] = {{Ability::KillStateDamUp, State::DamUp},
                                                               {Ability::KillStateAllUp, State::AllUp},
                                                               {Ability::KillTurnPhysicDamExt, State::PhysicExt},
                                                               {Ability::KillTurnMagicDamExt, State::MagicExt}};
    for (const auto& [ability, state] : killStates)
        if (int total = a->total(ability); total != 0) give(*a, state, 1, total);
    if (int absorb = a->total(Ability::KillAbsorbHP); absorb != 0)
        a->heal(static_cast<int>(absorb * t->maxHp() / 100.0));
    if (a->has(Ability::KillDamUpEvery)) {
        int count = stateRuns(*a, State::KillCount) ? a->valueOf(State::KillCount) : 0;
        // Adds one to the running count and gives it 99 turns again; once the state has run out,
        // the count starts over at 1.
        give(*a, State::KillCount, 99, count + 1);
    }
    // KillGetMoney is read with the rewards and gives nothing in a fight.
    if (a->has(Ability::KillGetItem) || skillHas(skill, EffectCode::Steal)) {
        // 0 to 15 are the indexes of the sixteen entries in fightRewardItems.
        int item = fightRewardItems[static_cast<size_t>(random.next(0, 15))];
        if (war) {
            war->obtainItem(item);
            war->startEffect("Zunda", posX(a), posY(a), posX(t), posY(t), 0, false);
        }
    }
}

// Decides what follows a hit, in a fixed order: deaths first, then remaining hits, then the
// counter, then the next target or the end. A fallen target returns early, so it is neither hit
// again nor able to answer.
void CBattle::aftermathSettle() {
    CChara* a = striker();
    CChara* t = target();
    // Comes before the rewards and the check of the target, because the striker's death damage can
    // bring the target down, and that death must then be handled below.
    if (a && a->isDead()) applyDeathDamage(t, a, attackerHpBefore);

    giveKillRewards(a, t);

    if (t && t->isDead()) {
        if (a) a->addKill();
        // Growth points are given on difficulty 0, for a fallen unit that is no guest and lacks
        // NoExp. The eight amounts come from the columns "se0" to "se7" of the fallen unit.
        if (a && !t->has(Ability::NoExp) && war && war->difficulty() == 0 && !t->isGuest()) {
            for (int k = 0; k < 8; ++k)
                a->addGrowthPoints(k, gameDatabase().chara.get(t->charaId, Zorel::String("se%d", k).c_str()).toInt());
        }
        if (stateRuns(*t, State::HaveItem) && war) war->obtainItem(t->valueOf(State::HaveItem));
        // Can kill the striker, which is why the striker's own death is checked after this.
        if (a) applyDeathDamage(a, t, targetHpBefore);
        playVoice(t->voiceId(), "lose1", 0);
        if (t->side == 0 && war) war->recordFallenUnit(t);
        // When the fallen unit is not on side 1 there is no win voice, and the last target leads
        // to Finish instead of straight to Closing.
        if (t->side != 1) {
            ++targetIndex;
            if (targetIndex == static_cast<int>(targets.size()))
                phase = static_cast<int>(ExchangePhase::Finish);
            else
                goNextTarget();
            return;
        }
        // A striker that fell together with its target ends the fight here: further targets are
        // not visited and the queued effects do not run.
        if (a && a->isDead()) {
            endCountdown();
            phase = static_cast<int>(ExchangePhase::Closing);
            return;
        }
        ++targetIndex;
        if (targetIndex < static_cast<int>(targets.size())) {
            goNextTarget();
            return;
        }
        runAfterEffects();
        if (!fighters[3] && a) playVoice(a->voiceId(), "win", 0);
        endCountdown();
        phase = static_cast<int>(ExchangePhase::Closing);
        return;
    }

    // Reached when the target survived or there is none. followUp tells resolveHit that the coming
    // hits are not the first.
    --hitsLeft;
    if (hitsLeft > 0) {
        followUp = true;
        phase = static_cast<int>(ExchangePhase::Strike);
        return;
    }
    SkillKind kind = skillKindOf(skill);
    // An answer needs a one-on-one fight between different sides, without partner or coupling
    // counter, and a target able to reach the striker and use its counter skill. Because isCounter
    // rules it out, a counter is not countered in turn.
    bool answers = !multiTarget && !isCounter && !targets.empty() && fighters[0] && fighters[1] &&
                   fighters[0]->side != fighters[1]->side && kind != SkillKind::Heal && kind != SkillKind::Support &&
                   !fighters[2] && !fighters[3] && a && t &&
                   t->canReachTile(a->tileX(), a->tileY(), true, counterSkill) && !noCounter &&
                   t->canUseSkill(counterSkill) && !a->isHpAtOrBelowPercent(numberOf(Ability::NoRev));
    if (answers) {
        // The banner lasts 60 frames and the wait 30, so about half of it is still to be shown
        // when the counter starts. In the quick display the counter starts in this same frame.
        waitTimer = quick ? 0 : 30;
        // Must run before the counter begins, because start empties the queue.
        runAfterEffects();
        counterBannerTimer = 60;
        phase = static_cast<int>(ExchangePhase::CounterStart);
        return;
    }
    ++targetIndex;
    if (targets.empty() || targetIndex >= static_cast<int>(targets.size())) {
        endCountdown();
        runAfterEffects();
        phase = static_cast<int>(ExchangePhase::Closing);
        return;
    }
    goNextTarget();
}

void CBattle::updateFinish() {
    // The deferred effects of this exchange are dropped on this path.
    endCountdown();
    phase = static_cast<int>(ExchangePhase::Closing);
}

void CBattle::updateClosing() {
    // Runs again on each frame until endFight, as the phase stays at Closing; repeating it changes
    // nothing.
    targets.clear();
    active = false;
}

void CBattle::updateCounterStart() {
    if (waitTimer != 0) return;
    CChara* a = striker();
    CChara* t = target();
    FightSupport none;
    // The roles turn round: the former target strikes and the former striker is its single target.
    // An empty support clears slots 2 to 4, so partner and assist take no part.
    start(t, {a}, &none, counterSkill, {.isCounter = true});
}

// Passes part of the HP a unit had before its fatal hit on to others as damage. The two totals are
// percentages: 50 with 40 HP before the hit gives 20.
void CBattle::applyDeathDamage(CChara* survivor, CChara* fallen, int hpBefore) {
    if (!fallen) return;
    int p = fallen->total(Ability::DeadHPDam) + fallen->total(Ability::AllDeadHPDam);
    std::vector<CChara*> all = war ? war->units() : std::vector<CChara*>{};
    // Without a DeadHPDam of its own, the fallen unit uses 100 percent if a unit of its side has
    // HalfHPAllFriendDeadHPDam and is at half HP or less. Half is rounded down: for 45 maximum HP
    // it is 22.
    if (fallen->total(Ability::DeadHPDam) == 0) {
        for (CChara* unit : all)
            if (unit && unit->side == fallen->side && unit->has(Ability::HalfHPAllFriendDeadHPDam) &&
                unit->hp <= unit->maxHp() / 2)
                p = 100;
    }
    if (p <= 0) return;
    int d = static_cast<int>(p / 100.0 * hpBefore);
    // Hits the living units that are not on side 1 and stops there, so the survivor gets no
    // separate damage and Guts is not consulted.
    if (fallen->has(Ability::AllDeadHPDam)) {
        for (CChara* unit : all)
            if (unit && unit->hp > 0 && unit->side != 1) unit->takeDamage(d, {.lethal = true});
        return;
    }
    if (!survivor) return;
    int g = survivor->total(Ability::Guts);
    // Guts turns a fatal blow into one that leaves 1 HP, if the survivor has at least the given
    // percentage of its maximum and 2 HP or more. With Guts 50, 40 maximum HP and 30 HP left,
    // damage of 35 becomes 29.
    if (g != 0 && survivor->hp >= survivor->maxHp() * g / 100.0 && survivor->hp >= 2 && d >= survivor->hp) {
        d = survivor->hp - 1;
        if (survivor->has(Ability::OnceGuts)) {
            int onceGuts = numberOf(Ability::OnceGuts);
            // The limit of slotsPerGroup keeps the index inside the group even if the unit reports
            // more slots.
            int slots = std::min(survivor->awakeSlotCount(3), AwakeSlots::slotsPerGroup);
            for (int i = 0; i < slots; ++i) {
                const std::vector<ItemEffect>& effects = survivor->awakeSlots.at(3, i).effects;
                if (std::any_of(effects.begin(), effects.end(),
                                [onceGuts](const ItemEffect& e) { return e.code == onceGuts; }))
                    survivor->slotUsedUp[3][static_cast<size_t>(i)] = true;
            }
        }
    }
    survivor->takeDamage(d, {.lethal = true});
}
