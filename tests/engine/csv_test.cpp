#include "engine/csv.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files_folder.h"
#include "support/memory_limit.h"

namespace {

class CsvTest : public TempWorkingFolder {
protected:
    // A table loaded from a file holding `text`.
    Zorel::DB& table(const std::string& text) {
        makeFile("table.csv", text);
        db.load("table.csv");
        return db;
    }

    Zorel::DB db;
};

TEST_F(CsvTest, CellsByNumberAndColumnNameFallBackToTheFirst) {
    Zorel::DB& items = table("no,name\n1,a\n2,b\n");
    EXPECT_EQ(items.rowCount(), 2);
    EXPECT_EQ(items.get(2, "name"), "b");
    EXPECT_EQ(items.get(7, "name"), "a");
    EXPECT_FALSE(items.hasRow(7)) << "a lookup never enters a number";
    EXPECT_EQ(items.get(1, "x"), "1");
    EXPECT_EQ(items.get(2, "no"), "2");
    int number = items.get(2, "no");
    EXPECT_EQ(number, 2);
}

TEST_F(CsvTest, LastLineWithoutLineFeedIsDropped) {
    EXPECT_EQ(table("no,name\n1,a\n2,b").rowCount(), 1);
    EXPECT_EQ(db.get(2, "name"), "a");
    EXPECT_EQ(table("no,name").rowCount(), 0);
}

TEST_F(CsvTest, CarriageReturnCutsTheFieldButNotTheRow) {
    Zorel::DB& cut = table("a,b\r\nab\rcd,ef\r\n");
    EXPECT_EQ(cut.rowCount(), 1);
    EXPECT_EQ(cut.get(0, "a"), "ab");
    EXPECT_EQ(cut.get(0, "b"), "ef");
}

TEST_F(CsvTest, QuotesAreOrdinaryCharacters) {
    Zorel::DB& quoted = table("no,text,after\n1,\"x,y\",z\n");
    EXPECT_EQ(quoted.get(1, "text"), "\"x");
    EXPECT_EQ(quoted.get(1, "after"), "y\"");
}

TEST_F(CsvTest, FieldsKeepEveryByte) {
    // Shift-JIS text whose second bytes look like ASCII ('ソ' is 83 5C, 'ボ' 83 7B).
    Zorel::DB& japanese = table("no,name\n3, ソボ剣 \n");
    EXPECT_EQ(japanese.get(3, "name"), " ソボ剣 ");
}

TEST_F(CsvTest, EmptyLinesDuplicatesAndSpaces) {
    Zorel::DB& odd = table("no,name,name\n5,first,second\n\n5,again,x\n 9,spaced,y\n");
    EXPECT_EQ(odd.rowCount(), 4);
    EXPECT_EQ(odd.get(5, "name"), "first");   // first row of a number, first column of a name
    EXPECT_EQ(odd.get(0, "no"), "");          // the empty line is a row keyed 0
    EXPECT_EQ(odd.get(9, "name"), "spaced");  // key through atoi
    EXPECT_EQ(odd.get(9, "no").toInt(), 9);
}

TEST_F(CsvTest, ShortRowsAndEmptyTablesReadEmptyText) {
    Zorel::DB& shortRow = table("no,name,hp\n1,a\n2\n");
    EXPECT_EQ(shortRow.get(1, "hp"), "");
    EXPECT_EQ(shortRow.get(2, "name"), "");
    EXPECT_EQ(shortRow.get(2, "no"), "2");

    Zorel::DB& headerOnly = table("no,name\n");
    EXPECT_EQ(headerOnly.rowCount(), 0);
    EXPECT_EQ(headerOnly.get(1, "name"), "");

    Zorel::DB missing;
    missing.load("missing.csv");
    EXPECT_EQ(missing.rowCount(), 0);
    EXPECT_EQ(missing.get(0, "no"), "");

    Zorel::DB& empty = table("");
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.get(3, "x"), "");
}

TEST_F(CsvTest, LongColumnNamesAreKeptWhole) {
    Zorel::DB& wide = table("no,aVeryLongColumnName,aVeryLongColumnNameToo\n1,x,y\n");
    EXPECT_EQ(wide.get(1, "aVeryLongColumnNameToo"), "y");
    EXPECT_EQ(wide.get(1, "aVeryLongColumnName"), "x");
}

TEST_F(CsvTest, KeyColumnNeedNotComeFirst) {
    Zorel::DB& keyed = table("name,no\na,10\nb,20\n");
    EXPECT_EQ(keyed.get(20, "name"), "b");
    Zorel::DB& unkeyed = table("id,name\n7,a\n8,b\n");
    EXPECT_EQ(unkeyed.get(8, "name"), "b");  // without "no" the first column keys the rows
}

TEST_F(CsvTest, LoadingAgainReplacesRowsAndIndexes) {
    table("no,name\n1,a\n2,b\n");
    EXPECT_EQ(db.get(2, "name"), "b");
    makeFile("other.csv", "no,title\n2,c\n");
    db.load("other.csv");
    EXPECT_EQ(db.rowCount(), 1);
    EXPECT_EQ(db.get(2, "title"), "c");
    EXPECT_EQ(db.get(2, "name"), "2");  // the old column is gone: column 0
}

TEST_F(CsvTest, PathsAreFoundWithoutCase) {
    makeFile("data/db/item.csv", "no,name\n1,sword\n");
    db.load("DATA\\Db\\Item.CSV");
    EXPECT_EQ(db.get(1, "name"), "sword");
}

TEST_F(CsvTest, PlainTableCountsTheHeader) {
    makeFile("plain.csv", "a,b\n1,2\n");
    Zorel::Csv plain;
    plain.load("plain.csv");
    EXPECT_EQ(plain.rowCount(), 2);
}

// What a table holds is bounded by its file: 8 MiB of empty lines or of
// empty fields used to take a heap row each, hundreds of MiB.
TEST_F(CsvTest, RowsOfAHugeTableStayWithinItsFile) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the address-space limit proves nothing under the sanitizer";
    constexpr size_t bytes = size_t{8} << 20;
    const struct {
        const char* name;
        std::string text;
        int rows;
    } cases[] = {
        {"empty lines", "no,name\n" + std::string(bytes, '\n'), Zorel::Csv::maxRows},
        {"empty fields", "no,name\n" + std::string(bytes, ','), 0},
        {"comma lines",
         [] {
             std::string text = "no,name\n";
             for (size_t i = 0; i < bytes / 2; ++i) text += ",\n";
             return text;
         }(),
         Zorel::Csv::maxRows},
    };
    for (const auto& c : cases) {
        makeFile("huge.csv", c.text);
        EXPECT_TRUE(support::RunsWithinMemory(160, [&] {
            Zorel::DB huge;
            huge.load("huge.csv");
            return huge.rowCount() == c.rows && huge.get(0, "name") == "";
        })) << c.name;
    }
    // The empty lines keep their place as rows keyed 0 with one empty field.
    Zorel::DB& gaps = table("no,name\n\n\r\n3,c\n");
    EXPECT_EQ(gaps.rowCount(), 3);
    EXPECT_EQ(gaps.get(3, "name"), "c");
    EXPECT_EQ(gaps.get(0, "name"), "");
    EXPECT_TRUE(gaps.hasRow(0));
    EXPECT_FALSE(gaps.hasRow(1));
}

// A keyed table keeps at most maxRows data rows, its header besides them (a
// plain table counts its header as a row): the lines past them are dropped,
// with an error line, rows of a number included.
TEST_F(CsvTest, RowsPastTheBoundAreDroppedWithAnError) {
    std::string text = "no,name\n1,a\n";
    text.append(size_t(Zorel::Csv::maxRows), '\n');
    text += "7,late\n";
    testing::internal::CaptureStdout();
    Zorel::DB& cut = table(text);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cut.rowCount(), Zorel::Csv::maxRows);
    EXPECT_TRUE(cut.hasRow(1));
    EXPECT_FALSE(cut.hasRow(7));
    EXPECT_EQ(cut.get(7, "name"), "a");
    EXPECT_NE(log.find("[Error]\tThe table table.csv has more than 65536 rows"), std::string::npos) << log;

    Zorel::Csv plain;
    testing::internal::CaptureStdout();
    plain.load("table.csv");
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(plain.rowCount(), Zorel::Csv::maxRows);
    EXPECT_NE(log.find("[Error]\tThe table table.csv has more than 65536 rows"), std::string::npos) << log;

    // Right at the bound nothing is cut and nothing is logged: the last of
    // exactly maxRows data rows is there.
    testing::internal::CaptureStdout();
    Zorel::DB& full = table("no,name\n" + std::string(size_t(Zorel::Csv::maxRows) - 1, '\n') + "7,last\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(full.rowCount(), Zorel::Csv::maxRows);
    EXPECT_EQ(full.get(7, "name"), "last");
}

// A table that does not fit in memory is a logged error and an empty table,
// never an escaping std::bad_alloc.
TEST_F(CsvTest, RunningOutOfMemoryIsALoggedEmptyTable) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the address-space limit proves nothing under the sanitizer";
    makeFile("huge.csv", "no,name\n" + std::string(size_t{48} << 20, '\n'));
    EXPECT_TRUE(support::RunsWithinMemory(80, [&] {
        testing::internal::CaptureStdout();
        Zorel::DB huge;
        huge.load("huge.csv");
        const std::string log = testing::internal::GetCapturedStdout();
        return huge.rowCount() == 0 && huge.get(1, "name") == "" &&
               log.find("[Error]\tNot enough memory to read the table huge.csv") != std::string::npos;
    }));
}

}  // namespace
