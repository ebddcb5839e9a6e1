#include "platform/impl/gl/file_bytes.h"

#include <cstdio>
#include <new>

#include "platform/file.h"

namespace platform::impl::gl {

// The size comes from the open handle and the read is bounded by the buffer,
// so a file that changes meanwhile cannot overrun it.
bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) {
    if (!path) return false;
    const int handle = FileOpenRead(path);
    if (handle == 0) return false;
    int64_t size = FileSeek(handle, 0, SEEK_END) == 0 ? FileTell(handle) : -1;
    bool ok = size >= 0 && FileSeek(handle, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            out.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok && size > 0) ok = FileReadBytes(out.data(), size, handle) == size;
    FileCloseRead(handle);
    return ok;
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
    return path && fs::WriteFileCreateAlways(path, bytes.data(), bytes.size());
}

}  // namespace platform::impl::gl
