#include "engine/sound_tables.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/constants.h"
#include "engine/file.h"
#include "engine/sound_playback.h"
#include "platform/file.h"
#include "platform/sound.h"

namespace Zorel {

SoundTables& soundTables() {
    static SoundTables state;
    return state;
}

namespace {

constexpr const char* categoryNames[] = {
#define ZOREL_VOICE_NAME(name) #name,
    ZOREL_VOICE_CATEGORIES(ZOREL_VOICE_NAME)
#undef ZOREL_VOICE_NAME
};
static_assert(std::size(categoryNames) == voiceCategoryCount);

constexpr size_t voiceTableReserve = 2048;
constexpr int streamedLoadMode = 3;
constexpr int inMemoryLoadMode = 0;
const String dlcVoicePath = "data/dlc1/voice/";

SoundDatabase* soundDatabase = nullptr;

using Table = SoundDatabase::Table;

int rows(Table table) { return soundDatabase ? soundDatabase->rowCount(table) : 0; }

bool present(Table table, int row) { return soundDatabase && soundDatabase->hasRow(table, row); }

ReturnValue cell(Table table, int row, const String& column) {
    return soundDatabase ? soundDatabase->get(table, row, column) : ReturnValue();
}

// The kit's load mode changes only when it differs from the one needed.
void useStreamMode(bool streamed) {
    if (soundTables().streamModeOn == streamed) return;
    soundTables().streamModeOn = streamed;
    platform::SetSoundLoadMode(streamed ? streamedLoadMode : inMemoryLoadMode);
}

Sound loadSound(const String& path, bool streamed, float volumeFactor) {
    useStreamMode(streamed);
    int handle = platform::LoadSound(path.c_str(), 1, -1);
    return Sound(handle, platform::GetSoundFrequency(handle), volumeFactor);
}

// "volhosei" and "ext": a correction in percent, 0 meaning 100.
float percentFactor(int percent) { return percent == 0 ? 1.0f : static_cast<float>(percent / 100.0); }

void loadMusic() {
    const int count = rows(Table::Music);
    soundTables().bgmTable.assign(count, Sound());
    soundTables().bgmVolumePercents.assign(count, 100);
    for (int j = 0; j < count; ++j) {
        if (!present(Table::Music, j)) continue;
        const char* extension = cell(Table::Music, j, "wav").toInt() == 1 ? ".wav" : ".ogg";
        String path = music3Path + cell(Table::Music, j, "fname") + extension;
        soundTables().bgmTable[j] = loadSound(path, true, 1.0f);
        int percent = cell(Table::Music, j, "volhosei").toInt();
        if (percent == 0) percent = 100;
        soundTables().bgmVolumePercents[j] = percent;
        soundTables().bgmTable[j].volumeFactor = static_cast<float>(percent / 100.0);
    }
}

void loadEffects() {
    const int count = rows(Table::Se);
    soundTables().seTable.assign(count, Sound());
    for (int j = 0; j < count; ++j)
        if (present(Table::Se, j))
            soundTables().seTable[j] = loadSound(soundPath + cell(Table::Se, j, "fname"), false, 1.0f);
}

// The voices loaded so far: their entry in the voice table, by the file name
// looked for in the newer voice folder. Every piece naming a file, in the same
// cell or elsewhere, shares its one entry (and its kit handle), so the table
// grows with the files named, not with the pieces; a name met again is neither
// looked for in the folders nor read and decoded once more.
using LoadedVoices = std::unordered_map<std::string, int>;

// The entry of one voice file: from the newer voice folder when it is there,
// else from the older one. A kit handle has one volume, and the volumes are
// set entry by entry in table order, so a file named by rows of different
// corrections plays at the one of the row that named it last: the entry keeps
// that row's factor.
int voiceEntry(LoadedVoices& loaded, const String& stem, const char* separator, int number, float factor) {
    std::vector<Sound>& table = soundTables().voiceTable;
    const String newer("%s%s%s%02d.wav", voice2Path.c_str(), stem.c_str(), separator, number);
    const auto [found, added] = loaded.try_emplace(newer.c_str(), static_cast<int>(table.size()));
    if (!added) {
        table[found->second].volumeFactor = factor;
        return found->second;
    }
    const String file =
        fileSize(newer) != -1 ? newer : String("%s%s%s%02d.wav", voicePath.c_str(), stem.c_str(), separator, number);
    table.push_back(loadSound(file, false, factor));
    return found->second;
}

// The "|"-separated pieces of a cell as String::split gives them, at most
// maxVoicePieces of them; `cut` gets the number of pieces left out.
std::vector<String> voicePieces(const String& cellText, size_t& cut) {
    std::vector<String> pieces;
    cut = 0;
    const std::string_view text(cellText.c_str());
    size_t start = 0;
    auto take = [&](size_t end) {
        if (pieces.size() < static_cast<size_t>(maxVoicePieces))
            pieces.emplace_back(std::string(text.substr(start, end - start)));
        else
            ++cut;
    };
    for (size_t found; (found = text.find('|', start)) != std::string_view::npos; start = found + 1) take(found);
    if (start < text.size()) take(text.size());
    return pieces;
}

// Cells cut to maxVoicePieces are logged one by one up to this many, then
// counted in one line at the end of the table.
constexpr int loggedCutCells = 8;

void loadVoiceRow(LoadedVoices& loaded, int row, int& cutCells) {
    const int set = soundDatabase->voiceSetId(cell(Table::Voice, row, "id"));
    const String stem = cell(Table::Voice, row, "name");
    const float factor = percentFactor(cell(Table::Voice, row, "ext").toInt());
    const char* separator = cell(Table::Voice, row, "oldfile").toInt() == 1 ? "" : "-";
    // A row's file names differ only in their number: each number's name is
    // formed and looked up once a row.
    std::unordered_map<int, int> rowEntries;
    for (int category = 0; category < csvVoiceCategoryCount; ++category) {
        size_t cut = 0;
        const std::vector<String> pieces = voicePieces(cell(Table::Voice, row, categoryNames[category]), cut);
        if (cut > 0 && ++cutCells <= loggedCutCells)
            String("voice.csv row %d, column %s: %zu voices past the first %d are not read", row,
                   categoryNames[category], cut, maxVoicePieces)
                .logWarn();
        std::vector<int> list;
        list.reserve(pieces.size());
        for (const String& piece : pieces) {
            const auto [entry, added] = rowEntries.try_emplace(piece.toInt(), 0);
            if (added) entry->second = voiceEntry(loaded, stem, separator, entry->first, factor);
            list.push_back(entry->second);
        }
        soundTables().voiceIndex[set].lists[category] = std::move(list);
    }
}

void loadVoices() {
    if (soundTables().voiceTable.capacity() < voiceTableReserve) soundTables().voiceTable.reserve(voiceTableReserve);
    soundTables().voiceTable.push_back(loadSound("dummy", false, 1.0f));  // no file: plays nothing
    const int count = rows(Table::Voice);
    LoadedVoices loaded;
    int cutCells = 0;
    for (int row = 0; row < count; ++row)
        if (present(Table::Voice, row)) loadVoiceRow(loaded, row, cutCells);
    if (cutCells > loggedCutCells)
        String("voice.csv: %d cells in all held more than %d voices; the rest of each is not read", cutCells,
               maxVoicePieces)
            .logWarn();
}

}  // namespace

const char* voiceCategoryName(int category) {
    return category >= 0 && category < voiceCategoryCount ? categoryNames[category] : "";
}

int voiceCategoryByName(const String& name) {
    for (int category = 0; category < voiceCategoryCount; ++category)
        if (name == categoryNames[category]) return category;
    return -1;
}

void setSoundDatabase(SoundDatabase* database) { soundDatabase = database; }

void loadSoundTables() {
    playbackState().fadeFramesLeft = 0;
    loaderOptions().asyncLoadMirror = false;  // every handle and its rate must be usable at once
    platform::SetAsyncLoading(0);
    platform::SetDecodedSoundLimit(soundTablesMemoryLimit);
    loadMusic();
    loadEffects();
    loadVoices();
    resetPlaybackState();
}

void setBgmLoopPoints() {
    const int count = std::min(rows(Table::Music), static_cast<int>(soundTables().bgmTable.size()));
    for (int j = 0; j < count; ++j) {
        if (!present(Table::Music, j)) continue;
        int64_t loopPoint = cell(Table::Music, j, "loopstart").toInt();
        int64_t loopStart = cell(Table::Music, j, "loop").toInt();
        if (loopPoint == 0 && loopStart == 0) continue;
        if (loopPoint != 0) platform::SetSoundLoopPoint(loopPoint, soundTables().bgmTable[j].kitHandle());
        if (loopStart != 0) platform::SetSoundLoopStart(loopStart, soundTables().bgmTable[j].kitHandle());
    }
}

// Downloadable voices: "<set>-<number>.wav" files of one character folder go
// to the "scenario" list of the set that the file name's first part names.
void loadDlcVoices(String name) {
    if (!soundDatabase) return;
    const std::vector<String> files = listFiles(String("%s%s/*.wav", dlcVoicePath.c_str(), name.c_str()), false);
    const int count = static_cast<int>(files.size());
    for (const String& file : files) {
        std::vector<String> parts = file.split("-");
        if (parts.size() < 2) {
            String("DLC voice without a number: %s", file.c_str()).logWarn();
            continue;
        }
        const int set = soundDatabase->voiceSetId(capitalize(parts[0]));
        std::vector<int>& list = soundTables().voiceIndex[set].lists[scenarioVoiceCategory];
        list.resize(count, 0);
        const int number = parts[1].toInt();
        if (number < 0 || number >= count) {
            String("DLC voice number outside its folder's list: %s", file.c_str()).logWarn();
            continue;
        }
        list[number] = static_cast<int>(soundTables().voiceTable.size());
        soundTables().voiceTable.push_back(
            loadSound(String("%s%s/%s", dlcVoicePath.c_str(), name.c_str(), file.c_str()), false, 1.0f));
    }
}

}  // namespace Zorel
