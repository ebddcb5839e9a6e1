#include "archive/layer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "archive/archive.h"
#include "archive/charcode.h"
#include "platform/file.h"
#include "platform/rawfile.h"
#include "archive/stream.h"

namespace archive {

namespace {

constexpr uint32_t handleMark = 0xF0000000u;
constexpr uint32_t slotMask = 0x0FFFFFFFu;
constexpr int findMark = 0x08000000;
constexpr uint32_t platformCode = 932;
// Names of archives that did not open kept at once; past it they start over.
constexpr size_t maxFailedArchives = 4096;

struct CacheEntry {
    int references = 0;
    std::unique_ptr<DatArchive> archive;
    std::string name;
    uint64_t lastUse = 0;  // when nothing referred to it any more
};

struct OpenFile {
    bool inArchive = false;
    int plain = 0;
    int cacheIndex = -1;
    DatStream stream;
};

struct FindRecord {
    bool inArchive = false;
    int cacheIndex = -1;
    std::unique_ptr<DatSearch> search;
    int plain = -1;
};

struct Layer {
    std::mutex lock;
    bool running = false;
    std::string settingsKeyText;  // read when the layer starts
    std::vector<CacheEntry> cache = std::vector<CacheEntry>(maxCachedArchives);
    int cacheUsed = 0;
    // The archives nothing refers to and their tables' bytes.
    int kept = 0;
    uint64_t keptTableBytes = 0;
    uint64_t useClock = 0;
    // One allowance for every archive the layer opens: what their tables and
    // entries grow past their own credit is drawn from it while they are
    // cached.
    DatAllowance shared{alwaysExpandable};
    // Tables decoded, and of them those decoded again: archives the cache
    // let go by its bounds (named in `trimmed`) and then opened again. Since
    // the last release of unused archives.
    uint64_t tableBytesDecoded = 0;
    uint64_t tableBytesDecodedAgain = 0;
    std::unordered_set<std::string> trimmed;
    // Archive names that did not open, under the key text they were tried
    // with, and folders along paths that did not exist (kept with a
    // separator at the end): not tried again until the cache lets its unused
    // archives go. Folders that did exist, for as long.
    std::unordered_set<std::string> failed;
    std::string failedKey;
    std::unordered_set<std::string> folders;
    uint64_t archiveTries = 0;
    uint64_t folderChecks = 0;
    uint64_t nameCharacters = 0;
    std::string lastName;
    size_t lastPrefix = 0;
    int lastIndex = -1;
    std::vector<std::unique_ptr<OpenFile>> files = std::vector<std::unique_ptr<OpenFile>>(maxOpenFiles);
    int openCount = 0;
    int firstFree = 0;  // no free slot lies below it
    std::vector<std::unique_ptr<FindRecord>> finds = std::vector<std::unique_ptr<FindRecord>>(maxFinds);
};

// Never destroyed: files may still be closed by other statics at exit.
Layer& layer() {
    static Layer* instance = new Layer;
    return *instance;
}

OpenFile* fileOf(int handle) {
    uint32_t h = uint32_t(handle);
    if ((h & handleMark) != handleMark) return nullptr;
    uint32_t slot = h & slotMask;
    if (slot >= uint32_t(maxOpenFiles)) return nullptr;
    return layer().files[slot].get();
}

FindRecord* findOf(int handle) {
    if ((handle & ~(findMark - 1)) != findMark) return nullptr;
    int slot = handle & (findMark - 1);
    if (slot >= maxFinds) return nullptr;
    return layer().finds[slot].get();
}

DatArchive* archiveAt(int index) {
    if (index < 0 || index >= maxCachedArchives) return nullptr;
    return layer().cache[size_t(index)].archive.get();
}

// Closes an archive nothing refers to and frees its entry.
void dropEntryLocked(int index) {
    Layer& l = layer();
    CacheEntry& e = l.cache[size_t(index)];
    --l.kept;
    l.keptTableBytes -= e.archive->tableBytes();
    e.archive.reset();
    e.name.clear();
    e.references = 0;
    e.lastUse = 0;
    --l.cacheUsed;
    if (l.lastIndex == index) {
        l.lastIndex = -1;
        l.lastName.clear();
        l.lastPrefix = 0;
    }
}

void releaseUnusedLocked() {
    Layer& l = layer();
    l.failed.clear();
    l.folders.clear();
    l.trimmed.clear();
    l.tableBytesDecoded = l.tableBytesDecodedAgain = 0;
    for (int i = 0; i < maxCachedArchives; ++i) {
        CacheEntry& e = l.cache[size_t(i)];
        if (e.archive && e.references <= 0) dropEntryLocked(i);
    }
}

// Lets the archives unused longest go while those nothing refers to hold
// more than the cache keeps. Once the tables decoded again pass
// maxTableBytesDecodedAgain, nothing more is let go by these bounds: the
// archives stay (without their files) and what their tables cost is bounded
// by the shared allowance instead, so data that cycles through more archives
// than the cache keeps does not decode a table at every lookup.
void trimKeptLocked() {
    Layer& l = layer();
    if (l.tableBytesDecodedAgain > maxTableBytesDecodedAgain) return;
    while (l.kept > maxKeptArchives || (l.kept > 0 && l.keptTableBytes > maxKeptTableBytes)) {
        int oldest = -1;
        for (int i = 0; i < maxCachedArchives; ++i) {
            const CacheEntry& e = l.cache[size_t(i)];
            if (!e.archive || e.references > 0) continue;
            if (oldest < 0 || e.lastUse < l.cache[size_t(oldest)].lastUse) oldest = i;
        }
        if (oldest < 0) return;
        l.trimmed.insert(l.cache[size_t(oldest)].name);
        dropEntryLocked(oldest);
    }
}

// The last reference gone, the archive is kept without its file.
void releaseReference(int index) {
    if (index < 0 || index >= maxCachedArchives) return;
    Layer& l = layer();
    CacheEntry& e = l.cache[size_t(index)];
    if (!e.archive || --e.references != 0) return;
    e.archive->releaseFile();
    e.lastUse = ++l.useClock;
    ++l.kept;
    l.keptTableBytes += e.archive->tableBytes();
    trimKeptLocked();
}

// One more reference to a cached archive: one that was kept unused opens
// its file again; when that fails (the file is gone or was replaced) the
// entry goes and false tells the caller to open the archive anew.
bool takeReferenceLocked(int index) {
    Layer& l = layer();
    CacheEntry& e = l.cache[size_t(index)];
    if (e.references <= 0) {
        if (!e.archive->reopenFile()) {
            dropEntryLocked(index);
            return false;
        }
        --l.kept;
        l.keptTableBytes -= e.archive->tableBytes();
        e.references = 0;
    }
    ++e.references;
    return true;
}

void logText(const std::string& text) { platform::WriteKitLog(text.c_str()); }

std::string readKeyFromConfig() {
    int file = platform::RawFileOpen(configFile, 0, 0);
    if (file == 0) return {};
    int64_t size = platform::RawFileSize(file);
    std::string text;
    if (size > 0 && size <= 65536) {
        text.resize(size_t(size));
        if (platform::RawFileRead(text.data(), size, file) != size) text.clear();
    }
    platform::RawFileClose(file);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos || name.substr(first) != keyConfigName) continue;
        std::string value = line.substr(eq + 1);
        size_t start = value.find_first_not_of(" \t");
        return start == std::string::npos ? std::string() : value.substr(start);
    }
    return {};
}

int initializeLocked() {
    Layer& l = layer();
    if (l.running) return -1;
    l.running = true;
    l.settingsKeyText = datKeyTextFromSettings();
    releaseUnusedLocked();
    return 0;
}

// The key text the program set, else the one from the settings; empty means
// the format's default.
std::string effectiveKeyLocked() {
    std::optional<std::string> set = platform::GetArchiveKey();
    if (set && !set->empty()) return *set;
    return layer().settingsKeyText;
}

std::string extensionInUse() {
    std::string extension = platform::GetArchiveFileExtension();
    if (extension.empty() || extension.size() > 63) extension = defaultExtension;
    datUpperCase(extension, platformCode);
    return extension;
}

int openArchiveLocked(const char* name, int hint) {
    Layer& l = layer();
    int cached = -1;
    if (hint >= 0 && hint < maxCachedArchives && l.cache[size_t(hint)].archive && l.cache[size_t(hint)].name == name) {
        cached = hint;
    } else {
        for (int i = 0; i < maxCachedArchives && cached < 0; ++i) {
            const CacheEntry& e = l.cache[size_t(i)];
            if (e.archive && e.name == name) cached = i;
        }
    }
    if (cached >= 0 && takeReferenceLocked(cached)) return cached;
    std::string key = effectiveKeyLocked();
    if (key != l.failedKey) {
        l.failed.clear();
        l.failedKey = key;
    }
    if (l.failed.count(name) != 0) return -1;
    if (l.cacheUsed >= maxCachedArchives) releaseUnusedLocked();
    if (l.cacheUsed >= maxCachedArchives) return -1;
    auto archive = std::make_unique<DatArchive>();
    archive->shareAllowance(&l.shared);
    if (archive->openFile(name, key.c_str()) != 0) {
        if (archive->damaged()) logText(std::string("アーカイブファイルが壊れています: ") + name + "\n");
        if (l.failed.size() >= maxFailedArchives) l.failed.clear();
        l.failed.insert(name);
        return -1;
    }
    l.tableBytesDecoded += archive->tableBytes();
    if (l.trimmed.erase(name) != 0) l.tableBytesDecodedAgain += archive->tableBytes();
    for (int i = 0; i < maxCachedArchives; ++i) {
        CacheEntry& e = l.cache[size_t(i)];
        if (e.archive) continue;
        e.archive = std::move(archive);
        e.name = name;
        e.references = 1;
        ++l.cacheUsed;
        return i;
    }
    return -1;
}

// The path inside an archive in the archive's own code for names. Names are
// zero-terminated, so the UTF-16 codes are left as they are.
std::string insideInArchiveCode(std::string inside, int index) {
    uint32_t code = archiveAt(index)->charCode();
    if (code == platformCode || code == 1200 || code == 1201) return inside;
    return platform::ConvertCharCode(inside, int(platformCode), int(code)).value_or(inside);
}

// Whether a folder along a path exists; the answer is kept as long as the
// names of archives that did not open.
bool folderExistsLocked(const std::string& folder) {
    Layer& l = layer();
    if (l.folders.count(folder) != 0) return true;
    const std::string missing = folder + "/";
    if (l.failed.count(missing) != 0) return false;
    ++l.folderChecks;
    const bool exists = platform::fs::IsDirectory(folder.c_str());
    std::unordered_set<std::string>& into = exists ? l.folders : l.failed;
    if (into.size() >= maxFailedArchives) into.clear();
    into.insert(exists ? folder : missing);
    return exists;
}

enum class Resolved { InArchive, Loose, Refused };

// Finds the archive a path lies in: the outermost folder along the full path
// for which "<FOLDER>.<EXT>" opens. Only folders inside the game folder (the
// working folder) count, so an archive placed above it never stands in for
// the game's own files; a path outside the game folder is a loose file. The
// folders are tried as far as they exist: an archive lies in its parent
// folder, so past a folder that does not exist there is none to find. A path
// longer or deeper than any the game's data can hold is refused.
Resolved resolveLocked(const char* path, int& cacheIndex, std::string& inside) {
    Layer& l = layer();
    std::string full = platform::MakeFullPath(path);
    datUpperCase(full, platformCode);
    std::string game = platform::MakeFullPath(".");
    datUpperCase(game, platformCode);
    if (game.size() > 1) game += '/';  // the root folder already ends in one
    if (full.size() <= game.size() || full.compare(0, game.size(), game) != 0) return Resolved::Loose;
    const size_t start = game.size();
    if (full.size() - start > maxPathInside ||
        size_t(std::count(full.begin() + long(start), full.end(), '/')) > maxFolderDepth)
        return Resolved::Refused;
    if (l.lastIndex >= 0 && !l.lastName.empty() && l.lastPrefix > start && full.size() > l.lastPrefix &&
        full.compare(0, l.lastPrefix, l.lastName, 0, l.lastPrefix) == 0 && isSeparator(full[l.lastPrefix])) {
        int index = openArchiveLocked(l.lastName.c_str(), l.lastIndex);
        if (index >= 0) {
            cacheIndex = index;
            inside = insideInArchiveCode(full.substr(l.lastPrefix + 1), index);
            return Resolved::InArchive;
        }
    }
    const std::string extension = extensionInUse();
    size_t componentStart = start;
    size_t pos = start;
    while (pos < full.size()) {
        if (!isSeparator(full[pos])) {
            pos += datCharLength(full.c_str() + pos, platformCode);
            continue;
        }
        if (pos == componentStart) return Resolved::Loose;  // an empty component
        if (componentStart > start && !folderExistsLocked(full.substr(0, componentStart - 1))) return Resolved::Loose;
        std::string candidate = full.substr(0, pos) + "." + extension;
        ++l.archiveTries;
        l.nameCharacters += candidate.size();
        int index = openArchiveLocked(candidate.c_str(), -1);
        if (index >= 0) {
            l.lastName = candidate;
            l.lastPrefix = pos;
            l.lastIndex = index;
            cacheIndex = index;
            inside = insideInArchiveCode(full.substr(pos + 1), index);
            return Resolved::InArchive;
        }
        ++pos;
        componentStart = pos;
    }
    return Resolved::Loose;
}

}  // namespace

// ---- settings ----------------------------------------------------------

std::string datKeyTextFromSettings() {
    const char* env = std::getenv(keyEnvironment);
    if (env != nullptr && env[0] != '\0') return env;
    return readKeyFromConfig();
}

std::string datEffectiveKeyText() {
    std::lock_guard<std::mutex> guard(layer().lock);
    std::string key = effectiveKeyLocked();
    if (key.empty()) key = defaultKeyText;
    if (key.size() > maxKeyText) key.resize(maxKeyText);
    return key;
}

// ---- archive cache -----------------------------------------------------

int datOpenArchiveCached(const char* name, int hint) {
    std::lock_guard<std::mutex> guard(layer().lock);
    return openArchiveLocked(name, hint);
}

void datReleaseUnusedArchives() {
    std::lock_guard<std::mutex> guard(layer().lock);
    releaseUnusedLocked();
}

int datDirInitialize() {
    std::lock_guard<std::mutex> guard(layer().lock);
    return initializeLocked();
}

int datDirTerminate() {
    std::lock_guard<std::mutex> guard(layer().lock);
    if (!layer().running) return -1;
    releaseUnusedLocked();
    layer().running = false;
    return 0;
}

int datResolvePath(const char* path, int& cacheIndex, std::string& inside) {
    std::lock_guard<std::mutex> guard(layer().lock);
    return resolveLocked(path, cacheIndex, inside) == Resolved::InArchive ? 0 : -1;
}

DatLayerCounts datLayerCounts() {
    Layer& l = layer();
    std::lock_guard<std::mutex> guard(l.lock);
    DatLayerCounts counts;
    for (const CacheEntry& e : l.cache) {
        if (!e.archive) continue;
        ++counts.archives;
        if (e.references <= 0) ++counts.unreferenced;
        if (e.archive->holdsFile()) ++counts.descriptors;
        counts.tableBytes += e.archive->tableBytes();
        counts.creditedBytes += e.archive->creditedBytes();
        counts.sharedDrawn += e.archive->sharedDrawn();
    }
    counts.tableBytesDecoded = l.tableBytesDecoded;
    counts.tableBytesDecodedAgain = l.tableBytesDecodedAgain;
    counts.archiveTries = l.archiveTries;
    counts.folderChecks = l.folderChecks;
    counts.nameCharacters = l.nameCharacters;
    return counts;
}

// ---- open files --------------------------------------------------------

int datStreamOpen(const char* path, int option, int async) {
    Layer& l = layer();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.running) initializeLocked();
    if (l.openCount >= maxOpenFiles) {
        platform::WriteKitLog("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int slot = l.firstFree;
    while (slot < maxOpenFiles && l.files[size_t(slot)]) ++slot;
    if (slot == maxOpenFiles) return 0;
    auto record = std::make_unique<OpenFile>();
    int index;
    std::string inside;
    const Resolved resolved = resolveLocked(path, index, inside);
    if (resolved == Resolved::Refused) return 0;
    if (resolved == Resolved::InArchive) {
        if (record->stream.open(archiveAt(index), inside.c_str(), option == platform::openForSize) == 0) {
            record->inArchive = true;
            record->cacheIndex = index;
        } else {
            if (record->stream.status() == DatStatus::Damaged)
                logText(std::string("アーカイブ内のファイルが壊れています: ") + path + "\n");
            releaseReference(index);
        }
    }
    if (!record->inArchive) {
        record->plain = platform::RawFileOpen(path, 0, async);
        if (record->plain == 0) return 0;
    }
    l.files[size_t(slot)] = std::move(record);
    l.firstFree = slot + 1;
    ++l.openCount;
    return int(handleMark | uint32_t(slot));
}

int datStreamClose(int handle) {
    Layer& l = layer();
    std::lock_guard<std::mutex> guard(l.lock);
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    if (f->inArchive) {
        f->stream.close();
        releaseReference(f->cacheIndex);
    } else {
        platform::RawFileClose(f->plain);
    }
    int slot = int(uint32_t(handle) & slotMask);
    l.files[size_t(slot)].reset();
    if (slot < l.firstFree) l.firstFree = slot;
    --l.openCount;
    return 0;
}

int64_t datStreamRead(void* buffer, size_t elementSize, size_t count, int handle) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    if (elementSize == 0 || count == 0) return 0;
    uint64_t bytes;
    if (__builtin_mul_overflow(uint64_t(elementSize), uint64_t(count), &bytes) || bytes > uint64_t(INT64_MAX))
        return -1;
    int64_t got =
        f->inArchive ? f->stream.read(buffer, bytes) : platform::RawFileRead(buffer, int64_t(bytes), f->plain);
    if (got < 0) return -1;
    return got / int64_t(elementSize);
}

int datStreamSeek(int handle, int64_t offset, int origin) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    if (f->inArchive) return f->stream.seek(offset, origin);
    return platform::RawFileSeek(f->plain, offset, origin) < 0 ? -1 : 0;
}

int64_t datStreamTell(int handle) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    return f->inArchive ? f->stream.tell() : platform::RawFileTell(f->plain);
}

int datStreamEof(int handle) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    if (f->inArchive) return f->stream.endOfFile() ? -1 : 0;
    return platform::RawFileEof(f->plain);
}

int datStreamIdle(int handle) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    return f->inArchive ? f->stream.idleCheck() : platform::RawFileIsIdle(f->plain);
}

int datStreamInArchive(int handle) {
    OpenFile* f = fileOf(handle);
    if (f == nullptr) return -1;
    return f->inArchive ? 1 : 0;
}

int datSetCurrentDir(const char* path) { return platform::SetCurrentDir(path); }
int datGetCurrentDir(char* buffer, int size) { return size < 0 ? -1 : platform::GetCurrentDir(buffer, size_t(size)); }

// ---- search ------------------------------------------------------------

int datFindFirst(const char* path, platform::FindEntry* result) {
    Layer& l = layer();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!l.running) initializeLocked();
    int slot = 0;
    while (slot < maxFinds && l.finds[size_t(slot)]) ++slot;
    if (slot == maxFinds) return -1;
    auto record = std::make_unique<FindRecord>();
    int index;
    std::string inside;
    const Resolved resolved = resolveLocked(path, index, inside);
    if (resolved == Resolved::Refused) return -1;
    if (resolved == Resolved::InArchive) {
        record->search = archiveAt(index)->findFirst(inside.c_str(), result);
        if (!record->search) {
            releaseReference(index);
            return -1;
        }
        record->inArchive = true;
        record->cacheIndex = index;
    } else {
        record->plain = platform::RawFindFirst(path, result);
        if (record->plain == -1) return -1;
    }
    l.finds[size_t(slot)] = std::move(record);
    return findMark | slot;
}

int datFindNext(int handle, platform::FindEntry* result) {
    FindRecord* f = findOf(handle);
    if (f == nullptr) return -1;
    if (f->inArchive) return archiveAt(f->cacheIndex)->findNext(*f->search, result);
    return platform::RawFindNext(f->plain, result);
}

int datFindClose(int handle) {
    Layer& l = layer();
    std::lock_guard<std::mutex> guard(l.lock);
    FindRecord* f = findOf(handle);
    if (f == nullptr) return -1;
    if (f->inArchive)
        releaseReference(f->cacheIndex);
    else
        platform::RawFindClose(f->plain);
    l.finds[size_t(handle & (findMark - 1))].reset();
    return 0;
}

// ---- the platform's hook -------------------------------------------------

namespace {

int opsGetCurrentDir(char* buffer) { return platform::GetCurrentDir(buffer, 1024); }
int opsGetCurrentDirSized(char* buffer, size_t size) { return platform::GetCurrentDir(buffer, size); }
int64_t opsRead(void* buffer, int64_t elementSize, int64_t count, int handle) {
    if (elementSize < 0 || count < 0) return -1;
    return datStreamRead(buffer, size_t(elementSize), size_t(count), handle);
}

const platform::ArchiveFileOps fileOps = {
    datStreamOpen,         datStreamClose, datStreamTell,      datStreamSeek,    opsRead,
    datStreamEof,          datStreamIdle,  datStreamInArchive, datSetCurrentDir, opsGetCurrentDir,
    opsGetCurrentDirSized, datFindFirst,   datFindNext,        datFindClose,
};

}  // namespace

const platform::ArchiveFileOps& datFileOps() { return fileOps; }

void datInstallFileLayer() { platform::SetArchiveFileOps(&fileOps); }

}  // namespace archive
