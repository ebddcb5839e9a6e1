#include <cstdlib>
#include <ctime>
#include <string>

#include "files_folder.h"
#include "platform/rawfile.h"

namespace {

using RawFiles = TempWorkingFolder;

TEST_F(RawFiles, FullPathsFoldDotsAndUseSlashes) {
    const std::string here = platform::GetCurrentDir();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(platform::MakeFullPath("data\\chara\\a.png"), here + "/data/chara/a.png");
    EXPECT_EQ(platform::MakeFullPath("./data/../data//x"), here + "/data/x");
    EXPECT_EQ(platform::MakeFullPath("/abs/./b/../c"), "/abs/c");
    EXPECT_EQ(platform::MakeFullPath("/.."), "/");
}

TEST_F(RawFiles, UpperCaseProbesFindLowerCaseFilesAndFolders) {
    makeFile("data/chara/a.png", "png!");
    const std::string probe = platform::MakeFullPath("data/chara/a.png");
    std::string upper = probe;
    platform::CodeStrUpper(upper.data(), 932);
    const int handle = platform::RawFileOpen(upper.c_str(), 0, 1);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(platform::RawFileSize(handle), 4);
    EXPECT_EQ(platform::RawFileIsIdle(handle), 1);
    EXPECT_EQ(platform::RawFileClose(handle), 0);
    EXPECT_EQ(platform::RawFileIsIdle(handle), -1);
    EXPECT_EQ(platform::RawFileOpen((upper.substr(0, upper.rfind('/')) + ".DAT").c_str(), 0, 0), 0);

    platform::FindEntry entry;
    const int search = platform::RawFindFirst("DATA/*", &entry);
    ASSERT_NE(search, -1);
    EXPECT_STREQ(entry.name, ".");
    platform::RawFindClose(search);
}

TEST_F(RawFiles, CurrentFolderChangesWhatRelativePathsMean) {
    makeFile("data/x.txt", "x");
    const std::string before = platform::GetCurrentDir();
    ASSERT_EQ(platform::SetCurrentDir("DATA"), 0);
    EXPECT_EQ(platform::GetCurrentDir(), before + "/data");
    const int handle = platform::RawFileOpen("X.TXT", 0, 0);
    EXPECT_GT(handle, 0);
    platform::RawFileClose(handle);
    char small[4];
    EXPECT_EQ(platform::GetCurrentDir(small, sizeof small), -1);
    EXPECT_EQ(platform::SetCurrentDir("missing"), -1);
}

TEST(CharCodes, UpperCaseSkipsMultiByteCharacters) {
    struct Case {
        int code;
        std::string text, expected;
    } cases[] = {
        {932, "data/\x83\x61x.png", "DATA/\x83\x61X.PNG"},  // 0x61 is a trail byte here
        {936,
         "a\x81\x61"
         "b",
         "A\x81\x61"
         "B"},
        {65001, "a\xE3\x82\xBDz", "A\xE3\x82\xBDZ"},
        {1252, "ab\xE9", "AB\xE9"},
        {1200, std::string("a\0\x61\x30", 4), std::string("A\0\x61\x30", 4)},
        {1201, std::string("\0a\x30\x61", 4), std::string("\0A\x30\x61", 4)},
    };
    for (Case& c : cases) {
        std::string text = c.text + std::string(4, '\0');
        platform::CodeStrUpper(text.data(), c.code);
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.code;
    }
}

TEST(CharCodes, CharactersAndConversions) {
    int bytes = -1;
    EXPECT_EQ(platform::CodeGetChar("\x83\x5Cx", 932, &bytes), 0x835Cu);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(platform::CodeGetChar("", 932, &bytes), 0u);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(platform::CodeGetChar("\xE3\x82\xBD", 65001, &bytes), 0x30BDu);
    EXPECT_EQ(bytes, 3);
    EXPECT_EQ(platform::CodeGetChar("\x3D\xD8\x00\xDE", 1200, &bytes), 0x1F600u);  // surrogate pair
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(platform::CodeGetChar("\x83\x5C", 32764, &bytes), 0x83u);  // one-byte code
    EXPECT_EQ(bytes, 1);
    EXPECT_EQ(platform::CodeGetChar("\x01\x02\x03\x04", 32766, &bytes), 0x04030201u);
    EXPECT_EQ(bytes, 4);

    char out[4];
    for (int code : {932, 1200, 1201, 65001, 32767}) {
        const int length = platform::CodePutChar(0x41, code, out);
        EXPECT_EQ(platform::CodePutChar(0x41, code, nullptr), length);
        EXPECT_EQ(platform::CodeGetChar((std::string(out, length) + std::string(4, '\0')).c_str(), code, &bytes),
                  0x41u);
        EXPECT_EQ(bytes, length) << code;
    }

    EXPECT_EQ(platform::ConvertCharCode("\x83\x5C", 932, 65001), "ソ");
    EXPECT_EQ(platform::ConvertCharCode("\x83\x5C", 932, 1200), std::string("\xBD\x30", 2));
    EXPECT_EQ(platform::ConvertCharCode("\x83\x5C", 932, 32766), "\x83\x5C");  // passes through
    EXPECT_FALSE(platform::ConvertCharCode("\x81", 932, 65001).has_value());
}

TEST(FileTimes, BecomeLocalDates) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2001-09-09 01:46:40 UTC
    const uint64_t fileTime = (1000000000ULL + 11644473600ULL) * 10000000ULL;
    const platform::DateRecord date = platform::FileTimeToDateRecord(fileTime);
    EXPECT_EQ(date.year, 2001);
    EXPECT_EQ(date.month, 9);
    EXPECT_EQ(date.day, 9);
    EXPECT_EQ(date.hour, 1);
    EXPECT_EQ(date.min, 46);
    EXPECT_EQ(date.sec, 40);
}

}  // namespace
