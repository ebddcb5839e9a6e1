#pragma once
// The byte source that sound decoders read through. Sounds come from the
// archive-aware file layer; this keeps the decoders independent of it.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::impl {

class SoundFile {
public:
    virtual ~SoundFile() = default;
    // Bytes read, 0 at the end, -1 on error.
    virtual int64_t read(void* buffer, int64_t count) = 0;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END; false when refused.
    virtual bool seek(int64_t offset, int origin) = 0;
    virtual int64_t tell() = 0;
    virtual int64_t size() = 0;
};

// Null when the file cannot be opened.
std::unique_ptr<SoundFile> OpenSoundFile(const char* path);

// A file held in memory (tests, and decoders reading an in-memory copy).
std::unique_ptr<SoundFile> MemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes);

}  // namespace platform::impl
