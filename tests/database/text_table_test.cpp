/*
 * Checks the texts looked up by number or id, which are held apart from the database's own text
 * table. Reloading the database changes that table but leaves these texts alone; only
 * loadTextTable replaces them. A test that calls it must therefore save and restore both shared
 * maps.
 */
#include "database/text_table.h"

#include <gtest/gtest.h>

#include "database/database.h"
#include "database/database_fixture.h"

namespace {

class TextTableTest : public testing::Test {
protected:
    void SetUp() override { DatabaseFixture::loadGameDatabase(); }
};

TEST_F(TextTableTest, TextsByNumberUpToTheLastRow) {
    EXPECT_EQ(textById(0), "ゲームモード");
    EXPECT_EQ(textById(8), "無");
    EXPECT_EQ(textById(15), "闇");
    EXPECT_EQ(textById(53), "反撃スキル");
    // Numbers outside the table give an empty text, not the first row's.
    EXPECT_EQ(textById(54), "");
    EXPECT_EQ(textById(-1), "");
    EXPECT_EQ(textTables().byId["MenuRevSkill"], "反撃スキル") << "ids are kept with their first letter upper-cased";
}

TEST_F(TextTableTest, ReloadingTheDatabaseLeavesTheTextsAsStartUpReadThem) {
    std::string edited = DatabaseFixture::sourceTable("text.csv");
    // Replaces everything from row 53 to the end of the file, which works because that row is the
    // last.
    edited.replace(edited.find("53,menuRevSkill,"), std::string::npos, "53,menuRevSkill,edited\n");
    {
        DatabaseFixture::ScopedTable text("text.csv", edited);
        gameDatabase().load("");
    }
    EXPECT_EQ(gameDatabase().text.get(53, "text"), "edited");
    EXPECT_EQ(textById(53), "反撃スキル");
    gameDatabase().load("");  // the fixture's table again, for the tests after this one
    EXPECT_EQ(gameDatabase().text.get(53, "text"), "反撃スキル");
}

// Numbers whose row is missing read the first data row of the file.
TEST_F(TextTableTest, MissingRowsReadTheFirstDataRow) {
    Zorel::DB table;
    {
        DatabaseFixture::ScopedTable text("text.csv", "no,id,text\n5,five,first\n6,six,second\n");
        table.load("data/db/text.csv");
    }
    // These are copies, taken before the load overwrites the shared texts.
    auto saved = textTables().byNumber;
    auto savedById = textTables().byId;
    loadTextTable(table);
    EXPECT_EQ(textById(0), "first");
    // Row 5 is the first data row, so 0 and 53 borrow its text, while 6 keeps its own.
    EXPECT_EQ(textById(5), "first");
    EXPECT_EQ(textById(6), "second");
    EXPECT_EQ(textById(53), "first");
    textTables().byNumber = saved;
    textTables().byId = savedById;
}

}  // namespace
