#pragma once
// The number values: int (signed 32-bit), hex (unsigned 32-bit) and float
// (double). The left operand decides: the right value is converted to the
// left one's kind, so 1 + 2.5 is the int 3 and 2.5 + 1 the float 3.5.
// Integer arithmetic wraps round; division and remainder by 0 give 0.

#include <climits>
#include <cstdint>
#include <type_traits>

#include "script/values/base.h"

namespace PSL {

// The arithmetic of int and hex, one function per operator of the list, on
// plain numbers: the values' operators below are made of it, and so are the
// machine's fast paths for two ints, so both always agree. `Number` is
// int32_t for int and uint32_t for hex. Wrapping arithmetic goes through
// unsigned 32-bit numbers.
template <class Number>
struct IntegerArithmetic {
    static Number bits(uint32_t bits) { return Number(bits); }
    static Number addAssign(Number l, Number r) { return bits(uint32_t(l) + uint32_t(r)); }
    static Number subAssign(Number l, Number r) { return bits(uint32_t(l) - uint32_t(r)); }
    static Number mulAssign(Number l, Number r) { return bits(uint32_t(l) * uint32_t(r)); }
    // The smallest int divided by -1 gives itself, with remainder 0.
    static Number divAssign(Number l, Number r) {
        if (r == 0) return 0;
        if constexpr (std::is_signed_v<Number>) {
            if (l == INT32_MIN && r == -1) return l;
        }
        return l / r;
    }
    static Number modAssign(Number l, Number r) {
        if (r == 0) return 0;
        if constexpr (std::is_signed_v<Number>) {
            if (r == -1) return 0;
        }
        return l % r;
    }
    static Number andAssign(Number l, Number r) { return bits(uint32_t(l) & uint32_t(r)); }
    static Number orAssign(Number l, Number r) { return bits(uint32_t(l) | uint32_t(r)); }
    static Number xorAssign(Number l, Number r) { return bits(uint32_t(l) ^ uint32_t(r)); }
    // Shift counts use the low five bits: 1 << 33 is 2. int shifts the sign
    // in, hex shifts zeros in.
    static Number shlAssign(Number l, Number r) { return bits(uint32_t(l) << (uint32_t(r) & 31)); }
    static Number shrAssign(Number l, Number r) { return Number(l >> (uint32_t(r) & 31)); }

#define PSL_INTEGER_COMPARISON(member, symbol, ...) \
    static bool member(Number l, Number r) { return l symbol r; }
    PSL_COMPARISONS(PSL_INTEGER_COMPARISON)
#undef PSL_INTEGER_COMPARISON
};

// What int and hex share.
template <class Number>
class IntegerValue : public variable::Variable::vBase {
public:
    explicit IntegerValue(Number number) : value(number) {}

    vBase* substitute(Cell* right) override;
    PSL_COMPOUND_OPERATORS(PSL_OVERRIDE_COMPOUND)
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)
    void negate() override;
    void complement() override;
    bool toBool() override { return value != 0; }
    int toInt() override { return int(value); }
    double toDouble() override { return double(value); }
    int length() override { return 1; }

    Number value;

private:
    static Number operand(Cell* right) { return Number(right->value->toInt()); }
};

class variable::Variable::vInt final : public IntegerValue<int32_t> {
public:
    explicit vInt(int number = 0) : IntegerValue(number) { shape_ = Shape::Int; }
    int typeCode() const override { return int(TypeCode::Int); }
    vBase* clone() const override { return new vInt(value); }
    variable::string& toString(variable::string& out) override;
};

class variable::Variable::vHex : public IntegerValue<uint32_t> {
public:
    explicit vHex(unsigned number = 0) : IntegerValue(number) {}
    int typeCode() const override { return int(TypeCode::Hex); }
    vBase* clone() const override { return new vHex(value); }
    variable::string& toString(variable::string& out) override;
};

class variable::Variable::vFloat final : public variable::Variable::vBase {
public:
    explicit vFloat(double number = 0.0) : value(number) { shape_ = Shape::Float; }
    int typeCode() const override { return int(TypeCode::Float); }
    vBase* clone() const override { return new vFloat(value); }
    vBase* substitute(Cell* right) override;
    void addAssign(Cell* right) override;
    void subAssign(Cell* right) override;
    void mulAssign(Cell* right) override;
    void divAssign(Cell* right) override;
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)
    void negate() override { value = -value; }
    bool toBool() override { return value != 0.0; }
    int toInt() override;
    double toDouble() override { return value; }
    variable::string& toString(variable::string& out) override;
    int length() override { return 1; }

    double value;
};

// Number cells that were let go, each kept with its value for the next new
// number of its kind: a parameter, a temporary or a loop's local is made and
// let go at every call or round. A kept cell is taken out of its value (it
// looks free to a walk over the cells, and holds nothing), but its memory is
// not back in the cell list: the collector gives every kept cell back before
// it rebuilds that list from what looks free (giveBackSpareNumbers), and the
// exit-time teardown forgets them with the blocks they lie in.
struct SpareNumbers {
    static constexpr unsigned limit = 32;
    unsigned count = 0;
    Cell* cells[limit];
    variable::Variable::vBase* values[limit];

    // Keeps the cell and its number; false when full.
    bool keep(Cell* cell) {
        if (count == limit) return false;
        cells[count] = cell;
        values[count++] = cell->value;
        cell->value = nullptr;
        return true;
    }
    // The last cell kept, count 1 and holding its value again.
    Cell* take() {
        --count;
        Cell* cell = cells[count];
        cell->value = values[count];
        cell->refcount = 1;
        return cell;
    }
};
inline SpareNumbers spareInts;
inline SpareNumbers spareFloats;
void giveBackSpareNumbers();
// The kept cells of a number's kind (an int's, else a float's).
inline SpareNumbers& sparesFor(const variable::Variable::vBase* number) {
    return number->shape() == variable::Variable::vBase::Shape::Int ? spareInts : spareFloats;
}

// release() for a cell known to hold an int or a float: the last reference
// keeps the cell for the next number of its kind without a call.
[[gnu::always_inline]] inline void releaseNumber(Cell* cell) {
    if (!poolAlive) return;
    if (cell->refcount != 1) {
        --cell->refcount;
        return;
    }
    if (!sparesFor(cell->value).keep(cell)) releaseLast(cell);
}

// A new cell with count 1 holding an int or a float.
inline Cell* newIntCell(int32_t number) {
    if (spareInts.count == 0) return newCell(new variable::Variable::vInt(number));
    Cell* cell = spareInts.take();
    static_cast<variable::Variable::vInt*>(cell->value)->value = number;
    return cell;
}
inline Cell* newFloatCell(double number) {
    if (spareFloats.count == 0) return newCell(new variable::Variable::vFloat(number));
    Cell* cell = spareFloats.take();
    static_cast<variable::Variable::vFloat*>(cell->value)->value = number;
    return cell;
}

}  // namespace PSL
