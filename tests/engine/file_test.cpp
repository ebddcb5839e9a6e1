/*
 * Checks reading, writing and listing of files, and the private chunk that carries save data
 * inside a PNG picture. Many tests run twice, switching debugLoader, because loose files and files
 * read through the kit must behave alike. The fixture works in a temporary folder and resets the
 * switches that tests change, while the hook that runs after a size is taken is cleared by the
 * test that sets it. Chunk tests build a small real picture, change it and compare the bytes
 * around IEND exactly.
 */
#include "engine/file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/csv.h"
#include "platform/file.h"
#include "platform/files_folder.h"
#include "platform/testing_files.h"
#include "support/finishes.h"

namespace {

using Zorel::Bytes;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A 2 x 2 RGBA picture as libpng writes it (ending in IEND).
std::string smallPng() {
    png_image image{};
    // libpng's simplified interface needs a zeroed structure with the version filled in before any
    // other call.
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size needed; the second call writes the picture
    // and updates size to what it used.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
    std::string png(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr));
    png.resize(size);
    return png;
}

bool decodesAsPng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    // The buffer size depends on the chosen format, so the format has to be set first.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    // Index 12 is the red byte of the fourth pixel (3 * 4), whose value 9 marks the picture made
    // by smallPng.
    return ok && image.width == 2 && pixels[12] == 9;
}

class FileTest : public TempWorkingFolder {
protected:
    // The loader mode and the write failure are global, so they are reset even when a test stops
    // early, and before the folder is cleaned up.
    void TearDown() override {
        Zorel::loaderOptions().debugLoader = false;
        platform::testing::ClearWriteFailure();
        TempWorkingFolder::TearDown();
    }
};

TEST_F(FileTest, MissingAndEmptyFilesInBothModes) {
    makeFile("empty.bin", "");
    for (bool loose : {false, true}) {
        Zorel::loaderOptions().debugLoader = loose;
        char buffer[4];
        EXPECT_TRUE(Zorel::readFile("missing.bin").empty());
        // A missing file has size -1 and an empty one 0. That is the way to tell them apart, since
        // readFile returns no bytes for both.
        EXPECT_EQ(Zorel::fileSize("missing.bin"), -1);
        EXPECT_FALSE(Zorel::fileExists("missing.bin"));
        EXPECT_FALSE(Zorel::readFileInto("missing.bin", buffer, sizeof buffer));
        EXPECT_TRUE(Zorel::readPngChunk("missing.bin", -1).empty());

        EXPECT_TRUE(Zorel::readFile("empty.bin").empty());
        EXPECT_EQ(Zorel::fileSize("empty.bin"), 0);
        EXPECT_TRUE(Zorel::fileExists("empty.bin"));
    }
}

// A named pipe in place of a data or settings file is refused with a log
// line at once, in both modes; opening it used to wait for a writer forever.
TEST_F(FileTest, NamedPipesInPlaceOfFilesAreRefusedWithoutBlocking) {
    // Creates the data/db folder that mkfifo needs; the file itself is not read.
    makeFile("data/db/keep.csv", "no\n");
    ASSERT_EQ(mkfifo("data/db/item.csv", 0600), 0);
    ASSERT_EQ(mkfifo("config.dat", 0600), 0);
    for (bool loose : {false, true}) {
        Zorel::loaderOptions().debugLoader = loose;
        // Cleared for each mode, so the warning has to come from this round and not from the one
        // before.
        platform::testing::ClearKitLog();
        // The time limit turns an open that blocks into a failed check instead of a test run that
        // hangs.
        EXPECT_TRUE(support::FinishesWithin(10, [] {
            char buffer[32];
            Zorel::Csv table;
            table.load("data/db/item.csv");
            const bool refused = Zorel::readFile("config.dat").empty() &&
                                 !Zorel::readFileInto("config.dat", buffer, sizeof buffer) &&
                                 Zorel::fileSize("config.dat") == -1 && table.rowCount() == 0 &&
                                 platform::OpenStdio("config.dat", "rb") == nullptr &&
                                 platform::OpenStdio("config.dat", "wb") == nullptr;
            bool logged = false;
            for (const std::string& line : platform::testing::KitLog())
                logged = logged || line.find("[Warn]\tnot a regular file, not opened: ") == 0;
            return refused && logged;
        })) << (loose ? "loose" : "through the kit");
    }
    struct stat info {};
    ASSERT_EQ(stat("config.dat", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "a refused write leaves the pipe alone";
}

TEST_F(FileTest, ReadsWholeFilesFindingPathsWithoutCase) {
    makeFile("data/db/item.csv", "no,name\n");
    for (bool loose : {false, true}) {
        Zorel::loaderOptions().debugLoader = loose;
        EXPECT_EQ(text(Zorel::readFile("DATA\\Db\\Item.CSV")), "no,name\n") << loose;
        EXPECT_EQ(Zorel::fileSize("data/db/item.csv"), 8);
        // The ninth byte stays zero because only 8 are offered to the read, which lets the buffer
        // be compared as a string.
        char buffer[9] = {};
        EXPECT_TRUE(Zorel::readFileInto("data\\db\\ITEM.csv", buffer, 8));
        EXPECT_STREQ(buffer, "no,name\n");
    }
}

// The file grows between the moment its size is taken and the read: the read
// stays inside the buffer sized for what was there (the buffers are exact heap
// allocations, so an overrun shows under the address sanitizer).
TEST_F(FileTest, AFileGrowingDuringTheReadNeverOverrunsTheBuffer) {
    for (bool loose : {false, true}) {
        Zorel::loaderOptions().debugLoader = loose;
        makeFile("grow.csv", "no,name\n1,a\n");
        // The hook runs after the size is known and before the bytes are read, and it appends
        // 70001 bytes each time it is called.
        Zorel::fileTesting::hooks().afterSizeTaken = [](const Zorel::String&) {
            std::ofstream("grow.csv", std::ios::binary | std::ios::app) << std::string(70000, 'x') << "\n";
        };
        EXPECT_EQ(text(Zorel::readFile("grow.csv")), "no,name\n1,a\n") << loose;

        // The hook has already enlarged the file, so it is written afresh before each case that
        // needs 12 bytes at the start.
        makeFile("grow.csv", "no,name\n1,a\n");
        auto exact = std::make_unique<char[]>(12);
        EXPECT_TRUE(Zorel::readFileInto("grow.csv", exact.get(), 12)) << loose;
        EXPECT_EQ(std::string(exact.get(), 12), "no,name\n1,a\n");
        // The previous read left the file grown, so its size no longer fits into 12 bytes and the
        // read is refused.
        EXPECT_FALSE(Zorel::readFileInto("grow.csv", exact.get(), 12)) << "now larger than the buffer";

        makeFile("grow.csv", "no,name\n1,a\n");
        Zorel::DB table;
        table.load("grow.csv");
        // The appended line would be a second row; one row shows that the table was built from the
        // original bytes only.
        EXPECT_EQ(table.rowCount(), 1);
        EXPECT_EQ(table.get(1, "name"), "a");
        // Left in place, the hook would go on appending to grow.csv in later reads, and it would
        // outlast this test.
        Zorel::fileTesting::hooks().afterSizeTaken = nullptr;
    }
}

TEST_F(FileTest, ReadsRestoreTheAsynchronousSwitch) {
    makeFile("a.bin", "abc");
    for (bool async : {true, false}) {
        // The switch must be restored on the failing path too, so a missing file is read as well
        // as an existing one.
        for (const char* path : {"a.bin", "missing.bin"}) {
            Zorel::loaderOptions().asyncLoadMirror = async;
            platform::SetAsyncLoading(async);
            Zorel::readFile(path);
            EXPECT_EQ(Zorel::loaderOptions().asyncLoadMirror, async) << path;
            EXPECT_EQ(platform::GetAsyncLoading() != 0, async) << path;
        }
    }
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
}

TEST_F(FileTest, ListFilesKeepsFilesOrFolders) {
    makeFile("save/b.png", "x");
    makeFile("save/a.png", "x");
    makeFile("save/sub/c.png", "x");
    makeFile("save/other/d.txt", "x");
    using Names = std::vector<Zorel::String>;
    // Names come back sorted and without their folder, though b.png was made first, and c.png in
    // the subfolder is not found.
    EXPECT_EQ(Zorel::listFiles("save/*.png", false), (Names{"a.png", "b.png"}));
    // Asking for folders drops the pictures but keeps the entries "." and "..", so callers have to
    // expect them.
    EXPECT_EQ(Zorel::listFiles("save\\*", true), (Names{".", "..", "other", "sub"}));
    EXPECT_TRUE(Zorel::listFiles("nowhere/*", false).empty());
}

TEST_F(FileTest, WriteFileWritesTheFirstBytes) {
    Bytes data = bytesOf("abcdef");
    EXPECT_TRUE(Zorel::writeFile("out.bin", data, 4));
    EXPECT_EQ(readWhole("out.bin"), "abcd");
    // A size beyond the data writes what there is, never past it.
    EXPECT_TRUE(Zorel::writeFile("out.bin", data, 100));
    EXPECT_EQ(readWhole("out.bin"), "abcdef");
    // A negative size counts as 0: the call succeeds and leaves an empty file.
    EXPECT_TRUE(Zorel::writeFile("out.bin", data, -1));
    EXPECT_EQ(readWhole("out.bin"), "");
}

TEST_F(FileTest, AFailedWriteLeavesTheOldFileIntact) {
    makeFile("save.dat", "old save");
    platform::testing::FailWritesAfter(3);
    EXPECT_FALSE(Zorel::writeFile("save.dat", bytesOf("new save, longer"), 16));
    // The old content must survive whole, neither cut short nor mixed with the new bytes.
    EXPECT_EQ(readWhole("save.dat"), "old save");
    EXPECT_FALSE(Zorel::writeFile("nosuchfolder/save.dat", bytesOf("x"), 1));
}

TEST_F(FileTest, ChunkGoesRightBeforeIendAndReadsBack) {
    const std::string png = smallPng();
    // IEND has no data, so it takes 12 bytes: 4 for the length, 4 for the type and 4 for the CRC.
    const size_t iend = png.size() - 12;
    ASSERT_EQ(png.substr(iend + 4, 4), "IEND");
    makeFile("save/01.png", png);

    ASSERT_TRUE(Zorel::writePngChunk("save/01.png", bytesOf("hello"), 5));
    const std::string written = readWhole("save/01.png");
    // The 5 data bytes come with the same 12 bytes of framing, which makes 17.
    ASSERT_EQ(written.size(), png.size() + 17);
    EXPECT_EQ(written.substr(0, iend), png.substr(0, iend));
    // The length 13 is given explicitly because the text starts with zero bytes, where a plain C
    // string would end.
    EXPECT_EQ(written.substr(iend, 13), std::string("\0\0\0\x05saVehello", 13));
    // CRC-32 of "saVehello", big-endian.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>("saVehello"), 9);
    const std::string expectedCrc = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    EXPECT_EQ(written.substr(iend + 13, 4), expectedCrc);
    EXPECT_EQ(written.substr(iend + 17), png.substr(iend));
    EXPECT_TRUE(decodesAsPng(written));

    EXPECT_EQ(text(Zorel::readPngChunk("save/01.png", -1)), "hello");
    EXPECT_EQ(text(Zorel::readPngChunk("save/01.png", 3)), "hel");
    EXPECT_TRUE(Zorel::readPngChunk("save/01.png", 0).empty());
    // An explicit length runs on past the chunk, but never past the file.
    EXPECT_EQ(Zorel::readPngChunk("save/01.png", 1000).size(), 5u + 4 + 12);
}

TEST_F(FileTest, ChunkLengthIsCutToTheData) {
    makeFile("a.png", smallPng());
    // The length written into the chunk must be the cut one, 3, or the -1 read below would return
    // more than "abc".
    ASSERT_TRUE(Zorel::writePngChunk("a.png", bytesOf("abc"), 100));
    EXPECT_EQ(text(Zorel::readPngChunk("a.png", -1)), "abc");
    // Unlike writeFile, which takes -1 as 0, a negative length is refused here.
    EXPECT_FALSE(Zorel::writePngChunk("a.png", bytesOf("abc"), -1));
}

TEST_F(FileTest, FirstOfTwoChunksWins) {
    makeFile("a.png", smallPng());
    ASSERT_TRUE(Zorel::writePngChunk("a.png", bytesOf("first"), 5));
    // Each chunk goes right before IEND, so the second lands behind the first and a walk from the
    // front meets "first" first. Writing again does not replace older data.
    ASSERT_TRUE(Zorel::writePngChunk("a.png", bytesOf("second"), 6));
    EXPECT_EQ(text(Zorel::readPngChunk("a.png", -1)), "first");
    EXPECT_TRUE(decodesAsPng(readWhole("a.png")));
}

TEST_F(FileTest, ChunkWriteLeavesFilesWithoutIendUntouched) {
    const std::string png = smallPng();
    const std::string noEnd = png.substr(0, png.size() - 12);
    // A chunk whose declared length runs far past the end stops the walk.
    const std::string hugeLength = png.substr(0, 8) + std::string("\xFF\xFF\xFF\xF0saVe", 8) + "abc";
    makeFile("noend.png", noEnd);
    makeFile("huge.png", hugeLength);
    makeFile("empty.png", "");
    makeFile("short.png", "\x89PNG");
    // The four files fail in different ways: no IEND at all, a length close to 4 GiB, no bytes,
    // and a signature cut short. In each case nothing may be written or returned.
    for (const char* path : {"noend.png", "huge.png", "empty.png", "short.png"}) {
        const std::string before = readWhole(path);
        EXPECT_FALSE(Zorel::writePngChunk(path, bytesOf("data"), 4)) << path;
        EXPECT_EQ(readWhole(path), before) << path;
        EXPECT_TRUE(Zorel::readPngChunk(path, -1).empty()) << path;
        // An explicit length must not get round the search: without a chunk that was properly
        // found there is nothing to read.
        EXPECT_TRUE(Zorel::readPngChunk(path, 3).empty()) << path;
    }
    EXPECT_FALSE(Zorel::writePngChunk("missing.png", bytesOf("data"), 4));
    // A failed chunk write must not create the file either.
    EXPECT_FALSE(Zorel::fileExists("missing.png"));
}

// Whatever follows IEND is no part of the picture: a chunk placed there is
// not found, and a chunk before IEND still is.
TEST_F(FileTest, ChunksAfterIendAreNotRead) {
    const std::string png = smallPng();
    // The last four bytes only fill the place of the CRC; finding "hello" below rests on the
    // length, the type and the data.
    const std::string chunk = std::string("\0\0\0\x05saVehello", 13) + "CRC!";
    makeFile("after.png", png + chunk);
    // The same chunk stands on both sides of IEND, so the walk has to accept the first and stop
    // before the second.
    makeFile("before.png", png.substr(0, png.size() - 12) + chunk + png.substr(png.size() - 12) + chunk);
    EXPECT_TRUE(Zorel::readPngChunk("after.png", -1).empty());
    EXPECT_TRUE(Zorel::readPngChunk("after.png", 3).empty());
    EXPECT_EQ(text(Zorel::readPngChunk("before.png", -1)), "hello");
}

// Sizes are 64-bit: a file of 4 GiB - 1 bytes is neither missing nor small.
// The file is sparse, so it takes no room on the disk.
TEST_F(FileTest, SizesOfFilesOf4GiBAndMoreAreKept) {
    // Each size breaks a different 32-bit shortcut: 2^31 turns negative as a signed value, 2^32 -
    // 1 turns into the -1 of a missing file, and 2^32 + 5 shrinks to 5.
    const std::vector<int64_t> sizes = {0x7FFFFFFFLL + 1, 0xFFFFFFFFLL, 0x100000000LL + 5};
    for (int64_t size : sizes) {
        makeFile("big.bin", "");
        ASSERT_EQ(truncate("big.bin", size), 0);
        for (bool loose : {false, true}) {
            Zorel::loaderOptions().debugLoader = loose;
            EXPECT_EQ(Zorel::fileSize("big.bin"), size) << size << (loose ? " loose" : "");
            EXPECT_TRUE(Zorel::fileExists("big.bin")) << size;
        }
        Zorel::loaderOptions().debugLoader = false;
    }
}

TEST_F(FileTest, ChunkWriteReportsAFailedWriteAndKeepsTheOldPicture) {
    const std::string png = smallPng();
    makeFile("a.png", png);
    platform::testing::FailWritesAfter(10);
    EXPECT_FALSE(Zorel::writePngChunk("a.png", bytesOf("data"), 4));
    // The picture must be byte for byte the old one, since a half-written file would lose both the
    // image and its save data.
    EXPECT_EQ(readWhole("a.png"), png);
}

TEST(BytesToIntTest, LittleEndianWithinTheBytes) {
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0xFF};
    struct Case {
        int offset;
        int count;
        int expected;
    } cases[] = {
        {0, 4, 0x04030201},
        {0, 2, 0x0201},
        {0, 1, 1},
        {0, 0, 0},
        {0, -3, 0},
        {0, 9, 0x04030201},
        {1, 4, static_cast<int>(0xFF040302u)},
        // Bytes past the end count as 0; a bad offset gives 0.
        {3, 4, 0xFF04},
        {5, 4, 0},
        {-1, 4, 0},
        {INT_MAX, 4, 0},
    };
    // Offset 1 reads 02 03 04 FF, lowest byte first, which is 0xFF040302 and negative as an int. A
    // count of 9 is cut to 4, a count of 0 or less gives 0, and offset 3 finds only 04 FF. INT_MAX
    // checks that adding the count to the offset does not overflow into a valid position.
    for (const Case& c : cases)
        EXPECT_EQ(Zorel::bytesToInt(bytes, c.offset, c.count), c.expected) << c.offset << "," << c.count;
}

}  // namespace
