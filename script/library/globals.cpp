/*
 * Implements the natives behind the script's global names and installs them, with the library
 * objects, as members of a machine's global object. Each native takes one variable: it is either
 * the operand itself or a list whose leading elements are the operands, picked out by elementOf.
 * Natives that apply a script function to a container go through callValue, which runs that
 * function to its result before the native moves on. The natives keep no state between calls, and
 * the two define functions only fill in the global object.
 */
#include "script/library/globals.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "script/gc.h"
#include "script/parser.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/values/thread.h"
#include "script/vm.h"

namespace PSL {
namespace {

using vBase = variable::Variable::vBase;

// A missing element becomes a default-constructed variable, so callers can use the result without
// testing a cell for null.
variable elementOf(const variable& argument, unsigned index) {
    Cell* cell = argument.value()->element(index);
    return cell ? variable::shared(cell) : variable();
}

int intElement(const variable& argument, unsigned index) { return elementOf(argument, index).value()->toInt(); }

// The view points into out, so out must outlive every use of it. An absent string gives an empty
// view.
std::string_view textOf(const variable& value, variable::string& out) {
    value.value()->toString(out);
    return out.absent() ? std::string_view() : std::string_view(out.data(), out.length());
}

variable print(variable& x) {
    vBase* value = x.value();
    // Declared outside the switch because the views made in the cases below borrow its bytes.
    variable::string text;
    switch (value->typeCode()) {
    case int(TypeCode::Nil):
        std::printf("nil");
        break;
    case int(TypeCode::Int):
        std::printf("%d", value->toInt());
        break;
    case int(TypeCode::Hex):
        // The cast shows negative numbers as their 32-bit pattern: -1 prints as FFFFFFFF.
        std::printf("%X", unsigned(value->toInt()));
        break;
    case int(TypeCode::Float):
        std::printf("%f", value->toDouble());
        break;
    case int(TypeCode::Pointer): {
        std::string_view shown = textOf(x, text);
        std::printf("[pointer:%.*s]", int(shown.size()), shown.data());
        break;
    }
    case int(TypeCode::Tuple):
        std::printf("[tuple:%d]", value->length());
        break;
    case 9:
        std::printf("[bind function]");
        break;
    case 12:
        std::printf("[bind method]");
        break;
    case 15:
        std::printf("[thread:%s]", value->toBool() ? "alive" : "dead");
        break;
    default: {
        std::string_view shown = textOf(x, text);
        // Written by length, not as a C string, so zero bytes inside the text reach the output.
        if (!shown.empty()) std::fwrite(shown.data(), 1, shown.size(), stdout);
    }
    }
    return x.clone();
}

variable type(variable& x) {
    const char* name = typeName(x.value()->typeCode());
    return variable(variable::string(name ? name : ""));
}

variable range(variable& argument) {
    variable result(TypeCode::Object);
    vBase* out = result.value();
    // The argument's length picks the form: 1 is an end alone, 2 a start and end, 3 or more adds a
    // step, and anything less leaves the result empty. The end is never included.
    int count = argument.value()->length();
    // An object holds at most VariableArray::maxLength elements: a longer
    // sequence ends there with the containers' warning instead of taking
    // gigabytes.
    unsigned made = 0;
    // Returning false stops the calling loop through its && condition, so the refusal is reported
    // once per range.
    auto append = [&](int64_t number) {
        if (made == VariableArray::maxLength) {
            reportElementRefused(made);
            return false;
        }
        out->push(variable(int(number)).cell());
        ++made;
        return true;
    };
    if (count == 1) {
        // With one operand the argument itself is read as the end, not its element 0: 3 gives 0,
        // 1, 2, and zero or less gives nothing.
        int n = argument.value()->toInt();
        for (int64_t i = 0; i < n && append(i); ++i) {}
    } else if (count == 2) {
        int64_t a = intElement(argument, 0), b = intElement(argument, 1);
        for (int64_t i = a; i < b && append(i); ++i) {}
    } else if (count >= 3) {
        // Counted in 64 bits: a step that would pass the int range ends the
        // walk instead of wrapping round for ever.
        int64_t start = intElement(argument, 0), end = intElement(argument, 1), step = intElement(argument, 2);
        // A zero step would never reach the end, so it becomes one step towards it: 2, 5, 0 gives
        // 2, 3, 4 and 5, 2, 0 gives 5, 4, 3. Equal bounds get -1 and still give nothing.
        if (step == 0) step = start < end ? 1 : -1;
        // The step's sign decides the comparison, so a step pointing away from the end gives an
        // empty result: 5, 0, -2 gives 5, 3, 1, but 0, 5, -2 gives none.
        if (step > 0) {
            for (; start < end && append(start); start += step) {}
        } else {
            for (; end < start && append(start); start += step) {}
        }
    }
    return result;
}

variable foreachNative(variable& argument) {
    variable container = elementOf(argument, 0), function = elementOf(argument, 1);
    int n = container.value()->length();
    if (n > 0) {
        // The length was read once before the loop, so elements the function appends are not
        // visited.
        for (int i = 0; i < n; ++i) callValue(function, elementOf(container, unsigned(i)));
        return variable(n);
    }
    // Reached only when there are no elements, so a container holding both elements and keys has
    // just its elements walked. Here the function gets a key and its value as two arguments, and
    // the key list is returned instead of a count.
    variable names = variable::adopted(container.value()->keys());
    for (int i = 0, count = names.value()->length(); i < count; ++i) {
        variable key = elementOf(names, unsigned(i));
        callValue(function, variable(key, container[key]));
    }
    return names.clone();
}

variable mapNative(variable& argument) {
    variable container = elementOf(argument, 0), function = elementOf(argument, 1);
    variable result(TypeCode::Object);
    for (int i = 0, n = container.value()->length(); i < n; ++i) {
        variable mapped = callValue(function, elementOf(container, unsigned(i)));
        // The slot is requested at the same index as the source element, which keeps the results
        // in step. When no slot is given the mapped value is dropped, yet the function still runs
        // for the remaining elements.
        Cell* slot = result.value()->element(unsigned(i));
        if (slot) substituteInto(slot, mapped.cell());
    }
    return result;
}

variable filterNative(variable& argument) {
    variable container = elementOf(argument, 0), function = elementOf(argument, 1);
    variable result(TypeCode::Object);
    for (int i = 0, n = container.value()->length(); i < n; ++i) {
        variable item = elementOf(container, unsigned(i));
        if (callValue(function, item).value()->toBool()) result.value()->push(item.cell());
    }
    return result;
}

// The accumulator is a cell of its own, so the container's first element
// keeps its value.
variable reduceNative(variable& argument) {
    variable container = elementOf(argument, 0), function = elementOf(argument, 1);
    int n = container.value()->length();
    // With no elements there is nothing to start from, so a clone of the whole argument list comes
    // back.
    if (n <= 0) return argument.clone();
    variable accumulator = elementOf(container, 0).clone();
    // Starts at 1 because element 0 seeds the accumulator. Adding over 1, 2, 3 goes 1, then 1+2=3,
    // then 3+3=6; a single element is returned without calling the function.
    for (int i = 1; i < n; ++i) {
        variable next = callValue(function, variable(accumulator, elementOf(container, unsigned(i))));
        substituteInto(accumulator.cell(), next.cell());
    }
    return accumulator.clone();
}

variable newNative(variable& x) {
    PSLVM machine(globalObject());
    variable made;
    x.value()->invokeNoArg(made, machine, x.cell());
    // The script receives a pointer to the made value, not the value itself.
    return made.pointer();
}

// Compiles the text without running it: the result is the compiled function
// (call it to run the text), or an empty object when the text does not
// compile (the compiler has printed why).
variable evalNative(variable& x) {
    variable::string text;
    x.value()->toString(text);
    // The added semicolon ends a last statement written without one: a = 1 is compiled as a = 1;
    variable::string source = text.concat(variable::string(";"));
    variable unit;
    Tokenizer tokenizer(source, variable::string("eval"), 0, nullptr);
    Parser parser(tokenizer);
    parser.compile(unit);
    // The error count is meaningful only after compile has run, and it alone decides whether unit
    // is handed out.
    return parser.errorCount > 0 ? variable(TypeCode::Object) : unit;
}

variable garbageCollection(variable&) {
    collectGarbage(Pool::instance().cells());
    return variable(TypeCode::Object);
}

}  // namespace

variable callValue(const variable& callee, const variable& argument) {
    // A fresh machine is built for every call, so mapping 1000 elements creates 1000 of them, one
    // after another.
    PSLVM machine(globalObject());
    variable result;
    callee.value()->invoke(result, machine, argument, callee.cell());
    return result;
}

void setMember(variable& object, const char* name, const variable& value) {
    object.value()->setMember(variable::string(name), value.cell());
}

void defineGlobals(PSLVM& machine) {
    variable& global = machine.global;
    // These names are written on every run, which undoes a script's own assignment to them. Note
    // that true and false are the plain ints 1 and 0.
    setMember(global, "int", variable(0));
    setMember(global, "float", variable(0.0));
    setMember(global, "string", variable(TypeCode::String));
    setMember(global, "true", variable(1));
    setMember(global, "false", variable(0));
    setMember(global, "nil", variable(TypeCode::Nil));
    setMember(global, "hex", variable(TypeCode::Hex));
    setMember(global, "ref", variable(TypeCode::Pointer));
    setMember(global, "pointer", variable(TypeCode::Pointer));
    setMember(global, "nullptr", variable(TypeCode::Pointer));
    setMember(global, "thread", variable::adopted(newCell(new variable::Variable::vThread)));
    setMember(global, "version", variable(10200));
    // The subscript alone has the effect: it inserts the name if it is missing and leaves an
    // existing value untouched.
    global["object"];
    global["null"];
    global["print"] = print;
    global["type"] = type;
}

void defineLibraries(PSLVM& machine) {
    variable& global = machine.global;
    global["range"] = range;
    global["foreach"] = foreachNative;
    global["map"] = mapNative;
    global["filter"] = filterNative;
    global["reduce"] = reduceNative;
    global["new"] = newNative;
    global["eval"] = evalNative;
    global["GarbageCollection"] = garbageCollection;
    const struct {
        const char* name;
        void (*install)(variable&);
    } libraries[] = {
        {"strlib", installStringLibrary}, {"array", installArrayLibrary},   {"table", installTableLibrary},
        {"file", installFileLibrary},     {"binary", installBinaryLibrary}, {"time", installTimeLibrary},
        {"math", installMathLibrary},
    };
    for (const auto& library : libraries) {
        // Fetched or inserted first, then passed to its installer, which fills in the members.
        variable object = global[library.name];
        library.install(object);
    }
}

}  // namespace PSL
