#pragma once
// CMenu: the pop-up list menu of the war map and the equipment screen. A
// titled window of up to six rows with a scroll bar, a red highlight that
// sweeps in under the hovered row and the detail window of the hovered
// entry. It lists a unit's skills, items to equip (with an entry that takes
// the current item off) or equipment sets. The owner opens it, calls
// updateSelect once per frame while it is open and draws it.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/push_object.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "shell/game_env.h"
#include "shell/scroll.h"

class CChara;

// An item of an equipment list as the menu shows it; the units code makes
// one from each item it offers.
struct MenuItem {
    int itemId = -1;     // -1: the empty item, listed as "外す"
    Zorel::String name;  // the item's display name
    // The item's icon and its detail window, each with its top-left corner
    // at (x, y).
    std::function<void(int x, int y)> drawIcon;
    std::function<void(int x, int y)> drawDetail;
};

// What the menu needs of the skill records: a skill's icon and its detail
// window for a unit. The game installs the skill code's own when it builds
// the skills; until then a stand-in draws no icon and no window, and the log
// says so once.
class MenuSkillView {
public:
    virtual ~MenuSkillView() = default;
    virtual Zorel::Sprite getIcon(int skill) = 0;
    virtual void drawDetailWindow(int skill, CChara* unit, int x, int y) = 0;
    // The height of the skill's detail window, to place it.
    virtual int detailWindowHeight(int skill) = 0;
};
MenuSkillView& menuSkillView();
// Null puts the stand-in back; the stand-in's next question is logged again.
void setMenuSkillView(MenuSkillView* view);

class CMenu : public CObject<GameEnv> {
public:
    // Empty and closed.
    CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() override;

    void draw() override;

    void openSkillList(const Zorel::String& title, const std::vector<int>& skillList, int x, int y, CChara* unit,
                       bool compact);
    void openEquipList(const Zorel::String& title, const std::vector<MenuItem>& itemList, int x, int y);
    // Set number -1 stands for all sets; the list stands at y 300.
    void openEquipSetList(const Zorel::String& title, const std::vector<int>& sets, int x);
    // 0 selectable, -1 greyed and not selectable, one per entry.
    void setRowStates(const std::vector<int>& states);
    // The chosen entry's index in the whole list, -1 for nothing, -2 for a
    // cancel by the right button.
    int updateSelect();
    bool isOpen() const { return open; }
    void close() { open = false; }

    std::vector<Zorel::String> labels;
    std::vector<int> skills;
    std::vector<MenuItem> items;
    std::vector<std::function<void(int x, int y)>> rowIcons;
    std::vector<int> rowStates;
    // One per entry: the entry carries the mark of something new.
    std::vector<bool> newMarks;
    std::array<Zorel::PushRect, 6> rows;
    Zorel::String title;
    bool compact = false;
    int visibleRows = 6;
    int x = 0;
    int y = 0;
    int kind = 0;  // 0 skills, 1 equipment, 2 equipment sets
    int hovered = -1;
    std::unique_ptr<CScroll> scroll;
    CChara* unit = nullptr;
    bool open = false;
    int hoverFrames = 0;
    int counter = 0;

private:
    void startOpen(const Zorel::String& newTitle, int size);
    void placeRows(int newX, int newY);
    void finishOpen();
    int entryCount() const { return static_cast<int>(labels.size()); }
    int firstShown() const { return scroll ? scroll->position : 0; }
    int shownRows() const;
    bool selectable(int entry) const;
};
