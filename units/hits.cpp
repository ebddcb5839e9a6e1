// Hits and HP: the critical test, the number of hits, heal amounts, taking
// damage, healing, MP changes, and the end of an action.
#include <algorithm>
#include <unordered_set>

#include "database/sound_effects.h"
#include "database/skills.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "shell/game_env.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/unit_effects.h"

namespace {

constexpr int kaede = 20;

// A normal attack, skill -1, has no effects and must not reach the skill lookup.
bool skillHas(int skill, EffectCode effect) { return skill != -1 && skillHasEffect(skill, effect); }

// The first entry with the code wins, and a missing effect gives 0. The index is not checked, so
// callers must stay within params.
int effectParam(int skill, EffectCode effect, int index) {
    if (skill == -1) return 0;
    int code = numberOf(effect);
    for (const SkillEffect& entry : getSkillEffectList(skill)) {
        if (entry.code == code) return entry.params[static_cast<size_t>(index)];
    }
    return 0;
}

// Side 1 stands against all the rest: two units on different sides still belong together if
// neither is on side 1.
bool sameSideGroup(const CChara& a, const CChara& b) { return (a.side == 1) == (b.side == 1); }

}  // namespace

bool CChara::atFullHp() const {
    int max = maxHp();
    // ForceHPMax makes the unit count as full whatever its real HP is.
    int current = has(Ability::ForceHPMax) ? max : hp;
    return current >= double(max * 100) / 100.0;
}

bool CChara::atOrBelowPercent(int percent) const {
    int max = maxHp();
    int current = has(Ability::ForceHPMax) ? max : hp;
    // The limit is not rounded: with a maximum of 45 and 50 percent it is 22.5, so 22 HP passes
    // and 23 does not.
    return double(max * percent) / 100.0 >= current;
}

bool CChara::isCritical(int skill, const CChara& target) const {
    // Tested first, so either ability overrules even a skill with the Critical effect.
    if (has(Ability::NoCri) || target.has(Ability::NoRevCri)) return false;
    if (skillHas(skill, EffectCode::Critical)) return true;
    // No chance is involved: without such a skill, emotion must be exactly 100.
    return emotion == 100;
}

int CChara::attackCount(int skill, const CChara* target, bool initiator) const {
    SkillKind kind = skill == -1 ? SkillKind::Attack : skillKindOf(skill);
    // AttackCount adds hits for attack and magic skills and normal attacks; other kinds of skill
    // get none from it.
    int extra = kind == SkillKind::Attack || kind == SkillKind::Magic ? total(Ability::AttackCount) : 0;
    if (has(Ability::KeySkillAttackNum) && skillHas(skill, EffectCode::Key)) extra += total(Ability::KeySkillAttackNum);
    // A skill without AttackNum yields 0 and is raised to one hit. AttackNum 3 with one extra
    // gives 4. Skills leave here, so the doubling rules below concern normal attacks alone.
    if (skill != -1) return extra + std::max(1, effectParam(skill, EffectCode::AttackNum, 0));
    // Also makes sure that target is not null for the rules below.
    if (!target || target->has(Ability::MultiGuard)) return extra + 1;
    // SplitDamage replaces the base count and rules out doubling.
    if (has(Ability::SplitDamage)) return extra + total(Ability::SplitDamage);
    // The conditions don't add up: one or several of them true still means two hits in place of
    // one.
    bool twice = lasts(State::MultiNormalAttack) || (has(Ability::HPMaxDoubleAttack) && atFullHp()) ||
                 (has(Ability::HPDecDoubleAttack) && atOrBelowPercent(total(Ability::HPDecDoubleAttack))) ||
                 has(Ability::DoubleAttack) || (has(Ability::RevDoubleAttack) && !initiator) ||
                 (has(Ability::NoArmorDoDoubleAttack) && initiator && armor.isEmpty()) ||
                 (has(Ability::RevHPMaxDoubleAttack) && target->atFullHp());
    // The units on the map are searched only if nothing has settled the matter yet.
    if (!twice) {
        bool kaedeNear = false;
        int friendsNear = 0;
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            const CChara* other = scene.unitAt(i);
            if (!other || other == this || distanceTo(*other) > 2) continue;
            if (other->charaId == kaede) kaedeNear = true;
            // Counts units of exactly the same side, which is narrower than sameSideGroup.
            // NearManyFriendDoubleAttack needs at least two of them.
            if (other->side == side) ++friendsNear;
        }
        twice = (has(Ability::NearKaedeDoubleAttack) && kaedeNear) ||
                (has(Ability::NearNoFriendDoubleAttack) && friendsNear == 0) ||
                (has(Ability::NearManyFriendDoubleAttack) && friendsNear > 1);
    }
    return extra + (twice ? 2 : 1);
}

int CChara::healAmount(int skill, const CChara& target) const {
    if (target.lasts(State::NoHeal) && !skillHas(skill, EffectCode::ForceHeal)) return 0;
    // HealUp 5, RevHealUp 0, skill power 20 and magic attack 40 without bonus give 5 + 0 + 20 + 10
    // = 35. The result is kept between 0 and 99.
    int amount =
        total(Ability::HealUp) + target.total(Ability::RevHealUp) + getSkillPower(skill) + (matk() + matkBonus()) / 4;
    return amount <= 0 ? 0 : std::min(amount, 99);
}

// A hit on a unit bound by Divortion falls on its partner instead; the
// partner takes it directly, so two units bound to each other pass a hit on
// once and never back and forth.
int CChara::takeDamage(int amount, DamageOptions options) {
    const UnitCodes::States& s = UnitCodes::states();
    // DamDeath replaces the amount altogether, even an amount of 0.
    int damage = lasts(State::DamDeath) ? 9999 : amount;
    // A hit ends freezing whatever its damage, and gives the unit its action back unless
    // actionEnded is set. The flags are cleared before the range is computed anew.
    if (stateTurns(s.freeze) != 0) {
        slot(s.freeze).turns = 0;
        if (!actionEnded) {
            extraAction = done = attacked = false;
            computeRange(true);
        }
    }
    if (lasts(State::Cloaking)) slot(numberOf(State::Cloaking)).turns = 0;
    // Comes after freezing and cloaking have ended, so the bound unit loses both even when the
    // partner takes the damage.
    if (lasts(State::Divortion) && !redirectingDamage) {
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            CChara* partner = scene.unitAt(i);
            // If no living unit has the bound charaId, the loop runs out and this unit takes the
            // damage itself.
            if (!partner || partner->hp <= 0 || partner->charaId != valueOf(State::Divortion)) continue;
            bool animationsOn = Zorel::gameServices().setting("animeOff") == 0;
            int ex = animationsOn && battler ? static_cast<int>(battler->x) : pixelX();
            int ey = animationsOn && battler ? static_cast<int>(battler->y) : pixelY();
            startUnitEffect("Kirie", ex, ey, ex, ey);
            int passed = damage;
            if (partner->has(Ability::DivortionDamUp)) {
                // The partner's own link scales the reduction: damage 50, DivortionDamUp 10 and a
                // link of 50 give 50 - 10 * 0.5 = 45.
                float linkFactor = static_cast<float>((partner->link() + partner->linkBonus()) / 100.0);
                passed = static_cast<int>(static_cast<float>(damage) -
                                          static_cast<float>(partner->total(Ability::DivortionDamUp)) * linkFactor);
            }
            // The flag holds just for this call, so that the partner's next ordinary hit can be
            // redirected again.
            partner->redirectingDamage = true;
            int change = partner->takeDamage(passed, options);
            partner->redirectingDamage = false;
            // Returns the partner's HP change; this unit's HP, gauge and motion stay untouched.
            return change;
        }
    }
    int oldHp = hp;
    hp -= damage;
    if (options.lethal) {
        if (hp < 0) {
            // DamOverflow adds the maximum until HP is no longer negative: -50 with a maximum of
            // 40 becomes -10, then 30. HP of exactly 0 is not lifted.
            int max = maxHp();
            // A maximum of 0 or less could never lift HP back; it ends at 0.
            if (has(Ability::DamOverflow) && max > 0) {
                while (hp < 0) hp += max;
            } else {
                hp = 0;
            }
        }
    } else if (hp <= 0) {
        // A hit that may not kill leaves 1 HP, even with the 9999 of DamDeath.
        hp = 1;
    }
    // Taken after the limits, so the gauge and the caller get the real change: 5 HP hit for 20
    // gives -5.
    int change = hp - oldHp;
    alerted = true;
    gaugeTimer = 60;
    gaugeKind = 0;
    gaugeDelta = change;
    mapMotionKind = 4;
    mapMotionTimer = 32;
    // A fallen unit's actor blinks for 30 frames and is then gone.
    if (hp <= 0 && battler) battler->blinkTimer = 30;
    return change;
}

void CChara::heal(int amount, HealOptions options) {
    if (lasts(State::NoHeal) && !options.force) return;
    int oldHp = hp;
    // The upper bound is kept at 0 or more because std::clamp needs it not to lie below the lower
    // one.
    hp = std::clamp(hp + amount, 0, std::max(0, maxHp()));
    gaugeTimer = 60;
    gaugeKind = 0;
    gaugeDelta = hp - oldHp;
    if (has(Ability::RevSplashHeal) && !options.noSplash) {
        float linkFactor = static_cast<float>((link() + linkBonus()) / 100.0);
        // Based on the amount asked for, not the HP gained, so a unit at full HP still passes
        // healing on. Amount 30, link 50 and RevSplashHeal 40 give 30 * 0.5 * 40 / 100 = 6.
        int splash = static_cast<int>(
            double(static_cast<float>(amount) * linkFactor * static_cast<float>(total(Ability::RevSplashHeal))) / 100);
        WarScene& scene = warScene();
        for (int i = 0; i < scene.unitCount(); ++i) {
            CChara* other = scene.unitAt(i);
            // noSplash stops neighbours with the same ability from healing each other without end.
            // Force is not passed on, so a neighbour under NoHeal gets nothing.
            if (other && other != this && sameSideGroup(*this, *other) && distanceTo(*other) <= 2)
                other->heal(splash, {.noSplash = true});
        }
    }
    Zorel::playSe(numberOf(SoundEffect::Heal));
    mapMotionKind = 3;
    mapMotionTimer = 32;
}

void CChara::changeMp(int delta) {
    int oldMp = mp;
    // Takes gains and losses alike, and the gauge then shows what is left of the change after the
    // limits.
    mp = std::clamp(mp + delta, 0, std::max(0, maxMp()));
    gaugeTimer = 60;
    gaugeKind = 1;
    gaugeDelta = mp - oldMp;
}

// Lowers MP without starting the gauge, unlike changeMp. A cost above the remaining MP leaves 0.
void CChara::spendMp(int n) { mp = std::max(mp - n, 0); }
