#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files_folder.h"
#include "platform/file.h"
#include "platform/testing_files.h"

namespace {

using platform::FileCloseRead;
using platform::FileOpenRead;
using platform::FileReadBytes;
using platform::FileSizeByPath;
using platform::OpenStdio;
namespace fs = platform::fs;
using FilePaths = TempWorkingFolder;

std::string readThroughKit(const char* path) {
    const int handle = FileOpenRead(path);
    if (handle == 0) return "<no open>";
    std::string bytes(256, '\0');
    const int64_t got = FileReadBytes(bytes.data(), static_cast<int64_t>(bytes.size()), handle);
    FileCloseRead(handle);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

TEST_F(FilePaths, MixedCaseAndBackslashesFindTheLowerCaseFile) {
    makeFile("data/db/item.csv", "no,name\n");
    EXPECT_EQ(FileSizeByPath("DATA\\Db\\Item.CSV"), 8);
    EXPECT_EQ(readThroughKit("DATA\\Db\\Item.CSV"), "no,name\n");
    FILE* stream = OpenStdio("Data/DB\\ITEM.csv", "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
}

TEST_F(FilePaths, ExactNameWinsElseFirstInByteOrder) {
    makeFile("dir/a.txt", "lower");
    makeFile("dir/A.txt", "upper");
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"dir/a.txt", "lower"},
        {"dir/A.txt", "upper"},
        {"DIR/a.TXT", "upper"},  // no exact match: "A.txt" sorts before "a.txt"
        {"Dir\\A.TXT", "upper"},
    };
    for (const Case& c : cases) EXPECT_EQ(readThroughKit(c.path), c.expected) << c.path;
}

TEST_F(FilePaths, TrailByte5CIsNotASeparator) {
    // "ソ" is 83 5C in Shift-JIS: the folder must not be split after its first byte.
    makeFile("ソ/x.txt", "so");
    EXPECT_EQ(readThroughKit("\x83\x5C\\x.txt"), "so");
    EXPECT_EQ(readThroughKit("\x83\x5C/X.TXT"), "so");
}

TEST_F(FilePaths, MissingFilesAndFoldersFail) {
    makeFile("data/a.txt", "a");
    for (const char* path : {"data/missing.txt", "nofolder/a.txt", "data", "", "data/a.txt/x"}) {
        EXPECT_EQ(FileOpenRead(path), 0) << path;
        EXPECT_EQ(FileSizeByPath(path), -1) << path;
    }
    EXPECT_EQ(FileOpenRead(nullptr), 0);
    EXPECT_EQ(FileSizeByPath(nullptr), -1);
}

TEST_F(FilePaths, BytesThatAreNotShiftJisFailWithAWarning) {
    platform::testing::ClearKitLog();
    EXPECT_EQ(FileSizeByPath("data/\x81"), -1);  // a lead byte with no trail byte
    const auto log = platform::testing::KitLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("[Warn]"), std::string::npos);
}

// Gives a folder a fixed, old change time, so its listing is kept in the cache
// and only our own invalidation (or a new time) makes it listed again.
void setFolderTime(const char* path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST_F(FilePaths, CachedListingsFollowOurWritesAndOutsideChanges) {
    constexpr time_t oldTime = 1000000000;
    makeFile("save/old.png", "old");
    setFolderTime("save", oldTime);
    EXPECT_EQ(FileSizeByPath("SAVE/NEW.PNG"), -1);  // lists "save" into the cache

    ASSERT_TRUE(fs::WriteFileCreateAlways("save/new.png", "new!", 4));
    setFolderTime("save", oldTime);
    EXPECT_EQ(FileSizeByPath("SAVE/NEW.PNG"), 4);

    ASSERT_TRUE(fs::DeleteFile("SAVE/NEW.PNG"));
    setFolderTime("save", oldTime);
    EXPECT_EQ(FileSizeByPath("SAVE/NEW.PNG"), -1);

    ASSERT_TRUE(fs::MakeDirectory("save/Turn"));
    setFolderTime("save", oldTime);
    EXPECT_TRUE(fs::IsDirectory("SAVE/TURN"));

    // Another program adds a file: the folder's time changes, so it is listed again.
    makeFile("save/other.png", "xy");
    setFolderTime("save", oldTime + 1);
    EXPECT_EQ(FileSizeByPath("SAVE/OTHER.PNG"), 2);
}

}  // namespace
