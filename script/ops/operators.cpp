// Assignments and the unary and binary operators. The value classes decide
// what an operator does; the left operand's class decides the result's.

#include <utility>

#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/int_fast_paths.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;
using vBase = V::vBase;

namespace {

using vInt = V::vInt;
using Scope = V::Scope;
using OpCode = V::OpCode;

variable newInt(int value) { return variable(value); }

// Pushes a new int cell.
void pushInt(PSLVM& machine, int32_t value) { machine.pushNew(newCell(new vInt(value))); }

// A comparison of two ints whose result a conditional jump takes at once
// (JT, JF, JRF) does that jump itself: the int 0 or 1 it would push is
// seen by nothing but the jump, which drops it.
bool jumpOn(PSLVM& machine, bool result) {
    Scope* scope = machine.current;
    if (!scope || scope->position >= scope->code->count()) return false;
    OpCode* next = scope->code->at(scope->position);
    int byte = next->Byte();
    if (byte != V::JT::opcodeByte && byte != V::JF::opcodeByte && byte != V::JRF::opcodeByte) return false;
    int operand = static_cast<ops::Jump*>(next)->operand();
    ++scope->position;
    if (byte == V::JT::opcodeByte && result) scope->position = operand;
    if (byte == V::JF::opcodeByte && !result) scope->position = operand;
    if (byte == V::JRF::opcodeByte && !result) scope->position += operand;
    return true;
}

// Each operator below has a general path, the value operation, and a fast
// path for two ints made of the ints' own arithmetic (int_fast_paths.h).

// l r -> x: a copy of l changed in place by r. A float l is copied and
// changed as a plain double (a new float has nothing to be told of its cell).
template <variable (variable::*operation)(const variable&) const, int32_t (*intOperation)(int32_t, int32_t),
          bool (*floatOperation)(double&, double)>
void arithmetic(PSLVM& machine) {
    variable right = machine.pop();
    variable left = machine.pop();
    vInt* l = asInt(left.cell());
    vInt* r = asInt(right.cell());
    if (l && r) {
        pushInt(machine, intOperation(l->value, r->value));
        return;
    }
    if (V::vFloat* f = asFloat(left.cell())) {
        double value = f->value;
        if (floatOperation(value, right.value()->toDouble())) {
            machine.pushNew(newCell(new V::vFloat(value)));
            return;
        }
    }
    machine.pushAdopted((left.*operation)(right));
}

// t v -> t: t itself changed in place by v.
template <void (vBase::*operation)(Cell*), int32_t (*intOperation)(int32_t, int32_t)>
void compound(PSLVM& machine) {
    variable value = machine.pop();
    vInt* t = asInt(machine.top().cell());
    vInt* v = asInt(value.cell());
    if (t && v) {
        t->value = intOperation(t->value, v->value);
        return;
    }
    variable target = machine.top();
    (target.value()->*operation)(value.cell());
    target.value()->setOwner(target.cell());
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
void unary(PSLVM& machine, void (vBase::*operation)()) {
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
            Cell* target = machine.replaceTop(newCell(new vInt(n->value)));
            n->value = intOperation(n->value, 1);
            release(target);
            return;
        }
        variable target = machine.pop();
        variable one = newInt(1);
        machine.push(target.clone());
        (target.value()->*operation)(one.cell());
        target.value()->setOwner(target.cell());
        return;
    }
    if (vInt* n = asInt(machine.top().cell())) {
        n->value = intOperation(n->value, 1);
        return;
    }
    variable one = newInt(1);
    variable target = machine.top();
    (target.value()->*operation)(one.cell());
    target.value()->setOwner(target.cell());
}

}  // namespace

// t v -> t, with =.
ExecResult V::SUBSTITUTION::Exec(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    if (substituteInt(target, value.cell())) return ExecResult::Next;
    substituteInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
    return ExecResult::Next;
}

// t v -> t, with :=.
ExecResult V::ASSIGNMENT::Exec(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    assignInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
    return ExecResult::Next;
}

// The parameter pattern on top receives the call's argument below it.
ExecResult V::ARGUMENT::Exec(PSLVM& machine) {
    variable pattern = machine.pop();
    variable argument = machine.pop();
    if (substituteInt(pattern.cell(), argument.cell())) {
        machine.pushAdopted(std::move(pattern));
        return ExecResult::Next;
    }
    variable source = ops::mayBindReference(pattern.cell()) ? ops::detachLiterals(argument) : argument;
    substituteInto(pattern.cell(), source.cell());
    machine.push(pattern);
    return ExecResult::Next;
}

ExecResult V::PLUS::Exec(PSLVM&) { return ExecResult::Next; }
ExecResult V::MINUS::Exec(PSLVM& machine) {
    unary(machine, &vBase::negate);
    return ExecResult::Next;
}
ExecResult V::COMPL::Exec(PSLVM& machine) {
    unary(machine, &vBase::complement);
    return ExecResult::Next;
}

ExecResult V::NOT::Exec(PSLVM& machine) {
    machine.push(newInt(machine.pop().value()->toBool() ? 0 : 1));
    return ExecResult::Next;
}

ExecResult V::DEREF::Exec(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = value.value()->target();
    machine.push(target ? target : value.cell());
    return ExecResult::Next;
}

// &5 refers to a copy of the literal, never to the literal itself.
ExecResult V::REF::Exec(PSLVM& machine) {
    machine.push(ops::detachLiterals(machine.pop()).pointer());
    return ExecResult::Next;
}

ExecResult V::INC::Exec(PSLVM& machine) {
    step<&vBase::addAssign, &IntArithmetic::addAssign>(machine, true);
    return ExecResult::Next;
}
ExecResult V::DEC::Exec(PSLVM& machine) {
    step<&vBase::subAssign, &IntArithmetic::subAssign>(machine, true);
    return ExecResult::Next;
}
ExecResult V::PINC::Exec(PSLVM& machine) {
    step<&vBase::addAssign, &IntArithmetic::addAssign>(machine, false);
    return ExecResult::Next;
}
ExecResult V::PDEC::Exec(PSLVM& machine) {
    step<&vBase::subAssign, &IntArithmetic::subAssign>(machine, false);
    return ExecResult::Next;
}

ExecResult V::CLOSURE::Exec(PSLVM& machine) {
    if (machine.current) machine.current->capture(machine.top().cell());
    return ExecResult::Next;
}

#define PSL_ARITHMETIC_INSTRUCTIONS(member, symbol, binaryInstruction, compoundInstruction, ...) \
    ExecResult V::binaryInstruction::Exec(PSLVM& machine) {                                      \
        constexpr auto operation = &variable::operator symbol;                                   \
        arithmetic<operation, &IntArithmetic::member, &FloatArithmetic::member>(machine);        \
        return ExecResult::Next;                                                                 \
    }                                                                                            \
    ExecResult V::compoundInstruction::Exec(PSLVM& machine) {                                    \
        compound<&vBase::member, &IntArithmetic::member>(machine);                               \
        return ExecResult::Next;                                                                 \
    }
PSL_COMPOUND_OPERATORS(PSL_ARITHMETIC_INSTRUCTIONS)
#undef PSL_ARITHMETIC_INSTRUCTIONS

#define PSL_COMPARISON_INSTRUCTION(member, symbol, instruction)   \
    ExecResult V::instruction::Exec(PSLVM& machine) {             \
        compare<&vBase::member, &IntArithmetic::member>(machine); \
        return ExecResult::Next;                                  \
    }
PSL_COMPARISONS(PSL_COMPARISON_INSTRUCTION)
#undef PSL_COMPARISON_INSTRUCTION

ExecResult V::BAND::Exec(PSLVM& machine) {
    variable right = machine.pop();
    variable left = machine.pop();
    machine.push(newInt(left.value()->toBool() && right.value()->toBool() ? 1 : 0));
    return ExecResult::Next;
}

ExecResult V::BOR::Exec(PSLVM& machine) {
    variable right = machine.pop();
    variable left = machine.pop();
    machine.push(newInt(left.value()->toBool() || right.value()->toBool() ? 1 : 0));
    return ExecResult::Next;
}

}  // namespace PSL
