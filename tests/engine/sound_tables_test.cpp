#include "engine/sound_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/csv.h"
#include "engine/sound_test_fixture.h"
#include "platform/file.h"
#include "platform/rawfile.h"
#include "tests/support/build_paths.h"

namespace Zorel {
namespace {

using SoundTablesTest = SoundTest;

TEST_F(SoundTablesTest, MusicRowsNameTheirFileAndVolumeCorrection) {
    writeWav("data/music3/a.wav", 44100);
    std::filesystem::copy_file(testsupport::testData() + "/sound/tone.ogg", "data/music3/b.ogg");
    database.music = {
        {{"fname", "a"}, {"wav", "1"}, {"volhosei", "0"}},
        {{"fname", "b"}, {"wav", "0"}, {"volhosei", "80"}},
        {{"fname", "a"}, {"wav", ""}},  // looks for a.ogg: not there
        {{"fname", "gone"}, {"wav", "1"}, {"volhosei", "50"}},
    };
    loadSoundTables();
    ASSERT_EQ(soundTables().bgmTable.size(), 4u);
    EXPECT_GT(soundTables().bgmTable[0].kitHandle(), 1);
    EXPECT_EQ(soundTables().bgmTable[0].frequency, 44100);
    EXPECT_EQ(soundTables().bgmVolumePercents, (std::vector<int>{100, 80, 100, 50}));
    EXPECT_FLOAT_EQ(soundTables().bgmTable[0].volumeFactor, 1.0f);
    EXPECT_FLOAT_EQ(soundTables().bgmTable[1].volumeFactor, 0.8f);
    EXPECT_EQ(platform::GetSoundLengthMs(soundTables().bgmTable[1].kitHandle()), 1500) << "b.ogg";
    EXPECT_EQ(soundTables().bgmTable[2].kitHandle(), -1) << "a failed load keeps its place";
    EXPECT_EQ(soundTables().bgmTable[3].kitHandle(), -1);
    EXPECT_FALSE(soundTables().streamModeOn) << "effects and voices load into memory";
    EXPECT_EQ(playbackState().currentBgm, -1);
}

TEST_F(SoundTablesTest, EffectsKeepTheirExtension) {
    writeWav("data/sound/click.wav");
    database.se = {{{"fname", "click.wav"}}, {{"fname", "click"}}};
    loadSoundTables();
    ASSERT_EQ(soundTables().seTable.size(), 2u);
    EXPECT_GT(soundTables().seTable[0].kitHandle(), 1);
    EXPECT_EQ(soundTables().seTable[1].kitHandle(), -1);
    EXPECT_FLOAT_EQ(soundTables().seTable[0].volumeFactor, 1.0f);
}

// Voice files are told apart by their rate.
TEST_F(SoundTablesTest, VoiceCellsResolveToFilesOfBothVoiceFolders) {
    writeWav("data/voice2/x-01.wav", 22050);
    writeWav("data/voice/x-01.wav", 8000);  // shadowed by the newer folder
    writeWav("data/voice/x-03.wav", 11025);
    writeWav("data/voice2/y02.wav", 16000);
    database.voiceSets = {{"Xia", 5}, {"Yon", 6}};
    database.voice = {
        {{"id", "Xia"}, {"name", "x"}, {"ext", "0"}, {"oldfile", "0"}, {"attack", "1|3"}, {"action1", ""}},
        {{"id", "Yon"}, {"name", "y"}, {"ext", "50"}, {"oldfile", "1"}, {"cutin", "2"}, {"other", "|1"}},
    };
    loadSoundTables();

    ASSERT_EQ(soundTables().voiceTable.size(), 6u);  // the dummy, 2 of x, 3 of y
    EXPECT_EQ(soundTables().voiceTable[0].kitHandle(), -1) << "the dummy voice plays nothing";
    EXPECT_GE(soundTables().voiceTable.capacity(), 2048u);
    const auto& x = soundTables().voiceIndex[5].lists;
    EXPECT_EQ(x[int(VoiceCategory::attack)], (std::vector<int>{1, 2}));
    EXPECT_TRUE(x[int(VoiceCategory::action1)].empty());
    EXPECT_EQ(soundTables().voiceTable[1].frequency, 22050);
    EXPECT_EQ(soundTables().voiceTable[2].frequency, 11025);
    EXPECT_FLOAT_EQ(soundTables().voiceTable[1].volumeFactor, 1.0f);

    const auto& y = soundTables().voiceIndex[6].lists;
    EXPECT_EQ(y[int(VoiceCategory::cutin)], (std::vector<int>{3}));
    EXPECT_EQ(soundTables().voiceTable[3].frequency, 16000) << "old names have no separator";
    EXPECT_FLOAT_EQ(soundTables().voiceTable[3].volumeFactor, 0.5f);
    EXPECT_EQ(y[int(VoiceCategory::other)], (std::vector<int>{4, 5})) << "an empty piece still counts";
    EXPECT_EQ(soundTables().voiceTable[4].kitHandle(), -1) << "y00.wav does not exist";
}

// A file named again shares the sound already loaded: a cell naming one voice
// as often as a cell may used to read and decode it each time.
TEST_F(SoundTablesTest, AVoiceFileNamedAgainSharesTheLoadedSound) {
    writeWav("data/voice2/r-01.wav", 22050, 7000);
    writeWav("data/voice2/r-02.wav", 11025);
    std::string many = "1";
    for (int i = 1; i < maxVoicePieces; ++i) many += "|1";
    database.voiceSets = {{"Rep", 4}, {"Loud", 5}};
    database.voice = {
        {{"id", "Rep"}, {"name", "r"}, {"attack", many}, {"win", "2|1|2"}},
        {{"id", "Loud"}, {"name", "r"}, {"ext", "150"}, {"damage1", "1|9"}},
    };
    loadSoundTables();
    ASSERT_EQ(soundTables().voiceTable.size(), 4u) << "the dummy, r-01, r-02 and the missing r-09";
    const int first = soundTables().voiceTable[1].kitHandle();
    ASSERT_GE(first, 0);
    const auto& rep = soundTables().voiceIndex[4].lists;
    ASSERT_EQ(rep[int(VoiceCategory::attack)].size(), size_t(maxVoicePieces));
    for (int index : rep[int(VoiceCategory::attack)]) ASSERT_EQ(soundTables().voiceTable[index].kitHandle(), first);
    const std::vector<int>& win = rep[int(VoiceCategory::win)];
    EXPECT_NE(soundTables().voiceTable[win[0]].kitHandle(), first);
    EXPECT_EQ(soundTables().voiceTable[win[0]].kitHandle(), soundTables().voiceTable[win[2]].kitHandle());
    EXPECT_EQ(soundTables().voiceTable[win[1]].kitHandle(), first);
    EXPECT_EQ(soundTables().voiceTable[win[0]].frequency, 11025);

    // Another row naming the file shares its entry; the handle has one volume,
    // and it is the correction of the row that named the file last.
    const std::vector<int>& loud = soundTables().voiceIndex[5].lists[int(VoiceCategory::damage1)];
    EXPECT_EQ(loud[0], rep[int(VoiceCategory::attack)][0]);
    EXPECT_FLOAT_EQ(soundTables().voiceTable[loud[0]].volumeFactor, 1.5f);
    applyVolumes(100, 100, 40);
    EXPECT_EQ(state(soundTables().voiceTable[1]).volume, 153) << "102 at 1.5";
    EXPECT_EQ(soundTables().voiceTable[loud[1]].kitHandle(), -1) << "r-09.wav does not exist";
}

// Rows naming the same few files, as many as a table may hold, take an entry
// per file: a cell's list holds the shared entries, repeats and order as the
// cell writes them, so a file named more often is drawn more often. Each piece
// used to take an entry of its own (26 cells x 100 pieces x 65,536 rows).
TEST_F(SoundTablesTest, RowsNamingTheSameFilesShareAnEntryPerFile) {
    writeWav("data/voice2/x-01.wav", 22050);
    writeWav("data/voice/x-02.wav", 11025);
    const std::string cell = "1|2|1|3|1|2|1|3|1|2";  // x-03 is nowhere
    const std::vector<int> entries = {1, 2, 1, 3, 1, 2, 1, 3, 1, 2};
    database.voiceSets = {{"A", 1}, {"B", 2}, {"C", 3}};
    for (int row = 0; row < 30; ++row) {
        FakeSoundDatabase::Row line = {{"id", std::string(1, char('A' + row % 3))}, {"name", "x"}};
        line["ext"] = row % 2 ? "150" : "50";  // the last row: 150
        for (int category = 0; category < csvVoiceCategoryCount; ++category) line[voiceCategoryName(category)] = cell;
        database.voice.push_back(line);
    }
    loadSoundTables();

    ASSERT_EQ(soundTables().voiceTable.size(), 4u) << "the dummy and three files, not 30 x 26 x 10 pieces";
    EXPECT_EQ(soundTables().voiceTable[1].frequency, 22050);
    EXPECT_EQ(soundTables().voiceTable[2].frequency, 11025);
    EXPECT_EQ(soundTables().voiceTable[3].kitHandle(), -1);
    for (int set : {1, 2, 3})
        for (int category = 0; category < csvVoiceCategoryCount; ++category)
            ASSERT_EQ(soundTables().voiceIndex[set].lists[category], entries) << set << " " << category;
    EXPECT_EQ(getVoice("win", 2, 3).kitHandle(), -1);
    EXPECT_EQ(getVoice("win", 2, 4).kitHandle(), soundTables().voiceTable[1].kitHandle());
    EXPECT_FLOAT_EQ(soundTables().voiceTable[1].volumeFactor, 1.5f);
    applyVolumes(100, 100, 40);
    EXPECT_EQ(state(soundTables().voiceTable[1]).volume, 153);
    EXPECT_EQ(state(soundTables().voiceTable[2]).volume, 153);
}

// Counts the files opened through the kit's file functions while installed
// as their archive reader; every file is a loose one.
std::map<std::string, int> opened;
const platform::ArchiveFileOps countingOps = {
    [](const char* path, int option, int async) {
        ++opened[path];
        return platform::RawFileOpen(path, option, async);
    },
    platform::RawFileClose,
    platform::RawFileTell,
    platform::RawFileSeek,
    [](void* buffer, int64_t size, int64_t count, int handle) -> int64_t {
        return platform::RawFileRead(buffer, size * count, handle) / size;
    },
    platform::RawFileEof,
    platform::RawFileIsIdle,
    [](int) { return 0; },
    platform::SetCurrentDir,
    [](char* buffer) { return platform::GetCurrentDir(buffer, 1024); },
    [](char* buffer, size_t size) { return platform::GetCurrentDir(buffer, size); },
    platform::RawFindFirst,
    platform::RawFindNext,
    platform::RawFindClose,
};

// Each voice file name is looked for in the voice folders once, however often
// the cells name it (a cell of a million pieces took two lookups through the
// file layer each, minutes at start), and a cell is read up to maxVoicePieces
// pieces, the rest cut with a warning: each cut cell logged up to eight, then
// one line for them all.
TEST_F(SoundTablesTest, EachVoiceFileIsLookedForOnceAndACellIsCutAtTheBound) {
    writeWav("data/voice2/x-01.wav", 22050);
    writeWav("data/voice/x-02.wav", 11025);
    std::string alternating = "1";
    for (int i = 1; i < 20000; ++i) alternating += i % 2 ? "|2" : "|1";
    const std::string justPast = alternating.substr(0, 2 * maxVoicePieces + 1);  // one piece more than the bound
    database.voiceSets = {{"Xia", 5}};
    database.voice = {{{"id", "Xia"}, {"name", "x"}, {"attack", alternating}, {"win", "2|1|3"}}};
    for (int row = 1; row < 10; ++row) database.voice.push_back({{"id", "Yon"}, {"name", "x"}, {"other", justPast}});

    opened.clear();
    platform::SetArchiveFileOps(&countingOps);
    platform::SetUseArchives(1);
    testing::internal::CaptureStdout();
    loadSoundTables();
    const std::string log = testing::internal::GetCapturedStdout();
    platform::SetUseArchives(0);
    platform::SetArchiveFileOps(nullptr);

    EXPECT_EQ(opened["data/voice2/x-01.wav"], 2) << "looked for, then loaded";
    EXPECT_EQ(opened["data/voice2/x-02.wav"], 1) << "looked for";
    EXPECT_EQ(opened["data/voice/x-02.wav"], 1) << "loaded";
    EXPECT_EQ(opened["data/voice2/x-03.wav"], 1);
    EXPECT_EQ(opened["data/voice/x-03.wav"], 1);

    const auto& x = soundTables().voiceIndex[5].lists;
    const std::vector<int>& attack = x[int(VoiceCategory::attack)];
    ASSERT_EQ(attack.size(), size_t(maxVoicePieces));
    EXPECT_EQ(soundTables().voiceTable[attack[0]].frequency, 22050);
    EXPECT_EQ(soundTables().voiceTable[attack[maxVoicePieces - 1]].frequency, 11025) << "the pieces kept are the first";
    EXPECT_EQ(x[int(VoiceCategory::win)].size(), 3u);
    EXPECT_EQ(soundTables().voiceIndex[0].lists[int(VoiceCategory::other)].size(), size_t(maxVoicePieces));
    EXPECT_EQ(soundTables().voiceTable.size(), 4u) << "the dummy, x-01, x-02 and x-03";

    EXPECT_NE(log.find("[Warn]\tvoice.csv row 0, column attack: 19900 voices past the first 100 are not read"),
              std::string::npos)
        << log;
    size_t cellLines = 0;
    for (size_t at = log.find("[Warn]\tvoice.csv row"); at != std::string::npos;
         at = log.find("[Warn]\tvoice.csv row", at + 1))
        ++cellLines;
    EXPECT_EQ(cellLines, 8u) << log;
    EXPECT_NE(log.find("[Warn]\tvoice.csv: 10 cells in all held more than 100 voices"), std::string::npos) << log;
}

// Every spelling of one file shares one decoded copy: voice stems and effect
// names in another letter case, with "." steps or the other separator, and
// downloadable voices loaded again and again.
TEST_F(SoundTablesTest, OneDecodedCopyPerFileWhateverItsSpelling) {
    const int64_t before = platform::GetDecodedSoundBytes();
    writeWav("data/voice2/r-01.wav", 22050, 10000);   // 20,000 bytes of samples
    writeWav("data/sound/hit.wav", 22050, 5000);      // 10,000
    writeWav("data/sound/fx/bang.wav", 22050, 2000);  // 4,000
    database.voiceSets = {{"Rep", 4}, {"Loud", 5}, {"Dot", 6}};
    database.voice = {
        {{"id", "Rep"}, {"name", "r"}, {"attack", "1"}},
        {{"id", "Loud"}, {"name", "R"}, {"attack", "01"}, {"ext", "150"}},
        {{"id", "Dot"}, {"name", "./r"}, {"win", "1|001"}},
    };
    database.se = {{{"fname", "hit.wav"}},      {{"fname", "HIT.WAV"}},     {{"fname", "./Hit.wav"}},
                   {{"fname", "fx\\bang.wav"}}, {{"fname", "FX/Bang.WAV"}}, {{"fname", "fx//./bang.wav"}}};
    loadSoundTables();
    EXPECT_EQ(platform::GetDecodedSoundLimit(), soundTablesMemoryLimit);
    for (const Sound& effect : soundTables().seTable) EXPECT_GE(effect.kitHandle(), 0);
    for (size_t i = 1; i < soundTables().voiceTable.size(); ++i)
        EXPECT_GE(soundTables().voiceTable[i].kitHandle(), 0) << i;
    EXPECT_EQ(platform::GetDecodedSoundBytes() - before, 20000 + 10000 + 4000);

    for (const char* file : {"dot-00.wav", "dot-01.wav"}) writeWav(std::string("data/dlc1/voice/ch/") + file, 22050);
    loadDlcVoices("ch");
    const int64_t withDlc = platform::GetDecodedSoundBytes();
    EXPECT_EQ(withDlc - before, 20000 + 10000 + 4000 + 2 * 8820);
    for (int i = 0; i < 50; ++i) loadDlcVoices("ch");
    EXPECT_EQ(platform::GetDecodedSoundBytes(), withDlc) << "loaded again, nothing decoded again";

    // Each handle still plays on its own: volume and position are its own.
    platform::PlaySoundHandle(soundTables().seTable[0].kitHandle(), 1, 1);
    platform::testing::PublishAudioFrame();
    platform::testing::MixAudio(100);
    EXPECT_TRUE(playing(soundTables().seTable[0]));
    EXPECT_FALSE(playing(soundTables().seTable[1]));
    EXPECT_EQ(state(soundTables().seTable[1]).position, 0);
}

// The sound tables over loaded tables, as the game's database serves them:
// rows are looked up by number.
class TableSoundDatabase : public SoundDatabase {
public:
    int rowCount(Table table) const override { return of(table).rowCount(); }
    ReturnValue get(Table table, int row, const String& column) override { return of(table).get(row, column); }
    bool hasRow(Table table, int row) const override { return of(table).hasRow(row); }
    int voiceSetId(const String&) override { return 1; }
    DB music, se, voice;

private:
    const DB& of(Table table) const { return table == Table::Music ? music : table == Table::Se ? se : voice; }
};

// Numbers that no row holds load nothing: a music table padded with
// thousands of empty lines opens its one track once, not once per line, and
// an effect table's empty lines do not load its first effect again; the rows
// that are there keep their own settings.
TEST_F(SoundTablesTest, NumbersNoRowHoldsLoadNoSound) {
    writeWav("data/music3/title.wav");
    writeWav("data/sound/hit.wav");
    auto write = [](const char* path, const std::string& text) {
        audio_fixtures::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    write("music.csv", "no,fname,wav,volhosei,loopstart\n0,title,1,,500\n1,title,1,80,\n" + std::string(3000, '\n'));
    write("se.csv", "no,fname\n0,hit.wav\n\n\n");
    write("voice.csv", "no,id,name,attack\n\n\n");
    TableSoundDatabase tables;
    tables.music.load("music.csv");
    tables.se.load("se.csv");
    tables.voice.load("voice.csv");
    setSoundDatabase(&tables);
    loadSoundTables();
    setBgmLoopPoints();

    ASSERT_EQ(soundTables().bgmTable.size(), 3002u);
    EXPECT_GE(soundTables().bgmTable[0].kitHandle(), 0);
    EXPECT_GE(soundTables().bgmTable[1].kitHandle(), 0);
    EXPECT_FLOAT_EQ(soundTables().bgmTable[1].volumeFactor, 0.8f);
    EXPECT_EQ(soundTables().bgmVolumePercents[1], 80);
    for (size_t j = 2; j < soundTables().bgmTable.size(); ++j)
        ASSERT_EQ(soundTables().bgmTable[j].kitHandle(), -1) << j;
    ASSERT_EQ(soundTables().seTable.size(), 3u);
    EXPECT_GE(soundTables().seTable[0].kitHandle(), 0);
    EXPECT_EQ(soundTables().seTable[1].kitHandle(), -1);
    EXPECT_EQ(soundTables().seTable[2].kitHandle(), -1);
    EXPECT_EQ(soundTables().voiceTable.size(), 1u) << "the dummy voice only";
    EXPECT_FALSE(tables.music.hasRow(7)) << "loading looked rows up without entering them";
    setSoundDatabase(&database);
}

TEST_F(SoundTablesTest, ALaterRowOfTheSameSetReplacesEachList) {
    writeWav("data/voice2/a-01.wav");
    writeWav("data/voice2/b-02.wav");
    database.voiceSets = {{"Same", 3}};
    database.voice = {
        {{"id", "Same"}, {"name", "a"}, {"attack", "1"}, {"win", "1"}},
        {{"id", "Same"}, {"name", "b"}, {"attack", "2"}},
    };
    loadSoundTables();
    EXPECT_EQ(soundTables().voiceIndex[3].lists[int(VoiceCategory::attack)], (std::vector<int>{2}))
        << "a-01 named twice is entry 1, b-02 entry 2";
    EXPECT_TRUE(soundTables().voiceIndex[3].lists[int(VoiceCategory::win)].empty());
}

TEST_F(SoundTablesTest, LoopPointsReachTheKitInMilliseconds) {
    writeWav("data/music3/a.wav", 44100, 22050);
    writeWav("data/music3/b.wav", 44100, 22050);
    writeWav("data/music3/c.wav", 44100, 22050);
    database.music = {
        {{"fname", "a"}, {"wav", "1"}, {"loopstart", "100"}, {"loop", "200"}},
        {{"fname", "b"}, {"wav", "1"}, {"loopstart", "100"}, {"loop", "0"}},
        {{"fname", "c"}, {"wav", "1"}},
    };
    loadSoundTables();
    setBgmLoopPoints();
    for (const Sound& track : soundTables().bgmTable) platform::PlaySoundHandle(track.kitHandle(), 3, 1);
    platform::testing::PublishAudioFrame();
    platform::testing::MixAudio(8820 + 10);
    EXPECT_EQ(state(soundTables().bgmTable[0]).position, 4410 + 10) << "back to 100 ms on reaching 200 ms";
    EXPECT_EQ(state(soundTables().bgmTable[1]).position, 8830) << "loops only at its end";
    platform::testing::MixAudio(22050 - 8830 + 10);
    EXPECT_EQ(state(soundTables().bgmTable[1]).position, 4410 + 10);
    EXPECT_EQ(state(soundTables().bgmTable[2]).position, 10);
}

TEST_F(SoundTablesTest, DownloadableVoicesFillTheScenarioListOfTheirSet) {
    writeWav("data/voice2/x-01.wav");
    database.voiceSets = {{"Abc", 9}};
    database.voice = {{{"id", "Abc"}, {"name", "x"}, {"attack", "1"}}};
    loadSoundTables();
    const size_t before = soundTables().voiceTable.size();
    for (const char* file : {"abc-00.wav", "Abc-01.wav", "abc-07.wav", "nonumber.wav"})
        writeWav(std::string("data/dlc1/voice/ch/") + file, 22050);

    loadDlcVoices("ch");
    const std::vector<int>& list = soundTables().voiceIndex[9].lists[scenarioVoiceCategory];
    ASSERT_EQ(list.size(), 4u) << "as many entries as files were found";
    EXPECT_EQ(list[0], int(before));
    EXPECT_EQ(list[1], int(before + 1));
    EXPECT_EQ(list[2], 0);
    EXPECT_EQ(soundTables().voiceTable.size(), before + 2) << "07 lies outside the list, nonumber has no number";
    EXPECT_EQ(soundTables().voiceTable[before].frequency, 22050);
    EXPECT_EQ(soundTables().voiceIndex[9].lists[int(VoiceCategory::attack)], (std::vector<int>{1}))
        << "other lists untouched";

    loadDlcVoices("ch");  // again: appended again, the list points at the new copies
    EXPECT_EQ(soundTables().voiceIndex[9].lists[scenarioVoiceCategory][0], int(before + 2));
    loadDlcVoices("missing");
    EXPECT_EQ(soundTables().voiceTable.size(), before + 4);
}

TEST(VoiceCategoryTest, NamesAndNumbersFollowTheColumnOrder) {
    EXPECT_STREQ(voiceCategoryName(0), "action1");
    EXPECT_STREQ(voiceCategoryName(12), "cattack");
    EXPECT_STREQ(voiceCategoryName(26), "scenario");
    EXPECT_EQ(voiceCategoryByName("skill10"), 24);
    EXPECT_EQ(voiceCategoryByName("Attack"), -1);
    EXPECT_EQ(voiceCategoryByName(""), -1);
}

}  // namespace
}  // namespace Zorel
