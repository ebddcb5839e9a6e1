// Sound files: our WAV reader's checks and the OGG reader over the same byte source.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/audio_fixtures.h"
#include "platform/impl/audio/decoder.h"
#include "platform/sound.h"
#include "platform/testing_audio.h"
#include "tests/support/build_paths.h"

namespace {

using namespace platform;
using audio_fixtures::WavBytes;
using Bytes = std::vector<uint8_t>;

// Overwrites four bytes in place, lowest byte first as WAV headers store numbers; `at + 3` must
// lie inside the buffer, since nothing here checks it.
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void set16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The bytes move into a shared buffer that the sound file reads from, so the caller's vector need
// not outlive the call. `error` may be null when a test does not look at the message.
std::unique_ptr<impl::Decoder> open(Bytes bytes, std::string* error) {
    return impl::OpenDecoder(impl::MemorySoundFile(std::make_shared<const Bytes>(std::move(bytes))), error);
}

// Header offsets of the fixture's 44-byte layout.
constexpr size_t riffSizeAt = 4, formatTagAt = 20, channelsAt = 22, blockAlignAt = 32, bitsAt = 34, dataSizeAt = 40;

// Each case spoils one thing in a good file of 60 bytes: the 44-byte header and eight 16-bit
// samples, which make 4 stereo frames.
TEST(AudioWav, AcceptsPcmAndRefusesWhatItCannotPlaySafely) {
    const Bytes good = WavBytes({1, 2, 3, 4, 5, 6, 7, 8}, 2, 22050);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool loads;
        int64_t frames;
    };
    const Case cases[] = {
        {"16-bit stereo", [](Bytes&) {}, true, 4},
        {"odd-sized chunk before the samples",
         [](Bytes& b) {
             // The chunk states 3 bytes but takes 4, because RIFF pads odd chunks to an even
             // length. A reader that skips only 3 would look for the data chunk one byte early.
             Bytes extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
             b.insert(b.begin() + 36, extra.begin(), extra.end());
             set32(b, riffSizeAt, uint32_t(b.size() - 8));
         },
         true, 4},
        {"data chunk runs past the file", [](Bytes& b) { set32(b, dataSizeAt, 1000); }, false, 0},
        {"RIFF size runs past the file", [](Bytes& b) { set32(b, riffSizeAt, 5000); }, false, 0},
        {"float samples", [](Bytes& b) { set16(b, formatTagAt, 3); }, false, 0},
        {"24-bit samples",
         [](Bytes& b) {
             // Two channels of 3 bytes make a block of 6, so the header agrees with itself and
             // only the sample size is left to refuse.
             set16(b, bitsAt, 24);
             set16(b, blockAlignAt, 6);
         },
         false, 0},
        {"three channels",
         [](Bytes& b) {
             set16(b, channelsAt, 3);
             set16(b, blockAlignAt, 6);
         },
         false, 0},
        {"block size disagrees with the format", [](Bytes& b) { set16(b, blockAlignAt, 2); }, false, 0},
        {"no data chunk",
         [](Bytes& b) {
             // 36 bytes keep the 12-byte RIFF header and the 24-byte format chunk; the RIFF size
             // becomes 36 - 8 = 28, so it still matches the file.
             b.resize(36);
             set32(b, riffSizeAt, 28);
         },
         false, 0},
        {"header cut short", [](Bytes& b) { b.resize(10); }, false, 0},
        {"not a sound", [](Bytes& b) { std::memcpy(b.data(), "text", 4); }, false, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.change(bytes);
        std::string error;
        auto decoder = open(bytes, &error);
        EXPECT_EQ(decoder != nullptr, c.loads) << c.name << ": " << error;
        if (decoder) {
            EXPECT_EQ(decoder->format().frames, c.frames) << c.name;
            EXPECT_EQ(decoder->format().rate, 22050) << c.name;
            EXPECT_EQ(decoder->format().channels, 2) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

TEST(AudioWav, EightBitSamplesAreCentredAndSeekIsExact) {
    // The fixture stores these as the bytes 0, 127, 128, 129 and 255. Multiples of 256 lose
    // nothing in 8 bits, so the samples must come back exactly.
    auto decoder = open(WavBytes({-32768, -256, 0, 256, 32512}, 1, 8000, 8), nullptr);
    ASSERT_TRUE(decoder);
    int16_t out[5] = {};
    ASSERT_EQ(decoder->read(out, 5), 5);
    EXPECT_EQ(std::vector<int16_t>(out, out + 5), (std::vector<int16_t>{-32768, -256, 0, 256, 32512}));
    EXPECT_EQ(decoder->read(out, 5), 0);
    // Seeking also has to work after the end was reached; from frame 3 only 256 and 32512 remain.
    ASSERT_TRUE(decoder->seek(3));
    ASSERT_EQ(decoder->read(out, 5), 2);
    EXPECT_EQ(out[0], 256);
}

TEST(AudioOgg, DecodesTheFixtureAndSeeksSampleExactly) {
    const std::string path = testsupport::testData() + "/sound/tone.ogg";
    auto decoder = impl::OpenDecoder(impl::OpenSoundFile(path.c_str()), nullptr);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->format().rate, 44100);
    EXPECT_EQ(decoder->format().channels, 2);
    EXPECT_EQ(decoder->format().frames, 66150);
    std::vector<int16_t> all(66150 * 2);
    // Counts frames, not samples, hence the doubled offset into the stereo buffer; a read of 0
    // ends the loop.
    int64_t done = 0;
    while (int64_t got = decoder->read(all.data() + done * 2, 66150 - done)) done += got;
    EXPECT_EQ(done, 66150);
    // The straight decode above is the reference: the frame after the seek must equal frame 30001
    // of it in both channels.
    ASSERT_TRUE(decoder->seek(30001));
    int16_t frame[2];
    ASSERT_EQ(decoder->read(frame, 1), 1);
    EXPECT_EQ(frame[0], all[30001 * 2]);
    EXPECT_EQ(frame[1], all[30001 * 2 + 1]);
}

TEST(AudioOgg, ACorruptFileIsRefused) {
    std::string error;
    // The bytes start with the Ogg page signature, so the refusal has to come from what follows
    // it.
    EXPECT_FALSE(open(Bytes{'O', 'g', 'g', 'S', 0, 1, 2, 3, 4, 5}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
