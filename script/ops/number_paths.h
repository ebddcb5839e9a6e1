#pragma once
// Numbers as plain values, and the operators' number shortcuts on cells:
// int comparisons taken by the jump after them, arithmetic and compound
// operators on a value the stack or a name holds.

#include "script/ops/name_paths.h"
#include "script/values/int_fast_paths.h"

namespace PSL::ops {

inline variable newInt(int value) { return variable(value); }

// Pushes a new int cell.
inline void pushInt(PSLVM& machine, int32_t value) { machine.pushNew(newIntCell(value)); }

// Whether `byte` is an int comparison's, and its result for l and r.
[[gnu::always_inline]] inline bool intComparison(int byte, int32_t l, int32_t r, bool& result) {
    switch (byte) {
#define PSL_INT_COMPARISON_CASE(member, symbol, instruction) \
    case V::instruction::opcodeByte:                         \
        result = IntArithmetic::member(l, r);                \
        return true;
        PSL_COMPARISONS(PSL_INT_COMPARISON_CASE)
#undef PSL_INT_COMPARISON_CASE
    default:
        return false;
    }
}

// Where a conditional jump (JT, JF or JRF, at `jump`) sends the run with the
// value `result`: the position after it, or its target.
inline bool isConditionalJump(int byte) {
    return byte == V::JT::opcodeByte || byte == V::JF::opcodeByte || byte == V::JRF::opcodeByte;
}
[[gnu::always_inline]] inline int jumpFrom(int byte, int operand, int after, bool result) {
    if (byte == V::JT::opcodeByte) return result ? operand : after;
    if (byte == V::JF::opcodeByte) return result ? after : operand;
    return result ? after : after + operand;  // JRF
}

// A comparison of two ints whose result a conditional jump takes at once
// (JT, JF, JRF) does that jump itself: the int 0 or 1 it would push is
// seen by nothing but the jump, which drops it.
inline bool jumpOn(PSLVM& machine, bool result) {
    Scope* scope = machine.current;
    if (!scope || scope->position >= scope->code->count()) return false;
    int byte = scope->code->runBytes[scope->position];
    if (!isConditionalJump(byte)) return false;
    int operand = static_cast<Jump*>(scope->code->at(scope->position))->operand();
    scope->position = jumpFrom(byte, operand, scope->position + 1, result);
    return true;
}

// Each operator (operator_paths.h) has a general path, the value operation,
// and a fast path for two ints made of the ints' own arithmetic
// (int_fast_paths.h).

// A number as a plain value: an int, or a float (a number's kind decides
// the kind of what is worked out from it).
struct NumberResult {
    bool isFloat;
    int32_t intValue;
    double floatValue;
};

// The cell's number; false for any other value.
inline bool numberOf(Cell* cell, NumberResult& out) {
    if (vInt* n = asInt(cell)) {
        out = NumberResult{false, n->value, 0.0};
        return true;
    }
    if (V::vFloat* f = asFloat(cell)) {
        out = NumberResult{true, 0, f->value};
        return true;
    }
    return false;
}

// A new value, or a new cell (count 1), holding the number.
inline vBase* newNumberValue(const NumberResult& number) {
    return number.isFloat ? static_cast<vBase*>(new V::vFloat(number.floatValue))
                          : static_cast<vBase*>(new vInt(number.intValue));
}
inline Cell* newNumberCell(const NumberResult& number) {
    return number.isFloat ? newFloatCell(number.floatValue) : newIntCell(number.intValue);
}

// The number shortcuts of compound() (operator_paths.h), on the target's cell
// and the value: the target changed in place, or false, with nothing done,
// where compound() takes the general path.
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool compoundResult(Cell* target, const NumberResult& result) {
    if (!result.isFloat) {
        if (vInt* t = asInt(target)) {
            t->value = intOperation(t->value, result.intValue);
            return true;
        }
    }
    if (V::vFloat* f = asFloat(target)) {
        double value = f->value;
        if (floatOperation(value, result.isFloat ? result.floatValue : double(result.intValue))) {
            f->value = value;
            return true;
        }
    }
    return false;
}
// The same with the value's cell, written out rather than through numberOf:
// every compound assignment and in-place operator takes this path.
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool compoundNumbers(Cell* target, Cell* value) {
    vInt* t = asInt(target);
    vInt* v = asInt(value);
    if (t && v) {
        t->value = intOperation(t->value, v->value);
        return true;
    }
    if (V::vFloat* f = asFloat(target)) {
        double r;
        if (numberAsDouble(value, r)) {
            double result = f->value;
            if (floatOperation(result, r)) {
                f->value = result;
                return true;
            }
        }
    }
    return false;
}

// What arithmetic() (operator_paths.h) works out for a left operand that more
// than the stack holds (a named value or a constant), as a plain value
// (numberResult) or a new cell (newNumberResult): false or null, with nothing
// done, where arithmetic() takes the general path (also for a float left with
// a right value that is no number).
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool numberResult(Cell* left, Cell* right, NumberResult& out) {
    if (vInt* l = asInt(left)) {
        vInt* r = asInt(right);
        if (!r) return false;
        out = NumberResult{false, intOperation(l->value, r->value), 0.0};
        return true;
    }
    if (V::vFloat* f = asFloat(left)) {
        double operand;
        if (!numberAsDouble(right, operand)) return false;
        double value = f->value;
        if (!floatOperation(value, operand)) return false;
        out = NumberResult{true, 0, value};
        return true;
    }
    return false;
}
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline Cell* newNumberResult(Cell* left, Cell* right) {
    // Written out rather than through numberResult: calls and named
    // arithmetic take this path, and the plain value's round trip costs them.
    if (vInt* l = asInt(left)) {
        vInt* r = asInt(right);
        return r ? newIntCell(intOperation(l->value, r->value)) : nullptr;
    }
    if (V::vFloat* f = asFloat(left)) {
        double operand;
        if (!numberAsDouble(right, operand)) return nullptr;
        double value = f->value;
        if (floatOperation(value, operand)) return newFloatCell(value);
    }
    return nullptr;
}

// "l r op" for an operator's byte on two cells that stay held elsewhere (the
// run loop's named values and constants): an arithmetic operator's new
// result (Result), a compound operator's change of l in place (InPlace), or
// None, with nothing done, for any other byte or operands the shortcuts
// above do not take.
enum class OnNamed { None, Result, InPlace };

// Whether the byte is an arithmetic operator's (ADD ... SHR).
inline bool isArithmetic(int byte) {
    static_assert(V::SHR::opcodeByte == V::ADD::opcodeByte + 9);
    return byte >= V::ADD::opcodeByte && byte <= V::SHR::opcodeByte;
}

// "l r op" for an arithmetic operator's byte, l being the stack's top and r
// a cell that stays held elsewhere (a named value or a constant), where
// arithmetic() (operator_paths.h) takes a number shortcut: l changed in
// place when only the stack holds it, else replaced by a new result. False,
// with nothing done, where it would take the general path (or the stack is
// empty).
[[gnu::noinline]] inline bool arithmeticOnTop(PSLVM& machine, int byte, Cell* right) {
    Cell* left = machine.cellFromTop(0);
    if (!left) return false;
    switch (byte) {
#define PSL_ARITHMETIC_ON_TOP(member, symbol, binaryInstruction, ...)                                        \
    case V::binaryInstruction::opcodeByte:                                                                   \
        if (left->refcount == 1)                                                                             \
            return compoundNumbers<&IntArithmetic::member, &FloatArithmetic::member>(left, right);           \
        if (Cell* result = newNumberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right)) { \
            release(machine.replaceTop(result));                                                             \
            return true;                                                                                     \
        }                                                                                                    \
        return false;
        PSL_COMPOUND_OPERATORS(PSL_ARITHMETIC_ON_TOP)
#undef PSL_ARITHMETIC_ON_TOP
    default:
        return false;
    }
}

// Whether the byte is one that the run loop may run together with the two
// values before it: INDEX, an arithmetic or compound operator, a comparison.
inline bool takesTwoOperands(int byte) {
    static_assert(V::SUB::opcodeByte == V::ADD::opcodeByte + 1 && V::SADD::opcodeByte == V::SHR::opcodeByte + 1 &&
                  V::EQ::opcodeByte == V::SSHR::opcodeByte + 1 && V::GT::opcodeByte == V::EQ::opcodeByte + 5);
    return byte == V::INDEX::opcodeByte || (byte >= V::ADD::opcodeByte && byte <= V::GT::opcodeByte);
}
[[gnu::noinline]] inline OnNamed operateOnNamed(int byte, Cell* left, Cell* right, Cell*& result) {
    switch (byte) {
#define PSL_NAMED_OPERATION(member, symbol, binaryInstruction, compoundInstruction, ...)                         \
    case V::binaryInstruction::opcodeByte:                                                                       \
        result = newNumberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right);                 \
        return result ? OnNamed::Result : OnNamed::None;                                                         \
    case V::compoundInstruction::opcodeByte:                                                                     \
        return compoundNumbers<&IntArithmetic::member, &FloatArithmetic::member>(left, right) ? OnNamed::InPlace \
                                                                                              : OnNamed::None;
        PSL_COMPOUND_OPERATORS(PSL_NAMED_OPERATION)
#undef PSL_NAMED_OPERATION
    default:
        return OnNamed::None;
    }
}

}  // namespace PSL::ops
