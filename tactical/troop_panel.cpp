// The troop panel: an 800 x 480 window over the war map with a summary of the
// stage (title, area, unit counts, minimap, conditions) and a list of the
// visible units with their HP, MP and stats or their latent items. The list
// filters by side, sorts by any column either way, scrolls ten rows at a time
// and moves the camera to a clicked unit. The texts of every row are drawn
// once per opening into an 800 x 40 image.
#include <algorithm>

#include "database/sound_effects.h"
#include "database/database.h"
#include "database/items.h"
#include "database/text_table.h"
#include "engine/color.h"
#include "engine/easing.h"
#include "engine/game_services.h"
#include "engine/sound_playback.h"
#include "engine/text.h"
#include "platform/draw.h"
#include "shell/dialog.h"
#include "tactical/map.h"
#include "tactical/terrain.h"
#include "tactical/war.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/item_window.h"
#include "units/window_drawing.h"

namespace {

// The columns of the list: header index and sort column.
enum TroopColumn : int { Initial = 0, Name = 1, Hp = 2, Mp = 3, Atk = 4, Link = 9, Move = 10 };
constexpr int columnCount = 11;
// Headers for columns 4 to 10 come from consecutive text entries, so column 7 reads entry 21 + 7 -
// 4 = 24. Adding or moving a stat column breaks this mapping unless the text table follows.
constexpr int firstStatusText = 21;  // StatusAtk .. StatusMove: headers 4..10

// Indexes into troopButtons. The first three values also equal the side numbers used for
// CChara::side and troopSideFilter, so they cannot be renumbered on their own.
enum TroopButton : int {
    PlayerSide = 0,
    EnemySide = 1,
    ThirdSide = 2,
    LatentButton = 3,
    OrderButton = 4,
    ViewButton = 5
};

constexpr int visibleRows = 10;
constexpr int rowWidth = 800;
constexpr int rowHeight = 40;
// From this bonus up, drawRowTexts shows an infinity sign instead of the figures, but only for the
// first and third stat and not for units of side 1.
constexpr int infinityBonus = 99;

// True only in the update where the button goes down. Holding it does not repeat, so one press
// closes the panel once.
bool rightPushed() {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    return in.mouseButtons[1] && !in.prevMouseButtons[1];
}

// A unit's cell in the vision grid; outside the grid counts as unseen.
bool visible(const CWar& war, const CChara& unit) {
    // The division drops the fraction: pixel 130 lies in cell 2. It truncates toward zero, so -63
    // to -1 also land in cell 0, while -64 gives -1 and is refused below.
    const int x = unit.pixelX() / 64, y = unit.pixelY() / 64;
    if (x < 0 || y < 0 || x >= rangeGridSize || y >= rangeGridSize) return false;
    return war.visionGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0;
}

// The one test for whether a unit appears in the panel: the list, the row cache, the side counts
// and the minimap marks all go through it. The null check comes first because the later terms
// dereference the unit.
bool listable(const CWar& war, const CChara* unit) { return unit && !unit->isSummoned() && visible(war, *unit); }

Zorel::String headerLabel(int column) {
    if (column == Initial) return "初期";
    if (column == Name) return "名前";
    if (column == Hp) return "HP";
    if (column == Mp) return "MP";
    return textById(firstStatusText + column - Atk);
}

void rightText(const Zorel::String& text, const char* style, int x, int y) {
    drawText(text, style, static_cast<float>(x), static_cast<float>(y), 2, 0, -1, false, -1, false);
}

void centredText(const Zorel::String& text, const char* style, int x, int y, float width = -1) {
    drawText(text, style, static_cast<float>(x), static_cast<float>(y), 1, 0, -1, false, width, false);
}

// The texts of one row, drawn into its cached image.
void drawRowTexts(const CChara& unit) {
    UnitWindows::textSqueezed(unit.name(), "trooperCache", 44, 0, 96);
    // The current value ends at 172 and the smaller "/max" starts at 174, so the two stay joined
    // at the slash however many digits the value has. MP does the same at 238 and 240.
    rightText(Zorel::String("%d", unit.hp), "trooperCache", 172, 0);
    UnitWindows::text(Zorel::String("/%d", unit.maxHp()), "trooperSmallCache", 174, 4);
    rightText(Zorel::String("%d", unit.mp), "trooperCache", 238, 0);
    UnitWindows::text(Zorel::String("/%d", unit.maxMp()), "trooperSmallCache", 240, 4);
    // Stat i belongs to list column i + 4. Columns are 66 pixels apart, so stat 2 is placed at 316
    // + 132 = 448.
    for (int i = 0; i < 7; ++i) {
        const CChara::StatWithBonus stat = unit.shownStat(i);
        // The MOVE column sits 6 pixels left of the others' rule.
        const int x = 316 + 66 * i - (i == 6 ? 6 : 0);
        // The sign replaces both base and bonus. A unit of side 1 still shows its plain numbers
        // here, even with a bonus of 99 or more.
        if ((i == 0 || i == 2) && unit.side != 1 && stat.bonus >= infinityBonus) {
            centredText("∞", "trooperCache", 323 + 66 * i, 4);
            continue;
        }
        rightText(Zorel::String("%d", stat.base), "trooperCache", x, 0);
        // The format always prints a sign, giving "+5" or "-3"; a zero bonus is left out
        // altogether.
        if (stat.bonus != 0) UnitWindows::text(Zorel::String("%+d", stat.bonus), "trooperSmallCache", x + 2, 4);
    }
}

void drawLabel(Zorel::PushRect& area, const Zorel::String& text, bool highlighted) {
    centredText(text, highlighted ? "trooperSelect" : "trooper", area.x, area.y - 8);
}

}  // namespace

// Stat keys are base plus bonus, so rows sort by the effective value and not by the base figure
// alone. A null unit and the Initial and Name columns give 0; sortTroops does not ask for a key
// for those two columns.
int CWar::troopSortKey(CChara* unit, int column) const {
    if (!unit) return 0;
    switch (column) {
    case Hp:
        return unit->hp;
    case Mp:
        return unit->mp;
    case 4:
        return unit->atk() + unit->atkBonus();
    case 5:
        return unit->def() + unit->defBonus();
    case 6:
        return unit->matk() + unit->matkBonus();
    case 7:
        return unit->mdef() + unit->mdefBonus();
    case 8:
        return unit->luk() + unit->lukBonus();
    case Link:
        return unit->link() + unit->linkBonus();
    case Move:
        return unit->movePoints();
    default:
        return 0;
    }
}

// Names compare as unsigned bytes; a name that begins another comes first.
bool CWar::troopNameLess(CChara* first, CChara* second) const {
    const Zorel::String a = first->name(), b = second->name();
    auto less = [](const Zorel::String& x, const Zorel::String& y) {
        // The casts matter where char is signed: bytes from 0x80 up, as in Japanese text, would
        // otherwise compare as negative and sort ahead of ASCII.
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
            return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
        });
    };
    // Descending order swaps the operands instead of negating the result. Equal names then compare
    // false both ways, which std::sort requires of its comparator.
    return troopAscending ? less(a, b) : less(b, a);
}

// Refills the list in the order of `units`, or in reverse when descending, then fits the scroll
// bar to the new length. Any column sort is lost, so a caller that wants to keep one must call
// sortTroops afterwards.
void CWar::rebuildTroopList() {
    troopList.clear();
    auto take = [&](CChara* unit) {
        // The side is checked here because it indexes troopSideFilter, which has three entries.
        if (!listable(*this, unit) || unit->side < 0 || unit->side > 2) return;
        if (troopSideFilter[static_cast<size_t>(unit->side)]) troopList.push_back(unit);
    };
    if (troopAscending)
        std::for_each(units.begin(), units.end(), take);
    else
        std::for_each(units.rbegin(), units.rend(), take);
    // There is no scroll bar after the panel closes, since updateTroopPanel releases it.
    if (!troopScroll) return;
    const int size = static_cast<int>(troopList.size());
    troopScroll->total = size;
    if (troopScroll->position <= 0)
        troopScroll->position = 0;
    else
        troopScroll->position = std::max(0, std::min(troopScroll->position, size - visibleRows));
}

namespace {

// Sorts the list in place by the chosen column. Initial matches neither branch, so the order left
// by rebuildTroopList stands. Rows with equal keys may land in any order, because std::sort is not
// stable.
void sortTroops(CWar& war) {
    std::vector<CChara*>& list = war.troopList;
    const int column = war.troopSortColumn;
    if (column == Name) {
        std::sort(list.begin(), list.end(), [&](CChara* a, CChara* b) { return war.troopNameLess(a, b); });
    } else if (column >= Hp && column < columnCount) {
        std::sort(list.begin(), list.end(), [&](CChara* a, CChara* b) {
            const int ka = war.troopSortKey(a, column), kb = war.troopSortKey(b, column);
            // Both directions use a strict comparison; `<=` or `>=` would break std::sort on equal
            // keys.
            return war.troopAscending ? ka < kb : ka > kb;
        });
    }
}

}  // namespace

void CWar::openTroopPanel(int x, int y, int returnPhase) {
    // The hook is registered on the first opening only, otherwise each reopening would add another
    // copy. It captures `this` and outlives the panel, so it must cope with a closed panel, hence
    // its test of troopScroll.
    if (!troopHookInstalled) {
        // A deleted unit leaves the list and its cached row.
        unitDeletedHooks.push_back([this](CChara* unit) {
            troopList.erase(std::remove(troopList.begin(), troopList.end(), unit), troopList.end());
            troopRowCache.erase(unit);
            if (troopScroll) troopScroll->total = static_cast<int>(troopList.size());
        });
        troopHookInstalled = true;
    }
    troopOrigin = {x, y};
    troopReturnPhase = returnPhase;
    troopSideFilter = {true, true, true};
    troopAscending = true;
    troopLatentMode = false;
    troopListMode = false;
    troopSortColumn = Initial;
    // The bar starts with a total of 0 and must exist before the rebuild below, which gives it the
    // real length. The rebuild also reads the side filter and direction, so those are reset first.
    troopScroll = std::make_unique<CScroll>(x + 8, y + 32, 784, 416, 0, visibleRows);
    rebuildTroopList();

    // A PushRect is placed by its centre. The first two headers span x + 16 to 56 and x + 56 to
    // 158, and column 2, centred at 191, starts at 158, so the headers meet without gaps.
    troopHeaders[0] = Zorel::PushRect(x + 36, y + 24, 40, 24);
    troopHeaders[1] = Zorel::PushRect(x + 107, y + 24, 102, 24);
    for (int i = 2; i < columnCount; ++i)
        troopHeaders[static_cast<size_t>(i)] = Zorel::PushRect(x + 59 + 66 * i, y + 24, 66, 24);
    troopButtons[ViewButton] = Zorel::PushRect(x + 78, y + 456, 140, 24);
    for (int k = 0; k < 3; ++k)
        troopButtons[static_cast<size_t>(k)] = Zorel::PushRect(x + 392 + 48 * k, y + 456, 54, 24);
    troopButtons[OrderButton] = Zorel::PushRect(x + 582, y + 456, 140, 24);
    troopButtons[LatentButton] = Zorel::PushRect(x + 722, y + 456, 140, 24);
    // Centre 384 and width 736 cover x + 16 to x + 752. The row step of 60 + 40 k is repeated as
    // rowY in drawTroopPanel; change both together or clicks will miss the drawn rows.
    for (int k = 0; k < visibleRows; ++k)
        troopRows[static_cast<size_t>(k)] = Zorel::PushRect(x + 384, y + 60 + 40 * k, 736, 40);

    // Every listable unit gets an image whatever the side filter says, so switching filters needs
    // no redraw. Values that change while the panel is open do not reach these images until the
    // next opening.
    troopRowCache.clear();
    for (CChara* unit : units) {
        if (!listable(*this, unit)) continue;
        Zorel::Sprite row(rowWidth, rowHeight, true);
        Zorel::setDrawTarget(row);
        platform::ClearDrawTarget();
        drawRowTexts(*unit);
        troopRowCache[unit] = row;
    }
    // Ends the drawing into row images. Without it, later drawing would go on into the last row's
    // image.
    UnitWindows::drawToScreen();
}

// Handles one update: closing comes first and ends the call, then the view switch, and the rest
// runs only in list mode. Changes to sorting or filtering are applied to troopList before row
// clicks are looked up in it.
void CWar::updateTroopPanel() {
    if (rightPushed()) {
        Zorel::playSe(numberOf(SoundEffect::Cancel));
        setPhase(troopReturnPhase);
        // Releasing the bar makes the deletion hook and rebuildTroopList skip it until
        // openTroopPanel creates a new one.
        troopScroll.reset();
        return;
    }
    if (troopButtons[ViewButton].isClicked()) {
        // Switching views always returns to unit order, but the direction and the side filter are
        // kept.
        troopSortColumn = Initial;
        troopListMode = !troopListMode;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        rebuildTroopList();
    }
    if (!troopListMode) return;

    if (troopHeaders[Initial].isClicked()) {
        Zorel::playSe(numberOf(SoundEffect::Cur));
        troopSortColumn = Initial;
        // Sorting reorders the list in place, so the original order can only be recovered by
        // rebuilding it from `units`.
        rebuildTroopList();
    } else if (troopHeaders[Name].isClicked()) {
        Zorel::playSe(numberOf(SoundEffect::Cur));
        troopSortColumn = Name;
        // A repeated click on the name header sorts again in the same direction; the order button
        // is what reverses names.
        sortTroops(*this);
    } else {
        for (int i = Hp; i < columnCount; ++i) {
            if (!troopHeaders[static_cast<size_t>(i)].isClicked()) continue;
            Zorel::playSe(numberOf(SoundEffect::Cur));
            // Only a stat header clicked again reverses the order.
            if (troopSortColumn == i) troopAscending = !troopAscending;
            troopSortColumn = i;
            sortTroops(*this);
        }
    }
    if (troopButtons[OrderButton].isClicked()) {
        troopAscending = !troopAscending;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        // Both calls are needed: with the Initial column sortTroops does nothing, and the reversal
        // comes from the rebuild walking `units` backwards. For the other columns the sort sets
        // the order.
        rebuildTroopList();
        sortTroops(*this);
    }
    if (troopButtons[LatentButton].isClicked()) {
        troopLatentMode = !troopLatentMode;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        rebuildTroopList();
        sortTroops(*this);
    }
    for (int k = PlayerSide; k <= ThirdSide; ++k) {
        if (!troopButtons[static_cast<size_t>(k)].isClicked()) continue;
        troopSideFilter[static_cast<size_t>(k)] = !troopSideFilter[static_cast<size_t>(k)];
        // Changing a side drops the column sort, so the rebuilt list appears in unit order.
        troopSortColumn = Initial;
        Zorel::playSe(numberOf(SoundEffect::Cur));
        rebuildTroopList();
    }
    const int first = troopScroll ? troopScroll->position : 0;
    const int shown = std::min(visibleRows, static_cast<int>(troopList.size()));
    for (int k = 0; k < shown; ++k) {
        if (!troopRows[static_cast<size_t>(k)].isClicked()) continue;
        const size_t at = static_cast<size_t>(first + k);
        // `shown` ignores the scroll position, so a row can lie past the end. If a deletion leaves
        // 11 units at position 2, row 9 would be index 11 and is skipped.
        if (at >= troopList.size()) continue;
        const CChara* unit = troopList[at];
        camera.addMove(32, Zorel::easeOutCubic,
                       {{MoveChannel::X, static_cast<float>(unit->pixelX())},
                        {MoveChannel::Y, static_cast<float>(unit->pixelY())}});
    }
    // Runs after the row clicks, so they are resolved before this call's scrolling moves the list.
    if (troopScroll) troopScroll->update();
}

namespace {

// A latent item under the mouse: its id and where its window goes.
struct HoveredItem {
    // -1 means that no item is under the mouse; drawTroopPanel then opens no detail window.
    int itemId = -1;
    int x = 0;
    int y = 0;
};

void drawPortraitCut(const CChara& unit, int left, int rowY) {
    const Zorel::Sprite& frame = unit.walkFrames[0];
    // Cuts 32 by 32 pixels from the first walk frame, centred across and from 30 above its middle
    // to 2 below. A 96 x 96 frame is cut from (32, 18).
    frame.drawRect(left + 4, rowY - 16, frame.width / 2 - 16, frame.height / 2 - 30, 32, 32, 1.0f, 0.0f, false);
}

// The unit's latent items in a row, side by side without gaps.
void drawLatentItems(const CChara& unit, int left, int rowY, HoveredItem& hovered) {
    const int mx = UnitWindows::mouseX(), my = UnitWindows::mouseY();
    int n = 0;
    for (int g = 0; g < AwakeSlots::groupCount; ++g) {
        // The clamp keeps `s` within the slots a group really has, whatever count the unit
        // reports.
        const int count = std::clamp(unit.awakeSlotCount(g), 0, static_cast<int>(AwakeSlots::slotsPerGroup));
        for (int s = 0; s < count; ++s) {
            const ItemObject& item = unit.awakeSlots.at(g, s);
            if (item.isEmpty()) continue;
            // `n` advances only for items actually drawn, so empty slots leave no hole: the third
            // item sits at left + 116 whichever slot it came from.
            const int x = left + 40 + 38 * n++;
            item.drawIcon(x, rowY - 19, unit.side == 1);
            // The hover area is 35 pixels square while icons are 38 apart, so the areas never
            // overlap and at most one item matches.
            if (mx >= x && mx < x + 35 && my >= rowY - 19 && my < rowY + 16) hovered = {item.itemId, x, rowY + 28};
        }
    }
}

}  // namespace

void CWar::drawTroopPanel() {
    const int x = troopOrigin[0], y = troopOrigin[1];
    Zorel::drawNineSlice(subWindowFrame().cells.data(), x - 4, y - 4, 808, 488);
    subWindowFrame().backs[1].draw(x + 416, y + 224, 1.0f, 0.0f, false);
    drawLabel(troopButtons[ViewButton], "部隊表示切り替え", troopButtons[ViewButton].isHover());

    if (!troopListMode) {
        drawTroopSummary();
        return;
    }

    const char* sideLabels[3] = {"味方", "敵", "NPC"};
    for (int k = 0; k < 3; ++k) {
        Zorel::PushRect& button = troopButtons[static_cast<size_t>(k)];
        drawLabel(button, sideLabels[k], troopSideFilter[static_cast<size_t>(k)] || button.isHover());
    }
    drawLabel(troopButtons[OrderButton], "昇順降順切り替え", troopButtons[OrderButton].isHover());
    drawLabel(troopButtons[LatentButton], "潜在能力切り替え", troopButtons[LatentButton].isHover());

    if (!troopLatentMode) {
        Zorel::setDrawBlend(17, 16);
        // Shades every second column, 0 to 10, from the top of its header down to y + 436.
        for (int i = 0; i < columnCount; i += 2) {
            const Zorel::PushRect& header = troopHeaders[static_cast<size_t>(i)];
            Zorel::drawBox(header.x - header.w / 2, header.y - header.h / 2, header.x + header.w / 2, y + 436,
                           Zorel::RGB(0, 0, 0), true, false);
        }
        // Restores plain drawing; otherwise the rows and everything after them would keep the
        // blend used for the stripes.
        Zorel::setDrawBlend(0, 0);
    }

    const int first = troopScroll ? troopScroll->position : 0;
    // Counts only rows that exist from the scroll position on: 12 units at position 5 give 7 rows.
    // The outer max gives none when the list has shrunk below the position.
    const int shown = std::max(0, std::min(visibleRows, static_cast<int>(troopList.size()) - std::max(first, 0)));
    const int left = x + 16;
    for (int k = 0; k < shown; ++k) {
        CChara* unit = troopList[static_cast<size_t>(first + k)];
        const int rowY = y + 60 + 40 * k;
        // The tint colours the cached text as it is drawn, so one image per unit serves both the
        // normal and the hovered look.
        if (troopRows[static_cast<size_t>(k)].isHover())
            platform::SetDrawTint(224, 32, 32);
        else
            platform::SetDrawTint(32, 32, 32);
        if (!troopLatentMode) {
            // Looked up with find because a unit may have come into view after opening and have no
            // image. Such a row gets no text, whereas operator[] would insert an empty sprite.
            auto cached = troopRowCache.find(unit);
            if (cached != troopRowCache.end()) cached->second.draw(left, rowY - 8, 1.0f, 0.0f, false);
        }
    }
    // Must come before the second pass, or the portraits and item icons would take the text's
    // tint.
    platform::SetDrawTint(255, 255, 255);

    HoveredItem hovered;
    for (int k = 0; k < shown; ++k) {
        const CChara& unit = *troopList[static_cast<size_t>(first + k)];
        const int rowY = y + 60 + 40 * k;
        Zorel::drawLine(left, rowY + 16, left + 736, rowY + 16, Zorel::RGB(192, 192, 192), 1, false);
        drawPortraitCut(unit, left, rowY);
        if (troopLatentMode) drawLatentItems(unit, left, rowY, hovered);
    }
    // The window is drawn after the row loop so that lower rows cannot cover it. Its top is
    // limited to keep 16 pixels free below: in a 720 pixel high window, a 300 pixel box starts at
    // 404 at the lowest.
    if (hovered.itemId != -1) {
        const ItemObject item(hovered.itemId, 0, 0, 0, 0, false);
        const int h = itemDetailHeight(item);
        drawItemDetailWindow(hovered.x, std::min(hovered.y, Zorel::getWindowHeight() - h - 16), item);
    }

    if (!troopLatentMode) {
        for (int i = 0; i < columnCount; ++i) {
            Zorel::PushRect& header = troopHeaders[static_cast<size_t>(i)];
            const bool highlighted = troopSortColumn == i || header.isHover();
            centredText(headerLabel(i), highlighted ? "trooperSelect" : "trooper", header.x, header.y - 8, 56);
        }
    }
    if (troopScroll) troopScroll->draw();
}

void CWar::drawTroopSummary() {
    const int x = troopOrigin[0], y = troopOrigin[1];
    const int scenario = campaign().scenarioId();
    UnitWindows::text(Zorel::String("%s %s", gameDatabase().scenario.get(scenario, "name").c_str(),
                                    gameDatabase().scenario.get(scenario, "scenarioname").c_str()),
                      "troopTitle", x + 16, y + 16);
    UnitWindows::text(gameDatabase().scenario.get(scenario, "area"), "troopMain", x + 16, y + 48);

    std::array<int, 3> counts{};
    for (CChara* unit : units) {
        if (!listable(*this, unit)) continue;
        // Any side other than 0 and 1 counts as the third group, so the index stays in range even
        // for sides the list itself refuses.
        ++counts[static_cast<size_t>(unit->side == 0 ? 0 : unit->side == 1 ? 1 : 2)];
    }
    for (int k = 0; k < 3; ++k) {
        sideMarks[static_cast<size_t>(k)].draw(x + 16 + 64 * k, y + 78, 1.0f, 0.0f, false);
        UnitWindows::text(Zorel::String("%d", counts[static_cast<size_t>(k)]), "troopMain", x + 42 + 64 * k, y + 82);
    }
    drawTroopMinimap();

    UnitWindows::text("勝利条件", "troopTitle", x + 16, y + 116);
    UnitWindows::text(textById(1), "troopHead", x + 16, y + 148);
    // conditionTexts is read by position: 0 and 1 are the victory lines, 2 and 3 the defeat lines,
    // and 4 the title condition. Texts 1 and 2 label both pairs.
    UnitWindows::textSqueezed(conditionTexts[0], "troopMain", x + 136, y + 148, 294);
    UnitWindows::text(textById(2), "troopHead", x + 16, y + 172);
    UnitWindows::textSqueezed(conditionTexts[1], "troopMain", x + 136, y + 172, 294);
    UnitWindows::text("敗北条件", "troopTitle", x + 16, y + 206);
    UnitWindows::text(textById(1), "troopHead", x + 16, y + 238);
    UnitWindows::textSqueezed(conditionTexts[2], "troopMain", x + 136, y + 238, 294);
    UnitWindows::text(textById(2), "troopHead", x + 16, y + 262);
    UnitWindows::textSqueezed(conditionTexts[3], "troopMain", x + 136, y + 262, 294);
    UnitWindows::text("称号条件", "troopTitle", x + 16, y + 296);
    UnitWindows::text(conditionTexts[4], "troopMain", x + 16, y + 328);
}

void CWar::drawTroopMinimap() {
    const int w = stage->width, h = stage->height;
    // Larger stages get smaller cells, and the tighter direction decides: 20 x 40 cells give 16
    // across and 12 down, so 12 is used and the map measures 240 x 480. It is then centred on
    // (609, 240) within the panel.
    const int sx = w <= 22 ? 16 : w <= 25 ? 14 : 12;
    const int sy = h <= 28 ? 16 : h <= 32 ? 14 : 12;
    const int s = std::min(sx, sy);
    const int ox = troopOrigin[0] + 609 - (s * w) / 2, oy = troopOrigin[1] + 240 - (s * h) / 2;
    for (int i = 0; i < w && i < rangeGridSize; ++i) {
        for (int j = 0; j < h && j < rangeGridSize; ++j) {
            const int tile = stage->tileAt(i, j);
            // Ids outside the table are drawn black here, unlike terrainRow, which falls back to
            // row 0.
            const Zorel::Color colour = tile >= 0 && tile < static_cast<int>(terrainTable().size())
                                            ? terrainTable()[static_cast<size_t>(tile)].color
                                            : Zorel::RGB(0, 0, 0);
            const int x1 = ox + s * i, y1 = oy + s * j;
            Zorel::drawBox(x1, y1, x1 + s, y1 + s, colour, true, false);
            // Unseen cells keep their terrain colour underneath and get a blended black box on
            // top. The blend is reset for each cell so that the next one is drawn plainly.
            if (visionGrid[static_cast<size_t>(i)][static_cast<size_t>(j)] == 0) {
                Zorel::setDrawBlend(17, 192);
                Zorel::drawBox(x1, y1, x1 + s, y1 + s, Zorel::RGB(0, 0, 0), true, false);
                Zorel::setDrawBlend(0, 0);
            }
        }
    }
    // Makes the unit marks blink: drawn in frames 0 to 29, left out in 30 to 59, and so on.
    // Anything added below this line would blink as well.
    if ((frameCount / 30) % 2 != 0) return;
    for (CChara* unit : units) {
        if (!listable(*this, unit)) continue;
        const int mark = unit->side == 0 ? 0 : unit->side == 1 ? 1 : 2;
        // The mark is placed at the middle of its cell and scaled with the cell size, so 12 pixel
        // cells draw it at 0.75.
        minimapCharaMarks[static_cast<size_t>(mark)].drawRota(
            ox + s * unit->tileX() + s / 2, oy + s * unit->tileY() + s / 2, static_cast<float>(s) / 16.0f, 0.0f, false);
    }
}
