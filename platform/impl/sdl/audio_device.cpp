/*
 * Feeds the speakers from the mixer: once the device is open, SDL keeps asking for blocks and the
 * mixer renders straight into SDL's buffer. The device id doubles as the open flag, 0 meaning
 * closed, so a second open or close does nothing.
 */
#include "platform/impl/sdl/audio_device.h"

#include <SDL.h>

#include <string>

#include "platform/impl/audio/audio_log.h"
#include "platform/impl/audio/mixer.h"

namespace platform::impl {
namespace {

SDL_AudioDeviceID device = 0;

void fillBlock(void*, Uint8* stream, int bytes) {
    // One stereo frame is two floats, 8 bytes: a block of 8192 bytes asks for 1024 frames.
    Mixer::instance().render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace

bool OpenAudioDevice() {
    if (device != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        AudioWarn(std::string("no audio: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillBlock;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        AudioWarn(std::string("cannot open the audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; without this no block is requested.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseAudioDevice() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PauseAudioDevice(bool paused) {
    if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

}  // namespace platform::impl
