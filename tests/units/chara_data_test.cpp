/*
 * Checks how rows of chara.csv become CharaData records and how those records feed growth, colours
 * and voices. buildCharaTable fills a table that getCharaData reads by id, and the references it
 * returns are writable, so a changed record stays changed until it is written back or the table is
 * cleared and built again. Tests that alter the table or reload the CSV therefore restore it
 * before they end.
 */
#include "units/chara_data.h"

#include <climits>
#include <fstream>

#include "database/database.h"

#include "database/name_tables.h"
#include "engine/game_services.h"
#include "units/chara.h"
#include "units/unit_fixture.h"

namespace {

using CharaDataTest = UnitTest;

TEST_F(CharaDataTest, RecordsHoldTheCsvColumns) {
    const CharaData& sayuri = getCharaData(charaIds["Sayuri"]);
    EXPECT_EQ(sayuri.name, "サユリ");
    EXPECT_EQ(sayuri.id, "Sayuri");
    EXPECT_EQ(sayuri.hp.base, 30);
    EXPECT_EQ(sayuri.hp.per, 250);
    EXPECT_EQ(sayuri.hp.perTotal, 300) << "the two growth columns are stored as their sum";
    EXPECT_EQ(sayuri.def.base, 8) << "chara.csv keeps DEF before MATK";
    EXPECT_EQ(sayuri.matk.base, 6);
    EXPECT_EQ(sayuri.move, 5);
    EXPECT_EQ(sayuri.slot, (std::array<int, 4>{2, 0, 1, 3}));
    EXPECT_EQ(sayuri.equip, (std::vector<int>{22, 29}));
    EXPECT_EQ(sayuri.faceno, 3);
    EXPECT_EQ(sayuri.faceno2, 4);
    EXPECT_EQ(sayuri.couple, (std::array<int, 4>{charaIds["Hyakka"], -1, -1, -1}));
    EXPECT_EQ(sayuri.charagap, 8);
}

// A cell with fewer than four pieces is padded with 0. In the couple column that differs from the
// -1 an unused place holds in Sayuri's record, so 0 there does not mean "no partner".
TEST_F(CharaDataTest, ShortCellsReadTheMissingPiecesAsZero) {
    const CharaData& hyakka = getCharaData(charaIds["Hyakka"]);
    EXPECT_EQ(hyakka.slot, (std::array<int, 4>{2, 2, 1, 0}));
    EXPECT_EQ(hyakka.couple[1], 0) << "an unknown partner name reads 0";
    const CharaData& norvi = getCharaData(charaIds["Norvi"]);
    EXPECT_EQ(norvi.slot, (std::array<int, 4>{9, 1, 1, 1})) << "pieces after the fourth are dropped";
    EXPECT_TRUE(norvi.equip.empty());
}

// Each colour is held three ways that must agree: integer channels, floats of channel / 255 with
// alpha 1, and the packed value Zorel::RGB makes.
TEST_F(CharaDataTest, ColoursFromTheColorCell) {
    struct Case {
        const char* chara;
        int r, g, b;
        float fr, fg, fb;
    };
    const Case cases[] = {
        {"Sayuri", 255, 0, 64, 1.0f, 0.0f, 64 / 255.0f},
        {"Norvi", 128, 128, 128, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f},  // empty cell: grey
        {"Hyakka", 10, 20, 0, 10 / 255.0f, 20 / 255.0f, 0.0f},               // two pieces only
        {"Hanabi", 0, 0, 0, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const CharaColor& colour = getCharaData(charaIds[c.chara]).color;
        EXPECT_EQ(colour.r, c.r) << c.chara;
        EXPECT_EQ(colour.g, c.g) << c.chara;
        EXPECT_EQ(colour.b, c.b) << c.chara;
        EXPECT_FLOAT_EQ(colour.rgba.r, c.fr) << c.chara;
        EXPECT_FLOAT_EQ(colour.rgba.g, c.fg) << c.chara;
        EXPECT_FLOAT_EQ(colour.rgba.b, c.fb) << c.chara;
        EXPECT_FLOAT_EQ(colour.rgba.a, 1.0f) << c.chara;
        EXPECT_EQ(colour.colour, Zorel::RGB(c.r, c.g, c.b).colour) << c.chara;
    }
}

TEST_F(CharaDataTest, UnknownIdsGetADefaultRecordAndBuildingAgainKeepsRecords) {
    // Asking for an id that has no row creates a record instead of failing; its colour is black
    // but still opaque.
    CharaData& missing = getCharaData(4242);
    EXPECT_EQ(missing.move, 0);
    EXPECT_TRUE(missing.equip.empty());
    EXPECT_EQ(missing.color.r, 0);
    EXPECT_FLOAT_EQ(missing.color.rgba.a, 1.0f);

    CharaData& sayuri = getCharaData(charaIds["Sayuri"]);
    sayuri.move = 9;
    buildCharaTable();
    EXPECT_EQ(getCharaData(charaIds["Sayuri"]).move, 9) << "a second build does not replace a record";
    // The build left the record alone, so the reference is still good and puts back the 5 that
    // RecordsHoldTheCsvColumns expects.
    sayuri.move = 5;
}

// Up to level 23 each level after the first adds per / 100, beyond it perTotal / 100, and the
// fraction is dropped. Level 10: 100 + 9 x 2.5 = 122.5, so 122. Level 30: 155 + 7 x 4 = 183.
TEST_F(CharaDataTest, GrowthByLevelMeetsAtLevel23) {
    const StatGrowth growth{100, 250, 400};
    const std::pair<int, int> cases[] = {{1, 100}, {10, 122}, {22, 152}, {23, 155}, {30, 183}};
    for (auto [level, expected] : cases) EXPECT_EQ(growthAtLevel(growth, level), expected) << "level " << level;
}

// Levels and growth come from data: the products are taken in 64 bits and the
// result stays within +-1,000,000,000 instead of overflowing.
TEST_F(CharaDataTest, GrowthFromHugeLevelsAndColumnsStaysInRange) {
    // The second row crosses the change of rate: 22 x 200,000 = 4,400,000 up to level 23, then 27
    // x 20,000,000 = 540,000,000, together 544,400,000.
    const struct {
        StatGrowth growth;
        int level;
        int expected;
    } cases[] = {
        {{0, 2000000000, 2000000000}, 23, 440000000},  // 22 x per passes the int range
        {{0, 20000000, 2000000000}, 50, 544400000},
        {{100, 250, 400}, INT_MIN, -1000000000},  // a stage's "lv" of -2147483648
        {{100, 250, 400}, INT_MAX, 1000000000},
        {{INT_MAX, INT_MAX, INT_MAX}, INT_MAX, 1000000000},
        {{INT_MIN, INT_MIN, INT_MIN}, 1, -1000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(growthAtLevel(c.growth, c.level), c.expected) << c.growth.per << " at level " << c.level;
}

// Two growth cells of 2,000,000,000 are stored as their sum kept within the int range.
TEST_F(CharaDataTest, HugeGrowthColumnsAddWithoutOverflow) {
    const int sayuri = charaIds["Sayuri"];
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before load opens it.
        std::ofstream("huge_chara.csv") << "no,name,id,hp,hpper,hpper2,mp,mpper,mpper2\n"
                                        << sayuri << ",S,Sayuri,1,2000000000,2000000000,1,-2000000000,-2000000000\n";
    }
    gameDatabase().chara.load("huge_chara.csv");
    // A build keeps records that already exist, so the table must be emptied first or the new row
    // would not be seen.
    clearCharaTable();
    buildCharaTable();
    // A copy, not a reference: the record is dropped when the table is cleared again below.
    const CharaData data = getCharaData(sayuri);
    gameDatabase().chara.load(gameDatabase().folder() + "chara.csv");
    clearCharaTable();
    buildCharaTable();
    EXPECT_EQ(data.hp.perTotal, INT_MAX);
    EXPECT_EQ(data.mp.perTotal, INT_MIN);
    EXPECT_EQ(getCharaData(sayuri).hp.perTotal, 300) << "the fixture's record is back";
}

TEST_F(CharaDataTest, AlternativeVoiceFollowsTheStoryVariables) {
    CChara sayuri(charaIds["Sayuri"], 0, 1, 1, 0);
    CChara hyakka(charaIds["Hyakka"], 0, 2, 1, 0);
    CChara hanabi(charaIds["Hanabi"], 0, 3, 1, 0);
    EXPECT_EQ(sayuri.voiceId(), voiceIds["Sayuri"]);
    EXPECT_EQ(hyakka.voiceId(), voiceIds["Hyakka"]);
    Zorel::gameServices().var(110) = 1;
    EXPECT_TRUE(sayuri.hasAltVoice());
    EXPECT_EQ(sayuri.voiceId(), voiceIds["Sayuri2"]);
    EXPECT_FALSE(hyakka.hasAltVoice()) << "character 1 follows variable 109";
    Zorel::gameServices().var(109) = 1;
    EXPECT_EQ(hyakka.voiceId(), -1) << "its \"voice2\" is None";
    Zorel::gameServices().var(120) = 1;
    EXPECT_FALSE(hanabi.hasAltVoice());
    EXPECT_EQ(hanabi.voiceId(), voiceIds["Hanabi"]);
}

}  // namespace
