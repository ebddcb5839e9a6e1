// The game-facing file layer: plain files, or the archive reader when archives
// are switched on and a reader is registered.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/impl/common/find.h"
#include "platform/impl/common/paths.h"
#include "platform/impl/common/rawfile_table.h"
#include "platform/rawfile.h"

namespace platform {
namespace {

// The mutex guards both strings. The key is optional so that having none is a state of its own.
struct ArchiveSettings {
    std::mutex mutex;
    std::string extension;
    std::optional<std::string> key;
};

// Allocated once and never freed, so the settings can still be used while static objects are being
// destroyed.
ArchiveSettings& settings() {
    static ArchiveSettings* instance = new ArchiveSettings;
    return *instance;
}

// Separate atomics, outside the settings mutex, so that routing a call takes no lock.
std::atomic<int> useArchives{0};
std::atomic<int> asyncLoading{0};
std::atomic<const ArchiveFileOps*> archiveOps{nullptr};

// The reader that opens and searches go to, or null for plain files.
const ArchiveFileOps* router() { return useArchives.load() ? archiveOps.load() : nullptr; }

// Archive handles have the top bits set, so they are negative as ints; plain
// handles are positive. Reads follow the handle, not the current switch.
const ArchiveFileOps* ownerOf(int handle) { return handle < 0 ? archiveOps.load() : nullptr; }

}  // namespace

// Returns -1 for a null path, a failed open or seek, or anything that is not a regular file.
int64_t FileSizeByPath(const char* path) {
    if (!path) return -1;
    if (const ArchiveFileOps* ops = router()) {
        // Open, seek to the end and tell: no byte of the file is read, so an
        // archive's file is found and checked but not decoded.
        const int handle = ops->open(path, openForSize, 0);
        if (handle == 0) return -1;
        // Origin 2 is the end of the file, so the position that tell reports afterwards is the
        // size. The handle is closed whether or not the seek worked.
        int64_t size = ops->seek(handle, 0, 2) == 0 ? ops->tell(handle) : -1;
        ops->close(handle);
        return size;
    }
    auto host = impl::ResolveGameReadPath(path, "a file size");
    struct stat info;
    if (!host || stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

// Returns 0 for a null path. The switch is consulted only here, at opening; reads, seeks and the
// close then go by the sign of the handle, so changing the switch does not strand an open file.
int FileOpenRead(const char* path, int async) {
    if (!path) return 0;
    if (const ArchiveFileOps* ops = router()) return ops->open(path, 0, async);
    return RawFileOpen(path, 0, async);
}

int64_t FileReadBytes(void* buffer, int64_t count, int handle) {
    if (count < 0 || (!buffer && count > 0)) return -1;
    // An item size of 1 makes the reader's item count a byte count, in line with the plain branch.
    if (const ArchiveFileOps* ops = ownerOf(handle)) return ops->read(buffer, 1, count, handle);
    return RawFileRead(buffer, count, handle);
}

int FileCloseRead(int handle) {
    if (const ArchiveFileOps* ops = ownerOf(handle)) return ops->close(handle);
    return RawFileClose(handle);
}

int64_t FileSeek(int handle, int64_t offset, int origin) {
    if (const ArchiveFileOps* ops = ownerOf(handle)) return ops->seek(handle, offset, origin);
    return RawFileSeek(handle, offset, origin);
}

int64_t FileTell(int handle) {
    if (const ArchiveFileOps* ops = ownerOf(handle)) return ops->tell(handle);
    return RawFileTell(handle);
}

// The switch picks the side that runs the search. FileFindNext and FileFindClose then go by the
// handle alone.
int FileFindFirst(const char* pattern, FindEntry* entry) {
    if (!pattern || !entry) return -1;
    if (const ArchiveFileOps* ops = router()) return ops->findFirst(pattern, entry);
    return impl::FindFirstLoose(pattern, entry);
}

int FileFindNext(int handle, FindEntry* entry) {
    // Loose searches live in the handle table and are recognised by their kind. Any other handle
    // goes to the registered reader even when archives have been switched off since, so a search
    // begun there can still be finished.
    if (impl::IsLooseFindHandle(handle)) return impl::FindNextLoose(handle, entry);
    if (const ArchiveFileOps* ops = archiveOps.load()) return ops->findNext(handle, entry);
    return -1;
}

int FileFindClose(int handle) {
    if (impl::IsLooseFindHandle(handle)) return impl::FindCloseLoose(handle);
    if (const ArchiveFileOps* ops = archiveOps.load()) return ops->findClose(handle);
    return -1;
}

void SetAsyncLoading(int on) { asyncLoading = on ? 1 : 0; }
int GetAsyncLoading() { return asyncLoading.load(); }

void SetUseArchives(int on) { useArchives = on ? 1 : 0; }
int GetUseArchives() { return useArchives.load(); }

void SetArchiveFileExtension(const char* extension) {
    std::lock_guard lock(settings().mutex);
    settings().extension = extension ? extension : "";
}

// Null removes the key, and GetArchiveKey then returns an empty optional. The text is copied, so
// the caller need not keep its buffer.
void SetArchiveKey(const char* key) {
    std::lock_guard lock(settings().mutex);
    if (key)
        settings().key = std::string(key);
    else
        settings().key.reset();
}

// Returns a copy made under the lock, so a later change of the setting cannot touch what the
// caller holds.
std::string GetArchiveFileExtension() {
    std::lock_guard lock(settings().mutex);
    return settings().extension;
}

std::optional<std::string> GetArchiveKey() {
    std::lock_guard lock(settings().mutex);
    return settings().key;
}

// Only the pointer is stored, so the table must outlive its registration. It also serves negative
// handles that are already open: replacing it sends them to the new reader.
void SetArchiveFileOps(const ArchiveFileOps* ops) { archiveOps = ops; }

FILE* OpenStdio(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    // Any of these characters makes the open a writing one, so "r+" resolves as a write path
    // although it starts with 'r'.
    const bool changes = std::string_view(mode).find_first_of("wa+") != std::string_view::npos;
    auto host = changes ? impl::ResolveGameWritePath(path, "a file opened for writing")
                        : impl::ResolveGameReadPath(path, "a file read");
    if (!host) return nullptr;
    // Opened without blocking and only as a regular file, then handed to stdio.
    const std::string_view modeText(mode);
    const bool plus = modeText.find('+') != std::string_view::npos;
    // Mirrors the mode as open flags: "r+" gives O_RDWR, "wb" gives O_WRONLY | O_CREAT | O_TRUNC.
    // A mode starting with anything but r, w or a is refused before a file is opened.
    int flags = plus ? O_RDWR : O_RDONLY;
    if (modeText.starts_with('w'))
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    else if (modeText.starts_with('a'))
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    else if (!modeText.starts_with('r'))
        return nullptr;
    if (modeText.find('x') != std::string_view::npos) flags |= O_EXCL;
    const int fd = impl::OpenRegularFile(*host, flags, 0666);
    if (fd < 0) return nullptr;
    // From here the stream owns the descriptor and fclose closes it. Only when fdopen fails must
    // it be closed by hand.
    FILE* file = fdopen(fd, mode);
    if (!file) {
        close(fd);
        return nullptr;
    }
    // The open may have created a file, so what is remembered about its folder is dropped.
    if (changes) impl::InvalidateFolderOf(*host);
    return file;
}

}  // namespace platform
