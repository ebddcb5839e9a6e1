#include "platform/impl/common/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

// Listings of folders by host path. A listing is trusted while the folder's
// change time stays the same; listings of folders changed in the last couple
// of seconds are not kept, since file times are too coarse to tell a change
// made in the same tick.
class FolderCache {
public:
    // Sorted names of the folder, or null when it is not a folder.
    std::shared_ptr<const std::vector<std::string>> names(const std::string& folder) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
        {
            std::lock_guard lock(mutex_);
            auto found = entries_.find(folder);
            if (found != entries_.end() && sameStamp(found->second, info)) return found->second.names;
        }
        auto listing = readFolder(folder);
        if (!listing) return nullptr;
        if (settled(info)) {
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
        std::shared_ptr<const std::vector<std::string>> names;
    };

    static bool sameStamp(const Entry& entry, const struct stat& info) {
        return entry.modified.tv_sec == info.st_mtim.tv_sec &&
               entry.modified.tv_nsec == info.st_mtim.tv_nsec && entry.inode == info.st_ino &&
               entry.device == info.st_dev;
    }

    static bool settled(const struct stat& info) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec - info.st_mtim.tv_sec >= 2;
    }

    static std::shared_ptr<const std::vector<std::string>> readFolder(const std::string& folder) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return nullptr;
        auto names = std::make_shared<std::vector<std::string>>();
        while (dirent* entry = readdir(dir)) names->push_back(entry->d_name);
        closedir(dir);
        std::sort(names->begin(), names->end());
        return names;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

// Never destroyed: files may be opened from static destructors.
FolderCache& cache() {
    static FolderCache* instance = new FolderCache;
    return *instance;
}

std::string join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// The entry of `names` that stands for `component`: exact first, else the
// first case-insensitive match (names are sorted by bytes).
const std::string* pick(const std::vector<std::string>& names, std::string_view component) {
    if (std::binary_search(names.begin(), names.end(), component)) {
        auto found = std::lower_bound(names.begin(), names.end(), component);
        return &*found;
    }
    for (const std::string& name : names)
        if (equalIgnoringCase(name, component)) return &name;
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
    size_t start = resolved.size();
    bool matching = true;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string::npos) end = hostPath.size();
        std::string_view component(hostPath.data() + start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (matching && component != "." && component != "..") {
            auto names = cache().names(resolved.empty() ? "." : resolved);
            const std::string* match = names ? pick(*names, component) : nullptr;
            if (match) {
                resolved = join(resolved, *match);
                continue;
            }
            matching = false;
        }
        resolved = join(resolved, component);
    }
    return resolved;
}

std::optional<std::string> ResolveGamePath(const char* sjisPath) {
    if (!sjisPath) return std::nullopt;
    auto host = HostPath(sjisPath);
    if (!host) return std::nullopt;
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
