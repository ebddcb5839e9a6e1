// The battle forecast panel: what the coming exchange will do, for one side,
// with the same damage, hit and heal rules the fight uses.
#include "database/name_tables.h"
#include "database/skills.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "units/chara.h"
#include "units/unit_codes.h"

namespace {

// The skills in this range, both ends included, get no forecast: drawBattleForecast returns 0 for
// them before it draws anything.
constexpr int firstCoupleAttack = 1002;  // Cc1
constexpr int lastCoupleAttack = 1020;   // Cc19
constexpr int linkAttack = 1000;

enum TextAlign : int { Left = 0, Centre = 1, Right = 2 };

int pick(bool left, int l, int r) { return left ? l : r; }

void text(const Zorel::String& s, const char* style, int x, int y, int align) {
    drawTextAt(s, style, static_cast<float>(x), static_cast<float>(y), align, -1);
}

}  // namespace

int CChara::drawBattleForecast(bool leftSide, int skillId, CChara* target, CChara* partner, bool counter, int y) {
    if (skillId >= firstCoupleAttack && skillId <= lastCoupleAttack) return 0;
    static const int healKind = skillKindIds["Heal"];
    // The two sides mirror each other on a 1280 pixel wide layout: 16 from the left edge, or 1264,
    // which is 16 from the right edge, with the text aligned outwards.
    int nameX = pick(leftSide, 16, 1264);
    int nameAlign = leftSide ? Left : Right;

    // A heal forecast needs its target; without one nothing is drawn.
    if (!target) return 0;
    // Healing ends here, so the critical, hit count and partner steps below apply to damage skills
    // only.
    if (getSkillType(skillId) == healKind) {
        forecastImages[0].draw(pick(leftSide, 0, 680), y - 16, 1.0f, 0.0f, false);
        int amount = healAmount(skillId, *target);
        text(Zorel::String("%d", amount), "warBattleLargeNum", pick(leftSide, 460, 820), y + 10, Centre);
        text(getSkillName(skillId), "warBattleSkill", nameX, y + 19, nameAlign);
        return amount;
    }

    forecastImages[leftSide ? 0 : 1].draw(pick(leftSide, 0, 680), y - 16, 1.0f, 0.0f, false);
    bool critical = false;
    // Only a certain critical is forecast: the skill's own effect or emotion at 100, and neither
    // counts if the unit has NoCri or the target has NoRevCri.
    if (!has(Ability::NoCri) && !target->has(Ability::NoRevCri))
        critical = skillHasEffect(skillId, EffectCode::Critical) || emotion == 100;
    int damage = calcDamage(skillId, *target, {.initiator = !counter, .critical = critical});
    // The alpha climbs by 4 a frame and wraps at 255, so a critical number pulses: frame 10 gives
    // 40, frame 63 gives 252, frame 64 gives 1. The call after the number sets 255 again, or the
    // texts that follow would fade too.
    if (critical) platform::SetBlendMode(17, (frameCounter * 4) % 255);
    text(Zorel::String("%d", damage), "warBattleLargeNum", pick(leftSide, 453, 816), y + 8, Centre);
    platform::SetBlendMode(17, 255);
    int hits = attackCount(skillId, target, !counter);
    if (hits != 1) text(Zorel::String("*%d", hits), "warBattleSkillSmall", pick(leftSide, 496, 866), y + 8, Left);
    text(getSkillName(skillId), "warBattleSkill", nameX, y + 19, nameAlign);

    if (partner) {
        forecastImages[leftSide ? 2 : 3].draw(pick(leftSide, -8, 688), y + 58, 1.0f, 0.0f, false);
        // The link damage is worked out from the partner's own stats and is shown only; it is not
        // added to the result.
        int link = partner->calcDamage(linkAttack, *target, {.initiator = true});
        text(Zorel::String("+%d", link), "warBattleSkillSmall", pick(leftSide, 436, 844), y + 80, Centre);
        text(getSkillName(linkAttack), "warBattleSkillSmall", nameX, y + 81, nameAlign);
    }
    // This is the damage of one hit. With 40 damage and 2 hits the panel shows 40 and *2, and the
    // caller gets 40.
    return damage;
}
