// Folder creation, whole-file writes, moves and deletion on loose files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/impl/common/paths.h"
#include "platform/testing_files.h"

namespace platform {
namespace {

// Bytes a file write may put down before it fails as a full disk would;
// negative when writes are not being failed (tests only).
std::atomic<int64_t> writeLimit{-1};

// Repeats until everything is written, as write may take less than it is given. With a limit of 10
// and 25 bytes, the first chunk is cut to 10 and the next round fails with ENOSPC; a file of
// exactly 10 bytes still succeeds. The limit counts afresh for each call.
bool writeAll(int fd, const char* data, size_t size) {
    const int64_t limit = writeLimit.load();
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        if (limit >= 0) {
            if (static_cast<int64_t>(done) >= limit) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(limit - static_cast<int64_t>(done)));
        }
        ssize_t wrote = write(fd, data + done, chunk);
        if (wrote < 0) {
            // A signal came before any byte was written, so the same chunk is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Flushes the folder's own entry list, so that a rename just made also survives a power cut. It is
// a best effort: a failure is not reported.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

namespace fs {

bool IsDirectory(const char* path) {
    auto host = impl::ResolveGamePath(path);
    struct stat info;
    return host && stat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Trailing slashes of either kind are removed first. Only the last folder of the path is created,
// and the result is false when it already exists.
bool MakeDirectory(const char* path) {
    std::string name = path ? path : "";
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    auto host = impl::ResolveGameWritePath(name.c_str(), "a folder creation");
    if (!host) return false;
    const bool made = mkdir(host->c_str(), 0755) == 0;
    impl::InvalidateFolderOf(*host);
    return made;
}

namespace {

// Kept per thread, so LastWriteFailure must be asked on the thread that did the write.
thread_local WriteFailure lastWriteFailure = WriteFailure::None;

// Keeps the first failure of a write, from the error number of the call that
// failed; the calls after it (clean-up) do not replace it.
bool noteFailure(bool ok) {
    if (ok || lastWriteFailure != WriteFailure::None) return ok;
    lastWriteFailure = errno == ENOSPC || errno == EDQUOT ? WriteFailure::DiskFull
                       : errno == EFBIG                   ? WriteFailure::FileTooLarge
                                                          : WriteFailure::Other;
    return false;
}

// The bytes go to a temporary file beside the target that replaces it only
// when every byte reached the disk.
bool writeReplacing(const std::string& target, const void* data, size_t size) {
    lastWriteFailure = WriteFailure::None;
    // Being in the same folder keeps the temporary file on the same file system, which rename
    // needs to replace the target in one step. mkstemp fills in the six X characters.
    std::string temporary = target + ".tmpXXXXXX";
    const int fd = mkstemp(temporary.data());
    if (!noteFailure(fd >= 0)) return false;
    // mkstemp creates the file readable by its owner alone, hence the fchmod. The fsync has to
    // come before the rename, or a crash could leave the new name on incomplete contents.
    bool ok = noteFailure(fchmod(fd, 0644) == 0) && noteFailure(writeAll(fd, static_cast<const char*>(data), size)) &&
              noteFailure(fsync(fd) == 0);
    // The close stands before ok in the expression so that it runs after a failure as well; the
    // other way round the descriptor would leak.
    ok = noteFailure(close(fd) == 0) && ok;
    ok = ok && noteFailure(rename(temporary.c_str(), target.c_str()) == 0);
    // After a failure the old target is still intact and just the temporary file has to go.
    if (!ok) unlink(temporary.c_str());
    impl::InvalidateFolderOf(target);
    if (ok) syncFolder(impl::ParentOf(target));
    return ok;
}

}  // namespace

bool WriteFileCreateAlways(const char* path, const void* data, size_t size) {
    // Set in advance so that a refused argument or path reports Other; writeReplacing clears it
    // once the real work starts.
    lastWriteFailure = WriteFailure::Other;
    if (!path || (!data && size > 0)) return false;
    auto host = impl::ResolveGameWritePath(path, "a file write");
    if (!host) return false;
    return writeReplacing(*host, data, size);
}

// Takes the path as the host's own, without the resolving that WriteFileCreateAlways does.
bool WriteUserFile(const char* path, const void* data, size_t size) {
    lastWriteFailure = WriteFailure::Other;
    if (!path || !*path || (!data && size > 0)) return false;
    return writeReplacing(path, data, size);
}

WriteFailure LastWriteFailure() { return lastWriteFailure; }

bool DeleteFile(const char* path) {
    auto host = impl::ResolveGameWritePath(path, "a file deletion");
    if (!host) return false;
    const bool deleted = unlink(host->c_str()) == 0;
    impl::InvalidateFolderOf(*host);
    return deleted;
}

// Moves regular files only; a folder is refused. A target file that already exists is replaced, as
// rename does.
bool RenameFile(const char* from, const char* to) {
    auto source = impl::ResolveGameWritePath(from, "a file move");
    auto target = impl::ResolveGameWritePath(to, "a file move");
    if (!source || !target) return false;
    struct stat info;
    if (stat(source->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const bool moved = rename(source->c_str(), target->c_str()) == 0;
    // A move changes two folders, so both are invalidated, even if the rename failed.
    impl::InvalidateFolderOf(*source);
    impl::InvalidateFolderOf(*target);
    if (moved) syncFolder(impl::ParentOf(*target));
    return moved;
}

}  // namespace fs

namespace testing {

// Negative values become 0 because writeLimit uses a negative number for "off". At 0 the first
// byte already fails.
void FailWritesAfter(int64_t bytes) { writeLimit = bytes < 0 ? 0 : bytes; }
void ClearWriteFailure() { writeLimit = -1; }

}  // namespace testing

}  // namespace platform
