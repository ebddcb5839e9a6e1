/*
 * Checks the calls that create, replace, move and delete files, on a real temporary folder that
 * stands for the game folder. Most tests follow one pattern: make files directly, call the
 * platform function, then look at the disk with the standard library, so that a wrong result is
 * not hidden by the layer under test. Two rules run through them: a call that fails leaves the old
 * files as they were, and names are matched without regard to case, with either separator. Write
 * failures are injected or forced by a process limit, and both have to be undone before later
 * writes can succeed.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "files_folder.h"
#include "platform/file.h"
#include "platform/testing_files.h"

namespace {

namespace fs = platform::fs;
using FileWrites = TempWorkingFolder;

std::vector<std::string> namesIn(const char* folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to compare equal to a
    // written-out list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileWrites, WriteCreatesOrReplacesWithMode0644AndLeavesNoTemporary) {
    std::filesystem::create_directory("save");
    ASSERT_TRUE(fs::WriteFileCreateAlways("save\\00.png", "first", 5));
    ASSERT_TRUE(fs::WriteFileCreateAlways("save/00.png", "second!", 7));
    EXPECT_EQ(readWhole("save/00.png"), "second!");
    struct stat info;
    ASSERT_EQ(stat("save/00.png", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // Listing the whole folder would show a temporary file left behind under any name.
    EXPECT_EQ(namesIn("save"), std::vector<std::string>{"00.png"});

    ASSERT_TRUE(fs::WriteFileCreateAlways("empty.dat", nullptr, 0));
    EXPECT_EQ(readWhole("empty.dat"), "");
}

TEST_F(FileWrites, FailedWriteLeavesTheOldFileIntact) {
    makeFile("save/suspend.png", "the old save");
    // The failure stays armed for both writes below: the first has an old file to keep, the second
    // must not leave a new one.
    platform::testing::FailWritesAfter(3);
    EXPECT_FALSE(fs::WriteFileCreateAlways("save/suspend.png", "a much longer new save", 22));
    EXPECT_FALSE(fs::WriteFileCreateAlways("save/new.png", "abcdef", 6));
    platform::testing::ClearWriteFailure();
    EXPECT_EQ(readWhole("save/suspend.png"), "the old save");
    EXPECT_EQ(namesIn("save"), std::vector<std::string>{"suspend.png"});
    EXPECT_TRUE(fs::WriteFileCreateAlways("save/new.png", "abcdef", 6));
}

// A write that fails says why: a full disk, the process's file-size limit
// (with SIGXFSZ ignored the write fails with EFBIG instead of ending the
// process), or anything else. The old file stays and no temporary is left.
TEST_F(FileWrites, AFailedWriteSaysWhy) {
    makeFile("save/00.png", "the old save");
    const std::string bigger(4096, 'x');

    platform::testing::FailWritesAfter(3);
    EXPECT_FALSE(fs::WriteFileCreateAlways("save/00.png", bigger.data(), bigger.size()));
    EXPECT_EQ(fs::LastWriteFailure(), fs::WriteFailure::DiskFull);
    platform::testing::ClearWriteFailure();

    {
        struct sigaction ignore {
        }, previousAction{};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
        rlimit previousLimit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
        // Just the soft limit is lowered, to 1024 bytes. Keeping rlim_max lets an unprivileged
        // process raise it again afterwards. The 4096 bytes to write are above the limit.
        rlimit small{1024, previousLimit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool wrote = fs::WriteFileCreateAlways("save/00.png", bigger.data(), bigger.size());
        // The result and the reason are held in locals and checked after the limit and the signal
        // action are back, so a failure report is not itself written under the 1024-byte limit.
        const fs::WriteFailure failure = fs::LastWriteFailure();
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        sigaction(SIGXFSZ, &previousAction, nullptr);
        EXPECT_FALSE(wrote);
        EXPECT_EQ(failure, fs::WriteFailure::FileTooLarge);
    }

    EXPECT_FALSE(fs::WriteFileCreateAlways("nofolder/00.png", "x", 1));
    EXPECT_EQ(fs::LastWriteFailure(), fs::WriteFailure::Other);
    EXPECT_EQ(readWhole("save/00.png"), "the old save");
    EXPECT_EQ(namesIn("save"), std::vector<std::string>{"00.png"});
    EXPECT_TRUE(fs::WriteFileCreateAlways("save/00.png", bigger.data(), bigger.size()));
    // A write that succeeds resets the reason, which was still Other from the missing folder
    // above.
    EXPECT_EQ(fs::LastWriteFailure(), fs::WriteFailure::None);
}

// A move gives the file its new name whole, the same file on the disk,
// replacing a file of that name; a folder in the way, a missing file or a
// folder to move leaves everything as it was.
TEST_F(FileWrites, AMoveRenamesTheFileWholeOrLeavesItWhereItWas) {
    makeFile("save/suspend.png", "the damaged save");
    struct stat before {};
    ASSERT_EQ(stat("save/suspend.png", &before), 0);
    ASSERT_EQ(platform::FileSizeByPath("save/suspend_damaged.png"), -1);
    EXPECT_TRUE(fs::RenameFile("save\\suspend.png", "save/suspend_damaged.png"));
    EXPECT_EQ(namesIn("save"), std::vector<std::string>{"suspend_damaged.png"});
    struct stat after {};
    ASSERT_EQ(stat("save/suspend_damaged.png", &after), 0);
    // Equal inode numbers show that the file itself was renamed; a copy made beside the old file
    // would have another one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(platform::FileSizeByPath("save/suspend_damaged.png"), 16);
    EXPECT_EQ(platform::FileSizeByPath("save/suspend.png"), -1);

    makeFile("save/suspend.png", "another");
    EXPECT_TRUE(fs::RenameFile("save/suspend.png", "save/suspend_damaged.png"));
    EXPECT_EQ(readWhole("save/suspend_damaged.png"), "another");

    makeFile("save/suspend.png", "kept");
    std::filesystem::remove("save/suspend_damaged.png");
    std::filesystem::create_directories("save/suspend_damaged.png/inside");
    EXPECT_FALSE(fs::RenameFile("save/suspend.png", "save/suspend_damaged.png"));
    EXPECT_EQ(readWhole("save/suspend.png"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory("save/suspend_damaged.png/inside"));
    EXPECT_FALSE(fs::RenameFile("save/missing.png", "save/other.png"));
    // The system's rename could move a folder, so this refusal is a rule of RenameFile itself.
    EXPECT_FALSE(fs::RenameFile("save/suspend_damaged.png", "save/moved"));
    EXPECT_TRUE(std::filesystem::is_directory("save/suspend_damaged.png/inside"));
    EXPECT_FALSE(fs::RenameFile(nullptr, "save/x.png"));
    EXPECT_FALSE(fs::RenameFile("save/suspend.png", nullptr));
    EXPECT_EQ(readWhole("save/suspend.png"), "kept");
}

// Every call that creates, writes or deletes refuses names that leave the
// game folder: absolute paths and ".." components, with either separator and
// after Shift-JIS trail bytes (0x5C inside a double-byte character is not a
// separator, but a real one after it is). Reads refuse the ".." that climbs
// out.
TEST_F(FileWrites, NothingOutsideTheGameFolderIsCreatedWrittenOrDeleted) {
    std::filesystem::create_directory("data");
    // The victim sits beside the temporary folder and starts with its name, so different folders
    // do not share one. Being outside the folder, it has to be removed by the test.
    const std::filesystem::path victim = folder_.parent_path() / (folder_.filename().string() + "-victim.txt");
    const std::string victimName = victim.filename().string();
    const std::string absolute = victim.string();
    const std::string up = "../" + victimName;
    // The first ".." undoes "data" and the second steps out of the game folder, so a check of the
    // leading component alone would let this name through.
    const std::string upBackslash = "data\\..\\..\\" + victimName;
    const std::string upAfterTrail = "\x83\x5C\\..\\..\\" + victimName;  // "ソ\..\..\name"
    const std::vector<std::string> outside = {absolute, up, upBackslash, upAfterTrail, "data/../../" + victimName};

    for (const std::string& path : outside) {
        makeFile(absolute, "keep");
        EXPECT_FALSE(fs::DeleteFile(path.c_str())) << path;
        EXPECT_FALSE(fs::WriteFileCreateAlways(path.c_str(), "x", 1)) << path;
        // "wb" and "w" would empty the file, "ab" would add to it, and "r+b" would open the
        // existing file for changes, so all of these need refusing.
        for (const char* mode : {"wb", "ab", "r+b", "w"}) {
            FILE* file = platform::OpenStdio(path.c_str(), mode);
            EXPECT_EQ(file, nullptr) << path << " " << mode;
            if (file) std::fclose(file);
        }
        makeFile("data/inside.txt", "in");
        EXPECT_FALSE(fs::RenameFile(path.c_str(), "data/moved.txt")) << path;
        EXPECT_FALSE(fs::RenameFile("data/inside.txt", path.c_str())) << path;
        EXPECT_EQ(readWhole("data/inside.txt"), "in") << path;
        EXPECT_EQ(readWhole(absolute), "keep") << path;
        // The victim has to go before MakeDirectory, which also fails when the name is taken; with
        // it in place the refusal would prove nothing about the path. The next pass makes it
        // again.
        std::filesystem::remove(victim);
        EXPECT_FALSE(fs::MakeDirectory(path.c_str())) << path;
        EXPECT_FALSE(std::filesystem::exists(victim)) << path;
    }
    for (const char* path : {"", "data/"}) EXPECT_FALSE(fs::WriteFileCreateAlways(path, "x", 1)) << path;
    EXPECT_FALSE(fs::WriteFileCreateAlways(nullptr, "x", 1));
    EXPECT_FALSE(fs::DeleteFile(nullptr));
    EXPECT_FALSE(fs::MakeDirectory(nullptr));

    // Reads refuse the names that climb out of the game folder as well (data
    // and saves name files below a folder of the game); an absolute path,
    // which only the program's own command line gives, still reads, and so
    // does a ".." that stays inside.
    makeFile(absolute, "keep");
    makeFile("data/inside.txt", "in");
    makeFile("data/sub/other.txt", "x");
    // The absolute path is left out of this list because reading one is allowed, as the size of 4
    // for "keep" shows below.
    for (const std::string& path : {up, upBackslash, upAfterTrail, "data/../../" + victimName}) {
        FILE* read = platform::OpenStdio(path.c_str(), "rb");
        EXPECT_EQ(read, nullptr) << path;
        if (read) std::fclose(read);
        EXPECT_EQ(platform::FileSizeByPath(path.c_str()), -1) << path;
        EXPECT_EQ(platform::FileOpenRead(path.c_str()), 0) << path;
    }
    EXPECT_EQ(platform::FileSizeByPath(absolute.c_str()), 4);
    EXPECT_EQ(platform::FileSizeByPath("data/../data/inside.txt"), 2);
    FILE* read = platform::OpenStdio(absolute.c_str(), "rb");
    EXPECT_NE(read, nullptr);
    if (read) std::fclose(read);
    const int inside = platform::FileOpenRead("data\\sub\\..\\inside.txt");
    EXPECT_NE(inside, 0);
    if (inside) platform::FileCloseRead(inside);
    std::filesystem::remove(victim);
    EXPECT_TRUE(fs::WriteFileCreateAlways("data/..name.txt", "x", 1));  // only ".." itself is a step up
    // The bytes 83 5C 2E 2E are one character and two dots. Taking 5C for a separator would leave
    // ".." as the last component and refuse the name.
    EXPECT_TRUE(fs::MakeDirectory("\x83\x5C.."));                       // the folder "ソ.."
    // On disk the name is UTF-8: E3 82 BD is the character passed above as Shift-JIS 83 5C.
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "\xE3\x82\xBD.."));
    // A trailing separator is accepted for a folder, while "data/" is refused above as the name of
    // a file.
    EXPECT_TRUE(fs::MakeDirectory("data/saves/"));
    EXPECT_TRUE(fs::DeleteFile("data\\..name.txt"));
}

TEST_F(FileWrites, WritesFollowExistingNamesWithoutCase) {
    makeFile("Save/Default/01.PNG", "old");
    ASSERT_TRUE(fs::WriteFileCreateAlways("save/default/01.png", "new", 3));
    EXPECT_EQ(readWhole("Save/Default/01.PNG"), "new");
    // The existing folders are found without case, but a new file gets its name as given, so
    // "02.png" stands next to "01.PNG".
    ASSERT_TRUE(fs::WriteFileCreateAlways("SAVE/DEFAULT/02.png", "two", 3));
    EXPECT_EQ(namesIn("Save/Default"), (std::vector<std::string>{"01.PNG", "02.png"}));
}

TEST_F(FileWrites, FoldersAndDeletion) {
    EXPECT_TRUE(fs::MakeDirectory("save"));
    EXPECT_FALSE(fs::MakeDirectory("SAVE"));  // already there
    EXPECT_TRUE(fs::MakeDirectory("Save\\__turnsave"));
    EXPECT_TRUE(fs::IsDirectory("save/__TURNSAVE"));
    EXPECT_FALSE(fs::IsDirectory("save/missing"));
    // A missing parent is not created on the way to the last component.
    EXPECT_FALSE(fs::MakeDirectory("missing/child"));

    makeFile("save/__turnsave/00.png", "x");
    EXPECT_FALSE(fs::IsDirectory("save/__turnsave/00.png"));
    EXPECT_TRUE(fs::DeleteFile("SAVE/__turnsave/00.PNG"));
    EXPECT_FALSE(std::filesystem::exists("save/__turnsave/00.png"));
    // Deleting a file that is already gone reports false, not success.
    EXPECT_FALSE(fs::DeleteFile("save/__turnsave/00.png"));
}

TEST_F(FileWrites, OpenStdioWritesLooseFilesAndSeesThemAtOnce) {
    std::filesystem::create_directory("Logs");
    FILE* out = platform::OpenStdio("logs\\debug.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("hello", out);
    // The text may stay in the stdio buffer until the file is closed, so the checks on its content
    // and size come after this.
    std::fclose(out);
    EXPECT_EQ(readWhole("Logs/debug.txt"), "hello");
    EXPECT_EQ(platform::FileSizeByPath("LOGS/DEBUG.TXT"), 5);
    EXPECT_EQ(platform::OpenStdio("logs/missing.txt", "rb"), nullptr);
}

}  // namespace
