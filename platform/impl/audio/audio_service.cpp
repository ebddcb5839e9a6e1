/*
 * Chooses what drives the mixer and runs it from start to stop. With a device, a feeder thread
 * keeps the streams decoded; the null backend starts no thread, and decoding, waiting and mixing
 * happen in turn on the calling thread. StopAudio clears the backend, after which StartAudio can
 * choose again.
 */
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/impl/audio/audio_control.h"
#include "platform/impl/audio/audio_log.h"
#include "platform/impl/audio/mixer.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/common/services.h"
#include "platform/impl/sdl/audio_device.h"
#include "platform/testing_audio.h"

namespace platform::impl {
namespace {

enum class Backend { Off, Device, Null };

constexpr int frameSamples = mixRate / 60;  // one game frame of the null backend

struct AudioService {
    Backend backend = Backend::Off;
    bool testControlled = false;  // the null backend advances only through MixAudio
    std::thread feeder;
    std::atomic<bool> stopFeeder{false};
};

// Never destroyed: a feeder still joinable at exit would otherwise meet std::thread's destructor,
// which ends the program.
AudioService& service() {
    static AudioService* state = new AudioService();
    return *state;
}

void feederLoop() {
    Mixer& mixer = Mixer::instance();
    while (!service().stopFeeder.load()) {
        mixer.runFeeder();
        mixer.waitForFeederWork(10);
    }
}

// Mixes in blocks, so 2500 frames go as 1024, 1024 and 452. The streams get their turn to decode
// before each block reads them.
std::vector<float> renderNull(int frames) {
    std::vector<float> out(size_t(frames) * 2);
    Mixer& mixer = Mixer::instance();
    constexpr int block = 1024;
    for (int done = 0; done < frames; done += block) {
        int count = std::min(block, frames - done);
        mixer.runFeeder();
        mixer.waitForRings(count);
        mixer.render(out.data() + size_t(done) * 2, count);
    }
    return out;
}

}  // namespace

void AudioWarn(const std::string& text) { std::fprintf(stderr, "[Warn]\t%s\n", text.c_str()); }

bool StartAudio(const PlatformOptions& options) {
    AudioService& state = service();
    if (state.backend != Backend::Off) return true;
    if (options.audio == AudioBackend::Sdl && OpenAudioDevice()) {
        state.backend = Backend::Device;
        // StopAudio leaves the flag set; without this a new feeder would end at once.
        state.stopFeeder = false;
        state.feeder = std::thread(feederLoop);
        return true;
    }
    state.backend = Backend::Null;  // silent, advanced one frame per present
    // A device that did not open leaves the silent backend running but gives false.
    return options.audio == AudioBackend::Null;
}

void StopAudio() {
    AudioService& state = service();
    if (state.backend == Backend::Off) return;
    if (state.backend == Backend::Device) {
        CloseAudioDevice();
        // Set before the wake, so that the woken loop sees it and join() need not wait out the 10
        // ms.
        state.stopFeeder = true;
        Mixer::instance().wakeFeeder();
        state.feeder.join();
    }
    state.backend = Backend::Off;
    state.testControlled = false;
    // Sound stores queue a Release as they die, so the handles go before reset() drops the queued
    // commands.
    ReleaseAllHandles(HandleKind::Sound);
    Mixer::instance().reset();
}

void PublishAudioCommands() { Mixer::instance().publish(); }

void AdvanceNullAudioFrame() {
    AudioService& state = service();
    if (state.backend == Backend::Null && !state.testControlled) renderNull(frameSamples);
}

void SetAudioPaused(bool paused) { PauseAudioDevice(paused); }

}  // namespace platform::impl

namespace platform::testing {

void StartNullAudio() {
    impl::StopAudio();
    impl::OpenHandleTable();  // as the kit's start does, after any earlier shutdown
    PlatformOptions options;
    options.audio = AudioBackend::Null;
    impl::StartAudio(options);
    // Set after both calls, because StopAudio clears it.
    impl::service().testControlled = true;
}

void StopNullAudio() { impl::StopAudio(); }

void PublishAudioFrame() { impl::Mixer::instance().publish(); }

std::vector<float> MixAudio(int frames) {
    if (frames <= 0) return {};
    return impl::renderNull(frames);
}

}  // namespace platform::testing
