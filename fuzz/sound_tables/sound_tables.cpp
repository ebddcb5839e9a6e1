// The sound tables over a few small sounds: the input is voice.csv, then a
// NUL byte, then se.csv (without a NUL the input is voice.csv alone). The
// voice cells name numbered files of two voice sets, the effect cells file
// names of the sound folder. Every list must point into the voice table, and
// the table holds one entry per file the cells name, however often they name
// it: at most one per distinct name, and no two entries share a loaded sound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/csv.h"
#include "engine/sound_tables.h"
#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "platform/testing_audio.h"

namespace {

// A mono 16-bit WAV of `frames` frames.
std::string wavBytes(int frames) {
    std::string out;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    };
    const uint32_t data = static_cast<uint32_t>(frames) * 2;
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    for (int i = 0; i < frames; ++i) put(static_cast<uint32_t>(i * 97), 2);
    return out;
}

class TableDatabase : public Zorel::SoundDatabase {
public:
    Zorel::DB voice, se;
    int rowCount(Table table) const override {
        return table == Table::Voice ? voice.rowCount() : table == Table::Se ? se.rowCount() : 0;
    }
    Zorel::ReturnValue get(Table table, int row, const Zorel::String& column) override {
        if (table == Table::Music) return Zorel::ReturnValue();
        return (table == Table::Voice ? voice : se).get(row, column);
    }
    bool hasRow(Table table, int row) const override {
        return table == Table::Voice ? voice.hasRow(row) : table == Table::Se && se.hasRow(row);
    }
    int voiceSetId(const Zorel::String& name) override { return name == "B" ? 2 : name == "A" ? 1 : 0; }
};

// The voice file names the table's cells can name, every piece counted (the
// loader reads fewer when it cuts a cell): stem, separator and number.
size_t distinctVoiceNames(TableDatabase& database) {
    std::set<std::string> names;
    for (int row = 0; row < database.voice.rowCount(); ++row) {
        if (!database.voice.hasRow(row)) continue;
        const Zorel::String stem = database.voice.get(row, "name");
        const char* separator = database.voice.get(row, "oldfile").toInt() == 1 ? "" : "-";
        for (int category = 0; category < Zorel::csvVoiceCategoryCount; ++category)
            for (const Zorel::String& piece : database.voice.get(row, Zorel::voiceCategoryName(category)).split("|"))
                names.insert(Zorel::String("%s%s%02d", stem.c_str(), separator, piece.toInt()).c_str());
    }
    return names.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    options.syncLoads = true;
    platform::ConfigurePlatform(options);
    platform::testing::StartNullAudio();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    const std::string_view input = Zorel::fuzz::textOf(data, size);
    const size_t split = std::min(input.find('\0'), input.size());
    Zorel::fuzz::writeFile("voice.csv", input.substr(0, split));
    Zorel::fuzz::writeFile("se.csv", split < input.size() ? input.substr(split + 1) : std::string_view());
    std::filesystem::create_directories("data/voice");
    std::filesystem::create_directories("data/voice2");
    std::filesystem::create_directories("data/sound");
    for (const char* name : {"data/voice/a-01.wav", "data/voice/a-02.wav", "data/voice2/a-02.wav", "data/voice/b03.wav",
                             "data/sound/hit.wav", "data/sound/cast.wav"})
        Zorel::fuzz::writeFile(name, wavBytes(64));
    Zorel::fuzz::writeFile("data/sound/broken.wav", std::string_view("RIFF\x10\0\0\0WAVEdata", 16));

    TableDatabase database;
    database.voice.load("voice.csv");
    database.se.load("se.csv");
    Zorel::setSoundDatabase(&database);
    Zorel::loadSoundTables();
    // The dummy, then an entry per distinct file name: pieces naming a file
    // again share its entry, and with it its kit handle.
    const std::vector<Zorel::Sound>& voices = Zorel::soundTables().voiceTable;
    if (voices.empty() || voices.size() > 1 + distinctVoiceNames(database)) std::abort();
    std::set<int> handles;
    for (const Zorel::Sound& voice : voices)
        if (voice.kitHandle() != -1 && !handles.insert(voice.kitHandle()).second) std::abort();
    for (const auto& [set, lists] : Zorel::soundTables().voiceIndex)
        for (const std::vector<int>& list : lists.lists) {
            if (list.size() > static_cast<size_t>(Zorel::maxVoicePieces)) std::abort();  // a cell is cut at the bound
            for (int index : list)
                if (index < 0 || static_cast<size_t>(index) >= Zorel::soundTables().voiceTable.size()) std::abort();
        }
    if (Zorel::soundTables().seTable.size() != static_cast<size_t>(database.se.rowCount())) std::abort();
    // A row without its number loads nothing.
    for (size_t j = 0; j < Zorel::soundTables().seTable.size(); ++j)
        if (!database.se.hasRow(static_cast<int>(j)) && Zorel::soundTables().seTable[j].kitHandle() != -1) std::abort();
    Zorel::setSoundDatabase(nullptr);
    Zorel::soundTables().bgmTable.clear();
    Zorel::soundTables().bgmVolumePercents.clear();
    Zorel::soundTables().seTable.clear();
    Zorel::soundTables().voiceTable.clear();
    Zorel::soundTables().voiceIndex.clear();
    return 0;
}
