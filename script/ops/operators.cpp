// Assignments and the unary and binary operators. The value classes decide
// what an operator does; the left operand's class decides the result's.

#include <utility>

#include "script/nesting.h"
#include "script/ops/fast_paths.h"
#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/int_fast_paths.h"
#include "script/values/tuple.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;
using vBase = V::vBase;

using namespace ops;

ExecResult V::SUBSTITUTION::Exec(PSLVM& machine) {
    substitution(machine);
    return ExecResult::Next;
}

// t v -> t, with :=.
ExecResult V::ASSIGNMENT::Exec(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    assignInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
    return ExecResult::Next;
}

namespace {
// Whether substituteInt or substituteFloat takes the pair (see
// substituteNumber): a number right value into a number of its own kind or
// an empty plain object without code.
bool numberTakes(Cell* target, Cell* right) {
    const vBase::Shape shape = right->value->shape();
    if (shape != vBase::Shape::Int && shape != vBase::Shape::Float) return false;
    vBase* value = target->value;
    if (value->shape() == shape) return true;
    if (value->shape() != vBase::Shape::Object) return false;
    auto* object = static_cast<V::vObject*>(value);
    return !object->hasData() && !object->code;
}

// A parameter list given a list of numbers, as "f(local a, local b)" called
// with f(1, 2.5) is: the tuple's substitute (destructure) copies the
// argument list and then each copied number into its parameter, which comes
// to each parameter taking its number's value as substituteInt or
// substituteFloat gives it. Done so when every pair is such a pair and the
// argument list is a temporary that only the stack held (the general path
// would replace its literal elements by copies first, which then nobody
// sees). False, with nothing done, otherwise.
bool numberArguments(Cell* pattern, Cell* argument) {
    if (argument->refcount != 1 || pattern->value->typeCode() != int(TypeCode::Tuple) ||
        argument->value->typeCode() != int(TypeCode::Tuple)) {
        return false;
    }
    const VariableArray& parameters = static_cast<V::vRArray*>(pattern->value)->elements;
    const VariableArray& numbers = static_cast<V::vRArray*>(argument->value)->elements;
    if (numbers.length < 2) return false;  // a one-element list copies as its element
    const unsigned count = parameters.length < numbers.length ? parameters.length : numbers.length;
    for (unsigned i = 0; i < count; ++i) {
        if (!numberTakes(parameters[i].cell(), numbers[i].cell())) return false;
    }
    const NestedValue nested;  // as destructure's walk: past the bound nothing is stored
    if (!nested.allowed()) return true;
    for (unsigned i = 0; i < count; ++i) {
        if (!substituteInt(parameters[i].cell(), numbers[i].cell())) {
            substituteFloat(parameters[i].cell(), numbers[i].cell());
        }
    }
    return true;
}
}  // namespace

// The parameter pattern on top receives the call's argument below it.
ExecResult V::ARGUMENT::Exec(PSLVM& machine) {
    variable pattern = machine.pop();
    variable argument = machine.pop();
    if (substituteInt(pattern.cell(), argument.cell()) || numberArguments(pattern.cell(), argument.cell())) {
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
        compound<&vBase::member, &IntArithmetic::member, &FloatArithmetic::member>(machine);     \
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
