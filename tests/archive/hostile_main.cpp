// archive_hostile: writes the hostile archives that the reader's bounds are
// measured with, from the test packer's writers.
//   archive_hostile zero-table SIZE OUT [KEYTEXT]
//   archive_hostile shared-name ENTRIES TAIL OUT [KEYTEXT]
//   archive_hostile shared-files N OUT [KEYTEXT]
// SIZE and TAIL take a K, M or G suffix (binary units).
#include <cstdio>
#include <cstdlib>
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

int usage() {
    std::fputs(
        "usage: archive_hostile zero-table SIZE OUT [KEYTEXT]\n"
        "       archive_hostile shared-name ENTRIES TAIL OUT [KEYTEXT]\n"
        "       archive_hostile shared-files N OUT [KEYTEXT]\n",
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
    } else {
        return usage();
    }
    packer::writeFile(out, archive);
    std::printf("%s: %zu bytes\n", out, archive.size());
    return 0;
}
