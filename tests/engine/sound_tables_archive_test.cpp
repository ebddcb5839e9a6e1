#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/packer.h"
#include "engine/sound_tables.h"
#include "engine/sound_test_fixture.h"
#include "platform/file.h"
#include "platform/sound.h"
#include "tests/support/archive_layer.h"

namespace Zorel {
namespace {

// The voice table over an archive of the newer voice folder, as a data folder
// packed for release serves it.
class ArchivedVoicesTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        testsupport::startArchiveLayer();
    }
    void TearDown() override {
        SoundTest::TearDown();
        testsupport::stopArchiveLayer();
    }
};

// Ways of writing one stem that all find the same file: letter case, "."
// steps, doubled separators and the other separator. The n-th spelling is
// made of the bits of n, so every one differs from the others.
std::vector<std::string> spellings(const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int n = 0; n < count; ++n) {
        std::string spelled;
        for (int bit = n >> 1, step = 0; bit != 0; bit >>= 2, ++step) {
            static const char* const steps[] = {"", "./", ".//", ".\\"};
            spelled += steps[bit & 3];
            if ((bit & 3) == 0) spelled += "./";
        }
        for (char c : stem) spelled += (n & 1) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        out.push_back(spelled);
    }
    return out;
}

// A voice file inside an archive is read and decoded once however many
// spellings of it the voice table holds: the files named 8 and 32 ways cost
// what each file costs once, and every spelling's voice plays that file.
TEST_F(ArchivedVoicesTest, AFileNamedManyWaysIsReadAndDecodedOnce) {
    const std::vector<uint8_t> shortWav = audio_fixtures::WavBytes(std::vector<int16_t>(5000, 700), 1, 22050);
    const std::vector<uint8_t> longWav = audio_fixtures::WavBytes(std::vector<int16_t>(20000, 900), 1, 22050);
    packer::Options options;
    options.keyText = "Zorel01";
    std::filesystem::create_directories("data");
    packer::writeFile("data/voice2.dat",
                      packer::pack({{"few-01.wav", shortWav, true}, {"many-01.wav", longWav, true}}, options));
    const int few = 8, many = 4 * few;
    int set = 1;
    for (const auto& [stem, count] : {std::pair{"few", few}, std::pair{"many", many}})
        for (const std::string& spelled : spellings(stem, count)) {
            database.voiceSets[std::to_string(set)] = set;
            database.voice.push_back({{"id", std::to_string(set)}, {"name", spelled}, {"attack", "1"}});
            ++set;
        }

    const uint64_t decodedBefore = archive::datTotalBytesDecoded();
    const int64_t samplesBefore = platform::GetDecodedSoundBytes();
    loadSoundTables();
    EXPECT_EQ(archive::datTotalBytesDecoded() - decodedBefore, shortWav.size() + longWav.size());
    EXPECT_EQ(platform::GetDecodedSoundBytes() - samplesBefore, 2 * (5000 + 20000));

    for (int row = 1; row < set; ++row) {
        const std::vector<int>& list = soundTables().voiceIndex[row].lists[voiceCategoryByName("attack")];
        ASSERT_EQ(list.size(), 1u) << row;
        const Sound& voice = soundTables().voiceTable[static_cast<size_t>(list[0])];
        ASSERT_GE(voice.kitHandle(), 0) << database.voice[static_cast<size_t>(row - 1)].at("name");
        EXPECT_EQ(platform::GetSoundLengthMs(voice.kitHandle()), row <= few ? 226 : 907) << row;
    }
}

}  // namespace
}  // namespace Zorel
