// Assignments and the unary and binary operators. The value classes decide
// what an operator does; the left operand's class decides the result's.

#include <utility>

#include "script/ops/fast_paths.h"
#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/int_fast_paths.h"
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
