/*
 * Gives each test a private working folder, running null audio and a sound database filled from
 * plain maps. SetUp makes the folder current before the audio starts, so relative names such as
 * data/voice2/x-01.wav resolve inside it. A test then writes its files and rows before it loads
 * the tables. The tables and playback state outlive a single test, so TearDown empties them.
 */
#pragma once
// Sound tests run the real kit on its null backend in a scratch game folder:
// the test writes the files a table row names, fills the fake database, and
// reads the kit's state of each handle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/fake_game_services.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "platform/audio_fixtures.h"
#include "platform/sound.h"
#include "platform/testing_audio.h"
#include "platform/testing_files.h"

namespace Zorel {

class FakeSoundDatabase : public SoundDatabase {
public:
    using Row = std::map<std::string, std::string>;

    int rowCount(Table table) const override { return static_cast<int>(rows(table).size()); }
    // A row number out of range or a column the row lacks gives a default ReturnValue, so a test
    // row lists just the columns it is about.
    ReturnValue get(Table table, int row, const String& column) override {
        const std::vector<Row>& list = rows(table);
        if (row < 0 || row >= static_cast<int>(list.size())) return ReturnValue();
        auto found = list[row].find(column);
        return found == list[row].end() ? ReturnValue() : ReturnValue(String(found->second));
    }
    // An unlisted name yields set 0, so the voices of its row land in voiceIndex[0].
    int voiceSetId(const String& name) override {
        lookedUp.push_back(name);
        auto found = voiceSets.find(name);
        return found == voiceSets.end() ? 0 : found->second;
    }

    std::vector<Row> music, se, voice;
    std::map<std::string, int> voiceSets;
    std::vector<std::string> lookedUp;

private:
    const std::vector<Row>& rows(Table table) const {
        return table == Table::Music ? music : table == Table::Se ? se : voice;
    }
    std::vector<Row>& rows(Table table) { return table == Table::Music ? music : table == Table::Se ? se : voice; }
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // The process id keeps test processes running side by side out of each other's files;
        // remove_all then drops what an earlier run with the same id left.
        folder_ = std::filesystem::temp_directory_path() / ("zorel_sound_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        platform::testing::StartNullAudio();
        platform::testing::ClearMessageBoxLog();  // boxes of earlier tests
        setSoundDatabase(&database);
    }
    void TearDown() override {
        // The database is a member of the fixture and dies with it, so the global pointer to it is
        // cleared first. The sounds go while the audio still runs.
        setSoundDatabase(nullptr);
        soundTables().bgmTable.clear();
        soundTables().bgmVolumePercents.clear();
        soundTables().seTable.clear();
        soundTables().voiceTable.clear();
        soundTables().voiceIndex.clear();
        playbackState().delayedSeQueue.clear();
        platform::testing::StopNullAudio();
        // Steps out of the scratch folder before deleting it, so the process never stands in a
        // removed directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // A mono 16-bit WAV of `frames` frames at `rate` Hz.
    void writeWav(const std::string& path, int rate = 44100, int frames = 4410) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        audio_fixtures::WriteFile(path, audio_fixtures::WavBytes(std::vector<int16_t>(frames, 1000), 1, rate));
    }

    static platform::testing::SoundStateInfo state(const Sound& sound) {
        return platform::testing::SoundState(sound.kitHandle());
    }
    static bool playing(const Sound& sound) { return platform::IsSoundPlaying(sound.kitHandle()) == 1; }

    FakeGameServices game;
    FakeSoundDatabase database;

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace Zorel
