/*
 * Fills, runs and draws a pop-up list. Each open function copies its data, sizes the per-entry
 * lists with startOpen, places the rows and ends with finishOpen, which builds the scroll bar.
 * From then on updateSelect advances scrolling, hover and clicks by one frame, and draw shows the
 * hover and the counters it left behind. The length of labels is the entry count throughout, and
 * kind tells whether skills or items describes the entries.
 */
#include "shell/menu.h"

#include <algorithm>

#include "database/items.h"
#include "database/skills.h"
#include "engine/color.h"
#include "engine/game_services.h"
#include "engine/missing_part.h"
#include "engine/text.h"
#include "shell/dialog.h"

namespace {

constexpr int rowWidth = 280;
constexpr int rowHeight = 45;
constexpr int sweepFrames = 16;
constexpr int awakeItemType = 2;

// The skill numbers without an icon or a detail window.
bool isPlainSkill(int skill) { return skill >= 1001 && skill <= 1020; }

// Answers for the skill code until the game installs it.
class MissingSkillView final : public MenuSkillView {
public:
    Zorel::Sprite getIcon(int) override { return missing.note(), Zorel::Sprite(); }
    void drawDetailWindow(int, CChara*, int, int) override { missing.note(); }
    int detailWindowHeight(int) override { return missing.note(), 0; }
    Zorel::MissingPart missing{"skill records (the menu's icons and detail windows)"};
};

MissingSkillView standInSkills;
// Borrowed: nothing here deletes the view, so it has to be replaced or set to null before it is
// destroyed.
MenuSkillView* installedSkills = nullptr;

bool pushed(int button) {
    const Zorel::InputRecords& in = Zorel::gameServices().input();
    // True only in the frame the button goes down, so holding it does not choose again.
    return in.mouseButtons[button] && !in.prevMouseButtons[button];
}

}  // namespace

MenuSkillView& menuSkillView() { return installedSkills ? *installedSkills : standInSkills; }
void setMenuSkillView(MenuSkillView* view) {
    installedSkills = view;
    if (view) standInSkills.missing.forget();
}

CMenu::CMenu() { placeRows(0, 0); }

CMenu::~CMenu() = default;

void CMenu::placeRows(int newX, int newY) {
    x = newX;
    y = newY;
    // Row positions are centres: draw gets the left edge back as row.x - 140, half of rowWidth, so
    // both change together. With x at 0 a row is centred on 147 and spans 7 to 287.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        rows[i] = Zorel::PushRect(x + 147, y + 77 + rowHeight * i, rowWidth, rowHeight);
}

void CMenu::startOpen(const Zorel::String& newTitle, int size) {
    hovered = -1;
    labels.assign(size, Zorel::String());
    rowIcons.assign(size, nullptr);
    // State 0 makes each entry selectable, so setRowStates has to come after the list is opened or
    // its states are lost here.
    rowStates.assign(size, 0);
    newMarks.assign(size, false);
    title = newTitle;
}

void CMenu::finishOpen() {
    // Runs last because it reads the position, compact, visibleRows and the labels. The bar is as
    // high as the rows: 4 * 45 = 180 or 6 * 45 = 270.
    scroll = std::make_unique<CScroll>(x + 6, y + 53, 310, compact ? 180 : 270, entryCount(), visibleRows);
    open = true;
    counter = 0;
    hoverFrames = 0;
}

void CMenu::openSkillList(const Zorel::String& newTitle, const std::vector<int>& skillList, int newX, int newY,
                          CChara* owner, bool compactList) {
    skills = skillList;
    startOpen(newTitle, static_cast<int>(skills.size()));
    for (size_t k = 0; k < skills.size(); ++k) {
        const int skill = skills[k];
        labels[k] = getSkillName(skill);
        // The view is looked up at each draw, so one installed while the list is open takes
        // effect.
        rowIcons[k] = [skill](int px, int py) {
            menuSkillView().getIcon(skill).draw(px - 19, py - 19, 1.0f, 0.0f, false);
        };
    }
    placeRows(newX, newY);
    kind = 0;
    compact = compactList;
    visibleRows = compact ? 4 : 6;
    unit = owner;
    finishOpen();
}

void CMenu::openEquipList(const Zorel::String& newTitle, const std::vector<MenuItem>& itemList, int newX, int newY) {
    items = itemList;
    startOpen(newTitle, static_cast<int>(items.size()));
    for (size_t k = 0; k < items.size(); ++k) {
        const MenuItem& item = items[k];
        labels[k] = item.itemId == -1 ? Zorel::String("外す") : item.name;
        // Awakening items have the smaller icons.
        const int d = itemData(item.itemId).type == awakeItemType ? 18 : 24;
        // draw passes the icon's centre while drawIcon takes its top-left corner; d is the shift
        // between them.
        rowIcons[k] = [draw = item.drawIcon, d](int px, int py) {
            if (draw) draw(px - d, py - d);
        };
    }
    placeRows(newX, newY);
    kind = 1;
    compact = false;
    visibleRows = 6;
    finishOpen();
}

void CMenu::openEquipSetList(const Zorel::String& newTitle, const std::vector<int>& sets, int newX) {
    startOpen(newTitle, static_cast<int>(sets.size()));
    // Set numbers count from 0, so set 0 is labelled 1. The row icons stay empty and draw skips
    // them.
    for (size_t k = 0; k < sets.size(); ++k)
        labels[k] = sets[k] == -1 ? Zorel::String("全体セット") : Zorel::String("セット{}", sets[k] + 1);
    placeRows(newX, 300);
    kind = 2;
    compact = false;
    visibleRows = 6;
    finishOpen();
}

void CMenu::setRowStates(const std::vector<int>& states) { rowStates = states; }

// An entry without a state (a short state list) counts as selectable.
bool CMenu::selectable(int entry) const {
    return entry < 0 || entry >= static_cast<int>(rowStates.size()) || rowStates[entry] != -1;
}

// Ten entries in a compact list show 4 rows, three entries show 3; the row array's size is the
// final limit.
int CMenu::shownRows() const { return std::min({entryCount(), visibleRows, static_cast<int>(rows.size())}); }

int CMenu::updateSelect() {
    const int previous = hovered;
    hovered = -1;
    // Scrolls before the first entry is read, so the hit test below matches what draw will show.
    if (scroll) scroll->update();
    ++counter;
    const int first = firstShown();
    for (int i = 0; i < shownRows(); ++i) {
        if (!rows[i].isHover()) continue;
        hovered = first + i;
        // Also restarts the sweep when scrolling brings another entry under a resting cursor.
        if (hovered != previous) hoverFrames = 0;
        if (pushed(0) && selectable(hovered)) {
            open = false;
            return hovered;
        }
        break;
    }
    ++hoverFrames;
    if (pushed(1)) {
        open = false;
        return -2;
    }
    return -1;
}

void CMenu::draw() {
    // Fades in over eight updates: 32 after the first, 224 after the seventh, then 255.
    Zorel::setDrawBlend(17, std::min(32 * counter, 255));
    Zorel::drawNineSlice(subWindowFrame().cells.data(), x - 4, y - 4, 328, compact ? 250 : 340);
    subWindowFrame().backs[0].draw(x + 128, y + (compact ? 114 : 204), 1.0f, 0.0f, false);

    Zorel::drawBox(x, y, x + 320, y + 46, Zorel::RGB(64, 64, 64), true, false);
    drawText(title, "menuTitle", static_cast<float>(x + 12), static_cast<float>(y + 10), 0, 0, -1, false, -1, false);

    const int first = firstShown();
    const int shown = shownRows();
    const int hoveredRow = hovered - first;
    if (hovered >= 0 && hoveredRow >= 0 && hoveredRow < shown) {
        const Zorel::PushRect& row = rows[hoveredRow];
        // The bar sweeps in from the left with a cubic ease-out.
        const float s = static_cast<float>(std::min(hoverFrames - 1, sweepFrames)) * 0.0625f - 1.0f;
        // On the first hovered frame hoverFrames is 1, s is -1 and the width 0; at 9, s is -0.5
        // and the width 245; from 17 on it is the full 280.
        const int w = static_cast<int>(rowWidth * (s * s * s + 1.0f));
        Zorel::drawBox(row.x - 140, row.y - 23, row.x - 140 + w, row.y + 22, Zorel::RGB(192, 32, 32), true, false);
    }

    for (int i = 0; i < shown; ++i) {
        const int k = first + i;
        const int left = rows[i].x - 140, top = rows[i].y - 22;
        // kind is tested first because skills may be shorter than this list when it shows items or
        // sets.
        const bool plain = kind == 0 && isPlainSkill(skills[k]);
        if (!plain && rowIcons[k]) rowIcons[k](left + 23, top + 22);
        const char* style = !selectable(k) ? "menuItemDisable" : k == hovered ? "menuItemSelect" : "menuItem";
        drawText(labels[k], style, static_cast<float>(left + 54), static_cast<float>(top + 12), 0, 0, -1, false, 220,
                 false);
    }

    if (hovered >= 0 && hovered < entryCount()) {
        if (kind == 0 && !isPlainSkill(skills[hovered]))
            menuSkillView().drawDetailWindow(skills[hovered], unit, x + 336, y + 54);
        else if (kind == 1 && items[hovered].itemId != -1 && items[hovered].drawDetail)
            items[hovered].drawDetail(x + 336, y + 54);
    }

    if (scroll) scroll->draw();
    // Restores the full level so that later drawing is not faded with the menu.
    Zorel::setDrawBlend(17, 255);
}
