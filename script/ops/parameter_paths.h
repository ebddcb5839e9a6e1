#pragma once
// A function's parameters declared from numbers as they stand, without the
// argument list, the parameter list or ARGUMENT making them one at a time.

#include "script/nesting.h"
#include "script/ops/name_paths.h"
#include "script/values/int_fast_paths.h"
#include "script/values/tuple.h"

namespace PSL::ops {

// A function's prologue "PUSH_NULL; LOCAL name; ARGUMENT" for an int or
// float argument, in one step: the parameter's cell is made holding a copy of
// the number (what ARGUMENT makes of the empty object PUSH_NULL pushed),
// declared as LOCAL declares it, and takes the argument's place on the
// stack. False, with nothing done, for any other argument or for locals that
// are not a plain object (whose declaration might look at the value).
//
// An argument that only the stack holds (a computed result: a constant or a
// named value is held by its instruction or table too, and a number has no
// weak binding) would be copied and then dropped with no one to see it: its
// own cell becomes the parameter instead.
[[gnu::always_inline]] inline bool declareNumberParameter(PSLVM& machine, const Name& local) {
    const variable::string& name = local.name();
    Cell* argument = machine.cellFromTop(0);
    Scope* scope = machine.current;
    if (!argument || !scope) return false;
    Cell* locals = scope->localsIfMade();
    if (locals && locals->value->shape() != vBase::Shape::Object) return false;
    const vBase::Shape shape = argument->value->shape();
    if (argument->refcount == 1 && (shape == vBase::Shape::Int || shape == vBase::Shape::Float)) {
        if (!scope->declareLocal(name, local.nameHash(), local.counter(), argument)) {
            machine.report(PSLVM::Message::Redeclared, name);
        }
        return true;
    }
    Cell* parameter;
    if (vInt* n = asInt(argument)) {
        parameter = newIntCell(n->value);
    } else if (V::vFloat* f = asFloat(argument)) {
        parameter = newFloatCell(f->value);
    } else {
        return false;
    }
    if (!scope->declareLocal(name, local.nameHash(), local.counter(), parameter)) {
        machine.report(PSLVM::Message::Redeclared, name);
    }
    release(machine.replaceTop(parameter));
    return true;
}

// The most numbers a call and its parameter list are run together for.
constexpr unsigned maxRunTogether = 8;

// A tuple's elements into `cells` (room for maxRunTogether), leaving room
// for `spare` more; false when the cell holds no tuple or too many.
inline bool numbersOfList(Cell* list, Cell** cells, unsigned& total, unsigned spare = 0) {
    if (list->value->typeCode() != int(TypeCode::Tuple)) return false;
    const VariableArray& elements = static_cast<V::vRArray*>(list->value)->elements;
    if (elements.length + spare > maxRunTogether) return false;
    total = 0;
    for (unsigned i = 0; i < elements.length; ++i) cells[total++] = elements[i].cell();
    return true;
}

// A parameter list of `count` plain locals at `from`: "PUSH_NULL; LOCAL a;
// PUSH_NULL; LOCAL b; LIST; ...; ARGUMENT; POP", the POP being the first
// statement's. The position after the POP, or -1. Where `leavesList` is
// given, a list whose code goes on with anything but a POP (a body starting
// with a loop or an if) is taken too: the position after ARGUMENT, and
// *leavesList tells which of the two it is (ARGUMENT leaves the list of the
// parameters as the frame's value, which that POP would drop).
inline int localParameterList(const Code& code, int from, unsigned count, bool* leavesList = nullptr) {
    const uint8_t* bytes = code.runBytes.data();
    const int argument = from + 3 * int(count) - 1;  // 3k - 1 for the list, then ARGUMENT
    if (count < 1 || from < 0 || argument >= code.count()) return -1;
    int at = from;
    for (unsigned i = 0; i < count; ++i) {
        if (bytes[at] != V::PUSH_NULL::opcodeByte || bytes[at + 1] != V::LOCAL::opcodeByte) return -1;
        at += 2;
        if (i != 0 && bytes[at++] != V::LIST::opcodeByte) return -1;
    }
    if (bytes[argument] != V::ARGUMENT::opcodeByte) return -1;
    if (argument + 1 < code.count() && bytes[argument + 1] == V::POP::opcodeByte) {
        if (leavesList) *leavesList = false;
        return argument + 2;
    }
    if (!leavesList) return -1;
    *leavesList = true;
    return argument + 1;
}

// Whether every cell holds an int or a float (what numberArguments takes
// from a list into empty parameters), and values are not nested too deep to
// store (where it would print its warning and store nothing).
inline bool allNumbers(Cell* const* cells, unsigned count) {
    if (NestedValue::depth() >= ValueNesting::limit) return false;
    for (unsigned i = 0; i < count; ++i) {
        const vBase::Shape shape = cells[i]->value->shape();
        if (shape != vBase::Shape::Int && shape != vBase::Shape::Float) return false;
    }
    return true;
}

// The list at `from` run on numbers (localParameterList matched it, with
// allNumbers true): each parameter is declared in the scope's own locals in
// turn, holding a copy of its number, as the list's instructions and
// ARGUMENT would leave it; the list itself, which the POP after it drops,
// is never made. A number that only its holder has (a computed value in a
// temporary list or on the stack) becomes the parameter itself: the copy
// could not be told from it. False, with nothing done, when the scope's
// locals are not a plain object.
// The parameters' cells go to `declared` when it is given, each with a
// reference of its own (a parameter re-declared under the same name would
// otherwise go).
inline bool declareNumberParameters(PSLVM& machine, Scope* scope, int from, Cell* const* numbers, unsigned count,
                                    Cell** declared = nullptr) {
    Cell* locals = scope->localsIfMade();
    if (locals && locals->value->shape() != vBase::Shape::Object) return false;
    OpCode* const* items = scope->code->items.data();
    int at = from + 1;  // the first LOCAL
    for (unsigned i = 0; i < count; ++i) {
        const Name& local = *static_cast<Name*>(items[at]);
        at += i == 0 ? 2 : 3;
        Cell* number = numbers[i];
        if (number->refcount == 1) {
            if (declared) retain(declared[i] = number);
            if (!scope->declareLocal(local.name(), local.nameHash(), local.counter(), number)) {
                machine.report(PSLVM::Message::Redeclared, local.name());
            }
            continue;
        }
        Cell* parameter = number->value->shape() == vBase::Shape::Int
                              ? newIntCell(static_cast<vInt*>(number->value)->value)
                              : newFloatCell(static_cast<V::vFloat*>(number->value)->value);
        if (declared) retain(declared[i] = parameter);
        if (scope->holdParameter(local.name(), local.nameHash(), local.counter(), parameter)) continue;
        if (!scope->declareLocal(local.name(), local.nameHash(), local.counter(), parameter)) {
            machine.report(PSLVM::Message::Redeclared, local.name());
        }
        release(parameter);
    }
    return true;
}

// What ARGUMENT leaves on the stack after a parameter list of plain locals:
// the list of the parameters' own cells, whose references it takes over.
[[gnu::noinline]] inline void pushParameterList(PSLVM& machine, Cell* const* parameters, unsigned count) {
    variable list(variable::adopted(parameters[0]), variable::adopted(parameters[1]));
    for (unsigned i = 2; i < count; ++i) {
        list.value()->push(parameters[i]);
        release(parameters[i]);
    }
    machine.push(list);
}

// LOCAL: the value on top is declared in the current scope's own locals.
inline void declareLocal(PSLVM& machine, const Name& local) {
    Cell* value = machine.top().cell();
    if (machine.current &&
        !machine.current->declareLocal(local.name(), local.nameHash(), local.counter(), value, local.heldHint()))
        machine.report(PSLVM::Message::Redeclared, local.name());
}

}  // namespace PSL::ops
