/*
 * Draws a unit's detail screen one frame at a time and checks the recorded draws for position,
 * opacity and text. The fixture opens the screen on a party unit; drawAt sets the frame, empties
 * the record and draws once, so the checks after it see a single frame. The panel is painted on a
 * canvas shared by all units and repainted when detailRedraw is set, so a test that changes what
 * the panel shows after a draw has to raise that flag again. Enemies are built inside the tests
 * and drawn directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "database/item_icons.h"
#include "database/items.h"
#include "database/text_table.h"
#include "shell/menu.h"
#include "units/chara.h"
#include "units/unit_codes.h"
#include "units/window_fixture.h"

namespace {

constexpr int sayuri = 0;
constexpr int atk1 = 2002;  // group A, item group 1

// Skill icons of their own picture each, and windows that say where they went.
class FakeSkillView : public MenuSkillView {
public:
    // Indexing the map adds a default sprite for a skill without a picture, so tests that ignore
    // icons need not supply them.
    Zorel::Sprite getIcon(int skill) override { return icons[skill]; }
    void drawDetailWindow(int skill, CChara*, int x, int y) override { windows.push_back({skill, x, y}); }
    int detailWindowHeight(int) override { return 400; }
    std::map<int, Zorel::Sprite> icons;
    std::vector<std::array<int, 3>> windows;
};

class DetailScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CChara::screenCanvas = picture(1280, 720);
        unit = std::make_unique<CChara>(sayuri, 1, 5, 5, 0);
        unit->skills.clear();
        unit->openDetailScreen();
        setMenuSkillView(&skills);
    }
    void TearDown() override {
        // The view is a member of this fixture, so its pointer is withdrawn before the fixture is
        // destroyed.
        setMenuSkillView(nullptr);
        warScene().warListMenu().close();
        unit.reset();
        skills.icons.clear();
        WindowTest::TearDown();
    }

    void drawAt(int frame, bool showNew = false) {
        unit->detailFrame = frame;
        clearRecords();
        unit->drawDetailScreen(showNew);
    }
    // The ATK bonus made exactly n by the unit's ATK ability total.
    void setAtkBonus(CChara& who, int n) {
        const auto atkUp = static_cast<size_t>(UnitCodes::abilities().atkUp);
        // With the total at zero, atkBonus() gives what everything else adds. If that were 5 and n
        // 99, the total would become 94.
        who.abilityTotals[atkUp] = 0;
        who.abilityTotals[atkUp] = n - who.atkBonus();
        ASSERT_EQ(who.atkBonus(), n);
    }

    FakeSkillView skills;
    std::unique_ptr<CChara> unit;
};

TEST_F(DetailScreenTest, TheCachedPanelFadesInFromFrameTwelve) {
    // Opacity grows by 16 a frame after frame 12: frame 27 gives 15 * 16 = 240, and frame 28 would
    // give 256 but is capped at 255.
    for (auto [frame, opacity] : {std::pair{0, 0}, {12, 0}, {13, 16}, {27, 240}, {28, 255}, {60, 255}}) {
        drawAt(frame);
        const auto canvas = drawsOf(CChara::screenCanvas);
        ASSERT_EQ(canvas.size(), 1u) << frame;
        EXPECT_EQ(canvas[0].param, opacity) << frame;
        EXPECT_EQ(canvas[0].target, platform::kBackBuffer) << frame;
    }
}

TEST_F(DetailScreenTest, ThePanelIsDrawnOnlyAfterAChange) {
    drawAt(20);
    EXPECT_FALSE(unit->detailRedraw);
    auto label = drawnOnce(textById(21));
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->x, 918 - 163);
    EXPECT_FLOAT_EQ(label->y, 54);
    drawAt(21);
    EXPECT_FALSE(drew(textById(21))) << "the cached canvas is drawn again";
    unit->detailRedraw = true;
    drawAt(22);
    EXPECT_TRUE(drew(textById(21)));
}

TEST_F(DetailScreenTest, EndlessAtkIsForThePartyAlone) {
    unit->weapon = ItemObject();
    setAtkBonus(*unit, 99);
    drawAt(20);
    auto shown = drawnOnce("∞");
    ASSERT_TRUE(shown);
    EXPECT_FLOAT_EQ(shown->x, 918);
    EXPECT_FLOAT_EQ(shown->y, 51);
    EXPECT_FALSE(drew("+99"));

    CChara enemy(sayuri, 1, 6, 6, 1);
    enemy.weapon = ItemObject();
    setAtkBonus(enemy, 99);
    enemy.detailRedraw = true;
    clearRecords();
    enemy.drawDetailScreen(false);
    EXPECT_FALSE(drew("∞"));
    auto bonus = drawnOnce("+99");
    ASSERT_TRUE(bonus);
    EXPECT_FLOAT_EQ(bonus->x, 918 + 37);
    EXPECT_TRUE(drew(Zorel::String("%2d", enemy.atk())));
}

TEST_F(DetailScreenTest, SetButtonsOnlyWithUseSetAndForTheParty) {
    drawAt(20);
    EXPECT_FALSE(drew("アイテムセット保存"));
    Zorel::gameServices().setting("useSet") = 1;
    // Changing the setting does not repaint the cached panel, so the flag is raised by hand.
    unit->detailRedraw = true;
    drawAt(21);
    auto save = drawnOnce("アイテムセット保存");
    ASSERT_TRUE(save);
    EXPECT_FLOAT_EQ(save->x, 700);
    EXPECT_TRUE(drew("アイテムセット読み込み"));
}

TEST_F(DetailScreenTest, SkillsGoTwoToARowEachRowFurtherLeft) {
    // Seven skills fill four rows, and the seventh stands in the left column of row 3. Each row
    // moves icons 7 and names 8 to the left, and both 50 down, hence 21, 24 and 150 below.
    unit->skills = {1, 20, 5, 6, 7, 8, 9};
    for (int s : unit->skills) skills.icons[s] = picture(4, 4);
    drawAt(20);
    const auto first = drawsOf(skills.icons[1]), seventh = drawsOf(skills.icons[9]);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(seventh.size(), 1u);
    EXPECT_EQ(first[0].args[0] - seventh[0].args[0], 21);
    EXPECT_EQ(seventh[0].args[1], 370 + 150);
    auto firstName = drawnOnce("クリアランス");
    auto seventhName = drawnOnce("遠距離");
    ASSERT_TRUE(firstName && seventhName);
    EXPECT_FLOAT_EQ(firstName->x - seventhName->x, 24);
    EXPECT_FLOAT_EQ(seventhName->y, 382 + 150);
    auto second = drawsOf(skills.icons[20]);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].args[0], 697 + 288);
}

TEST_F(DetailScreenTest, HoverWindowsWaitForFrameSixteenAndTheClosedList) {
    unit->skills = {1};
    mouse(700, 380);
    drawAt(15);
    EXPECT_TRUE(skills.windows.empty());
    drawAt(16);
    ASSERT_EQ(skills.windows.size(), 1u);
    EXPECT_EQ(skills.windows[0][1], 427);
    // The window follows the mouse down but must end 16 above the bottom edge. With a height of
    // 400 in a 720 high window, y would stop at 304.
    EXPECT_EQ(skills.windows[0][2], std::min(380, Zorel::getWindowHeight() - 400 - 16));

    // drawAt empties the draw record but not the fake's own list, so the earlier window has to be
    // dropped here.
    skills.windows.clear();
    warScene().warListMenu().openEquipSetList("x", {-1}, 332);
    drawAt(20);
    EXPECT_TRUE(skills.windows.empty());
    mouse(800, 60);  // the ATK row
    drawAt(20);
    // Text 21 is also the row's label on the panel, so the check asks for the windowName draw in
    // particular.
    EXPECT_FALSE(drewIn(textById(21), "windowName"));
    warScene().warListMenu().close();
    drawAt(20);
    EXPECT_TRUE(drewIn(textById(21), "windowName"));
}

TEST_F(DetailScreenTest, StatRowsExplainThemselves) {
    mouse(800 - 7, 60 + 40);  // the DEF row
    drawAt(20);
    EXPECT_TRUE(drewIn(textById(22), "windowName", 453, 106));
    auto help = drawnOnce(
        "物理による攻撃から身を守る強さを表します。相手の攻撃からこの数値を引いたものが基本ダメージになります。");
    ASSERT_TRUE(help);
    EXPECT_FLOAT_EQ(help->x, 453);
    EXPECT_FLOAT_EQ(help->y, 142);
}

TEST_F(DetailScreenTest, EnemyItemsOfAMarkedGroupCarryTheWarning) {
    itemIconSheets().warning = picture(8, 8);
    // The marks are indexed by item group, and atk1 belongs to group 1.
    itemCatalogue().favourites[1] = 1;
    CChara enemy(sayuri, 1, 6, 6, 1);
    enemy.awakeSlots.at(0, 0) = ItemObject(atk1, 0, 0, 0, 0, false);
    enemy.detailRedraw = true;
    enemy.drawDetailScreen(false);
    const auto warnings = drawsOf(itemIconSheets().warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].args[0], 1030 + 18);

    clearRecords();
    unit->awakeSlots.at(0, 0) = ItemObject(atk1, 0, 0, 0, 0, false);
    unit->detailRedraw = true;
    unit->drawDetailScreen(false);
    EXPECT_TRUE(drawsOf(itemIconSheets().warning).empty());
    itemIconSheets().warning = {};
}

TEST_F(DetailScreenTest, NewMarksBlinkOverWhatTheLevelBrought) {
    CChara::newMarkImages = {picture(8, 8), picture(8, 8)};
    unit->skills = {1, 2};  // levels 1 and 5; Sayuri is level 1
    // Every slot is emptied first, so that no item the unit started with can add a mark to the
    // count.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 8; ++k) unit->awakeSlots.at(g, k) = ItemObject();
    unit->awakeSlots.at(3, 1) = ItemObject(3001, 0, 0, 0, 0, false);  // level 1
    party.bags[2] = {ItemObject(3001, 0, 0, 0, 0, false)};
    drawAt(16, true);
    const auto marks = drawsOf(CChara::newMarkImages[0]);
    ASSERT_EQ(marks.size(), 2u);
    // Slot 1 of group 3 lies 3 * 7 = 21 to the left, 44 to the right and 3 * 44 = 132 down from
    // the first slot.
    EXPECT_EQ(marks[1].args[0], 1006 - 21 + 44);
    EXPECT_EQ(marks[1].args[1], 42 + 132);
    // The skill's mark comes first in the record. Its opacity is 128 - 126.06 = 1.94, cut to 1.
    EXPECT_EQ(marks[0].args[0], 673);
    EXPECT_EQ(marks[0].args[1], 358);
    // 128 + 128 sin(280 degrees)
    EXPECT_EQ(marks[0].param, 1);
    EXPECT_EQ(drawsOf(CChara::newMarkImages[1]).size(), 1u);
    drawAt(16, false);
    EXPECT_TRUE(drawsOf(CChara::newMarkImages[0]).empty());
}

}  // namespace
