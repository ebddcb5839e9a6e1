#pragma once
// Sample contents and small helpers shared by the archive tests.
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/packer.h"
#include "archive/stream.h"
#include "platform/sjis.h"

namespace fixtures {

using packer::Bytes;

// Text-like bytes with long repeats: what LZ is for.
inline Bytes compressible(size_t size, unsigned seed) {
    static const char* words[] = {"unit ", "attack ", "skill ", "map ", "talk ", "0123 ", "\x83\x5C", "\n"};
    std::mt19937 random(seed);
    Bytes out;
    while (out.size() < size) {
        const char* w = words[random() % 8];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    }
    out.resize(size);
    return out;
}

inline Bytes noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

// The files every layout is tried with: nested folders, an empty file, a
// Shift-JIS folder whose name ends in 0x5C and a name with a trail byte 'a'.
inline std::vector<packer::File> sampleFiles() {
    return {
        {"readme.txt", packer::toBytes("hello archive\n")},
        {"empty.bin", {}},
        {"chara/A.png", noise(5000, 1)},
        {"chara/face/Big.bin", compressible(40000, 2)},
        {"chara/face/odd.bin", compressible(2049, 3)},
        {"ソ/ヂホ.txt", packer::toBytes("shift-jis name")},
    };
}

inline bool readAll(const archive::DatArchive& a, const std::string& path, Bytes& out) {
    archive::DatStream stream;
    if (stream.open(&a, path.c_str()) != 0) return false;
    out.assign(stream.size(), 0);
    int64_t n = stream.read(out.data(), out.size());
    uint8_t more;
    return n == int64_t(out.size()) && stream.read(&more, 1) == 0;
}

// Writes through the platform's name conversion, as the game's files are.
inline std::string hostPath(const std::string& sjis) {
    return platform::ToUtf8(platform::NormalisePath(sjis)).value_or(sjis);
}
inline void writeFile(const std::string& sjisPath, const Bytes& data) { packer::writeFile(hostPath(sjisPath), data); }

}  // namespace fixtures
