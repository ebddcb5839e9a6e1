// The script byte string: search, substring, ordering, the absent string.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "script/values/string.h"

namespace PSL {
namespace {

using string = variable::string;

// An absent string comes out as "<absent>", so an expectation can tell it from a present string of
// length zero, which comes out as "". The copy goes by length, not by a terminator.
std::string bytes(const string& s) { return s.absent() ? "<absent>" : std::string(s.data(), s.length()); }

// The result counts from the start of the haystack, not from the start argument: searching
// "abcabc" for "bc" from 2 gives 4. An empty needle is not found, unlike with std::string::find,
// and a start at or past the end gives -1.
TEST(ScriptString, Find) {
    struct {
        const char* haystack;
        const char* needle;
        int start;
        int expected;
    } const cases[] = {
        {"abc", "c", 0, 2},     {"hello world", "world", 0, 6},
        {"aab", "ab", 0, 1},    {"abcabc", "bc", 2, 4},
        {"abc", "", 0, -1},     {"", "a", 0, -1},
        {"abc", "abcd", 0, -1}, {"abc", "a", 1, -1},
        {"abc", "c", 3, -1},    {"abc", "c", 100, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(string(c.haystack).find(string(c.needle), c.start), c.expected) << c.haystack << " / " << c.needle;
    }
}

TEST(ScriptString, Substring) {
    string text("abcdef");
    EXPECT_EQ(bytes(text.substr(2, 3)), "cde");
    EXPECT_EQ(bytes(text.substr(2, 0)), "cdef");
    EXPECT_EQ(bytes(text.substr(2, 100)), "cdef");
    // The second argument is a count, with 0 meaning the rest. In 32-bit unsigned arithmetic 2 +
    // UINT_MAX wraps to 1, so the count has to be clipped to the bytes left rather than added to
    // the start.
    EXPECT_EQ(bytes(text.substr(2, UINT_MAX)), "cdef");
    // A start equal to the length leaves nothing to return, and the result is absent rather than
    // empty.
    EXPECT_TRUE(string("abc").substr(3, 1).absent());
    EXPECT_TRUE(string().substr(0, 1).absent());
}

TEST(ScriptString, AbsentAndEmptyDiffer) {
    string absent;
    // The constructors below turn "", null and a zero limit into the absent string, so initHeader
    // is used here to get a string that is present but has no bytes.
    string empty = string::initHeader("");
    EXPECT_TRUE(string("").absent());
    EXPECT_TRUE(string(nullptr).absent());
    EXPECT_TRUE(string("abc", 0).absent());
    EXPECT_FALSE(empty.absent());
    EXPECT_FALSE(absent == empty);
    EXPECT_TRUE(absent == absent);
    EXPECT_TRUE(empty == empty);
    // Absent sorts strictly before empty, which keeps the ordering in step with the two being
    // unequal.
    EXPECT_TRUE(absent <= empty);
    EXPECT_FALSE(empty <= absent);
    EXPECT_TRUE(absent < empty);
    EXPECT_TRUE(absent == "");
    // The right side is itself absent, since it is built from "", so this compares empty with
    // absent.
    EXPECT_FALSE(empty == string(""));
}

TEST(ScriptString, OrderingBySignedBytes) {
    EXPECT_TRUE(string("ab") <= string("abc"));
    EXPECT_FALSE(string("abc") <= string("ab"));
    EXPECT_TRUE(string("abc") >= string("ab"));
    // As a signed byte 0x82 is -126, below 'a' at 97; compared unsigned it would be 130 and sort
    // after.
    EXPECT_TRUE(string("\x82\xa0") < string("a"));
    // Text order, not number order: '1' is below '9' and the first byte decides.
    EXPECT_TRUE(string("10") < string("9"));
    EXPECT_TRUE(string("same") <= string("same"));
    EXPECT_TRUE(string("same") >= string("same"));
    EXPECT_FALSE(string("same") < string("same"));
}

TEST(ScriptString, EqualityWithText) {
    string ab("ab");
    EXPECT_TRUE(ab == "ab");
    // A prefix is unequal from either side, so both the longer and the shorter text are tried.
    EXPECT_FALSE(ab == "abc");
    EXPECT_FALSE(ab == "a");
    EXPECT_TRUE(string("ab") == ab);
}

TEST(ScriptString, NumberTexts) {
    EXPECT_EQ(bytes(string::fromHex(0)), "0");
    EXPECT_EQ(bytes(string::fromHex(255)), "FF");
    EXPECT_EQ(bytes(string::fromHex(2147483648u)), "80000000");
    string decimal;
    decimal.setDecimal(-42);
    EXPECT_EQ(bytes(decimal), "-42");
    // INT_MIN has no positive counterpart in int, so its digits cannot come from plain negation.
    // The same string is reused to show that each call replaces the earlier text.
    decimal.setDecimal(INT_MIN);
    EXPECT_EQ(bytes(decimal), "-2147483648");
    decimal.setDecimal(0);
    EXPECT_EQ(bytes(decimal), "0");
}

TEST(ScriptString, LengthLimitedConstructorStopsAtNul) {
    EXPECT_EQ(bytes(string("abcdef", 3)), "abc");
    // The limit of 5 would allow all the bytes, but the NUL at index 2 ends the text first.
    EXPECT_EQ(bytes(string("ab\0cd", 5)), "ab");
}

// No byte is read when none may be: the text may end exactly where it points
// (a sanitizer build reports the read past the block).
TEST(ScriptString, LengthLimitedConstructorReadsNothingForZeroBytes) {
    // The array has no terminator, so with a limit of 3 the constructor must stop at the count
    // without looking for a NUL at index 3.
    const std::unique_ptr<char[]> block(new char[3]{'a', 'b', 'c'});
    EXPECT_TRUE(string(block.get() + 3, 0).absent());
    EXPECT_EQ(bytes(string(block.get(), 3)), "abc");
}

// Copies share a header; changing one copies first.
TEST(ScriptString, CopyOnWrite) {
    string original("abc");
    string copy = original;
    EXPECT_TRUE(original.shared());
    copy.append('d');
    EXPECT_EQ(bytes(original), "abc");
    EXPECT_EQ(bytes(copy), "abcd");
    // The append gave copy its own bytes, leaving original as the only holder again.
    EXPECT_FALSE(original.shared());

    string grown;
    for (char c : std::string("hello world, a longer text")) grown.append(c);
    EXPECT_EQ(bytes(grown), "hello world, a longer text");

    string joined = string("ab").concat(string("cd"));
    EXPECT_EQ(bytes(joined), "abcd");
    EXPECT_EQ(bytes(string().concat(original)), "abc");
    EXPECT_EQ(std::string(original.c_str()), "abc");
}

// Appending leaves every other holder of the old bytes as it was, whether the
// bytes were shared, absent or the appended text itself.
TEST(ScriptString, AppendTextCopiesOnlyWhatIsShared) {
    string text("ab");
    string before = text;
    text.appendText(string("cd"));
    EXPECT_EQ(bytes(before), "ab");
    EXPECT_EQ(bytes(text), "abcd");

    std::string expected = "abcd";
    const char* const pieces[] = {"e", "fgh", "", "ijklmnopqrstuvwxyz"};
    for (int round = 0; round < 40; ++round) {
        for (const char* piece : pieces) {
            string kept = text;  // every other round the bytes are shared
            // Clearing kept leaves text as the sole holder, so even rounds append to unshared
            // bytes and odd rounds to shared ones.
            if (round % 2 == 0) kept.clear();
            text.appendText(string(piece));
            expected += piece;
            if (round % 2 == 1) {
                // kept must still have the old length. In round 1 text starts at 26 bytes, so
                // adding "e" gives 26 + 1 = 27; had the append changed the shared bytes, kept
                // would have grown too.
                EXPECT_EQ(kept.length() + std::strlen(piece), text.length());
            }
        }
    }
    EXPECT_EQ(bytes(text), expected);

    string itself("xy");
    // Source and destination are the same bytes, so the amount to copy has to be the length before
    // the append, 2.
    itself.appendText(itself);
    EXPECT_EQ(bytes(itself), "xyxy");
    string absent;
    absent.appendText(string("z"));
    EXPECT_EQ(bytes(absent), "z");
    absent.appendText(string());
    EXPECT_EQ(bytes(absent), "z");
}

}  // namespace
}  // namespace PSL
