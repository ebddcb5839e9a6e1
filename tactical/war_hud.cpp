// What the war map draws over its map: the battle forecast and the unit
// info windows while a unit aims at another, the terrain panel, the turn
// display, the turn banner, the blurred backdrop of the unit detail screen,
// the opening card with the stage's conditions, and the closing overlays
// after a fight, at the end of the war, on victory and on defeat.
#include <algorithm>
#include <cmath>

#include "database/name_tables.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "engine/easing.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/window.h"
#include "tactical/map.h"
#include "tactical/war.h"
#include "tactical/war_draw_parts.h"
#include "units/chara.h"

namespace {

using WarDraw::normalBlend;
using WarDraw::radians;

// Draws the war map's panels, banners and full-screen effects from the state of CWar, mostly as
// functions of its countdown phaseTimer, so a larger timer value is an earlier moment.
// drawForecast has to run before drawInfoWindows, which picks the faces from the damage numbers it
// returns. The blend mode is shared by all drawing: the fades set it just before they draw and
// normalBlend puts it back afterwards. The detail backdrop and the opening card both use
// renderTargets[0] for their blurred picture.
enum TextAlign : int { Left = 0, Centre = 1 };

constexpr int victoryScenario = 36;  // the last chapter ends in white
constexpr int forecastY = 360;

struct Screen {
    int w = 0, h = 0;
};

Screen screenSize() {
    Screen s;
    platform::GetClientAreaSize(&s.w, &s.h);
    return s;
}

void text(const Zorel::String& s, const char* style, float x, float y, int align) {
    drawTextAt(s, style, x, y, align, -1);
}

// Only side 1 is the opposing camp; the third side, 2, counts with the party.
int camp(const CChara& unit) { return unit.side == 1 ? 1 : 0; }

bool skillIs(int skill, const char* kind) { return getSkillType(skill) == skillKindIds[kind]; }

// The first parameter of the skill's first FriendHit entry, 0 without one.
int friendHit(int skill) {
    // Static, so the name is turned into its number once, on the first call.
    static const int code = numberOf(EffectCode::FriendHit);
    for (const SkillEffect& effect : getSkillEffectList(skill))
        if (effect.code == code) return effect.params[0];
    return 0;
}

// Back to the frame the game draws into.
void selectScreenTarget() {
    if (gameEnv && gameEnv->screen.getHandle() > 1)
        Zorel::setDrawTarget(gameEnv->screen);
    else
        platform::SelectDrawTarget(platform::kBackBuffer);
}

void showInfoWindow(CChara& unit, bool left, int face, bool showFace, int hpShown) {
    unit.drawInfoWindow({.leftSide = left, .faceExpression = face, .showFace = showFace, .hpShown = hpShown});
}
void showDetailScreen(CChara& unit) { unit.drawDetailScreen(false); }
void showTroopPanel(CWar& war) { war.drawTroopPanel(); }

}  // namespace

// True puts a unit's window or forecast on the left. The actor goes left unless it is an enemy.
// When an enemy attacks the party, the defender is on the left; when a party unit aims at its own
// camp, the other unit goes right so that the two windows do not cover each other.
bool CWar::forecastSide(const CChara* actor, const CChara* other, bool forActor) const {
    if (forActor) return actor->side != 1;
    if (camp(*actor) != camp(*other)) return other->side != 1;
    if (actor->side == 0) return false;
    return other->side != 1;
}

// Sets the blend mode for the next draw and returns how many pixels below its place that draw
// should start. Eight frames past the threshold k is 8 and e is 1 - 0.5^3 = 0.875: with maxOpacity
// 255 the opacity is 223 and the offset 1. After 16 frames both rest at full opacity and 0. The
// caller must restore the blend mode.
float CWar::fadeInAt(int threshold, int maxOpacity) const {
    // Callers draw without looking at the timer, so opacity 0 is what hides an item before its
    // threshold.
    platform::SetBlendMode(17, 0);
    if (phaseTimer >= threshold) return 0;
    float k = static_cast<float>(std::min(threshold - phaseTimer, 16));
    float e = std::pow(k / 16.0f - 1.0f, 3.0f) + 1.0f;
    platform::SetBlendMode(17, static_cast<int>(static_cast<float>(maxOpacity) * e));
    return 8.0f - 8.0f * e;
}

namespace WarDraw {

// The forecast of the aimed attack, and the counter's when the target can
// answer it: only when the skill may aim at that unit.
Forecast drawForecast(const CWar& war) {
    // The early returns below hand this back with zeros, which drawInfoWindows reads as nobody
    // about to fall.
    Forecast result;
    const WarPhase phase = war.currentPhase();
    const int skill = war.currentSkill;
    bool considered =
        (phase == WarPhase::AttackTarget && !skillIs(skill, "Support")) || phase == WarPhase::CounterChoice;
    CChara* active = war.activeUnit;
    CChara* target = war.targetUnit;
    // A target on a cell hidden by Dark gets no forecast, since the numbers would give it away.
    if (!considered || !active || !target || !cellVisible(war, target->tileX(), target->tileY())) return result;

    int kind = getSkillTarget(skill);
    bool mayAim = false;
    // The order matters: a FriendHit skill may aim at either camp, unless the attacker has
    // NoSelfDamage, and only then do the camp tests apply. Any other target kind leaves mayAim
    // false.
    if (kind == skillTargetIds["Chara"])
        mayAim = true;
    else if (active->total(Ability::NoSelfDamage) == 0 && friendHit(skill) > 0)
        mayAim = true;
    else if (kind == skillTargetIds["Player"])
        mayAim = camp(*target) == camp(*active);
    else if (kind == skillTargetIds["Enemy"])
        mayAim = camp(*target) != camp(*active);
    if (!mayAim) return result;

    // For a heal, damage holds the HP restored, and no counter is worked out.
    if (skillIs(skill, "Heal")) {
        result.damage = active->drawBattleForecast(true, skill, target, war.couplePartner, false, forecastY);
        return result;
    }
    result.damage = active->drawBattleForecast(active->side != 1, skill, target, war.couplePartner, false, forecastY);
    bool friendly = friendHit(skill) > 0;
    // The scope is laid around the target's cell. FriendHit makes it count every side, so friends
    // standing nearby can push the number caught above one.
    std::vector<CChara*> caught = war.unitsInScope(war.scopePattern, target->tileX(), target->tileY(), target->side,
                                                   {.everySide = friendly, .playerSide = target->side != 1});
    // A counter is forecast only if the target can answer, its counterSkill reaches the attacker's
    // cell and the blow catches no more than one unit. While the counter list is open,
    // updateCounterChoice sets counterSkill from the hovered row, so this panel follows the mouse.
    if (!target->cannotCounter() &&
        target->canReachTile(active->tileX(), active->tileY(), true, target->counterSkill) && caught.size() <= 1)
        result.counterDamage = target->drawBattleForecast(war.forecastSide(active, target, false), target->counterSkill,
                                                          active, nullptr, true, forecastY);
    return result;
}

// Face row 1 for a unit about to defeat its opponent, 2 for one about to
// fall; -1 lets the window choose by HP.
void drawInfoWindows(const CWar& war, const Forecast& forecast) {
    const WarPhase phase = war.currentPhase();
    CChara* active = war.activeUnit;
    CChara* target = war.targetUnit;
    const bool heal = skillIs(war.currentSkill, "Heal");
    if (active && phase != WarPhase::UnitDetail && cellVisible(war, active->tileX(), active->tileY())) {
        int face = -1;
        // Defeating the target is tested first, so it wins when both would fall: 30 damage against
        // 30 HP gives the attacker face 1 whatever the counter does.
        if (target) face = forecast.damage >= target->hp ? 1 : forecast.counterDamage >= active->hp ? 2 : -1;
        // The healed amount sits in damage, so a heal of 40 on a unit with 30 HP would otherwise
        // look like a defeat.
        if (heal) face = -1;
        showInfoWindow(*active, active->side != 1, face, true, -1);
    }
    // updateAiSelect already sets targetUnit before the unit walks, so the two AI phases are left
    // out to keep the target's window closed until the attack. A unit aiming at itself gets one
    // window, not two.
    if (target && active && target != active && phase != WarPhase::AiSelect && phase != WarPhase::AiAct &&
        phase != WarPhase::UnitDetail && cellVisible(war, target->tileX(), target->tileY())) {
        int face = forecast.damage >= target->hp ? 2 : forecast.counterDamage >= active->hp ? 1 : -1;
        // A heal that covers all the missing HP counts as a success: at 30 of 50 HP, 20 or more
        // gives face 1.
        if (heal && forecast.damage >= target->maxHp() - target->hp) face = 1;
        showInfoWindow(*target, war.forecastSide(active, target, false), face, true, -1);
    }
}

void drawTerrainPanel(const CWar& war, const MouseCell& mouse) {
    const CMap& map = war.grid();
    // The mouse may lie outside the map, and the lookups below need a cell within it.
    if (mouse.x < 0 || mouse.y < 0 || mouse.x >= map.width || mouse.y >= map.height) return;
    if (war.hasDarkOption() && (!mouse.onGrid || !cellVisible(war, mouse.x, mouse.y))) return;
    war.terrainPanel.draw(0, -2, 1.0f, 0.0f, false);
    text(map.cellName(mouse.x, mouse.y), "warTerrainName", 12, 32, Left);
    text(textById(28), "warTerrainLabel", 11, 67, Left);
    text(textById(29), "warTerrainLabel", 85, 67, Left);
    text(textById(30), "warTerrainLabel", 159, 67, Left);
    // One-digit numbers sit 4 pixels further right.
    auto number = [](int value, float x) {
        text(Zorel::String("%d", value), "warTerrainNum", value < 10 ? x + 4 : x, 65, Left);
    };
    number(map.defenceAt(mouse.x, mouse.y), 48);
    number(map.healAt(mouse.x, mouse.y), 122);
    int cost = map.stepCost(mouse.x, mouse.y);
    // A step cost of 99 or more is shown as dashes instead of a number.
    if (cost >= 99)
        text("--", "warTerrainNum", 204, 64, Centre);
    else
        number(cost, 196);
}

void drawTurnDisplay(const CWar& war) {
    static const char* const sideNames[3] = {"PlayerTurn", "EnemyTurn", "NPCTurn"};
    war.turnPlate.draw(1030, -5, 1.0f, 0.0f, false);
    // side indexes the three names, so any other value draws the plate without a label.
    if (war.side >= 0 && war.side < 3) text(sideNames[war.side], "warTurnLabel", 1126, 38, Left);
    text(Zorel::String("%d", war.turn), "warTurnNum", war.turn >= 10 ? 1250 : 1248, 34, Centre);
}

// The label flies in from the left, drifts 32 pixels right while the plate
// swells, and flies out to the right while the plate grows and fades.
void drawTurnBanner(const CWar& war) {
    const Screen screen = screenSize();
    const int t = war.phaseTimer;
    // Keeps the index within the three plates and labels whatever side holds.
    const int s = std::clamp(war.side, 0, 2);
    const Zorel::Sprite& plate = war.turnBannerPlates[static_cast<size_t>(s)];
    const Zorel::Sprite& label = war.turnBannerLabels[static_cast<size_t>(s)];
    const int cx = screen.w / 2, cy = screen.h / 2;

    // The dark veil rises by 8 a frame from 0 at t = 128 to 128 at t = 112, holds, and falls again
    // from t = 15. Outside t = 16 to 111 the veil is all that is drawn.
    platform::SetBlendMode(17, t >= 112 ? 8 * (128 - t) : t < 16 ? 8 * t : 128);
    Zorel::drawBox(0, 0, screen.w, screen.h, Zorel::Black, true, false);
    if (t >= 96 && t <= 111) {
        // n runs from 1 to 16. At 16 the plate has reached 0.666 and the label cx - 16, just where
        // the drift takes over.
        int n = 112 - t;
        platform::SetBlendMode(18, 8 * n);
        plate.drawRota(cx, cy, 0.5f + Zorel::easeOutCubic(static_cast<float>(n), 16, 0, 0.166f), 0.0f, false);
        platform::SetBlendMode(18, 255);
        label.drawRota(cx - 1296 + static_cast<int>(Zorel::easeOutCubic(static_cast<float>(n), 16, 0, 1280)), cy, 1.0f,
                       0.0f, false);
    } else if (t >= 32 && t <= 95) {
        platform::SetBlendMode(18, 128);
        // The drift joins the two flights without a jump: at t = 32 the plate stands at 0.666 + 64
        // * 0.0005 = 0.698 and the label at cx - 16 + 32 = cx + 16, the starting values of the
        // flight out. A change to one stage's numbers needs the same change in its neighbour.
        plate.drawRota(cx, cy, static_cast<float>(0.666 + (96 - t) * 0.0005), 0.0f, false);
        platform::SetBlendMode(18, 255);
        label.drawRota(cx - 16 + (96 - t) / 2, cy, 1.0f, 0.0f, false);
    } else if (t >= 16 && t <= 31) {
        int n = 32 - t;
        // The plate's opacity falls from 120 at t = 31 to 0 at t = 16, so it is gone when the
        // flight ends.
        platform::SetBlendMode(18, 8 * t - 128);
        plate.drawRota(cx, cy, 0.698f + Zorel::easeInCubic(static_cast<float>(n), 16, 0, 0.4f), 0.0f, false);
        platform::SetBlendMode(18, 255);
        label.drawRota(cx + 16 + static_cast<int>(Zorel::easeInCubic(static_cast<float>(n), 16, 0, 1280)), cy, 1.0f,
                       0.0f, false);
    }
    normalBlend();
}

void drawTroopPanel(CWar& war) { showTroopPanel(war); }

// The screen behind the detail screen blurs in over ten frames and then
// stays as a blurred still; it is captured once, on the first frame.
void drawDetailBackdrop(CWar& war) {
    const Screen screen = screenSize();
    // Frames since the phase began. The capture depends on this being 1 once, as the later frames
    // only reuse what it stored.
    const int f = war.frameCount - war.phaseFrame;
    if (f == 1) {
        Zorel::Sprite capture(screen.w, screen.h, false);
        // The copy reads the current draw target, so the game's frame has to be selected first.
        selectScreenTarget();
        platform::CopyDrawTargetToGraph(0, 0, screen.w, screen.h, capture.getHandle());
        // Target 1 keeps a sharp copy at a quarter of the size for the blur-in; target 0 gets the
        // finished full-size blur for the frames after it.
        platform::ApplyGraphFilterCopy(capture.getHandle(), war.renderTargets[1].getHandle(),
                                       platform::Filter::Downscale, 4);
        platform::ApplyGraphFilterCopy(capture.getHandle(), war.renderTargets[0].getHandle(), platform::Filter::Gauss,
                                       16, 1200);
    }
    if (f >= 1 && f <= 10) {
        selectScreenTarget();
        // Each frame blurs the sharp small copy anew into target 2, so the blur does not pile up:
        // strength 15 on the first frame, 150 on the tenth. Drawing at scale 4 brings it back to
        // screen size.
        platform::ApplyGraphFilterCopy(war.renderTargets[1].getHandle(), war.renderTargets[2].getHandle(),
                                       platform::Filter::Gauss, 8, std::min(15 * f, 150));
        war.renderTargets[2].drawRota(screen.w / 2, screen.h / 2, 4.0f, 0.0f, false);
    } else if (f > 10) {
        war.renderTargets[0].draw(0, 0, 1.0f, 0.0f, false);
    }
    // Drawn last, since the backdrop fills the screen and would cover it.
    if (war.activeUnit) showDetailScreen(*war.activeUnit);
}

// The title card rolls in from the left while the map blurs, the win and
// lose conditions fade in one after another, a click shows the extra
// condition, and the next click rolls the card out while the map sharpens.
void drawOpeningCard(CWar& war) {
    const int t = war.phaseTimer;
    const int step = war.openingStep;
    // Frames left of the card's roll. Step 0 keeps the last 128 frames for the texts, so the roll
    // runs from t = 158 down to 128. Over those 30 frames n goes from 0 to 30 and e from 0 to 1;
    // step 2 does the same from t = 30 to 0.
    const int r = step == 0 ? std::max(0, t - 128) : t;
    const int n = 30 - r;
    const float e = Zorel::easeOutCubic(static_cast<float>(n), 30, 0, 1);

    selectScreenTarget();
    // The strength climbs to 40 * 30 = 1200 with the roll, holds there while the extra condition
    // shows, and falls back to 0 with the timer.
    int strength = step == 0 ? 40 * n : step == 1 ? 1200 : 40 * t;
    // The filter rewrites target 0 itself, so the map must be drawn into it afresh before each
    // call or the blur would build up.
    platform::ApplyGraphFilter(war.renderTargets[0].getHandle(), platform::Filter::Gauss, 16, strength);
    war.renderTargets[0].draw(0, 0, 1.0f, 0.0f, false);

    auto condition = [&](const Zorel::String& s, float y, float squeeze) {
        drawText(s, "warTitleCondition", 640, y, Centre, 0, -1, false, squeeze, false);
    };
    if (step == 0) {
        // The card travels from x = -500 to 640 and turns once, from 45 to 405 degrees, which is
        // its resting tilt.
        war.titleCard.drawRotaF(1140 * e - 500, 360, 1.0f, radians(360 * e + 45), false);
        if (t < 128) {
            // The conditions of the difficulty being played show at full opacity, the other set at
            // 96. Texts 0 and 2 belong to difficulty 0, texts 1 and 3 to difficulty 1.
            const int a1 = war.difficulty() == 0 ? 255 : 96;
            const int a2 = war.difficulty() == 1 ? 255 : 96;
            // Each fadeInAt must come right before the draw it is meant for, as it sets that
            // draw's opacity. The thresholds give the order: the win heading at 128, its texts at
            // 112, the lose heading at 32, its texts at 16, fully shown just as t reaches 0.
            float o = war.fadeInAt(128, 255);
            war.conditionHeadings[0].drawRotaF(640, 160 + o, 1.0f, 0.0f, false);
            o = war.fadeInAt(112, a1);
            text(textById(1), "warTitleConditionRank", 640, 200 + o, Centre);
            condition(war.conditionTexts[0], 230 + o, 0);
            o = war.fadeInAt(112, a2);
            text(textById(2), "warTitleConditionRank", 640, 268 + o, Centre);
            condition(war.conditionTexts[1], 298 + o, 0);
            o = war.fadeInAt(32, 255);
            war.conditionHeadings[1].drawRotaF(640, 392 + o, 1.0f, 0.0f, false);
            o = war.fadeInAt(16, a1);
            text(textById(1), "warTitleConditionRank", 640, 432 + o, Centre);
            condition(war.conditionTexts[2], 462 + o, 680);
            o = war.fadeInAt(16, a2);
            text(textById(2), "warTitleConditionRank", 640, 500 + o, Centre);
            condition(war.conditionTexts[3], 530 + o, 540);
            normalBlend();
        }
    } else if (step == 1) {
        // The same place and angle at which step 0 ends and step 2 begins, so the card does not
        // jump between steps.
        war.titleCard.drawRota(640, 360, 1.0f, radians(405), false);
        if (t < 32) {
            float o = war.fadeInAt(32, 255);
            war.conditionHeadings[2].drawRotaF(640, 328 + o, 1.0f, 0.0f, false);
            o = war.fadeInAt(16, 255);
            condition(war.conditionTexts[4], 370 + o, 0);
            normalBlend();
        }
    } else if (step == 2) {
        war.titleCard.drawRotaF(640 + 1140 * e, 360, 1.0f, radians(360 * e + 405), false);
    }
}

void drawClosingOverlays(const CWar& war) {
    const Screen screen = screenSize();
    auto box = [&](const Zorel::Color& colour) { Zorel::drawBox(0, 0, screen.w, screen.h, colour, true, false); };
    const int t = war.phaseTimer;
    const bool lastChapter = war.scenarioId() == victoryScenario;

    // The black thins by 8 for each frame the timer loses.
    if (war.afterBattleTimer > 0) {
        platform::SetBlendMode(17, 8 * war.afterBattleTimer);
        box(Zorel::Black);
        normalBlend();
    }
    // The white deepens as the timer runs down: from the 16 that updateVictory sets, opacity goes
    // from 127 to 247. The last chapter is already white by then and stays so. The return keeps
    // the victory and defeat pictures from being drawn over it.
    if (war.warEndTimer > 0) {
        platform::SetBlendMode(17, lastChapter ? 255 : 255 - 8 * war.warEndTimer);
        box(Zorel::White);
        normalBlend();
        return;
    }
    if (war.currentPhase() == WarPhase::Victory) {
        if (lastChapter) {
            platform::SetBlendMode(17, 2 * (128 - t));
            box(Zorel::White);
            normalBlend();
        } else {
            // The map darkens by 4 a frame to 128 at t = 88, before the first letter appears at t
            // = 95.
            if (t < 120) {
                platform::SetBlendMode(17, 4 * std::min(120 - t, 32));
                box(Zorel::Black);
                normalBlend();
            }
            // The four letters drop in one after another, 16 frames apart.
            for (int k = 0; k < 4; ++k) {
                int h = 96 - 16 * k;
                if (t >= h) continue;
                // Over 16 frames e goes to 1, which shrinks the letter from nearly four times its
                // size to its own while it turns opaque. The fourth starts below t = 48 and rests
                // at t = 32.
                float e = Zorel::easeOutCubic(static_cast<float>(std::min(h - t, 16)), 16, 0, 1);
                platform::SetBlendMode(17, static_cast<int>(255 * e));
                war.winLetters[static_cast<size_t>(k)].drawRota(496 + 96 * k, 320, 4 - 3 * e, 0.0f, false);
                normalBlend();
            }
            // updateVictory picks mvpUnit at frame 63, well before this line fades in; it stays
            // null when no party unit has a kill, and the other text is shown.
            if (t < 16) {
                platform::SetBlendMode(17, 16 * (16 - t));
                Zorel::String line =
                    war.mvpUnit ? Zorel::String("MVP %s", war.mvpUnit->name().c_str()) : Zorel::String("MVP 無し");
                text(line, "warClearMVP", static_cast<float>(screen.w / 2), 380, Centre);
                normalBlend();
            }
        }
    }
    // Over the last 64 frames the mask's threshold falls from 252 to 0, which carries the
    // transition from one end to the other.
    if (war.currentPhase() == WarPhase::Defeat && t < 64)
        platform::DrawGraphWithBlendMask(0, 0, war.transitionPicture, 0, war.transitionMask, 4 * t, 255);
}

}  // namespace WarDraw
