// Operators, comparisons and conversions across the value kinds: the left
// operand decides the result's kind and converts the right one.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "script/values/number.h"
#include "script/values/string_value.h"
#include "script/vm.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;

// An unsigned argument selects the Hex kind, where a plain int would give Int.
variable hex(unsigned value) { return variable(value); }
variable nil() { return variable(TypeCode::Nil); }

// Kind and text are both checked, since one text can belong to several kinds: "3" may be an Int, a
// Hex or a String.
struct BinaryCase {
    const char* name;
    variable left;
    // '<' and '>' stand for the shifts here, not for comparisons.
    char op;
    variable right;
    TypeCode type;
    const char* expected;  // text form of the result
};

variable apply(const variable& left, char op, const variable& right) {
    switch (op) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        return left / right;
    case '%':
        return left % right;
    case '&':
        return left & right;
    case '|':
        return left | right;
    case '^':
        return left ^ right;
    case '<':
        return left << right;
    case '>':
        return left >> right;
    }
    // An unlisted operator gives the null object, whose kind is Object, so a mistyped row in the
    // table below fails its kind check.
    return variable();
}

TEST(Operators, ResultTakesTheLeftKind) {
    // The right side is converted first, so 1 + 2.5 becomes 1 + 2 = 3. Division cuts toward zero:
    // -7 / 2 gives -3, which leaves the remainder -7 + 6 = -1. Shift counts keep five bits, so 33
    // acts as 1 and 1 << 33 gives 2. Division by zero, INT_MIN / -1 and signed overflow are
    // undefined in plain C++, so those rows fix a definite result. An operator that a kind lacks
    // returns the left value unchanged.
    const BinaryCase cases[] = {
        {"int plus float", variable(1), '+', variable(2.5), TypeCode::Int, "3"},
        {"float plus int", variable(2.5), '+', variable(1), TypeCode::Float, "3.500000"},
        {"int plus text", variable(1), '+', variable("2"), TypeCode::Int, "3"},
        {"text plus int", variable("1"), '+', variable(2), TypeCode::String, "12"},
        {"text plus float", variable("abc"), '+', variable(0.5), TypeCode::String, "abc0.500000"},
        {"int divided by 0", variable(7), '/', variable(0), TypeCode::Int, "0"},
        {"int remainder by 0", variable(7), '%', variable(0), TypeCode::Int, "0"},
        {"hex divided by 0", hex(7), '/', variable(0), TypeCode::Hex, "0"},
        {"float divided by 0", variable(7.0), '/', variable(0), TypeCode::Float, "0.000000"},
        {"quotient toward zero", variable(-7), '/', variable(2), TypeCode::Int, "-3"},
        {"remainder takes the dividend's sign", variable(-7), '%', variable(2), TypeCode::Int, "-1"},
        {"hex divides unsigned", hex(0xFFFFFFFFu), '/', variable(2), TypeCode::Hex, "7FFFFFFF"},
        {"smallest int divided by -1", variable(INT_MIN), '/', variable(-1), TypeCode::Int, "-2147483648"},
        {"smallest int remainder -1", variable(INT_MIN), '%', variable(-1), TypeCode::Int, "0"},
        {"addition wraps", variable(INT_MAX), '+', variable(1), TypeCode::Int, "-2147483648"},
        {"multiplication wraps", variable(INT_MIN), '*', variable(-1), TypeCode::Int, "-2147483648"},
        {"subtraction wraps", variable(INT_MIN), '-', variable(1), TypeCode::Int, "2147483647"},
        {"int shift right copies the sign", variable(-1), '>', variable(1), TypeCode::Int, "-1"},
        {"hex shift right fills zeros", hex(0xFFFFFFFFu), '>', variable(1), TypeCode::Hex, "7FFFFFFF"},
        {"shift uses the low five bits", variable(1), '<', variable(33), TypeCode::Int, "2"},
        {"shift left into the sign", variable(1), '<', variable(31), TypeCode::Int, "-2147483648"},
        {"bitwise and", variable(12), '&', variable(10), TypeCode::Int, "8"},
        {"bitwise or", variable(12), '|', variable(3), TypeCode::Int, "15"},
        {"bitwise xor", hex(0xFF), '^', variable(0x0F), TypeCode::Hex, "F0"},
        {"float has no remainder", variable(2.5), '%', variable(2), TypeCode::Float, "2.500000"},
        {"float has no bitwise and", variable(2.5), '&', variable(1), TypeCode::Float, "2.500000"},
        {"nil has no operators", nil(), '+', variable(5), TypeCode::Nil, "<absent>"},
        {"text append", variable("abc"), '+', variable(12), TypeCode::String, "abc12"},
        {"text drop last", variable("abc"), '-', variable(1), TypeCode::String, "ab"},
        {"text drop more than all", variable("abc"), '-', variable(5), TypeCode::String, ""},
        {"text drop negative", variable("abc"), '-', variable(-1), TypeCode::String, ""},
        {"text repeat", variable("ab"), '*', variable(3), TypeCode::String, "ababab"},
        {"text repeat zero times", variable("ab"), '*', variable(0), TypeCode::String, ""},
        {"text repeat negative times", variable("ab"), '*', variable(-2), TypeCode::String, ""},
        {"text keep first", variable("abcdef"), '/', variable(2), TypeCode::String, "ab"},
        {"text keep more than all", variable("abcdef"), '/', variable(10), TypeCode::String, "abcdef"},
        {"text drop first", variable("abcdef"), '%', variable(2), TypeCode::String, "cdef"},
        {"text drop first beyond the end", variable("abc"), '%', variable(10), TypeCode::String, "<absent>"},
        {"text has no bitwise and", variable("abc"), '&', variable(1), TypeCode::String, "abc"},
        {"absent text stays absent", variable(""), '*', variable(3), TypeCode::String, "<absent>"},
    };
    for (const BinaryCase& c : cases) {
        variable result = apply(c.left, c.op, c.right);
        EXPECT_EQ(result.type(), c.type) << c.name;
        // An absent text shows as "<absent>" and an empty one as "", and the table keeps them
        // apart: dropping too much from the end of "abc" leaves it empty, dropping too much from
        // the start makes it absent.
        EXPECT_EQ(text(result), c.expected) << c.name;
    }
}

TEST(Operators, BinaryOperatorsLeaveTheirOperandsAlone) {
    variable word("abc");
    variable number(5);
    // The operators must work on a copy: `word` is read again below and has to be "abc" still.
    variable repeated = word * variable(2);
    variable negated = number - variable(1);
    EXPECT_EQ(text(word), "abc");
    EXPECT_EQ(text(repeated), "abcabc");
    EXPECT_EQ(number.value()->toInt(), 5);
    EXPECT_EQ(negated.value()->toInt(), 4);
}

TEST(Operators, RepeatingTooLongATextIsRefused) {
    variable word("abcd");
    // 4 bytes times 2147483647 is 8589934588, which does not fit in 32 bits, so the length has to
    // be worked out in a wider type before it is compared with the limit.
    variable result = word * variable(INT_MAX);
    EXPECT_EQ(text(result), "abcd");
}

// Joining and repeating make texts up to the limit exactly; one byte more is
// refused with a warning and leaves the left text as it was.
TEST(Operators, TextsStopAtTheirLongestLength) {
    // Stands before the limit is read, because `maxLength` is a variable setting that this object
    // lowers while it lives.
    const testing::BoundedTextLimit bounded;
    const unsigned limit = variable::Variable::vString::maxLength;
    // Two halves reach the limit exactly only if the limit is even, which the first case relies
    // on.
    const variable half(std::string(limit / 2, 'a').c_str());
    struct LimitCase {
        const char* name;
        variable left;
        char op;
        variable right;
        // Wider than the limit's own type so that sums just past it cannot wrap. It selects the
        // expected outcome and also appears in the warning.
        unsigned long long asked;  // the length asked for
    };
    // "ab" repeated limit / 2 times fills the limit exactly. One more repeat adds two bytes, hence
    // limit + 2.
    const LimitCase cases[] = {
        {"join to the limit", half, '+', half, limit},
        {"join past the limit", half, '+', variable((std::string(limit / 2, 'b') + "c").c_str()), limit + 1ull},
        {"repeat to the limit", variable("ab"), '*', variable(int(limit / 2)), limit},
        {"repeat past the limit", variable("ab"), '*', variable(int(limit / 2 + 1)), limit + 2ull},
        {"repeat far past the limit", variable("a"), '*', variable(2000000000), 2000000000ull},
    };
    for (const LimitCase& c : cases) {
        ::testing::internal::CaptureStdout();
        // Only the operator runs while output is captured, so the text conversions below cannot
        // add to the warning.
        variable result = apply(c.left, c.op, c.right);
        const std::string warning = ::testing::internal::GetCapturedStdout();
        variable::string made;
        result.value()->toString(made);
        variable::string left;
        c.left.value()->toString(left);
        // The limit itself is still allowed; refusal starts one byte above it.
        if (c.asked <= limit) {
            EXPECT_EQ(made.length(), c.asked) << c.name;
            EXPECT_EQ(warning, "") << c.name;
        } else {
            // A refused operation gives back the whole left text, not one cut to fit.
            EXPECT_TRUE(made == left) << c.name;
            // The warning names the length asked for, not the length of the text that was kept.
            EXPECT_EQ(warning, "runtime warning : a string of " + std::to_string(c.asked) +
                                   " bytes is longer than the limit of " + std::to_string(limit) + "\n")
                << c.name;
        }
    }
}

// Outside a bounded run texts may grow far past the bounded limit, and a text
// past the ordinary limit is refused before anything is allocated.
TEST(Operators, OrdinaryRunsMakeLongTexts) {
    // Stops the test at once if a bounded limit is still in force, since the lengths below need
    // the ordinary one.
    ASSERT_EQ(variable::Variable::vString::maxLength, variable::Variable::vString::ordinaryMaxLength);
    variable grown("line of text\n");
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 17; ++i) grown = grown + grown;  // 13 bytes x 2^17: 1.7 MB
    // 2 bytes x 1048576 gives 2097152 bytes, well under the ordinary limit.
    variable repeated = variable("ab") * variable(1 << 20);
    // 2000000000 bytes is over the limit of 1073741824, so the single "a" comes back.
    variable huge = variable("a") * variable(2000000000);
    const std::string warnings = ::testing::internal::GetCapturedStdout();
    variable::string made;
    EXPECT_EQ(grown.value()->toString(made).length(), 13u << 17);
    EXPECT_EQ(repeated.value()->toString(made).length(), 2u << 20);
    EXPECT_EQ(text(huge), "a");
    // Exactly one warning is expected, which also shows that the 17 doublings and the repeat
    // before it were accepted silently.
    EXPECT_EQ(warnings, "runtime warning : a string of 2000000000 bytes is longer than the limit of 1073741824\n");
}

using Comparison = bool (variable::Variable::vBase::*)(Cell*);

struct ComparisonCase {
    const char* name;
    variable left;
    Comparison comparison;
    variable right;
    bool expected;
};

TEST(Operators, ComparisonsConvertTheRightSide) {
    using V = variable::Variable::vBase;
    const double nan = std::nan("");
    // Equality is not symmetric: 1 == 1.5 cuts the right side to 1 and holds, while 1.5 == 1
    // compares 1.5 with 1.0 and fails. "10" < 9 compares texts, and '1' sorts before '9'. Byte
    // 0x82 sorts before 'a' because it counts as the signed value -126. Nil answers false to both
    // equal and not equal, so neither can be derived by negating the other.
    const ComparisonCase cases[] = {
        {"1 == 1.5", variable(1), &V::equal, variable(1.5), true},
        {"1.5 == 1", variable(1.5), &V::equal, variable(1), false},
        {"1 == 1.9", variable(1), &V::equal, variable(1.9), true},
        {"\"5\" == 5", variable("5"), &V::equal, variable(5), true},
        {"\"10\" == 10", variable("10"), &V::equal, variable(10), true},
        {"\"10\" < 9 by text", variable("10"), &V::less, variable(9), true},
        {"\"b\" > \"a\"", variable("b"), &V::greater, variable("a"), true},
        {"lead byte before ascii", variable("\x82\xa0"), &V::less, variable("a"), true},
        {"int ordering is signed", variable(-1), &V::less, variable(1), true},
        {"hex ordering is unsigned", hex(0xFFFFFFFFu), &V::greater, variable(1), true},
        {"hex equal to the same bits", hex(0xFFFFFFFFu), &V::equal, variable(-1), true},
        {"float ordering", variable(2.5), &V::lessEqual, variable(2.5), true},
        {"NaN equal", variable(nan), &V::equal, variable(nan), false},
        {"NaN not equal", variable(nan), &V::notEqual, variable(nan), true},
        {"NaN less", variable(nan), &V::less, variable(1.0), false},
        {"NaN greater-or-equal", variable(nan), &V::greaterEqual, variable(1.0), false},
        {"nil equal nil", nil(), &V::equal, nil(), false},
        {"nil not equal nil", nil(), &V::notEqual, nil(), false},
        {"int != int", variable(3), &V::notEqual, variable(4), true},
    };
    for (const ComparisonCase& c : cases) {
        // The member pointer is of the base type, but the kind of the left value decides which
        // comparison runs.
        EXPECT_EQ((c.left.value()->*c.comparison)(c.right.cell()), c.expected) << c.name;
    }
}

TEST(Operators, UnaryOperatorsChangeTheValueInPlace) {
    variable smallest(INT_MIN);
    // The positive counterpart of INT_MIN does not fit in an int, so the value wraps back to
    // itself.
    smallest.value()->negate();
    EXPECT_EQ(smallest.value()->toInt(), INT_MIN);

    variable bits(hex(1));
    // Negating Hex works on 32 bits: 0 - 1 gives FFFFFFFF, whose complement is 0.
    bits.value()->negate();
    EXPECT_EQ(text(bits), "FFFFFFFF");
    bits.value()->complement();
    EXPECT_EQ(text(bits), "0");

    variable half(2.5);
    // Float has no bitwise complement, so the value stays as it is instead of turning into an
    // integer.
    half.value()->complement();
    EXPECT_EQ(text(half), "2.500000");
    half.value()->negate();
    EXPECT_EQ(text(half), "-2.500000");

    variable word("abc");
    // Negating changes the value in place, so a clone is needed; a plain handle copy would share
    // the cell and reverse `word` too.
    variable copy = word.clone();
    copy.value()->negate();
    EXPECT_EQ(text(copy), "cba");
    EXPECT_EQ(text(word), "abc");
}

TEST(Conversions, TextToNumbers) {
    // Leading blanks and a minus are accepted but a plus is not, so "+5" gives 0. Reading stops at
    // the first character that is not a digit, and a text without digits gives 0. Large numbers
    // wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
    struct {
        const char* text;
        int asInt;
    } const ints[] = {{"  -42x", -42}, {"\t7", 7}, {"+5", 0}, {"", 0}, {"-", 0}, {"4294967297", 1}, {"12 34", 12}};
    for (const auto& c : ints) EXPECT_EQ(variable(c.text).value()->toInt(), c.asInt) << c.text;

    // Unlike the conversion to int, this one reads a fraction and an exponent: 2.5 x 10 = 25.
    EXPECT_DOUBLE_EQ(variable("2.5e1").value()->toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(variable("x").value()->toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(variable("").value()->toDouble(), 0.0);
}

TEST(Conversions, NumbersToIntTextAndTruth) {
    // A plain C++ cast is undefined for values outside the int range and for NaN, so both are
    // fixed to INT_MIN.
    EXPECT_EQ(variable(3e10).value()->toInt(), INT_MIN);
    EXPECT_EQ(variable(-2.7).value()->toInt(), -2);
    EXPECT_EQ(variable(std::nan("")).value()->toInt(), INT_MIN);
    // The same 32 bits read as -1 when asked for an int, but as the unsigned 4294967295 when asked
    // for a double.
    EXPECT_EQ(hex(0xFFFFFFFFu).value()->toInt(), -1);
    EXPECT_DOUBLE_EQ(hex(0xFFFFFFFFu).value()->toDouble(), 4294967295.0);

    EXPECT_EQ(text(variable(3.5)), "3.500000");
    EXPECT_EQ(text(variable(-0.25)), "-0.250000");
    EXPECT_EQ(text(hex(255)), "FF");
    EXPECT_EQ(text(variable(-12)), "-12");
    std::string huge = text(variable(1e300));
    // 1e300 has 301 digits before the point, and ".000000" adds 7, so the formatting needs room
    // for 308 characters.
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");

    // NaN is not equal to zero, so it counts as true.
    EXPECT_TRUE(variable(std::nan("")).value()->toBool());
    EXPECT_FALSE(variable(0.0).value()->toBool());
    EXPECT_FALSE(variable(0).value()->toBool());
    EXPECT_EQ(variable(7).value()->length(), 1);
    // The length counts values, not characters, so a text of three letters has length 1, like a
    // number.
    EXPECT_EQ(variable("abc").value()->length(), 1);
}

// Calling a number casts the argument into the number's kind.
TEST(Conversions, CallingAValueCastsTheArgument) {
    // The callee only supplies the target kind; its own value plays no part. 3.9 is cut to 3 and
    // the null object becomes 0. Nil has no kind to cast into, so the argument keeps its own.
    struct {
        variable callee;
        variable argument;
        TypeCode type;
        const char* expected;
    } const cases[] = {
        {variable(0), variable("12"), TypeCode::Int, "12"},
        {variable(0.0), variable("3.5"), TypeCode::Float, "3.500000"},
        {hex(0), variable(255), TypeCode::Hex, "FF"},
        {variable(0), variable(3.9), TypeCode::Int, "3"},
        {variable(0), variable(), TypeCode::Int, "0"},
        {variable(TypeCode::Nil), variable(5), TypeCode::Int, "5"},
        {variable(TypeCode::String), variable(42), TypeCode::String, "42"},
    };
    for (const auto& c : cases) {
        PSLVM machine;
        machine.push(c.argument);
        c.callee.value()->call(machine, c.callee.cell());
        // The machine is new for each case, so a length of 1 shows that the argument was taken off
        // and only the result was pushed.
        ASSERT_EQ(machine.stack.length, 1u);
        variable result = machine.pop();
        EXPECT_EQ(result.type(), c.type);
        EXPECT_EQ(text(result), c.expected);
        // The cast must make a new value; returning the callee's cell would let the call overwrite
        // the callee.
        EXPECT_NE(result.cell(), c.callee.cell());
    }
}

// = converts into the target's kind, := replaces the value.
TEST(Assignment, SubstituteKeepsTheKindAssignReplacesIt) {
    variable x(5);
    // Shares the cell of `x`, so what is written into that cell shows up here as well.
    variable sharer = x;
    substituteInto(x.cell(), variable(2.5).cell());
    EXPECT_EQ(x.type(), TypeCode::Int);
    // 2.5 was converted to Int before it was stored, which cut it to 2.
    EXPECT_EQ(text(sharer), "2");

    substituteInto(x.cell(), variable("7").cell());
    EXPECT_EQ(x.type(), TypeCode::Int);
    EXPECT_EQ(x.value()->toInt(), 7);

    assignInto(x.cell(), variable("7").cell());
    // The replacement happens inside the shared cell, so the other handle changes its kind too.
    EXPECT_EQ(sharer.type(), TypeCode::String);
    EXPECT_EQ(text(sharer), "7");

    assignInto(x.cell(), variable(2.5).cell());
    EXPECT_EQ(sharer.type(), TypeCode::Float);

    variable word("abc");
    // The target is a String, so the number 12 arrives as the text "12" and the old text is
    // replaced, not appended to.
    substituteInto(word.cell(), variable(12).cell());
    EXPECT_EQ(word.type(), TypeCode::String);
    EXPECT_EQ(text(word), "12");
}

}  // namespace
}  // namespace PSL
