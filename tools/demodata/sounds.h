#pragma once
// Short synthesized sounds, written as 16-bit mono PCM WAV files.
#include <string>

namespace demodata {

constexpr int sampleRate = 22050;

// The ending's song (music.csv row 31) scrolls the staff roll, whose first
// picture rises into view after 21.3 s of song: 28 s bring it half way up the
// screen under the first lyric line, and then the roll returns to the title.
// (The whole roll takes 216.5 s; every scripted pass through the ending would
// run that long.)
constexpr int endingTrack = 31;
constexpr int endingSeconds = 28;

// Four seconds of a looping tune (the ending song: endingSeconds); `track`
// picks its key and pattern.
bool writeMusic(const std::string& path, int track);
// A short blip whose pitch follows the sound-effect number.
bool writeSoundEffect(const std::string& path, int number);
// A rising or falling chirp; `voice` picks the speaker's pitch.
bool writeVoice(const std::string& path, int voice, int number);

}  // namespace demodata
