/*
 * Supplies the two byte sources that decoders pull from: one wraps a handle of the platform file
 * layer, the other walks a shared byte vector. Both keep a current position that read advances and
 * seek moves, so the result of a read depends on the calls before it. The factories at the end
 * return null for a path that cannot be opened and otherwise hand sole ownership to the caller.
 */
#include "platform/impl/audio/sound_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"

namespace platform::impl {
namespace {

// Files through the kit's archive-aware file layer.
class KitSoundFile final : public SoundFile {
public:
    explicit KitSoundFile(int handle) : handle_(handle) {}
    ~KitSoundFile() override { FileCloseRead(handle_); }

    int64_t read(void* buffer, int64_t count) override {
        if (count <= 0) return 0;
        return FileReadBytes(buffer, count, handle_);
    }
    bool seek(int64_t offset, int origin) override { return FileSeek(handle_, offset, origin) == 0; }
    int64_t tell() override { return FileTell(handle_); }
    int64_t size() override {
        // The length comes from seeking to the end, so the old position is saved and put back; a
        // decoder may ask for it between reads.
        int64_t here = FileTell(handle_);
        if (here < 0 || FileSeek(handle_, 0, SEEK_END) != 0) return -1;
        int64_t end = FileTell(handle_);
        FileSeek(handle_, here, SEEK_SET);
        return end;
    }

private:
    int handle_;
};

class MemoryFile final : public SoundFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

    int64_t read(void* buffer, int64_t count) override {
        int64_t left = size() - position_;
        // Clamps to what remains: with 10 bytes and position 8, a request for 4 copies 2, and the
        // next read returns 0.
        if (count > left) count = left;
        if (count <= 0) return 0;
        std::copy_n(bytes_->data() + position_, count, static_cast<uint8_t*>(buffer));
        position_ += count;
        return count;
    }
    bool seek(int64_t offset, int origin) override {
        int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position_ : size();
        int64_t target = base + offset;
        // The end itself is a legal target. A refused seek leaves position_ alone, which keeps it
        // within 0 and size() for the subtraction in read.
        if (target < 0 || target > size()) return false;
        position_ = target;
        return true;
    }
    int64_t tell() override { return position_; }
    int64_t size() override { return static_cast<int64_t>(bytes_->size()); }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    int handle = FileOpenRead(path, 0);
    if (handle == 0) return nullptr;
    return std::make_unique<KitSoundFile>(handle);
}

std::unique_ptr<SoundFile> MemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return std::make_unique<MemoryFile>(std::move(bytes));
}

}  // namespace platform::impl
