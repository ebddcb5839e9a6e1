#include "platform/impl/gl/file_bytes.h"

#include "platform/file.h"

namespace platform::impl::gl {

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) {
    if (!path) return false;
    const int64_t size = FileSizeByPath(path);
    if (size < 0) return false;
    const int handle = FileOpenRead(path);
    if (handle == 0) return false;
    out.resize(size_t(size));
    const int64_t got = size ? FileReadBytes(out.data(), size, handle) : 0;
    FileCloseRead(handle);
    return got == size;
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
    return path && fs::WriteFileCreateAlways(path, bytes.data(), bytes.size());
}

}  // namespace platform::impl::gl
