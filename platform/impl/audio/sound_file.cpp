#include "platform/impl/audio/sound_file.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform::impl {
namespace {

// Loose files through stdio, with the game's '\' separators turned into '/'.
class StdioSoundFile final : public SoundFile {
public:
    explicit StdioSoundFile(FILE* file) : file_(file) {}
    ~StdioSoundFile() override { std::fclose(file_); }

    int64_t read(void* buffer, int64_t count) override {
        if (count <= 0) return 0;
        size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file_);
        if (got == 0 && std::ferror(file_)) return -1;
        return static_cast<int64_t>(got);
    }
    bool seek(int64_t offset, int origin) override {
        return fseeko(file_, static_cast<off_t>(offset), origin) == 0;
    }
    int64_t tell() override { return static_cast<int64_t>(ftello(file_)); }
    int64_t size() override {
        off_t here = ftello(file_);
        fseeko(file_, 0, SEEK_END);
        off_t end = ftello(file_);
        fseeko(file_, here, SEEK_SET);
        return static_cast<int64_t>(end);
    }

private:
    FILE* file_;
};

class MemoryFile final : public SoundFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

    int64_t read(void* buffer, int64_t count) override {
        int64_t left = size() - position_;
        if (count > left) count = left;
        if (count <= 0) return 0;
        std::copy_n(bytes_->data() + position_, count, static_cast<uint8_t*>(buffer));
        position_ += count;
        return count;
    }
    bool seek(int64_t offset, int origin) override {
        int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? position_ : size();
        int64_t target = base + offset;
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
    std::string normal(path);
    for (char& c : normal)
        if (c == '\\') c = '/';
    FILE* file = std::fopen(normal.c_str(), "rb");
    if (file == nullptr) return nullptr;
    return std::make_unique<StdioSoundFile>(file);
}

std::unique_ptr<SoundFile> MemorySoundFile(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return std::make_unique<MemoryFile>(std::move(bytes));
}

}  // namespace platform::impl
