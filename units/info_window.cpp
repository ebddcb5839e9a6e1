/*
 * Draws the status panel of one unit at the left or right end of the screen, followed by the small
 * windows that explain whatever the mouse is over. CChara::drawInfoWindow runs the whole sequence:
 * backdrop, face, numbers and gauges first, then the state icons, and the hover windows last so
 * that they cover the panel. Horizontal positions are mostly a left-hand and a right-hand number
 * picked by byEdge, plus a shift that is 0 with the face and -96 without it. The state row is laid
 * out once and serves both the drawing and the mouse test, so icons and hover areas cannot drift
 * apart.
 */
#include "units/info_window.h"

#include <cmath>
#include <numbers>

#include "database/database.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "platform/draw.h"
#include "shell/dialog.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/window_drawing.h"

using namespace UnitWindows;

namespace {

constexpr int firstAttributeText = 8;
constexpr int faceRowSize = 100;      // face slot = expression * 100 + face number
constexpr int smallStateIcons = 256;  // state icon slot = block * 128 + icon
constexpr int mediumStateIcons = 128;
constexpr int stateIconsPerBlock = 128;
constexpr int fullEmotion = 100;

// The x positions of the window, left-hand / right-hand.
int byEdge(bool left, int l, int r) { return left ? l : r; }

int stateNumber(int id, const char* column) { return gameDatabase().state.get(id, column); }

// The block argument is the first slot of a block (128 or 256), not a block number: icon 5 of the
// small set is slot 256 + 5 = 261. The range check keeps an icon number from running into the
// neighbouring block; medium icon 130 would otherwise land on slot 258, a small icon.
const Zorel::Sprite* stateIcon(int block, int icon) {
    if (icon < 0 || icon >= stateIconsPerBlock) return nullptr;
    return spriteAt(CChara::stateIcons, block + icon);
}

// The state row's icons: which slots show, and where.
struct StateRow {
    // Distance between icon centres in pixels; it shrinks below 32 when the running states would
    // overflow the row.
    float step = 32;
    int left = 0;
    int shownCount = 0;
    // State ids packed to the front in ascending order; only the first shownCount entries mean
    // anything.
    std::array<int, stateSlotCount> shownSlots{};
};

// Counts the running states to find the spacing, then collects the ids to show. Each id is visited
// once, so shownCount cannot pass the end of shownSlots.
StateRow layOutStates(const CChara& unit, bool left, int l) {
    StateRow row;
    int running = 0;
    for (const StateSlot& slot : unit.states)
        if (slot.turns > 0) ++running;
    const int width = byEdge(left, 140, 120);
    // Five running states on the left need 160 pixels but have 140, so the step becomes 28; four
    // fit in 128 and keep 32. On the right, with 120 pixels, four are already squeezed to a step
    // of 30.
    if (running > 0 && 32 * running > width) row.step = static_cast<float>(width) / static_cast<float>(running);
    row.left = byEdge(left, 326, 1048) + l;
    // "invincible" states keep their place in the spacing but are not shown.
    for (int id = 0; id < stateSlotCount; ++id) {
        if (unit.states[static_cast<size_t>(id)].turns <= 0 || stateNumber(id, "invincible") == 1) continue;
        row.shownSlots[static_cast<size_t>(row.shownCount++)] = id;
    }
    return row;
}

// Truncates only after multiplying, so the fraction of the step is not lost at each icon: with six
// states in 140 pixels the step is 23.33 and icon 5 sits at 116, where a step cut to 23 would give
// 115.
int iconCentreX(const StateRow& row, int k) { return row.left + static_cast<int>(static_cast<float>(k) * row.step); }

// Explains one state: icon, name, a value row whose meaning the state's "valuetext" column
// selects, and the wrapped message.
void drawStateWindow(const CChara& unit, int id, const AttributeNames& names, bool left, int l) {
    const StateSlot& slot = unit.states[static_cast<size_t>(id)];
    const Zorel::String message = gameDatabase().state.get(id, "message");
    const int lines = measureText(message, "windowDetail", 220);
    const int x = byEdge(left, 262, 960) + l;
    // The top moves up as the message grows while the bottom stays at 596: one line gives y 480
    // and height 116, three lines give y 440 and height 156.
    const int y = 500 - 20 * lines;
    drawSubWindow(x, y, 280, 20 * lines + 96);
    if (const Zorel::Sprite* icon = stateIcon(mediumStateIcons, stateNumber(id, "icon")))
        icon->drawRota(x + 29, y + 29, 1.0f, 0.0f, false);
    textSqueezed(gameDatabase().state.get(id, "name"), "windowName", x + 60, y + 20, 220);

    const TooltipOrigin origin{x, y};
    const int valueText = stateNumber(id, "valuetext");
    // Codes 0, 3, 4 and 5 show the remaining turns and then read slot.value as a plain number, an
    // attribute id, a unit id or not at all. Code 1 shows no turns and reads the value as an item
    // id.
    switch (valueText) {
    case 0:
    case 3:
    case 4:
    case 5:
        origin.drawLabel("ターン", 0);
        // A counter of exactly 99 is displayed as endless.
        origin.drawValue(slot.turns == 99 ? Zorel::String("∞") : Zorel::String("%d", slot.turns), 0, 3);
        // A value of 0 leaves the second column empty, label included.
        if (slot.value == 0) break;
        if (valueText == 0) {
            origin.drawLabel("効果値", 1);
            origin.drawNumber(slot.value);
        } else if (valueText == 3) {
            origin.drawLabel("属性", 1);
            origin.drawValue(attributeName(names, slot.value), 1, 2);
        } else if (valueText == 4) {
            origin.drawLabel("対象", 1);
            origin.drawValue(gameDatabase().chara.get(slot.value, "name"), 1, 2);
        }
        break;
    case 1:
        origin.drawLabel("アイテム", 0);
        // A temporary item without enchantments or the red flag, so displayName yields the bare
        // catalogue name.
        origin.drawValue(ItemObject(slot.value, 0, 0, 0, 0, false).displayName(), 0, 5);
        break;
    case 2:
        origin.drawLabel("表示値が異常です", 0);
        break;
    default:
        break;
    }
    textWrapped(message, "windowDetail", x + 12, y + 88, 250);
}

// Names the attribute and its two affinities. The fixed top 510 and height 86 end at 596, the same
// bottom edge as the state window.
void drawAttributeWindow(int attribute, const AttributeNames& names, bool left, int l) {
    drawSubWindow(byEdge(left, 230, 928) + l, 510, 280, 86);
    if (const Zorel::Sprite* icon = spriteAt(CChara::attributeIcons, attribute))
        icon->drawRota(byEdge(left, 259, 957) + l, 539, 1.0f, 0.0f, false);
    textSqueezed(attributeName(names, attribute) + "属性", "windowName", byEdge(left, 290, 988) + l, 530, 250);
    // Turns a table entry into text. The id is checked before it indexes the table, and both an id
    // out of range and an entry of -1 read "無し". For attribute 1 the tables give 4 as the
    // favourable and 2 as the unfavourable one.
    auto affinity = [&](const std::array<int, attributeKinds>& table) -> Zorel::String {
        if (attribute < 0 || attribute >= attributeKinds) return "無し";
        const int entry = table[static_cast<size_t>(attribute)];
        return entry == -1 ? Zorel::String("無し") : attributeName(names, entry) + "属性";
    };
    text("有利", "windowLabel", byEdge(left, 242, 940) + l, 571);
    text(affinity(attributeStrongAgainst), "windowValue", byEdge(left, 282, 980) + l, 571);
    text("不利", "windowLabel", byEdge(left, 342, 1040) + l, 571);
    text(affinity(attributeWeakAgainst), "windowValue", byEdge(left, 382, 1080) + l, 571);
}

// At fullEmotion or above, one image replaces both the normal image and the number. Below that the
// number has to appear tilted, so it is first written to a canvas and the canvas is then drawn
// rotated by an eighth of a turn.
void drawEmotion(int emotion, bool left, int l) {
    const int x = byEdge(left, 433, 751) + l;
    if (emotion >= fullEmotion) {
        CChara::emotionImages[1].draw(x, 600, 1.0f, 0.0f, false);
        return;
    }
    CChara::emotionImages[0].draw(x, 600, 1.0f, 0.0f, false);
    Zorel::setDrawTarget(CChara::emotionCanvas);
    // The canvas is shared by all units and reused on every call; without clearing, the new number
    // would be written over the last one.
    platform::ClearDrawTarget();
    drawText(Zorel::String("%2d", emotion), "charaWindowEmotionNum", emotion < 10 ? 94.0f : 97.0f, 68.0f, 1, 0, -1,
             false, -1, false);
    // The target must return to the screen before the canvas is drawn, or the canvas would be
    // drawn into itself and later drawing would land there too.
    drawToScreen();
    CChara::emotionCanvas.drawRota(byEdge(left, 478, 796) + l, 644, 1.0f, -std::numbers::pi_v<float> / 4, false);
}

}  // namespace

AttributeNames attributeNames() {
    AttributeNames names;
    for (int i = 0; i < attributeKinds; ++i) names[static_cast<size_t>(i)] = textById(firstAttributeText + i);
    return names;
}

// Returns a reference into names, so the array must outlive the result. The static empty string
// gives the out-of-range case something lasting to refer to.
const Zorel::String& attributeName(const AttributeNames& names, int id) {
    static const Zorel::String none;
    return id >= 0 && id < attributeKinds ? names[static_cast<size_t>(id)] : none;
}

void TooltipOrigin::drawLabel(const Zorel::String& s, int column) const {
    text(s, "windowLabel", x + 12 + 86 * column, y + 61);
}

// Columns are 86 pixels apart and a step adds 14: column 1, step 2 starts at x + 24 + 86 + 28 = x
// + 138.
void TooltipOrigin::drawValue(const Zorel::String& s, int column, int step) const {
    text(s, "windowValue", x + 24 + 86 * column + 14 * step, y + 61);
}

// The offset 152 is what drawValue gives for column 1, step 3: 24 + 86 + 42.
void TooltipOrigin::drawNumber(int value) const { text(Zorel::String("%d", value), "windowValue", x + 152, y + 61); }

void CChara::drawInfoWindow(InfoWindowOptions options) {
    const bool left = options.leftSide, showFace = options.showFace;
    const int faceExpression = options.faceExpression;
    int hpShown = options.hpShown;
    const int w = Zorel::getWindowWidth();
    const int maxHpValue = maxHp();
    // A negative hpShown asks for the unit's current HP; any other value is displayed as given, in
    // the number, the gauge and the choice of face.
    if (hpShown < 0) hpShown = hp;
    int expression = faceExpression;
    // An expression of -1 lets HP decide: 2 at half or less, otherwise 0. The half is rounded
    // down, so with a maximum of 25 the change comes at 12, not 13.
    if (expression == -1) expression = hpShown <= maxHpValue / 2 ? 2 : 0;
    const int l = showFace ? 0 : -96;

    // Without the face the backdrop moves left with the name and the gauges.
    infoWindowImages[left ? 0 : 1].draw(byEdge(left, 0, w - 600) + l, 575, 1.0f, 0.0f, false);
    if (showFace) {
        const int face = hasAltVoice() ? data().faceno2 : data().faceno;
        // Keeping the face number below 100 stops it reaching into the next expression's row;
        // expression 2 with face 7 is slot 207.
        if (expression >= 0 && expression <= 2 && face >= 0 && face < faceRowSize) {
            if (const Zorel::Sprite* picture = spriteAt(faceImages, expression * faceRowSize + face))
                picture->drawRota(left ? 96 : w - 96, 572, 1.0f, 0.0f, !left);
        }
    }

    textSqueezed(name(), "charaWindowName", byEdge(left, 120, 850) + l, 616, 140);
    text("HP", "charaWindowHeader", byEdge(left, 128, 858) + l, 659);
    text("MP", "charaWindowHeader", byEdge(left, 288, 1018) + l, 659);
    // The maximum, not the current HP, selects the wide or narrow layout, so the numbers do not
    // jump when HP drops from 100 to 99.
    if (maxHpValue >= 100) {
        text(Zorel::String("%3d", hpShown), "charaWindowLargeNum", byEdge(left, 162, 898) + l, 651);
        text(Zorel::String("/ %3d", maxHpValue), "charaWindowSmallNum", byEdge(left, 214, 946) + l, 657);
    } else {
        text(Zorel::String("%2d", hpShown), "charaWindowLargeNum", byEdge(left, 188, 924) + l, 651);
        text(Zorel::String("/ %2d", maxHpValue), "charaWindowSmallNum", byEdge(left, 224, 956) + l, 657);
    }
    text(Zorel::String("%2d", mp), "charaWindowLargeNum", byEdge(left, 346, 1080) + l, 651);
    text(Zorel::String("/ %2d", maxMp()), "charaWindowSmallNum", byEdge(left, 382, 1112) + l, 657);

    drawGauge(byEdge(left, 112, 842) + l, 676, hpShown, maxHpValue, 0, false);
    drawGauge(byEdge(left, 272, 1002) + l, 676, mp, maxMp(), 1, false);

    const int attributeId = attribute();
    if (const Zorel::Sprite* icon = spriteAt(attributeIcons, attributeId))
        icon->drawRota(byEdge(left, 290, 1010) + l, 630, 1.0f, 0.0f, false);
    drawEmotion(emotion, left, l);
    drawGauge(byEdge(left, 450, 720) + l, 600, emotion, fullEmotion, 2, false);

    const StateRow row = layOutStates(*this, left, l);
    for (int k = 0; k < row.shownCount; ++k) {
        const int id = row.shownSlots[static_cast<size_t>(k)];
        if (const Zorel::Sprite* icon = stateIcon(smallStateIcons, stateNumber(id, "icon")))
            icon->drawRota(iconCentreX(row, k), 630, 1.0f, 0.0f, false);
    }

    const AttributeNames names = attributeNames();
    const int mx = mouseX(), my = mouseY();
    const int hpLeft = byEdge(left, 106, 826);
    if (insideHalfOpen(mx, hpLeft, hpLeft + 160) && insideHalfOpen(my, 646, 694)) drawHpThresholdWindow(hpLeft + l);
    const int attributeLeft = byEdge(left, 274, 994);
    if (insideHalfOpen(mx, attributeLeft, attributeLeft + 32) && insideHalfOpen(my, 614, 646))
        drawAttributeWindow(attributeId, names, left, l);
    // Runs after all icons are drawn so that no icon covers the window. The half-open test takes
    // cx - 16 but not cx + 16, so icons 32 pixels apart touch without sharing a pixel.
    for (int k = 0; k < row.shownCount; ++k) {
        const int cx = iconCentreX(row, k);
        if (insideHalfOpen(mx, cx - 16, cx + 16) && insideHalfOpen(my, 614, 646))
            drawStateWindow(*this, row.shownSlots[static_cast<size_t>(k)], names, left, l);
    }
}

void CChara::drawHpThresholdWindow(int x) {
    const int maxHpValue = maxHp();
    drawSubWindow(x, 510, 212, 126);
    // A unit without HP to speak of reads 0 %.
    const int percent = maxHpValue > 0 ? hp * 100 / maxHpValue : 0;
    text(Zorel::String("現在残りＨＰ{}%", percent), "windowName", x + 12, 530);
    // Dividing first makes the rows exact multiples of one rounded quarter: a maximum of 50 gives
    // 12 and the rows 36, 24 and 12.
    const int quarter = maxHpValue / 4;
    const char* labels[3] = {"残りＨＰ75%", "残りＨＰ50%", "残りＨＰ25%"};
    for (int i = 0; i < 3; ++i) {
        text(labels[i], "windowLabel", x + 12, 571 + 20 * i);
        text(Zorel::String("{}", quarter * (3 - i)), "windowValue", x + 128, 571 + 20 * i);
    }
}
