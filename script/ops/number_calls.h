#pragma once
// Calls on numbers: a plain function entered with its number parameters
// declared at once, or a body of numbers alone worked out without a scope.

#include "script/ops/declared_numbers.h"
#include "script/ops/parameter_paths.h"

namespace PSL::ops {

// A call of a function whose body works on numbers alone (Code::numberBody),
// given the numbers its parameters take (allNumbers): the body is worked out
// on plain numbers, without a scope, its parameters or its locals; the
// `values` on the stack for the call (the callee, the arguments) go and the
// returned number is pushed in their place, a cell of its own as the
// return's operator leaves it. The call's and the return's steps are spent.
// False, with nothing done, where the instructions must run: an operator
// would take its general path, the steps left would end the run inside the
// call, or letting the callee go might run something (nobody else holds it;
// its scope would let it go only after the return).
[[gnu::noinline]] inline bool workOutNumberCall(PSLVM& machine, Cell* callee, Code* code, Cell* const* numbers,
                                                unsigned total, unsigned values) {
    using Kind = Code::NumberStep::Kind;
    const std::vector<Code::NumberStep>& steps = code->numberBody();
    // (A code whose items were taken away keeps its bytes and its steps.)
    if (steps.empty() || code->items.size() != code->runBytes.size() || callee->refcount == 1 ||
        (PSLVM::stepsBounded && PSLVM::stepsLeft < 2)) {
        return false;
    }
    NumberResult slots[Code::numberSlots];
    for (unsigned i = 0; i < total; ++i) numberOf(numbers[i], slots[i]);
    NumberResult stack[maxDeclaredDepth];
    int depth = 0;
    OpCode* const* items = code->items.data();
    for (const Code::NumberStep& step : steps) {
        switch (step.kind) {
        case Kind::Local:
            stack[depth++] = slots[step.index];
            break;
        case Kind::Constant:
            if (!numberOf(static_cast<Constant*>(items[step.index])->constant().cell(), stack[depth++])) return false;
            break;
        case Kind::Operator:
            if (!operateNumbers(step.byte, stack[depth - 2], stack[depth - 1])) return false;
            --depth;
            break;
        case Kind::Declare:
            slots[step.index] = stack[--depth];
            break;
        case Kind::Return:
            for (unsigned i = 0; i < values; ++i) machine.drop();
            machine.pushNew(newNumberCell(stack[0]));
            if (PSLVM::stepsBounded) PSLVM::stepsLeft -= 2;
            return true;
        }
    }
    return false;
}

// "callee first last" on the stack before "LIST; CALL": a call of a plain
// function whose code starts with a parameter list of plain locals, given
// numbers (`first` a number, or a list of numbers only the stack holds, that
// LIST would push `last` into). The function's scope is entered with the
// parameters declared from the numbers as they stand, without the argument
// list, the parameter list or ARGUMENT; the three values go, and the list of
// the parameters is pushed where ARGUMENT would leave it as the frame's
// value. The new scope (the caller makes it current); the current scope
// when the call was worked out whole instead (workOutNumberCall); or null
// with nothing done.
[[gnu::noinline]] inline Scope* enterWithNumbers(PSLVM& machine) {
    Cell* callee = machine.cellFromTop(2);
    if (!callee || callee->value->shape() != vBase::Shape::Object) return nullptr;
    Code* code = static_cast<V::vObject*>(callee->value)->code;
    if (!code) return nullptr;
    Cell* numbers[maxRunTogether];
    unsigned total = 0;
    Cell* first = machine.cellFromTop(1);
    const vBase::Shape shape = first->value->shape();
    if (shape == vBase::Shape::Int || shape == vBase::Shape::Float) {
        numbers[total++] = first;
    } else if (first->refcount != 1 || !numbersOfList(first, numbers, total, 1)) {
        return nullptr;
    }
    numbers[total++] = machine.cellFromTop(0);
    const Code::ParameterList& list = code->parameterList();
    // (A code whose items were taken away keeps its bytes: its list is past its end.)
    if (list.count != int(total) || list.after > code->count() || !allNumbers(numbers, total)) return nullptr;
    if (!code->numberBody().empty() && workOutNumberCall(machine, callee, code, numbers, total, 3)) {
        return machine.current;
    }
    // Past the machine's depth CALL's own way refuses the call.
    if (machine.current && machine.current->depth >= PSLVM::maxDepth) return nullptr;
    const int after = list.after;
    const bool leavesList = list.leavesList;
    Scope* entered = new V::FunctionScope(code, callee, machine.current);
    Cell* parameters[maxRunTogether];
    declareNumberParameters(machine, entered, 0, numbers, total, leavesList ? parameters : nullptr);
    entered->position = after;
    machine.drop();
    machine.drop();
    machine.drop();
    if (leavesList) pushParameterList(machine, parameters, total);
    return entered;
}

// A call of a plain function's `code` with one argument, on top of the
// stack, where the caller's code goes on after the call: its scope is
// entered as CALL and the object's own call would enter it, taking over the
// one reference to `callee` the caller gives. A number into the one plain
// local "PUSH_NULL; LOCAL name; ARGUMENT" that the code starts with is
// declared here, as the run loop would at the PUSH_NULL, and a POP after it
// (the first statement's) run at once. The argument stays on the stack.
[[gnu::always_inline]] inline void enterOneArgumentCall(PSLVM& machine, Code* code, Cell* callee) {
    Scope* entered = new V::FunctionScope(code, callee, machine.current, V::FunctionScope::AdoptFunction{});
    machine.current = entered;
    const uint8_t* bytes = code->runBytes.data();
    if (code->count() >= 3 && bytes[0] == V::PUSH_NULL::opcodeByte && bytes[1] == V::LOCAL::opcodeByte &&
        bytes[2] == V::ARGUMENT::opcodeByte && declareNumberParameter(machine, *static_cast<Name*>(code->items[1]))) {
        entered->position = 3;
        if (code->count() > 3 && bytes[3] == V::POP::opcodeByte) {
            machine.drop();
            entered->position = 4;
        }
    }
}

}  // namespace PSL::ops
