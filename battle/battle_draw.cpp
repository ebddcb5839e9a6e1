// Drawing the fight: the side view composed off screen, then the overlay of
// unit windows, wipes, flash, fade and cut-ins above the effects.
#include <algorithm>
#include <cmath>

#include "battle/battle.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "engine/easing.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "units/battler.h"
#include "units/chara.h"

namespace {

// The fight is laid out on the logical screen whatever the window's size.
constexpr int screenW = 1280;
constexpr int screenH = 720;
constexpr int centreX = screenW / 2;
constexpr int couplingCounterText = 20;

// Both curves span 16 frames and go from 0 to 1. Callers turn a falling timer into elapsed frames
// first, as in 128 - T.
float easeOut(float t) { return Zorel::easeOutCubic(t, 16.0f, 0.0f, 1.0f); }
float easeIn(float t) { return Zorel::easeInCubic(t, 16.0f, 0.0f, 1.0f); }

// Without a game environment, or while its screen picture is empty, drawing goes straight to the
// back buffer.
void selectScreen() {
    platform::SelectDrawTarget(gameEnv && !gameEnv->screen.empty() ? gameEnv->screen.getHandle()
                                                                   : platform::kBackBuffer);
}

void wholeScreenClip() { Zorel::setDrawArea(0, 0, screenW, screenH); }

}  // namespace

// Composes the scene on the stage picture first, then puts that picture on the screen, so one
// shake offset moves backdrop, floor and fighters together. A quick fight has no side view; its
// skill plate comes from drawOverlay instead.
void CBattle::draw() {
    if (sequenceFrames == 0 || quick) return;
    Zorel::setDrawTarget(stage);
    platform::ClearDrawTarget();
    platform::DrawRect(0, 0, screenW, screenH, Zorel::Black.colour, 1);

    // The opening pan slows down over 60 frames: e is 0 at frame 0, 0.875 at frame 30 and stays 1
    // from frame 60. Meanwhile the backdrop slides 640 pixels left and the floor centres move 320
    // right.
    double t = std::min(totalFrames, 60) / 60.0 - 1.0;
    float e = static_cast<float>(t * t * t + 1.0);
    backgroundBase.drawF(-640.0f * e, 0.0f, 1.0f, 0.0f, false);
    backgroundBase.drawF(1276.0f - 640.0f * e, 0.0f, 1.0f, 0.0f, false);
    for (float centre : {320.0f * e - 1408.0f, 320.0f * e + 640.0f, 320.0f * e + 2688.0f})
        Zorel::drawFloorQuad(background.getHandle(), centre, 200.0f, 640.0f, 1024.0f);

    // Only "horizon" 1..3 name a picture; anything else draws none.
    int h = war ? war->horizon() : 0;
    if (h >= 1 && h <= 3) horizons[static_cast<size_t>(h - 1)].draw(0, 0, 1.0f, 0.0f, false);

    // Later fighters cover earlier ones: the target lies at the back, the supporting slots 2 to 4
    // come next, and the striker is drawn last, in front of them.
    for (int slot : {1 - attackerIndex, 2, 3, 4, attackerIndex}) {
        CChara* unit = fighters[static_cast<size_t>(slot)];
        if (unit && unit->battler) unit->battler->draw();
    }
    // A second pass keeps the state icons above all fighters. Strength and size both follow the
    // timer: 40 gives blend 240 and a scale of about 1, 20 gives 120 and about 0.83.
    for (CChara* unit : fighters) {
        if (!unit || !unit->battler || unit->battler->stateIconTimer <= 0) continue;
        int timer = unit->battler->stateIconTimer;
        Zorel::setDrawBlend(17, 6 * timer);
        unit->battler->stateIcon.drawRotaF(unit->battler->x, unit->battler->y,
                                           static_cast<float>(timer / 120.0 + 0.666), 0.0f, false);
        Zorel::setDrawBlend(17, 255);
    }

    // The target has to change before the next line, because the stage cannot be drawn while it is
    // itself being drawn to. The skill plate follows the stage, so it stays still when the scene
    // shakes.
    selectScreen();
    stage.drawRotaF(screenW / 2.0f + shake.x, screenH / 2.0f + shake.y, 1.0f, 0.0f, false);
    drawSkillPlate(182, 168);
    wholeScreenClip();
    Zorel::setDrawBlend(0, 0);
}

void CBattle::drawSkillPlate(int plateY, int textY) {
    if (sequenceFrames < 60) return;
    if (phase == static_cast<int>(ExchangePhase::Opening) || phase == static_cast<int>(ExchangePhase::Approach)) return;
    Zorel::String name = skill != -1 ? getSkillName(skill) : Zorel::String();
    // A plain blow without partner or coupling counter gets no plate. With a partner in slot 2 but
    // no skill, the plate appears without a name; a unit in slot 3 replaces even a skill's name
    // with the coupling-counter text.
    if (name.empty() && !fighters[2] && !fighters[3]) return;
    skillBanner.drawRota(screenW / 2, plateY, 1.0f, 0.0f, false);
    Zorel::String text = fighters[3] ? textById(couplingCounterText) : name;
    drawText(text, "warSkill", static_cast<float>(screenW / 2), static_cast<float>(textY), 1, 0, -1, false, -1.0f,
             false);
}

int CBattle::shownHp(int slot) const {
    CChara* unit = slot == 0 || slot == 1 ? fighters[static_cast<size_t>(slot)] : nullptr;
    if (!unit) return 0;
    int hp = unit->hp;
    // unit->hp already lacks the damage, so part of it is added back. With 30 HP left after 20
    // damage, waitTimer 60 shows 50, 45 shows 40, and 30 or less shows the true 30.
    if (slot == 1 - attackerIndex && phase == static_cast<int>(ExchangePhase::Aftermath) && waitTimer > 30)
        hp += static_cast<int>((waitTimer - 30) / 30.0 * damage);
    return hp;
}

void CBattle::drawOverlay() {
    if (sequenceFrames == 0) return;
    if (quick) {
        drawSkillPlate(62, 48);
    } else {
        for (int i = 0; i < 2; ++i) {
            CChara* unit = fighters[static_cast<size_t>(i)];
            if (!unit) continue;
            unit->drawInfoWindow({.leftSide = i == 0, .faceExpression = -1, .showFace = true, .hpShown = shownHp(i)});
            CChara* opponent = fighters[static_cast<size_t>(1 - i)];
            CChara* assistant = i == 0 ? fighters[4] : nullptr;
            if (i == attackerIndex) {
                unit->drawBattleForecast(i == 0, skill, opponent, assistant, isCounter, 24);
            } else {
                CChara* s = striker();
                // The unit being struck gets a forecast only if it could answer: it is able to
                // counter, and its counterSkill reaches the striker's tile.
                bool answers =
                    s && !unit->cannotCounter() && unit->canReachTile(s->tileX(), s->tileY(), true, unit->counterSkill);
                if (answers) unit->drawBattleForecast(i == 0, counterSkill, opponent, assistant, !isCounter, 24);
            }
        }
        // The mask threshold rises by 8.5 a frame, from 0 to 246 at frame 29; at frame 30 it would
        // reach 255, and the wipe is no longer drawn.
        if (totalFrames < 30 && wipeMask != -1)
            platform::DrawGraphWithBlendMask(0, 0, black.getHandle(), 0, wipeMask, static_cast<int>(totalFrames * 8.5),
                                             255);
        if (sideShadow != -1) {
            // The shadow crosses from right to left as its timer falls: at 60 its left edge is at
            // 1280, just off the screen, and at 0 it is at -2020.
            if (phase == static_cast<int>(ExchangePhase::NextTarget))
                platform::DrawGraphAt(waitTimer * 55 - 2020, 0, sideShadow, 1);
            if (counterBannerTimer > 0) platform::DrawGraphAt(counterBannerTimer * 55 - 2020, 0, sideShadow, 1);
        }
        if (flashCount > 0) {
            Zorel::setDrawBlend(17, 32 * flashCount);
            Zorel::drawBox(0, 0, screenW, screenH, Zorel::White, true, false);
            Zorel::setDrawBlend(0, 0);
        }
        if (endTimer > 0) {
            // The fade deepens as endTimer runs down: 31 gives a blend of 7, 1 gives 247. At 0
            // nothing is drawn.
            Zorel::setDrawBlend(17, 255 - 8 * endTimer);
            Zorel::drawBox(0, 0, screenW, screenH, Zorel::Black, true, false);
            Zorel::setDrawBlend(0, 0);
        }
    }
    // This stands outside the quick branch on purpose of order: cut-ins cover the windows of a
    // full fight and also appear in a quick one.
    if (phase == static_cast<int>(ExchangePhase::Approach)) drawCutinLayer();
    wholeScreenClip();
    Zorel::setDrawBlend(0, 0);
}

void CBattle::drawCutinLayer() {
    switch (cutinType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6: {
        int passes = fighters[3] ? 3 : fighters[2] ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) drawCutinBand(pass);
        break;
    }
    case 4:
        drawCutinPanels();
        break;
    default:
        return;
    }
    Zorel::setDrawBlend(0, 0);
}

void CBattle::drawCutinBand(int) {
    int T = waitTimer;
    int s = (totalFrames * 128) % 2048;
    // T falls from start to 0. The strip opens over the first 16 frames and closes over the last
    // 16, so k is 0 at T 128, 1 from 112 down to 16, and 0 again at 0; type 5 starts at 370
    // instead.
    int start = cutinType == 5 ? 370 : 128;
    float k = 1.0f;
    if (T >= start - 16)
        k = easeOut(static_cast<float>(start - T));
    else if (T < 16)
        k = 1.0f - easeOut(static_cast<float>(16 - T));
    Zorel::drawBox(0, static_cast<int>(219 - 100 * k), screenW, static_cast<int>(221 + 100 * k), Zorel::White, true,
                   false);
    // The clip is one pixel smaller than the white box above and below, which leaves a thin white
    // edge around the strip. Two copies 2048 pixels apart keep the scrolling back picture without
    // a gap when s wraps.
    Zorel::setDrawArea(0, static_cast<int>(220 - 100 * k), screenW, static_cast<int>(220 + 100 * k));
    cutinBack.draw(s, 120, 1.0f, 0.0f, false);
    cutinBack.draw(s - 2048, 120, 1.0f, 0.0f, false);
    const Zorel::Sprite& p0 = cutinPictures[0];
    const Zorel::Sprite& p1 = cutinPictures[1];
    const float cx = static_cast<float>(centreX);
    if (cutinType == 5) {
        if (T >= 354) {
            p0.drawRotaF(cx * easeOut(static_cast<float>(370 - T)) - 96.0f, 220.0f, 1.0f, 0.0f, false);
        } else if (T >= 16) {
            int x = (354 - T) / 3 + 544;
            if (T >= 80) p0.drawRota(x, 220, 1.0f, 0.0f, false);
            // Picture 1 fades in over the still opaque picture 0, from 16 at T 95 to 240 at T 81.
            // Below 80 picture 0 is dropped, since picture 1 then covers for it.
            if (T >= 80 && T <= 95) Zorel::setDrawBlend(17, (96 - T) * 16);
            if (T <= 95) p1.drawRota(x, 220, 1.0f, 0.0f, false);
        } else {
            p1.drawRotaF(cx * easeIn(static_cast<float>(16 - T)) + 656.0f, 220.0f, 1.0f, 0.0f, false);
        }
    } else if (cutinType == 3 || cutinType == 6) {
        if (T >= 112)
            p0.drawRotaF(cx * easeOut(static_cast<float>(128 - T)) - 32.0f, 220.0f, 1.0f, 0.0f, false);
        else if (T >= 16)
            p0.drawRota((112 - T) / 3 + 608, 220, 1.0f, 0.0f, false);
        else
            p0.drawRotaF(cx * easeIn(static_cast<float>(16 - T)) + 672.0f, 220.0f, 1.0f, 0.0f, false);
    } else {
        if (T >= 112) {
            p0.drawRotaF(cx * easeOut(static_cast<float>(128 - T)) - 32.0f, 220.0f, 1.0f, 0.0f, false);
        } else if (T >= 16) {
            int x = (112 - T) / 3 + 608;
            if (T >= 80) p0.drawRota(x, 220, 1.0f, 0.0f, false);
            if (T >= 80 && T <= 95) Zorel::setDrawBlend(17, (96 - T) * 16);
            if (T <= 95) p1.drawRota(x, 220, 1.0f, 0.0f, false);
        } else {
            p1.drawRotaF(cx * easeIn(static_cast<float>(16 - T)) + 672.0f, 220.0f, 1.0f, 0.0f, false);
        }
    }
    wholeScreenClip();
}

void CBattle::drawCutinPanels() {
    int n = fighters[3] ? 3 : fighters[2] ? 2 : 1;
    int s = (totalFrames * 128) % 2048;
    const float cx = static_cast<float>(centreX);
    for (int i = 0; i < n; ++i) {
        // Panels start 32 frames apart, the top one first. With three of them, waitTimer 127 gives
        // 63, 95 and 127, so the last has just entered while the first is halfway, and the last
        // ends at waitTimer 0.
        int Ti = waitTimer + 32 - 32 * n + 32 * i;
        if (Ti < 0 || Ti > 127) continue;
        int yi = 160 + 220 * i;
        float k = 1.0f;
        if (Ti >= 112)
            k = easeOut(static_cast<float>(128 - Ti));
        else if (Ti < 16)
            k = 1.0f - easeOut(static_cast<float>(16 - Ti));
        Zorel::drawBox(0, static_cast<int>(159 - 100 * k + 220 * i), screenW, static_cast<int>(161 + 100 * k + 220 * i),
                       Zorel::White, true, false);
        Zorel::setDrawArea(0, static_cast<int>(160 - 100 * k + 220 * i), screenW,
                           static_cast<int>(160 + 100 * k + 220 * i));
        bool even = i % 2 == 0;
        cutinBack.draw(s, yi - 100, 1.0f, 0.0f, false);
        if (even) {
            cutinBack.draw(s, yi - 100, 1.0f, 0.0f, false);
            cutinBack.draw(s - 2048, yi - 100, 1.0f, 0.0f, false);
        } else {
            cutinBack.draw(-s, yi - 100, 1.0f, 0.0f, false);
            cutinBack.draw(2048 - s, yi - 100, 1.0f, 0.0f, false);
        }
        // Even panels show picture 1; a single panel without a partner
        // shows whatever picture 1 holds from an earlier cut-in.
        const Zorel::Sprite& picture = even ? cutinPictures[1] : cutinPictures[0];
        float y = static_cast<float>(yi);
        if (Ti >= 112) {
            float slide = cx * easeOut(static_cast<float>(128 - Ti));
            // Odd panels mirror even ones about the screen's centre: each x becomes 1280 - x, so
            // -32 turns into 1312 and 608 into 672, and the picture enters from the right.
            picture.drawRotaF(even ? slide - 32.0f : 1312.0f - slide, y, 1.0f, 0.0f, false);
        } else if (Ti >= 16) {
            int off = (112 - Ti) / 3;
            picture.drawRota(even ? off + 608 : 672 - off, yi, 1.0f, 0.0f, false);
        } else {
            float slide = cx * easeIn(static_cast<float>(16 - Ti));
            picture.drawRotaF(even ? slide + 672.0f : 608.0f - slide, y, 1.0f, 0.0f, false);
        }
        // The clip must be lifted before the next panel, whose white box lies 220 pixels lower and
        // would otherwise be cut away.
        wholeScreenClip();
    }
}
