/*
 * Reads files through the platform layer: sequential reads, seeks, refused handles and arguments,
 * parallel reads, and the route through a registered archive reader. The plain tests work on files
 * made in a temporary folder, and the archive test puts a fake reader in front of such a folder,
 * whose call log shows which layer answered. The async switch, the reader and the archive key are
 * set by free functions, not on a handle, so a setting outlives the test that made it unless that
 * test puts it back.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "files_folder.h"
#include "platform/file.h"
#include "platform/rawfile.h"

namespace {

using FileReads = TempWorkingFolder;

TEST_F(FileReads, ReadsStopAtTheEndAndFollowSeeks) {
    makeFile("data/ten.bin", "0123456789");
    const int handle = platform::FileOpenRead("data/ten.bin");
    ASSERT_GT(handle, 0);
    char buffer[16] = {};
    EXPECT_EQ(platform::FileReadBytes(buffer, 4, handle), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(platform::FileTell(handle), 4);
    EXPECT_EQ(platform::FileReadBytes(buffer, 16, handle), 6);  // short at the end
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(platform::FileReadBytes(buffer, 16, handle), 0);
    // RawFileEof answers -1 at the end and 0 before it, so it is a flag and not a count of bytes
    // left.
    EXPECT_EQ(platform::RawFileEof(handle), -1);

    // The rows run in order on one handle, each starting where the one before left it. From 10,
    // {-3, 2} counts from the end and lands on 7, then {1, 1} counts from the current position and
    // gives 8. A seek before the start or with an unknown origin such as 7 returns -1 and keeps
    // the position, while 20 is accepted although the file has 10 bytes.
    struct Seek {
        int64_t offset;
        int origin;
        int64_t result, position;
    } seeks[] = {
        {-3, 2, 0, 7}, {1, 1, 0, 8}, {0, 0, 0, 0}, {-1, 0, -1, 0}, {-1, 1, -1, 0}, {20, 0, 0, 20}, {0, 7, -1, 20},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(platform::FileSeek(handle, s.offset, s.origin), s.result) << s.offset << "/" << s.origin;
        EXPECT_EQ(platform::FileTell(handle), s.position) << s.offset << "/" << s.origin;
    }
    EXPECT_EQ(platform::FileReadBytes(buffer, 4, handle), 0);  // past the end
    ASSERT_EQ(platform::FileSeek(handle, 8, 0), 0);
    EXPECT_EQ(platform::RawFileEof(handle), 0);
    EXPECT_EQ(platform::FileReadBytes(buffer, 4, handle), 2);

    EXPECT_EQ(platform::FileCloseRead(handle), 0);
    EXPECT_EQ(platform::FileCloseRead(handle), -1);
    EXPECT_EQ(platform::FileReadBytes(buffer, 4, handle), -1);
    EXPECT_EQ(platform::FileTell(handle), -1);
}

TEST_F(FileReads, BadHandlesAndArgumentsAreRefused) {
    makeFile("a.bin", "ab");
    char buffer[4];
    for (int handle : {0, -1, 12345678}) EXPECT_EQ(platform::FileReadBytes(buffer, 1, handle), -1) << handle;
    const int handle = platform::FileOpenRead("a.bin");
    EXPECT_EQ(platform::FileReadBytes(buffer, -1, handle), -1);
    EXPECT_EQ(platform::FileReadBytes(nullptr, 1, handle), -1);
    EXPECT_EQ(platform::FileReadBytes(buffer, 0, handle), 0);
    platform::FileCloseRead(handle);
}

TEST_F(FileReads, HandlesAreIndependentAcrossThreads) {
    std::string bytes(64 * 1024, '\0');
    // The pattern repeats after 256 bytes and 1000 is not a multiple of 256, so a block read from
    // its neighbour's place would not match.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    makeFile("big.bin", bytes);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                const int handle = platform::FileOpenRead("BIG.BIN");
                std::string got(bytes.size(), '\0');
                // The 65536 bytes take 66 reads, the last of 536 bytes. Each must go on where this
                // handle's previous read stopped, whatever the other threads are reading.
                for (size_t done = 0; done < got.size(); done += 1000)
                    platform::FileReadBytes(got.data() + done, std::min<int64_t>(1000, got.size() - done), handle);
                if (handle == 0 || got != bytes) ++mismatches;
                platform::FileCloseRead(handle);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(AsyncSwitch, IsStored) {
    platform::SetAsyncLoading(1);
    EXPECT_EQ(platform::GetAsyncLoading(), 1);
    platform::SetAsyncLoading(0);
    EXPECT_EQ(platform::GetAsyncLoading(), 0);
}

// A stand-in archive reader that serves one file, "IN/ARCHIVE.TXT", and
// records which operations it was asked for.
struct FakeReader {
    // The operations are plain function pointers that carry no object, so the log and the position
    // are static. The log is not emptied by open; a test clears it first.
    static inline std::vector<std::string> calls;
    static inline int64_t position = 0;
    // As an int this is negative, so a caller that tests for handle > 0 would take it for a
    // failure; the reader reports failure with 0.
    static constexpr int fakeHandle = static_cast<int>(0xF0000001u);
    static constexpr const char* contents = "archived";

    static int open(const char* path, int, int) {
        calls.push_back(std::string("open ") + path);
        position = 0;
        return std::strcmp(path, "in/archive.txt") == 0 ? fakeHandle : 0;
    }
    static int close(int) {
        calls.push_back("close");
        return 0;
    }
    static int64_t tell(int) { return position; }
    // Origin 2 counts from the 8 bytes of contents, 1 from the current position, anything else
    // from the start. Neither this nor tell is logged, so the expected call list does not depend
    // on them.
    static int seek(int, int64_t offset, int origin) {
        position = (origin == 2 ? 8 : origin == 1 ? position : 0) + offset;
        return 0;
    }
    static int64_t read(void* buffer, int64_t size, int64_t count, int) {
        calls.push_back("read");
        // Cuts the request to what is left: at position 6, a read of 1 x 8 copies 2 bytes. The
        // result counts whole items, as fread does, so size must not be 0.
        const int64_t n = std::min<int64_t>(size * count, 8 - position);
        std::memcpy(buffer, contents + position, static_cast<size_t>(n));
        position += n;
        return n / size;
    }
    static int eof(int) { return 0; }
    static int idle(int) { return 1; }
    static int inArchive(int) { return 1; }
    static int setDir(const char*) { return 0; }
    static int getDir(char*) { return 0; }
    static int getDirSized(char*, size_t) { return 0; }
    static int findFirst(const char* pattern, platform::FindEntry* entry) {
        calls.push_back(std::string("find ") + pattern);
        std::strcpy(entry->name, "ARCHIVE.TXT");
        return 77;
    }
    static int findNext(int, platform::FindEntry*) { return -1; }
    static int findClose(int) {
        calls.push_back("findClose");
        return 0;
    }
};

constexpr platform::ArchiveFileOps fakeOps = {
    FakeReader::open,        FakeReader::close,     FakeReader::tell,      FakeReader::seek,      FakeReader::read,
    FakeReader::eof,         FakeReader::idle,      FakeReader::inArchive, FakeReader::setDir,    FakeReader::getDir,
    FakeReader::getDirSized, FakeReader::findFirst, FakeReader::findNext,  FakeReader::findClose,
};

TEST_F(FileReads, WithArchivesOnEveryOpenGoesThroughTheReader) {
    // This file does exist on disk, so the 0 from opening it further down shows that the plain
    // layer is not tried as a fallback.
    makeFile("loose.txt", "loose");
    FakeReader::calls.clear();
    platform::SetArchiveFileOps(&fakeOps);
    platform::SetUseArchives(1);

    EXPECT_EQ(platform::FileSizeByPath("in/archive.txt"), 8);
    const int handle = platform::FileOpenRead("in/archive.txt");
    EXPECT_EQ(handle, FakeReader::fakeHandle);
    char buffer[8];
    EXPECT_EQ(platform::FileReadBytes(buffer, 8, handle), 8);
    EXPECT_EQ(platform::FileCloseRead(handle), 0);
    EXPECT_EQ(platform::FileOpenRead("loose.txt"), 0);  // the reader decides about loose files
    platform::FindEntry entry;
    EXPECT_EQ(platform::FileFindFirst("in/*.txt", &entry), 77);
    EXPECT_STREQ(entry.name, "ARCHIVE.TXT");
    EXPECT_EQ(platform::FileFindClose(77), 0);
    const std::vector<std::string> expected = {
        "open in/archive.txt", "close",    "open in/archive.txt", "read", "close", "open loose.txt",
        "find in/*.txt",       "findClose"};
    EXPECT_EQ(FakeReader::calls, expected);

    // Switched off, or with no reader registered, the plain layer answers.
    platform::SetUseArchives(0);
    EXPECT_EQ(platform::FileSizeByPath("loose.txt"), 5);
    platform::SetUseArchives(1);
    platform::SetArchiveFileOps(nullptr);
    EXPECT_EQ(platform::FileSizeByPath("loose.txt"), 5);
    platform::SetUseArchives(0);
}

TEST(ArchiveSettings, AreStoredAsGiven) {
    EXPECT_FALSE(platform::GetArchiveKey().has_value());
    platform::SetArchiveFileExtension("dat");
    platform::SetArchiveKey("abcdefg");
    EXPECT_EQ(platform::GetArchiveFileExtension(), "dat");
    EXPECT_EQ(platform::GetArchiveKey(), "abcdefg");
    // Null removes the key instead of storing an empty one, so the getter goes back to having no
    // value.
    platform::SetArchiveKey(nullptr);
    EXPECT_FALSE(platform::GetArchiveKey().has_value());
}

}  // namespace
