// The string library, called as natives with the argument forms scripts pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;
using testing::tuple;

// Runs tables of cases through the string library, with arguments in the shapes a script would
// pass: a single value or a tuple whose last items may be missing. Numbers, texts and lists of
// pieces each have a test, since each kind of result is read back differently. Texts are compared
// by pointer and length, so zero bytes count and an empty text may have no data.
class StringLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        defineGlobals(machine);
        defineLibraries(machine);
    }
    static variable call(const char* name, const variable& argument) {
        return callValue(globalObject()["strlib"][name], argument);
    }
    static std::vector<std::string> pieces(const variable& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.value()->length(); ++i) {
            variable::string piece;
            testing::element(list, unsigned(i)).value()->toString(piece);
            // An absent text becomes an empty piece, so the data pointer is read only when there
            // is text behind it.
            out.emplace_back(piece.absent() ? "" : std::string(piece.data(), piece.length()));
        }
        return out;
    }
    PSLVM machine;
};

variable t(const char* s) { return variable(s); }
variable n(int i) { return variable(i); }

TEST_F(StringLibrary, NumberResults) {
    struct Case {
        const char* name;
        variable argument;
        int expected;
    };
    // ctoi reads the first byte as signed: 0x82 is 130, hence -126. at gives 0 for an index
    // outside the text. length measures the value's text, so 123 gives 3 and an object without
    // members still gives 6. find looks only for the first character of its second argument ("yes"
    // is found at the y of "xyz"), while search needs all of it. Positions count from the start of
    // the text even with a start index: in "a,b,c" from 2 the comma is at 3.
    const Case cases[] = {
        {"ctoi", t("A"), 65},
        {"ctoi", t("\x82\xA0"), -126},
        {"ctoi", t(""), 0},
        {"at", tuple({t("abc"), n(1)}), 98},
        {"at", tuple({t("abc"), n(3)}), 0},
        {"at", tuple({t("abc"), n(-4)}), 0},
        {"at", tuple({t("abc"), n(99)}), 0},
        {"length", n(123), 3},
        {"length", t(""), 0},
        {"length", variable(TypeCode::Object), 6},
        {"find", tuple({t("a,b,c"), t(","), n(2)}), 3},
        {"find", tuple({t("abc"), t("c")}), 2},
        {"find", tuple({t("abc"), t("x")}), -1},
        {"find", tuple({t("abc"), t("a"), n(5)}), -1},
        {"find", tuple({t("xyz"), t("yes")}), 1},
        {"search", tuple({t("hello world"), t("world"), n(0)}), 6},
        {"search", tuple({t("aab"), t("ab")}), 1},
        {"search", tuple({t("abcabc"), t("bc"), n(2)}), 4},
        {"search", tuple({t("abc"), t("")}), -1},
        {"search", tuple({t("abc"), t("c"), n(-3)}), -1},
        {"rfind", tuple({t("a,b,c"), t(",")}), 3},
        {"rfind", tuple({t("a,b,c"), t(","), n(2)}), 1},
        {"rfind", tuple({t("a,b,c"), t(","), n(99)}), 3},
        {"rfind", tuple({t(""), t(",")}), -1},
    };
    for (const Case& c : cases) {
        variable result = call(c.name, c.argument);
        EXPECT_EQ(result.type(), TypeCode::Int) << c.name;
        EXPECT_EQ(result.value()->toInt(), c.expected) << c.name << " " << text(c.argument);
    }
}

TEST_F(StringLibrary, TextResults) {
    struct Case {
        const char* name;
        variable argument;
        std::string expected;
    };
    // char keeps the low byte of the number: 321 - 256 is 65, "A", and -1 is 0xFF. The third value
    // of substr is a count, not an end; when it is 0, missing or too large, the rest of the text
    // is returned. A start at the length or below 0 gives an empty text.
    const Case cases[] = {
        {"char", n(65), "A"},
        {"char", n(321), "A"},
        {"char", n(-1), "\xFF"},
        {"char", n(0), std::string(1, '\0')},
        {"char", t("66"), "B"},
        {"substr", tuple({t("abcdef"), n(2), n(3)}), "cde"},
        {"substr", tuple({t("abcdef"), n(2), n(0)}), "cdef"},
        {"substr", tuple({t("abcdef"), n(2), n(100)}), "cdef"},
        {"substr", tuple({t("abcdef"), n(2)}), "cdef"},
        {"substr", tuple({t("abc"), n(3), n(1)}), ""},
        {"substr", tuple({t("abc"), n(-1), n(1)}), ""},
    };
    for (const Case& c : cases) {
        variable result = call(c.name, c.argument);
        EXPECT_EQ(result.type(), TypeCode::String) << c.name;
        variable::string out;
        result.value()->toString(out);
        // The explicit length keeps the single zero byte that char gives for 0, which a plain C
        // string would lose.
        EXPECT_EQ(std::string(out.data() ? out.data() : "", out.length()), c.expected) << c.name;
    }
}

TEST_F(StringLibrary, SplitAndLines) {
    using List = std::vector<std::string>;
    // There is one piece more than there are separators, so neighbouring, leading and trailing
    // separators give empty pieces and even an empty text gives one.
    EXPECT_EQ(pieces(call("split", tuple({t("a,b,,c"), t(",")}))), (List{"a", "b", "", "c"}));
    EXPECT_EQ(pieces(call("split", tuple({t("a,"), t(",")}))), (List{"a", ""}));
    EXPECT_EQ(pieces(call("split", tuple({t(",a"), t(",")}))), (List{"", "a"}));
    EXPECT_EQ(pieces(call("split", tuple({t(""), t(",")}))), (List{""}));
    EXPECT_EQ(pieces(call("split", tuple({t("abc"), t("--")}))), (List{"abc"}));
    EXPECT_EQ(pieces(call("split", tuple({t("abc"), t("")}))), (List{"abc"}));  // ends, whole text

    EXPECT_EQ(pieces(call("spline", t("l1\r\nl2\nl3"))), (List{"l1", "l2", "l3"}));
    EXPECT_EQ(pieces(call("spline", t("x\n"))), (List{"x", ""}));
    EXPECT_EQ(pieces(call("spline", t(""))), (List{""}));
    // Only "\n" ends a line. A carriage return is dropped at the end of a line or of the text, and
    // kept in the middle.
    EXPECT_EQ(pieces(call("spline", t("a\rb\r"))), (List{"a\rb"}));
}

}  // namespace
}  // namespace PSL
