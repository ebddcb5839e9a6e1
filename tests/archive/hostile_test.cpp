// Archives shaped to make the reader spend: a table block that decodes to
// far more than its stored bytes, names that every lookup would read to the
// table's end, a folder that is its own parent. Each must cost the reader no
// more than a fixed allowance beyond what its stored bytes explain.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive.h"
#include "archive/fixtures.h"
#include "archive/stream.h"
#include "support/memory_limit.h"
#include "tests/support/build_paths.h"

namespace {

using fixtures::Bytes;

uint64_t storedTableOf(const Bytes& packed) { return packed.size() - packer::layoutOf(packed).tableOffset; }

// Sets a u64 of a packed archive's raw table block, scrambled with the key
// of that key text from the block's start.
void patchTable(Bytes& packed, uint64_t at, uint64_t value, const std::string& keyText) {
    const Bytes key = packer::makeKey(keyText);
    const uint64_t tableOffset = packer::layoutOf(packed).tableOffset;
    for (uint64_t b = 0; b < 8; ++b)
        packed[size_t(tableOffset + at + b)] = uint8_t((value >> (8 * b)) ^ key[(at + b) % 7]);
}

// Opened from its file and from memory: 0 when both open, -1 when both are
// refused as damaged; anything else fails the test.
int openBothWays(const Bytes& packed, const char* name) {
    packer::writeFile(name, packed);
    archive::DatArchive streamed;
    const int fromFile = streamed.openFile(name, "");
    Bytes image = packed;
    archive::DatArchive inMemory;
    const int fromMemory = inMemory.openMemory(image.data(), image.size(), false, false, "", nullptr);
    EXPECT_EQ(fromFile, fromMemory) << name;
    if (fromFile != 0) {
        EXPECT_TRUE(streamed.damaged()) << name;
        EXPECT_TRUE(inMemory.damaged()) << name;
    }
    return fromFile;
}

// A table of zeros decodes to an empty archive: 64 MiB of them stored in a
// few KB is far past what those bytes and the table's MiB explain, and the
// archive is refused as damaged; 512 KiB of them is within the bound and
// opens, with what it grew past 64 times its bytes taken from what its
// entries may use.
TEST(TableBlock, ATableDecodingPastItsBoundMakesTheArchiveDamaged) {
    const Bytes huge = packer::packZeroTable(uint64_t(64) << 20);
    ASSERT_LT(huge.size(), size_t(8) << 10);
    EXPECT_EQ(openBothWays(huge, "zero_table_huge.dat"), -1);

    const Bytes within = packer::packZeroTable(uint64_t(512) << 10);
    ASSERT_EQ(openBothWays(within, "zero_table_within.dat"), 0);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("zero_table_within.dat", ""), 0);
    EXPECT_EQ(a.tableBytes(), uint64_t(512) << 10);
    EXPECT_EQ(a.tableDrawn(), (uint64_t(512) << 10) - storedTableOf(within) * archive::maxExpansion);
    platform::FindEntry entry;
    auto search = a.findFirst("*", &entry);
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(entry.name, ".") << "an empty root";
}

// The bound itself, found where a table of zeros decodes to exactly as much
// as its stored bytes allow: that table opens, one byte more (which stores
// in no more bytes) is refused.
TEST(TableBlock, TheBoundIsSixtyFourTimesTheStoredBytesAndAMebibyte) {
    uint64_t size = uint64_t(2) << 20;
    for (int round = 0; round < 8; ++round) size = archive::datTableLimit(storedTableOf(packer::packZeroTable(size)));
    const Bytes atBound = packer::packZeroTable(size);
    const Bytes past = packer::packZeroTable(size + 1);
    ASSERT_EQ(archive::datTableLimit(storedTableOf(atBound)), size);
    ASSERT_LT(archive::datTableLimit(storedTableOf(past)), size + 1);
    EXPECT_EQ(openBothWays(atBound, "zero_table_at_bound.dat"), 0);
    EXPECT_EQ(openBothWays(past, "zero_table_past_bound.dat"), -1);
    EXPECT_EQ(archive::datTableLimit(1000), 64000 + archive::tableAllowance);
}

// A table of 1 GiB stored in about 100 KB is refused before anything of
// its decoded size is allocated: the open fits in 64 MiB.
TEST(TableBlock, ARefusedTableIsNeverAllocated) {
    if (support::sanitizedAllocator) GTEST_SKIP() << "freed blocks stay mapped under the sanitizer";
    const Bytes gigabyte = packer::packZeroTable(uint64_t(1) << 30);
    ASSERT_LT(gigabyte.size(), size_t(128) << 10);
    packer::writeFile("zero_table_gigabyte.dat", gigabyte);
    EXPECT_TRUE(support::RunsWithinMemory(64, [] {
        archive::DatArchive a;
        return a.openFile("zero_table_gigabyte.dat", "") == -1 && a.damaged();
    }));
}

// The largest archive the demo could make, every file of its data folder
// packed into one, has a table far inside the bound: it draws nothing from
// the allowance and decodes to a few times its stored bytes.
TEST(TableBlock, TheWholeDemoPackedIntoOneArchiveIsFarInsideTheBound) {
    const std::filesystem::path data = testsupport::demoDir() + "/data";
    if (testsupport::demoDir().empty() || !std::filesystem::is_directory(data))
        GTEST_SKIP() << "a build without the demo data, or before it is written";
    std::vector<packer::File> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        files.push_back({.path = std::filesystem::relative(entry.path(), data).string(),
                         .data = packer::readFile(entry.path().string())});
    }
    ASSERT_GE(files.size(), 100u);
    const Bytes packed = packer::pack(files, {.keyText = "Zorel01"});
    Bytes image = packed;
    archive::DatArchive a;
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, true, "Zorel01", "demo"), 0);
    EXPECT_EQ(a.tableDrawn(), 0u);
    EXPECT_LT(a.tableBytes(), 8 * storedTableOf(packed));
    for (const packer::File& f : {files.front(), files.back()}) {
        Bytes back;
        EXPECT_TRUE(fixtures::readAll(a, f.path, back)) << f.path;
        EXPECT_EQ(back, f.data) << f.path;
    }
}

// 2,000 file entries all name one name entry whose written name runs on
// through 512 KiB to the table's end. That name is read once, when the
// archive opens, and no further than its own field; it is damaged, so no
// lookup compares it at all, and the sound file after the entries is still
// found.
TEST(NameEntries, ALookupReadsEachNameOnlyAsFarAsItsOwnField) {
    constexpr uint64_t entries = 2000;
    const Bytes packed = packer::packSharedName(entries, uint64_t(512) << 10, packer::toBytes("readme\n"));
    ASSERT_LT(packed.size(), size_t(16) << 10);
    packer::writeFile("shared_name.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("shared_name.dat", ""), 0);
    for (const char* path : {"item.csv", "a.bin", "readme.txt"}) {
        SCOPED_TRACE(path);
        const uint64_t names = a.namesChecked(), bytes = a.nameBytesRead();
        archive::DatStream stream;
        const bool found = stream.open(&a, path) == 0;
        EXPECT_EQ(found, std::string(path) == "readme.txt");
        const uint64_t checked = a.namesChecked() - names;
        EXPECT_LE(checked, 2u) << "the name found, and the file's own for its key";
        EXPECT_LE(a.nameBytesRead() - bytes, checked * archive::datNameCheckBytes);
        EXPECT_LE(a.nameBytesRead() - bytes, 64u) << "a short name costs a few bytes";
    }
    Bytes back;
    ASSERT_TRUE(fixtures::readAll(a, "readme.txt", back));
    EXPECT_EQ(back, packer::toBytes("readme\n"));
}

// What makes a name entry damaged, each case on a sound archive whose name
// entry of "a.bin" is patched in its raw, unscrambled table: a damaged name is
// not found and stops a search; a sound one is found and listed.
TEST(NameEntries, ANameEntryIsSoundOnlyWhenItsNamesEndWhereTheyShould) {
    const std::vector<packer::File> files = {{"a.bin", packer::toBytes("contents")}};
    const Bytes packed = packer::pack(files, {.noScramble = true, .tableRaw = true});
    const packer::Layout layout = packer::layoutOf(packed);
    // The root's name entry (12 bytes) comes first, then "a.bin": units 2,
    // parity, "A.BIN\0\0\0", then "a.bin\0" and padding up to the file table.
    const size_t name = size_t(layout.tableOffset) + 12;
    ASSERT_EQ(packed[name], 2);
    ASSERT_EQ(std::string(packed.begin() + long(name) + 12, packed.begin() + long(name) + 17), "a.bin");
    struct Case {
        const char* what;
        std::function<void(Bytes&)> patch;
        bool sound;
    } cases[] = {
        {"as packed", [](Bytes&) {}, true},
        {"the written name runs past the upper-case one", [&](Bytes& b) { b[name + 17] = 'x'; }, false},
        {"the written name ends early", [&](Bytes& b) { b[name + 16] = 0; }, false},
        {"no zero byte in the upper-case field", [&](Bytes& b) { b[name + 9] = b[name + 10] = b[name + 11] = 'X'; },
         false},
        {"a field running past the table", [&](Bytes& b) { b[name] = 0xFF, b[name + 1] = 0x7F; }, false},
        {"no field at all", [&](Bytes& b) { b[name] = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = packed;
        c.patch(image);
        archive::DatArchive a;
        ASSERT_EQ(a.openMemory(image.data(), image.size(), false, false, "", nullptr), 0);
        EXPECT_EQ(a.findFileEntry("a.bin", nullptr), c.sound);
        platform::FindEntry entry;
        auto search = a.findFirst("*", &entry);
        EXPECT_EQ(search != nullptr && std::string(entry.name) == "a.bin", c.sound);
    }

    // A name longer than a name key holds can never be looked up: its entry
    // is damaged and is read no further than the key's length.
    const std::string longName(1100, 'n');
    const Bytes longPacked = packer::pack({{longName, packer::toBytes("x")}}, {.noScramble = true});
    Bytes image = longPacked;
    archive::DatArchive a;
    ASSERT_EQ(a.openMemory(image.data(), image.size(), false, false, "", nullptr), 0);
    EXPECT_FALSE(a.findFileEntry(longName.c_str(), nullptr));
    const uint64_t bytes = a.nameBytesRead();
    platform::FindEntry entry;
    EXPECT_EQ(a.findFirst("*", &entry), nullptr);
    EXPECT_LE(a.nameBytesRead() - bytes, archive::datNameCheckBytes);
}

// A folder whose record names itself as its parent: a file's key text takes
// the folder's name once a level, and stops at the deepest a folder may lie
// instead of following the loop through the whole table.
TEST(FileKeys, AFolderThatIsItsOwnParentEndsTheKeyAtTheDepthLimit) {
    std::vector<packer::File> files = {{"x/f.txt", packer::toBytes("in a loop")}};
    for (int i = 0; i < 1000; ++i) files.push_back({"filler" + std::to_string(i) + ".txt", {}});
    const std::string keyText = "Zorel01";
    Bytes packed = packer::pack(files, {.keyText = keyText, .tableRaw = true});
    // x's record is the second; its parent field (offset 8) names itself.
    patchTable(packed, packer::layoutOf(packed).dirTableOffset + 32 + 8, 32, keyText);
    packer::writeFile("own_parent.dat", packed);
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from the file");
        Bytes image = packed;
        archive::DatArchive a;
        // In memory every file is unscrambled at open (the empty ones need no
        // key), from the file f.txt's key is made as it opens.
        ASSERT_EQ(inMemory ? a.openMemory(image.data(), image.size(), false, false, keyText.c_str(), nullptr)
                           : a.openFile("own_parent.dat", keyText.c_str()),
                  0);
        archive::DatStream stream;
        EXPECT_EQ(stream.open(&a, "x/f.txt"), 0);
        // Finding x and f.txt, then f.txt's name for its key and x's once
        // a level up to the depth limit.
        EXPECT_GE(a.namesChecked(), 2 + 1 + archive::maxFolderDepth);
        EXPECT_LE(a.namesChecked(), 2 + 1 + archive::maxFolderDepth + 1);
        if (inMemory) {
            a.close();
            EXPECT_EQ(image, packed) << "scrambled back as it was";
        }
    }
}

// Two file entries that point at the same stored bytes: unscrambling the
// image in memory XORs those bytes once, for the first entry, which then
// reads back as packed; the second does not undo it with its own key. Each
// byte of the image is XORed at most once a pass, and closing puts the
// caller's image back as it was.
TEST(UnscramblingInMemory, StoredBytesThatTwoEntriesShareAreUnscrambledOnce) {
    const std::string keyText = "Zorel01";
    Bytes packed = packer::pack({{"a.txt", packer::toBytes("first file")}, {"b.txt", packer::toBytes("other file")}},
                                {.keyText = keyText, .tableRaw = true});
    // The root's entry, then a.txt's and b.txt's; b.txt's data offset
    // (entry offset 40) becomes a.txt's, 0.
    patchTable(packed, packer::layoutOf(packed).fileTableOffset + 2 * 72 + 40, 0, keyText);
    packer::writeFile("shared_bytes.dat", packed);
    for (bool wholeFile : {false, true}) {
        SCOPED_TRACE(wholeFile ? "read whole into memory" : "a caller's image");
        Bytes image = packed;
        archive::DatArchive a;
        ASSERT_EQ(wholeFile ? a.openFileToMemory("shared_bytes.dat", keyText.c_str(), false)
                            : a.openMemory(image.data(), image.size(), false, false, keyText.c_str(), nullptr),
                  0);
        Bytes back;
        ASSERT_TRUE(fixtures::readAll(a, "a.txt", back));
        EXPECT_EQ(back, packer::toBytes("first file"));
        a.close();
        EXPECT_EQ(image, packed);
    }
}

}  // namespace
