// The mixer through the null backend: every expectation is on mixed samples.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_fixtures.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"
#include "platform/sound.h"
#include "platform/testing_audio.h"
#include "support/memory_limit.h"
#include "platform/testing_files.h"

namespace {

using namespace platform;
namespace audio = platform::testing;
using audio_fixtures::Ramp;
using audio_fixtures::WavBytes;

constexpr float sampleUnit = 1.0f / 32768.0f;

class AudioMixer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("zorel_mixer_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        audio::StartNullAudio();
        SetSoundLoadMode(0);
    }
    void TearDown() override {
        audio::StopNullAudio();
        std::filesystem::remove_all(dir_);
    }

    Handle loadWav(const std::vector<int16_t>& samples, int channels = 1, int rate = 44100) {
        std::string path = (dir_ / ("s" + std::to_string(files_++) + ".wav")).string();
        audio_fixtures::WriteFile(path, WavBytes(samples, channels, rate));
        return LoadSound(path.c_str(), 1, -1);
    }

    // Publishes the frame's commands and mixes; returns the left channel.
    static std::vector<float> frameThenMix(int frames) {
        audio::PublishAudioFrame();
        return leftOf(audio::MixAudio(frames));
    }
    static std::vector<float> leftOf(const std::vector<float>& stereo) {
        std::vector<float> left;
        for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
        return left;
    }

    std::filesystem::path dir_;
    int files_ = 0;
};

TEST_F(AudioMixer, PlaysOnceToTheEndThenRestartsFromTheBeginning) {
    Handle sound = loadWav(Ramp(1000, 10));
    ASSERT_GT(sound, 1);
    EXPECT_EQ(GetSoundFrequency(sound), 44100);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    PlaySoundHandle(sound, 1, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 1) << "playing at once, before the audio thread saw the command";

    std::vector<float> out = frameThenMix(1200);
    for (int i : {0, 1, 500, 999}) EXPECT_FLOAT_EQ(out[i], i * 10 * sampleUnit) << "frame " << i;
    for (int i : {1000, 1100, 1199}) EXPECT_EQ(out[i], 0.0f) << "frame " << i;
    EXPECT_EQ(IsSoundPlaying(sound), 0);

    PlaySoundHandle(sound, 1, 0);  // the last play ran to the end: start again
    out = frameThenMix(10);
    EXPECT_FLOAT_EQ(out[5], 50 * sampleUnit);
}

TEST_F(AudioMixer, LoopingJumpsFromLoopEndToLoopPointOnTheExactFrame) {
    struct Case {
        int64_t pointMs, endMs;
        int jumpFrame, landFrame;
    };
    // 20000 frames at 44.1 kHz; 100 ms = 4410 frames, 200 ms = 8820.
    const Case cases[] = {
        {100, 200, 8820, 4410}, {100, 0, 20000, 4410},    // no loop end: the sound's end
        {0, 0, 20000, 0},       {200, 100, 20000, 8820},  // an end at or before the point is ignored
        {0, 99999, 20000, 0},                             // clamped to the length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.pointMs << " end " << c.endMs);
        Handle sound = loadWav(Ramp(20000));
        SetSoundLoopPoint(c.pointMs, sound);
        SetSoundLoopStart(c.endMs, sound);
        PlaySoundHandle(sound, 3, 1);
        std::vector<float> out = frameThenMix(c.jumpFrame + 3);
        EXPECT_FLOAT_EQ(out[c.jumpFrame - 1], (c.jumpFrame - 1) * sampleUnit);
        EXPECT_FLOAT_EQ(out[c.jumpFrame], c.landFrame * sampleUnit);
        EXPECT_FLOAT_EQ(out[c.jumpFrame + 2], (c.landFrame + 2) * sampleUnit);
        EXPECT_EQ(audio::SoundState(sound).position, c.landFrame + 3);
        EXPECT_EQ(IsSoundPlaying(sound), 1);
        StopSoundHandle(sound);
    }
}

TEST_F(AudioMixer, FrequencyChangesPitchAndTempoTogether) {
    Handle sound = loadWav(Ramp(4000, 8));
    SetSoundFrequency(88200, sound);
    EXPECT_EQ(GetSoundFrequency(sound), 88200);
    PlaySoundHandle(sound, 1, 1);
    std::vector<float> out = frameThenMix(100);
    EXPECT_FLOAT_EQ(out[10], 20 * 8 * sampleUnit);
    EXPECT_EQ(audio::SoundState(sound).position, 200);

    SetSoundFrequency(22050, sound);  // half speed: odd frames fall between two source frames
    out = frameThenMix(4);
    EXPECT_FLOAT_EQ(out[0], 200 * 8 * sampleUnit);
    EXPECT_FLOAT_EQ(out[1], 200.5f * 8 * sampleUnit);
    EXPECT_FLOAT_EQ(out[2], 201 * 8 * sampleUnit);

    SetSoundFrequency(0, sound);
    EXPECT_EQ(GetSoundFrequency(sound), 44100) << "0 restores the file's rate";
}

TEST_F(AudioMixer, AFileAtAnotherRateIsResampledToTheMixRate) {
    Handle sound = loadWav(Ramp(1000, 8), 1, 22050);
    EXPECT_EQ(GetSoundFrequency(sound), 22050);
    EXPECT_EQ(GetSoundLengthMs(sound), 45);
    PlaySoundHandle(sound, 1, 1);
    std::vector<float> out = frameThenMix(2001);
    EXPECT_FLOAT_EQ(out[7], 3.5f * 8 * sampleUnit);
    EXPECT_FLOAT_EQ(out[1998], 999 * 8 * sampleUnit);
    EXPECT_EQ(out[2000], 0.0f);
}

TEST_F(AudioMixer, VolumeIsLinearAndRampsWhilePlaying_PanMovesBetweenChannels) {
    Handle sound = loadWav(std::vector<int16_t>(5000, 16384));
    SetSoundVolume(51, sound);  // before playing: applies at once
    PlaySoundHandle(sound, 3, 1);
    std::vector<float> out = frameThenMix(10);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.2f);

    SetSoundVolume(255, sound);  // while playing: a 64-frame ramp, no click
    out = frameThenMix(100);
    EXPECT_GT(out[8], 0.1f);
    EXPECT_LT(out[32], 0.45f);
    EXPECT_FLOAT_EQ(out[70], 0.5f);
    EXPECT_EQ(audio::SoundState(sound).volume, 255);

    struct Case {
        int pan;
        float left, right;
    };
    for (Case c : {Case{255, 0.0f, 0.5f}, Case{-255, 0.5f, 0.0f}, Case{-51, 0.5f, 0.4f}, Case{0, 0.5f, 0.5f}}) {
        SetSoundPan(c.pan, sound);
        audio::PublishAudioFrame();
        std::vector<float> stereo = audio::MixAudio(2);
        EXPECT_NEAR(stereo[0], c.left, 1e-6) << "pan " << c.pan;
        EXPECT_NEAR(stereo[1], c.right, 1e-6) << "pan " << c.pan;
    }
    SetSoundVolume(0, sound);
    frameThenMix(100);
    EXPECT_EQ(frameThenMix(10)[5], 0.0f);
}

TEST_F(AudioMixer, StereoFilesKeepTheirChannels) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 100; ++i) samples.insert(samples.end(), {int16_t(i), int16_t(-i)});
    Handle sound = loadWav(samples, 2);
    PlaySoundHandle(sound, 1, 1);
    audio::PublishAudioFrame();
    std::vector<float> stereo = audio::MixAudio(50);
    EXPECT_FLOAT_EQ(stereo[2 * 40], 40 * sampleUnit);
    EXPECT_FLOAT_EQ(stereo[2 * 40 + 1], -40 * sampleUnit);
}

TEST_F(AudioMixer, SoundsQueuedInOneFrameStartOnTheSameSample) {
    Handle first = loadWav(std::vector<int16_t>(3000, 1000));
    Handle second = loadWav(std::vector<int16_t>(3000, 2000));
    PlaySoundHandle(first, 1, 1);
    std::vector<float> out = leftOf(audio::MixAudio(300));  // the frame is not over yet
    EXPECT_EQ(out[299], 0.0f);
    PlaySoundHandle(second, 1, 1);
    out = frameThenMix(10);
    EXPECT_FLOAT_EQ(out[0], 3000 * sampleUnit);
    EXPECT_EQ(GetSoundPlaySample(first), GetSoundPlaySample(second));
}

TEST_F(AudioMixer, SeekStopAndResumeKeepTheSamplePosition) {
    Handle sound = loadWav(Ramp(10000));
    SetSoundPlaySample(1234, sound);
    EXPECT_EQ(GetSoundPlaySample(sound), 1234) << "reported before the audio thread applies it";
    PlaySoundHandle(sound, 1, 0);
    std::vector<float> out = frameThenMix(500);
    EXPECT_FLOAT_EQ(out[0], 1234 * sampleUnit);
    StopSoundHandle(sound);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    out = frameThenMix(100);
    EXPECT_EQ(out[50], 0.0f);
    EXPECT_EQ(GetSoundPlaySample(sound), 1734);
    PlaySoundHandle(sound, 1, 0);
    out = frameThenMix(2);
    EXPECT_FLOAT_EQ(out[0], 1734 * sampleUnit);

    PlaySoundHandle(sound, 1, 1);  // a sounding sound restarts
    out = frameThenMix(2);
    EXPECT_FLOAT_EQ(out[1], 1 * sampleUnit);

    SetSoundPlaySample(-5, sound);
    EXPECT_EQ(GetSoundPlaySample(sound), 0);
    SetSoundPlaySample(1 << 30, sound);
    EXPECT_EQ(GetSoundPlaySample(sound), 10000);
}

// A position equal to the length is a voice at its end: it must finish
// before reading a frame (the buffer holds frames 0..length-1 only).
TEST_F(AudioMixer, AVoiceSeekedToItsEndFinishesWithoutReadingPastTheSamples) {
    Handle once = loadWav(Ramp(1000, 10));
    SetSoundPlaySample(1000, once);
    PlaySoundHandle(once, 1, 0);
    std::vector<float> out = frameThenMix(64);
    for (int i : {0, 1, 63}) EXPECT_EQ(out[i], 0.0f) << "frame " << i;
    EXPECT_EQ(IsSoundPlaying(once), 0);
    EXPECT_EQ(GetSoundPlaySample(once), 1000);

    Handle looped = loadWav(Ramp(1000, 10), 2);  // stereo: 500 frames
    SetSoundLoopPoint(1, looped);                // 44 frames at 44100 Hz
    SetSoundPlaySample(500, looped);
    PlaySoundHandle(looped, 3, 0);
    out = frameThenMix(4);
    EXPECT_FLOAT_EQ(out[0], 88 * 10 * sampleUnit) << "continues at the loop point";
    EXPECT_EQ(IsSoundPlaying(looped), 1);
}

TEST_F(AudioMixer, ReleasedOrUnknownHandlesAreRefusedAndFallSilent) {
    Handle sound = loadWav(std::vector<int16_t>(5000, 1000));
    PlaySoundHandle(sound, 3, 1);
    frameThenMix(100);
    ASSERT_EQ(impl::ReleaseHandle(sound), 0);  // what DeleteGraph does
    std::vector<float> out = frameThenMix(100);
    EXPECT_EQ(out[10], 0.0f);
    for (Handle bad : {sound, -1, 0, 1, 0x10000001}) {
        EXPECT_EQ(PlaySoundHandle(bad, 1, 1), -1);
        EXPECT_EQ(IsSoundPlaying(bad), -1);
        EXPECT_EQ(GetSoundFrequency(bad), -1);
        EXPECT_EQ(SetSoundVolume(100, bad), -1);
        EXPECT_EQ(GetSoundPlaySample(bad), -1);
    }
    EXPECT_EQ(LoadSound("dummy", 1, -1), -1);
}

// A sound that does not fit in memory fails its load with a warning: the
// partial samples are released before the warning is built, so running out
// of memory is reported, never thrown out of the load. The sound's samples
// alone (16 MiB) are twice the room.
TEST_F(AudioMixer, ASoundTooLargeForMemoryFailsWithAWarning) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "the address-space limit proves nothing under the sanitizer";
    const std::string path = (dir_ / "long.wav").string();
    audio_fixtures::WriteFile(path, WavBytes(std::vector<int16_t>(size_t{8} << 20, 7), 1, 44100));
    EXPECT_TRUE(support::RunsWithinMemory(8, [&] {
        ::testing::internal::CaptureStderr();
        const Handle sound = LoadSound(path.c_str(), 1, -1);
        const std::string log = ::testing::internal::GetCapturedStderr();
        return sound == -1 && log.find("cannot load sound " + path + ": not enough memory") != std::string::npos;
    }));
    // With room, the same file loads.
    EXPECT_GE(LoadSound(path.c_str(), 1, -1), 0);
}

// Samples decoded into memory stay within their limit: a file loaded through
// several handles and spellings counts once, a load that would pass the
// limit fails with a warning, and a file's bytes come back when its last
// handle goes.
TEST_F(AudioMixer, DecodedSoundsShareByFileAndStayWithinTheirLimit) {
    struct LimitBack {
        ~LimitBack() { SetDecodedSoundLimit(-1); }
    } limitBack;
    const int64_t before = GetDecodedSoundBytes();
    const Handle first = loadWav(std::vector<int16_t>(1000, 1));  // 2,000 bytes
    const std::string firstPath = (dir_ / "s0.wav").string();
    const std::string respelled = (dir_ / "." / "S0.WAV").string();
    const Handle again = LoadSound(respelled.c_str(), 1, -1);
    ASSERT_GE(first, 0);
    ASSERT_GE(again, 0);
    EXPECT_NE(first, again);
    EXPECT_EQ(GetDecodedSoundBytes() - before, 2000);

    SetDecodedSoundLimit(before + 5000);
    EXPECT_GE(loadWav(std::vector<int16_t>(1000, 2)), 0);  // 4,000 in all
    ::testing::internal::CaptureStderr();
    const Handle third = loadWav(std::vector<int16_t>(1000, 3));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(third, -1);
    EXPECT_NE(log.find("the sounds in memory would take more than"), std::string::npos) << log;
    EXPECT_GE(LoadSound(firstPath.c_str(), 1, -1), 0) << "a file in memory loads again at no cost";
    EXPECT_EQ(GetDecodedSoundBytes() - before, 4000);

    // The two handles play on their own.
    PlaySoundHandle(first, 1, 1);
    frameThenMix(100);
    EXPECT_EQ(IsSoundPlaying(first), 1);
    EXPECT_EQ(IsSoundPlaying(again), 0);
}

TEST_F(AudioMixer, StoppingTheMixerFreesEverySound) {
    Handle sound = loadWav(std::vector<int16_t>(100, 1));
    audio::StopNullAudio();
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    audio::StartNullAudio();
}

}  // namespace

namespace {

// Without a test in control, the null backend advances one game frame of
// samples at every present, so sounds end in frame time.
TEST(AudioNullBackend, EachPresentAdvancesOneFrameOfSamples) {
    platform::PlatformOptions options;
    options.audio = platform::AudioBackend::Null;
    platform::testing::OpenHandles();  // as the kit's start does
    ASSERT_TRUE(platform::impl::StartAudio(options));
    const auto path = std::filesystem::temp_directory_path() / ("zorel_null_" + std::to_string(getpid()) + ".wav");
    audio_fixtures::WriteFile(path.string(), audio_fixtures::WavBytes(std::vector<int16_t>(1000, 1), 1, 44100));
    platform::Handle sound = platform::LoadSound(path.string().c_str());
    platform::PlaySoundHandle(sound, 1, 1);
    platform::impl::PublishAudioCommands();
    platform::impl::AdvanceNullAudioFrame();
    EXPECT_EQ(platform::GetSoundPlaySample(sound), 735);
    platform::impl::AdvanceNullAudioFrame();
    EXPECT_EQ(platform::IsSoundPlaying(sound), 0);
    platform::impl::StopAudio();
    std::filesystem::remove(path);
}

}  // namespace
