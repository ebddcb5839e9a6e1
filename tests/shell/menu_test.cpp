/*
 * Drives the list menu with mouse positions and presses and checks the chosen entry, the hovered
 * row and the drawn pixels. A menu is opened as a list of skills, equipment or equipment sets;
 * then updateSelect runs once per frame and gives -1 while nothing is chosen, -2 for the right
 * button, or an index into the whole list. Icons and detail windows of skills come from a view
 * that the fixture installs and that records each request. The fixture also writes the pictures
 * and the skill table the menu needs.
 */
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <tuple>

#include "database/database.h"
#include "database/items.h"
#include "shell/dialog.h"
#include "support/captured_log.h"
#include "widget_fixture.h"

namespace {

using shelltest::PixelIs;

// Records what the menu asks of the skill records.
class RecordingSkills : public MenuSkillView {
public:
    Zorel::Sprite getIcon(int skill) override {
        // Requests are kept in the order they come, which is the order in which the rows are
        // drawn.
        icons.push_back(skill);
        return icon;
    }
    void drawDetailWindow(int skill, CChara* unit, int x, int y) override { details.emplace_back(skill, unit, x, y); }
    int detailWindowHeight(int) override { return 0; }

    Zorel::Sprite icon;
    std::vector<int> icons;
    std::vector<std::tuple<int, CChara*, int, int>> details;
};

class MenuTest : public shelltest::WidgetTest {
protected:
    static constexpr int menuX = 100;
    static constexpr int menuY = 100;

    void SetUp() override {
        WidgetTest::SetUp();
        // The picture files must exist before loadSubWindow reads them.
        writeSubWindowPictures();
        writeScrollPictures();
        loadSubWindow();
        std::filesystem::create_directories("data/db");
        std::ofstream csv("data/db/skill.csv", std::ios::binary);
        csv << "no,name\n";
        for (int i = 1; i <= 9; ++i) csv << i << ",技" << i << "\n";
        csv << "1001,通常攻撃\n";
        // Closed before the load, so that no row is still waiting in the stream's buffer.
        csv.close();
        gameDatabase().skill.load("data/db/skill.csv");
        // One plain colour, which the snapshot test looks for in a row.
        writePicture("data/system/icon.png", 38, 38, [](int, int) { return 0xFF20C0C0u; });
        skills.icon = Zorel::Sprite("data/system/icon.png");
        setMenuSkillView(&skills);
    }
    void TearDown() override {
        // The view is a member of this fixture, so the menu code must let go of it before it is
        // destroyed. The pictures held by the icon, the scroll bar and the window frame are
        // dropped before the base teardown.
        setMenuSkillView(nullptr);
        skills.icon = {};
        menu.scroll.reset();
        subWindowFrame().cells = {};
        subWindowFrame().backs = {};
        itemCatalogue().items.clear();
        WidgetTest::TearDown();
    }

    // The centre of visible row i.
    static int rowX() { return menuX + 147; }
    // The centre of the first row is 77 below the top of the menu and each row is 45 high: row 2
    // of a menu at 100 is centred on 100 + 77 + 90 = 267.
    static int rowY(int i, int top = menuY) { return top + 77 + 45 * i; }
    // A frame with the mouse on a point, then one with a press there.
    int click(int x, int y, bool right = false) {
        // The first frame has no button down, so the press in the second is a new one. Only the
        // result of the second frame is returned.
        mouse(x, y);
        menu.updateSelect();
        mouse(x, y, !right, right);
        return menu.updateSelect();
    }
    void hover(int x, int y, int frames) {
        for (int i = 0; i < frames; ++i) {
            mouse(x, y);
            menu.updateSelect();
        }
    }

    RecordingSkills skills;
    CMenu menu;
};

TEST_F(MenuTest, CompactSkillListScrollsAndReturnsTheWholeListIndex) {
    EXPECT_FALSE(menu.isOpen());
    menu.openSkillList("スキル", {1, 2, 3, 4, 5, 6, 7, 8, 9}, menuX, menuY, nullptr, true);
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.kind, 0);
    // A compact list shows four rows, which gives the scroll bar its height of 4 x 45 = 180.
    EXPECT_EQ(menu.visibleRows, 4);
    ASSERT_EQ(menu.labels.size(), 9u);
    EXPECT_EQ(menu.labels[4], Zorel::String("技5"));
    ASSERT_NE(menu.scroll, nullptr);
    EXPECT_EQ(menu.scroll->total, 9);
    EXPECT_EQ(menu.scroll->visible, 4);
    EXPECT_EQ(menu.scroll->height, 180);
    EXPECT_EQ(menu.scroll->x, menuX + 6);
    EXPECT_EQ(menu.scroll->y, menuY + 53);

    // Two wheel notches down (one per frame), then row 1 shows entry 3.
    for (int i = 0; i < 2; ++i) {
        mouse(rowX(), rowY(0), false, false, -1);
        menu.updateSelect();
    }
    EXPECT_EQ(menu.scroll->position, 2);
    // The hovered entry counts from the start of the list: row 0 at scroll position 2 is entry 2.
    EXPECT_EQ(menu.hovered, 2);
    EXPECT_EQ(click(rowX(), rowY(1)), 3);
    EXPECT_FALSE(menu.isOpen());

    // Labels and icons shift together with the scroll position.
    skills.icons.clear();
    // The closed menu can still be drawn, and it keeps its entries, scroll position and hovered
    // entry. At position 2 the rows show skills 3 to 6, and hovered entry 3 is skill 4.
    menu.draw();
    EXPECT_EQ(skills.icons, (std::vector<int>{3, 4, 5, 6}));
    ASSERT_EQ(skills.details.size(), 1u);
    EXPECT_EQ(skills.details[0], std::make_tuple(4, static_cast<CChara*>(nullptr), menuX + 336, menuY + 54));
}

TEST_F(MenuTest, GreyedEntriesAndTheRightButton) {
    menu.openSkillList("スキル", {1, 2, 3}, menuX, menuY, nullptr, false);
    // A state of -1 greys the entry: a click on it returns -1 and leaves the menu open.
    menu.setRowStates({0, -1, 0});
    EXPECT_EQ(click(rowX(), rowY(1)), -1);
    EXPECT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.hovered, 1) << "a greyed entry is still hovered";
    // Rows past the last entry are not tested.
    hover(rowX(), rowY(4), 1);
    EXPECT_EQ(menu.hovered, -1);
    EXPECT_EQ(click(rowX(), rowY(4)), -1);
    // The right button closes the menu even over a greyed entry.
    EXPECT_EQ(click(rowX(), rowY(1), true), -2);
    EXPECT_FALSE(menu.isOpen());

    // A state list shorter than the entries leaves the rest selectable.
    menu.openSkillList("スキル", {1, 2, 3}, menuX, menuY, nullptr, false);
    // Entry 2 has no state of its own and counts as selectable.
    menu.setRowStates({-1});
    EXPECT_EQ(click(rowX(), rowY(2)), 2);
}

TEST_F(MenuTest, PlainSkillsHaveNoIconAndNoDetailWindow) {
    // Skill 1001 is the plain attack. It is hovered here, yet it asks for neither an icon nor a
    // window.
    menu.openSkillList("スキル", {1001, 1}, menuX, menuY, nullptr, false);
    hover(rowX(), rowY(0), 1);
    menu.draw();
    EXPECT_EQ(skills.icons, (std::vector<int>{1}));
    EXPECT_TRUE(skills.details.empty());
    EXPECT_EQ(menu.labels[0], Zorel::String("通常攻撃"));
}

// Without the skill code the menu draws no icon and no window, and the log
// says once that the skill records are missing; once installed and taken out
// again, it says so afresh.
TEST_F(MenuTest, WithoutTheSkillCodeTheStandInDrawsNothingAndSaysSoOnce) {
    setMenuSkillView(nullptr);
    menu.openSkillList("スキル", {1, 2}, menuX, menuY, nullptr, false);
    // With a row hovered, each draw asks for two icons and a detail window, so a single message
    // shows that repeats are held back.
    hover(rowX(), rowY(0), 1);
    const auto drawTwice = [&] {
        menu.draw();
        menu.draw();
    };
    std::string log = testsupport::logOf(drawTwice);
    EXPECT_EQ(testsupport::countOf(log, "not built yet: skill records"), 1u) << log;
    EXPECT_EQ(menuSkillView().detailWindowHeight(2), 0);

    // Changing the view is what allows the message again. The recording view is in place only
    // while nothing is drawn, so it records no icon.
    setMenuSkillView(&skills);
    setMenuSkillView(nullptr);
    log = testsupport::logOf(drawTwice);
    EXPECT_EQ(testsupport::countOf(log, "not built yet: skill records"), 1u) << log;
    EXPECT_TRUE(skills.icons.empty());
}

TEST_F(MenuTest, EquipmentListTakeOffEntryAndIcons) {
    itemCatalogue().items[7].type = 2;  // an awakening item: the smaller icon
    std::vector<std::tuple<int, int, int>> iconsDrawn;
    std::vector<std::tuple<int, int, int>> detailsDrawn;
    auto item = [&](int id, const char* name) {
        MenuItem entry;
        entry.itemId = id;
        entry.name = name;
        // The id is copied, because it is a parameter that is gone when the menu draws. The two
        // lists are held by reference and must still exist at each draw.
        entry.drawIcon = [&, id](int x, int y) { iconsDrawn.emplace_back(id, x, y); };
        entry.drawDetail = [&, id](int x, int y) { detailsDrawn.emplace_back(id, x, y); };
        return entry;
    };
    // The id -1 stands for taking the equipment off; its empty name is replaced by a fixed label.
    menu.openEquipList("装備", {item(-1, ""), item(5, "鉄の剣"), item(7, "覚醒石")}, menuX, menuY);
    EXPECT_EQ(menu.kind, 1);
    EXPECT_EQ(menu.visibleRows, 6);
    EXPECT_EQ(menu.labels[0], Zorel::String("外す"));
    EXPECT_EQ(menu.labels[1], Zorel::String("鉄の剣"));

    hover(rowX(), rowY(0), 1);
    menu.draw();
    EXPECT_TRUE(detailsDrawn.empty()) << "no detail window for the take-off entry";
    // Icon points: (left + 23, top + 22) less 24, or 18 for awakening items.
    const int left = rowX() - 140;
    // With left at 107 the usual icon starts at 107 + 23 - 24 = 106 and the smaller one at 107 +
    // 23 - 18 = 112.
    EXPECT_EQ(iconsDrawn, (std::vector<std::tuple<int, int, int>>{
                              {-1, left - 1, rowY(0) - 24}, {5, left - 1, rowY(1) - 24}, {7, left + 5, rowY(2) - 18}}));
    hover(rowX(), rowY(1), 1);
    menu.draw();
    EXPECT_EQ(detailsDrawn, (std::vector<std::tuple<int, int, int>>{{5, menuX + 336, menuY + 54}}));
    EXPECT_EQ(click(rowX(), rowY(0)), 0) << "the take-off entry is chosen like any other";
}

TEST_F(MenuTest, EquipmentSetLabels) {
    menu.openEquipSetList("セット", {-1, 0, 4}, 200);
    EXPECT_EQ(menu.kind, 2);
    EXPECT_EQ(menu.y, 300);
    EXPECT_EQ(menu.rows[0].y, 377);
    // The set number is shown one higher than stored, so 4 becomes the fifth set, and -1 is the
    // label for all of them.
    EXPECT_EQ(menu.labels, (std::vector<Zorel::String>{"全体セット", "セット1", "セット5"}));
    mouse(0, 0);
    // The menu was opened at x 200, so its rows are centred on 200 + 147 = 347.
    EXPECT_EQ(click(347, rowY(2, 300)), 2);
}

TEST_F(MenuTest, HighlightSweepRestartsOnANewEntry) {
    menu.openSkillList("スキル", {1, 2, 3}, menuX, menuY, nullptr, false);
    hover(rowX(), rowY(0), 20);
    EXPECT_EQ(menu.hoverFrames, 20);
    hover(rowX(), rowY(1), 1);
    EXPECT_EQ(menu.hoverFrames, 1) << "a new entry starts the sweep again";
    // Leaving the rows clears the hovered entry, which is why coming back to the same row counts
    // as new.
    hover(0, 0, 3);
    EXPECT_EQ(menu.hovered, -1);
    hover(rowX(), rowY(1), 1);
    EXPECT_EQ(menu.hoverFrames, 1) << "coming back after no entry starts again too";
}

// A list menu as a picture: frame, title bar, the sweep half way and full.
TEST_F(MenuTest, SnapshotWithTheHoverSweep) {
    menu.openSkillList("スキル一覧", {1, 2, 3, 4, 5, 6, 7, 8, 9}, menuX, menuY, nullptr, false);
    const int left = rowX() - 140;
    hover(rowX(), rowY(0), 10);  // faded in
    hover(rowX(), rowY(1), 5);   // s = -0.75: 280 x (1 - 0.421875) = 161
    clearScreen();
    menu.draw();
    auto image = screen();
    // The product is 161.875, cut to 161, so column 160 is covered by the highlight and column 162
    // is not.
    EXPECT_TRUE(PixelIs(image, left + 160, rowY(1) + 20, 0xC02020));
    EXPECT_TRUE(PixelIs(image, left + 162, rowY(1) + 20, frameFill));

    // The sweep takes 20 frames; this goes past its end, where the highlight stays at its full 280
    // pixels.
    hover(rowX(), rowY(1), 20);
    clearScreen();
    menu.draw();
    image = snapshot("list_menu.png");
    EXPECT_TRUE(PixelIs(image, menuX + 300, menuY + 4, 0x404040)) << "title bar";
    EXPECT_TRUE(PixelIs(image, menuX - 4, menuY - 4, frameBorder)) << "frame corner";
    EXPECT_TRUE(PixelIs(image, menuX + 323, menuY + 335, frameBorder)) << "frame corner";
    EXPECT_TRUE(PixelIs(image, left + 1, rowY(1) - 23, 0xC02020)) << "highlight top";
    EXPECT_TRUE(PixelIs(image, left + 279, rowY(1) + 20, 0xC02020)) << "highlight full width";
    // The icon ends at about left + 42, so this point lies beside it on the bare row.
    EXPECT_TRUE(PixelIs(image, left + 46, rowY(0), frameFill)) << "other rows plain";
    // The icon is 38 wide and centred on left + 23, so this is two pixels inside its upper left
    // corner.
    EXPECT_TRUE(PixelIs(image, left + 23 - 19 + 2, rowY(2) - 19 + 2, 0x20C0C0)) << "row icon";
    EXPECT_TRUE(PixelIs(image, menuX + 6 + 310 - 12, menuY + 60, 0xE0E0E0)) << "scroll thumb";
}

}  // namespace
