/*
 * Serves file reads through integer handles, and beside them the working folder, full path names,
 * sleeping, the kit's log and file dates. A game path is resolved to a host path, opened as a
 * regular file and entered in one table for the whole process; later calls look the handle up
 * there and work on the shared record they get back. That record holds the read position, so a
 * read or seek moves one handle only. Searches are passed straight on to the find functions. The
 * table and the log each have their own mutex, and the table's is not held while a file is read.
 */
#include "platform/rawfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/impl/common/find.h"
#include "platform/impl/common/paths.h"
#include "platform/impl/common/rawfile_table.h"
#include "platform/sjis.h"
#include "platform/testing_files.h"

namespace platform {
namespace impl {
namespace {

// Open read handles: 1, 2, ... Each file keeps its own position and reads
// with pread, so files on different threads never disturb one another.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { close(fd); }
    // A copy would close the same descriptor a second time, perhaps after the system had given its
    // number to another file.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd;
    // The table's mutex does not cover this field, so one handle is to be used by one thread at a
    // time.
    int64_t position = 0;
};

// Maps handles to shared records. A caller of find() owns a share of the record, so when another
// thread removes the handle during a read, the descriptor stays open until that read lets go of
// it.
class FileTable {
public:
    int add(std::shared_ptr<OpenFile> file) {
        std::lock_guard lock(mutex_);
        do {
            // Counts 1, 2, 3 and so on, and goes back to 1 after INT_MAX. Numbers still in use are
            // skipped, and 0 is never handed out because it means a failed open.
            next_ = next_ >= INT_MAX ? 1 : next_ + 1;
        } while (files_.count(next_));
        files_.emplace(next_, std::move(file));
        return next_;
    }

    std::shared_ptr<OpenFile> find(int handle) {
        std::lock_guard lock(mutex_);
        auto found = files_.find(handle);
        return found == files_.end() ? nullptr : found->second;
    }

    bool remove(int handle) {
        // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
        // released first and the record, with its close(), goes after it.
        std::shared_ptr<OpenFile> file;  // closed outside the lock
        std::lock_guard lock(mutex_);
        auto found = files_.find(handle);
        if (found == files_.end()) return false;
        file = std::move(found->second);
        files_.erase(found);
        return true;
    }

private:
    std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<OpenFile>> files_;
    int next_ = 0;
};

FileTable& files() {
    // Allocated once and never deleted, so handles still work in destructors that run at program
    // exit.
    static FileTable* instance = new FileTable;
    return *instance;
}

int64_t sizeOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

struct KitLogStore {
    std::mutex mutex;
    std::vector<std::string> lines;
};

KitLogStore& kitLog() {
    static KitLogStore* instance = new KitLogStore;
    return *instance;
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, int flags, mode_t mode) {
    int fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat info;
    // Checks the descriptor rather than the path, so the file judged is the very one that was
    // opened, even if the name is replaced in between.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        Warn("not a regular file, not opened: " + hostPath);
        return -1;
    }
    return fd;
}

int OpenLooseForRead(const std::string& hostPath) {
    int fd = OpenRegularFile(hostPath, O_RDONLY);
    if (fd < 0) return 0;
    return files().add(std::make_shared<OpenFile>(fd));
}

}  // namespace impl

// The two integers are accepted and ignored. A null, unconvertible or refused path gives 0, as
// does a file that cannot be opened.
int RawFileOpen(const char* path, int, int) {
    auto host = impl::ResolveGameReadPath(path, "a file read");
    if (!host) return 0;
    return impl::OpenLooseForRead(*host);
}

// Repeats pread until the request is filled or the file ends, since one call may return less than
// was asked. With 100 bytes left, a request for 150 returns 100 and the next one returns 0. The
// position moves only after success, so a failed read leaves it where it was.
int64_t RawFileRead(void* buffer, int64_t size, int handle) {
    auto file = impl::files().find(handle);
    // A null buffer is accepted only for a read of 0 bytes, which then returns 0.
    if (!file || size < 0 || (!buffer && size > 0)) return -1;
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < size) {
        ssize_t got = pread(file->fd, out + done, static_cast<size_t>(size - done), file->position + done);
        if (got < 0) {
            // A signal interrupted the call before it read anything; done is unchanged, so the
            // same range is asked for again.
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    file->position += done;
    return done;
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. The target may
// lie past the end, where reads return 0 bytes. On failure the position is unchanged.
int RawFileSeek(int handle, int64_t offset, int origin) {
    auto file = impl::files().find(handle);
    if (!file) return -1;
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = file->position;
        break;
    case 2:
        base = impl::sizeOf(file->fd);
        break;
    default:
        return -1;
    }
    if (base < 0) return -1;
    // Tests the sum before making it: it may be neither negative nor above INT64_MAX. From base
    // 100 an offset of -100 leads to 0, while -101 is refused because 100 < 101.
    if (offset < 0 ? base < -offset : base > INT64_MAX - offset) return -1;
    file->position = base + offset;
    return 0;
}

int64_t RawFileTell(int handle) {
    auto file = impl::files().find(handle);
    return file ? file->position : -1;
}

int RawFileClose(int handle) { return impl::files().remove(handle) ? 0 : -1; }

// A read has finished by the time RawFileRead returns, so an open handle is always idle; -1 means
// the handle is unknown.
int RawFileIsIdle(int handle) { return impl::files().find(handle) ? 1 : -1; }

int RawFileEof(int handle) {
    auto file = impl::files().find(handle);
    if (!file) return -1;
    // The size is asked for afresh on each call, so a file that has grown stops being at its end.
    // When the size cannot be read it is -1, which the position always reaches, and the answer is
    // the end.
    return file->position >= impl::sizeOf(file->fd) ? -1 : 0;
}

int64_t RawFileSize(int handle) {
    auto file = impl::files().find(handle);
    return file ? impl::sizeOf(file->fd) : -1;
}

int RawFindFirst(const char* pattern, FindEntry* entry) { return impl::FindFirstLoose(pattern, entry); }
int RawFindNext(int handle, FindEntry* entry) { return impl::FindNextLoose(handle, entry); }
int RawFindClose(int handle) { return impl::FindCloseLoose(handle); }

std::string GetCurrentDir() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // Only ERANGE, a buffer too small, is worth another try. The buffer doubles from 4096
        // bytes, and the last size tried is 2 MiB; after that, or on another error, the result is
        // empty.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    auto folder = FromUtf8(buffer.data());
    if (!folder) impl::Warn("the working folder's name has no Shift-JIS form");
    return folder.value_or(std::string());
}

int GetCurrentDir(char* buffer, size_t size) {
    const std::string folder = GetCurrentDir();
    // The size has to cover the final zero as well: a folder name of 10 bytes needs 11. Nothing is
    // written on failure.
    if (!buffer || folder.empty() || folder.size() + 1 > size) return -1;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 0;
}

int SetCurrentDir(const char* path) {
    auto host = impl::ResolveGamePath(path);
    if (!host || chdir(host->c_str()) != 0) return -1;
    impl::ClearFolderCache();  // the cache is keyed by relative paths too
    return 0;
}

// Works on the text alone, without asking the disk, and the result stays in Shift-JIS. In the
// folder "/game/data" the path "..\save" becomes "/game/data/../save" and then "/game/save". A
// null path gives the working folder itself.
std::string MakeFullPath(const char* path) {
    std::string normalised = NormalisePath(path ? path : "");
    std::string full = (!normalised.empty() && normalised[0] == '/') ? normalised : GetCurrentDir() + "/" + normalised;
    // Fold "." and ".." and repeated separators.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." at the root has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

void SleepThread(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}

void WriteKitLog(const char* text) {
    if (!text) return;
    std::fputs(text, stderr);
    auto& log = impl::kitLog();
    std::lock_guard lock(log.mutex);
    // Lines past the first 10000 still go to stderr but are no longer kept, which bounds the
    // memory a long run can take.
    if (log.lines.size() < 10000) log.lines.emplace_back(text);
}

// The input counts steps of 100 nanoseconds from 1601, so 10,000,000 make a second, and a part of
// a second is cut off. For example, 116444736000000000 becomes 11644473600 seconds, which less the
// offset is 0, the start of 1970 in UTC, then given in local time.
DateRecord FileTimeToDateRecord(uint64_t fileTime) {
    constexpr int64_t secondsFrom1601To1970 = 11644473600LL;
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(fileTime / 10000000ULL) - secondsFrom1601To1970);
    tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

namespace testing {

std::vector<std::string> KitLog() {
    auto& log = impl::kitLog();
    std::lock_guard lock(log.mutex);
    return log.lines;
}

void ClearKitLog() {
    auto& log = impl::kitLog();
    std::lock_guard lock(log.mutex);
    log.lines.clear();
}

}  // namespace testing

}  // namespace platform
