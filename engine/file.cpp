#include "engine/file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/file.h"

namespace Zorel {

namespace fileTesting {
FileTestHooks& hooks() {
    static FileTestHooks state;
    return state;
}
}  // namespace fileTesting

LoaderOptions& loaderOptions() {
    static LoaderOptions state;
    return state;
}

namespace {

// Reads are synchronous: the kit's switch is turned off for the read and put
// back as it was found.
class SynchronousReads {
public:
    SynchronousReads() : previous(loaderOptions().asyncLoadMirror) {
        loaderOptions().asyncLoadMirror = false;
        platform::SetAsyncLoading(0);
    }
    ~SynchronousReads() {
        platform::SetAsyncLoading(previous ? 1 : 0);
        loaderOptions().asyncLoadMirror = previous;
    }
    SynchronousReads(const SynchronousReads&) = delete;
    SynchronousReads& operator=(const SynchronousReads&) = delete;

private:
    bool previous;
};

// One open file, loose through the C library or through the kit. The size is
// taken once, from the open handle, and every read is bounded by the caller's
// buffer, so a file that grows or shrinks meanwhile never overruns it.
class OpenedFile {
public:
    explicit OpenedFile(const String& path) {
        if (loaderOptions().debugLoader)
            loose = platform::OpenStdio(path.c_str(), "rb");
        else
            handle = platform::FileOpenRead(path.c_str(), 0);
    }
    ~OpenedFile() {
        if (loose) std::fclose(loose);
        if (handle != 0) platform::FileCloseRead(handle);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool isOpen() const { return loose != nullptr || handle != 0; }

    // Bytes from the start to the end, -1 when unknown; leaves the position at 0.
    int64_t size() {
        if (loose) {
            if (std::fseek(loose, 0, SEEK_END) != 0) return -1;
            long end = std::ftell(loose);
            return std::fseek(loose, 0, SEEK_SET) == 0 ? end : -1;
        }
        if (handle == 0 || platform::FileSeek(handle, 0, SEEK_END) != 0) return -1;
        int64_t end = platform::FileTell(handle);
        return platform::FileSeek(handle, 0, SEEK_SET) == 0 ? end : -1;
    }

    // Exactly `count` bytes into `buffer`, or false.
    bool read(void* buffer, int64_t count) {
        if (loose) return std::fread(buffer, 1, static_cast<size_t>(count), loose) == static_cast<size_t>(count);
        return platform::FileReadBytes(buffer, count, handle) == count;
    }

private:
    FILE* loose = nullptr;
    int handle = 0;
};

// The largest file read whole: sizes are ints throughout the engine.
constexpr int64_t largestWholeFile = 0x7FFFFFFF;

// PNG chunks: 4-byte big-endian data length, 4-byte type, data, 4-byte CRC.
// The 8-byte signature is skipped without being examined.
constexpr int64_t pngSignatureSize = 8;
constexpr int64_t chunkHeadSize = 8;
constexpr int64_t chunkOverhead = 12;
constexpr char saveChunkType[] = "saVe";
constexpr char endChunkType[] = "IEND";

uint32_t readBigEndian(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void appendBigEndian(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Position of the first chunk of `type`, or -1. Positions are 64-bit, so a
// huge declared length ends the walk; a chunk whose head or data would run
// past the end of the bytes is never a match, and the walk ends at IEND:
// whatever follows the picture's end is no part of it.
int64_t findChunk(const Bytes& png, const char* type) {
    const int64_t size = static_cast<int64_t>(png.size());
    for (int64_t position = pngSignatureSize; position + chunkHeadSize <= size;) {
        int64_t length = readBigEndian(&png[static_cast<size_t>(position)]);
        if (position + chunkHeadSize + length > size) return -1;
        const uint8_t* chunkType = &png[static_cast<size_t>(position) + 4];
        if (std::memcmp(chunkType, type, 4) == 0) return position;
        if (std::memcmp(chunkType, endChunkType, 4) == 0) return -1;
        position += length + chunkOverhead;
    }
    return -1;
}

}  // namespace

int64_t fileSize(const String& path) {
    if (!loaderOptions().debugLoader) return platform::FileSizeByPath(path.c_str());
    FILE* file = platform::OpenStdio(path.c_str(), "rb");
    if (!file) return -1;
    int64_t size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

bool fileExists(const String& path) {
    return (loaderOptions().debugLoader ? fileSize(path) : platform::FileSizeByPath(path.c_str())) != -1;
}

Bytes readFile(const String& path) {
    SynchronousReads synchronous;
    OpenedFile file(path);
    int64_t size = file.size();
    if (size <= 0 || size > largestWholeFile) return {};
    if (fileTesting::hooks().afterSizeTaken) fileTesting::hooks().afterSizeTaken(path);
    Bytes bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!file.read(bytes.data(), size)) return {};
    return bytes;
}

Bytes readFileHead(const String& path, int limit) {
    SynchronousReads synchronous;
    OpenedFile file(path);
    const int64_t size = std::min<int64_t>(file.size(), limit);
    if (size <= 0) return {};
    Bytes bytes(static_cast<size_t>(size));
    if (!file.read(bytes.data(), size)) return {};
    return bytes;
}

bool readFileInto(const String& path, void* buffer, int capacity) {
    SynchronousReads synchronous;
    OpenedFile file(path);
    int64_t size = file.size();
    if (size < 0 || size > capacity) return false;
    if (fileTesting::hooks().afterSizeTaken) fileTesting::hooks().afterSizeTaken(path);
    return size == 0 || file.read(buffer, size);
}

std::vector<String> listFiles(const String& pattern, bool wantFolders) {
    std::vector<String> names;
    platform::FindEntry entry;
    int search = platform::FileFindFirst(pattern.c_str(), &entry);
    if (search == -1) return names;
    do {
        if (entry.folder == wantFolders) names.emplace_back(entry.name);
    } while (platform::FileFindNext(search, &entry) == 0);
    platform::FileFindClose(search);
    return names;
}

bool writeFile(const String& path, const Bytes& data, int size) {
    size_t count = std::min(static_cast<size_t>(std::max(size, 0)), data.size());
    return platform::fs::WriteFileCreateAlways(path.c_str(), data.data(), count);
}

bool writePngChunk(const String& path, const Bytes& data, int length) {
    if (length < 0) return false;
    Bytes png = readFile(path);
    int64_t end = findChunk(png, endChunkType);
    if (end < 0) return false;

    size_t count = std::min(static_cast<size_t>(length), data.size());
    Bytes chunk;
    chunk.reserve(count + chunkOverhead);
    appendBigEndian(chunk, static_cast<uint32_t>(count));
    chunk.insert(chunk.end(), saveChunkType, saveChunkType + 4);
    chunk.insert(chunk.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, chunk.data() + 4, static_cast<uInt>(count + 4));
    appendBigEndian(chunk, static_cast<uint32_t>(crc));

    png.insert(png.begin() + end, chunk.begin(), chunk.end());
    return platform::fs::WriteFileCreateAlways(path.c_str(), png.data(), png.size());
}

Bytes readPngChunk(const String& path, int length) {
    Bytes png = readFile(path);
    int64_t position = findChunk(png, saveChunkType);
    if (position < 0 || length < -1) return {};
    int64_t start = position + chunkHeadSize;
    int64_t available = static_cast<int64_t>(png.size()) - start;
    int64_t count = length == -1 ? readBigEndian(&png[static_cast<size_t>(position)]) : length;
    count = std::min(count, available);
    return Bytes(png.begin() + start, png.begin() + start + count);
}

int bytesToInt(const Bytes& bytes, int offset, int count) {
    if (count < 1 || offset < 0) return 0;
    uint32_t value = 0;
    for (int i = 0; i < std::min(count, 4); ++i) {
        size_t index = static_cast<size_t>(offset) + static_cast<size_t>(i);
        if (index < bytes.size()) value |= uint32_t{bytes[index]} << (8 * i);
    }
    return static_cast<int>(value);
}

}  // namespace Zorel
