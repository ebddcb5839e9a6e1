// Instructions that move between scopes: calls, returns, loops, blocks,
// jumps and yields.

#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;

namespace {
constexpr int kindReturn = 22;
constexpr int endOfCode = 255;

bool isMethodValue(const variable& value) {
    int code = value.value()->typeCode();
    return code >= int(TypeCode::Method) && code <= int(TypeCode::BindMethod);
}
}  // namespace

// The caller's scope is left before the callee starts when a RETURN follows
// or the call ends its code, so tail calls keep the scope chain short (and
// the RETURN never runs). This instruction may be deleted with its scope's
// code while it runs, so nothing below touches it.
int V::CALL::Exec(PSLVM& machine) {
    variable callee = machine.takeSecond();  // the argument stays on the stack
    variable argument = machine.top();       // and is held until the call is made
    Scope* scope = machine.current;
    int next = scope->position < scope->code->count() ? scope->code->at(scope->position)->Kind() : endOfCode;
    Cell* bound = nullptr;  // a method's object, held until the call is made
    if (isMethodValue(callee)) {
        bound = callee.value()->element(1);
        if (bound) retain(bound);
    }
    if (next == kindReturn) {
        machine.current = scope->onReturn();
    } else if (next == endOfCode) {
        machine.current = scope->endOfCode(machine);
    }
    callee.value()->call(machine, callee.cell());
    if (bound) release(bound);
    return 1;
}

int V::RETURN::Exec(PSLVM& machine) {
    machine.current = machine.current->onReturn();
    return 2;
}

int V::BREAK::Exec(PSLVM& machine) {
    machine.current = machine.current->onBreak();
    return 4;
}

int V::CONTINUE::Exec(PSLVM& machine) {
    machine.current = machine.current->onContinue();
    return 5;
}

int V::YIELD::Exec(PSLVM&) { return 7; }

int V::GOTO::Exec(PSLVM& machine) {
    if (Scope* found = machine.current->gotoLabel(name())) machine.current = found;
    return 6;
}

int V::SCOPE::Exec(PSLVM& machine) {
    machine.current = new AnonymousScope(body(), machine.current);
    return 8;
}

int V::LOOP::Exec(PSLVM& machine) {
    machine.current = new LoopScope(body(), restart(), machine.current);
    return 10;
}

// ---------------------------------------------------------------- jumps

// The loops' jump back: a bounded run ends here like a yield.
int V::JMP::Exec(PSLVM& machine) {
    machine.current->position = operand();
    return PSLVM::stepsSpent() ? 7 : 0;
}

int V::JT::Exec(PSLVM& machine) {
    if (machine.pop().value()->toBool()) machine.current->position = operand();
    return 0;
}

int V::JF::Exec(PSLVM& machine) {
    if (!machine.pop().value()->toBool()) machine.current->position = operand();
    return 0;
}

int V::JR::Exec(PSLVM& machine) {
    machine.current->position += operand();
    return 0;
}

// The true value of || stays as the expression's value.
int V::JRT::Exec(PSLVM& machine) {
    if (machine.top().value()->toBool()) {
        machine.current->position += operand();
    } else {
        machine.pop();
    }
    return 0;
}

int V::JRF::Exec(PSLVM& machine) {
    if (!machine.pop().value()->toBool()) machine.current->position += operand();
    return 0;
}

}  // namespace PSL
