#include "script/values/native.h"

#include <utility>

#include "script/vm.h"

namespace PSL {

using vCFunction = variable::Variable::vCFunction;
using vCMethod = variable::Variable::vCMethod;
using vBase = variable::Variable::vBase;

// A native function is replaced only by another function.
vBase* vCFunction::substitute(Cell* right) {
    int code = right->value->typeCode();
    bool function = code == int(TypeCode::CFunction) || code == int(TypeCode::BindFunction) ||
                    (code == int(TypeCode::Object) && right->value->getCode());
    return function ? vBase::substitute(right) : this;
}

variable::string& vCFunction::toString(variable::string& out) {
    out = variable::string("[CFunction]");
    return out;
}

// The result a script sees is a copy of what the native returned. A new
// number that nothing else holds is its own copy: it goes in place of one
// (and spends the copy's step), as no one could tell the two apart.
void vCFunction::call(PSLVM& machine, Cell*) {
    variable argument = machine.pop();
    {
        variable result = function(argument);
        const vBase::Shape shape = result.value()->shape();
        if (result.cell()->refcount == 1 && (shape == vBase::Shape::Int || shape == vBase::Shape::Float)) {
            PSLVM::spendStep();
            machine.pushAdopted(std::move(result));
        } else {
            machine.push(variable::adopted(cloneCell(result.cell())));
        }
    }
}

variable& vCFunction::invoke(variable& out, PSLVM&, const variable& argument, Cell*) {
    variable shared = argument;
    out = function(shared);
    return out;
}

// Another method takes this one's place, bound to the same object.
vBase* vCMethod::clone() const {
    auto* copy = new vCMethod(method, binding.cell());
    if (Cell* held = binding.held()) copy->binding.hold(held);
    return copy;
}

void vCMethod::countHeld() {
    if (Cell* held = binding.held()) countHeldCell(held);
}

void vCMethod::mark() {
    if (Cell* held = binding.held()) markHeldCell(held);
}

vBase* vCMethod::substitute(Cell* right) {
    int code = right->value->typeCode();
    if (code < int(TypeCode::Method) || code > int(TypeCode::BindMethod)) return this;
    vBase* copy = right->value->clone();
    if (Cell* bound = binding.cell()) copy->push(bound);
    delete this;
    return copy;
}

variable::string& vCMethod::toString(variable::string& out) {
    out = variable::string("[CMethod]");
    return out;
}

variable vCMethod::callNative(const variable& argument) {
    Cell* bound = binding.cell();
    variable self = bound ? variable::shared(bound) : variable(TypeCode::Nil);
    variable shared = argument;
    return method(self, shared);
}

// Unlike a native function's, a native method's result is pushed as it is.
void vCMethod::call(PSLVM& machine, Cell*) {
    variable argument = machine.pop();
    machine.push(callNative(argument));
}

variable& vCMethod::invoke(variable& out, PSLVM&, const variable& argument, Cell*) {
    out = callNative(argument);
    return out;
}

}  // namespace PSL
