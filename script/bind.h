#pragma once
// Native-binding values: native routines with a signature of their own that
// scripts call with an argument list, completed from a list of default
// arguments. The script global `bind` is one: a script calls bind(this,
// "group") to have the game install a group of native functions into the
// shared global object (through Zorel::psl::bindHook).

#include "script/values/base.h"
#include "script/values/method.h"

namespace PSL {

// A pointer value to a new tuple: the call's values (its elements up to its
// length; a single value is itself), then the defaults' elements for the
// positions after the call's last value (position i takes the defaults'
// element i).
variable mergeArguments(const variable& argument, const variable& defaults);

// The `bind` value: calls Zorel::psl::bindNative with element 0 of the
// merged arguments as a native pointer and element 1 as text; the merged
// list is the call's result.
class BindNativeValue : public NativeBinding {
public:
    using Native = void (*)(PSLVM* machine, variable::string group);

    BindNativeValue(Native native, const variable& defaultArguments) : function(native), defaults(defaultArguments) {}

    vBase* clone() const override { return new BindNativeValue(function, defaults); }  // defaults shared

    Native function;
    variable defaults;

protected:
    variable callNative(const variable& argument) override;
};

}  // namespace PSL
