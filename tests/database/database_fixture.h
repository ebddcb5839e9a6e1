#pragma once
// The test database: the UTF-8 fixture tables of tests/data/database/db,
// converted to Shift-JIS into a private folder of this test program, which
// becomes the working folder, so "data/db/" names the copy and tests may
// change files without touching one another.
#include <string>
#include <vector>

namespace DatabaseFixture {

// Creates the private folder (once per program) and makes it current.
void installDataFolder();

// The game's start-up load of the fixture (once per program): the tables,
// the interface texts and the state and item catalogues. Returns what the
// load wrote to the log.
const std::string& loadGameDatabase();

// The icon sheets the item catalogue asked for ("path count across down
// width height", or just the path of a whole picture), in order. The test
// program loads no pictures.
const std::vector<std::string>& iconRequests();

// The UTF-8 text of a fixture table as it stands in the repository.
std::string sourceTable(const std::string& file);

// Writes a table of the private folder from UTF-8 text (converted to
// Shift-JIS) and puts the fixture's version back when it goes out of scope.
class ScopedTable {
public:
    ScopedTable(std::string file, const std::string& utf8Text);
    ~ScopedTable();
    ScopedTable(const ScopedTable&) = delete;
    ScopedTable& operator=(const ScopedTable&) = delete;

private:
    std::string file;
};

// Runs `load` and returns what it wrote to the log (standard output).
template <class Load>
std::string logOf(Load load);

}  // namespace DatabaseFixture

#include <gtest/gtest.h>

template <class Load>
std::string DatabaseFixture::logOf(Load load) {
    testing::internal::CaptureStdout();
    load();
    return testing::internal::GetCapturedStdout();
}
