#pragma once
// Short synthesized sounds, written as 16-bit mono PCM WAV files.
#include <string>

namespace demodata {

constexpr int sampleRate = 22050;

// The ending's song (music.csv row 31) scrolls the staff roll: its first
// picture rises into view after 21.3 s of song, the thanks on the last one
// after 213.7 s, and the last lyric line ends at 216.5 s. The song runs a
// little past that, so the whole roll passes before the song ends and the
// roll returns to the title.
constexpr int endingTrack = 31;
constexpr int endingSeconds = 224;

// Four seconds of a looping tune (the ending song: endingSeconds); `track`
// picks its key and pattern.
bool writeMusic(const std::string& path, int track);
// A short blip whose pitch follows the sound-effect number.
bool writeSoundEffect(const std::string& path, int number);
// A rising or falling chirp; `voice` picks the speaker's pitch.
bool writeVoice(const std::string& path, int voice, int number);

}  // namespace demodata
