#pragma once
// The groups' number results given straight to where they go, without a
// cell of their own: a local declared holding the value of "local x = e"
// (DeclaredNumber), and the target of a compound assignment or "=" taking
// the result of a name's operation (NamedOnTopInto, NamedOperationInto).

#include "script/ops/declared_numbers.h"

namespace PSL::ops {

// x declared holding the value, as "PUSH_NULL; LOCAL x" and the
// SUBSTITUTION of a number leave it: a held number nobody else holds takes
// the value in its own cell (as redeclareHeldNumber reuses it), anything
// else is a new declaration. False, with nothing done, when the scope's
// locals are not a plain object (whose declaration might look at the value).
[[gnu::noinline]] inline bool declareNumber(PSLVM& machine, const Name& local, const NumberResult& value) {
    Scope* scope = machine.current;
    Cell* locals = scope->localsIfMade();
    if (locals && locals->value->shape() != vBase::Shape::Object) return false;
    if (Cell* held = scope->heldNumber(local.name(), local.nameHash(), *local.heldHint())) {
        vBase* former = held->value;
        if (former->shape() == vBase::Shape::Int && !value.isFloat) {
            static_cast<vInt*>(former)->value = value.intValue;
        } else if (former->shape() == vBase::Shape::Float && value.isFloat) {
            static_cast<V::vFloat*>(former)->value = value.floatValue;
        } else {
            delete former;
            held->value = newNumberValue(value);
        }
        return true;
    }
    Cell* cell = newNumberCell(value);
    if (!scope->declareLocal(local.name(), local.nameHash(), local.counter(), cell, local.heldHint())) {
        machine.report(PSLVM::Message::Redeclared, local.name());
    }
    release(cell);
    return true;
}

// "t l op next" with the right operand a cell held elsewhere (a name's
// value): as arithmeticInto, l going.
[[gnu::noinline]] inline bool onTopInto(PSLVM& machine, int byte, int next, Cell* right) {
    Cell* target = machine.cellFromTop(1);
    NumberResult result;
    if (!target || !operationResult(byte, machine.cellFromTop(0), right, result) || !resultInto(next, target, result)) {
        return false;
    }
    machine.drop();
    return true;
}

// "t l r op next" with both operands held elsewhere (a name's value, a
// constant), t on the stack's top: as arithmeticInto, nothing going.
[[gnu::noinline]] inline bool namedInto(PSLVM& machine, int byte, int next, Cell* left, Cell* right) {
    Cell* target = machine.cellFromTop(0);
    NumberResult result;
    return target && operationResult(byte, left, right, result) && resultInto(next, target, result);
}

}  // namespace PSL::ops
