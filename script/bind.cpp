#include "script/bind.h"

#include <vector>

#include "script/host.h"
#include "script/vm.h"

namespace PSL {
namespace {

// The merged values in order, each shared.
std::vector<variable> mergedValues(const variable& argument, const variable& defaults) {
    std::vector<variable> values;
    int given = argument.value()->length();
    for (int i = 0; i < given; ++i) values.push_back(variable::shared(elementOrSelf(argument.cell(), unsigned(i))));
    int known = defaults.value()->length();
    for (int i = given < 0 ? 0 : given; i < known; ++i) {
        values.push_back(variable::shared(elementOrSelf(defaults.cell(), unsigned(i))));
    }
    return values;
}

variable tupleOf(const std::vector<variable>& values) {
    variable tuple(TypeCode::Tuple);
    for (const variable& value : values) tuple.value()->push(value.cell());
    return tuple;
}

}  // namespace

variable mergeArguments(const variable& argument, const variable& defaults) {
    return tupleOf(mergedValues(argument, defaults)).pointer();
}

// A position past the merged values reads as nothing: a null pointer and the
// absent text.
variable BindNativeValue::callNative(const variable& argument) {
    std::vector<variable> values = mergedValues(argument, defaults);
    void* machine = values.size() > 0 ? values[0].value()->toPointer() : nullptr;
    variable::string group;
    if (values.size() > 1) values[1].value()->toString(group);
    function(static_cast<PSLVM*>(machine), group);
    return tupleOf(values).pointer();
}

}  // namespace PSL

namespace Zorel {

psl::BindHook psl::bindHook = nullptr;

// The machine a script passes (its `this`) only says who asks: every machine
// shares the one global object, so the group is installed through a machine
// of our own over it. A script may call bind long after the host that set
// its `this` is gone, and that address must never be followed.
void psl::bindNative(PSL::PSLVM*, PSL::variable::string group) {
    if (!bindHook) return;
    PSL::PSLVM machine(PSL::globalObject());
    bindHook(&machine, group.c_str());
}

}  // namespace Zorel
