#include "archive/archive.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <unordered_set>

#include "archive/charcode.h"
#include "archive/decode.h"
#include "platform/rawfile.h"

namespace archive {

namespace {

std::atomic<uint64_t> totalNamesChecked{0};
std::atomic<uint64_t> totalBytesDecoded{0};
std::atomic<uint64_t> totalTableBytesDecoded{0};

// a + b <= limit without wrapping.
bool fits(uint64_t a, uint64_t b, uint64_t limit) { return a <= limit && b <= limit - a; }

std::string upperField(const uint8_t* upper, uint16_t units) {
    const char* p = reinterpret_cast<const char*>(upper);
    return std::string(p, strnlen(p, size_t(units) * 4));
}

void fillResult(platform::FindEntry* result, const std::string& name, bool folder, uint64_t size, uint64_t created,
                uint64_t written) {
    if (result == nullptr) return;
    *result = platform::FindEntry{};
    size_t n = std::min(name.size(), sizeof(result->name) - 1);
    std::memcpy(result->name, name.data(), n);
    result->folder = folder;
    result->size = int64_t(size);
    if (created != 0) result->created = platform::FileTimeToDateRecord(created);
    if (written != 0) result->written = platform::FileTimeToDateRecord(written);
}

}  // namespace

size_t datMakeNameKey(const char* name, uint32_t charCode, DatNameKey& key) {
    key = DatNameKey{};
    size_t used = 0;
    size_t length = 0;
    while (name[used] != '\0' && !isSeparator(name[used])) {
        size_t n = datCharLength(name + used, charCode);
        if (length + n <= DatNameKey::maxName) {
            for (size_t i = 0; i < n; ++i) {
                char c = name[used + i];
                if (n == 1 && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
                key.bytes[length++] = uint8_t(c);
            }
        }
        used += n;
    }
    key.units = uint16_t(length / 4 + 1);
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += key.bytes[i];
    key.parity = uint16_t(sum);
    return used;
}

void DatArchive::init() { close(); }

void DatArchive::fail() {
    bool wasDamaged = damaged_;
    open_ = true;
    close();
    damaged_ = wasDamaged;
}

void DatArchive::setKeyText(const char* keyText) {
    keyText_ = (keyText == nullptr || keyText[0] == '\0') ? defaultKeyText : keyText;
    if (keyText_.size() > maxKeyText) keyText_.resize(maxKeyText);
    datCreateKey(keyText_.data(), keyText_.size(), key_);
}

int DatArchive::openFile(const char* path, const char* keyText) {
    if (open_ || file_ != 0 || image_ != nullptr) return -1;
    damaged_ = false;
    file_ = platform::RawFileOpen(path, 0, 0);
    if (file_ == 0) return -1;
    path_ = path;
    setKeyText(keyText);
    int64_t size = platform::RawFileSize(file_);
    uint8_t head[headerSize];
    totalSize_ = size < 0 ? 0 : uint64_t(size);
    if (!readAt(0, head, headerSize)) {
        fail();
        return -1;
    }
    DatHeader h = DatHeader::parse(head);
    if (!h.usable()) {
        fail();
        return -1;
    }
    std::vector<uint8_t> stored;
    uint64_t storedSize = 0;
    if (h.flags & flagTableRaw) {
        storedSize = h.tableSize;
    } else if (h.tableOffset <= totalSize_) {
        storedSize = totalSize_ - h.tableOffset;
    }
    if (!fits(h.tableOffset, storedSize, totalSize_)) {
        damaged_ = true;
        fail();
        return -1;
    }
    bool loaded = false;
    try {
        stored.resize(storedSize);
        loaded = readAt(h.tableOffset, stored.data(), storedSize) && loadTable(head, stored.data(), storedSize, false);
    } catch (const std::bad_alloc&) {
        loaded = false;  // a table larger than memory allows is a damaged one
    }
    if (!loaded) {
        damaged_ = true;
        fail();
        return -1;
    }
    open_ = true;
    shareExpansionBudget();
    return 0;
}

int DatArchive::openFileToMemory(const char* path, const char* keyText, bool /*noWait*/) {
    if (open_ || file_ != 0 || image_ != nullptr) return -1;
    damaged_ = false;
    int file = platform::RawFileOpen(path, 0, 0);
    if (file == 0) return -1;
    int64_t size = platform::RawFileSize(file);
    bool ok = size >= 0;
    if (ok) {
        try {
            ownImage_.resize(size_t(size));
            ok = platform::RawFileRead(ownImage_.data(), size, file) == size;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    platform::RawFileClose(file);
    if (!ok) {
        ownImage_.clear();
        return -1;
    }
    image_ = ownImage_.data();
    totalSize_ = ownImage_.size();
    path_ = path;
    inMemory_ = true;
    setKeyText(keyText);
    if (!loadImageTable()) return -1;
    open_ = true;
    shareExpansionBudget();
    if (!noScramble_) xorAllFiles(0);
    return 0;
}

// Reads the header and the file table of the whole image in memory; a
// failure leaves the archive closed.
bool DatArchive::loadImageTable() {
    if (totalSize_ < headerSize || !DatHeader::parse(image_).usable()) {
        fail();
        return false;
    }
    DatHeader h = DatHeader::parse(image_);
    uint64_t from = std::min<uint64_t>(h.tableOffset, totalSize_);
    bool loaded = false;
    try {
        loaded = loadTable(image_, image_ + from, totalSize_ - from, true);
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    if (!loaded) {
        damaged_ = true;
        fail();
        return false;
    }
    return true;
}

int DatArchive::openMemory(void* image, uint64_t size, bool copy, bool keepScrambled, const char* keyText,
                           const char* name) {
    if (open_ || file_ != 0 || image_ != nullptr || image == nullptr) return -1;
    damaged_ = false;
    if (copy) {
        ownImage_.assign(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
        image_ = ownImage_.data();
    } else {
        image_ = static_cast<uint8_t*>(image);
        callerImage_ = true;
        keepScrambled_ = keepScrambled;
    }
    totalSize_ = size;
    inMemory_ = true;
    if (name != nullptr) path_ = name;
    setKeyText(keyText);
    if (!loadImageTable()) return -1;
    header_.charCode = 0;
    charCode_ = 932;
    open_ = true;
    shareExpansionBudget();
    if (!keepScrambled_ && !noScramble_) {
        xorAllFiles(0);
        unscrambledInPlace_ = callerImage_;
    }
    return 0;
}

// Decodes the stored table block: unscrambled from position 0, then, unless
// it is stored raw, Huffman-decoded whole and LZ-decoded.
bool DatArchive::loadTable(const uint8_t* head, const uint8_t* storedIn, uint64_t storedSize, bool wholeRest) {
    header_ = DatHeader::parse(head);
    charCode_ = datValidCharCode(header_.charCode);
    noScramble_ = (header_.flags & flagNoScramble) != 0;
    if (header_.tableOffset > totalSize_ || header_.dataStart > totalSize_) return false;
    bool rawTable = (header_.flags & flagTableRaw) != 0;
    if (rawTable && wholeRest) {
        if (header_.tableSize > storedSize) return false;
        storedSize = header_.tableSize;
    }
    std::vector<uint8_t> stored(storedIn, storedIn + storedSize);
    if (!noScramble_) datKeyXor(stored.data(), stored.size(), 0, key_);
    if (rawTable) {
        table_ = std::move(stored);
        tableStored_ = table_.size();
    } else {
        // The coded stream ends where its last bit lies: bytes after it (the
        // rest of the file) are no part of the table and do not count toward
        // what it may decode to.
        int64_t huffmanSize = datDecodeHuffman(stored.data(), stored.size(), nullptr, 0);
        if (huffmanSize < 0 || uint64_t(huffmanSize) > stored.size() * 8) return false;
        std::vector<uint8_t> lz(static_cast<size_t>(huffmanSize));
        uint64_t used = 0;
        if (datDecodeHuffman(stored.data(), stored.size(), lz.data(), lz.size(), &used) != huffmanSize) return false;
        tableStored_ = used;
        if (uint64_t(header_.tableSize) > lz.size() * lzMaxRatio) return false;
        int64_t measured = datMeasureLz(lz.data(), lz.size());
        if (measured < 0 || uint64_t(measured) > header_.tableSize) return false;
        if (uint64_t(measured) > datTableLimit(used)) return false;
        const uint64_t own = used * maxExpansion;
        tableDrawn_ = uint64_t(measured) > own ? uint64_t(measured) - own : 0;
        if (shared_ != nullptr && tableDrawn_ > 0) {
            if (!shared_->draw(tableDrawn_)) return false;
            sharedDrawn_ += tableDrawn_;
        }
        table_.assign(size_t(measured), 0);
        int64_t n = datDecodeLz(lz.data(), lz.size(), table_.data(), table_.size());
        if (n < 0) return false;
        table_.resize(size_t(n));
    }
    totalTableBytesDecoded.fetch_add(table_.size(), std::memory_order_relaxed);
    DatDirRecord root;
    return header_.fileTableOffset <= table_.size() && dirAt(0, root);
}

int DatArchive::close() {
    if (!open_ && file_ == 0 && image_ == nullptr) return 0;
    if (unscrambledInPlace_) xorAllFiles(0);  // give the caller back its image as it was
    if (file_ != 0) platform::RawFileClose(file_);
    file_ = 0;
    image_ = nullptr;
    ownImage_.clear();
    ownImage_.shrink_to_fit();
    table_.clear();
    table_.shrink_to_fit();
    header_ = DatHeader{};
    charCode_ = 932;
    currentDir_ = 0;
    path_.clear();
    noScramble_ = false;
    std::memset(key_, 0, sizeof(key_));
    keyText_.clear();
    totalSize_ = 0;
    open_ = inMemory_ = callerImage_ = keepScrambled_ = unscrambledInPlace_ = false;
    damaged_ = false;
    overBudget_.clear();
    openWalkSteps_ = 0;
    tableDrawn_ = 0;
    if (shared_ != nullptr) shared_->giveBack(sharedDrawn_);
    sharedDrawn_ = 0;
    namesChecked_ = 0;
    nameBytesRead_ = 0;
    tableStored_ = 0;
    creditedBytes_ = 0;
    bytesDecoded_ = 0;
    nameIds_.clear();
    byName_ = {};
    owners_ = {};
    return 0;
}

void DatArchive::releaseFile() {
    std::lock_guard<std::mutex> lock(fileLock_);
    if (file_ != 0) platform::RawFileClose(file_);
    file_ = 0;
}

bool DatArchive::reopenFile() {
    if (!open_ || inMemory_ || path_.empty()) return false;
    std::lock_guard<std::mutex> lock(fileLock_);
    if (file_ != 0) return true;
    const int file = platform::RawFileOpen(path_.c_str(), 0, 0);
    if (file == 0) return false;
    uint8_t head[headerSize];
    const DatHeader h = platform::RawFileSize(file) == int64_t(totalSize_) &&
                                platform::RawFileRead(head, int64_t(headerSize), file) == int64_t(headerSize)
                            ? DatHeader::parse(head)
                            : DatHeader{};
    const bool same = h.usable() && h.tableSize == header_.tableSize && h.dataStart == header_.dataStart &&
                      h.tableOffset == header_.tableOffset && h.fileTableOffset == header_.fileTableOffset &&
                      h.dirTableOffset == header_.dirTableOffset && h.charCode == header_.charCode &&
                      h.flags == header_.flags && h.huffmanKb == header_.huffmanKb;
    if (!same) {
        platform::RawFileClose(file);
        return false;
    }
    file_ = file;
    return true;
}

bool DatArchive::readAt(uint64_t position, uint8_t* out, uint64_t length) const {
    if (!fits(position, length, totalSize_)) return false;
    if (length == 0) return true;
    if (image_ != nullptr) {
        std::memcpy(out, image_ + position, length);
        return true;
    }
    std::lock_guard<std::mutex> lock(fileLock_);
    if (platform::RawFileSeek(file_, int64_t(position), 0) < 0) return false;
    return platform::RawFileRead(out, int64_t(length), file_) == int64_t(length);
}

bool DatArchive::readStored(uint64_t offset, uint8_t* out, uint64_t length, const uint8_t* key,
                            uint64_t keyPosition) const {
    if (!fits(header_.dataStart, offset, totalSize_)) return false;
    if (!readAt(header_.dataStart + offset, out, length)) return false;
    if (key != nullptr) datKeyXor(out, length, keyPosition, key);
    return true;
}

// ---- table views -------------------------------------------------------

bool DatArchive::dirAt(uint64_t offset, DatDirRecord& out) const {
    uint64_t size = table_.size();
    if (!fits(header_.dirTableOffset, offset, size) || !fits(header_.dirTableOffset + offset, dirRecordSize, size))
        return false;
    out = DatDirRecord::parse(table_.data() + header_.dirTableOffset + offset);
    if (out.count > size / fileEntrySize) return false;
    return fits(header_.fileTableOffset, out.firstEntry, size) &&
           fits(header_.fileTableOffset + out.firstEntry, out.count * fileEntrySize, size);
}

bool DatArchive::entryAt(uint64_t offset, DatFileEntry& out) const {
    uint64_t size = table_.size();
    if (!fits(header_.fileTableOffset, offset, size) || !fits(header_.fileTableOffset + offset, fileEntrySize, size))
        return false;
    out = DatFileEntry::parse(table_.data() + header_.fileTableOffset + offset);
    return true;
}

bool DatArchive::nameAt(uint64_t offset, const uint8_t*& upper, uint16_t& units, uint16_t& parity,
                        const char*& written) const {
    const uint64_t size = table_.size();
    if (!fits(offset, 4, size)) return false;
    const uint8_t* p = table_.data() + offset;
    units = readU16(p);
    parity = readU16(p + 2);
    const uint64_t field = uint64_t(units) * 4;
    if (!fits(offset + 4, field, size)) return false;
    const uint64_t longest = std::min<uint64_t>(field, DatNameKey::maxName + 1);
    const uint64_t length = strnlen(reinterpret_cast<const char*>(p + 4), size_t(longest));
    const uint64_t writtenAt = offset + 4 + field;
    namesChecked_.fetch_add(1, std::memory_order_relaxed);
    totalNamesChecked.fetch_add(1, std::memory_order_relaxed);
    nameBytesRead_.fetch_add(4 + std::min(length + 1, longest), std::memory_order_relaxed);
    if (length == field || length > DatNameKey::maxName || !fits(writtenAt, length + 1, size)) return false;
    const uint8_t* name = table_.data() + writtenAt;
    nameBytesRead_.fetch_add(length + 1, std::memory_order_relaxed);
    if (name[length] != 0 || std::memchr(name, 0, length) != nullptr) return false;
    upper = p + 4;
    written = reinterpret_cast<const char*>(name);
    return true;
}

// Names of another length or parity are passed over from the entry's head.
bool DatArchive::matches(uint64_t nameOffset, const DatNameKey& key) const {
    if (!fits(nameOffset, 4, table_.size())) return false;
    const uint8_t* head = table_.data() + nameOffset;
    if (readU16(head) != key.units || readU16(head + 2) != key.parity) {
        namesChecked_.fetch_add(1, std::memory_order_relaxed);
        totalNamesChecked.fetch_add(1, std::memory_order_relaxed);
        nameBytesRead_.fetch_add(4, std::memory_order_relaxed);
        return false;
    }
    const uint8_t* upper;
    uint16_t units, parity;
    const char* written;
    if (!nameAt(nameOffset, upper, units, parity, written)) return false;
    nameBytesRead_.fetch_add(uint64_t(units) * 4, std::memory_order_relaxed);
    return std::memcmp(upper, key.bytes, size_t(units) * 4) == 0;
}

// ---- directory walk and lookup -----------------------------------------

namespace {

bool slotBefore(uint64_t record, uint32_t name, uint32_t folder, uint64_t otherRecord, uint32_t otherName,
                uint32_t otherFolder) {
    if (record != otherRecord) return record < otherRecord;
    if (name != otherName) return name < otherName;
    return folder < otherFolder;
}

// The folders a path walks through: one a separator.
size_t foldersOf(const char* path, uint32_t charCode) {
    size_t folders = 0;
    for (const char* p = path; *p != '\0'; p += datCharLength(p, charCode))
        if (isSeparator(*p)) ++folders;
    return folders;
}

}  // namespace

// One search of the index and one check of the name entry found, whatever
// the record lists.
bool DatArchive::lookUp(uint64_t dir, const DatNameKey& key, bool folder, uint64_t& offset, DatFileEntry& e) const {
    // The key in the form of a name entry's head and field, as the index
    // keeps names.
    char entry[4 + sizeof key.bytes];
    const size_t field = size_t(key.units) * 4;
    entry[0] = char(key.units & 0xFF), entry[1] = char(key.units >> 8);
    entry[2] = char(key.parity & 0xFF), entry[3] = char(key.parity >> 8);
    std::memcpy(entry + 4, key.bytes, field);
    const auto name = nameIds_.find(std::string_view(entry, 4 + field));
    if (name == nameIds_.end()) return false;
    const uint32_t kind = folder ? 1 : 0;
    const auto at = std::lower_bound(byName_.begin(), byName_.end(), 0, [&](const NameSlot& slot, int) {
        return slotBefore(slot.record, slot.name, slot.folder, dir, name->second, kind);
    });
    if (at == byName_.end() || at->record != dir || at->name != name->second || at->folder != kind || !at->enters)
        return false;
    offset = at->entry;
    return entryAt(offset, e) && matches(e.nameOffset, key);
}

bool DatArchive::listed(uint64_t dirRecord, uint64_t entryOffset) const {
    const auto at = std::lower_bound(owners_.begin(), owners_.end(), entryOffset,
                                     [](const EntryOwner& owner, uint64_t entry) { return owner.entry < entry; });
    return at != owners_.end() && at->entry == entryOffset && at->record == dirRecord && at->listed;
}

bool DatArchive::enter(uint64_t& dir, const DatNameKey& key) const {
    uint64_t offset;
    DatFileEntry e;
    DatDirRecord sub;
    if (!lookUp(dir, key, true, offset, e) || !dirAt(e.dataOffset, sub)) return false;
    dir = e.dataOffset;
    return true;
}

int DatArchive::walk(const char* path, uint64_t& dir, DatNameKey* lastKey) const {
    if (std::strcmp(path, ".") == 0) return 0;
    if (std::strcmp(path, "\\") == 0 || std::strcmp(path, "/") == 0) {
        dir = 0;
        return 0;
    }
    if (std::strcmp(path, "..") == 0) {
        DatDirRecord record;
        if (!dirAt(dir, record) || record.parent == absent) return -1;
        dir = record.parent;
        return 0;
    }
    // No folder lies deeper than the bound: a deeper path is refused before
    // any of it is walked.
    if (foldersOf(path, charCode_) > maxFolderDepth) return -1;
    const char* p = path;
    DatNameKey key;
    while (*p != '\0') {
        size_t used = datMakeNameKey(p, charCode_, key);
        if (lastKey != nullptr) *lastKey = key;
        if (used == 0 && isSeparator(*p)) {
            dir = 0;
        } else if (!enter(dir, key)) {
            return -1;
        }
        p += used;
        if (*p != '\0') ++p;  // the separator; one at the very end ends the walk
    }
    return 0;
}

int DatArchive::changeDirectory(const char* path, bool restore, DatNameKey* lastKey) {
    if (!open_) return -1;
    uint64_t dir = currentDir_;
    int result = walk(path, dir, lastKey);
    if (result == 0 || !restore) currentDir_ = dir;
    return result;
}

int DatArchive::enterSubdirectory(const DatNameKey& key) {
    if (!open_) return -1;
    return enter(currentDir_, key) ? 0 : -1;
}

// Lookups walk on a copy of the current directory, so the object's own
// directory is never moved, even for a moment, by a reader on another thread.
bool DatArchive::findFileEntry(const char* path, DatFileRef* found) const {
    if (!open_) return false;
    uint64_t dir = currentDir_;
    const char* last = path;
    for (const char* p = path; *p != '\0';) {
        if (isSeparator(*p)) last = p + 1;
        p += datCharLength(p, charCode_);
    }
    if (last != path) {
        std::string prefix(path, size_t(last - path));
        if (walk(prefix.c_str(), dir, nullptr) != 0) return false;
    }
    if (*last == '\0') return false;
    DatNameKey key;
    datMakeNameKey(last, charCode_, key);
    uint64_t offset;
    DatFileEntry e;
    if (!lookUp(dir, key, false, offset, e)) return false;
    if (found != nullptr) *found = DatFileRef{offset, dir, e};
    return true;
}

int DatArchive::getFileInfo(const char* path, uint64_t* position, uint64_t* size) const {
    DatFileRef ref;
    if (!findFileEntry(path, &ref)) return -1;
    if (position != nullptr) *position = header_.dataStart + ref.entry.dataOffset;
    if (size != nullptr) *size = ref.entry.size;
    return 0;
}

// ---- search ------------------------------------------------------------

std::unique_ptr<DatSearch> DatArchive::findFirst(const char* path, platform::FindEntry* result) const {
    if (!open_) return nullptr;
    std::string directory, pattern;
    datSplitPath(path, charCode_, directory, pattern);
    datUpperCase(directory, charCode_);
    datUpperCase(pattern, charCode_);
    uint64_t dir = currentDir_;
    if (!directory.empty() && walk(directory.c_str(), dir, nullptr) != 0) return nullptr;
    auto search = std::make_unique<DatSearch>();
    search->pattern = pattern;
    search->dirRecord = dir;
    if (findNext(*search, result) != 0) return nullptr;
    return search;
}

// Positions 0 .. count-1 are the entries in stored order, then "." and, below
// the root, "..".
int DatArchive::findNext(DatSearch& search, platform::FindEntry* result) const {
    DatDirRecord record;
    if (!open_ || !dirAt(search.dirRecord, record)) return -1;
    uint64_t end = record.count + (record.parent == absent ? 1 : 2);
    for (uint64_t pos = search.next; pos < end; ++pos) {
        if (pos >= record.count) {
            const char* pseudo = pos == record.count ? "." : "..";
            if (datWildcardMatch(pseudo, search.pattern.c_str(), charCode_) != 0) continue;
            fillResult(result, pseudo, true, 0, 0, 0);
            search.next = pos + 1;
            return 0;
        }
        DatFileEntry e;
        const uint8_t* upper;
        uint16_t units, parity;
        const char* written;
        const uint64_t offset = record.firstEntry + pos * fileEntrySize;
        if (!entryAt(offset, e)) return -1;
        if (!listed(search.dirRecord, offset)) continue;  // a second entry of a name, or a loop
        if (!nameAt(e.nameOffset, upper, units, parity, written)) return -1;
        if (datWildcardMatch(upperField(upper, units).c_str(), search.pattern.c_str(), charCode_) != 0) continue;
        std::string name = written;
        if (charCode_ != 932 && charCode_ != 1200 && charCode_ != 1201)
            name = platform::ConvertCharCode(name, int(charCode_), 932).value_or(name);
        fillResult(result, name, e.isDirectory(), e.isDirectory() ? 0 : e.size, e.created, e.written);
        search.next = pos + 1;
        return 0;
    }
    search.next = end;
    return -1;
}

int datWildcardMatch(const char* name, const char* pattern, uint32_t charCode) {
    const char* n = name;
    const char* p = pattern;
    while (*p != '\0') {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == '\0') return 0;
            size_t len = datCharLength(p, charCode);
            while (*n != '\0' && std::strncmp(n, p, len) != 0) n += datCharLength(n, charCode);
            if (*n == '\0') return -1;
            continue;
        }
        if (*n == '\0') return -1;
        size_t pl = datCharLength(p, charCode);
        size_t nl = datCharLength(n, charCode);
        if (*p != '?' && (pl != nl || std::strncmp(n, p, pl) != 0)) return -1;
        n += nl;
        p += pl;
    }
    return *n == '\0' ? 0 : -1;
}

void datSplitPath(const char* path, uint32_t charCode, std::string& directory, std::string& last) {
    const char* cut = nullptr;
    for (const char* p = path; *p != '\0'; p += datCharLength(p, charCode)) {
        if (isSeparator(*p) || *p == ':') cut = p;
    }
    if (cut == nullptr) {
        directory.clear();
        last = path;
        return;
    }
    directory.assign(path, size_t(cut - path));
    last = cut + 1;
}

// ---- keys and contents -------------------------------------------------

// The file's key text: the archive key text, the file's upper-case name, then
// the names of its folders from the innermost out, the root's left out.
int DatArchive::makeFileKeyString(uint64_t dirRecord, const DatFileEntry& entry, char* out) const {
    std::string text = keyText_;
    auto append = [&](const DatFileEntry& e) {
        const uint8_t* upper;
        uint16_t units, parity;
        const char* written;
        if (nameAt(e.nameOffset, upper, units, parity, written)) text += upperField(upper, units);
    };
    append(entry);
    uint64_t dir = dirRecord;
    // No sound folder lies deeper; a looping parent chain ends there.
    uint64_t steps = maxFolderDepth;
    DatDirRecord record;
    while (text.size() < maxFileKeyText && steps-- > 0 && dirAt(dir, record) && record.parent != absent) {
        DatFileEntry self;
        if (!entryAt(record.selfEntry, self)) break;
        append(self);
        dir = record.parent;
    }
    if (text.size() > maxFileKeyText) text.resize(maxFileKeyText);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return int(text.size());
}

int datMakeFileKeyString(const DatArchive& archive, uint64_t dirRecord, const DatFileEntry& entry, char* out) {
    return archive.makeFileKeyString(dirRecord, entry, out);
}

uint64_t datTotalNamesChecked() { return totalNamesChecked.load(std::memory_order_relaxed); }
uint64_t datTotalBytesDecoded() { return totalBytesDecoded.load(std::memory_order_relaxed); }
uint64_t datTotalTableBytesDecoded() { return totalTableBytesDecoded.load(std::memory_order_relaxed); }

void DatArchive::makeFileKey(uint64_t dirRecord, const DatFileEntry& entry, DatKey key) const {
    char text[fileKeyBuffer];
    int length = makeFileKeyString(dirRecord, entry, text);
    datCreateKey(text, size_t(length), key);
}

uint64_t datExpansionLimit(uint64_t storedLength) { return std::max(alwaysExpandable, storedLength * maxExpansion); }

uint64_t datTableLimit(uint64_t storedLength) {
    return storedLength > (UINT64_MAX - tableAllowance) / maxExpansion ? UINT64_MAX
                                                                       : storedLength * maxExpansion + tableAllowance;
}

namespace {

// The entries a walk has met, as runs of entry numbers (offset / fileEntrySize)
// kept apart by the offset's remainder, since a record need not start on a
// whole entry. A run of N records that all list the same N entries costs a
// step or two per record instead of N.
class MetEntries {
public:
    // Offers each entry number of [first, end) not met before to `visit`, in
    // order, until it answers false; marks what it accepted as met. Returns
    // the steps taken.
    template <class Visit>
    uint64_t walk(uint64_t remainder, uint64_t first, uint64_t end, Visit&& visit) {
        uint64_t steps = 0;
        uint64_t at = first;
        auto next = runs_.upper_bound({remainder, at});
        if (next != runs_.begin()) {
            auto before = std::prev(next);
            if (before->first.first == remainder && before->second > at) at = before->second;
        }
        while (at < end) {
            next = runs_.lower_bound({remainder, at});
            const bool runAhead = next != runs_.end() && next->first.first == remainder;
            const uint64_t gapEnd = runAhead ? std::min(end, next->first.second) : end;
            for (; at < gapEnd; ++at) {
                ++steps;
                if (!visit(at)) return steps + mark(remainder, first, at);
            }
            if (at < end) {  // a run met before: pass over it whole
                ++steps;
                at = next->second;
            }
        }
        return steps + mark(remainder, first, std::min(at, end));
    }

private:
    // Joins [first, end) with the runs it touches; returns the runs joined.
    uint64_t mark(uint64_t remainder, uint64_t first, uint64_t end) {
        if (first >= end) return 0;
        uint64_t joined = 0;
        auto at = runs_.lower_bound({remainder, first});
        if (at != runs_.begin()) {
            auto before = std::prev(at);
            if (before->first.first == remainder && before->second >= first) at = before;
        }
        while (at != runs_.end() && at->first.first == remainder && at->first.second <= end) {
            first = std::min(first, at->first.second);
            end = std::max(end, at->second);
            at = runs_.erase(at);
            ++joined;
        }
        runs_.emplace(std::make_pair(remainder, first), end);
        return joined;
    }

    std::map<std::pair<uint64_t, uint64_t>, uint64_t> runs_;  // (remainder, first) -> end
};

}  // namespace

// Depth first from the folder; a folder is queued only the first time an
// entry names it, and an entry listed by several records is read once.
uint64_t DatArchive::walkEntries(uint64_t dirRecord, const EntryVisit& visit) const {
    uint64_t steps = 0;
    // No record lists more entries than the table holds: the count is cut
    // there, so entry numbers never wrap.
    const uint64_t mostEntries = table_.size() / fileEntrySize + 1;
    std::vector<uint64_t> pending{dirRecord};
    std::unordered_set<uint64_t> queued{dirRecord};
    MetEntries met;
    while (!pending.empty()) {
        const uint64_t dir = pending.back();
        pending.pop_back();
        ++steps;
        DatDirRecord record;
        if (!dirAt(dir, record)) continue;
        const uint64_t remainder = record.firstEntry % fileEntrySize;
        const uint64_t first = record.firstEntry / fileEntrySize;
        steps += met.walk(remainder, first, first + std::min(record.count, mostEntries), [&](uint64_t number) {
            const uint64_t offset = number * fileEntrySize + remainder;
            DatFileEntry e;
            if (!entryAt(offset, e)) return false;  // the rest of the record is past the table
            const bool namesNewFolder = e.isDirectory() && queued.insert(e.dataOffset).second;
            if (namesNewFolder) pending.push_back(e.dataOffset);
            visit(dir, offset, e, namesNewFolder);
            return true;
        });
    }
    return steps;
}

uint64_t DatArchive::forEachFile(uint64_t dirRecord, const FileVisit& visit) const {
    return walkEntries(dirRecord, [&](uint64_t dir, uint64_t offset, const DatFileEntry& e, bool) {
        if (!e.isDirectory()) visit(dir, offset, e);
    });
}

// One walk from the root, when the archive opens, indexes every record's
// names and hands out what the files may decode to.
//
// The index: each name entry is read once (many entries may name one), and
// each record keeps the first entry of a name and kind; lookups then cost a
// search of the index, not a record's entries.
//
// The allowance: every stored byte is credited once. A file whose stored
// bytes no file met before claimed may decode to maxExpansion times them
// (a raw file to its own length); what it grows past that, and the whole
// size of a file whose stored bytes overlap bytes already credited, is drawn
// from the archive's allowance, in the order the walk meets the files. A
// file past what the allowance has left is refused before anything is
// decoded. Stored bytes outside the archive credit nothing: such a file is
// refused when it is read. An archive handed a shared allowance draws what
// its files grow past their credit from that one too, and a file whose
// growth does not fit what either has left is refused.
void DatArchive::shareExpansionBudget() {
    overBudget_.clear();
    nameIds_.clear();
    byName_.clear();
    owners_.clear();
    creditedBytes_ = 0;
    uint64_t allowance = alwaysExpandable - std::min(tableDrawn_, alwaysExpandable);
    std::map<uint64_t, uint64_t> credited;  // start -> end of stored bytes credited, apart from one another
    auto credit = [&](uint64_t offset, const DatFileEntry& e) {
        if (e.size == 0) return;  // nothing to decode
        const uint64_t stored = datStoredLayout(e, header_.huffmanKb).storedLength;
        if (!fits(header_.dataStart, e.dataOffset, totalSize_) ||
            !fits(header_.dataStart + e.dataOffset, stored, totalSize_))
            return;
        const uint64_t start = header_.dataStart + e.dataOffset, end = start + stored;
        const auto after = credited.lower_bound(start);
        const bool apart = stored > 0 && (after == credited.end() || after->first >= end) &&
                           (after == credited.begin() || std::prev(after)->second <= start);
        uint64_t own = 0;
        if (apart) {
            credited.emplace_hint(after, start, end);
            const bool coded = e.lzCompressed() || e.huffmanCoded();
            own = !coded ? stored : stored > UINT64_MAX / maxExpansion ? UINT64_MAX : stored * maxExpansion;
        }
        const uint64_t past = e.size > own ? e.size - own : 0;
        const bool shared = past == 0 || shared_ == nullptr || (past <= allowance && shared_->draw(past));
        if (past <= allowance && shared) {
            if (shared_ != nullptr) sharedDrawn_ += past;
            allowance -= past;
            creditedBytes_ += e.size;
        } else {
            overBudget_.insert(offset);
        }
    };

    // Names are told apart by their unit count, parity and padded upper-case
    // field, all that a lookup compares, so the first entry of a name in a
    // record is the one a scan of the record would match first. A name whose
    // unit count does not fit its length can never match a lookup; it is kept
    // apart, by its upper-case name, only so that a record lists it once.
    constexpr uint32_t noName = UINT32_MAX, unmatchable = 1u << 31;
    std::unordered_map<uint64_t, uint32_t> nameAtOffset;
    std::unordered_map<std::string_view, uint32_t> otherNames;
    auto nameOf = [&](uint64_t nameOffset) {
        const auto [at, added] = nameAtOffset.try_emplace(nameOffset, noName);
        if (!added) return at->second;
        const uint8_t* upper;
        uint16_t units, parity;
        const char* written;
        if (nameAt(nameOffset, upper, units, parity, written)) {
            const char* text = reinterpret_cast<const char*>(upper);
            const size_t length = strnlen(text, size_t(units) * 4);
            const std::string_view head(reinterpret_cast<const char*>(table_.data() + nameOffset),
                                        4 + size_t(units) * 4);
            if (units == length / 4 + 1)
                at->second = nameIds_.try_emplace(head, uint32_t(nameIds_.size())).first->second;
            else
                at->second =
                    unmatchable |
                    otherNames.try_emplace(std::string_view(text, length), uint32_t(otherNames.size())).first->second;
        }
        return at->second;
    };
    openWalkSteps_ = walkEntries(0, [&](uint64_t dir, uint64_t offset, const DatFileEntry& e, bool namesNewFolder) {
        const uint32_t name = nameOf(e.nameOffset);
        // An entry with a damaged name stays listed: a search ends there.
        owners_.push_back({offset, dir, name == noName});
        if (name != noName)
            byName_.push_back({dir, name, e.isDirectory() ? 1u : 0u, offset, !e.isDirectory() || namesNewFolder});
        if (!e.isDirectory()) credit(offset, e);
    });

    // Entries ascend within a record, so the first of a name is the lowest.
    std::sort(byName_.begin(), byName_.end(), [](const NameSlot& a, const NameSlot& b) {
        if (a.record != b.record || a.name != b.name || a.folder != b.folder)
            return slotBefore(a.record, a.name, a.folder, b.record, b.name, b.folder);
        return a.entry < b.entry;
    });
    byName_.erase(std::unique(byName_.begin(), byName_.end(),
                              [](const NameSlot& a, const NameSlot& b) {
                                  return a.record == b.record && a.name == b.name && a.folder == b.folder;
                              }),
                  byName_.end());
    byName_.shrink_to_fit();
    std::sort(owners_.begin(), owners_.end(),
              [](const EntryOwner& a, const EntryOwner& b) { return a.entry < b.entry; });
    for (const NameSlot& slot : byName_) {
        const auto at = std::lower_bound(owners_.begin(), owners_.end(), slot.entry,
                                         [](const EntryOwner& owner, uint64_t entry) { return owner.entry < entry; });
        if (at != owners_.end() && at->entry == slot.entry) at->listed = slot.enters;
    }
    // The counts are of the lookups', searches' and keys' work.
    namesChecked_ = 0;
    nameBytesRead_ = 0;
}

DatStatus DatArchive::checkStored(const DatFileRef& file) const {
    const DatFileEntry& entry = file.entry;
    const DatStoredLayout layout = datStoredLayout(entry, header_.huffmanKb);
    if (!fits(header_.dataStart, entry.dataOffset, totalSize_) ||
        !fits(header_.dataStart + entry.dataOffset, layout.storedLength, totalSize_) ||
        (entry.huffmanCoded() && entry.huffmanSize > layout.storedLength))  // a wrapped sum
        return DatStatus::Damaged;
    if (entry.size > datExpansionLimit(layout.storedLength) || pastExpansionBudget(file.entryOffset))
        return DatStatus::Damaged;
    return DatStatus::Ok;
}

DatStatus DatArchive::decodeContents(const DatFileRef& file, const uint8_t* key, std::vector<uint8_t>& contents) const {
    const DatFileEntry& entry = file.entry;
    const uint64_t s = entry.size;
    DatStoredLayout layout = datStoredLayout(entry, header_.huffmanKb);
    if (checkStored(file) != DatStatus::Ok) return DatStatus::Damaged;
    std::vector<uint8_t> stored(layout.storedLength);
    if (!readStored(entry.dataOffset, stored.data(), stored.size(), key, s)) return DatStatus::Damaged;

    std::vector<uint8_t> afterHuffman;
    if (entry.huffmanCoded()) {
        const uint8_t* coded = stored.data();
        uint64_t codedSize = entry.huffmanSize;
        uint64_t want = layout.headAndTail ? 2 * layout.headTail : layout.huffmanInput;
        if (want > codedSize * 8) return DatStatus::Damaged;
        std::vector<uint8_t> decoded(want);
        if (datDecodeHuffman(coded, codedSize, decoded.data(), decoded.size()) != int64_t(want))
            return DatStatus::Damaged;
        if (layout.headAndTail) {
            const uint64_t n = layout.headTail;
            afterHuffman.resize(layout.huffmanInput);
            if (n > 0) {
                std::memcpy(afterHuffman.data(), decoded.data(), n);
                std::memcpy(afterHuffman.data() + n + layout.middle, decoded.data() + n, n);
            }
            std::memcpy(afterHuffman.data() + n, stored.data() + codedSize, layout.middle);
        } else {
            afterHuffman = std::move(decoded);
        }
    } else {
        afterHuffman = std::move(stored);
    }

    if (!entry.lzCompressed()) {
        if (afterHuffman.size() != s) return DatStatus::Damaged;
        contents = std::move(afterHuffman);
        bytesDecoded_.fetch_add(s, std::memory_order_relaxed);
        totalBytesDecoded.fetch_add(s, std::memory_order_relaxed);
        return DatStatus::Ok;
    }
    if (s > afterHuffman.size() * lzMaxRatio) return DatStatus::Damaged;
    if (datMeasureLz(afterHuffman.data(), afterHuffman.size()) != int64_t(s)) return DatStatus::Damaged;
    contents.assign(s, 0);
    if (datDecodeLz(afterHuffman.data(), afterHuffman.size(), contents.data(), contents.size()) != int64_t(s))
        return DatStatus::Damaged;
    bytesDecoded_.fetch_add(s, std::memory_order_relaxed);
    totalBytesDecoded.fetch_add(s, std::memory_order_relaxed);
    return DatStatus::Ok;
}

// XORs every file below a folder with its key, in place in the image; done
// once to unscramble an in-memory archive and once more to restore it. Both
// walks meet the files in the same order, each once, so the second undoes
// the first even in a table whose records share entries. Stored bytes that
// two entries claim are XORed for the first of them only: a sound archive
// stores every file apart, and a pass then reads each byte of the image at
// most once however many entries point into one file's bytes.
void DatArchive::xorAllFiles(uint64_t dirRecord) {
    if (image_ == nullptr) return;
    std::map<uint64_t, uint64_t> done;  // start -> end of the stored bytes XORed, apart from one another
    forEachFile(dirRecord, [&](uint64_t dir, uint64_t, const DatFileEntry& e) {
        if (e.size == 0) return;
        DatStoredLayout layout = datStoredLayout(e, header_.huffmanKb);
        if (!fits(header_.dataStart, e.dataOffset, totalSize_) ||
            !fits(header_.dataStart + e.dataOffset, layout.storedLength, totalSize_) || layout.storedLength == 0)
            return;
        const uint64_t start = header_.dataStart + e.dataOffset, end = start + layout.storedLength;
        const auto after = done.lower_bound(start);
        if ((after != done.end() && after->first < end) || (after != done.begin() && std::prev(after)->second > start))
            return;
        done.emplace_hint(after, start, end);
        DatKey key;
        makeFileKey(dir, e, key);
        datKeyXor(image_ + start, layout.storedLength, e.size, key);
    });
}

int DatArchive::decodeAllFiles(uint64_t dirRecord) {
    if (!open_ || !inMemory_ || noScramble_) return -1;
    xorAllFiles(dirRecord);
    return 0;
}

}  // namespace archive
