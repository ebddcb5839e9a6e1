#pragma once
// Small sound files written by tests: WAV bytes with a known sample pattern.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audio_fixtures {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A PCM WAV file; samples are interleaved, 8-bit ones stored unsigned.
inline std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int channels, int rate, int bits = 16) {
    std::vector<uint8_t> data;
    for (int16_t s : samples) {
        if (bits == 8)
            data.push_back(uint8_t((s >> 8) + 128));
        else
            put16(data, uint16_t(s));
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    put32(out, uint32_t(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bits / 8);
    put16(out, channels * bits / 8);
    put16(out, bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Mono samples 0, 1, 2, ... scaled so each frame is recognisable in the mix.
inline std::vector<int16_t> Ramp(int frames, int scale = 1) {
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = int16_t(i * scale);
    return samples;
}

}  // namespace audio_fixtures
