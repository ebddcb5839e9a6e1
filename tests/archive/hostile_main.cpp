// archive_hostile: writes the hostile archives that the reader's bounds are
// measured with, from the test packer's writers.
//   archive_hostile zero-table SIZE OUT [KEYTEXT]
//   archive_hostile shared-name ENTRIES TAIL OUT [KEYTEXT]
//   archive_hostile shared-files N OUT [KEYTEXT]
//   archive_hostile same-name ENTRIES NAME OUT [KEYTEXT]
//   archive_hostile self-listing ENTRIES OUT [KEYTEXT]
//   archive_hostile shared-stored ROWS NUMBERS SIZE OUT
//   archive_hostile pad IN BYTES OUT
// SIZE, TAIL and BYTES take a K, M or G suffix (binary units). shared-stored
// names the voice files s<row>-<NN>.wav, NN from 01, all one silent WAV of
// SIZE bytes coded at 64 times; pad appends zeros to an archive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/packer.h"

namespace {

uint64_t amount(const char* text) {
    char* end = nullptr;
    uint64_t value = std::strtoull(text, &end, 10);
    switch (end != nullptr ? *end : '\0') {
    case 'K':
        return value << 10;
    case 'M':
        return value << 20;
    case 'G':
        return value << 30;
    default:
        return value;
    }
}

// A mono 16-bit WAV of `size` bytes in all, silent.
packer::Bytes silentWav(uint64_t size) {
    packer::Bytes wav(size < 44 ? 44 : size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, uint32_t(wav.size() - 8));
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put32(20, 1 | 1 << 16);  // PCM, one channel
    put32(24, 22050);
    put32(28, 44100);
    put32(32, 2 | 16 << 16);  // 2 bytes a frame, 16 bits
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, uint32_t(wav.size() - 44));
    return wav;
}

int usage() {
    std::fputs(
        "usage: archive_hostile zero-table SIZE OUT [KEYTEXT]\n"
        "       archive_hostile shared-name ENTRIES TAIL OUT [KEYTEXT]\n"
        "       archive_hostile shared-files N OUT [KEYTEXT]\n"
        "       archive_hostile same-name ENTRIES NAME OUT [KEYTEXT]\n"
        "       archive_hostile self-listing ENTRIES OUT [KEYTEXT]\n"
        "       archive_hostile shared-stored ROWS NUMBERS SIZE OUT\n"
        "       archive_hostile pad IN BYTES OUT\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string kind = argv[1];
    packer::Bytes archive;
    const char* out = nullptr;
    packer::Options options;
    if (kind == "zero-table" && (argc == 4 || argc == 5)) {
        if (argc == 5) options.keyText = argv[4];
        archive = packer::packZeroTable(amount(argv[2]), options);
        out = argv[3];
    } else if (kind == "shared-name" && (argc == 5 || argc == 6)) {
        if (argc == 6) options.keyText = argv[5];
        archive = packer::packSharedName(amount(argv[2]), amount(argv[3]), packer::toBytes("readme\n"), options);
        out = argv[4];
    } else if (kind == "shared-files" && (argc == 4 || argc == 5)) {
        if (argc == 5) options.keyText = argv[4];
        archive = packer::packSharedFiles({{"top.txt", packer::toBytes("top\n")}}, amount(argv[2]), options);
        out = argv[3];
    } else if (kind == "same-name" && (argc == 5 || argc == 6)) {
        if (argc == 6) options.keyText = argv[5];
        archive = packer::packSameName(amount(argv[2]), argv[3], packer::toBytes("readme\n"), options);
        out = argv[4];
    } else if (kind == "self-listing" && (argc == 4 || argc == 5)) {
        if (argc == 5) options.keyText = argv[4];
        archive = packer::packFolderListingItself(amount(argv[2]), packer::toBytes("y\n"), options);
        out = argv[3];
    } else if (kind == "shared-stored" && argc == 6) {
        std::vector<std::string> names;
        char name[64];
        for (uint64_t r = 0; r < amount(argv[2]); ++r)
            for (uint64_t k = 1; k <= amount(argv[3]); ++k) {
                std::snprintf(name, sizeof name, "s%llu-%02llu.wav", (unsigned long long)r, (unsigned long long)k);
                names.push_back(name);
            }
        const packer::Bytes wav = silentWav(amount(argv[4]));
        archive = packer::packSharedStored(names, wav, packer::lzEncodeRuns(wav));
        out = argv[5];
    } else if (kind == "pad" && argc == 5) {
        archive = packer::readFile(argv[2]);
        archive.resize(archive.size() + amount(argv[3]), 0);
        out = argv[4];
    } else {
        return usage();
    }
    packer::writeFile(out, archive);
    std::printf("%s: %zu bytes\n", out, archive.size());
    return 0;
}
