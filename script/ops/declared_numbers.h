#pragma once
// "local x = e;" (PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP) with e made of
// names, members of names, elements of names at a name or an int constant,
// number constants and arithmetic operators only,
// x not among the names (the run form checks the shape): e's value is
// worked out as plain numbers first, without a cell for any step, and x is
// declared holding it. Nothing in e can see x's empty object, which the
// instructions would declare first and give the value to at the end; the
// declaration moves nothing that e's lookups find.

#include "script/ops/result_paths.h"

namespace PSL::ops {

// The most values e keeps at once (checked by the run form).
constexpr int maxDeclaredDepth = 8;

// What arithmetic() gives for two numbers: int with int, float with a
// number; false for the rest (its general path).
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool numbersOperation(NumberResult& left, const NumberResult& right) {
    if (!left.isFloat) {
        if (right.isFloat) return false;
        left.intValue = intOperation(left.intValue, right.intValue);
        return true;
    }
    double value = left.floatValue;
    if (!floatOperation(value, right.isFloat ? right.floatValue : double(right.intValue))) return false;
    left.floatValue = value;
    return true;
}

[[gnu::always_inline]] inline bool operateNumbers(int byte, NumberResult& left, const NumberResult& right) {
    switch (byte) {
#define PSL_OPERATE_NUMBERS(member, symbol, binaryInstruction, ...) \
    case V::binaryInstruction::opcodeByte:                          \
        return numbersOperation<&IntArithmetic::member, &FloatArithmetic::member>(left, right);
        PSL_COMPOUND_OPERATORS(PSL_OPERATE_NUMBERS)
#undef PSL_OPERATE_NUMBERS
    default:
        return false;
    }
}

// e's value from `from` up to the SUBSTITUTION after it (its position goes
// to `end`). False where a name's lookup does not stand, a member is not
// one a plain object already has, a value is no int or float, or an
// operator would take its general path: the instructions then run as they
// are, nothing having been changed.
[[gnu::noinline]] inline bool declaredNumber(PSLVM& machine, OpCode* const* items, const uint8_t* bytes, int from,
                                             NumberResult& out, int& end) {
    NumberResult values[maxDeclaredDepth];
    int depth = 0;
    int at = from;
    for (;; ++at) {
        const uint8_t byte = bytes[at];
        Cell* cell;
        if (byte == V::VARIABLE::opcodeByte) {
            cell = static_cast<Name*>(items[at])->rememberedCell(machine);
            if (cell && bytes[at + 1] == V::MEMBER::opcodeByte) {
                cell = static_cast<Name*>(items[++at])->memberFound(cell);
            } else if (cell && bytes[at + 2] == V::INDEX::opcodeByte) {
                // (the run form takes INDEX here only after a name or an int constant)
                Cell* position = bytes[at + 1] == V::VARIABLE::opcodeByte
                                     ? static_cast<Name*>(items[at + 1])->rememberedCell(machine)
                                     : static_cast<Constant*>(items[at + 1])->constant().cell();
                cell = position ? elementAt(cell, position) : nullptr;
                at += 2;
            }
            if (!cell) return false;
        } else if (byte == V::PUSH_INT::opcodeByte || byte == V::PUSH_FLOAT::opcodeByte) {
            cell = static_cast<Constant*>(items[at])->constant().cell();
        } else if (isArithmetic(byte)) {
            if (!operateNumbers(byte, values[depth - 2], values[depth - 1])) return false;
            --depth;
            continue;
        } else {
            break;  // what takes e's value
        }
        if (!numberOf(cell, values[depth++])) return false;
    }
    out = values[0];
    end = at;
    return true;
}

// "t e next; POP" with t a name, e as above and next an instruction that
// takes a result at once (takesResult): e's value worked out as plain
// numbers goes straight into t's value (resultInto), as the instructions
// would leave it, and the run goes on after the POP, which would drop the t
// that next leaves (nothing is pushed). False, with nothing done, where t's
// lookup does not stand, e is not worked out, or next would take its
// general path; `at` is past the name.
[[gnu::noinline]] inline bool numberInto(PSLVM& machine, OpCode* const* items, const uint8_t* bytes, int at,
                                         Cell* target) {
    NumberResult value;
    int end;
    if (!declaredNumber(machine, items, bytes, at, value, end) || !resultInto(bytes[end], target, value)) return false;
    machine.current->position = end + 2;
    return true;
}

}  // namespace PSL::ops
