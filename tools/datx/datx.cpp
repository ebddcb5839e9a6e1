// datx: lists the paths inside a data archive, or writes one file's bytes to
// standard output.
//   datx list ARCHIVE [KEYTEXT]
//   datx cat ARCHIVE PATH [KEYTEXT]
// Without KEYTEXT the key text comes from the settings (ZOREL_ARCHIVE_KEY or
// zorel.cfg), else the format's default. Arguments and listed names are UTF-8.
#include <cstdio>
#include <utility>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/archive.h"
#include "archive/layer.h"
#include "archive/stream.h"
#include "platform/rawfile.h"

namespace {

using archive::DatArchive;

int usage() {
    std::fputs("usage: datx list ARCHIVE [KEYTEXT]\n       datx cat ARCHIVE PATH [KEYTEXT]\n", stderr);
    return 2;
}

std::string fromTerminal(const char* text, int code) {
    return platform::ConvertCharCode(text, 65001, code).value_or(text);
}

std::string toTerminal(const std::string& text, int code) {
    return platform::ConvertCharCode(text, code, 65001).value_or(text);
}

// Depth first in stored order: each folder's line comes before its contents.
// The walk keeps its own stack of open folders, at most the archive's folder
// depth, so a damaged or hostile table can neither loop nor exhaust the stack.
// In a sound table every entry lies in one folder: an entry that a second
// record lists again is damage, so the listing has a line an entry at most.
// So is an entry the archive does not list (a second entry of one name in a
// folder, a folder that leads back into the tree).
struct OpenFolder {
    uint64_t at = 0;
    archive::DatDirRecord record;
    uint64_t next = 0;
    std::string prefix;
};

int list(DatArchive& a) {
    std::unordered_set<uint64_t> seen{0};
    std::unordered_set<uint64_t> listed;
    std::vector<OpenFolder> stack(1);
    bool damaged = !a.dirAt(0, stack.back().record);
    while (!damaged && !stack.empty()) {
        OpenFolder& folder = stack.back();
        if (folder.next == folder.record.count) {
            stack.pop_back();
            continue;
        }
        archive::DatFileEntry e;
        const uint8_t* upper;
        uint16_t units, parity;
        const char* written;
        const uint64_t offset = folder.record.firstEntry + folder.next++ * archive::fileEntrySize;
        if (!listed.insert(offset).second || !a.entryAt(offset, e) || !a.listed(folder.at, offset) ||
            !a.nameAt(e.nameOffset, upper, units, parity, written)) {
            damaged = true;
            break;
        }
        std::string path = folder.prefix + written;
        if (!e.isDirectory()) {
            std::printf("%s\n", toTerminal(path, int(a.charCode())).c_str());
            continue;
        }
        std::printf("%s/\n", toTerminal(path, int(a.charCode())).c_str());
        if (stack.size() >= archive::maxFolderDepth) {
            std::fflush(stdout);
            std::fprintf(stderr, "datx: the archive's folders nest deeper than %zu levels\n", archive::maxFolderDepth);
            return 1;
        }
        OpenFolder inner;
        inner.at = e.dataOffset;
        inner.prefix = path + "/";
        // A folder met twice is a loop in the table.
        damaged = !seen.insert(e.dataOffset).second || !a.dirAt(e.dataOffset, inner.record);
        if (!damaged) stack.push_back(std::move(inner));
    }
    if (damaged) {
        std::fflush(stdout);
        std::fputs("datx: the archive's folder table is damaged\n", stderr);
        return 1;
    }
    return 0;
}

int cat(DatArchive& a, const char* pathArgument) {
    std::string path = fromTerminal(pathArgument, int(a.charCode()));
    archive::DatStream stream;
    if (stream.open(&a, path.c_str()) != 0) {
        std::fprintf(stderr, "datx: %s: %s\n", pathArgument,
                     stream.status() == archive::DatStatus::Damaged ? "damaged" : "not found");
        return 1;
    }
    std::string buffer(1 << 16, '\0');
    for (;;) {
        int64_t n = stream.read(buffer.data(), buffer.size());
        if (n < 0) {
            std::fprintf(stderr, "datx: %s: read failed\n", pathArgument);
            return 1;
        }
        if (n == 0) break;
        if (std::fwrite(buffer.data(), 1, size_t(n), stdout) != size_t(n)) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    int keyArgument = command == "list" ? 3 : command == "cat" ? 4 : 0;
    if (keyArgument == 0 || argc > keyArgument + 1 || (command == "cat" && argc < 4)) return usage();
    std::string key = argc > keyArgument ? fromTerminal(argv[keyArgument], platform::platformCharCode)
                                         : archive::datKeyTextFromSettings();
    std::string file = fromTerminal(argv[2], platform::platformCharCode);
    DatArchive a;
    if (a.openFile(file.c_str(), key.c_str()) != 0) {
        std::fprintf(stderr, "datx: %s: %s\n", argv[2], a.damaged() ? "damaged archive" : "cannot open as an archive");
        return 1;
    }
    return command == "list" ? list(a) : cat(a, argv[3]);
}
