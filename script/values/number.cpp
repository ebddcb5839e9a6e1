#include "script/values/number.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace PSL {

// ---------------------------------------------------------------- int and hex

template <class Number>
variable::Variable::vBase* IntegerValue<Number>::substitute(Cell* right) {
    // The operand passes through toInt even for hex, so a float 3000000000.0 assigned to a hex
    // arrives as the smallest int and is stored as 0x80000000.
    value = operand(right);
    return this;
}

#define PSL_INTEGER_COMPOUND(member, ...)                                 \
    template <class Number>                                               \
    void IntegerValue<Number>::member(Cell* right) {                      \
        value = IntegerArithmetic<Number>::member(value, operand(right)); \
    }
#define PSL_INTEGER_COMPARISON(member, ...)                              \
    template <class Number>                                              \
    bool IntegerValue<Number>::member(Cell* right) {                     \
        return IntegerArithmetic<Number>::member(value, operand(right)); \
    }
PSL_COMPOUND_OPERATORS(PSL_INTEGER_COMPOUND)
PSL_COMPARISONS(PSL_INTEGER_COMPARISON)
#undef PSL_INTEGER_COMPOUND
#undef PSL_INTEGER_COMPARISON

template <class Number>
void IntegerValue<Number>::negate() {
    // Subtracting as unsigned avoids signed overflow: the smallest int stays itself, and hex 1
    // becomes 0xFFFFFFFF.
    value = Number(0u - uint32_t(value));
}

template <class Number>
void IntegerValue<Number>::complement() {
    value = Number(~uint32_t(value));
}

// The template bodies above are visible only here, so other files link against these two
// instantiations; they must follow the definitions.
template class IntegerValue<int32_t>;
template class IntegerValue<uint32_t>;

variable::string& variable::Variable::vInt::toString(variable::string& out) {
    out = variable::string();
    out.setDecimal(value);
    return out;
}

variable::string& variable::Variable::vHex::toString(variable::string& out) {
    out = variable::string::fromHex(value);
    return out;
}

// ---------------------------------------------------------------- float

using vFloat = variable::Variable::vFloat;

variable::Variable::vBase* vFloat::substitute(Cell* right) {
    value = right->value->toDouble();
    return this;
}

void vFloat::addAssign(Cell* right) { value += right->value->toDouble(); }
void vFloat::subAssign(Cell* right) { value -= right->value->toDouble(); }
void vFloat::mulAssign(Cell* right) { value *= right->value->toDouble(); }

void vFloat::divAssign(Cell* right) {
    double divisor = right->value->toDouble();
    // A divisor of -0.0 also compares equal to 0.0 and gives 0.0, but a NaN divisor does not and
    // gives NaN.
    value = divisor == 0.0 ? 0.0 : value / divisor;
}

bool vFloat::equal(Cell* right) { return value == right->value->toDouble(); }
bool vFloat::notEqual(Cell* right) { return !(value == right->value->toDouble()); }
bool vFloat::lessEqual(Cell* right) { return value <= right->value->toDouble(); }
bool vFloat::greaterEqual(Cell* right) { return value >= right->value->toDouble(); }
bool vFloat::less(Cell* right) { return value < right->value->toDouble(); }
bool vFloat::greater(Cell* right) { return value > right->value->toDouble(); }

// Truncated toward zero; NaN and values outside the int range give the
// smallest int.
int vFloat::toInt() {
    // The bounds are exclusive because truncation comes after: -2147483648.5 still becomes
    // -2147483648. NaN fails both comparisons, so the negation catches it before a cast that would
    // be undefined.
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return int(value);
}

// The "%f" form, six digits after the point. Huge magnitudes get their whole
// text rather than being cut off.
variable::string& vFloat::toString(variable::string& out) {
    char text[64];
    int needed = std::snprintf(text, sizeof text, "%f", value);
    // snprintf returns the full length without the terminator, so 63 characters fit and 64 do not;
    // 1e300 needs 308.
    if (needed < int(sizeof text)) {
        out = variable::string(text);
        return out;
    }
    std::vector<char> longText(std::size_t(needed) + 1);
    std::snprintf(longText.data(), longText.size(), "%f", value);
    out = variable::string(longText.data());
    return out;
}

}  // namespace PSL
