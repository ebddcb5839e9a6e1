/*
 * Gives each save test an empty save folder and fresh game state, and lets it look at the bytes a
 * save is made of. SetUp loads the tables, points the game's globals at the fixture's own objects
 * and clears old saves; TearDown unhooks them again. GameSaves works on the same objects through
 * the pointers from parts(), so a test sets plain fields, saves or loads, and reads the fields
 * back.
 */
#include <filesystem>
#include <fstream>

#include "platform/testing_files.h"
#include "saves/save_fixture.h"
#include "saves/save_files.h"
#include "shell/dialog.h"
#include "support/game_tables.h"
#include "support/table_folder.h"

namespace fs = std::filesystem;

namespace {

void loadGameData() {
    // The static initialiser runs once per process, so later tests reuse the loaded tables and the
    // entered folder.
    static const bool loaded = [] {
        TestSupport::enterTableFolder("saves", {"database", "units", "story", "saves"});
        testing::internal::CaptureStdout();
        TestSupport::loadGameTables();
        testing::internal::GetCapturedStdout();
        return true;
    }();
    (void)loaded;
}

}  // namespace

void SaveTest::SetUp() {
    loadGameData();
    // The save files are searched and removed through handles: open them as
    // the kit's start does, whatever test of this program shut a kit down.
    platform::testing::OpenHandles();
    gameEnv = &env;
    Zorel::setGameServices(&services);
    setWarScene(&scene);
    setPartyStock(&player);
    std::error_code ignored;
    fs::remove_all("save", ignored);
    fs::remove("volume.dat", ignored);
    // The parent comes first because create_directory does not make missing parents.
    for (const char* folder : {"save", "save/default", "save/__stagesave", "save/__turnsave"})
        fs::create_directory(folder);
    saveScreenState() = {};
    dialogState().open = false;
    dialogState().text.clear();
}

void SaveTest::TearDown() {
    // The map goes before the party: its list also holds party members, which player.reset() may
    // free.
    war.clearUnits();
    player.reset();
    setPartyStock(nullptr);
    setWarScene(nullptr);
    Zorel::setGameServices(nullptr);
    gameEnv = nullptr;
}

CChara* SaveTest::unit(int charaId, int x, int y, int side) { return new CChara(charaId, 0, x, y, side); }

CChara* SaveTest::member(int charaId, int x, int y) {
    CChara* made = unit(charaId, x, y, 0);
    player.addMember(made);
    return made;
}

CChara* SaveTest::onMap(CChara* unit) {
    war.list.push_back(unit);
    return unit;
}

SaveParts SaveTest::parts() {
    SaveParts p;
    p.player = &player;
    p.talk = &talk;
    p.intermission = &intermission;
    p.scenario = &scenario;
    p.war = &war;
    p.music = &music;
    return p;
}

GameSaveData SaveTest::blockOf(const Zorel::String& folder) {
    GameSaveData block;
    Zorel::String reason;
    EXPECT_TRUE(saves.buildBlock(folder, block, reason)) << reason;
    // Cut to the used length, so tests can edit the block and write it out as a file's payload.
    block.bytes.resize(static_cast<size_t>(block.usedLength));
    return block;
}

Zorel::Bytes fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Zorel::Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const char* path, const Zorel::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
