/*
 * Prepares the process for the unit tests. The first test to start loads the game tables; each
 * test after that keeps them and only has the favourites and game variables set back to zero, so
 * other changes to the tables carry over.
 */
#include "units/unit_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/states.h"
#include "engine/game_services.h"
#include "support/game_tables.h"
#include "support/table_folder.h"
#include "units/chara_data.h"

namespace fs = std::filesystem;

namespace UnitFixture {
namespace {

void installTables() { TestSupport::enterTableFolder("units", {"database", "units"}); }

}  // namespace

void loadGameData() {
    // The static's initialiser runs once; if loading throws, the next call tries again.
    static const bool loaded = [] {
        installTables();
        testing::internal::CaptureStdout();
        TestSupport::loadGameTables();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)loaded;
}

}  // namespace UnitFixture

void UnitTest::SetUp() {
    UnitFixture::loadGameData();
    itemCatalogue().favourites.fill(0);
    for (int i = 0; i < Zorel::gameVarCount; ++i) Zorel::gameServices().var(i) = 0;
}
