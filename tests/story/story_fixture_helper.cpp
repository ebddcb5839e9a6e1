/*
 * Surrounds each party test with the globals the game code reads. SetUp loads the tables, points
 * the game services, war scene and party stock at the fixture's own objects, then fixes the clock
 * so that results depending on time repeat. TearDown clears those pointers again.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "database/database.h"
#include "database/item_icons.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "database/states.h"
#include "support/game_tables.h"
#include "support/table_folder.h"
#include "story/story_fixture.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace fs = std::filesystem;

namespace {

void installTables() { TestSupport::enterTableFolder("story", {"database", "units", "story"}); }

void loadGameData() {
    // The static runs the load once per process, in the first SetUp; later tests share the tables
    // and the working folder.
    static const bool loaded = [] {
        installTables();
        testing::internal::CaptureStdout();
        TestSupport::loadGameTables();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)loaded;
}

}  // namespace

void PartyTest::SetUp() {
    loadGameData();
    Zorel::setGameServices(&services);
    setWarScene(&scene);
    setPartyStock(&player);
    player.toastSink = [this](const Zorel::String& text, int kind) { toasts.push_back({text, kind}); };
    // Reads `now` at each call, so a test can move the time after SetUp.
    player.clock = [this] { return now; };
    now.year = 2026;
    now.month = 12;
    now.day = 14;
    now.hour = 23;
    now.minute = 30;
    now.second = 15;
}

void PartyTest::TearDown() {
    // Reset comes while the three globals are still installed.
    player.reset();
    setPartyStock(nullptr);
    setWarScene(nullptr);
    Zorel::setGameServices(nullptr);
}

ItemObject PartyTest::item(const char* name) { return ItemObject(itemIds[name], 0, 0, 0, 0, false); }

// The caller gets a raw pointer and must pass on or delete the unit.
CChara* PartyTest::unit(int charaId) { return new CChara(charaId, 0, 0, 0, 0); }

std::vector<int> idsOf(const std::vector<ItemObject>& items) {
    std::vector<int> ids;
    for (const ItemObject& item : items) ids.push_back(item.itemId);
    return ids;
}
