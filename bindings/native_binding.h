#pragma once
// Binding values for the game's natives. A native is a plain function with
// fixed parameter types; its binding value merges a script call's argument
// list with the native's default list, converts every parameter to its
// native type (last to first), calls the function and turns the result into
// a script value. One class template covers every signature, and one
// registration template installs a binding as a named member of an object.
//
// No argument count or type is checked: missing parameters come from the
// defaults, surplus values are ignored (a one-parameter binding converts the
// whole merged list, so two values reach it as their count, or "[tuple]").

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/string.h"
#include "script/bind.h"
#include "script/values/base.h"
#include "script/values/method.h"
#include "script/vm.h"

namespace PSL {

// The value's text as an engine string, up to its first zero byte; the absent
// text gives "".
Zorel::String toString(const variable& value);
// The value's text as a C string held in `storage`: valid while `storage`
// lives and is not reused. The absent text gives "".
const char* toCString(const variable& value, variable::string& storage);

// A new tuple of the given values in order, each shared (plain numbers and C
// strings become new values first).
template <class... Values>
variable makeTuple(const Values&... values) {
    variable tuple(TypeCode::Tuple);
    (tuple.value()->push(variable(values).cell()), ...);
    return tuple;
}

// How a parameter of native type T is read from a script value. `Storage` is
// what lives for the length of the call; `get` gives the native's argument.
template <class T>
struct NativeParameter;

template <>
struct NativeParameter<int> {
    using Storage = int;
    static Storage read(const variable& value) { return value.value()->toInt(); }
    static int get(Storage& stored) { return stored; }
};

template <>
struct NativeParameter<float> {
    using Storage = float;
    static Storage read(const variable& value) { return float(value.value()->toDouble()); }
    static float get(Storage& stored) { return stored; }
};

template <>
struct NativeParameter<Zorel::String> {
    using Storage = Zorel::String;
    static Storage read(const variable& value) { return toString(value); }
    static Zorel::String get(Storage& stored) { return stored; }
};

// The text is held by the call itself, so two C-string parameters, or a
// nested call, never share a buffer.
template <>
struct NativeParameter<const char*> {
    using Storage = variable::string;
    static Storage read(const variable& value) {
        Storage text;
        toCString(value, text);
        return text;
    }
    static const char* get(Storage& stored) { return stored.absent() ? "" : stored.c_str(); }
};

// The caller's cell itself: a native that assigns into it changes the
// script's value.
template <>
struct NativeParameter<variable> {
    using Storage = variable;
    static Storage read(const variable& value) { return value; }
    static variable get(Storage& stored) { return stored; }
};

// The value's raw native pointer (the script global `this` of a host).
template <>
struct NativeParameter<PSLVM*> {
    using Storage = PSLVM*;
    static Storage read(const variable& value) { return static_cast<PSLVM*>(value.value()->toPointer()); }
    static PSLVM* get(Storage& stored) { return stored; }
};

template <>
struct NativeParameter<variable::string> {
    using Storage = variable::string;
    static Storage read(const variable& value) {
        variable::string text;
        value.value()->toString(text);
        return text;
    }
    static variable::string get(Storage& stored) { return stored; }
};

// The script value of a native's result.
template <class R>
inline variable nativeResult(R result) {
    return variable(result);  // int, and bool as the int 1 or 0
}
template <>
inline variable nativeResult<float>(float result) {
    return variable(double(result));
}
template <>
inline variable nativeResult<variable>(variable result) {
    return result.clone();  // the script gets a copy of its own
}

// Parameter i of a call with `count` parameters, read from the merged list.
// One parameter converts the whole list; with more, position i is the list's
// element i, or the list itself when it has no such element (a single value
// that is no tuple feeds every parameter).
inline variable mergedParameter(const variable& merged, std::size_t i, std::size_t count) {
    if (count == 1) return merged;
    return variable::shared(elementOrSelf(merged.cell(), unsigned(i)));
}

template <class R, class... Params>
class NativeFunction : public NativeBinding {
public:
    using Native = R (*)(Params...);

    NativeFunction(Native native, const variable& defaultArguments) : function(native), defaults(defaultArguments) {}

    vBase* clone() const override { return new NativeFunction(function, defaults); }  // defaults shared

    Native function;
    variable defaults;

protected:
    variable callNative(const variable& argument) override {
        variable merged = mergeArguments(argument, defaults);
        return callWith(merged, std::index_sequence_for<Params...>{});
    }

private:
    using Stored = std::tuple<typename NativeParameter<std::decay_t<Params>>::Storage...>;

    template <std::size_t... I>
    variable callWith(const variable& merged, std::index_sequence<I...>) {
        Stored stored;
        readFromLast<sizeof...(Params)>(merged, stored);
        if constexpr (std::is_void_v<R>) {
            function(NativeParameter<std::decay_t<Params>>::get(std::get<I>(stored))...);
            return merged;
        } else {
            return nativeResult<R>(function(NativeParameter<std::decay_t<Params>>::get(std::get<I>(stored))...));
        }
    }

    // Parameters are fetched and converted from the last to the first.
    template <std::size_t N>
    static void readFromLast(const variable& merged, Stored& stored) {
        if constexpr (N > 0) {
            using Param = std::decay_t<std::tuple_element_t<N - 1, std::tuple<Params...>>>;
            std::get<N - 1>(stored) = NativeParameter<Param>::read(mergedParameter(merged, N - 1, sizeof...(Params)));
            readFromLast<N - 1>(merged, stored);
        }
    }
};

// Installs `native` with its default list as member `name` of the target's
// value (an existing member of that name is replaced). Returns the target,
// so that registrations chain.
template <class R, class... Params>
const variable& defineNative(const variable& target, const variable::string& name, R (*native)(Params...),
                             const variable& defaults) {
    variable binding = variable::adopted(newCell(new NativeFunction<R, Params...>(native, defaults)));
    target.value()->setMember(name, binding.cell());
    return target;
}

}  // namespace PSL
