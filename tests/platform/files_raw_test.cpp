#include <algorithm>
#include <cstdint>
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

// Characters past one byte in every code: the bytes written, their count with
// and without a buffer, and the same character read back from them.
TEST(CharCodes, WideCharactersWriteAndReadBackByteByByte) {
    struct Case {
        int code;
        uint32_t character;
        std::string bytes;
    } cases[] = {
        {932, 0x835C, "\x83\x5C"},
        {932, 0xF040, "\xF0\x40"},  // the user-defined area
        {932, 0xB1, "\xB1"},        // a half-width kana is one byte
        {936, 0xB0A1, "\xB0\xA1"},
        {65001, 0xE9, "\xC3\xA9"},
        {65001, 0x30BD, "\xE3\x82\xBD"},
        {65001, 0xFFFF, "\xEF\xBF\xBF"},
        {65001, 0x1F600, "\xF0\x9F\x98\x80"},
        {1200, 0x30BD, "\xBD\x30"},
        {1200, 0x1F600, std::string("\x3D\xD8\x00\xDE", 4)},
        {1201, 0x1F600, std::string("\xD8\x3D\xDE\x00", 4)},
        {1201, 0x10FFFF, "\xDB\xFF\xDF\xFF"},
        {32767, 0x01020304, "\x01\x02\x03\x04"},
    };
    for (const Case& c : cases) {
        char out[4] = {};
        const int length = platform::CodePutChar(c.character, c.code, out);
        EXPECT_EQ(std::string(out, size_t(std::max(length, 0))), c.bytes) << c.code << " " << std::hex << c.character;
        EXPECT_EQ(platform::CodePutChar(c.character, c.code, nullptr), int(c.bytes.size())) << c.code;
        int bytes = -1;
        EXPECT_EQ(platform::CodeGetChar((c.bytes + std::string(4, '\0')).c_str(), c.code, &bytes), c.character)
            << c.code;
        EXPECT_EQ(bytes, int(c.bytes.size())) << c.code << " " << std::hex << c.character;
    }
}

// Broken or cut sequences are read one byte (or one unit) at a time and never
// past the terminator; upper-casing steps over them the same way.
TEST(CharCodes, BrokenSequencesStepOneUnitAndStopAtTheEnd) {
    struct Case {
        int code;
        std::string text;
        uint32_t character;
        int bytes;
    } cases[] = {
        {65001, "\xE3\x82\x41", 0xE3, 1},                       // a lead whose third byte is ASCII
        {65001, "\xE3\x82", 0xE3, 1},                           // cut by the terminator
        {65001, "\x80z", 0x80, 1},                              // a lone continuation byte
        {65001, "\xF0\x9F\x98", 0xF0, 1},                       // four-byte lead cut short
        {932, "\x83", 0x83, 1},                                 // a lead byte at the end
        {949, "\xB0", 0xB0, 1},                                 // the same in another double-byte code
        {1200, std::string("\x3D\xD8\x41\x00", 4), 0xD83D, 2},  // a high surrogate without its pair
        {1201, std::string("\xDE\x00\x00\x41", 4), 0xDE00, 2},  // a low surrogate alone
    };
    for (const Case& c : cases) {
        const std::string text = c.text + std::string(4, '\0');
        int bytes = -1;
        EXPECT_EQ(platform::CodeGetChar(text.c_str(), c.code, &bytes), c.character) << c.code;
        EXPECT_EQ(bytes, c.bytes) << c.code;
    }
    std::string upper = std::string("a\xE3z\xC3") + std::string(4, '\0');
    platform::CodeStrUpper(upper.data(), 65001);
    EXPECT_EQ(upper.substr(0, 4), "A\xE3Z\xC3");
    EXPECT_EQ(platform::CodeGetChar(nullptr, 932, nullptr), 0u);
}

// Half-width kana and the user-defined area convert to their Unicode places
// and back; a character with no place in the target code does not convert.
TEST(CharCodes, KanaAndUserDefinedCharactersConvertBothWays) {
    struct Case {
        std::string sjis, utf8;
    } cases[] = {
        {"\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},  // half-width A and the semi-voiced mark
        {"\xF0\x40", "\xEE\x80\x80"},              // the first user-defined character
        {"\x87\x40", "\xE2\x91\xA0"},              // a circled one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ConvertCharCode(c.sjis, 932, 65001), c.utf8);
        EXPECT_EQ(platform::ConvertCharCode(c.utf8, 65001, 932), c.sjis);
    }
    EXPECT_FALSE(platform::ConvertCharCode("\xF0\x9F\x98\x80", 65001, 932).has_value());
    EXPECT_EQ(platform::ConvertCharCode("\xB1", 932, 12345), "\xB1");  // an unknown code is 932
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
