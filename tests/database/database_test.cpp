/*
 * Checks how CDatabase loads its tables: row counts and cells of a good load, the folder rule,
 * error lines for damaged or absent files, and the emptying of tables. One test reads the shared
 * gameDatabase(); the others load a CDatabase of their own after changing files through
 * ScopedTable, so the damaged contents stay out of the shared database. Log text is captured
 * around the load and compared with the expected messages.
 */
#include "database/database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/database_fixture.h"
#include "support/memory_limit.h"

using DatabaseFixture::logOf;
using DatabaseFixture::ScopedTable;

namespace {

class DatabaseLoadTest : public testing::Test {
protected:
    // Installing again does nothing, so each test can call it and still run alone or in any order.
    void SetUp() override { DatabaseFixture::installDataFolder(); }
};

TEST_F(DatabaseLoadTest, EveryTableHoldsTheRowsOfItsFileAndTheFixtureLoadsCleanly) {
    const std::string& log = DatabaseFixture::loadGameDatabase();
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;

    struct Expected {
        // A pointer to member lets one loop reach the same table in any CDatabase.
        Zorel::DB CDatabase::*member;
        int rows;
        // The number in the row's "no" column, not its position: skill has 6 rows and is read at
        // 1000.
        int no;
        const char* column;
        const char* cell;
    };
    const Expected tables[] = {
        {&CDatabase::map, 2, 1, "name", "S1_2"},
        {&CDatabase::chara, 3, 0, "name", "サユリ"},
        {&CDatabase::job, 1, 0, "name", "None"},
        {&CDatabase::charadic, 2, 1, "yomi", "ひゃっか"},
        {&CDatabase::state, 4, 3, "id", "Freeze"},
        {&CDatabase::music, 3, 2, "fname", "school_enjoy"},
        {&CDatabase::se, 12, 9, "fname", "se09.wav"},
        {&CDatabase::voice, 2, 1, "name", "sayuri2"},
        {&CDatabase::shop, 2, 0, "use", "Tintuzai|Masuiyaku"},
        {&CDatabase::terrain, 3, 1, "color", "96-192-96"},
        {&CDatabase::part, 2, 1, "partname", "第二部"},
        {&CDatabase::scenario, 2, 1, "hatena1", "Heal-B"},
        {&CDatabase::skill, 6, 1000, "motion", "link"},
        {&CDatabase::item, 20, 2055, "id", "Regene1"},
        {&CDatabase::cutin, 2, 1, "talky", "36"},
        {&CDatabase::enchant, 4, 30, "name", "攻撃強化"},
        {&CDatabase::medal, 2, 1, "name", "完全勝利"},
        {&CDatabase::gallery, 1, 0, "name", "sayuri_card"},
        {&CDatabase::text, 54, 53, "text", "反撃スキル"},
        {&CDatabase::ability, 9, 224, "detail", "炎属性を付与"},
        {&CDatabase::skillAbility, 4, 19, "prefix", "1"},
    };
    // Equal lengths let the loop index both arrays with i. The member comparison below then ties
    // each expectation to the file in the same place.
    ASSERT_EQ(std::size(tables), std::size(databaseTableFiles));
    for (size_t i = 0; i < std::size(tables); ++i) {
        SCOPED_TRACE(databaseTableFiles[i].fileName);
        EXPECT_EQ(tables[i].member, databaseTableFiles[i].member);
        Zorel::DB& table = gameDatabase().*tables[i].member;
        EXPECT_EQ(table.rowCount(), tables[i].rows);
        EXPECT_EQ(table.get(tables[i].no, tables[i].column), tables[i].cell);
    }
}

TEST_F(DatabaseLoadTest, FolderIsFixedByTheFirstLoad) {
    CDatabase database;
    database.load("");
    // The second folder is ignored: folder() stays "data/db/" and the skill table is still filled.
    database.load("elsewhere");
    EXPECT_EQ(database.folder(), "data/db/");
    EXPECT_EQ(database.skill.get(2, "name"), "ファイアソード");

    CDatabase other;
    // There is no demo folder in the copy, so the error line shows which path was tried.
    std::string log = logOf([&] { other.load("demo/"); });
    EXPECT_EQ(other.folder(), "data/db/demo/");
    EXPECT_NE(log.find("data/db/demo/map.csv"), std::string::npos);
}

// Broken files must not be read out of bounds: the load names the file in an
// error line and the reads give the empty text.
TEST_F(DatabaseLoadTest, BrokenFilesAreReportedAndReadAsEmptyText) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
        const char* detailOfRow1;  // what the broken table then reads
    };
    // In the short-rows case the header has 3 fields while "0,x" has 2 and "1" has 1, so both rows
    // are counted. Without a "no" column, number 1 is still expected to reach the single data row,
    // hence "b".
    const Case cases[] = {
        {"empty file", "", "data/db/medal.csv is missing or empty", ""},
        {"no line end at all", "no,name,detail", "data/db/medal.csv is missing or empty", ""},
        {"header only", "no,name,detail\n", "data/db/medal.csv has no data rows", ""},
        {"header without no", "id,name,detail\n0,a,b\n", "data/db/medal.csv has no column \"no\"", "b"},
        {"short rows", "no,name,detail\n0,x\n1\n", "data/db/medal.csv has 2 rows with fewer fields than its 3", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedTable medal("medal.csv", test.text);
        CDatabase database;
        std::string log = logOf([&] { database.load(""); });
        EXPECT_NE(log.find(std::string("[Error]\tDatabase file ") + test.message), std::string::npos) << log;
        EXPECT_EQ(log.find("chara.csv"), std::string::npos) << "only the broken file is named";
        EXPECT_EQ(database.medal.get(1, "detail"), test.detailOfRow1);
    }
}

// The start-up check of a table walks its header in place: a header of 8 Mi
// empty column names used to become as many strings.
TEST_F(DatabaseLoadTest, AHugeHeaderIsCheckedWithinItsFile) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the address-space limit proves nothing under the sanitizer";
    // 8 << 20 is 8,388,608 commas, which part 8,388,609 empty names. At the 32 bytes a std::string
    // commonly takes on 64-bit platforms, the objects alone would need 256 MiB, against about 8
    // MiB for the file.
    ScopedTable medal("medal.csv", std::string(size_t{8} << 20, ',') + "\n1\n");
    EXPECT_TRUE(support::RunsWithinMemory(160, [] {
        CDatabase database;
        const std::string log = logOf([&] { database.load(""); });
        return log.find("[Error]\tDatabase file data/db/medal.csv has no column \"no\"") != std::string::npos &&
               database.medal.rowCount() == 1;
    }));
}

TEST_F(DatabaseLoadTest, MissingFileIsReportedAndEveryReadOfItIsEmpty) {
    std::error_code ignored;
    // The relative path names the private copy, because installDataFolder() made that folder
    // current.
    std::filesystem::remove("data/db/cutin.csv", ignored);
    CDatabase database;
    // The block after this load puts the table back before the checks, so later tests find it
    // again. The database has already read its files and keeps its empty table.
    std::string log = logOf([&] { database.load(""); });
    { ScopedTable restore("cutin.csv", DatabaseFixture::sourceTable("cutin.csv")); }

    EXPECT_NE(log.find("[Error]\tDatabase file data/db/cutin.csv is missing or empty"), std::string::npos) << log;
    EXPECT_EQ(database.cutin.rowCount(), 0);
    EXPECT_EQ(database.cutin.get(0, "base"), "");
    // A negative number and an empty column name must also give the empty text.
    EXPECT_EQ(database.cutin.get(-5, ""), "");
    EXPECT_EQ(database.medal.get(0, "name"), "はじまりの勲章") << "the other tables still load";
}

TEST_F(DatabaseLoadTest, ShortRowKeepsItsFieldsAndReadsEmptyBeyondThem) {
    // The header names 9 columns, while the rows have 3 and 4 fields. Row 5 therefore reads heal
    // as "2", its last field, and break as empty.
    ScopedTable terrain("terrain.csv", "no,name,def,heal,move,flymove,water,break,color\n0,none,1\n5,grass,10,2\n");
    CDatabase database;
    // The short rows cause an error line; capturing it keeps it out of the test output.
    logOf([&] { database.load(""); });
    EXPECT_EQ(database.terrain.get(0, "def"), "1");
    EXPECT_EQ(database.terrain.get(0, "color"), "");
    EXPECT_EQ(database.terrain.get(5, "heal"), "2");
    EXPECT_EQ(database.terrain.get(5, "break"), "");
}

TEST_F(DatabaseLoadTest, DestroyTablesEmptiesEveryTable) {
    CDatabase database;
    database.load("");
    database.destroyTables();
    // Walking databaseTableFiles also covers a table added to that list later.
    for (const DatabaseTableFile& table : databaseTableFiles) {
        SCOPED_TRACE(table.fileName);
        EXPECT_EQ((database.*table.member).rowCount(), 0);
        EXPECT_EQ((database.*table.member).get(0, "no"), "");
    }
}

}  // namespace
