/*
 * Feeds script text, held in memory or in files, to Tokenizer and compares what comes out with
 * expected strings. Tokens are read one at a time until End, each is written in a short text
 * notation, and the texts are joined with spaces, so a whole source is checked by one string
 * comparison. Warnings go to standard output, so tests that check them start a capture before
 * reading and flush before taking the text back. Later tests read fixture files and files written
 * to the temporary folder, then check the limits on nesting, macro expansion and included files.
 */
#include "script/tokenizer.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace PSL {
namespace {

std::string fixture(const char* name) { return testsupport::testData() + "/script/tokenizer/" + name; }

// A name in the system's temporary folder that no other test process uses
// (a plain and a sanitizer build may run the same test at once).
std::string scratchName(const char* stem, const char* suffix = "") {
    return std::string(stem) + "_" + std::to_string(::getpid()) + suffix;
}

// One token as text: names bare, decimals as #n, hexadecimals as 0xN, floats
// as fN, strings in brackets, operators as written.
std::string describe(Tokenizer& tokenizer, int kind) {
    // Builds from pointer and length, so a zero byte inside a string would not cut it short. The
    // fallback to "" is there because std::string must not be built from a null pointer.
    auto text = [](const variable::string& s) { return std::string(s.data() ? s.data() : "", s.length()); };
    char buffer[64];
    // Kinds that carry a value return from the switch. All others fall through to the operator
    // handling below, which needs the kind alone.
    switch (kind) {
    case Tokenizer::Identifier:
        return text(tokenizer.stringValue);
    case Tokenizer::Decimal:
        return "#" + std::to_string(tokenizer.intValue);
    case Tokenizer::Hexadecimal:
        std::snprintf(buffer, sizeof buffer, "0x%X", unsigned(tokenizer.intValue));
        return buffer;
    case Tokenizer::Float:
        std::snprintf(buffer, sizeof buffer, "f%g", tokenizer.doubleValue);
        return buffer;
    case Tokenizer::String:
        return "[" + text(tokenizer.stringValue) + "]";
    }
    // Indexed by distance from ColonAssign, so the order must match the enumerators up to
    // LogicalOr: ":=" is entry 0 and "||" entry 20. An operator added to the enumeration between
    // them needs its text at the same place here.
    static const char* const operators[] = {":=", "++", "--", "==", "!=", "<=", ">=",  "+=",  "-=", "*=", "/=",
                                            "%=", "&=", "|=", "^=", "<<", ">>", "<<=", ">>=", "&&", "||"};
    if (kind >= Tokenizer::ColonAssign && kind <= Tokenizer::LogicalOr) return operators[kind - Tokenizer::ColonAssign];
    // A one-character operator has its own character code as its kind, so '(' prints as "(".
    return std::string(1, char(kind));
}

std::string tokensOf(Tokenizer& tokenizer) {
    std::string out;
    // The guard ends the loop after 10000 tokens, so a tokenizer that never reports End fails a
    // comparison instead of hanging the test. A longer source is cut off there without notice.
    for (int kind = tokenizer.get(), guard = 0; kind != Tokenizer::End && guard < 10000;
         kind = tokenizer.get(), ++guard) {
        if (!out.empty()) out += ' ';
        out += describe(tokenizer, kind);
    }
    return out;
}

std::string tokensOf(const std::string& source) {
    Tokenizer tokenizer(variable::string(source.c_str()), variable::string("test"), 1, nullptr);
    return tokensOf(tokenizer);
}

// Tokens and everything printed while reading them.
struct Read {
    std::string tokens;
    std::string output;
};

Read readWithOutput(const std::string& source) {
    testing::internal::CaptureStdout();
    Read read;
    read.tokens = tokensOf(source);
    // Pushes buffered text out to the captured stream before it is read back.
    std::fflush(stdout);
    read.output = testing::internal::GetCapturedStdout();
    return read;
}

// A source and the tokens it must give, in the notation of describe().
struct TokenCase {
    const char* source;
    const char* tokens;
};

// The longest operator wins, so "<<=" is one token. A leading 0 does not mean octal: 012 is 12.
// Decimals wrap to 32 bits: 4294967297 is 2^32 + 1 and reads as 1, while 2147483648 is 2^31 and
// reads as the lowest int. A dot belongs to a number when a digit stands on either side, so "1..2"
// is 1. followed by .2, but in "a.b" it is an operator.
TEST(TokenizerTest, TokenForms) {
    const TokenCase cases[] = {
        {"", ""},
        {"  \t\r\n // only a comment\n /* and\n another */ ", ""},
        {"x_1 _y Z9", "x_1 _y Z9"},
        {"0x 0xff 0XAbC 0x1g", "0x0 0xFF 0xABC 0x1 g"},
        {"012 4294967297 2147483648", "#12 #1 #-2147483648"},
        {"1.5 1e3 2. .5 7", "f1.5 f1000 f2 f0.5 #7"},
        {"3.x", "f3 x"},
        {"1..2", "f1 f0.2"},
        {"a.b", "a . b"},
        {"a<<=b>>=c<=d>=e<<f>>g<h>i", "a <<= b >>= c <= d >= e << f >> g < h > i"},
        {"a&&b||c|d&e&=f|=g^=h^i", "a && b || c | d & e &= f |= g ^= h ^ i"},
        {"a:=b:c==d=e!=f!g", "a := b : c == d = e != f ! g"},
        {"++a--+=b-=c*=d/=e%=f+-*/%", "++ a -- += b -= c *= d /= e %= f + - * / %"},
        {"$,;()[]{}?@~`", "$ , ; ( ) [ ] { } ? @ ~ `"},
        {"a/*x*/b//y\nc", "a b c"},
        // Names take every byte from 0x80 up, so Shift-JIS names stay whole.
        {"\x83\x8A\x83\x93\x83\x4E x\x82\xa0", "\x83\x8A\x83\x93\x83\x4E x\x82\xa0"},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokensOf(c.source), c.tokens) << c.source;
}

// Double quotes translate escapes and single quotes keep the backslash. An unknown escape such as
// \q stays as written in both. Doubling a quote does not escape it: 'it''s' is two strings. In an
// unclosed literal the text after the last escape is lost, so "ab\tcd without its closing quote
// gives ab and a tab.
TEST(TokenizerTest, StringLiterals) {
    const TokenCase cases[] = {
        {R"("a\tb")", "[a\tb]"},
        {R"('a\tb')", "[a\\tb]"},
        {R"("a\nb\"c\\d")", "[a\nb\"c\\d]"},
        {R"("\q" '\q')", "[\\q] [\\q]"},
        {"\"one\ntwo\" 'it''s'", "[one\ntwo] [it] [s]"},
        {"\"\" ''", "[] []"},
        // A Shift-JIS character ending in 0x5C escapes the byte after it.
        {"\"\x95\\n\"", "[\x95\n]"},
        // Cut off by the end: only what came up to the last escape stays.
        {"\"ab\\tcd", "[ab\t]"},
        {"\"abcd", "[]"},
        {"'abcd", "[]"},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokensOf(c.source), c.tokens) << c.source;
}

// Macros take no parameters: after "#define F(x) x" the body is everything from the parenthesis
// on. Bodies are expanded where they are used, so A may name a B that is defined later. In a
// skipped branch, defines and includes have no effect, but nested conditions are still matched, so
// the inner #else does not end the outer skip. A directive may also follow other tokens on its
// line, but not inside a string or comment.
TEST(TokenizerTest, MacrosAndConditions) {
    const TokenCase cases[] = {
        {"#define A 1\nA+A", "#1 + #1"},
        {"#define F(x) x\nF", "( x ) x"},
        {"#define A B\n#define B 2\nA", "#2"},
        {"#define A 1\n#define A 2\nA", "#2"},
        {"#define A 1\n#undef A\nA", "A"},
        {"#define E\nx E y", "x y"},
        {"#define E\n#ifdef E\nyes\n#endif", "yes"},
        {"#ifdef X\nno\n#else\nyes\n#endif after", "yes"},
        {"#ifndef X\nyes\n#else\nno\n#endif\nafter", "yes after"},
        {"#ifdef X\na\n#ifdef Y\nb\n#define Z\n#include \"nowhere\"\n#endif\nc\n#endif\nZ", "Z"},
        {"#define Y\n#ifdef X\na\n#ifdef Y\nb\n#else\nc\n#endif\nd\n#else\ne\n#endif", "e"},
        {"#ifdef X rest of line\n#endif\nz", "z"},
        {"#else\nx", "x"},
        {"#!/usr/bin/env run\nx", "x"},
        {"# define A 1\nA", "#1"},
        {"x #define A 1\nA", "x #1"},
        {"x\n#endif", "x"},
        {"x\n#define", "x"},
        {"/* #define A 1 */ A '#define B' B", "A [#define B] B"},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(tokensOf(c.source), c.tokens) << c.source;
}

// Bad input costs only the bad part. An unknown byte is dropped with a warning, and a malformed
// #ifdef opens no condition, so the x after it is still read. An unclosed comment is reported at
// the line where the text ends, 4, along with the line where it began, 2. An #include without a
// quoted name prints nothing, and the word after it is read as a token.
TEST(TokenizerTest, MessagesGoToStandardOutputAndReadingGoesOn) {
    struct Case {
        const char* source;
        const char* tokens;
        const char* output;
    } cases[] = {
        {"a \\ b\x7f", "a b", "warning test 1: unknown token '\\'(5C)\nwarning test 1: unknown token '\x7f'(7F)\n"},
        {"a\n/* open\n\nb", "a", "error test 4: comment not closed from 2\n"},
        {"#endif\nx", "x", "warning test 1: endif syntax error\n"},
        {"#pragma once\nx", "x", "tokenizer test 1: unknown tokenizer directive #pragma\n"},
        {"#define 1\n#undef\t\"\"\n#ifdef ;\nx", "x",
         "warning test 1: define syntax error\nwarning test 2: undef syntax error\nwarning test 3: ifdef syntax "
         "error\n"},
        {"# (\nx", "x", "warning test 1: tokenizer directive syntax error\n"},
        {"#include \"no/such.psl\"\nx", "x", "tokenizer test 1: can't open include file <no/such.psl>\n"},
        {"#include x", "x", ""},
    };
    for (const Case& c : cases) {
        Read read = readWithOutput(c.source);
        EXPECT_EQ(read.tokens, c.tokens) << c.source;
        EXPECT_EQ(read.output, c.output) << c.source;
    }
}

TEST(TokenizerTest, EndStaysEndAndPushbackIsHonoured) {
    Tokenizer tokenizer(variable::string("a"), variable::string("test"), 1, nullptr);
    EXPECT_EQ(tokenizer.get(), Tokenizer::Identifier);
    EXPECT_EQ(tokenizer.get(), Tokenizer::End);
    EXPECT_EQ(tokenizer.get(), Tokenizer::End);
    // A pushed-back token is returned even once the text has run out. Zero means that nothing is
    // pending, so after it is set End comes again.
    tokenizer.pushback = '(';
    EXPECT_EQ(tokenizer.get(), '(');
    tokenizer.pushback = 0;
    EXPECT_EQ(tokenizer.get(), Tokenizer::End);
    EXPECT_EQ(tokenizer.pushback, 0);
}

TEST(TokenizerTest, LinesAndColumns) {
    Tokenizer tokenizer(variable::string("ab c\nd\r\ne\n\n\nf"), variable::string("test"), 10, nullptr);
    struct Expect {
        int line, tokenLine, column;
    } expected[] = {{10, 10, 2}, {10, 10, 4}, {11, 10, 2}, {12, 11, 3}, {15, 12, 2}};
    for (const Expect& e : expected) {
        ASSERT_EQ(tokenizer.get(), Tokenizer::Identifier);
        EXPECT_EQ(tokenizer.line(), e.line);
        EXPECT_EQ(tokenizer.tokenLine(), e.tokenLine);
        EXPECT_EQ(tokenizer.column(), e.column);
    }
}

TEST(TokenizerTest, ExpansionIsNamedAfterTheMacroAndTheLineOfUse) {
    Tokenizer tokenizer(variable::string("#define A 1 \\ 2\n\nx A"), variable::string("main"), 1, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tokensOf(tokenizer), "x #1 #2");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning main define:A 3: unknown token '\\'(5C)\n");

    Tokenizer unnamed(variable::string("#define A 1\nA"), variable::string(), 1, nullptr);
    ASSERT_EQ(unnamed.get(), Tokenizer::Decimal);
    // Having returned the body's only token, the tokenizer is still inside the expansion, so the
    // innermost source is the macro and line() gives the line of use.
    EXPECT_EQ(std::string(unnamed.innermost().name().c_str()), " define:A");
    EXPECT_EQ(unnamed.line(), 2);
}

TEST(TokenizerTest, AGivenMacroTableIsFilledAndKept) {
    // Declared before the tokenizer that points to it, so it is destroyed after it.
    MemberTable defines;
    Tokenizer tokenizer(variable::string("#define W 3\nW"), variable::string("test"), 1, &defines);
    EXPECT_EQ(tokensOf(tokenizer), "#3");
    EXPECT_EQ(defines.entries(), 1u);
}

TEST(TokenizerTest, IncludeReadsBesideTheIncludingFile) {
    std::string path = fixture("main.psl");
    // The caller owns the opened tokenizer. A file that cannot be opened gives null, so this is
    // asserted before use.
    std::unique_ptr<Tokenizer> tokenizer(Tokenizer::open(path.c_str(), nullptr));
    ASSERT_TRUE(tokenizer);
    EXPECT_EQ(tokenizer->get(), Tokenizer::Identifier);
    EXPECT_EQ(tokenizer->get(), Tokenizer::Identifier);
    EXPECT_EQ(std::string(tokenizer->stringValue.c_str()), "inside");
    EXPECT_EQ(std::string(tokenizer->innermost().name().c_str()), fixture("part.psl"));
    EXPECT_EQ(tokenizer->line(), 1);
    // Reads on from where the two get() calls stopped: the included file ends and the including
    // one resumes after its directive.
    EXPECT_EQ(tokensOf(*tokenizer), "after");

    path = fixture("backslash.psl");
    std::unique_ptr<Tokenizer> windowsStyle(Tokenizer::open(path.c_str(), nullptr));
    ASSERT_TRUE(windowsStyle);
    EXPECT_EQ(tokensOf(*windowsStyle), "outer deep tail");
}

TEST(TokenizerTest, IncludedFilesReadLikeTextFiles) {
    auto folder = std::filesystem::temp_directory_path() / scratchName("zorel_tokenizer_text");
    std::filesystem::create_directories(folder);
    {
        // Binary mode keeps the "\r\n" bytes exactly as written. The enclosing block closes the
        // stream, so the file is complete before it is opened for reading.
        std::ofstream out(folder / "crlf.psl", std::ios::binary);
        out << "a\r\n'x\r\ny'\r\nb\x1A c";
    }
    std::unique_ptr<Tokenizer> tokenizer(Tokenizer::open((folder / "crlf.psl").c_str(), nullptr));
    ASSERT_TRUE(tokenizer);
    // Inside the string "\r\n" has become "\n", and the byte 0x1A ends the text, so c is never
    // read.
    EXPECT_EQ(tokensOf(*tokenizer), "a [x\ny] b");
    EXPECT_EQ(tokenizer->line(), 3);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(Tokenizer::open((folder / "crlf.psl").c_str(), nullptr), nullptr);
}

TEST(TokenizerTest, SelfReferenceStopsAtTheNestingLimit) {
    std::string path = fixture("self.psl");
    std::unique_ptr<Tokenizer> tokenizer(Tokenizer::open(path.c_str(), nullptr));
    ASSERT_TRUE(tokenizer);
    testing::internal::CaptureStdout();
    std::string tokens = tokensOf(*tokenizer);
    std::fflush(stdout);
    std::string output = testing::internal::GetCapturedStdout();
    // One x per open file, with spaces between: for the 64 levels named in the message, 64 letters
    // and 63 spaces make 127 characters.
    EXPECT_EQ(tokens.size(), 2u * Tokenizer::maxNesting - 1);  // "x x ... x"
    EXPECT_NE(output.find("include self.psl nested more than 64 deep"), std::string::npos) << output;

    Read read = readWithOutput("#define A A+1\nA");
    // At the limit the innermost A is left as a plain name, so it comes first. The "+1" of each
    // enclosing body follows as the expansions unwind.
    EXPECT_EQ(read.tokens.substr(0, 6), "A + #1");
    EXPECT_NE(read.output.find("define A nested more than 64 deep"), std::string::npos) << read.output;
    // Each expansion swaps one name for the other, so ending on B means an odd number of them ran
    // before the limit. The semicolon shows that reading goes on afterwards.
    Read pair = readWithOutput("#define A B\n#define B A\nA;");
    EXPECT_EQ(pair.tokens, "B ;");
}

// Only a regular file can be included: a folder opens with the C library and
// once reported a huge length, which ended the program; a device may block or
// never end. Each fails like a missing file, and reading goes on.
TEST(TokenizerTest, IncludeOfAFolderOrADeviceCannotOpen) {
    for (const char* name : {"/", ".", "/dev/null", "/dev/zero"}) {
        Read read = readWithOutput(std::string("a #include \"") + name + "\" b\nc");
        // The b on the directive's own line is kept too: a failed include removes only the
        // directive and its quoted name.
        EXPECT_EQ(read.tokens, "a b c") << name;
        EXPECT_EQ(read.output, std::string("tokenizer test 1: can't open include file <") + name + ">\n") << name;
    }
    // An unreadable file too (the superuser reads every file, so only others can see it).
    if (geteuid() != 0) {
        std::filesystem::path file =
            std::filesystem::temp_directory_path() / scratchName("zorel_tokenizer_unreadable", ".psl");
        // The temporary stream closes at the end of this statement, so the text is written before
        // the permissions are taken away.
        std::ofstream(file) << "hidden";
        std::filesystem::permissions(file, std::filesystem::perms::none);
        Read read = readWithOutput("#include \"" + file.string() + "\"\nshown");
        EXPECT_EQ(read.tokens, "shown");
        EXPECT_NE(read.output.find("can't open include file"), std::string::npos) << read.output;
        // Deleting needs write permission on the folder, not on the file, so this works with all
        // the file's permissions removed.
        std::filesystem::remove(file);
    }
}

// Macro expansion is bounded in total, not only in depth. Each source here
// would expand to about 2^60 tokens; each ends with one message instead.
TEST(TokenizerTest, MacroExpansionStopsPastItsBudget) {
    // Each macro is the previous one twice, so the tokens double at every level: with 2 levels, M2
    // gives four copies of the bottom. Sixty levels stay under the nesting limit of 64, so depth
    // alone would not stop them.
    auto chain = [](const char* bottom, int levels) {
        std::string text = std::string("#define M0 ") + bottom + "\n";
        for (int i = 1; i <= levels; ++i) {
            text +=
                "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
        }
        return text + "M" + std::to_string(levels) + ";";
    };
    const std::string sources[] = {
        "#define A A A\nA;",      // names itself twice
        chain("x", 60),           // distinct macros, each repeating the one before
        chain("", 60),            // ... down to one that expands to nothing
        chain("/* note */", 60),  // ... or to a comment only
    };
    for (const std::string& source : sources) {
        testing::internal::CaptureStdout();
        Tokenizer tokenizer(variable::string(source.c_str()), variable::string("test"), 1, nullptr);
        // There is no guard on this loop: it ends only because the tokenizer reports End once the
        // budget is spent. With an empty bottom macro hardly any tokens come out, so the limit
        // cannot rest on counting tokens returned.
        long tokens = 0;
        while (tokenizer.get() != Tokenizer::End) ++tokens;
        std::fflush(stdout);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(tokenizer.expansionTooLarge()) << source.substr(0, 40);
        EXPECT_LT(tokens, long(Tokenizer::expansionBudget)) << source.substr(0, 40);
        size_t first = output.find("macro expansion too large");
        ASSERT_NE(first, std::string::npos) << source.substr(0, 40);
        EXPECT_EQ(output.find("macro expansion too large", first + 1), std::string::npos) << "printed twice";
    }
    // A script's ordinary use stays well inside the budget.
    std::string ordinary = "#define TEN x x x x x x x x x x\n#define HUNDRED TEN TEN TEN TEN TEN TEN TEN TEN TEN TEN\n";
    // Each line expands to ten TENs of ten x, 100 tokens, so a thousand lines give the 100000
    // expected below.
    for (int i = 0; i < 1000; ++i) ordinary += "HUNDRED\n";
    Tokenizer tokenizer(variable::string(ordinary.c_str()), variable::string("test"), 1, nullptr);
    // Counted directly because tokensOf() would stop at 10000.
    long tokens = 0;
    while (tokenizer.get() != Tokenizer::End) ++tokens;
    EXPECT_EQ(tokens, 100000);
    EXPECT_FALSE(tokenizer.expansionTooLarge());
}

// A file that includes itself twice would open 2^63 files, depth-bounded
// only; the number of included files is bounded instead. Ordinary repeated
// includes stay far inside it.
TEST(TokenizerTest, IncludedFilesStopPastTheirBudget) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / scratchName("zorel_tokenizer_include_tree");
    std::filesystem::create_directories(dir);
    std::string twice = (dir / "twice.psl").string();
    // Every opening gives one x and two more openings, doubling at each level. The path is
    // absolute, so it does not depend on where the including text lives.
    std::ofstream(twice) << "x\n#include \"" << twice << "\"\n#include \"" << twice << "\"\n";
    std::string once = (dir / "once.psl").string();
    std::ofstream(once) << "y\n";

    Read read = readWithOutput("#include \"" + twice + "\"\nafter");
    // Since readWithOutput() stops at 10000 tokens and every file yields an x, the message is seen
    // only if the budget runs out before that.
    size_t first = read.output.find("include expansion too large");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(read.output.find("include expansion too large", first + 1), std::string::npos) << "printed twice";
    // Unlike a missing file or the nesting limit, a spent budget ends the outer text as well.
    EXPECT_EQ(read.tokens.find("after"), std::string::npos) << "reading ends at the budget";

    std::string hundred;
    // The same file again and again, one after the other: repeats are neither skipped nor
    // reported, and nesting never goes past one include.
    for (int i = 0; i < 100; ++i) hundred += "#include \"" + once + "\"\n";
    Read ordinary = readWithOutput(hundred + "z");
    EXPECT_EQ(ordinary.output, "");
    EXPECT_EQ(ordinary.tokens.size(), 201u);  // "y " a hundred times and "z"
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace PSL
