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
#include "platform/sjis.h"
#include "units/chara.h"
#include "units/chara_data.h"

namespace fs = std::filesystem;

namespace BattleFixture {
namespace {

struct PrivateFolder {
    fs::path root;
    ~PrivateFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};
PrivateFolder privateFolder;

void copyAsShiftJis(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<std::string> sjis = platform::FromUtf8(text.str());
    if (!sjis) throw std::runtime_error("fixture text has no Shift-JIS form: " + from.string());
    std::ofstream(to, std::ios::binary) << *sjis;
}

void installTables() {
    std::string pattern = (fs::temp_directory_path() / "zorel-battle-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    privateFolder.root = pattern;
    fs::path db = privateFolder.root / "data" / "db";
    fs::create_directories(db);
    fs::path data(ZOREL_TEST_DATA);
    for (const char* folder : {"database", "units", "battle"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(data / folder / "db"))
            copyAsShiftJis(entry.path(), db / entry.path().filename());
    }
    fs::current_path(privateFolder.root);
}

void noSheet(const Zorel::String&, int, int, int, int, int, Zorel::Sprite*) {}
Zorel::Sprite noPicture(const Zorel::String&) { return {}; }

}  // namespace

void loadGameData() {
    static const bool loaded = [] {
        installTables();
        Zorel::logEnabled = true;
        testing::internal::CaptureStdout();
        gameDatabase.load("");
        loadStateCatalogue();
        loadTextTable(gameDatabase.text);
        setItemIconLoaders({noSheet, noPicture});
        loadItemCatalogue();
        buildCharaTable();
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
    setWarScene(nullptr);
    setPartyStock(nullptr);
}
