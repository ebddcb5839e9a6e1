#pragma once
// Reading data files whole, through the kit's archive-aware file layer or, with
// the loader's `debugLoader` option set, from loose files with the C library; writing loose files;
// and the private "saVe" chunk that save pictures carry before their IEND.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/string.h"

namespace Zorel {

struct LoaderOptions {
    // Read loose files with the C library instead of the archive-aware layer.
    // Start-up sets it from the configuration value "debugLoader".
    bool debugLoader = false;
    // Mirrors the kit's asynchronous-loading switch: whoever switches the kit
    // writes it too, so that a reader can restore the switch it found.
    bool asyncLoadMirror = false;
};
LoaderOptions& loaderOptions();

// The whole file; empty when it is missing, empty or cannot be read.
Bytes readFile(const String& path);
// The first `limit` bytes of the file, or all of it when it is shorter: for
// files whose format holds no more. Empty when it is missing, empty or
// cannot be read.
Bytes readFileHead(const String& path, int limit);
// Reads the whole file into `buffer`, which holds `capacity` bytes; false when
// the file is missing, cannot be read or is larger than the buffer.
bool readFileInto(const String& path, void* buffer, int capacity);
// Size in bytes, -1 when the file cannot be opened. 64-bit: a file of 4 GiB
// or more has its size, never a narrowed one that reads as missing.
int64_t fileSize(const String& path);
bool fileExists(const String& path);
// Names (without folder) of the entries matching a pattern with '*' and '?':
// only folders when `wantFolders`, only files otherwise.
std::vector<String> listFiles(const String& pattern, bool wantFolders);

// Creates or replaces the loose file with the first `size` bytes of `data`.
// The bytes go to a temporary file that replaces the old one only when every
// byte was written, so a failed write leaves the old file as it was.
bool writeFile(const String& path, const Bytes& data, int size);

// Inserts a "saVe" chunk holding the first `length` bytes of `data` right
// before the IEND chunk of the PNG file at `path`. False, with the file left
// untouched, when it is missing or has no IEND chunk, or the write fails.
bool writePngChunk(const String& path, const Bytes& data, int length);
// The data of the file's first "saVe" chunk: all of it when `length` is -1,
// else the first `length` bytes from the data's start (never past the end of
// the file). Empty when there is no such chunk before IEND.
Bytes readPngChunk(const String& path, int length);

// Little-endian integer of `count` bytes (at most 4) from `offset`; bytes
// outside the vector count as 0, and a count below 1 gives 0.
int bytesToInt(const Bytes& bytes, int offset, int count);

namespace fileTesting {
struct FileTestHooks {
    // Called by the whole-file reads right after they take the file's size, so
    // a test can change the file at that moment.
    std::function<void(const String&)> afterSizeTaken;
};
FileTestHooks& hooks();
}  // namespace fileTesting

}  // namespace Zorel
