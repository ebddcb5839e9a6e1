// The unit detail screen: one unit over the whole screen with its status
// picture, info window, seven stats, weapon and armour, usable skills,
// awakening slots and the item-set buttons, and a window explaining the
// entry under the cursor. The panel of stats, items, skills and slots is
// drawn into CChara::screenCanvas only when something changed
// (`detailRedraw`); every frame blends the cached canvas.
#include <algorithm>
#include <cmath>

#include "database/item_icons.h"
#include "database/items.h"
#include "database/skills.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/item_window.h"
#include "units/party_stock.h"
#include "units/window_drawing.h"

using namespace UnitWindows;

namespace {

// Row index i picks the name, the value from shownStat and the statHelp entry alike, so all three
// must keep the same order.
constexpr int statRows = 7;
constexpr int firstStatusText = 21;  // StatusAtk .. StatusMove
// A bonus of this size or more shows as an infinity sign, in rows 0 and 2 only.
constexpr int infinityBonus = 99;
constexpr int enemyPlaceholderIcon = 4;

// clang-format off
const char* const statHelp[statRows] = {
    "物理による攻撃の強さを表します。この数値から相手の防御を引いたものが基本ダメージになります。",
    "物理による攻撃から身を守る強さを表します。相手の攻撃からこの数値を引いたものが基本ダメージになります。",
    "特殊による攻撃の強さを表します。この数値から相手の特殊防御を引いたものが基本ダメージになります。",
    "特殊による攻撃から身を守る強さを表します。相手の特殊攻撃からこの数値を引いたものが基本ダメージになります。",
    "クリティカルの出しやすさを表します。敵と戦闘を行う毎に、この数値の分だけ自分のEmotionが増加します。",
    "味方へ与える影響の強さを表します。カップリングアタックのダメージ計算に使われる他、他人に影響を及ぼす潜在能力の効果に影響します。",
    "どれだけ移動できるかを表します。この数値の分だけ移動できます。",
};
// clang-format on

Zorel::Color sideColour(int side) {
    // Sides 0 and 1 have their own colours; every other value falls through to the last one.
    if (side == 0) return Zorel::RGB(27, 155, 209);
    if (side == 1) return Zorel::RGB(209, 27, 154);
    return Zorel::RGB(154, 209, 27);
}

// Fade formulas may overshoot by a little: 16 * 16 gives 256, which becomes 255 here.
int opacity(int value) { return std::clamp(value, 0, 255); }

// Clamping the unit's count keeps every loop over k within slotsPerGroup, whatever awakeSlotCount
// returns, and a negative count draws nothing.
int slotsOf(const CChara& unit, int group) {
    return std::clamp(unit.awakeSlotCount(group), 0, static_cast<int>(AwakeSlots::slotsPerGroup));
}

// Each group sits 44 pixels lower and 7 further left, following the slant of the screen. Group 2,
// slot 1 starts at x = 1029 - 14 + 44 = 1059, y = 53 + 88 = 141. Drawing and hover tests share
// these two functions, so they move together.
int slotLeft(int g, int k) { return 1029 - 7 * g + 44 * k; }
int slotTop(int g) { return 53 + 44 * g; }

// Skill n sits in column n mod 2 of row n div 2, each row 7 pixels further left.
int skillIconX(int n) { return 697 + 288 * (n % 2) - 7 * (n / 2); }
int skillRowY(int n) { return 370 + 50 * (n / 2); }

// The rows slant 7 pixels left for each 40 down. drawHoverWindows repeats this geometry in its own
// numbers: its row runs from xv - 170 to xv + 78, the ends of the rule, so move both together.
void drawStatRows(const CChara& unit) {
    const Zorel::Color rule = Zorel::RGB(192, 192, 192);
    for (int i = 0; i < statRows; ++i) {
        const int xv = 918 - 7 * i, y = 51 + 40 * i;
        const CChara::StatWithBonus stat = unit.shownStat(i);
        text(textById(firstStatusText + i), "charaDetailStatus", xv - 163, y + 3);
        // The sign replaces both base and bonus. Units of side 1 are exempt and show the plain
        // numbers even at 99 or more.
        const bool infinite = (i == 0 || i == 2) && unit.side != 1 && stat.bonus >= infinityBonus;
        if (infinite) {
            text("∞", "charaDetailStatusNum", xv, y);
        } else {
            text(Zorel::String("%2d", stat.base), "charaDetailStatusNum", xv, y);
            // The format always prints a sign, so 5 shows as +5 and -3 as -3; a zero bonus is left
            // out.
            if (stat.bonus != 0) text(Zorel::String("%+d", stat.bonus), "charaDetailStatusSub", xv + 37, y + 4);
        }
        Zorel::drawLine(xv - 170, y + 25, xv + 78, y + 25, rule, 1, false);
    }
}

void drawEquipment(const CChara& unit) {
    const Zorel::Color rule = Zorel::RGB(192, 192, 192);
    unit.weapon.drawIcon(996, 234, false);
    textSqueezed(unit.weapon.displayName(), "charaDetailItem", 1050, 252, 192);
    Zorel::drawLine(998, 276, 1246, 276, rule, 1, false);
    unit.armor.drawIcon(989, 274, false);
    textSqueezed(unit.armor.displayName(), "charaDetailItem", 1043, 292, 192);
    Zorel::drawLine(991, 316, 1239, 316, rule, 1, false);
}

void drawSkills(const std::vector<int>& skills) {
    for (int n = 0; n < static_cast<int>(skills.size()); ++n) {
        const int q = n % 2, r = n / 2;
        menuSkillView().getIcon(skills[static_cast<size_t>(n)]).draw(skillIconX(n), skillRowY(n), 1.0f, 0.0f, false);
        textSqueezed(getSkillName(skills[static_cast<size_t>(n)]), "charaDetailSkill", 856 + 288 * q - 8 * r,
                     382 + 50 * r, 200);
    }
}

void drawSlots(const CChara& unit) {
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int k = 0; k < slotsOf(unit, g); ++k) {
            const int left = slotLeft(g, k), top = slotTop(g);
            Zorel::drawBox(left, top, left + 37, top + 37, Zorel::RGB(0, 0, 0), false, false);
            const ItemObject& item = unit.awakeSlots.at(g, k);
            if (item.isEmpty()) {
                // Side 0 gets a placeholder icon for the slot's own group; other sides get the
                // same icon in every group.
                getAwakeIcon(unit.side == 0 ? g : enemyPlaceholderIcon).draw(left + 1, top + 1, 1.0f, 0.0f, false);
                continue;
            }
            const bool usedUp = unit.slotUsedUp[static_cast<size_t>(g)][static_cast<size_t>(k)];
            if (usedUp) platform::SetDrawTint(128, 128, 128);
            item.drawIcon(left + 1, top + 1, unit.side == 1);
            // The tint stays in force for later draws, so it must go back to full white or the
            // following icons would be darkened too.
            if (usedUp) platform::SetDrawTint(255, 255, 255);
        }
    }
}

// The buttons are part of the cached panel, so a change of this setting shows only after the next
// redraw.
bool showsSetButtons(const CChara& unit) { return Zorel::gameServices().setting("useSet") != 0 && unit.side == 0; }

void drawSetButtons() {
    CChara::setButtonImages[0].drawRota(680, 666, 1.0f, 0.0f, false);
    CChara::setButtonImages[1].drawRota(968, 666, 1.0f, 0.0f, false);
    text("アイテムセット保存", "charaDetailSkill", 700, 656);
    text("アイテムセット読み込み", "charaDetailSkill", 988, 656);
}

void drawPanel(const CChara& unit, const std::vector<int>& skills) {
    drawStatRows(unit);
    drawEquipment(unit);
    drawSkills(skills);
    drawSlots(unit);
    if (showsSetButtons(unit)) drawSetButtons();
}

void drawNewMarks(const CChara& unit, const std::vector<int>& skills, int c) {
    // The marks pulse by 5 degrees a frame, a full cycle in 72 frames. They first appear at frame
    // 16, where the angle is 280 degrees and the opacity about 1, so they fade in rather than pop
    // up.
    const double angle = (5.0 * c + 200.0) * 3.14159265358979323846 / 180.0;
    Zorel::setDrawBlend(17, opacity(static_cast<int>(128 + 128 * std::sin(angle))));
    for (int n = 0; n < static_cast<int>(skills.size()); ++n) {
        // Only an exact match counts: at level 10 a skill of level 10 is marked and one of level 9
        // is not.
        if (getSkillLevel(skills[static_cast<size_t>(n)]) != unit.level) continue;
        CChara::newMarkImages[0].draw(673 + 288 * (n % 2) - 7 * (n / 2), 358 + 50 * (n / 2), 1.0f, 0.0f, false);
    }
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int k = 0; k < slotsOf(unit, g); ++k) {
            const ItemObject& item = unit.awakeSlots.at(g, k);
            // The empty test comes first so that itemData is not asked about an empty slot.
            if (item.isEmpty() || itemData(item.itemId).lv != unit.level) continue;
            CChara::newMarkImages[0].draw(1006 - 7 * g + 44 * k, 42 + 44 * g, 1.0f, 0.0f, false);
        }
    }
    // One mark covers the whole stock, however many of its items match the unit's level.
    const std::vector<ItemObject> stock = unit.personalAwakeItemsInStock();
    if (std::any_of(stock.begin(), stock.end(),
                    [&](const ItemObject& item) { return itemData(item.itemId).lv == unit.level; }))
        CChara::newMarkImages[1].draw(1134, 224, 1.0f, 0.0f, false);
    Zorel::setDrawBlend(0, 0);
}

void drawHoverWindows(CChara& unit, const std::vector<int>& skills, int screenHeight) {
    const int mx = mouseX(), my = mouseY();
    for (int n = 0; n < static_cast<int>(skills.size()); ++n) {
        const int left = skillIconX(n), top = skillRowY(n);
        if (!inside(mx, left, left + 256) || !insideHalfOpen(my, top, top + 37)) continue;
        const int skill = skills[static_cast<size_t>(n)];
        const int h = menuSkillView().detailWindowHeight(skill);
        // The window opens to the left of the icon and is pushed up to stay 16 pixels clear of the
        // bottom. With a screen height of 720 and a window of 300, its top is never below 404.
        menuSkillView().drawDetailWindow(skill, &unit, left - 270, std::min(top + 10, screenHeight - h - 16));
    }
    if (!unit.weapon.isEmpty() && inside(mx, 998, 1244) && inside(my, 245, 277))
        drawItemDetailWindow(818, 300, unit.weapon);
    if (!unit.armor.isEmpty() && inside(mx, 991, 1237) && inside(my, 285, 317))
        drawItemDetailWindow(811, 340, unit.armor);
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        for (int k = 0; k < slotsOf(unit, g); ++k) {
            const ItemObject& item = unit.awakeSlots.at(g, k);
            const int left = slotLeft(g, k), top = slotTop(g);
            if (item.isEmpty() || !inside(mx, left, left + 37) || !inside(my, top, top + 37)) continue;
            // The position depends on the group alone, so the window stays put while the cursor
            // moves along one row of slots.
            drawItemDetailWindow(846 - 7 * g, 120 + 44 * g, item);
        }
    }
    for (int i = 0; i < statRows; ++i) {
        if (!insideHalfOpen(mx, 748 - 7 * i, 996 - 7 * i) || !insideHalfOpen(my, 46 + 40 * i, 76 + 40 * i)) continue;
        // The window grows by 20 pixels per line of help: three lines give a height of 122.
        const int lines = measureText(statHelp[i], "windowDetail", 250);
        drawSubWindow(448 - 7 * i, 46 + 40 * i, 280, 20 * lines + 62);
        textSqueezed(textById(firstStatusText + i), "windowName", 460 - 7 * i, 66 + 40 * i, 250);
        textWrapped(statHelp[i], "windowFlavor", 460 - 7 * i, 102 + 40 * i, 250);
    }
}

}  // namespace

// Draws one frame from detailFrame, which it reads but does not advance. Layers go from back to
// front: side colour, picture, info window, background images, cached panel, then marks and the
// menu or hover windows.
void CChara::drawDetailScreen(bool showNew) {
    const int w = Zorel::getWindowWidth(), h = Zorel::getWindowHeight();
    const int c = detailFrame;

    Zorel::setDrawBlend(17, opacity(std::min(4 * c, 64)));
    Zorel::drawBox(0, 0, w, h, sideColour(side), true, false);
    Zorel::setDrawBlend(0, 0);

    const float u = static_cast<float>(std::min(c, 15)) / 15.0f;
    // Cubic ease-out over 15 frames: fast at first, then slowing. At frame 5, u is 1/3 and e about
    // 0.70, so the picture is near (409, 443) on its way from (620, 513) to (320, 413).
    const float e = 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
    statusPicture.drawRotaF(620.0f - 300.0f * e, 513.0f - 100.0f * e, 1.0f, 0.0f, false);

    drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = false, .hpShown = -1});

    // The three images fade in one after another: the first reaches 64 at frame 4, the second 128
    // at frame 12, the third full opacity at frame 28.
    Zorel::setDrawBlend(17, opacity(std::min(c, 4) * 16));
    detailImages[2].draw(418, 0, 1.0f, 0.0f, false);
    if (c >= 4) {
        Zorel::setDrawBlend(17, opacity(std::min(c - 4, 8) * 16));
        detailImages[1].draw(419, 0, 1.0f, 0.0f, false);
    }
    if (c >= 12) {
        Zorel::setDrawBlend(17, opacity(std::min(c - 12, 16) * 16));
        detailImages[0].draw(410, 0, 1.0f, 0.0f, false);
    }
    Zorel::setDrawBlend(0, 0);

    // This list is fetched every frame, but the icons in the canvas date from the last redraw.
    // Code that changes the skills must set detailRedraw, or marks and hover windows will no
    // longer match the icons.
    const std::vector<int> skills = usableSkills();
    // The blend was reset just above, so the panel enters the canvas unfaded and the fade is
    // applied once, when the canvas is blended. The target must return to the screen before that.
    if (detailRedraw) {
        Zorel::setDrawTarget(screenCanvas);
        platform::ClearDrawTarget();
        drawPanel(*this, skills);
        drawToScreen();
        detailRedraw = false;
    }
    // The panel is invisible up to frame 12, then gains 16 a frame and is full at frame 28.
    Zorel::setDrawBlend(17, c < 12 ? 0 : opacity(16 * (c - 12)));
    screenCanvas.draw(0, 0, 1.0f, 0.0f, false);
    Zorel::setDrawBlend(0, 0);

    if (showNew && c >= 16) drawNewMarks(*this, skills, c);
    CMenu& menu = warScene().warListMenu();
    // An open menu takes the place of the hover windows, so the two never overlap.
    if (menu.isOpen())
        menu.draw();
    else if (c >= 16)
        drawHoverWindows(*this, skills, h);
    Zorel::setDrawBlend(0, 0);
}
