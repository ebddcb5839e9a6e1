#pragma once
// The operators' own paths, each instruction's Exec and the run loop's
// case alike: a number shortcut first, the value operation otherwise.

#include <utility>

#include "script/ops/number_paths.h"
#include "script/ops/result_paths.h"

namespace PSL::ops {

// l r -> x: a copy of l changed in place by r. A float l is copied and
// changed as a plain double (a new float has nothing to be told of its cell).
// A number l that only the stack held (a result of the instruction before)
// is nobody else's to see: it becomes the result itself instead of a copy;
// so does such an r of the result's kind when l is held elsewhere (a named
// value or a constant: "1.0 / (x + y)", "n * (n + 1)").
template <variable (variable::*operation)(const variable&) const, int32_t (*intOperation)(int32_t, int32_t),
          bool (*floatOperation)(double&, double)>
void arithmetic(PSLVM& machine) {
    // The number shortcuts work on the two top slots where they lie: the
    // operand that becomes the result stays in its slot, the other goes
    // (numbers run nothing when they go).
    Cell* rightCell = machine.cellFromTop(0);
    Cell* leftCell = machine.cellFromTop(1);
    if (leftCell) {
        if (vInt* l = asInt(leftCell)) {
            if (vInt* r = asInt(rightCell)) {
                const int32_t result = intOperation(l->value, r->value);
                if (leftCell->refcount == 1) {
                    l->value = result;
                    releaseNumber(machine.takeTopCell());
                } else if (rightCell->refcount == 1) {
                    r->value = result;
                    releaseNumber(machine.takeSecondCell());
                } else {
                    releaseNumber(machine.takeTopCell());
                    releaseNumber(machine.replaceTop(newIntCell(result)));
                }
                return;
            }
        } else if (V::vFloat* f = asFloat(leftCell)) {
            double operand;
            double value = f->value;
            if (numberAsDouble(rightCell, operand) && floatOperation(value, operand)) {
                if (leftCell->refcount == 1) {
                    f->value = value;
                    releaseNumber(machine.takeTopCell());
                } else if (V::vFloat* temporary = rightCell->refcount == 1 ? asFloat(rightCell) : nullptr) {
                    temporary->value = value;
                    releaseNumber(machine.takeSecondCell());
                } else {
                    releaseNumber(machine.takeTopCell());
                    releaseNumber(machine.replaceTop(newFloatCell(value)));
                }
                return;
            }
        }
    }
    variable right = machine.pop();
    variable left = machine.pop();
    if (V::vFloat* f = asFloat(left.cell())) {  // a float with a right value that is no number
        double value = f->value;
        if (floatOperation(value, right.value()->toDouble())) {
            if (left.cell()->refcount == 1) {
                f->value = value;
                machine.pushAdopted(std::move(left));
            } else {
                machine.pushNew(newFloatCell(value));
            }
            return;
        }
    }
    machine.pushAdopted((left.*operation)(right));
}

// After an operator changed `target` in place, its methods learn their cell.
// That looks through everything an object holds, so a bounded run spends a
// step for each of its elements: a loop that grows an array by += costs as
// much as the array holds.
inline void changedInPlace(const variable& target) {
    target.value()->setOwner(target.cell());
    if (target.type() == TypeCode::Object) PSLVM::spendSteps(target.value()->length());
}

// t v -> t: t itself changed in place by v. A float t with a number v is
// changed as a plain double, as vFloat's own operation does.
template <void (vBase::*operation)(Cell*), int32_t (*intOperation)(int32_t, int32_t),
          bool (*floatOperation)(double&, double)>
void compound(PSLVM& machine) {
    variable value = machine.pop();
    if (compoundNumbers<intOperation, floatOperation>(machine.top().cell(), value.cell())) return;
    variable target = machine.top();
    (target.value()->*operation)(value.cell());
    changedInPlace(target);
}

// l r -> b, the int 0 or 1.
template <bool (vBase::*comparison)(Cell*), bool (*intComparison)(int32_t, int32_t)>
void compare(PSLVM& machine) {
    Cell* rightCell = machine.cellFromTop(0);
    Cell* leftCell = machine.cellFromTop(1);
    vInt* l = leftCell ? asInt(leftCell) : nullptr;
    vInt* r = rightCell ? asInt(rightCell) : nullptr;
    if (l && r) {
        bool result = intComparison(l->value, r->value);
        machine.drop();  // two ints: nothing runs when they go
        machine.drop();
        if (!jumpOn(machine, result)) pushInt(machine, result ? 1 : 0);
        return;
    }
    variable right = machine.pop();
    variable left = machine.pop();
    pushInt(machine, (left.value()->*comparison)(right.cell()) ? 1 : 0);
}

// v -> r: a copy of v changed in place.
inline void unary(PSLVM& machine, void (vBase::*operation)()) {
    variable copy = machine.pop().clone();
    (copy.value()->*operation)();
    machine.push(copy);
}

// v -> old (postfix) or v -> v (prefix), v changed in place by 1 (+= 1 or -= 1).
template <void (vBase::*operation)(Cell*), int32_t (*intOperation)(int32_t, int32_t)>
void step(PSLVM& machine, bool postfix) {
    if (postfix) {
        Cell* top = machine.cellFromTop(0);
        if (vInt* n = top ? asInt(top) : nullptr) {  // the old value takes the target's place
            Cell* target = machine.replaceTop(newIntCell(n->value));
            n->value = intOperation(n->value, 1);
            release(target);
            return;
        }
        variable target = machine.pop();
        variable one = newInt(1);
        machine.push(target.clone());
        (target.value()->*operation)(one.cell());
        changedInPlace(target);
        return;
    }
    if (vInt* n = asInt(machine.top().cell())) {
        n->value = intOperation(n->value, 1);
        return;
    }
    variable one = newInt(1);
    variable target = machine.top();
    (target.value()->*operation)(one.cell());
    changedInPlace(target);
}

// "name ++" (INC, DEC, PINC or PDEC after a named int): what step() above
// does to the int, `old` being its value before. The caller pushes what the
// instruction leaves (the old value in a new int for the postfix forms, the
// name's own cell for the prefix ones). False, with nothing done, for any
// other byte or value.
inline bool stepNamed(Cell* cell, int byte, int32_t& old) {
    vInt* n = asInt(cell);
    if (!n) return false;
    old = n->value;
    switch (byte) {
    case V::INC::opcodeByte:
    case V::PINC::opcodeByte:
        n->value = IntArithmetic::addAssign(n->value, 1);
        return true;
    case V::DEC::opcodeByte:
    case V::PDEC::opcodeByte:
        n->value = IntArithmetic::subAssign(n->value, 1);
        return true;
    default:
        return false;
    }
}

// An int position within an object's elements is looked up directly; every
// other pair takes the general index access.
inline void index(PSLVM& machine) {
    variable index = machine.pop();
    variable object = machine.pop();
    if (V::vInt* position = asInt(index.cell())) {
        V::vBase* value = plainOrTarget(object.value());
        if (value->shape() == V::vBase::Shape::Object && position->value >= 0) {
            VariableArray& elements = static_cast<V::vObject*>(value)->elements;
            if (unsigned(position->value) < elements.length) {
                machine.push(elements[unsigned(position->value)].cell());
                return;
            }
        }
    }
    machine.push(object[index]);
}

// A number that only the stack holds (a computed result, about to be
// dropped) given to an empty plain object without code: what substituteInt
// or substituteFloat would do, but the number's own object moves into the
// target and the target's empty object takes its place, to go with the
// result's cell (deleted as substituteNumber would delete it: such an
// object has nothing to run first).
inline bool moveNumberInto(Cell* target, Cell* right) {
    const vBase::Shape shape = right->value->shape();
    if (right->refcount != 1 || (shape != vBase::Shape::Int && shape != vBase::Shape::Float)) return false;
    if (target->value->shape() != vBase::Shape::Object) return false;
    auto* object = static_cast<V::vObject*>(target->value);
    if (object->hasData() || object->code) return false;
    std::swap(target->value, right->value);
    return true;
}

// t v -> t, with =.
inline void substitution(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    if (moveNumberInto(target, value.cell())) return;
    if (substituteInt(target, value.cell()) || substituteFloat(target, value.cell())) return;
    // A reference given a plain object that is not a constant of the code
    // ("pointer p = list[i]"): nothing to detach, and a reference stays
    // itself and has no owner to be told.
    if (target->value->shape() == vBase::Shape::Pointer && value.cell()->value->shape() == vBase::Shape::Object &&
        !isLiteral(value.cell())) {
        static_cast<V::vPointer*>(target->value)->V::vPointer::substitute(value.cell());
        return;
    }
    substituteInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
}

}  // namespace PSL::ops
