#pragma once
// Small movies written by tests with the kit's own writer: frame n is one
// flat colour that says n, the sound a 441 Hz tone.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie_writer.h"

namespace movie_fixtures {

// Frame n's red level; green and blue stay 0.
inline int RedOf(int frame) { return 20 + frame * 8 % 220; }

inline bool WriteClip(const std::string& path, int width, int height, int fps, int frames, bool sound,
                      std::string* error = nullptr) {
    std::string reason;
    auto writer = platform::MovieWriter::create(path, {width, height, fps, sound}, &reason);
    if (!writer) {
        if (error) *error = reason;
        return false;
    }
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    const int samplesPerFrame = 44100 / fps;
    std::vector<float> tone(size_t(samplesPerFrame) * 2);
    for (int n = 0; n < frames; ++n) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = uint8_t(RedOf(n));
            rgba[i + 1] = rgba[i + 2] = 0;
            rgba[i + 3] = 255;
        }
        if (!writer->addFrame(rgba.data())) return false;
        for (int i = 0; i < samplesPerFrame; ++i) {
            float v = 0.5f * float(std::sin(2 * 3.14159265358979 * 441.0 * (n * samplesPerFrame + i) / 44100.0));
            tone[2 * size_t(i)] = tone[2 * size_t(i) + 1] = v;
        }
        if (sound && !writer->addSound(tone.data(), samplesPerFrame)) return false;
    }
    return writer->finish();
}

}  // namespace movie_fixtures
