#include "script/values/number.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace PSL {

// ---------------------------------------------------------------- int and hex

template <class Number>
variable::Variable::vBase* IntegerValue<Number>::substitute(Cell* right) {
    value = operand(right);
    return this;
}

// All wrapping arithmetic goes through unsigned 32-bit numbers.
template <class Number>
void IntegerValue<Number>::addAssign(Cell* right) {
    setBits(bits() + uint32_t(operand(right)));
}

template <class Number>
void IntegerValue<Number>::subAssign(Cell* right) {
    setBits(bits() - uint32_t(operand(right)));
}

template <class Number>
void IntegerValue<Number>::mulAssign(Cell* right) {
    setBits(bits() * uint32_t(operand(right)));
}

// The smallest int divided by -1 gives itself, with remainder 0.
template <class Number>
void IntegerValue<Number>::divAssign(Cell* right) {
    Number divisor = operand(right);
    if (divisor == 0) {
        value = 0;
    } else if constexpr (std::is_signed_v<Number>) {
        if (!(value == INT32_MIN && divisor == -1)) value = value / divisor;
    } else {
        value = value / divisor;
    }
}

template <class Number>
void IntegerValue<Number>::modAssign(Cell* right) {
    Number divisor = operand(right);
    if (divisor == 0) {
        value = 0;
    } else if constexpr (std::is_signed_v<Number>) {
        value = divisor == -1 ? 0 : value % divisor;
    } else {
        value = value % divisor;
    }
}

template <class Number>
void IntegerValue<Number>::andAssign(Cell* right) {
    setBits(bits() & uint32_t(operand(right)));
}

template <class Number>
void IntegerValue<Number>::orAssign(Cell* right) {
    setBits(bits() | uint32_t(operand(right)));
}

template <class Number>
void IntegerValue<Number>::xorAssign(Cell* right) {
    setBits(bits() ^ uint32_t(operand(right)));
}

// Shift counts use the low five bits: 1 << 33 is 2.
template <class Number>
void IntegerValue<Number>::shlAssign(Cell* right) {
    setBits(bits() << (uint32_t(operand(right)) & 31));
}

// int shifts the sign in, hex shifts zeros in.
template <class Number>
void IntegerValue<Number>::shrAssign(Cell* right) {
    value = Number(value >> (uint32_t(operand(right)) & 31));
}

template <class Number>
bool IntegerValue<Number>::equal(Cell* right) {
    return value == operand(right);
}

template <class Number>
bool IntegerValue<Number>::notEqual(Cell* right) {
    return value != operand(right);
}

template <class Number>
bool IntegerValue<Number>::lessEqual(Cell* right) {
    return value <= operand(right);
}

template <class Number>
bool IntegerValue<Number>::greaterEqual(Cell* right) {
    return value >= operand(right);
}

template <class Number>
bool IntegerValue<Number>::less(Cell* right) {
    return value < operand(right);
}

template <class Number>
bool IntegerValue<Number>::greater(Cell* right) {
    return value > operand(right);
}

template <class Number>
void IntegerValue<Number>::negate() {
    setBits(0u - bits());
}

template <class Number>
void IntegerValue<Number>::complement() {
    setBits(~bits());
}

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
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return int(value);
}

// The "%f" form, six digits after the point. Huge magnitudes get their whole
// text rather than being cut off.
variable::string& vFloat::toString(variable::string& out) {
    char text[64];
    int needed = std::snprintf(text, sizeof text, "%f", value);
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
