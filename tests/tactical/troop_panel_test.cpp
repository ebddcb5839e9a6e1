/*
 * Plays the troop panel of a war stage with simulated mouse frames and checks the list, sorting,
 * filters, phase and camera moves that follow. Drawing is checked from two records: glyphs caught
 * by a recorder that stands in as the glyph canvas, and images and rectangles in the platform's
 * draw log. Units are placed before the panel opens, because opening it collects the visible units
 * into the list and draws their row images. Icons, chara names and input records are shared
 * between tests, so what a test borrows it gives back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/item_icons.h"
#include "database/text_table.h"
#include "engine/easing.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "support/glyph_recorder.h"
#include "tactical/war_fixture.h"
#include "database/name_tables.h"
#include "units/chara_data.h"
#include "units/item_window.h"
#include "units/unit_codes.h"

namespace {

// Chara ids as place() takes them, not positions in the unit list.
constexpr int sayuri = 0, hyakka = 1, student1 = 100, student2 = 101;
constexpr int panelX = 240, panelY = 120;
// The phase number handed to openTroopPanel as the one to go back to; after a right click the
// tests expect WarPhase::PlayerIdle.
constexpr int playerIdle = 5;

// Sets up a headless platform, a font and an unfogged 20 by 20 stage for each test. The helpers
// turn columns, side buttons and the view switch into panel offsets, so a change of the panel's
// layout has to be followed here.
class TroopPanelTest : public WarTest {
protected:
    void SetUp() override {
        WarTest::SetUp();
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
        WindowTests::installFont();
        setGlyphCanvas(&recorder);
        // One full-width and one half-width character drawn at the origin: the position recorded
        // for each is the offset of its glyph. The recorder keeps both offsets, and the samples
        // are cleared so that they do not count as panel text.
        drawTextAt("あ", "trooper", 0, 0, 0, -1);
        drawTextAt("1", "trooper", 0, 0, 0, -1);
        recorder.fullOffsetX = recorder.texts[0].x;
        recorder.fullOffsetY = recorder.texts[0].y;
        recorder.halfOffsetX = recorder.texts[1].x;
        recorder.halfOffsetY = recorder.texts[1].y;
        recorder.texts.clear();
        openStage(20, 20);
        // Every cell visible; a test that wants fog sets single cells back to 0.
        for (auto& column : war->visionGrid) column.fill(1);
        Zorel::gameServices().input().mouseX = -100;
    }
    void TearDown() override {
        // The canvas points at a member of this fixture, so it is detached before the fixture goes
        // away.
        setGlyphCanvas(nullptr);
        fontRegistry().fonts.erase("windows");
        textStyles().table.clear();
        platform::testing::EnableDrawLog(false);
        platform::testing::ClearDrawLog();
        // The war is let go while the platform still runs; the kit shuts down after it.
        war.reset();
        platform::ShutdownKit();
        WarTest::TearDown();
    }

    void open() { war->openTroopPanel(panelX, panelY, playerIdle); }
    // Clicks the view button, which leads from the summary to the list. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void openList() {
        open();
        clickAt(panelX + 78, panelY + 456);
        ASSERT_TRUE(war->troopListMode);
    }
    // One frame of the panel with the mouse at (x, y).
    void frame(int x, int y, int buttons) {
        Zorel::InputRecords& in = Zorel::gameServices().input();
        // The buttons of the last frame have to be saved before they are overwritten, or the panel
        // could not tell a new press from a held one. In the mask, 1 is the left and 2 the right
        // button.
        in.prevMouseButtons = in.mouseButtons;
        in.mouseButtons = {(buttons & 1) != 0, (buttons & 2) != 0, false};
        in.mouseX = x;
        in.mouseY = y;
        war->updateTroopPanel();
    }
    // A frame with the buttons up comes first. After an earlier click they still count as down,
    // and without the release a second click at the same place would look like holding.
    void clickAt(int x, int y, int buttons = 1) {
        frame(x, y, 0);
        frame(x, y, buttons);
    }
    // The first two columns have places of their own; from column 2 on the headers stand 66 apart,
    // so column 2 is hit at 59 + 132 = 191 and column 3 at 257.
    void clickHeader(int column) {
        const int x = column == 0 ? panelX + 36 : column == 1 ? panelX + 107 : panelX + 59 + 66 * column;
        clickAt(x, panelY + 24);
    }
    // Side 0 is hit at 392, side 1 at 440, side 2 at 488.
    void clickSide(int k) { clickAt(panelX + 392 + 48 * k, panelY + 456); }
    // Both records are emptied first, so glyphs caught while the row images were built do not mix
    // with those of this one drawing.
    void drawWithLog() {
        recorder.texts.clear();
        platform::testing::ClearDrawLog();
        platform::testing::EnableDrawLog(true);
        war->drawTroopPanel();
    }
    // Compares whole glyph sequences, so looking for "1" does not find "10". The entries are
    // copies and stay valid after the recorder is cleared.
    std::vector<WindowTests::DrawnText> drawn(const Zorel::String& text) const {
        std::vector<WindowTests::DrawnText> found;
        for (const auto& t : recorder.texts)
            if (t.glyphs == WindowTests::glyphsOf(text)) found.push_back(t);
        return found;
    }
    size_t drawsOf(const Zorel::Sprite& image) const {
        return std::count_if(platform::testing::DrawLog().begin(), platform::testing::DrawLog().end(),
                             [&](const auto& record) { return record.image == image.getHandle(); });
    }
    // Each picture is a render graph with its own handle, which is what drawsOf() tells images
    // apart by.
    Zorel::Sprite picture(int w, int h) { return Zorel::Sprite(platform::CreateRenderGraph(w, h, 1), w, h); }
    // A listed unit; player units belong to the party, as in the game.
    CChara* place(int charaId, int x, int y, int side) {
        return side == 0 ? addMember(charaId, x, y) : addUnit(charaId, x, y, side);
    }
    // HP made n for ordering by the HP column.
    CChara* unitWithHp(int charaId, int x, int y, int side, int hp) {
        CChara* unit = place(charaId, x, y, side);
        unit->hp = hp;
        return unit;
    }

    WindowTests::TextRecorder recorder;
};

TEST_F(TroopPanelTest, OpensOnTheSummaryWhereOnlyTheViewButtonAndRightClickReact) {
    CChara* a = unitWithHp(sayuri, 1, 1, 0, 10);
    unitWithHp(hyakka, 2, 2, 1, 20);
    open();
    EXPECT_FALSE(war->troopListMode);
    EXPECT_EQ(war->troopRowCache.size(), 2u);
    // In list view these clicks would sort by HP, switch off side 1 and move the camera to the
    // first row, whose centre lies at y 60. On the summary none of them may have an effect.
    clickHeader(2);
    clickSide(1);
    clickAt(panelX + 384, panelY + 60);
    EXPECT_EQ(war->troopSortColumn, 0);
    EXPECT_TRUE(war->troopSideFilter[1]);
    EXPECT_TRUE(war->camera.queue.empty());
    EXPECT_EQ(war->troopList.front(), a);

    clickAt(panelX + 78, panelY + 456);
    EXPECT_TRUE(war->troopListMode);
    // open() is called here without going through the phases, so the phase is set by hand; the
    // return to PlayerIdle then shows as a change.
    war->setPhase(WarPhase::TroopPanel);
    clickAt(400, 400, 2);
    EXPECT_EQ(war->currentPhase(), WarPhase::PlayerIdle);
    EXPECT_EQ(war->troopScroll, nullptr);
    EXPECT_EQ(war->troopRowCache.size(), 2u) << "the cache stays until the next opening";
}

TEST_F(TroopPanelTest, ASideFilterReturnsToListOrderWithTheInitialHeaderLit) {
    CChara* a = unitWithHp(sayuri, 1, 1, 0, 30);
    unitWithHp(hyakka, 2, 2, 1, 20);
    CChara* c = unitWithHp(student1, 3, 3, 2, 10);
    openList();
    clickHeader(2);
    ASSERT_EQ(war->troopList.front(), c);
    // By HP the remaining units would read c, a (10, 30). The expected a, c is the order of
    // placement, so the filter has dropped the sort as well as the unit.
    clickSide(1);
    EXPECT_EQ(war->troopSortColumn, 0);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{a, c}));
    // The click left the mouse on a side button; off the panel, no hover can affect the styles.
    Zorel::gameServices().input().mouseX = -100;
    drawWithLog();
    const auto initial = drawn("初期");
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].style, "trooperSelect");
    EXPECT_EQ(drawn("敵")[0].style, "trooper");
    EXPECT_EQ(drawn("味方")[0].style, "trooperSelect");
}

TEST_F(TroopPanelTest, TheOrderButtonWithColumnZeroReversesPlacementOrder) {
    CChara* a = place(sayuri, 1, 1, 0);
    CChara* b = place(hyakka, 2, 2, 1);
    CChara* c = place(student1, 3, 3, 2);
    openList();
    // The order button flips the direction without choosing a column, so a, b, c turns into c, b,
    // a.
    clickAt(panelX + 582, panelY + 456);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{c, b, a}));
}

TEST_F(TroopPanelTest, AStatHeaderTwiceReversesAndTheSortSurvivesTheLatentSwitch) {
    CChara* a = unitWithHp(sayuri, 1, 1, 0, 20);
    CChara* b = unitWithHp(hyakka, 2, 2, 1, 30);
    CChara* c = unitWithHp(student1, 3, 3, 2, 10);
    openList();
    // Ascending HP is 10, 20, 30, thus c, a, b; the second click gives b, a, c.
    clickHeader(2);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{c, a, b}));
    clickHeader(2);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{b, a, c}));
    clickAt(panelX + 722, panelY + 456);
    EXPECT_TRUE(war->troopLatentMode);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{b, a, c}));
    // The direction is still descending from the HP sort. A second click on a stat header would
    // flip it; on the name header it stays.
    clickHeader(1);
    clickHeader(1);
    EXPECT_FALSE(war->troopAscending) << "the name header does not reverse";
}

TEST_F(TroopPanelTest, NamesCompareAsUnsignedBytesWithAPrefixFirst) {
    CChara* latin = place(student1, 1, 1, 0);
    CChara* kana = place(sayuri, 2, 2, 0);
    CChara* prefix = place(student2, 3, 3, 0);
    // These are references into the shared chara data, so the names are kept and written back at
    // the end.
    CharaData& latinData = getCharaData(student1);
    CharaData& prefixData = getCharaData(student2);
    const Zorel::String latinName = latinData.name, prefixName = prefixData.name;
    latinData.name = "Abc";
    prefixData.name = "Ab";
    // "A" is 0x41, while the lead byte of a two-byte Shift-JIS character is 0x81 or more. Read as
    // signed char that byte would be negative and put the kana name first.
    EXPECT_TRUE(war->troopNameLess(latin, kana));
    EXPECT_FALSE(war->troopNameLess(kana, latin));
    // "Ab" equals "Abc" over its two bytes, so the shorter one comes first.
    EXPECT_TRUE(war->troopNameLess(prefix, latin));
    war->troopAscending = false;
    EXPECT_TRUE(war->troopNameLess(kana, latin));
    latinData.name = latinName;
    prefixData.name = prefixName;
}

TEST_F(TroopPanelTest, AFoggedUnitIsMissingFromListCountsAndMinimap) {
    war->minimapCharaMarks = {picture(16, 16), picture(16, 16), picture(16, 16)};
    place(sayuri, 1, 1, 0);
    CChara* hidden = place(hyakka, 4, 5, 1);
    place(student1, 6, 6, 1);
    // The grid is indexed by x, then y: this is the cell of the unit at (4, 5).
    war->visionGrid[4][5] = 0;
    open();
    EXPECT_EQ(war->troopRowCache.count(hidden), 0u);
    EXPECT_EQ(std::count(war->troopList.begin(), war->troopList.end(), hidden), 0);
    war->frameCount = 0;
    drawWithLog();
    EXPECT_EQ(drawsOf(war->minimapCharaMarks[1]), 1u);
    EXPECT_EQ(drawsOf(war->minimapCharaMarks[0]), 1u);
    // A "1" can appear in several places of the summary, the party's count among them, so the
    // enemy count is looked for at its own position.
    const auto enemies = drawn("1");
    bool countedOne = false;
    for (const auto& text : enemies) countedOne = countedOne || (text.x == panelX + 106 && text.y == panelY + 82);
    EXPECT_TRUE(countedOne) << "one enemy counted";
    // The fogged cell is darkened at 192.
    int darkened = 0;
    for (const auto& record : platform::testing::DrawLog())
        if (record.op == "DrawRect" && record.param == 192) ++darkened;
    EXPECT_EQ(darkened, 1);

    war->frameCount = 30;
    drawWithLog();
    EXPECT_EQ(drawsOf(war->minimapCharaMarks[0]), 0u) << "the marks blink";
}

TEST_F(TroopPanelTest, LatentItemsCloseUpAndTheirWindowStaysOnScreen) {
    itemIconSheets().awake[1] = picture(35, 35);
    itemIconSheets().awake[2] = picture(35, 35);
    // Nine fillers push the unit under test to the tenth row, at 60 + 40 * 9 = 420 below the
    // panel's top.
    for (int i = 0; i < 9; ++i) place(student2, 1 + i, 1, 0);
    CChara* last = place(student1, 12, 1, 0);
    // All 32 slots are emptied, then two are filled with gaps before and between them. The icons
    // must still stand side by side, 38 apart, at left + 40 and left + 78.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 8; ++k) last->awakeSlots.at(g, k) = ItemObject();
    last->awakeSlots.at(0, 1) = ItemObject(getItemId("Atk1"), 0, 0, 0, 0, false);
    last->awakeSlots.at(1, 0) = ItemObject(getItemId("Matk1"), 0, 0, 0, 0, false);
    // The panel opens lower than in the other tests, which puts the row at y 720, too low for the
    // detail window to fit beneath it.
    war->openTroopPanel(panelX, 300, playerIdle);
    clickAt(panelX + 78, 300 + 456);
    clickAt(panelX + 722, 300 + 456);
    ASSERT_TRUE(war->troopLatentMode);
    const int left = panelX + 16, rowY = 300 + 60 + 40 * 9;
    // That is left + 83, inside the second icon, so the window must describe Matk1.
    Zorel::gameServices().input().mouseX = left + 40 + 38 + 5;
    Zorel::gameServices().input().mouseY = rowY;
    drawWithLog();
    std::vector<double> xs;
    // rfind from position 0 is a prefix test: any operation starting with DrawGraph counts. The y
    // value keeps the other rows out.
    for (const auto& record : platform::testing::DrawLog())
        if (record.op.rfind("DrawGraph", 0) == 0 && record.args[1] == rowY - 19) xs.push_back(record.args[0]);
    EXPECT_EQ(xs, (std::vector<double>{left + 40.0, left + 78.0}));
    const ItemObject hovered(getItemId("Matk1"), 0, 0, 0, 0, false);
    const int h = itemDetailHeight(hovered);
    // The window wants to hang 28 below the row's centre, but ends at least 16 above the bottom
    // edge. The ASSERT makes sure that this limit, not the row, decides here.
    const int top = std::min(rowY + 28, Zorel::getWindowHeight() - h - 16);
    ASSERT_LT(top, rowY + 28);
    const auto name = drawn(hovered.displayName());
    ASSERT_EQ(name.size(), 1u);
    EXPECT_FLOAT_EQ(name[0].y, top + 20);
    // Emptied while the kit still runs, and so that no later test meets these pictures.
    itemIconSheets().awake[1] = {};
    itemIconSheets().awake[2] = {};
}

TEST_F(TroopPanelTest, ARowClickMovesTheCameraAndKeepsThePanelOpen) {
    place(sayuri, 1, 1, 0);
    CChara* second = place(hyakka, 7, 3, 1);
    openList();
    war->setPhase(WarPhase::TroopPanel);
    // 100 is 60 + 40, the centre of the second row.
    clickAt(panelX + 384, panelY + 100);
    ASSERT_EQ(war->camera.queue.size(), 1u);
    const MoveSegment& move = war->camera.queue.front();
    EXPECT_EQ(move.frames, 32);
    EXPECT_EQ(move.ease, &Zorel::easeOutCubic);
    EXPECT_EQ(move.end.x, second->pixelX());
    EXPECT_EQ(move.end.y, second->pixelY());
    EXPECT_EQ(war->currentPhase(), WarPhase::TroopPanel);
    EXPECT_TRUE(war->troopListMode);
}

TEST_F(TroopPanelTest, ADeletedUnitLeavesTheListAndTheRowCache) {
    place(sayuri, 1, 1, 0);
    CChara* doomed = place(hyakka, 2, 2, 1);
    openList();
    // Deleted while the list is open: list and cache hold pointers to the unit, so both must drop
    // it before the next drawing.
    war->deleteUnit(doomed);
    EXPECT_EQ(war->troopList.size(), 1u);
    EXPECT_EQ(war->troopRowCache.size(), 1u);
    drawWithLog();  // nothing left that points at the unit
}

TEST_F(TroopPanelTest, RowImagesHoldTheStatsWithEndlessAtkAndTheMoveColumnShifted) {
    CChara* unit = place(sayuri, 1, 1, 0);
    unit->weapon = ItemObject();
    const auto atkUp = static_cast<size_t>(UnitCodes::abilities().atkUp);
    // atkBonus() includes this total, so it is zeroed before the rest is measured. If the other
    // sources gave 4, the total would become 95 and the bonus exactly 99, the value shown as the
    // infinity sign.
    unit->abilityTotals[atkUp] = 0;
    unit->abilityTotals[atkUp] = 99 - unit->atkBonus();
    ASSERT_EQ(unit->atkBonus(), 99);
    // No drawing call is needed: opening the panel renders the row images, and the recorder
    // catches their glyphs.
    open();
    const auto infinity = drawn("∞");
    ASSERT_EQ(infinity.size(), 1u);
    EXPECT_EQ(infinity[0].style, "trooperCache");
    const Zorel::String move = Zorel::String("%d", unit->data().move);
    const auto shown = drawn(move);
    ASSERT_FALSE(shown.empty());
    // The same text is drawn once more at the expected column, x 706, and the recorded positions
    // are compared, so the alignment need not be worked out by hand. Other stats may show the same
    // number, hence the search for one match.
    recorder.texts.clear();
    drawText(move, "trooperCache", 706, 0, 2, 0, -1, false, -1, false);
    bool atColumn = false;
    for (const auto& text : shown) atColumn = atColumn || (text.x == recorder.texts[0].x && text.y == 0);
    EXPECT_TRUE(atColumn);
}

// Each stat header sorts by its own stat with every bonus: the second unit
// has a bonus in that stat alone, the first a larger one in every other
// stat, so a header that read the wrong stat would put the first last.
// Clicking the header again reverses.
TEST_F(TroopPanelTest, EachStatHeaderSortsByItsOwnStat) {
    const char* const states[] = {"AtkUp", "DefUp", "MatkUp", "MdefUp", "LukUp", "LinkUp", "MoveUp"};
    struct Case {
        int column;
        int state;  // index into states; -1: MP
    };
    // From column 4 on, the state index is the column less 4.
    const Case cases[] = {{3, -1}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        war->troopList.clear();
        // Walks a copy, because deleteUnit changes war->units.
        for (CChara* unit : std::vector<CChara*>(war->units)) war->deleteUnit(unit);
        // Both units are the same chara, so only the states and MP below set them apart.
        CChara* first = place(student1, 1, 1, 1);
        CChara* second = place(student1, 2, 2, 1);
        for (int k = 0; k < 7; ++k) {
            // For column 4 the first unit gets 40 in everything but AtkUp and the second 20 in
            // AtkUp alone. For the MP case, -1 matches no k: the first gets all seven states, the
            // second none, and MP 5 against 30 decides.
            if (k != c.state) first->addState(stateIds[states[k]], 9, 40, {.ignoreGuards = true, .quiet = true});
            if (k == c.state) second->addState(stateIds[states[k]], 9, 20, {.ignoreGuards = true, .quiet = true});
        }
        first->mp = c.state == -1 ? 5 : 30;
        second->mp = c.state == -1 ? 30 : 5;
        openList();
        clickHeader(c.column);
        EXPECT_EQ(war->troopSortColumn, c.column);
        EXPECT_EQ(war->troopList, (std::vector<CChara*>{first, second}));
        EXPECT_LT(war->troopSortKey(first, c.column), war->troopSortKey(second, c.column));
        clickHeader(c.column);
        EXPECT_EQ(war->troopList, (std::vector<CChara*>{second, first}));
        // Closing resets column and direction, so the next case starts ascending again.
        clickAt(0, 0, 2);  // close
    }
    EXPECT_EQ(war->troopSortKey(war->units[0], 11), 0) << "no such column";
}

// The right button closes the panel into the phase that opened it; the next
// opening starts again from list order, ascending, on the summary.
TEST_F(TroopPanelTest, ARightClickClosesAndTheNextOpeningStartsAfresh) {
    CChara* a = unitWithHp(sayuri, 1, 1, 0, 20);
    CChara* b = unitWithHp(student1, 2, 2, 1, 10);
    war->setPhase(WarPhase::TroopPanel);
    openList();
    // HP 20 and 10 sort to b, a and, reversed, to a, b. Back on column 0 the direction stays
    // reversed, so placement order a, b reads b, a.
    clickHeader(2);
    clickHeader(2);
    ASSERT_FALSE(war->troopAscending);
    clickHeader(0);  // the initial order again, still reversed
    EXPECT_EQ(war->troopSortColumn, 0);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{b, a}));
    clickAt(400, 400, 2);
    EXPECT_EQ(war->currentPhase(), WarPhase::PlayerIdle);
    EXPECT_EQ(war->troopScroll, nullptr);
    open();
    EXPECT_FALSE(war->troopListMode);
    EXPECT_EQ(war->troopSortColumn, 0);
    EXPECT_TRUE(war->troopAscending);
    EXPECT_EQ(war->troopList, (std::vector<CChara*>{a, b}));
}

}  // namespace
