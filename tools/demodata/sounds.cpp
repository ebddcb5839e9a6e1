/*
 * Builds music, blips and voices from sine tones. Each public writer starts with an empty buffer,
 * lets addTone grow it and mix notes into it, then passes it to writeWav. Nothing is random, so
 * the same arguments give the same samples.
 */
#include "tools/demodata/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace demodata {
namespace {

using Samples = std::vector<int16_t>;

// Low byte first whatever the host's order: 22050 (0x5622) in four bytes goes out as 22 56 00 00.
void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

bool writeWav(const std::string& path, const Samples& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header, then the samples.
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);              // format chunk size
    putLittleEndian(out, 1, 2);               // PCM
    putLittleEndian(out, 1, 2);               // mono
    putLittleEndian(out, sampleRate, 4);      // samples a second
    putLittleEndian(out, sampleRate * 2, 4);  // bytes a second
    putLittleEndian(out, 2, 2);               // bytes a frame
    putLittleEndian(out, 16, 2);              // bits a sample
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    for (int16_t sample : samples) putLittleEndian(out, static_cast<uint16_t>(sample), 2);
    // A failed open also leaves the stream in error, so it is reported here.
    return static_cast<bool>(out);
}

// Adds a tone with short fades at both ends, so that notes do not click.
void addTone(Samples& samples, double start, double length, double hertz, double volume) {
    const auto first = static_cast<size_t>(start * sampleRate);
    const auto count = static_cast<size_t>(length * sampleRate);
    const double fade = 0.01 * sampleRate;
    // Only ever grows, so a tone laid inside a longer one keeps the rest of it.
    if (samples.size() < first + count) samples.resize(first + count, 0);
    for (size_t i = 0; i < count; ++i) {
        // Ramps over 220.5 samples (10 ms) at each end; a tone under 20 ms never reaches full
        // volume.
        const double envelope = std::min({1.0, i / fade, (count - i) / fade});
        const double value = std::sin(2.0 * std::numbers::pi * hertz * i / sampleRate) * volume * envelope;
        // Adds to what is there, so overlapping tones mix; the clamp makes loud sums flatten
        // instead of wrapping.
        samples[first + i] = static_cast<int16_t>(std::clamp(samples[first + i] + value * 32767.0, -32768.0, 32767.0));
    }
}

// Twelve semitones double the pitch: 0 gives 440 Hz, -12 gives 220 Hz.
double noteHertz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

}  // namespace

bool writeMusic(const std::string& path, int track) {
    // A pentatonic line of sixteen quarter-second notes over a held root; the
    // ending song repeats it in changing keys for as long as its staff roll
    // and lyric lines run.
    constexpr int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // The ending song gets 224 / 4 = 56 phrases of four seconds.
    const int phrases = track == endingTrack ? endingSeconds / 4 : 1;
    Samples samples;
    for (int phrase = 0; phrase < phrases; ++phrase) {
        // Steps of 7 modulo 12 visit all twelve keys before one repeats; track 1 starts at -12 + 5
        // = -7.
        const int root = -12 + (track * 5 + phrase * 7) % 12;
        const double start = phrase * 4.0;
        addTone(samples, start, 4.0, noteHertz(root - 12), 0.12);
        for (int step = 0; step < 16; ++step) {
            // Modulo 8 keeps the index inside scale for tracks from 0 up. Track 1, phrase 0 plays
            // degrees 0, 4, 0, 4, then 1, 5, 1, 5.
            const int degree = (step * (track + 3 + phrase % 3) + step / 4) % 8;
            addTone(samples, start + step * 0.25, 0.24, noteHertz(root + scale[degree]), 0.18);
        }
    }
    return writeWav(path, samples);
}

bool writeSoundEffect(const std::string& path, int number) {
    Samples samples;
    const double hertz = 330.0 + 25.0 * number;
    addTone(samples, 0.0, 0.06, hertz, 0.35);
    // Starts 10 ms before the first tone ends, so their fades cross without a gap.
    addTone(samples, 0.05, 0.07, hertz * 1.5, 0.25);
    return writeWav(path, samples);
}

bool writeVoice(const std::string& path, int voice, int number) {
    Samples samples;
    const double base = 520.0 + 60.0 * voice;
    for (int syllable = 0; syllable < 3; ++syllable) {
        // For numbers from 0 up, bend is -1, 0 or 1, each step two semitones; number 0 rises
        // through -1, 0, 1.
        const int bend = (number + syllable) % 3 - 1;
        addTone(samples, syllable * 0.11, 0.1, base * std::pow(2.0, bend / 6.0), 0.3);
    }
    return writeWav(path, samples);
}

}  // namespace demodata
