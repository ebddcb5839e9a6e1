/*
 * Gives each battle test the game's tables and a clean set of globals. The tables are loaded once
 * per process and shared, while SetUp zeroes the game variables and points the globals at the
 * fixture's own scene and party.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "battle/skill.h"
#include "battle_fixture.h"
#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/states.h"
#include "database/text_table.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "support/game_tables.h"
#include "support/table_folder.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace fs = std::filesystem;

namespace BattleFixture {
namespace {

void installTables() { TestSupport::enterTableFolder("battle", {"database", "units", "battle"}); }

}  // namespace

void loadGameData() {
    // The static initialiser runs on the first call only. The folder must be entered before the
    // tables are read, and the skill records are built after them.
    static const bool loaded = [] {
        installTables();
        Zorel::logSettings().enabled = true;
        testing::internal::CaptureStdout();
        TestSupport::loadGameTables();
        loadTextTable(gameDatabase().text);
        buildSkillRecords();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)loaded;
}

}  // namespace BattleFixture

void BattleTest::SetUp() {
    BattleFixture::loadGameData();
    for (int i = 0; i < Zorel::gameVarCount; ++i) Zorel::gameServices().var(i) = 0;
    setWarScene(&scene);
    setPartyStock(&party);
}

void BattleTest::TearDown() {
    // The globals must let go of members that die with the fixture.
    setWarScene(nullptr);
    setPartyStock(nullptr);
}
