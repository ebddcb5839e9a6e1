#pragma once
// The number values: int (signed 32-bit), hex (unsigned 32-bit) and float
// (double). The left operand decides: the right value is converted to the
// left one's kind, so 1 + 2.5 is the int 3 and 2.5 + 1 the float 3.5.
// Integer arithmetic wraps round; division and remainder by 0 give 0.

#include <cstdint>
#include <type_traits>

#include "script/values/base.h"

namespace PSL {

// What int and hex share; `Number` is int32_t for int and uint32_t for hex.
template <class Number>
class IntegerValue : public variable::Variable::vBase {
public:
    explicit IntegerValue(Number number) : value(number) {}

    vBase* substitute(Cell* right) override;
    void addAssign(Cell* right) override;
    void subAssign(Cell* right) override;
    void mulAssign(Cell* right) override;
    void divAssign(Cell* right) override;
    void modAssign(Cell* right) override;
    void andAssign(Cell* right) override;
    void orAssign(Cell* right) override;
    void xorAssign(Cell* right) override;
    void shlAssign(Cell* right) override;
    void shrAssign(Cell* right) override;
    bool equal(Cell* right) override;
    bool notEqual(Cell* right) override;
    bool lessEqual(Cell* right) override;
    bool greaterEqual(Cell* right) override;
    bool less(Cell* right) override;
    bool greater(Cell* right) override;
    void negate() override;
    void complement() override;
    bool toBool() override { return value != 0; }
    int toInt() override { return int(value); }
    double toDouble() override { return double(value); }
    int length() override { return 1; }

    Number value;

private:
    static Number operand(Cell* right) { return Number(right->value->toInt()); }
    uint32_t bits() const { return uint32_t(value); }
    void setBits(uint32_t bits) { value = Number(bits); }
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

class variable::Variable::vFloat : public variable::Variable::vBase {
public:
    explicit vFloat(double number = 0.0) : value(number) {}
    int typeCode() const override { return int(TypeCode::Float); }
    vBase* clone() const override { return new vFloat(value); }
    vBase* substitute(Cell* right) override;
    void addAssign(Cell* right) override;
    void subAssign(Cell* right) override;
    void mulAssign(Cell* right) override;
    void divAssign(Cell* right) override;
    bool equal(Cell* right) override;
    bool notEqual(Cell* right) override;
    bool lessEqual(Cell* right) override;
    bool greaterEqual(Cell* right) override;
    bool less(Cell* right) override;
    bool greater(Cell* right) override;
    void negate() override { value = -value; }
    bool toBool() override { return value != 0.0; }
    int toInt() override;
    double toDouble() override { return value; }
    variable::string& toString(variable::string& out) override;
    int length() override { return 1; }

    double value;
};

}  // namespace PSL
