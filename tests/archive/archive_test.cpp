/*
 * Tests for reading packed archives: each test packs files in memory, opens the result from disk
 * or from a memory image, and compares lookups, searches and contents with what went in. Disk
 * tests go through openPacked, which writes the bytes into a folder named after the running test
 * and opens them. An archive object remembers its current folder, so calls within a test often
 * depend on those before them. The damage tests decode a raw table with TablePatch, overwrite one
 * field and scramble it again, then check that the reader refuses the bad record and still
 * finishes.
 */
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/decode.h"
#include "archive/fixtures.h"
#include "archive/stream.h"

namespace {

using fixtures::Bytes;
using packer::File;
using packer::Options;

// The running test's name keeps the tests' files apart. gtest has no current test outside a test
// body, so this must not be called from a static initialiser.
std::string testFolder() {
    return std::string("archive_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Writes the archive beside the test and opens it streamed, as the game does.
bool openPacked(archive::DatArchive& a, const Bytes& bytes, const char* keyText, const std::string& name = "t") {
    // A second call with the same name in one test overwrites the first file, so tests that reuse
    // an archive object close it first or pass another name.
    std::string path = testFolder() + "/" + name + ".dat";
    fixtures::writeFile(path, bytes);
    return a.openFile(path.c_str(), keyText) == 0;
}

// Takes the list by value, so the caller's files keep their own flags and one sample set can serve
// a whole series of variants.
std::vector<File> withCoding(std::vector<File> files, bool lz, bool huffman) {
    for (File& f : files) f.lz = lz, f.huffman = huffman;
    return files;
}

// One way of packing the sample files. The coding flags stand apart from the options because they
// are set on each file, while the options hold for the whole archive.
struct Variant {
    const char* what;
    Options options;
    bool lz, huffman;
};

TEST(ArchiveObject, EveryLayoutReadsBackByteForByte) {
    // Longer than the 63 characters the reader uses, so packer and reader must cut the key text at
    // the same place for this variant to open.
    const std::string longKey(70, 'k');
    const Variant variants[] = {
        {"stored, default key", {}, false, false},
        {"LZ", {}, true, false},
        {"Huffman whole", {}, false, true},
        {"Huffman head and tail", {.huffmanKb = 1}, false, true},
        {"LZ then Huffman head and tail", {.huffmanKb = 1}, true, true},
        {"LZ then Huffman whole", {}, true, true},
        {"Huffman with no head or tail", {.huffmanKb = 0}, false, true},
        {"nothing scrambled", {.noScramble = true, .huffmanKb = 1}, true, true},
        {"table stored raw", {.tableRaw = true}, true, false},
        {"three-character key", {.keyText = "abc"}, false, true},
        {"seven-character key", {.keyText = "Zorel01"}, true, false},
        {"key longer than 63 characters", {.keyText = longKey}, false, false},
    };
    const auto files = fixtures::sampleFiles();
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        archive::DatArchive a;
        // An archive that did not open would make each read below fail as well, so this stops the
        // test, while the file checks use EXPECT and carry on to the next file.
        ASSERT_TRUE(
            openPacked(a, packer::pack(withCoding(files, v.lz, v.huffman), v.options), v.options.keyText.c_str()));
        for (const File& f : files) {
            Bytes got;
            EXPECT_TRUE(fixtures::readAll(a, f.path, got)) << f.path;
            EXPECT_EQ(got, f.data) << f.path;
        }
    }
}

TEST(ArchiveObject, KeysMustMatch) {
    const auto files = fixtures::sampleFiles();
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, packer::pack(files, {.keyText = "Zorel01", .tableRaw = true}), "Zorel01"));
    // Opening an archive that is already open fails, so the object is closed before each further
    // attempt.
    a.close();
    // A wrong key leaves garbage names: nothing is found.
    if (openPacked(a, packer::pack(files, {.keyText = "Zorel01", .tableRaw = true}), "Zorel02")) {
        EXPECT_FALSE(a.findFileEntry("readme.txt", nullptr));
    }
    // Runs whether or not the wrong key opened the archive, so close has to accept an object that
    // is not open.
    a.close();
    // The no-scramble flag wins over any key text.
    EXPECT_TRUE(openPacked(a, packer::pack(files, {.keyText = "Zorel01", .noScramble = true}), "other"));
    Bytes got;
    EXPECT_TRUE(fixtures::readAll(a, "chara/A.png", got));
    EXPECT_EQ(got, files[2].data);
}

// Packs with 63 characters and opens with the same 63 plus a "Z". If the 64th character took part
// in the key, the table would decode differently and the name would not be found.
TEST(ArchiveObject, AKeyTextOfSixtyFourTakesOnlySixtyThree) {
    std::string key63(63, 'q');
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, packer::pack(fixtures::sampleFiles(), {.keyText = key63}), (key63 + "Z").c_str()));
    EXPECT_TRUE(a.findFileEntry("readme.txt", nullptr));
}

TEST(ArchiveObject, LookupIgnoresCaseAndWalksFolders) {
    archive::DatArchive a;
    std::vector<File> files = fixtures::sampleFiles();
    // These two entries put a folder called A.png at the root and a file of the same name inside
    // top, so a lookup of "A.png" from the root must tell the two kinds of entry apart and must
    // not search other folders.
    files.push_back({"A.png/x.txt", packer::toBytes("folder named like a file")});
    files.push_back({"top/A.png", packer::toBytes("file")});
    ASSERT_TRUE(openPacked(a, packer::pack(files), nullptr));
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"CHARA\\A.PNG", true},
        {"chara/a.png", true},
        {"Chara/Face/big.BIN", true},
        {"/chara/A.png", true},          // a leading separator starts at the root
        {"chara/missing/A.png", false},  // a middle folder that does not exist
        {"readme.txt/A.png", false},     // a file is not a folder
        {"chara", false},                // a folder is not a file
        {"chara/face", false},
        {"ソ/ヂホ.txt", true},
        {"ソ/ヂホ.TXT", true},
        {"A.png", false},  // only the folder of that name is at the root
        {"a.PNG/X.TXT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(a.findFileEntry(c.path, nullptr), c.found) << c.path;
}

// The steps form one walk: each starts in the folder where the previous one ended, so none can be
// moved or removed alone. Lookups without a leading separator show which folder is current.
TEST(ArchiveObject, DirectoryWalk) {
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, packer::pack(fixtures::sampleFiles()), nullptr));
    EXPECT_EQ(a.changeDirectory("..", true), -1) << "no parent above the root";
    // A separator at the end of the path is accepted and does not count as a further, empty folder
    // name.
    EXPECT_EQ(a.changeDirectory("chara/face/", true), 0);
    EXPECT_TRUE(a.findFileEntry("big.bin", nullptr));
    EXPECT_EQ(a.changeDirectory("..", true), 0);
    EXPECT_TRUE(a.findFileEntry("A.png", nullptr));
    EXPECT_EQ(a.changeDirectory(".", true), 0);
    EXPECT_TRUE(a.findFileEntry("face/odd.bin", nullptr));
    // "face" exists but "none" does not. With true the failed walk goes back to chara, where
    // "face/odd.bin" still resolves; with false, two lines down, it stays in chara/face, so plain
    // "odd.bin" resolves.
    EXPECT_EQ(a.changeDirectory("face/none", true), -1);
    EXPECT_TRUE(a.findFileEntry("face/odd.bin", nullptr)) << "restored";
    EXPECT_EQ(a.changeDirectory("face/none", false), -1);
    EXPECT_TRUE(a.findFileEntry("odd.bin", nullptr)) << "left where the walk stopped";
    EXPECT_EQ(a.changeDirectory("/", true), 0);
    EXPECT_TRUE(a.findFileEntry("readme.txt", nullptr));
}

// Collects the names a pattern matches in the order the archive gives them, and the full entries
// too when a list is passed. A pattern with no match and a folder that does not exist both give an
// empty list.
std::vector<std::string> search(const archive::DatArchive& a, const char* pattern,
                                std::vector<platform::FindEntry>* entries = nullptr) {
    std::vector<std::string> names;
    platform::FindEntry entry;
    auto s = a.findFirst(pattern, &entry);
    if (!s) return names;
    // findFirst has already filled in the first match, so the entry is recorded before findNext
    // overwrites it; testing findNext first would lose it.
    do {
        names.push_back(entry.name);
        if (entries) entries->push_back(entry);
    } while (a.findNext(*s, &entry) == 0);
    return names;
}

TEST(ArchiveObject, SearchListsStoredOrderThenDotEntries) {
    std::vector<File> files = {
        {"b.png", packer::toBytes("bb"), false, false, 0, 132000000000000000ull},
        {"A.png", packer::toBytes("a")},
        {"A.B.png", packer::toBytes("ab")},
        {"x/one.txt", packer::toBytes("1")},
    };
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, packer::pack(files), nullptr));
    using V = std::vector<std::string>;
    // The root lists "." but no "..", since it has no parent; the folder x lists both. The dot
    // entries follow the real ones.
    EXPECT_EQ(search(a, "*"), (V{"b.png", "A.png", "A.B.png", "x", "."}));
    EXPECT_EQ(search(a, "x/*"), (V{"one.txt", ".", ".."}));
    EXPECT_EQ(search(a, "*.PNG"), (V{"b.png", "A.png"})) << "the star stops at the first full stop";
    EXPECT_EQ(search(a, "?.png"), (V{"b.png", "A.png"}));
    // The dot entries must match the pattern as well, and a search does not go down into folders,
    // so x/one.txt is not listed here.
    EXPECT_EQ(search(a, "*.txt"), V{});
    EXPECT_EQ(search(a, "none/*"), V{});

    std::vector<platform::FindEntry> entries;
    search(a, "*", &entries);
    // The entries follow the order of the names checked above: 0 is b.png with its two bytes, 3 is
    // the folder x and 4 is the "." entry.
    EXPECT_EQ(entries[0].size, 2);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_GE(entries[0].written.year, 2019);
    EXPECT_TRUE(entries[3].folder);
    EXPECT_TRUE(entries[4].folder);
    EXPECT_EQ(entries[4].size, 0);
}

// A star skips to the first place where the next pattern character occurs and does not try later
// ones. In "ABB" against "*B" it stops at the first B, the pattern ends there and the second B is
// left over, so there is no match. A question mark needs exactly one character, which may take two
// bytes in code page 932.
TEST(ArchiveObject, WildcardsTakeTheFirstMatchAfterAStar) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"A.PNG", "*.PNG", true}, {"A.B.PNG", "*.PNG", false}, {"ABC", "A*", true}, {"ABC", "*", true},
        {"ABB", "*B", false},     {"AB", "A**B", true},        {"AB", "AB*", true}, {"AB", "A?", true},
        {"A", "A?", false},       {"ソA", "?A", true},         {"", "*", true},     {"", "?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive::datWildcardMatch(c.name, c.pattern, 932) == 0, c.match) << c.name << " " << c.pattern;
}

// Slash, backslash and colon all separate, and the cut is made at the last of them: that separator
// is dropped, while earlier ones stay in the folder part.
TEST(ArchiveObject, SplitPath) {
    std::string dir, last;
    archive::datSplitPath("a/b\\c.png", 932, dir, last);
    EXPECT_EQ(dir, "a/b");
    EXPECT_EQ(last, "c.png");
    archive::datSplitPath("x:y", 932, dir, last);
    EXPECT_EQ(dir, "x");
    EXPECT_EQ(last, "y");
    archive::datSplitPath("ソ", 932, dir, last);  // its trail byte is 0x5C
    // The folder part still held "x" from the call before, so this also checks that a path with no
    // separator clears it.
    EXPECT_EQ(dir, "");
    EXPECT_EQ(last, "ソ");
}

// The text is the archive's key text, then the file name in capitals, then each folder from the
// innermost outwards, with no separators between them. A null key text is replaced by a built-in
// one, as the second case shows.
TEST(ArchiveObject, FileKeyTextNamesTheFileThenItsFoldersOutwards) {
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {
        {"Zorel01", "Zorel01BIG.BINFACECHARA"},
        {nullptr, "KTVNOSEPBIG.BINFACECHARA"},
        {"abc", "abcBIG.BINFACECHARA"},
    };
    for (const Case& c : cases) {
        archive::DatArchive a;
        // A std::string cannot be built from a null pointer, so the null case packs with an empty
        // text while the null itself still goes to the open call.
        ASSERT_TRUE(openPacked(a, packer::pack(fixtures::sampleFiles(), {.keyText = c.key ? c.key : ""}), c.key));
        archive::DatFileRef ref;
        ASSERT_TRUE(a.findFileEntry("chara/face/big.bin", &ref));
        char text[archive::fileKeyBuffer];
        int n = archive::datMakeFileKeyString(a, ref.dirRecord, ref.entry, text);
        // Builds the string from the returned length, so the check covers that length as well as
        // the characters.
        EXPECT_EQ(std::string(text, size_t(n)), c.expected);
    }
}

// Byte i of a stored file is XORed with key byte (size + i) % 7. With ten bytes of data the first
// uses key byte 3 and the second key byte 4, so starting from key byte 0 would not pass.
TEST(ArchiveObject, StoredFileIsScrambledFromItsSize) {
    Bytes data = packer::toBytes("0123456789");
    Bytes bytes = packer::pack({{"f.bin", data}}, {.keyText = "Zorel01"});
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, bytes, "Zorel01"));
    archive::DatFileRef ref;
    ASSERT_TRUE(a.findFileEntry("f.bin", &ref));
    // The file's key is made from the archive's key text joined to the capitalised name; f.bin
    // lies in the root, so no folder names follow.
    Bytes key = packer::makeKey("Zorel01F.BIN");
    // An entry's data offset counts from the start of the data area, not from the start of the
    // archive.
    size_t at = size_t(a.header().dataStart + ref.entry.dataOffset);
    // XORing the packed byte with the plain one cancels the data and leaves the key byte that was
    // used.
    EXPECT_EQ(uint8_t(bytes[at] ^ data[0]), key[data.size() % 7]);
    EXPECT_EQ(uint8_t(bytes[at + 1] ^ data[1]), key[(data.size() + 1) % 7]);
}

TEST(ArchiveObject, MemoryImagesReadAndTheCallersImageIsGivenBack) {
    const auto files = fixtures::sampleFiles();
    Bytes packed = packer::pack(withCoding(files, true, true), {.keyText = "Zorel01", .huffmanKb = 1});
    struct Mode {
        const char* what;
        // Passed to openMemory in this order: whether the archive works on its own copy of the
        // image, and whether the files stay scrambled in it until they are read.
        bool copy, keep;
    } modes[] = {{"in place", false, false}, {"kept scrambled", false, true}, {"copied", true, false}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        Bytes image = packed;
        archive::DatArchive a;
        ASSERT_EQ(a.openMemory(image.data(), image.size(), m.copy, m.keep, "Zorel01", "mem"), 0);
        // The refused second open must leave the first one working, since the reads below go
        // through the same object.
        EXPECT_EQ(a.openMemory(image.data(), image.size(), m.copy, m.keep, "Zorel01", "mem"), -1) << "already open";
        for (const File& f : files) {
            Bytes got;
            EXPECT_TRUE(fixtures::readAll(a, f.path, got)) << f.path;
            EXPECT_EQ(got, f.data) << f.path;
        }
        a.close();
        // In place, the archive changes the caller's bytes while it is open, so close has to undo
        // that exactly. Comparing the whole image also catches stray writes outside the files.
        EXPECT_EQ(image, packed);
    }
    std::string path = testFolder() + "/whole.dat";
    fixtures::writeFile(path, packed);
    archive::DatArchive whole;
    ASSERT_EQ(whole.openFileToMemory(path.c_str(), "Zorel01", false), 0);
    EXPECT_NE(whole.getFileImage(), nullptr);
    Bytes got;
    EXPECT_TRUE(fixtures::readAll(whole, "chara/face/Big.bin", got));
    EXPECT_EQ(got, files[3].data);
}

TEST(ArchiveObject, WrongSignatureOrVersionIsNotAnArchive) {
    Bytes packed = packer::pack(fixtures::sampleFiles());
    for (size_t at : {size_t(0), size_t(2)}) {
        Bytes bad = packed;
        // Flipping a single bit guarantees a value different from the packed one, whatever that
        // value is.
        bad[at] ^= 1;
        archive::DatArchive a;
        EXPECT_FALSE(openPacked(a, bad, nullptr));
        EXPECT_FALSE(a.damaged()) << "not an archive at all: no complaint";
    }
    archive::DatArchive a;
    EXPECT_EQ(a.openFile((testFolder() + "/missing.dat").c_str(), nullptr), -1);
}

// ---- damaged tables -----------------------------------------------------

// Patches the decoded table of an archive packed with a raw table.
struct TablePatch {
    // Must stay declared before layout: members are initialised in declaration order, and layoutOf
    // reads these bytes after they have been moved in.
    Bytes bytes;
    packer::Layout layout;
    Bytes key;
    explicit TablePatch(Bytes packed, const std::string& keyText)
        : bytes(std::move(packed)), layout(packer::layoutOf(bytes)), key(packer::makeKey(keyText)) {
        flip();
    }
    // XOR with the repeating seven-byte key both decodes and encodes, so an even number of calls
    // leaves the table as it was. The key starts over at the table's first byte, not at the
    // archive's.
    void flip() {
        for (uint64_t i = 0; i < layout.tableSize; ++i) bytes[size_t(layout.tableOffset + i)] ^= key[i % 7];
    }
    // Stores the value lowest byte first at an offset counted from the start of the table. Use it
    // between construction and done, while the table is decoded; 32 becomes the byte 0x20 followed
    // by seven zeros.
    void setU64(uint64_t tableAt, uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes[size_t(layout.tableOffset + tableAt) + size_t(i)] = uint8_t(value >> (8 * i));
    }
    // Scrambles the table again and hands out a copy. Call it once and last: a second call would
    // return the table decoded.
    Bytes done() {
        flip();
        return bytes;
    }
};

TEST(ArchiveObject, FolderLoopsEndCleanly) {
    const auto files = fixtures::sampleFiles();
    // Root record at 0; "chara" is the third root entry; its record is the second.
    TablePatch patch(packer::pack(files, {.tableRaw = true}), "KTVNOSEP");
    // File entries take 72 bytes and entry 0 is the root's own, so the third entry below it starts
    // at 3 * 72 = 216.
    const uint64_t charaEntry = patch.layout.fileTableOffset + 3 * 72;
    // Folder records take 32 bytes, so the second starts at 32. Links between folders are such
    // offsets into the folder table, which is why 32 written as the parent below makes chara its
    // own parent.
    const uint64_t charaRecord = patch.layout.dirTableOffset + 32;
    patch.setU64(charaRecord + 8, 32);  // chara is its own parent
    Bytes selfParent = patch.done();

    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, selfParent, nullptr, "self_parent"));
    archive::DatFileRef ref;
    ASSERT_TRUE(a.findFileEntry("chara/A.png", &ref));
    char text[archive::fileKeyBuffer];
    // Building the key text climbs from folder to parent, which has no natural end here, so the
    // length limit has to stop it.
    EXPECT_LE(archive::datMakeFileKeyString(a, ref.dirRecord, ref.entry, text), int(archive::maxFileKeyText));
    a.close();
    Bytes image = selfParent;
    // Opening in memory unscrambles the files with keys built from their folder names, so it meets
    // the same loop. Close must arrive at the same keys again or the image would not come back
    // unchanged.
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, false, nullptr, nullptr), 0);
    a.close();
    EXPECT_EQ(image, selfParent);

    TablePatch loop(packer::pack(files, {.tableRaw = true}), "KTVNOSEP");
    // For a folder entry the field at 40 holds the offset of the folder's record, and 0 is the
    // root's record.
    loop.setU64(charaEntry + 40, 0);  // the folder "chara" leads back to the root
    Bytes rootLoop = loop.done();
    image = rootLoop;
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, false, nullptr, nullptr), 0);
    // A folder that leads back to the root is damage: not entered, while the
    // root's own files are still found.
    EXPECT_FALSE(a.findFileEntry("chara/chara/chara/readme.txt", nullptr));
    EXPECT_FALSE(a.findFileEntry("chara/readme.txt", nullptr));
    EXPECT_TRUE(a.findFileEntry("readme.txt", nullptr));
    a.close();
    EXPECT_EQ(image, rootLoop);
}

// The walk at open reads each record and each entry once: an archive the
// packer writes takes a step per folder record and per listed entry, and one
// for each run of entries joined to the runs met before; n records that all list the same n folder entries take a few steps each, where
// reading every listing took n * n (160,000 here; 4 * 10^8 and 2 GB at 20,000).
TEST(ArchiveObject, TheWalkAtOpenReadsEachEntryOnce) {
    const auto sample = fixtures::sampleFiles();  // 4 folder records listing 9 entries
    archive::DatArchive plain;
    ASSERT_TRUE(openPacked(plain, packer::pack(sample), nullptr, "plain"));
    // The bounds are 13 and 17 steps: one for each of the 4 records and 9 entries, plus at most
    // one joining step per record.
    EXPECT_GE(plain.openWalkSteps(), 4u + 9u);
    EXPECT_LE(plain.openWalkSteps(), 4u + 9u + 4u);

    const Bytes table = fixtures::compressible(200000, 4);
    const std::vector<File> files = {{"readme.txt", packer::toBytes("still here")}, {"a.csv", table, true, true}};
    // Large enough to separate the two costs: the limit of 4 * n is 1,600 steps, against 160,000
    // for reading every listing.
    constexpr uint64_t n = 400;
    const Bytes shared = packer::packSharedFolders(files, n, {.keyText = "Zorel01"});
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, shared, "Zorel01", "shared"));
    EXPECT_LE(a.openWalkSteps(), 4 * n);
    EXPECT_GE(a.openWalkSteps(), n) << "x's listing is read";
    Bytes back;
    EXPECT_TRUE(fixtures::readAll(a, "a.csv", back));
    EXPECT_EQ(back, table) << "the allowance was handed out";
    EXPECT_TRUE(a.findFileEntry("x/x/x/readme.txt", nullptr) == false);
    // x's first entry named x leads to a record of its own; that record's
    // entries are x's (listed by x first), so it lists nothing.
    EXPECT_EQ(a.changeDirectory("x/x", true), 0);
    EXPECT_EQ(a.changeDirectory("x/x/x", true), -1);
    a.close();

    // In memory the files are unscrambled by the same walk and scrambled back on close.
    Bytes image = shared;
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, false, "Zorel01", nullptr), 0);
    EXPECT_LE(a.openWalkSteps(), 4 * n);
    EXPECT_TRUE(fixtures::readAll(a, "readme.txt", back));
    EXPECT_EQ(back, packer::toBytes("still here"));
    a.close();
    EXPECT_EQ(image, shared);
}

// Each case breaks one field. A bad file entry may cost that file alone, so the archive can still
// open; a bad root record may refuse the whole archive. Offset ~0 - 2 tests the bounds arithmetic:
// adding a size of 10 wraps round to 7, which a plain check of the sum would accept.
TEST(ArchiveObject, RecordsPointingOutsideTheTableAreNotFound) {
    const auto files = fixtures::sampleFiles();
    // "readme.txt" is the first entry of the root, right after the root's own.
    struct Case {
        const char* what;
        // Chooses the table the offset is counted from: the folder table if true, otherwise the
        // file table.
        bool dirTable;
        uint64_t at;
        uint64_t value;
    } cases[] = {
        {"name offset far away", false, 72 + 0, 1ull << 40},
        {"name offset at the table's end", false, 72 + 0, 0},  // patched below to the table size
        {"data offset far away", false, 72 + 40, 1ull << 40},
        {"data offset wrapping round", false, 72 + 40, ~0ull - 2},
        {"size far beyond the archive", false, 72 + 48, 1ull << 50},
        {"root entry count huge", true, 16, 1ull << 60},
        {"root's first entry far away", true, 24, ~0ull - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TablePatch patch(packer::pack(files, {.tableRaw = true}), "KTVNOSEP");
        uint64_t base = c.dirTable ? patch.layout.dirTableOffset : patch.layout.fileTableOffset;
        // Zero marks the case whose value depends on the packed size. The name then begins inside
        // the table with just two bytes left before its end, so checking the start alone is not
        // enough.
        patch.setU64(base + c.at, c.value ? c.value : patch.layout.tableSize - 2);
        archive::DatArchive a;
        if (!openPacked(a, patch.done(), nullptr)) {
            EXPECT_TRUE(c.dirTable && a.damaged()) << "only a broken root refuses the whole archive";
            continue;
        }
        Bytes got;
        EXPECT_FALSE(fixtures::readAll(a, "readme.txt", got));
        // The result is ignored; the point is that listing a folder with a broken entry comes to
        // an end without reading outside the table.
        search(a, "*");
    }
}

// Entering a folder by its name key, the stored place and size of a file,
// and starting over with init.
TEST(ArchiveObject, FoldersByNameKeyFileInfoAndInit) {
    const auto files = fixtures::sampleFiles();
    // Left unscrambled so that the bytes at the reported position can be compared directly with
    // the file's contents.
    const Bytes packed = packer::pack(files, {.noScramble = true});
    archive::DatArchive a;
    ASSERT_TRUE(openPacked(a, packed, nullptr));
    archive::DatNameKey key;
    // The order matters, as each success moves into that folder. A file or an unknown name leaves
    // the current folder alone, and the second "face" fails because chara/face holds no folder of
    // that name.
    const struct {
        const char* name;
        int result;
    } enters[] = {{"readme.txt", -1}, {"none", -1}, {"CHARA", 0}, {"face", 0}, {"face", -1}};
    for (const auto& e : enters) {
        archive::datMakeNameKey(e.name, 932, key);
        EXPECT_EQ(a.enterSubdirectory(key), e.result) << e.name;
    }
    EXPECT_TRUE(a.findFileEntry("odd.bin", nullptr)) << "inside chara/face";

    // A stored file's bytes lie in the archive at the place given.
    uint64_t position = 0, size = 0;
    // The leading separator searches from the root although the current folder is chara/face; the
    // same name without it fails further down.
    ASSERT_EQ(a.getFileInfo("/readme.txt", &position, &size), 0);
    EXPECT_EQ(size, files[0].data.size());
    // Keeps the iterators in the next check within the packed bytes.
    ASSERT_LE(position + size, packed.size());
    EXPECT_EQ(Bytes(packed.begin() + int64_t(position), packed.begin() + int64_t(position + size)), files[0].data);
    EXPECT_EQ(a.getFileInfo("Big.bin", nullptr, &size), 0);
    EXPECT_EQ(size, files[3].data.size());
    EXPECT_EQ(a.getFileInfo("readme.txt", &position, &size), -1) << "not in the current folder";
    EXPECT_EQ(a.getFileInfo("/chara", &position, &size), -1) << "a folder";

    a.init();
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.getFileInfo("/readme.txt", &position, &size), -1);
    EXPECT_EQ(a.enterSubdirectory(key), -1);
    ASSERT_TRUE(openPacked(a, packed, nullptr)) << "opens again after init";
    // The archive was in chara/face before init, so finding a root file by its plain name shows
    // that the current folder was reset too.
    EXPECT_TRUE(a.findFileEntry("readme.txt", nullptr)) << "from the root again";
}

// A memory image kept scrambled is unscrambled in place by decodeAllFiles,
// folder by folder below the one given; archives read from the file, or
// stored unscrambled, have nothing to unscramble.
TEST(ArchiveObject, DecodeAllFilesUnscramblesTheImageBelowAFolder) {
    const std::vector<File> files = {{"top.txt", packer::toBytes("top level text")},
                                     {"sub/inner.txt", packer::toBytes("inner text")},
                                     {"sub/deeper/last.txt", packer::toBytes("deepest text")}};
    const Bytes packed = packer::pack(files, {.keyText = "Zorel01", .tableRaw = true});
    // Declared before the archive so that it outlives it: opened without a copy, the archive keeps
    // working on these bytes.
    Bytes image = packed;
    archive::DatArchive a;
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, true, "Zorel01", "mem"), 0);
    // Reads the bytes as they lie in the image at that moment, without the decoding a normal read
    // does, so it shows whether a file is scrambled there.
    auto stored = [&](const char* path) {
        uint64_t position = 0, size = 0;
        if (a.getFileInfo(path, &position, &size) != 0) return std::string("<none>");
        return std::string(reinterpret_cast<const char*>(a.getFileImage() + position), size_t(size));
    };
    EXPECT_NE(stored("sub/inner.txt"), "inner text") << "kept scrambled";

    archive::DatFileRef inner;
    ASSERT_TRUE(a.findFileEntry("sub/inner.txt", &inner));
    // dirRecord is the record of the folder that holds inner.txt, so this covers sub and the
    // folders below it but not the root's own files.
    EXPECT_EQ(a.decodeAllFiles(inner.dirRecord), 0);
    EXPECT_EQ(stored("sub/inner.txt"), "inner text");
    EXPECT_EQ(stored("sub/deeper/last.txt"), "deepest text");
    EXPECT_NE(stored("top.txt"), "top level text") << "above the folder: left as it was";
    // Record 0 is the root, so this pass covers all three files. top.txt is XORed for the first
    // time and becomes readable; those under sub are XORed a second time and return to their
    // scrambled form.
    EXPECT_EQ(a.decodeAllFiles(0), 0);
    EXPECT_EQ(stored("top.txt"), "top level text");
    EXPECT_NE(stored("sub/inner.txt"), "inner text") << "unscrambling twice scrambles again";

    archive::DatArchive streamed;
    ASSERT_TRUE(openPacked(streamed, packed, "Zorel01"));
    // Reading from the file leaves no image to change, so the call fails instead of reporting
    // success for nothing done.
    EXPECT_EQ(streamed.decodeAllFiles(0), -1);
    Bytes plain = packer::pack(files, {.noScramble = true});
    archive::DatArchive unscrambled;
    ASSERT_EQ(unscrambled.openMemory(plain.data(), plain.size(), false, true, "", "plain"), 0);
    EXPECT_EQ(unscrambled.decodeAllFiles(0), -1);
}

}  // namespace
