/*
 * Checks the engine's Shift-JIS text class and its free helpers: number parsing, splitting,
 * replacing, two formatting forms, byte extraction and double-byte-aware search. The larger groups
 * walk a local table of inputs and expected results, so a new edge case there is a new row.
 * Japanese literals must compile to Shift-JIS bytes, because several cases need a second byte that
 * equals '|', '{' or '}'. One test switches the global log on and leaves it on.
 */
#include "engine/string.h"

#include <gtest/gtest.h>

#include <climits>
#include <unordered_map>

#include "engine/log.h"

using Zorel::Bytes;
using Zorel::ReturnValue;
using Zorel::String;

namespace {

// Turns the pieces into std::string through String's implicit conversion, so that split results
// compare directly with the tables of expected std::string values.
std::vector<std::string> plain(const std::vector<String>& pieces) { return {pieces.begin(), pieces.end()}; }

TEST(StringTest, ToIntSkipsSpacesTakesOneSignAndStopsAtOtherBytes) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {" -12abc", -12},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"1 2", 1},
        {"\t5", 0},
        {"--3", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Beyond the int range the value wraps instead of being undefined.
        {"2147483648", INT_MIN},
        {"4294967297", 1},
        {"99999999999999999999", static_cast<int>(1661992959u)},
    };
    // Overflow is expected to be modulo 2^32: 4294967297 is 2^32 + 1 and gives 1, while 2147483648
    // is 2^31 and lands on INT_MIN. The leading tab gives 0 because only the space character is
    // skipped.
    for (const Case& c : cases) EXPECT_EQ(String(c.text).toInt(), c.expected) << '"' << c.text << '"';
}

TEST(StringTest, ToIntStopsAtEmbeddedNulOnlyAsANonDigit) {
    // The literal is in two parts because "\0" directly followed by 34 would be read as the single
    // octal escape \034. The explicit length 5 carries the NUL and the digits after it into the
    // string.
    String text(
        std::string("12\0"
                    "34",
                    5));
    EXPECT_EQ(text.toInt(), 12);
}

TEST(StringTest, ToFloatFollowsTheCLibrary) {
    EXPECT_FLOAT_EQ(String("1.5").toFloat(), 1.5f);
    EXPECT_FLOAT_EQ(String("").toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(String(" -2.25x").toFloat(), -2.25f);
}

TEST(StringTest, SplitIsByteWiseAndDropsOnlyATrailingEmptyPiece) {
    struct Case {
        const char* text;
        const char* delimiter;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a|b||c|", "|", {"a", "b", "", "c"}},
        {"|a", "|", {"", "a"}},
        {"abc", "|", {"abc"}},
        {"", "|", {}},
        {"|", "|", {""}},
        {"1\r\n2\r\n", "\r\n", {"1", "2"}},
        {"a\\nb", "\\n", {"a", "b"}},
        {"剣、盾、", "、", {"剣", "盾"}},
        // 'ポ' is 83 7C: the byte-wise search cuts it after its lead byte.
        {"ポ", "|", {"\x83"}},
    };
    // Only the last piece is dropped when empty: "|" has an empty piece on each side and yields
    // one, while the empty text yields none.
    for (const Case& c : cases) EXPECT_EQ(plain(String(c.text).split(c.delimiter)), c.pieces) << c.text;
}

TEST(StringTest, SplitWorksOnTheTextUpToTheFirstNul) {
    // The length 6 keeps the NUL and the ",c" behind it, so the missing "c" in the result comes
    // from split and not from the constructor.
    String text(std::string("a,b\0,c", 6));
    EXPECT_EQ(plain(text.split(",")), (std::vector<std::string>{"a", "b"}));
}

TEST(StringTest, SplitWithAnEmptyDelimiterKeepsTheText) {
    EXPECT_EQ(plain(String("abc").split("")), (std::vector<std::string>{"abc"}));
}

TEST(StringTest, ReplaceAllDoesNotSearchInsertedText) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"aa", "a", "aa", "aaaa"},  {"one\\ntwo\\n", "\\n", "\n", "one\ntwo\n"},
        {"a b  c", " ", "", "abc"}, {"abc", "x", "y", "abc"},
        {"abab", "ab", "b", "bb"},
    };
    for (const Case& c : cases) {
        String text(c.text);
        // The search goes on behind the inserted text. With "a" to "aa", rescanning the insertion
        // would find a new match every time and never finish.
        text.replaceAll(c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    String text("abc");
    // An empty pattern would match at every position, so it must leave the text as it is.
    text.replaceAll("", "x");
    EXPECT_EQ(text, "abc");
}

TEST(StringTest, PrintfFormHoldsExactlyTheFormattedText) {
    String answer("%d", 42);
    // The size must count neither a terminator nor spare buffer space.
    EXPECT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer, "42");
    EXPECT_EQ(answer.fromCStr(), answer);

    EXPECT_EQ(String("%02d", 7), "07");
    EXPECT_EQ(String("%04d|%+d|%u", 12, 3, 4u), "0012|+3|4");
    EXPECT_EQ(String("%s%%", "50"), "50%");
    // The nearest double to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(String("%.2f|%6.2f|%f", 1.005, 2.5, 0.25), "1.00|  2.50|0.250000");
    EXPECT_EQ(String("%s\\%03d.png", "ss", 5), "ss\\005.png");
    EXPECT_EQ(String("%s", ""), "");
}

TEST(StringTest, BraceFormIsShiftJisAware) {
    EXPECT_EQ(String("{}", 7), "7");
    // With a brace placeholder present, '%' is ordinary text and is not read as a printf
    // conversion.
    EXPECT_EQ(String("{}%", 30), "30%");
    EXPECT_EQ(String(String("{}"), -5), "-5");
    // 'ボ' is 83 7B and 'マ' is 83 7D: their second bytes are braces.
    String formatted("ボ{}マ", 1);
    EXPECT_EQ(formatted, "ボ1マ");
    // Comparing with raw bytes pins down the literal's encoding as well as the formatting. The
    // pieces are separate because "\x7B" followed by 1 would be read as one longer hex escape.
    EXPECT_EQ(formatted, std::string("\x83\x7B"
                                     "1"
                                     "\x83\x7D"));
    EXPECT_EQ(String(String("ボ{}マ"), 1), "ボ1マ");
    // Read from the left: "{{" gives a brace, "{}" gives 2 and "}}" gives the closing brace.
    EXPECT_EQ(String("{{{}}}", 2), "{2}");
    EXPECT_EQ(String(String("{}/{}/{}/{}"), 1, 2, 3, 4), "1/2/3/4");
    EXPECT_EQ(String("ボーナス{}マス{}ボ{}マ{}", 1, 22, 333, 4444), "ボーナス1マス22ボ333マ4444");
}

TEST(StringTest, BraceFormWithABadFormatKeepsTheTextAndWarns) {
    Zorel::logSettings().enabled = true;
    struct Case {
        const char* format;
    } cases[] = {{"{"},   {"}"},       {"HP{}}"}, {"{}{}"}, {"{x}"}, {"{:1000000000}"}, {"{:2147483647}"},
                 {"{0}"}, {"HP{:>5}"}, {"{:d}"}};
    for (const Case& c : cases) {
        // The capture has to start before the String is built, since the constructor itself writes
        // the warning.
        testing::internal::CaptureStdout();
        String formatted(String(c.format), 9);
        std::string output = testing::internal::GetCapturedStdout();
        // The format comes back whole, with no partial result: "HP{}}" does not become "HP9}"
        // although its first placeholder is valid.
        EXPECT_EQ(formatted, c.format);
        EXPECT_EQ(output.rfind("[Warn]\t", 0), 0u) << output;
    }
}

TEST(StringTest, FromBytesStopsAtNulCountOrEnd) {
    Bytes bytes{'a', 'b', 'c', 0, 'd', 'e'};
    struct Case {
        int offset;
        int count;
        const char* expected;
    } cases[] = {
        {0, 6, "abc"}, {0, 2, "ab"}, {4, 10, "de"}, {3, 3, ""},        {1, 0, ""},
        {1, -1, ""},   {6, 1, ""},   {-1, 3, ""},   {5, INT_MAX, "e"},
    };
    // The range is cut at both ends without overflow: {5, INT_MAX} still yields "e", although
    // offset plus count exceeds an int. A negative offset or count gives an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(String::fromBytes(bytes, c.offset, c.count), c.expected) << c.offset << "," << c.count;
}

TEST(StringTest, ConstructorsCopyRepeatAndCut) {
    EXPECT_EQ(String(3, '-'), "---");
    EXPECT_EQ(String(0, '-'), "");
    String source("abcdef");
    EXPECT_EQ(String(source, 2, 3), "cde");
    EXPECT_EQ(String(source, 4, 10), "ef");
    EXPECT_EQ(String(source, 6, 1), "");
    String copy = source;
    const String& same = copy;
    copy = same;  // self-assignment keeps it
    EXPECT_EQ(copy, "abcdef");
    // The cast selects the const char* constructor, which must accept null as an empty text.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)), "");
}

TEST(StringTest, SmallHelpers) {
    EXPECT_EQ(Zorel::capitalize("abc"), "Abc");
    EXPECT_EQ(Zorel::capitalize(""), "");
    EXPECT_EQ(Zorel::capitalize("1a"), "1a");
    // The lead byte 83 is not a letter, so the character must pass through unchanged.
    EXPECT_EQ(Zorel::capitalize("ボ"), "ボ");

    String digits("a1");
    EXPECT_FALSE(digits.isDigitAt(-1));
    EXPECT_FALSE(digits.isDigitAt(0));
    EXPECT_TRUE(digits.isDigitAt(1));
    EXPECT_FALSE(digits.isDigitAt(2));

    EXPECT_TRUE(Zorel::isEmpty(nullptr));
    EXPECT_TRUE(Zorel::isEmpty(""));
    EXPECT_FALSE(Zorel::isEmpty(" "));
}

TEST(StringTest, FindCharSjisSkipsDoubleByteCharacters) {
    std::string text = "ボ}x}";  // 83 7B 7D 78 7D
    const char* out = nullptr;
    const char* begin = text.data();
    const char* end = begin + text.size();
    ASSERT_TRUE(Zorel::findCharSjis(begin, end, '}', out));
    EXPECT_EQ(out - begin, 2);
    // The only 7B byte is the second half of 'ボ', so the search must miss it and leave out at end.
    EXPECT_FALSE(Zorel::findCharSjis(begin, end, '{', out));
    EXPECT_EQ(out, end);
    // A lead byte at the very end is one character of its own.
    std::string cut = "a\x83";
    EXPECT_TRUE(Zorel::findCharSjis(cut.data(), cut.data() + 2, '\x83', out));
    EXPECT_EQ(out, cut.data() + 1);
}

TEST(StringTest, ReturnValueReadsAsIntAndStringsHash) {
    ReturnValue value(String("25"));
    int number = value;
    EXPECT_EQ(number, 25);
    EXPECT_EQ(value + 1, 26);

    std::unordered_map<String, int> map;
    map[String("bgmVol")] = 50;
    // The second key is a separate object, so hash and equality must both go by the text. A missed
    // lookup would insert 0 and fail here.
    EXPECT_EQ(map[String("bgmVol")], 50);
}

}  // namespace
