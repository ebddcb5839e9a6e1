/*
 * Checks the Shift-JIS helpers: telling lead bytes, turning backslashes in paths into slashes, and
 * converting to and from UTF-8. The cases lean on characters whose second byte is also an ASCII
 * sign, such as 0x5C, the backslash, because code that looks at single bytes would damage them.
 */
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(NormalisePath, BackslashesBecomeSlashesOutsideDoubleByteCharacters) {
    // In the fourth case the bytes after "a" are 5C 83 5C 5C 95 5C: the first and third 5C stand
    // alone and become slashes, the other two are trail bytes and stay.
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"data\\db\\item.csv", "data/db/item.csv"},
        {"ss\\%03d.png", "ss/%03d.png"},
        {"\x83\x5C\\a.txt", "\x83\x5C/a.txt"},  // "ソ" ends in 0x5C
        {"a\\\x83\x5C\\\x95\x5C", "a/\x83\x5C/\x95\x5C"},
        {"\xB1\\x", "\xB1/x"},  // half-width katakana is one byte
        {"\x83", "\x83"},       // a lead byte at the very end
        {"already/fine", "already/fine"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::NormalisePath(c.input), c.expected) << c.input;
}

TEST(Sjis, LeadBytes) {
    for (int byte : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(platform::IsLeadByte(byte)) << byte;
    // The neighbours of both lead ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
    for (int byte : {0x00, 0x5C, 0x80, 0xA0, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(platform::IsLeadByte(byte)) << byte;
}

TEST(Sjis, ConvertsBothWaysAndRefusesWhatDoesNotConvert) {
    // The trail bytes 0x7B and 0x7D are also "{" and "}".
    const std::string sjis = "\x83\x7B{}\x83\x7D";  // "ボ{}マ"
    EXPECT_EQ(platform::ToUtf8(sjis), "ボ{}マ");
    EXPECT_EQ(platform::FromUtf8("ボ{}マ"), sjis);
    EXPECT_EQ(platform::ToUtf8("\x83\x5C"), "ソ");
    EXPECT_EQ(platform::ToUtf8("plain ascii"), "plain ascii");
    EXPECT_EQ(platform::ToUtf8(""), "");
    EXPECT_FALSE(platform::ToUtf8("ab\x81").has_value());              // lead byte without trail
    EXPECT_FALSE(platform::FromUtf8("\xF0\x9F\x98\x80").has_value());  // no Shift-JIS form
    EXPECT_FALSE(platform::FromUtf8("\xE3\x82").has_value());          // broken UTF-8
}

TEST(Sjis, ConvertersAreSafeOnManyThreads) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 500; ++i) {
                // An empty optional differs from the text, so a failed conversion counts as wrong
                // too.
                if (platform::ToUtf8("\x83\x7B\x83\x7D") != "ボマ") ++wrong;
                if (platform::FromUtf8("ソ") != "\x83\x5C") ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
