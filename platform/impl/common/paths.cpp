#include "platform/impl/common/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/rawfile.h"
#include "platform/sjis.h"

namespace platform::impl {
namespace {

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string folded(std::string_view name) {
    std::string result(name);
    for (char& c : result) c = foldAscii(c);
    return result;
}

// A folder's names, sorted by bytes, and the same names keyed by their
// case-folded form (ties in byte order), for lookups in large folders.
struct Listing {
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> byFolded;
};

// Listings of folders by host path. A listing is trusted while the folder's
// change time stays the same; listings of folders changed within one tick of
// the file system's clock are not kept, since a change made in the same tick
// would leave the time as it is. File systems that keep nanosecond times
// take them from the kernel's clock tick (at most 10 ms); for the others two
// seconds are assumed (FAT keeps two).
class FolderCache {
public:
    // The folder's listing, or null when it is not a folder.
    std::shared_ptr<const Listing> listing(const std::string& folder) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
        {
            std::lock_guard lock(mutex_);
            auto found = entries_.find(folder);
            if (found != entries_.end() && sameStamp(found->second, info)) return found->second.listing;
        }
        auto listing = readFolder(folder);
        if (!listing) return nullptr;
        if (settled(folder, info)) {
            std::lock_guard lock(mutex_);
            entries_[folder] = Entry{info.st_mtim, info.st_ino, info.st_dev, listing};
        }
        return listing;
    }

    void invalidate(const std::string& folder) {
        std::lock_guard lock(mutex_);
        entries_.erase(folder);
    }

    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    struct Entry {
        timespec modified;
        ino_t inode;
        dev_t device;
        std::shared_ptr<const Listing> listing;
    };

    static bool sameStamp(const Entry& entry, const struct stat& info) {
        return entry.modified.tv_sec == info.st_mtim.tv_sec && entry.modified.tv_nsec == info.st_mtim.tv_nsec &&
               entry.inode == info.st_ino && entry.device == info.st_dev;
    }

    bool settled(const std::string& folder, const struct stat& info) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t age =
            (int64_t(now.tv_sec) - info.st_mtim.tv_sec) * 1000000000 + now.tv_nsec - info.st_mtim.tv_nsec;
        return age >= (fineTimes(folder, info.st_dev) ? fineSettleNs : coarseSettleNs);
    }

    // Whether the folder's file system keeps nanosecond change times,
    // asked once per device.
    bool fineTimes(const std::string& folder, dev_t device) {
        {
            std::lock_guard lock(mutex_);
            auto found = fineByDevice_.find(device);
            if (found != fineByDevice_.end()) return found->second;
        }
        struct statfs info;
        bool fine = false;
        if (statfs(folder.c_str(), &info) == 0) {
            switch (static_cast<unsigned long>(info.f_type)) {
            case 0xEF53:      // ext2/3/4
            case 0x01021994:  // tmpfs
            case 0x58465342:  // xfs
            case 0x9123683E:  // btrfs
                fine = true;
                break;
            default:
                break;
            }
        }
        std::lock_guard lock(mutex_);
        fineByDevice_[device] = fine;
        return fine;
    }

    static constexpr int64_t fineSettleNs = 50'000'000;
    static constexpr int64_t coarseSettleNs = 2'000'000'000;

    static std::shared_ptr<const Listing> readFolder(const std::string& folder) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return nullptr;
        auto listing = std::make_shared<Listing>();
        while (dirent* entry = readdir(dir)) listing->names.push_back(entry->d_name);
        closedir(dir);
        std::sort(listing->names.begin(), listing->names.end());
        listing->byFolded.reserve(listing->names.size());
        for (const std::string& name : listing->names) listing->byFolded.emplace_back(folded(name), name);
        std::sort(listing->byFolded.begin(), listing->byFolded.end());
        return listing;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<dev_t, bool> fineByDevice_;
};

// Never destroyed: files may be opened from static destructors.
FolderCache& cache() {
    static FolderCache* instance = new FolderCache;
    return *instance;
}

std::atomic<uint64_t> caseCharacters{0};

// Appends one name to a path in place, so that a long path costs its own
// length once rather than a copy of the path so far for every name.
void appendName(std::string& path, std::string_view name) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
        caseCharacters.fetch_add(1, std::memory_order_relaxed);
    }
    path.append(name);
    caseCharacters.fetch_add(name.size(), std::memory_order_relaxed);
}

// The entry of the folder that stands for `component`: the exact name, else
// the first case-insensitive match in byte order.
const std::string* pick(const Listing& listing, std::string_view component) {
    auto exact = std::lower_bound(listing.names.begin(), listing.names.end(), component);
    if (exact != listing.names.end() && *exact == component) return &*exact;
    const std::string key = folded(component);
    auto match = std::lower_bound(listing.byFolded.begin(), listing.byFolded.end(), key,
                                  [](const auto& entry, const std::string& k) { return entry.first < k; });
    if (match != listing.byFolded.end() && match->first == key) return &match->second;
    return nullptr;
}

}  // namespace

void Warn(std::string_view text) {
    std::string line = "[Warn]\t";
    line += text;
    line += '\n';
    WriteKitLog(line.c_str());
}

std::optional<std::string> HostPath(std::string_view sjisPath) {
    auto converted = ToUtf8(NormalisePath(sjisPath));
    if (!converted) Warn("a path is not valid Shift-JIS text");
    return converted;
}

std::string ResolveCase(const std::string& hostPath) {
    if (hostPath.empty() || exists(hostPath)) return hostPath;
    std::string resolved = hostPath[0] == '/' ? "/" : "";
    resolved.reserve(hostPath.size());
    size_t start = resolved.size();
    bool matching = true;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos) end = hostPath.size();
        std::string_view component(hostPath.data() + start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (matching && component != "." && component != "..") {
            // Past the first name that matches nothing no folder is listed
            // again: the rest of the path stays as given.
            auto listing = cache().listing(resolved.empty() ? "." : resolved);
            const std::string* match = listing ? pick(*listing, component) : nullptr;
            if (match) {
                appendName(resolved, *match);
                continue;
            }
            matching = false;
        }
        appendName(resolved, component);
    }
    return resolved;
}

uint64_t ResolveCaseCharacters() { return caseCharacters.load(std::memory_order_relaxed); }

std::optional<std::string> ResolveGamePath(const char* sjisPath) {
    if (!sjisPath) return std::nullopt;
    auto host = HostPath(sjisPath);
    if (!host) return std::nullopt;
    return ResolveCase(*host);
}

namespace {

// No absolute paths, no ".." component, no empty name.
bool staysInsideGameFolder(const std::string& hostPath) {
    if (hostPath.empty() || hostPath[0] == '/') return false;
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos) end = hostPath.size();
        if (end - start == 2 && hostPath.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return hostPath.back() != '/';
}

// A relative path whose ".." components lead above its starting folder.
bool climbsOutOfItsFolder(const std::string& hostPath) {
    if (!hostPath.empty() && hostPath[0] == '/') return false;
    int depth = 0;
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos) end = hostPath.size();
        const std::string_view component(hostPath.data() + start, end - start);
        start = end + 1;
        if (component == "..") {
            if (--depth < 0) return true;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> ResolveGameReadPath(const char* sjisPath, std::string_view what) {
    if (!sjisPath) return std::nullopt;
    auto host = HostPath(sjisPath);
    if (!host) return std::nullopt;
    if (climbsOutOfItsFolder(*host)) {
        Warn(std::string(what) + " outside the game folder was refused");
        return std::nullopt;
    }
    return ResolveCase(*host);
}

std::optional<std::string> ResolveGameWritePath(const char* sjisPath, std::string_view what) {
    if (!sjisPath) return std::nullopt;
    auto host = HostPath(sjisPath);
    if (!host) return std::nullopt;
    if (!staysInsideGameFolder(*host)) {
        Warn(std::string(what) + " outside the game folder was refused");
        return std::nullopt;
    }
    return ResolveCase(*host);
}

std::string ParentOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

void InvalidateFolderOf(const std::string& hostPath) { cache().invalidate(ParentOf(hostPath)); }

void ClearFolderCache() { cache().clear(); }

}  // namespace platform::impl
