// Calls from native code into script values. Each call runs on a temporary
// machine of its own over the shared global object, so it can be made from
// inside a running script too; scopes a yielding function leaves on that
// machine are dropped with it, so resumable work belongs in thread values.

#include <initializer_list>

#include "script/values/base.h"
#include "script/vm.h"

namespace PSL {

namespace {

variable invokeWith(Cell* callee, const variable& argument) {
    PSLVM machine(globalObject());
    variable result;
    callee->value->invoke(result, machine, argument, callee);
    return result;
}

variable tupleOf(std::initializer_list<const variable*> items) {
    variable tuple(TypeCode::Tuple);
    for (const variable* item : items) tuple.value()->push(item->cell());
    return tuple;
}

}  // namespace

variable variable::operator()() const {
    PSLVM machine(globalObject());
    variable result;
    cell_->value->invokeNoArg(result, machine, cell_);
    return result;
}

variable variable::operator()(const variable& argument) const { return invokeWith(cell_, argument); }

variable variable::operator()(const variable& first, const variable& second) const {
    return invokeWith(cell_, tupleOf({&first, &second}));
}

variable variable::operator()(const variable& first, const variable& second, const variable& third) const {
    return invokeWith(cell_, tupleOf({&first, &second, &third}));
}

}  // namespace PSL
