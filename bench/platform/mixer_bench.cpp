// One second of mixed audio: 16 looping effects at assorted rates and two
// streamed OGG tracks (one sped up, as the tempo effect does), decoding included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio_fixtures.h"
#include "platform/sound.h"
#include "platform/testing_audio.h"
#include "tests/support/build_paths.h"

namespace {

// Sets up all 18 looping sounds before the timed loop, so loading and file writing stay out of the
// measured time.
void MixOneSecond(benchmark::State& state) {
    namespace audio = platform::testing;
    audio::StartNullAudio();
    // The process id keeps runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zorel_mixer_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<int16_t> samples(22050);
    // A sawtooth within -10000 to 9999: sample 540 is 9980, and 541 wraps to -9983.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
    const std::string effectPath = (folder / "effect.wav").string();
    audio_fixtures::WriteFile(effectPath, audio_fixtures::WavBytes(samples, 1, 22050));

    std::vector<int> sounds;
    platform::SetSoundLoadMode(0);
    for (int i = 0; i < 16; ++i) {
        int sound = platform::LoadSound(effectPath.c_str());
        // Rates run from 18000 to 40500 in steps of 1500, while the file is written at 22050.
        platform::SetSoundFrequency(18000 + i * 1500, sound);
        platform::SetSoundVolume(128, sound);
        platform::PlaySoundHandle(sound, 3, 1);
        sounds.push_back(sound);
    }
    // The load mode holds for later loads too, so it is set before the tracks and put back to 0
    // after them.
    platform::SetSoundLoadMode(3);
    const std::string tone = testsupport::testData() + "/sound/tone.ogg";
    // 52920 is 1.2 times 44100.
    for (int rate : {44100, 52920}) {
        int track = platform::LoadSound(tone.c_str());
        platform::SetSoundFrequency(rate, track);
        platform::SetSoundLoopPoint(200, track);
        platform::PlaySoundHandle(track, 3, 1);
        sounds.push_back(track);
    }
    platform::SetSoundLoadMode(0);
    audio::PublishAudioFrame();

    // The sounds loop, so later iterations still have them all to mix.
    for (auto _ : state) benchmark::DoNotOptimize(audio::MixAudio(44100));

    // Audio stops before the folder holding the effect file is removed.
    audio::StopNullAudio();
    std::filesystem::remove_all(folder);
}
BENCHMARK(MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
