// The system save and the music-volume file as the game reads them at
// start-up: the bytes as the plain system save block, as the save chunk of
// "save/save.png" (through the file), and as "volume.dat". The restored
// folder must stay a plain folder of "save/", the page must follow the last
// slot, and no track past the music table may change.
#include <cstdlib>
#include <cstring>

#include "engine/game_services.h"
#include "engine/sound_tables.h"
#include "fuzz/support/fuzz.h"
#include "platform/file.h"
#include "saves/save_files.h"
#include "saves/save_picture.h"
#include "saves/system_save.h"
#include "saves/volumes.h"
#include "shell/game_env.h"
#include "story/player.h"

namespace {

constexpr int tracks = 90;

void checkRestored() {
    const SaveScreenState& screen = saveScreenState();
    if (screen.folder != defaultSaveFolder) std::abort();  // only "default" exists in the scratch folder
    if (screen.currentPage != screen.lastSlot / saveSlotsPerPage || screen.lastSlot > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    Zorel::fuzz::enterScratch();
    platform::fs::MakeDirectory("save");
    platform::fs::MakeDirectory("save/default");
    GameEnv env;
    gameEnv = &env;
    CPlayer player;
    Zorel::Bytes bytes(data, data + size);

    if (applySystemSave(bytes, player)) checkRestored();
    Zorel::Bytes scrambled = bytes;
    scrambleSaveBytes(scrambled);
    if (writeSaveFile("save/save.png", blankPng(32, 32), scrambled) && loadSystemData(player)) checkRestored();

    Zorel::soundTables().bgmTable.assign(tracks, {});
    Zorel::soundTables().bgmVolumePercents.assign(tracks, 100);
    Zorel::fuzz::writeFile("volume.dat", data, size);
    loadVolumes();
    if (Zorel::soundTables().bgmVolumePercents.size() != tracks) std::abort();
    for (size_t i = std::min<size_t>(size, 83); i < tracks; ++i)
        if (Zorel::soundTables().bgmVolumePercents[i] != 100) std::abort();
    Zorel::soundTables().bgmTable.clear();
    Zorel::soundTables().bgmVolumePercents.clear();
    gameEnv = nullptr;
    return 0;
}
