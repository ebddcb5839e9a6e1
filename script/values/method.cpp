/*
 * Runs script functions bound to an object, and native callables, through two entry points. The
 * call methods work on the machine's stack, where the argument is replaced by the result; the
 * invoke methods take the argument directly and hand the result back in out. A scripted call only
 * enters a scope and leaves the running to the machine's loop, while a scripted invoke runs the
 * machine itself before it returns.
 */
#include "script/values/method.h"

#include "script/nesting.h"
#include "script/scope.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL {

using vBase = variable::Variable::vBase;
using vMethod = variable::Variable::vMethod;
using vObject = variable::Variable::vObject;

// ---------------------------------------------------------------- vMethod

vMethod::vMethod(Cell* functionCell, Cell* bound) : function(functionCell) {
    retain(function);
    binding.bind(bound);
}

vMethod::~vMethod() { release(function); }

vBase* vMethod::clone() const {
    auto* copy = new vMethod(function, binding.cell());
    if (Cell* held = binding.held()) copy->binding.hold(held);
    return copy;
}

// Visits the same cells as mark: the function, and the binding's cell only when held() gives one.
void vMethod::countHeld() {
    countHeldCell(function);
    if (Cell* held = binding.held()) countHeldCell(held);
}

void vMethod::mark() {
    markHeldCell(function);
    if (Cell* held = binding.held()) markHeldCell(held);
}

void vMethod::setFunction(Cell* cell) {
    // Retaining first matters when cell is already the current function: releasing first could
    // drop its last reference before it is stored again.
    retain(cell);
    release(function);
    function = cell;
}

// A function or a method gives the method a new function and keeps the
// binding; native callables replace the method.
vBase* vMethod::substitute(Cell* right) {
    switch (TypeCode(right->value->typeCode())) {
    case TypeCode::Object:
        if (right->value->getCode()) setFunction(right);
        return this;
    case TypeCode::CFunction:
        return vBase::substitute(right);
    case TypeCode::Method:
        // Only the function is taken from the other method; its binding is ignored.
        setFunction(right->value->element(0));
        return this;
    case TypeCode::CMethod: {
        vBase* copy = right->value->clone();
        // The binding must be read before this is deleted. Afterwards the caller may use only the
        // returned pointer.
        copy->push(binding.cell());
        delete this;
        return copy;
    }
    default:
        return this;
    }
}

variable::string& vMethod::toString(variable::string& out) {
    out = variable::string("[Method]");
    return out;
}

Cell* vMethod::element(unsigned index) { return index == 0 ? function : binding.cell(); }

// The function must have code, which both callers check first. The previous scope is passed on to
// the new one as it becomes current.
void vMethod::enterScope(PSLVM& machine) {
    Code* code = function->value->getCode();
    machine.current = new variable::Variable::MethodScope(code, function, binding.cell(), machine.current);
}

// Without code the argument stays on the stack as the result; a call past
// the machine's depth gives nil in its place.
void vMethod::call(PSLVM& machine, Cell*) {
    if (!function->value->getCode()) return;
    if (machine.callTooDeep()) {
        machine.top() = variable(TypeCode::Nil);
        return;
    }
    enterScope(machine);
}

variable& vMethod::invoke(variable& out, PSLVM& machine, const variable& argument, Cell*) {
    if (!function->value->getCode()) {
        out = variable(TypeCode::Nil);
        return out;
    }
    // Lives until invoke returns, so it spans the whole nested run.
    const NestedRun nested;
    if (!nested.allowed() || machine.callTooDeep()) {
        out = variable(TypeCode::Nil);
        return out;
    }
    enterScope(machine);
    machine.push(argument);
    machine.run();
    out = machine.pop();
    return out;
}

// ---------------------------------------------------------------- NativeBinding

void NativeBinding::call(PSLVM& machine, Cell*) {
    // One pop and one push leave the stack depth as it was.
    variable argument = machine.pop();
    machine.push(callNative(argument));
}

variable& NativeBinding::invoke(variable& out, PSLVM&, const variable& argument, Cell*) {
    out = callNative(argument);
    return out;
}

}  // namespace PSL
