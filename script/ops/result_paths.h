#pragma once
// An arithmetic operator's number result that the next instruction takes at
// once: a compound assignment ("t -= x * y") or "=" into the target below it
// ("local d = a.x - b.x", the new local's empty object). Made into a cell it
// would go as soon as it was taken; the value is given to the target
// directly instead. Each step gives exactly what the two instructions give
// one at a time through their number shortcuts, and does nothing wherever
// either of them would take its general path.

#include "script/ops/number_paths.h"

namespace PSL::ops {

// The result of an arithmetic operator's byte on two cells (numberResult).
[[gnu::always_inline]] inline bool operationResult(int byte, Cell* left, Cell* right, NumberResult& out) {
    switch (byte) {
#define PSL_OPERATION_RESULT(member, symbol, binaryInstruction, ...) \
    case V::binaryInstruction::opcodeByte:                           \
        return numberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right, out);
        PSL_COMPOUND_OPERATORS(PSL_OPERATION_RESULT)
#undef PSL_OPERATION_RESULT
    default:
        return false;
    }
}

// substitution() of a number only the stack holds: an empty plain object
// without code gives way to the number (moveNumberInto), a number of the
// same kind takes its value (substituteInt, substituteFloat).
inline bool substituteResult(Cell* target, const NumberResult& result) {
    vBase* value = target->value;
    switch (value->shape()) {
    case vBase::Shape::Int:
        if (result.isFloat) return false;
        static_cast<vInt*>(value)->value = result.intValue;
        return true;
    case vBase::Shape::Float:
        if (!result.isFloat) return false;
        static_cast<V::vFloat*>(value)->value = result.floatValue;
        return true;
    case vBase::Shape::Object: {
        auto* object = static_cast<V::vObject*>(value);
        if (object->hasData() || object->code) return false;
        target->value = newNumberValue(result);
        deleteEmptyObject(object);
        return true;
    }
    default:
        return false;
    }
}

// Whether the byte is one that takes a result at once (see above).
inline bool takesResult(int byte) {
    static_assert(V::SSHR::opcodeByte == V::SADD::opcodeByte + 9);
    return byte == V::SUBSTITUTION::opcodeByte || (byte >= V::SADD::opcodeByte && byte <= V::SSHR::opcodeByte);
}

// The instruction `next` (takesResult) run on `target` with the result.
// False, with nothing done, where it would take its general path.
inline bool resultInto(int next, Cell* target, const NumberResult& result) {
    switch (next) {
    case V::SUBSTITUTION::opcodeByte:
        return substituteResult(target, result);
#define PSL_RESULT_INTO(member, symbol, binaryInstruction, compoundInstruction, ...) \
    case V::compoundInstruction::opcodeByte:                                         \
        return compoundResult<&IntArithmetic::member, &FloatArithmetic::member>(target, result);
        PSL_COMPOUND_OPERATORS(PSL_RESULT_INTO)
#undef PSL_RESULT_INTO
    default:
        return false;
    }
}

// "t l r op next": the operator at `byte` on the stack's two top values, its
// result taken by `next` into t; l and r go (numbers run nothing as they
// go). False, with nothing done, where either instruction would take its
// general path (or the stack holds fewer than three values).
[[gnu::noinline]] inline bool arithmeticInto(PSLVM& machine, int byte, int next) {
    Cell* target = machine.cellFromTop(2);
    NumberResult result;
    if (!target || !operationResult(byte, machine.cellFromTop(1), machine.cellFromTop(0), result) ||
        !resultInto(next, target, result)) {
        return false;
    }
    machine.drop();
    machine.drop();
    return true;
}

// The element index() (operator_paths.h) pushes when its shortcut applies
// (an int position within an object's elements), else null.
// A reference's element is its target's (vPointer::element): a plain
// object's is read directly through either.
inline V::vBase* plainOrTarget(V::vBase* value) {
    if (value->shape() != V::vBase::Shape::Pointer) return value;
    Cell* target = static_cast<V::vPointer*>(value)->vPointer::target();
    return target ? target->value : value;
}

inline Cell* elementAt(Cell* object, Cell* index) {
    V::vInt* position = asInt(index);
    if (!position) return nullptr;
    V::vBase* value = plainOrTarget(object->value);
    if (value->shape() != V::vBase::Shape::Object || position->value < 0) return nullptr;
    VariableArray& elements = static_cast<V::vObject*>(value)->elements;
    return unsigned(position->value) < elements.length ? elements[unsigned(position->value)].cell() : nullptr;
}

}  // namespace PSL::ops
