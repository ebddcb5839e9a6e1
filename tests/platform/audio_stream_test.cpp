// Streamed sounds: decoded ahead by the feeder, compared frame by frame with
// the same file decoded whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_fixtures.h"
#include "platform/image.h"
#include "platform/impl/audio/decoder.h"
#include "platform/impl/audio/mixer.h"
#include "platform/impl/common/services.h"
#include "platform/sound.h"
#include "platform/testing_audio.h"
#include "platform/testing_files.h"
#include "support/scoped.h"
#include "tests/support/build_paths.h"

namespace {

using namespace platform;
namespace audio = platform::testing;

constexpr float sampleUnit = 1.0f / 32768.0f;
const std::string tonePath = testsupport::testData() + "/sound/tone.ogg";  // 66150 stereo frames

std::vector<int16_t> decodeWhole() {
    auto decoder = impl::OpenDecoder(impl::OpenSoundFile(tonePath.c_str()), nullptr);
    std::vector<int16_t> all(size_t(decoder->format().frames) * 2);
    int64_t done = 0;
    while (int64_t got = decoder->read(all.data() + done * 2, decoder->format().frames - done)) done += got;
    return all;
}

class AudioStream : public ::testing::Test {
protected:
    void SetUp() override {
        audio::StartNullAudio();
        SetSoundLoadMode(3);
    }
    void TearDown() override {
        SetSoundLoadMode(0);
        audio::StopNullAudio();
    }
    // Left and right of mixed frame `frame` against source frame `source`.
    void expectFrame(const std::vector<float>& mix, int frame, int source, float gain = 1.0f) {
        ASSERT_FLOAT_EQ(mix[2 * frame], reference_[2 * source] * sampleUnit * gain) << "frame " << frame;
        ASSERT_FLOAT_EQ(mix[2 * frame + 1], reference_[2 * source + 1] * sampleUnit * gain) << "frame " << frame;
    }
    std::vector<float> mix(int frames) {
        audio::PublishAudioFrame();
        return audio::MixAudio(frames);
    }
    const std::vector<int16_t> reference_ = decodeWhole();
};

TEST_F(AudioStream, PlaysAndLoopsBackToItsLoopPointOnTheRightSample) {
    Handle sound = LoadSound(tonePath.c_str(), 1, -1);
    ASSERT_GT(sound, 1);
    EXPECT_EQ(GetSoundFrequency(sound), 44100);
    EXPECT_EQ(GetSoundLengthMs(sound), 1500);
    SetSoundLoopPoint(500, sound);   // frame 22050
    SetSoundLoopStart(1000, sound);  // frame 44100
    PlaySoundHandle(sound, 3, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    std::vector<float> out = mix(44100 + 30000);
    for (int f = 0; f < 44100; f += 37) expectFrame(out, f, f);
    expectFrame(out, 44099, 44099);
    for (int f = 44100; f < 74100; f += 41) expectFrame(out, f, 22050 + (f - 44100) % 22050);
    expectFrame(out, 66150, 22050);  // and again
    expectFrame(out, 44100, 22050);
    EXPECT_EQ(GetSoundPlaySample(sound), 22050 + 30000 - 22050);
}

TEST_F(AudioStream, FrequencyChangesPitchAndSeeksAreSampleExact) {
    Handle sound = LoadSound(tonePath.c_str(), 1, -1);
    SetSoundPlaySample(30001, sound);
    SetSoundFrequency(88200, sound);
    PlaySoundHandle(sound, 1, 0);
    std::vector<float> out = mix(10000);
    for (int f = 0; f < 10000; f += 13) expectFrame(out, f, 30001 + 2 * f);
    EXPECT_EQ(GetSoundPlaySample(sound), 50001);

    // Past the end a once-sound stops and reports its end.
    out = mix(10000);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    EXPECT_EQ(out[2 * 9999], 0.0f);
}

TEST_F(AudioStream, TwoStreamsStartedInOneFrameStaySampleAligned) {
    Handle main = LoadSound(tonePath.c_str(), 1, -1);
    Handle companion = LoadSound(tonePath.c_str(), 1, -1);
    PlaySoundHandle(main, 3, 1);
    SetSoundVolume(0, companion);
    PlaySoundHandle(companion, 1, 1);
    std::vector<float> out = mix(20000);
    for (int f = 0; f < 20000; f += 101) expectFrame(out, f, f);
    SetSoundVolume(255, companion);  // a cross-fade's end: both at full volume
    SetSoundVolume(0, main);
    mix(100);
    out = mix(5000);
    for (int f = 0; f < 5000; f += 7) expectFrame(out, f, 20100 + f);
    EXPECT_EQ(GetSoundPlaySample(main), GetSoundPlaySample(companion));
}

// Streamed handles of one file, however spelled, each stream on their own:
// one plays on at its place while another starts from the top (a cross-fade
// between two music rows naming one track), and the streams go with their
// handles.
TEST_F(AudioStream, HandlesOfOneFileStreamOnTheirOwn) {
    std::vector<int16_t> ramp(441000);  // ten seconds: more than a stream keeps decoded
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i % 20000);
    audio_fixtures::WriteFile("long.wav", audio_fixtures::WavBytes(ramp, 1, 44100));
    const size_t before = impl::Mixer::instance().liveStreams();
    std::vector<Handle> handles;
    for (const char* spelling : {"long.wav", "LONG.WAV", "./long.wav"}) {
        for (int i = 0; i < 50; ++i) handles.push_back(LoadSound(spelling, 1, -1));
        ASSERT_GE(handles.back(), 0) << spelling;
    }
    EXPECT_EQ(impl::Mixer::instance().liveStreams(), before + handles.size());

    const Handle first = handles[0], second = handles[75];
    SetSoundVolume(0, second);
    PlaySoundHandle(first, 3, 1);
    for (int i = 0; i < 40; ++i) mix(5000);  // the first at frame 200000
    PlaySoundHandle(second, 3, 1);
    int wrong = 0;
    for (int k = 0; k < 10; ++k) {
        std::vector<float> out = mix(4410);
        for (int f = 0; f < 4410; ++f) wrong += out[2 * f] != ramp[size_t(200000 + k * 4410 + f)] * sampleUnit;
    }
    EXPECT_EQ(wrong, 0) << "frames of the first handle not as decoded";
    EXPECT_EQ(GetSoundPlaySample(second), 44100);

    for (Handle h : handles) DeleteGraph(h);
    mix(10);
    mix(10);  // the voices the audio thread let go are freed on the next frame
    EXPECT_EQ(impl::Mixer::instance().liveStreams(), before);
    std::remove("long.wav");
}

TEST_F(AudioStream, AMissingOrBrokenFileGivesNoHandle) {
    EXPECT_EQ(LoadSound("no/such/file.ogg", 1, -1), -1);
    EXPECT_EQ(LoadSound(testsupport::testData().c_str(), 1, -1), -1) << "a folder";
}

// The file under a streamed sound is replaced between the load and the first
// play by one with twice the channels: the stream plays silence instead of
// decoding stereo frames into blocks sized for mono.
TEST_F(AudioStream, AFileReplacedWithAnotherFormatAfterTheLoadPlaysSilence) {
    const std::string path = ::testing::TempDir() + "zorel_swap_" + std::to_string(getpid()) + ".wav";
    audio_fixtures::WriteFile(path, audio_fixtures::WavBytes(std::vector<int16_t>(20000, 1000), 1, 44100));
    Handle sound = LoadSound(path.c_str(), 1, -1);
    ASSERT_GT(sound, 1);
    audio_fixtures::WriteFile(path, audio_fixtures::WavBytes(std::vector<int16_t>(40000, 1000), 2, 44100));
    PlaySoundHandle(sound, 1, 1);
    std::vector<float> out = mix(12000);
    for (int f = 0; f < 12000; f += 97) ASSERT_EQ(out[2 * f], 0.0f) << "frame " << f;
    std::remove(path.c_str());
}

// The real device path (SDL's dummy driver in tests): its feeder thread keeps
// the stream decoded and the callback advances it.
TEST(AudioDevice, PlaysAStreamOnTheFeederThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card in tests
    platform::testing::OpenHandles();       // as the kit's start does
    PlatformOptions options;
    options.audio = AudioBackend::Sdl;
    testsupport::ScopedUndo stop([] { impl::StopAudio(); });  // on every exit, a failed start included
    ASSERT_TRUE(impl::StartAudio(options));
    SetSoundLoadMode(3);
    Handle sound = LoadSound(tonePath.c_str(), 1, -1);
    SetSoundLoadMode(0);
    PlaySoundHandle(sound, 3, 1);
    ASSERT_GT(sound, 1);
    impl::PublishAudioCommands();
    // The device's thread and the feeder run when the machine lets them: on a
    // busy machine under the sanitizers the first callback can come late, so
    // the wait ends when the stream has moved, and only a stream that never
    // moves in ten seconds fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetSoundPlaySample(sound) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(GetSoundPlaySample(sound), 0);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    impl::StopAudio();
    EXPECT_EQ(IsSoundPlaying(sound), -1);
}

}  // namespace
