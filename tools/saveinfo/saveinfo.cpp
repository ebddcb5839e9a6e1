// saveinfo FILE...
//
// For a game save: its header, kind, turn and party (character id and
// level); for the system save "save.png": its folder and the medals held.
// Then the verdict of the loader's checks. Run from the game folder, so that
// a data/db/chara.csv there counts its characters as known. The exit status
// is 1 when any file is damaged.
#include <cstdio>
#include <string>

#include "database/database.h"
#include "engine/file.h"
#include "platform/sjis.h"
#include "saves/save_data.h"
#include "saves/save_files.h"
#include "saves/save_check.h"
#include "saves/unit_record_layout.h"
#include "saves/system_save.h"

namespace {

// Reports on each save named on the command line and folds the verdicts into one exit status. main
// loads the character table if there is one, then hands each path to describe, which reads the
// chunk, unscrambles it in place and picks the system or the game report by the tag at its start.
// Either report prints what it can read and returns false for damage. Text from a save goes
// through this helper, which turns Shift-JIS into UTF-8 and keeps the raw bytes when they do not
// convert.
std::string shown(const Zorel::String& text) { return platform::ToUtf8(text).value_or(text); }

const char* kindName(int kind) {
    static const char* const names[] = {"talk", "intermission", "war map", "stage"};
    return kind >= 0 && kind < 4 ? names[kind] : "unknown";
}

// The folder a game save lies in ("__stagesave" makes any save a stage save).
Zorel::String folderOf(const std::string& path) {
    // Only the last folder name counts: "game/save01/a.png" gives "save01", and so does
    // "save01/a.png". A bare file name gives an empty folder.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    size_t before = path.find_last_of('/', slash - 1);
    return path.substr(before == std::string::npos ? 0 : before + 1,
                       slash - (before == std::string::npos ? 0 : before + 1));
}

bool describeSystemSave(const Zorel::Bytes& block) {
    // The size is checked first because the fields below are read at fixed offsets.
    if (block.size() < static_cast<size_t>(systemSaveSize)) {
        std::printf("  damaged: the system save holds %zu bytes, not %d\n", block.size(), systemSaveSize);
        return false;
    }
    GameSaveData data(block);
    std::printf("  system save, folder \"%s\", last slot %d (page %d)\n", shown(data.text(16, 16)).c_str(),
                data.get(34, 1), data.get(32, 1));
    std::printf("  medals:");
    int held = 0;
    for (int i = 0; i < systemSaveMedals; ++i) {
        // Each medal is a 4-byte entry from offset 64, so medal 3 is at 76; any nonzero value
        // counts as held.
        if (data.get(64 + 4 * i, 4) == 0) continue;
        std::printf(" %d", i);
        ++held;
    }
    std::printf(held ? "\n" : " none\n");
    std::printf("  sound\n");
    return true;
}

bool describeGameSave(const std::string& path, const Zorel::Bytes& bytes) {
    GameSaveData block(bytes);
    Zorel::String folder = folderOf(path);
    // The folder goes into both the counts and the validation, since it can decide the save's
    // kind.
    SaveCounts counts = saveCountsOf(block, folder);
    int kind = static_cast<int>(counts.kind);
    std::printf("  game save, %d bytes, version %d, part %d, scenario %d, difficulty %s, play time %d frames\n",
                block.size(), block.get(SaveLayout::version, 1), block.get(SaveLayout::part, 1),
                block.get(SaveLayout::scenario, 1), block.get(SaveLayout::difficulty, 1) ? "hard" : "normal",
                block.get(SaveLayout::playTime, 4));
    std::printf("  kind %d (%s)", kind, kindName(kind));
    if (counts.kind == SaveKind::War) std::printf(", turn %d", block.get(SaveLayout::headerTurn, 2));
    std::printf("\n");
    // Validated before the party is listed but reported after it, so a damaged save still shows
    // what could be read.
    Zorel::String problem = validateGameSave(block, folder);
    std::printf("  party of %d:", counts.party);
    for (int i = 0, at = firstUnitRecord(counts); i < counts.party; ++i, at += SaveLayout::unitRecordSize) {
        // The party count comes from the save itself, so a short block ends the list here instead
        // of being read past its end.
        if (!block.holds(at, SaveLayout::unitRecordSize)) break;
        std::printf(" (%d, level %d)", block.get(at + UnitRecordAt::charaId, 2),
                    block.get(at + UnitRecordAt::level, 1));
    }
    std::printf("\n");
    if (!problem.empty()) {
        std::printf("  damaged: %s\n", shown(problem).c_str());
        return false;
    }
    std::printf("  sound\n");
    return true;
}

bool describe(const std::string& path) {
    std::printf("%s\n", path.c_str());
    SaveChunk chunk = readSaveChunk(path);
    if (!chunk.ok()) {
        std::printf("  damaged: %s\n", shown(chunk.problem).c_str());
        return false;
    }
    unscrambleSaveBytes(chunk.data);
    // The tag is readable only after unscrambling; the size test keeps the comparison inside the
    // block.
    if (chunk.data.size() >= 5 && std::string(chunk.data.begin(), chunk.data.begin() + 5) == "vssys")
        return describeSystemSave(chunk.data);
    return describeGameSave(path, chunk.data);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: saveinfo FILE...\n");
        return 2;
    }
    if (Zorel::fileSize("data/db/chara.csv") != -1) gameDatabase().chara.load("data/db/chara.csv");
    bool allSound = true;
    // describe stands first in the condition, so the files after a damaged one are still reported.
    for (int i = 1; i < argc; ++i) allSound = describe(argv[i]) && allSound;
    return allSound ? 0 : 1;
}
