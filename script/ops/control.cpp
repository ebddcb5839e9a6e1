// Instructions that move between scopes: calls, returns, loops, blocks,
// jumps and yields.

#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/tuple.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;

namespace {

bool isMethodValue(const variable& value) {
    if (value.value()->shape() != V::vBase::Shape::Other) return false;  // a number or a plain object
    int code = value.value()->typeCode();
    return code >= int(TypeCode::Method) && code <= int(TypeCode::BindMethod);
}
}  // namespace

// The caller's scope is left before the callee starts when a RETURN follows
// or the call ends its code, so tail calls keep the scope chain short (and
// the RETURN never runs). This instruction may be deleted with its scope's
// code while it runs, so nothing below touches it.
ExecResult V::CALL::Exec(PSLVM& machine) {
    variable callee = machine.takeSecond();  // the argument stays on the stack
    variable argument = machine.top();       // and is held until the call is made
    Scope* scope = machine.current;
    const bool atEnd = scope->position >= scope->code->count();
    const bool returnNext = !atEnd && scope->code->runBytes[scope->position] == V::RETURN::opcodeByte;
    Cell* bound = nullptr;  // a method's object, held until the call is made
    if (isMethodValue(callee)) {
        bound = callee.value()->element(1);
        if (bound) retain(bound);
    }
    if (returnNext) {
        machine.current = scope->onReturn();
    } else if (atEnd) {
        machine.current = scope->endOfCode(machine);
    }
    callee.value()->call(machine, callee.cell());
    if (bound) release(bound);
    // An argument list nothing else holds now (a native call's, which is over)
    // is emptied and kept for the next list, as if released here.
    if (argument.cell()->refcount == 1) keepArgumentList(argument.cell());
    return ExecResult::Call;
}

ExecResult V::RETURN::Exec(PSLVM& machine) {
    machine.current = machine.current->onReturn();
    return ExecResult::Return;
}

ExecResult V::BREAK::Exec(PSLVM& machine) {
    machine.current = machine.current->onBreak();
    return ExecResult::Break;
}

ExecResult V::CONTINUE::Exec(PSLVM& machine) {
    machine.current = machine.current->onContinue();
    return ExecResult::Continue;
}

ExecResult V::YIELD::Exec(PSLVM&) { return ExecResult::Yield; }

ExecResult V::GOTO::Exec(PSLVM& machine) {
    if (Scope* found = machine.current->gotoLabel(name())) machine.current = found;
    return ExecResult::Goto;
}

ExecResult V::SCOPE::Exec(PSLVM& machine) {
    machine.current = new AnonymousScope(body(), machine.current);
    return ExecResult::Block;
}

ExecResult V::LOOP::Exec(PSLVM& machine) {
    machine.current = new LoopScope(body(), restart(), machine.current);
    return ExecResult::Loop;
}

// ---------------------------------------------------------------- jumps

// The loops' jump back: a bounded run ends here like a yield.
ExecResult V::JMP::Exec(PSLVM& machine) {
    machine.current->position = operand();
    return PSLVM::stepsSpent() ? ExecResult::Yield : ExecResult::Next;
}

ExecResult V::JT::Exec(PSLVM& machine) {
    if (machine.pop().value()->toBool()) machine.current->position = operand();
    return ExecResult::Next;
}

ExecResult V::JF::Exec(PSLVM& machine) {
    if (!machine.pop().value()->toBool()) machine.current->position = operand();
    return ExecResult::Next;
}

ExecResult V::JR::Exec(PSLVM& machine) {
    machine.current->position += operand();
    return ExecResult::Next;
}

// The true value of || stays as the expression's value.
ExecResult V::JRT::Exec(PSLVM& machine) {
    if (machine.top().value()->toBool()) {
        machine.current->position += operand();
    } else {
        machine.pop();
    }
    return ExecResult::Next;
}

ExecResult V::JRF::Exec(PSLVM& machine) {
    if (!machine.pop().value()->toBool()) machine.current->position += operand();
    return ExecResult::Next;
}

}  // namespace PSL
