// Assignments and the unary and binary operators. The value classes decide
// what an operator does; the left operand's class decides the result's.

#include <utility>

#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/number.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;
using vBase = V::vBase;

namespace {

using vInt = V::vInt;
using Scope = V::Scope;
using OpCode = V::OpCode;

variable newInt(int value) { return variable(value); }

// Fast paths for the commonest operands, two ints: the same results the
// value operations give, without their virtual calls and copies.
vInt* asInt(Cell* cell) {
    return cell->value->shape() == vBase::Shape::Int ? static_cast<vInt*>(cell->value) : nullptr;
}
int32_t wrapped(uint32_t bits) { return int32_t(bits); }

// The int that `op` makes of two ints, for the operators that have a fast
// path; false for the others.
bool intArithmetic(variable (variable::*operation)(const variable&) const, int32_t l, int32_t r, int32_t& out) {
    if (operation == &variable::operator+) {
        out = wrapped(uint32_t(l) + uint32_t(r));
    } else if (operation == &variable::operator-) {
        out = wrapped(uint32_t(l) - uint32_t(r));
    } else if (operation == &variable::operator*) {
        out = wrapped(uint32_t(l) * uint32_t(r));
    } else {
        return false;
    }
    return true;
}

// = of an int into an int, or into an empty plain object without code:
// what `substitute` does there (the int takes the value; the empty object,
// which has no destructor member to run, gives way to a copy of the int),
// without its virtual calls. False when it does not apply.
bool substituteInt(Cell* target, Cell* right) {
    vInt* r = asInt(right);
    if (!r) return false;
    vBase* value = target->value;
    if (value->shape() == vBase::Shape::Int) {
        static_cast<vInt*>(value)->value = r->value;
        return true;
    }
    if (value->shape() != vBase::Shape::Object) return false;
    auto* object = static_cast<V::vObject*>(value);
    if (object->hasData() || object->code) return false;
    target->value = new vInt(r->value);
    delete object;
    return true;
}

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

// t v -> t, with = or := (`store`).
void storeInto(PSLVM& machine, void (*store)(Cell*, Cell*)) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    if (store == substituteInto && substituteInt(target, value.cell())) return;
    store(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
}

// l r -> x: a copy of l changed in place by r.
void arithmetic(PSLVM& machine, variable (variable::*operation)(const variable&) const) {
    variable right = machine.pop();
    variable left = machine.pop();
    vInt* l = asInt(left.cell());
    vInt* r = asInt(right.cell());
    int32_t result;
    if (l && r && intArithmetic(operation, l->value, r->value, result)) {
        pushInt(machine, result);
        return;
    }
    machine.pushAdopted((left.*operation)(right));
}

// t v -> t: t itself changed in place by v.
void compound(PSLVM& machine, void (vBase::*operation)(Cell*)) {
    variable value = machine.pop();
    if (operation == &vBase::addAssign) {
        vInt* t = asInt(machine.top().cell());
        vInt* v = asInt(value.cell());
        if (t && v) {
            t->value = wrapped(uint32_t(t->value) + uint32_t(v->value));
            return;
        }
    }
    variable target = machine.top();
    (target.value()->*operation)(value.cell());
    target.value()->setOwner(target.cell());
}

void compare(PSLVM& machine, bool (vBase::*comparison)(Cell*)) {
    Cell* rightCell = machine.cellFromTop(0);
    Cell* leftCell = machine.cellFromTop(1);
    vInt* l = leftCell ? asInt(leftCell) : nullptr;
    vInt* r = rightCell ? asInt(rightCell) : nullptr;
    if (l && r) {
        bool result;
        if (comparison == &vBase::less) {
            result = l->value < r->value;
        } else if (comparison == &vBase::greater) {
            result = l->value > r->value;
        } else if (comparison == &vBase::lessEqual) {
            result = l->value <= r->value;
        } else if (comparison == &vBase::greaterEqual) {
            result = l->value >= r->value;
        } else if (comparison == &vBase::equal) {
            result = l->value == r->value;
        } else {
            result = l->value != r->value;
        }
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

// v -> old (postfix) or v -> v (prefix), stepping v by one.
void step(PSLVM& machine, void (vBase::*operation)(Cell*), bool postfix) {
    uint32_t delta = operation == &vBase::addAssign ? 1u : 0u - 1u;
    if (postfix) {
        Cell* top = machine.cellFromTop(0);
        if (vInt* n = top ? asInt(top) : nullptr) {  // the old value takes the target's place
            Cell* target = machine.replaceTop(newCell(new vInt(n->value)));
            n->value = wrapped(uint32_t(n->value) + delta);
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
        n->value = wrapped(uint32_t(n->value) + delta);
        return;
    }
    variable one = newInt(1);
    variable target = machine.top();
    (target.value()->*operation)(one.cell());
    target.value()->setOwner(target.cell());
}

}  // namespace

ExecResult V::SUBSTITUTION::Exec(PSLVM& machine) {
    storeInto(machine, substituteInto);
    return ExecResult::Next;
}
ExecResult V::ASSIGNMENT::Exec(PSLVM& machine) {
    storeInto(machine, assignInto);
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
    step(machine, &vBase::addAssign, true);
    return ExecResult::Next;
}
ExecResult V::DEC::Exec(PSLVM& machine) {
    step(machine, &vBase::subAssign, true);
    return ExecResult::Next;
}
ExecResult V::PINC::Exec(PSLVM& machine) {
    step(machine, &vBase::addAssign, false);
    return ExecResult::Next;
}
ExecResult V::PDEC::Exec(PSLVM& machine) {
    step(machine, &vBase::subAssign, false);
    return ExecResult::Next;
}

ExecResult V::CLOSURE::Exec(PSLVM& machine) {
    if (machine.current) machine.current->capture(machine.top().cell());
    return ExecResult::Next;
}

ExecResult V::ADD::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator+);
    return ExecResult::Next;
}
ExecResult V::SUB::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator-);
    return ExecResult::Next;
}
ExecResult V::MUL::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator*);
    return ExecResult::Next;
}
ExecResult V::DIV::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator/);
    return ExecResult::Next;
}
ExecResult V::MOD::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator%);
    return ExecResult::Next;
}
ExecResult V::AND::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator&);
    return ExecResult::Next;
}
ExecResult V::OR::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator|);
    return ExecResult::Next;
}
ExecResult V::XOR::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator^);
    return ExecResult::Next;
}
ExecResult V::SHL::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator<<);
    return ExecResult::Next;
}
ExecResult V::SHR::Exec(PSLVM& machine) {
    arithmetic(machine, &variable::operator>>);
    return ExecResult::Next;
}

ExecResult V::SADD::Exec(PSLVM& machine) {
    compound(machine, &vBase::addAssign);
    return ExecResult::Next;
}
ExecResult V::SSUB::Exec(PSLVM& machine) {
    compound(machine, &vBase::subAssign);
    return ExecResult::Next;
}
ExecResult V::SMUL::Exec(PSLVM& machine) {
    compound(machine, &vBase::mulAssign);
    return ExecResult::Next;
}
ExecResult V::SDIV::Exec(PSLVM& machine) {
    compound(machine, &vBase::divAssign);
    return ExecResult::Next;
}
ExecResult V::SMOD::Exec(PSLVM& machine) {
    compound(machine, &vBase::modAssign);
    return ExecResult::Next;
}
ExecResult V::SAND::Exec(PSLVM& machine) {
    compound(machine, &vBase::andAssign);
    return ExecResult::Next;
}
ExecResult V::SOR::Exec(PSLVM& machine) {
    compound(machine, &vBase::orAssign);
    return ExecResult::Next;
}
ExecResult V::SXOR::Exec(PSLVM& machine) {
    compound(machine, &vBase::xorAssign);
    return ExecResult::Next;
}
ExecResult V::SSHL::Exec(PSLVM& machine) {
    compound(machine, &vBase::shlAssign);
    return ExecResult::Next;
}
ExecResult V::SSHR::Exec(PSLVM& machine) {
    compound(machine, &vBase::shrAssign);
    return ExecResult::Next;
}

ExecResult V::EQ::Exec(PSLVM& machine) {
    compare(machine, &vBase::equal);
    return ExecResult::Next;
}
ExecResult V::NEQ::Exec(PSLVM& machine) {
    compare(machine, &vBase::notEqual);
    return ExecResult::Next;
}
ExecResult V::LE::Exec(PSLVM& machine) {
    compare(machine, &vBase::lessEqual);
    return ExecResult::Next;
}
ExecResult V::GE::Exec(PSLVM& machine) {
    compare(machine, &vBase::greaterEqual);
    return ExecResult::Next;
}
ExecResult V::LT::Exec(PSLVM& machine) {
    compare(machine, &vBase::less);
    return ExecResult::Next;
}
ExecResult V::GT::Exec(PSLVM& machine) {
    compare(machine, &vBase::greater);
    return ExecResult::Next;
}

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
