/*
 * Checks what the info window of a CChara draws: face, HP and MP, state icons, emotion number and
 * the tooltips that open under the mouse. Pictures made by the test stand in for the images, and
 * draw calls and texts are recorded, so a test finds them again by image or by string and compares
 * positions. Records pile up, which is why clearRecords comes before a second drawing that is to
 * be judged alone. Abilities and states are written straight into the unit, and a later
 * recalcAbilities would discard the former.
 */
#include <gtest/gtest.h>

#include <string>

#include "database/text_table.h"
#include "engine/text.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "units/info_window.h"
#include "units/unit_codes.h"
#include "units/window_fixture.h"

namespace {

constexpr int sayuri = 0;
constexpr int fireSword = 3;  // a weapon of attribute Fire
// State numbers are indices into CChara::states and differ from the icon numbers: states 0 to 3
// use icons 1 to 4.
constexpr int venom = 0, burn = 1, stone = 2, freeze = 3, atkUp = 8;
constexpr int invincibleState = 90;  // "invincible" 1
constexpr int bigIconState = 91;     // icon 130, beyond the small block

class InfoWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        unit = std::make_unique<CChara>(sayuri, 1, 5, 5, 0);
        // The default weapon goes, and the rebuild takes its share out of the totals, so tests
        // start without a weapon attribute.
        unit->weapon = ItemObject();
        unit->recalcAbilities();
    }
    void TearDown() override {
        // The reverse of SetUp: the unit is destroyed before the base fixture is taken down.
        unit.reset();
        WindowTest::TearDown();
    }

    // Max HP made exactly n by the stat bonus.
    void setMaxHp(int n) {
        const auto hpUp = static_cast<size_t>(UnitCodes::abilities().hpUp);
        // The old bonus must go first, because maxHp() includes it. With a base of 30, n = 40
        // stores 10 and n = -8 stores -38. The assertion checks that the bonus counts one to one;
        // when it fails it leaves this helper, not the calling test.
        unit->abilityTotals[hpUp] = 0;
        unit->abilityTotals[hpUp] = n - unit->maxHp();
        ASSERT_EQ(unit->maxHp(), n);
    }
    // The stored pair has the value first, the reverse of the parameter order here.
    void addState(int id, int turns, int value = 0) { unit->states[static_cast<size_t>(id)] = {value, turns}; }
    // Collects x in drawing order, so comparing the result also checks the order of the icons.
    // Only the first ten small icons, stored from index 256, are looked for, and a test has to
    // give them pictures beforehand.
    std::vector<double> stateIconXs() {
        std::vector<double> xs;
        for (const auto& record : recordsOf("DrawGraphRotated"))
            for (int icon = 0; icon < 10; ++icon)
                if (record.image == CChara::stateIcons[static_cast<size_t>(256 + icon)].getHandle())
                    xs.push_back(record.args[0]);
        return xs;
    }

    std::unique_ptr<CChara> unit;
};

TEST_F(InfoWindowTest, TheFaceTurnsPainedAtHalfHp) {
    setMaxHp(40);
    const int face = getCharaData(sayuri).faceno;
    CChara::faceImages[static_cast<size_t>(face)] = picture(8, 8);
    CChara::faceImages[static_cast<size_t>(200 + face)] = picture(8, 8);
    // 20 of 40 is exactly half, which already counts as pained. The pained faces are stored 200
    // places after the calm ones.
    unit->hp = 20;
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_EQ(drawsOf(CChara::faceImages[static_cast<size_t>(200 + face)]).size(), 1u);
    EXPECT_TRUE(drawsOf(CChara::faceImages[static_cast<size_t>(face)]).empty());

    clearRecords();
    // hpShown replaces the unit's own HP, still 20 here: 21 is above half, so the calm face
    // returns. With -1 the real HP decides.
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = 21});
    const auto calm = drawsOf(CChara::faceImages[static_cast<size_t>(face)]);
    ASSERT_EQ(calm.size(), 1u);
    EXPECT_EQ(calm[0].args[0], 96);
    EXPECT_EQ(calm[0].args[1], 572);
}

TEST_F(InfoWindowTest, FaceNumbersBeyondTheSheetDrawNothing) {
    CharaData& data = getCharaData(sayuri);
    const int saved = data.faceno;
    // Index 200 is also the pained picture of face 0. Neither it nor index 0 may be drawn in place
    // of face 100.
    data.faceno = 100;
    CChara::faceImages[200] = picture(8, 8);
    CChara::faceImages[0] = picture(8, 8);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = 0, .showFace = true, .hpShown = -1});
    // getCharaData gave a reference to the table entry itself, so the old number has to be put
    // back or later tests would read 100.
    data.faceno = saved;
    EXPECT_TRUE(drawsOf(CChara::faceImages[200]).empty());
    EXPECT_TRUE(drawsOf(CChara::faceImages[0]).empty());
}

TEST_F(InfoWindowTest, HpNumbersTakeThreeDigitsFromOneHundred) {
    struct Case {
        int maxHp;
        const char* current;
        float currentX;
        const char* maximum;
        float maximumX;
    };
    // The third digit needs room: from 99 to 100 the current HP starts 26 further left and the
    // maximum 10 further left.
    for (const Case& c : {Case{99, "99", 188, "/ 99", 224}, Case{100, "100", 162, "/ 100", 214}}) {
        setMaxHp(c.maxHp);
        unit->hp = c.maxHp;
        unit->mp = 5;
        clearRecords();
        unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
        auto current = drawnOnce(c.current);
        auto maximum = drawnOnce(c.maximum);
        ASSERT_TRUE(current && maximum) << c.maxHp;
        EXPECT_FLOAT_EQ(current->x, c.currentX) << c.maxHp;
        EXPECT_EQ(current->style, "charaWindowLargeNum");
        EXPECT_FLOAT_EQ(maximum->x, c.maximumX) << c.maxHp;
        EXPECT_FLOAT_EQ(maximum->y, 657) << c.maxHp;
        EXPECT_TRUE(drew(" 5")) << "MP always takes two digits";
    }
}

TEST_F(InfoWindowTest, WithoutTheFaceEverythingMovesLeftButTheHover) {
    setMaxHp(30);
    for (auto& backdrop : CChara::infoWindowImages) backdrop = picture(600, 145);
    const int width = Zorel::getWindowWidth();
    struct Case {
        bool left;
        int nameX;
        int backdropX;
    };
    // The right-hand backdrop ends at the window's edge: its x is the window width less the 600 of
    // the test picture.
    for (const Case& c : {Case{false, 850, width - 600}, Case{true, 120, 0}}) {
        for (const bool showFace : {true, false}) {
            // Without the face, name and backdrop shift by 96 on both sides. The left name goes
            // from 120 to 24, and its backdrop starts off screen at -96.
            const int l = showFace ? 0 : -96;
            clearRecords();
            unit->drawInfoWindow({.leftSide = c.left, .faceExpression = -1, .showFace = showFace, .hpShown = -1});
            auto name = drawnOnce(unit->name());
            ASSERT_TRUE(name) << c.left << showFace;
            EXPECT_FLOAT_EQ(name->x, c.nameX + l) << c.left << showFace;
            EXPECT_FLOAT_EQ(name->y, 616);
            const auto backdrop = drawsOf(CChara::infoWindowImages[c.left ? 0 : 1]);
            ASSERT_EQ(backdrop.size(), 1u) << c.left << showFace;
            EXPECT_EQ(backdrop[0].args[0], c.backdropX + l) << c.left << showFace;
            EXPECT_EQ(backdrop[0].args[1], 575);
        }
    }
}

TEST_F(InfoWindowTest, FiveStatesStepByTheWidthOfTheRowAndInvincibleOnesKeepTheirPlace) {
    for (int icon = 0; icon < 10; ++icon) CChara::stateIcons[static_cast<size_t>(256 + icon)] = picture(4, 4);
    // Icons of venom .. freeze are 1..4 (state.csv); the invincible state
    // sits between them by number but is never shown.
    addState(venom, 3);
    addState(burn, 3);
    addState(stone, 2);
    addState(freeze, 2);
    addState(invincibleState, 3);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    // Five states are active but four icons appear. The step is 28 on the left and 24 on the
    // right, where 1048 is followed by 1072.
    EXPECT_EQ(stateIconXs(), (std::vector<double>{326, 354, 382, 410}));

    clearRecords();
    unit->drawInfoWindow({.leftSide = false, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_EQ(stateIconXs(), (std::vector<double>{1048, 1072, 1096, 1120}));
}

TEST_F(InfoWindowTest, StateIconsBeyondTheSmallBlockDrawNothing) {
    // Small icons are stored at 256 plus their number, so 130 less 128 would land on the picture
    // of icon 2.
    CChara::stateIcons[256 + 130 - 128] = picture(4, 4);  // what a wrap-around would hit
    addState(bigIconState, 3);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_TRUE(drawsOf(CChara::stateIcons[256 + 2]).empty());
    // The second argument is y, and 630 is the height of the state row. This also catches an icon
    // drawn from some other image.
    for (const auto& record : recordsOf("DrawGraphRotated")) EXPECT_NE(record.args[1], 630) << "no icon in the row";
}

TEST_F(InfoWindowTest, TheStateWindowShowsEndlessTurnsAndTheEffectValue) {
    addState(atkUp, 99, 10);
    // The mouse rests on the first icon of the row, which opens the state window.
    mouse(326, 630);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    // One line of message: the window's content starts at (262, 480).
    auto turns = drawnOnce("∞");
    ASSERT_TRUE(turns);
    // The turns follow their label: 24 plus three character widths of 14 puts them at 328, behind
    // ターン. A count of 99 is shown as ∞, while the 5 further down is printed as a number.
    EXPECT_FLOAT_EQ(turns->x, 262 + 24 + 14 * 3);
    EXPECT_FLOAT_EQ(turns->y, 480 + 61);
    auto value = drawnOnce("10");
    ASSERT_TRUE(value);
    EXPECT_FLOAT_EQ(value->x, 262 + 152);
    EXPECT_TRUE(drew("効果値"));

    clearRecords();
    addState(atkUp, 5, 10);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_TRUE(drew("5"));
    EXPECT_FALSE(drew("∞"));
}

TEST_F(InfoWindowTest, TheHpWindowListsTheQuarters) {
    setMaxHp(30);
    unit->hp = 15;
    mouse(110, 650);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    auto title = drawnOnce("現在残りＨＰ50%");
    ASSERT_TRUE(title);
    EXPECT_FLOAT_EQ(title->x, 106 + 12);
    // The quarter is rounded down before it is multiplied: 30 / 4 gives 7, hence 14 and 21 rather
    // than 15 and 22.
    for (const char* value : {"21", "14", "7"}) EXPECT_TRUE(drew(value)) << value;
    auto top = drawnOnce("21");
    ASSERT_TRUE(top);
    EXPECT_FLOAT_EQ(top->x, 106 + 128);
    EXPECT_FLOAT_EQ(top->y, 571);
}

TEST_F(InfoWindowTest, TheHpWindowOfAUnitWithoutMaxHpReadsZero) {
    // With a maximum of zero or less there is nothing to divide by, so the percentage reads 0 even
    // though HP is 5. The window is drawn directly here, and the argument is its left edge.
    setMaxHp(0);
    unit->hp = 5;
    unit->drawHpThresholdWindow(106);
    EXPECT_TRUE(drew("現在残りＨＰ0%"));
    setMaxHp(-8);
    clearRecords();
    unit->drawHpThresholdWindow(106);
    EXPECT_TRUE(drew("現在残りＨＰ0%"));
}

TEST_F(InfoWindowTest, TheAttributeWindowNamesTheAffinities) {
    unit->weapon = ItemObject(fireSword, 0, 0, 0, 0, false);
    unit->recalcAbilities();
    // Settles that the sword really gives attribute 1 before the texts are judged.
    ASSERT_EQ(unit->attribute(), 1);
    mouse(280, 620);
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_TRUE(drew("炎属性"));
    auto strong = drawnOnce("地属性");
    auto weak = drawnOnce("水属性");
    ASSERT_TRUE(strong && weak);
    EXPECT_FLOAT_EQ(strong->x, 282);
    EXPECT_FLOAT_EQ(weak->x, 382);

    clearRecords();
    // Taking the sword off and rebuilding ends the Fire attribute, and 無し then appears twice.
    unit->weapon = ItemObject();
    unit->recalcAbilities();
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_EQ(drawn("無し").size(), 2u);
}

TEST_F(InfoWindowTest, AffinityTablesMatchTheirAttributes) {
    const AttributeNames names = attributeNames();
    // Numbers outside the table, on either side, give an empty name instead of reading past its
    // end.
    EXPECT_EQ(attributeName(names, 8), "");
    EXPECT_EQ(attributeName(names, -1), "");
    // Starts at 1 because 0 means no attribute.
    for (int a = 1; a < attributeKinds; ++a) {
        // Whatever a is strong against is weak against something else.
        EXPECT_NE(attributeStrongAgainst[static_cast<size_t>(a)], attributeWeakAgainst[static_cast<size_t>(a)]);
    }
}

TEST_F(InfoWindowTest, TheEmotionNumberSitsOnItsCanvasByDigits) {
    CChara::emotionCanvas = picture(144, 144);
    CChara::emotionImages = {picture(8, 8), picture(8, 8)};
    struct Case {
        int emotion;
        const char* shown;
        float x;
    };
    // A single digit is padded to two characters and gets its own x, 94 instead of 97.
    for (const Case& c : {Case{9, " 9", 94}, Case{10, "10", 97}}) {
        unit->emotion = c.emotion;
        clearRecords();
        unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
        auto drawnNumber = drawnOnce(c.shown);
        ASSERT_TRUE(drawnNumber);
        clearRecords();
        // The expected position comes from drawing the same text in the same style, so the test
        // need not know how drawText turns its arguments into the recorded x and y.
        drawText(c.shown, "charaWindowEmotionNum", c.x, 68, 1, 0, -1, false, -1, false);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_FLOAT_EQ(drawnNumber->x, recorder.texts[0].x) << c.emotion;
        EXPECT_FLOAT_EQ(drawnNumber->y, recorder.texts[0].y) << c.emotion;
    }

    // At 100 the second picture takes the place of the first, and neither the canvas nor the
    // number is drawn.
    unit->emotion = 100;
    clearRecords();
    unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
    EXPECT_EQ(drawsOf(CChara::emotionImages[1]).size(), 1u);
    EXPECT_TRUE(drawsOf(CChara::emotionImages[0]).empty());
    EXPECT_TRUE(drawsOf(CChara::emotionCanvas).empty());
    EXPECT_FALSE(drew("100"));
}

TEST_F(InfoWindowTest, TooltipRowsFollowTheirColumns) {
    const TooltipOrigin origin{100, 200};
    origin.drawLabel("ターン", 1);
    origin.drawValue("∞", 1, 2);
    origin.drawNumber(42);
    // Column 1 lies 86 to the right of column 0. A label starts 12 into its column and a value 24,
    // plus 14 for each character skipped: 100 + 24 + 86 + 28 = 238.
    EXPECT_FLOAT_EQ(drawnOnce("ターン")->x, 100 + 12 + 86);
    EXPECT_FLOAT_EQ(drawnOnce("∞")->x, 100 + 24 + 86 + 28);
    // drawNumber has a fixed place, 152 right of the origin and 61 below it.
    EXPECT_FLOAT_EQ(drawnOnce("42")->x, 252);
    EXPECT_FLOAT_EQ(drawnOnce("42")->y, 261);
}

TEST_F(InfoWindowTest, TheStateWindowValueRowByItsValueText) {
    struct Case {
        int state;
        int value;
        const char* label;    // column 0 beside the turns, or the only label
        Zorel::String shown;  // the value, or empty
        float valueX;
        bool turnsShown;
    };
    const float left = 262;
    // Where the turns are shown they take column 0 and push the label into column 1, so the value
    // of 属性 starts at 262 + 24 + 86 + 28 = 400. Without turns the label moves up to column 0, and
    // the item name starts at 262 + 24 + 70 = 356.
    const Case cases[] = {
        {venom, 1, "アイテム", "汎用剣", left + 24 + 14 * 5, false},  // item-valued
        {92, 7, "表示値が異常です", "", 0, false},
        {93, 1, "属性", textById(9), left + 24 + 86 + 14 * 2, true},
        {93, 0, nullptr, "", 0, true},  // no attribute set: the turns alone
        {94, 1, "対象", "ヒャッカ", left + 24 + 86 + 14 * 2, true},
        {95, 7, nullptr, "", 0, true},
    };
    for (const Case& c : cases) {
        // Each case needs its state alone, so that its icon comes first in the row, at the x of
        // 326 where the mouse is placed.
        unit->states = {};
        addState(c.state, 4, c.value);
        clearRecords();
        mouse(326, 630);
        unit->drawInfoWindow({.leftSide = true, .faceExpression = -1, .showFace = true, .hpShown = -1});
        const std::string name = "state " + std::to_string(c.state) + " value " + std::to_string(c.value);
        EXPECT_EQ(drew("ターン"), c.turnsShown) << name;
        EXPECT_EQ(drew("4"), c.turnsShown) << name;
        // A null label or an empty value leaves that check out; state 92 has a message but no
        // value beside it.
        if (c.label) {
            auto label = drawnOnce(c.label);
            ASSERT_TRUE(label) << name;
            EXPECT_FLOAT_EQ(label->y, 480 + 61) << name;
            EXPECT_FLOAT_EQ(label->x, left + 12 + (c.turnsShown ? 86 : 0)) << name;
        }
        if (!c.shown.empty()) {
            auto value = drawnOnce(c.shown);
            ASSERT_TRUE(value) << name;
            EXPECT_FLOAT_EQ(value->x, c.valueX) << name;
            EXPECT_FLOAT_EQ(value->y, 480 + 61) << name;
        }
        EXPECT_FALSE(drew("効果値")) << name;
        // Two cases carry 7: state 92 shows its message in place of turns and value, state 95 the
        // turns alone.
        if (c.value == 7) {
            EXPECT_FALSE(drew("7")) << name << ": the raw value is not shown";
        }
    }
}

}  // namespace
