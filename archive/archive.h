#pragma once
// One opened data archive: its header, the decoded table block, its key and
// the way to its stored bytes (streamed from the file, or a memory image).
// Every record offset read from the table is checked against the block, so a
// damaged archive answers "not found" instead of reading astray.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/format.h"
#include "platform/types.h"

namespace archive {

// A name in the form of a name entry: upper-cased, zero-padded to whole
// 4-byte units (at least one zero byte), with its unit count and byte sum.
struct DatNameKey {
    static constexpr size_t maxName = 1024;
    uint16_t units = 0;
    uint16_t parity = 0;
    uint8_t bytes[maxName + 4] = {};
};
// Takes the name up to its end or the first separator; returns the bytes used.
size_t datMakeNameKey(const char* name, uint32_t charCode, DatNameKey& key);

// A file entry found by a lookup, with the directory record that holds it.
struct DatFileRef {
    uint64_t entryOffset = 0;
    uint64_t dirRecord = 0;
    DatFileEntry entry;
};

struct DatSearch {
    std::string pattern;  // upper-case
    uint64_t dirRecord = 0;
    uint64_t next = 0;
};

// The ways a stored file can fail to come back.
enum class DatStatus { Ok, NotFound, Damaged };

// An allowance several archives share: what their tables and entries grow
// past their own credit is drawn from it, and each archive gives its draw
// back when it is closed. Draws are made in the order the archives open;
// one that does not fit what is left is refused.
class DatAllowance {
public:
    explicit DatAllowance(uint64_t bytes) : left_(bytes) {}
    bool draw(uint64_t bytes) {
        std::lock_guard<std::mutex> lock(lock_);
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }
    void giveBack(uint64_t bytes) {
        std::lock_guard<std::mutex> lock(lock_);
        left_ += bytes;
    }
    uint64_t left() const {
        std::lock_guard<std::mutex> lock(lock_);
        return left_;
    }

private:
    mutable std::mutex lock_;
    uint64_t left_;
};

class DatArchive {
public:
    DatArchive() = default;
    ~DatArchive() { close(); }
    DatArchive(const DatArchive&) = delete;
    DatArchive& operator=(const DatArchive&) = delete;

    void init();
    void closeAndClear() { close(); }
    // Draws what the table and the entries grow past their own credit from
    // `shared` (which must outlive the archive) as well as from the archive's
    // own allowance; set before opening. Without it (the default) the
    // archive has its own allowance alone.
    void shareAllowance(DatAllowance* shared) { shared_ = shared; }
    // What the archive holds drawn from the shared allowance.
    uint64_t sharedDrawn() const { return sharedDrawn_; }

    // Key text null or empty: the default key text.
    int openFile(const char* path, const char* keyText);
    int openFileToMemory(const char* path, const char* keyText, bool noWait);
    int openMemory(void* image, uint64_t size, bool copy, bool keepScrambled, const char* keyText, const char* name);
    int close();
    int checkIdle() { return 1; }  // whole-file reads complete at once
    bool isOpen() const { return open_; }
    // A streamed archive kept for later need not hold its file open:
    // releaseFile lets the descriptor go and keeps the table; reopenFile opens
    // the file again, and is false when it no longer opens or is no longer the
    // archive whose table is kept (another size or header: it was replaced).
    void releaseFile();
    bool reopenFile();
    bool holdsFile() const { return file_ != 0; }
    // Set when opening failed on a table that did not decode or check out.
    bool damaged() const { return damaged_; }

    int changeDirectory(const char* path, bool restore, DatNameKey* lastKey = nullptr);
    int enterSubdirectory(const DatNameKey& key);
    bool findFileEntry(const char* path, DatFileRef* found) const;
    std::unique_ptr<DatSearch> findFirst(const char* path, platform::FindEntry* result) const;
    int findNext(DatSearch& search, platform::FindEntry* result) const;
    int decodeAllFiles(uint64_t dirRecord);
    const uint8_t* getFileImage() const { return inMemory_ ? image_ : nullptr; }
    int getFileInfo(const char* path, uint64_t* position, uint64_t* size) const;

    // For the file layer's streams.
    uint32_t charCode() const { return charCode_; }
    const DatHeader& header() const { return header_; }
    const std::string& path() const { return path_; }
    // True when stored bytes come back unscrambled without a key.
    bool plainStored() const { return noScramble_ || (inMemory_ && !keepScrambled_); }
    int makeFileKeyString(uint64_t dirRecord, const DatFileEntry& entry, char* out) const;
    void makeFileKey(uint64_t dirRecord, const DatFileEntry& entry, DatKey key) const;
    // Reads stored bytes at an offset from the data start, unscrambling from
    // keyPosition when a key is given; false past the archive's end.
    bool readStored(uint64_t offset, uint8_t* out, uint64_t length, const uint8_t* key, uint64_t keyPosition) const;
    // Turns a file's stored bytes back into its contents.
    DatStatus decodeContents(const DatFileRef& file, const uint8_t* key, std::vector<uint8_t>& contents) const;
    // What decodeContents refuses before it reads anything: stored bytes
    // outside the archive, growth past the bound or past the allowance.
    DatStatus checkStored(const DatFileRef& file) const;
    // True when the entry at that file-table offset grows past maxExpansion
    // times its stored bytes by more than the archive's allowance has left.
    bool pastExpansionBudget(uint64_t entryOffset) const { return overBudget_.count(entryOffset) != 0; }
    // The steps the walk over the folders took when the archive opened.
    uint64_t openWalkSteps() const { return openWalkSteps_; }
    // The decoded table block's size, and what it drew from the archive's
    // allowance (see below).
    uint64_t tableBytes() const { return table_.size(); }
    uint64_t tableDrawn() const { return tableDrawn_; }
    // The name entries checked and the bytes of them read since the archive
    // opened, by lookups, searches and file keys. One check reads at most
    // datNameCheckBytes; a lookup checks one name an entry of each record on
    // its path, and a file key one a folder it lies in.
    uint64_t namesChecked() const { return namesChecked_.load(std::memory_order_relaxed); }
    uint64_t nameBytesRead() const { return nameBytesRead_.load(std::memory_order_relaxed); }

    // The stored bytes the table block's coded stream used (what it is
    // bounded by), and the raw table's size when it is stored raw.
    uint64_t tableStored() const { return tableStored_; }
    // What the open walk let the files decode to in all: each stored byte is
    // credited once, so this is at most maxExpansion times the data area plus
    // the allowance, however many entries point at the same bytes.
    uint64_t creditedBytes() const { return creditedBytes_; }
    // The bytes of contents decoded since the archive opened.
    uint64_t bytesDecoded() const { return bytesDecoded_.load(std::memory_order_relaxed); }

    // Whether a folder record lists that entry. The open walk indexes each
    // record's entries by name once; an entry is listed by the record the
    // walk met it in, and only the first entry of a name (and kind) there,
    // and a folder entry only when it is the first to name its folder record
    // (one that names the root, a folder met before or one of its own
    // ancestors would make a loop). What is not listed is damage: lookups
    // do not find it and searches pass it over.
    bool listed(uint64_t dirRecord, uint64_t entryOffset) const;

    // Calls `visit` for every file below a folder, each file entry once
    // however many folder records list it, and returns the steps taken:
    // records read, entries read, and runs of entries passed over as met
    // before. The steps are bounded by the size of the table.
    using FileVisit = std::function<void(uint64_t dirRecord, uint64_t entryOffset, const DatFileEntry& entry)>;
    uint64_t forEachFile(uint64_t dirRecord, const FileVisit& visit) const;

    // Checked views of the table block.
    bool dirAt(uint64_t offset, DatDirRecord& out) const;
    bool entryAt(uint64_t offset, DatFileEntry& out) const;
    // The name entry: upper-case field (zero-padded) and the name as written.
    // False for an entry that is damaged: its upper-case name has no zero
    // byte in its field or is longer than a name key holds (no lookup could
    // match it), or its written name does not end where the upper-case name
    // ends (the two differ only in the case of 'a'..'z'). The check reads the
    // name once, never the table beyond it.
    bool nameAt(uint64_t offset, const uint8_t*& upper, uint16_t& units, uint16_t& parity, const char*& written) const;

private:
    bool loadTable(const uint8_t* header, const uint8_t* stored, uint64_t storedSize, bool storedIsWholeRest);
    bool loadImageTable();
    bool readAt(uint64_t position, uint8_t* out, uint64_t length) const;
    void setKeyText(const char* keyText);
    int walk(const char* path, uint64_t& dir, DatNameKey* lastKey) const;
    bool enter(uint64_t& dir, const DatNameKey& key) const;
    bool matches(uint64_t nameOffset, const DatNameKey& key) const;
    // The entry a record lists under a name key, through the index.
    bool lookUp(uint64_t dirRecord, const DatNameKey& key, bool folder, uint64_t& offset, DatFileEntry& e) const;
    void xorAllFiles(uint64_t dirRecord);
    void shareExpansionBudget();
    using EntryVisit =
        std::function<void(uint64_t dirRecord, uint64_t entryOffset, const DatFileEntry& entry, bool namesNewFolder)>;
    uint64_t walkEntries(uint64_t dirRecord, const EntryVisit& visit) const;
    void fail();

    DatHeader header_;
    uint32_t charCode_ = 932;
    int file_ = 0;  // raw file handle, streamed mode
    mutable std::mutex fileLock_;
    uint8_t* image_ = nullptr;
    std::vector<uint8_t> ownImage_;
    std::vector<uint8_t> table_;
    uint64_t currentDir_ = 0;
    std::string path_;
    bool noScramble_ = false;
    DatKey key_ = {};
    std::string keyText_;
    uint64_t totalSize_ = 0;
    bool open_ = false;
    bool inMemory_ = false;
    bool callerImage_ = false;
    bool keepScrambled_ = false;
    bool unscrambledInPlace_ = false;
    bool damaged_ = false;
    std::unordered_set<uint64_t> overBudget_;  // entry offsets refused for their growth
    uint64_t openWalkSteps_ = 0;
    uint64_t tableDrawn_ = 0;
    DatAllowance* shared_ = nullptr;
    uint64_t sharedDrawn_ = 0;
    mutable std::atomic<uint64_t> namesChecked_{0};
    mutable std::atomic<uint64_t> nameBytesRead_{0};
    uint64_t tableStored_ = 0;
    uint64_t creditedBytes_ = 0;
    mutable std::atomic<uint64_t> bytesDecoded_{0};
    // The index the open walk builds: names by their head and upper-case
    // field (views into the table), each record's first entry of a name and
    // kind, and the record each entry met belongs to.
    struct NameSlot {
        uint64_t record;
        uint32_t name;
        uint32_t folder;
        uint64_t entry;
        bool enters;
    };
    struct EntryOwner {
        uint64_t entry;
        uint64_t record;
        bool listed;
    };
    std::unordered_map<std::string_view, uint32_t> nameIds_;
    std::vector<NameSlot> byName_;    // by record, name, kind
    std::vector<EntryOwner> owners_;  // by entry offset
};

// The most bytes one check of a name entry reads: its 4-byte head, the
// upper-case name up to its zero byte and the written name as long (each at
// most a name key's length and the zero), and a comparison with a key's
// padded bytes.
constexpr uint64_t datNameCheckBytes = 4 + 2 * (DatNameKey::maxName + 1) + (DatNameKey::maxName + 4);

// How far entries may grow from their stored bytes. The codecs could unpack a
// few hundred KB into gigabytes, which no file of the game needs. Each stored
// byte is credited once: an entry whose stored bytes no entry before it
// claimed may expand to 64 times its stored length; what entries grow past
// that, and the whole size of an entry whose stored bytes overlap bytes
// already credited, is drawn from one allowance of 16 MiB for the whole
// archive, handed out in the order of the folder walk when the archive
// opens. So no entry alone grows past 16 MiB or 64 times, and a small archive
// cannot expand to hundreds of MiB however many entries it holds or however
// many of them point at the same bytes. An entry past the bound, or past what
// the allowance had left, is refused as damaged before anything is decoded.
// Archives handed one shared allowance (the file layer's) draw on it as well,
// so together they decode to at most 64 times their stored bytes and the
// shared allowance, however many of them there are.
//
// The table block is bounded first, on the bytes its coded stream used (not
// whatever follows it to the end of the file): it may decode to 64 times
// them and one more MiB of its own. What it grows past the 64 times is drawn
// from the archive's allowance, so the entries share what the table left. A
// table past its bound makes the archive damaged; it is measured before
// anything is allocated for it. The packer's tables of ordinary names grow
// 4 to 12 times; names of hundreds of bytes sharing a long start grow up to
// 40 times at 250 bytes and 66 at 500 (the longest a file system gives), so
// the ratio stays that of the entries, and the MiB covers small tables,
// whose coder headers weigh more than their names.
constexpr uint64_t alwaysExpandable = uint64_t(16) << 20;
constexpr uint64_t maxExpansion = 64;
constexpr uint64_t tableAllowance = uint64_t(1) << 20;
uint64_t datExpansionLimit(uint64_t storedLength);
// The largest table block that a stored block of that length may decode to.
uint64_t datTableLimit(uint64_t storedLength);

int datMakeFileKeyString(const DatArchive& archive, uint64_t dirRecord, const DatFileEntry& entry, char* out);
// The same counts as DatArchive's, summed over every archive the program
// opened: name entries checked by lookups, searches and keys, and bytes of
// contents decoded.
uint64_t datTotalNamesChecked();
uint64_t datTotalBytesDecoded();
// The bytes of table blocks decoded (or read, when stored raw) by every
// archive the program opened.
uint64_t datTotalTableBytesDecoded();
// 0 on a match, -1 otherwise; '?' is one character, a run of '*' skips to the
// first occurrence of the pattern character after it.
int datWildcardMatch(const char* name, const char* pattern, uint32_t charCode);
// Splits at the last '/', '\\' or ':'.
void datSplitPath(const char* path, uint32_t charCode, std::string& directory, std::string& last);

}  // namespace archive
