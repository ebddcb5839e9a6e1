#pragma once
// Short synthesized sounds, written as 16-bit mono PCM WAV files.
#include <string>

namespace demodata {

constexpr int sampleRate = 22050;

// Four seconds of a looping tune; `track` picks its key and pattern.
bool writeMusic(const std::string& path, int track);
// A short blip whose pitch follows the sound-effect number.
bool writeSoundEffect(const std::string& path, int number);
// A rising or falling chirp; `voice` picks the speaker's pitch.
bool writeVoice(const std::string& path, int voice, int number);

}  // namespace demodata
