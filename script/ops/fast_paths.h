#pragma once
// The operators' shared paths: each operator instruction is one of these,
// and the run loop calls the common ones directly (vm.cpp), so an
// instruction behaves the same whichever way it is reached.

#include <utility>

#include "script/nesting.h"
#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/int_fast_paths.h"
#include "script/values/pointer.h"
#include "script/values/tuple.h"
#include "script/vm.h"

namespace PSL::ops {

// The run loop (vm.cpp) is one large function, and the compiler stops
// inlining into it past a size: the small helpers it calls on every
// instruction are marked always_inline (here and the machine's push, pushNew
// and drop), the big ones it calls for one kind of step noinline.

using V = variable::Variable;
using vBase = V::vBase;
using vInt = V::vInt;
using Scope = V::Scope;

// A name last found among the current scope's own locals is checked at its
// place alone (about as cheap as the checks below, and never out of date:
// a new activation or a new round's block needs no full lookup).
[[gnu::always_inline]] inline Cell* Name::rememberedCell(PSLVM& machine) {
    if (localDepth_ == 0) {
        Scope* scope = machine.current;
        if (scope && scope->heldCount() != 0) {
            // A different header at the remembered place is left to the full
            // search (the same name held apart is found there).
            if (unsigned(localSlot_) < scope->heldCount()) {
                const Scope::HeldLocal& local = scope->held(unsigned(localSlot_));
                if (local.key.sharesText(name_)) return local.value.cell();
            }
            return ownHeld(*scope);
        }
        Cell* locals = scope ? scope->localsIfMade() : nullptr;
        if (!locals || locals->value->shape() != vBase::Shape::Object) return nullptr;
        const MemberTable& members = static_cast<V::vObject*>(locals->value)->members;
        if (unsigned(localSlot_) < members.slotCount()) {
            const MemberTable::Entry* entry = members.slot(unsigned(localSlot_));
            if (entry && entry->key.sharesText(name_)) return entry->value.cell();
        }
        return ownLocal(members);
    }
    Scope* rootScope = machine.current ? machine.current->findRoot() : nullptr;
    const uint64_t root = rootScope ? rootScope->serial : 0;
    if (remembered_.version != nameVersions[counter_] || remembered_.epoch != bindingEpoch ||
        remembered_.globals != machine.global.value()) {
        return localDepth_ >= 0 ? rememberedLocal(machine) : nullptr;
    }
    if (remembered_.root != root) {
        if (root <= remembered_.since || !remembered_.function || rootScope->functionCell() != remembered_.function ||
            rootScope->boundCell() != remembered_.bound) {
            return localDepth_ >= 0 ? rememberedLocal(machine) : nullptr;
        }
        remembered_.root = root;
    }
    return remembered_.handle->cell();
}

// A reference's member is its target's (vPointer::member): for both a
// member the plain object already has is read from its table directly.
[[gnu::always_inline]] inline Cell* Name::memberFound(Cell* object) {
    vBase* value = object->value;
    if (value->shape() == vBase::Shape::Pointer) {
        Cell* target = static_cast<V::vPointer*>(value)->vPointer::target();
        if (!target) return nullptr;
        value = target->value;
    }
    if (value->shape() != vBase::Shape::Object) return nullptr;
    return static_cast<V::vObject*>(value)->members.findCell(name_, hash_, slotHint_);
}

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

inline variable newInt(int value) { return variable(value); }

// Pushes a new int cell.
inline void pushInt(PSLVM& machine, int32_t value) { machine.pushNew(newIntCell(value)); }

// Whether `byte` is an int comparison's, and its result for l and r.
[[gnu::always_inline]] inline bool intComparison(int byte, int32_t l, int32_t r, bool& result) {
    switch (byte) {
#define PSL_INT_COMPARISON_CASE(member, symbol, instruction) \
    case V::instruction::opcodeByte:                         \
        result = IntArithmetic::member(l, r);                \
        return true;
        PSL_COMPARISONS(PSL_INT_COMPARISON_CASE)
#undef PSL_INT_COMPARISON_CASE
    default:
        return false;
    }
}

// Where a conditional jump (JT, JF or JRF, at `jump`) sends the run with the
// value `result`: the position after it, or its target.
inline bool isConditionalJump(int byte) {
    return byte == V::JT::opcodeByte || byte == V::JF::opcodeByte || byte == V::JRF::opcodeByte;
}
[[gnu::always_inline]] inline int jumpFrom(int byte, int operand, int after, bool result) {
    if (byte == V::JT::opcodeByte) return result ? operand : after;
    if (byte == V::JF::opcodeByte) return result ? after : operand;
    return result ? after : after + operand;  // JRF
}

// A comparison of two ints whose result a conditional jump takes at once
// (JT, JF, JRF) does that jump itself: the int 0 or 1 it would push is
// seen by nothing but the jump, which drops it.
inline bool jumpOn(PSLVM& machine, bool result) {
    Scope* scope = machine.current;
    if (!scope || scope->position >= scope->code->count()) return false;
    int byte = scope->code->runBytes[scope->position];
    if (!isConditionalJump(byte)) return false;
    int operand = static_cast<Jump*>(scope->code->at(scope->position))->operand();
    scope->position = jumpFrom(byte, operand, scope->position + 1, result);
    return true;
}

// Each operator below has a general path, the value operation, and a fast
// path for two ints made of the ints' own arithmetic (int_fast_paths.h).

// A number as a plain value: an int, or a float (a number's kind decides
// the kind of what is worked out from it).
struct NumberResult {
    bool isFloat;
    int32_t intValue;
    double floatValue;
};

// The cell's number; false for any other value.
inline bool numberOf(Cell* cell, NumberResult& out) {
    if (vInt* n = asInt(cell)) {
        out = NumberResult{false, n->value, 0.0};
        return true;
    }
    if (V::vFloat* f = asFloat(cell)) {
        out = NumberResult{true, 0, f->value};
        return true;
    }
    return false;
}

// A new value, or a new cell (count 1), holding the number.
inline vBase* newNumberValue(const NumberResult& number) {
    return number.isFloat ? static_cast<vBase*>(new V::vFloat(number.floatValue))
                          : static_cast<vBase*>(new vInt(number.intValue));
}
inline Cell* newNumberCell(const NumberResult& number) {
    return number.isFloat ? newFloatCell(number.floatValue) : newIntCell(number.intValue);
}

// The number shortcuts of compound() below, on the target's cell and the
// value: the target changed in place, or false, with nothing done, where
// compound() takes the general path.
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool compoundResult(Cell* target, const NumberResult& result) {
    if (!result.isFloat) {
        if (vInt* t = asInt(target)) {
            t->value = intOperation(t->value, result.intValue);
            return true;
        }
    }
    if (V::vFloat* f = asFloat(target)) {
        double value = f->value;
        if (floatOperation(value, result.isFloat ? result.floatValue : double(result.intValue))) {
            f->value = value;
            return true;
        }
    }
    return false;
}
// The same with the value's cell, written out rather than through numberOf:
// every compound assignment and in-place operator takes this path.
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool compoundNumbers(Cell* target, Cell* value) {
    vInt* t = asInt(target);
    vInt* v = asInt(value);
    if (t && v) {
        t->value = intOperation(t->value, v->value);
        return true;
    }
    if (V::vFloat* f = asFloat(target)) {
        double r;
        if (numberAsDouble(value, r)) {
            double result = f->value;
            if (floatOperation(result, r)) {
                f->value = result;
                return true;
            }
        }
    }
    return false;
}

// What arithmetic() below works out for a left operand that more than the
// stack holds (a named value or a constant), as a plain value (numberResult)
// or a new cell (newNumberResult): false or null, with nothing done, where
// arithmetic() takes the general path (also for a float left with a right
// value that is no number).
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool numberResult(Cell* left, Cell* right, NumberResult& out) {
    if (vInt* l = asInt(left)) {
        vInt* r = asInt(right);
        if (!r) return false;
        out = NumberResult{false, intOperation(l->value, r->value), 0.0};
        return true;
    }
    if (V::vFloat* f = asFloat(left)) {
        double operand;
        if (!numberAsDouble(right, operand)) return false;
        double value = f->value;
        if (!floatOperation(value, operand)) return false;
        out = NumberResult{true, 0, value};
        return true;
    }
    return false;
}
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline Cell* newNumberResult(Cell* left, Cell* right) {
    // Written out rather than through numberResult: calls and named
    // arithmetic take this path, and the plain value's round trip costs them.
    if (vInt* l = asInt(left)) {
        vInt* r = asInt(right);
        return r ? newIntCell(intOperation(l->value, r->value)) : nullptr;
    }
    if (V::vFloat* f = asFloat(left)) {
        double operand;
        if (!numberAsDouble(right, operand)) return nullptr;
        double value = f->value;
        if (floatOperation(value, operand)) return newFloatCell(value);
    }
    return nullptr;
}

// "l r op" for an operator's byte on two cells that stay held elsewhere (the
// run loop's named values and constants): an arithmetic operator's new
// result (Result), a compound operator's change of l in place (InPlace), or
// None, with nothing done, for any other byte or operands the shortcuts
// above do not take.
enum class OnNamed { None, Result, InPlace };

// Whether the byte is an arithmetic operator's (ADD ... SHR).
inline bool isArithmetic(int byte) {
    static_assert(V::SHR::opcodeByte == V::ADD::opcodeByte + 9);
    return byte >= V::ADD::opcodeByte && byte <= V::SHR::opcodeByte;
}

// "l r op" for an arithmetic operator's byte, l being the stack's top and r
// a cell that stays held elsewhere (a named value or a constant), where
// arithmetic() below takes a number shortcut: l changed in place when only
// the stack holds it, else replaced by a new result. False, with nothing
// done, where it would take the general path (or the stack is empty).
[[gnu::noinline]] inline bool arithmeticOnTop(PSLVM& machine, int byte, Cell* right) {
    Cell* left = machine.cellFromTop(0);
    if (!left) return false;
    switch (byte) {
#define PSL_ARITHMETIC_ON_TOP(member, symbol, binaryInstruction, ...)                                        \
    case V::binaryInstruction::opcodeByte:                                                                   \
        if (left->refcount == 1)                                                                             \
            return compoundNumbers<&IntArithmetic::member, &FloatArithmetic::member>(left, right);           \
        if (Cell* result = newNumberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right)) { \
            release(machine.replaceTop(result));                                                             \
            return true;                                                                                     \
        }                                                                                                    \
        return false;
        PSL_COMPOUND_OPERATORS(PSL_ARITHMETIC_ON_TOP)
#undef PSL_ARITHMETIC_ON_TOP
    default:
        return false;
    }
}

// Whether the byte is one that the run loop may run together with the two
// values before it: INDEX, an arithmetic or compound operator, a comparison.
inline bool takesTwoOperands(int byte) {
    static_assert(V::SUB::opcodeByte == V::ADD::opcodeByte + 1 && V::SADD::opcodeByte == V::SHR::opcodeByte + 1 &&
                  V::EQ::opcodeByte == V::SSHR::opcodeByte + 1 && V::GT::opcodeByte == V::EQ::opcodeByte + 5);
    return byte == V::INDEX::opcodeByte || (byte >= V::ADD::opcodeByte && byte <= V::GT::opcodeByte);
}
[[gnu::noinline]] inline OnNamed operateOnNamed(int byte, Cell* left, Cell* right, Cell*& result) {
    switch (byte) {
#define PSL_NAMED_OPERATION(member, symbol, binaryInstruction, compoundInstruction, ...)                         \
    case V::binaryInstruction::opcodeByte:                                                                       \
        result = newNumberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right);                 \
        return result ? OnNamed::Result : OnNamed::None;                                                         \
    case V::compoundInstruction::opcodeByte:                                                                     \
        return compoundNumbers<&IntArithmetic::member, &FloatArithmetic::member>(left, right) ? OnNamed::InPlace \
                                                                                              : OnNamed::None;
        PSL_COMPOUND_OPERATORS(PSL_NAMED_OPERATION)
#undef PSL_NAMED_OPERATION
    default:
        return OnNamed::None;
    }
}

// ---------------------------------------------------------------- results taken at once
// An arithmetic operator's number result that the next instruction takes at
// once: a compound assignment ("t -= x * y") or "=" into the target below it
// ("local d = a.x - b.x", the new local's empty object). Made into a cell it
// would go as soon as it was taken; the value is given to the target
// directly instead. Each step gives exactly what the two instructions give
// one at a time through their number shortcuts, and does nothing wherever
// either of them would take its general path.

// The result of an arithmetic operator's byte on two cells (numberResult).
[[gnu::always_inline]] inline bool operationResult(int byte, Cell* left, Cell* right, NumberResult& out) {
    switch (byte) {
#define PSL_OPERATION_RESULT(member, symbol, binaryInstruction, ...) \
    case V::binaryInstruction::opcodeByte:                           \
        return numberResult<&IntArithmetic::member, &FloatArithmetic::member>(left, right, out);
        PSL_COMPOUND_OPERATORS(PSL_OPERATION_RESULT)
#undef PSL_OPERATION_RESULT
    default:
        return false;
    }
}

// substitution() of a number only the stack holds: an empty plain object
// without code gives way to the number (moveNumberInto), a number of the
// same kind takes its value (substituteInt, substituteFloat).
inline bool substituteResult(Cell* target, const NumberResult& result) {
    vBase* value = target->value;
    switch (value->shape()) {
    case vBase::Shape::Int:
        if (result.isFloat) return false;
        static_cast<vInt*>(value)->value = result.intValue;
        return true;
    case vBase::Shape::Float:
        if (!result.isFloat) return false;
        static_cast<V::vFloat*>(value)->value = result.floatValue;
        return true;
    case vBase::Shape::Object: {
        auto* object = static_cast<V::vObject*>(value);
        if (object->hasData() || object->code) return false;
        target->value = newNumberValue(result);
        deleteEmptyObject(object);
        return true;
    }
    default:
        return false;
    }
}

// Whether the byte is one that takes a result at once (see above).
inline bool takesResult(int byte) {
    static_assert(V::SSHR::opcodeByte == V::SADD::opcodeByte + 9);
    return byte == V::SUBSTITUTION::opcodeByte || (byte >= V::SADD::opcodeByte && byte <= V::SSHR::opcodeByte);
}

// The instruction `next` (takesResult) run on `target` with the result.
// False, with nothing done, where it would take its general path.
inline bool resultInto(int next, Cell* target, const NumberResult& result) {
    switch (next) {
    case V::SUBSTITUTION::opcodeByte:
        return substituteResult(target, result);
#define PSL_RESULT_INTO(member, symbol, binaryInstruction, compoundInstruction, ...) \
    case V::compoundInstruction::opcodeByte:                                         \
        return compoundResult<&IntArithmetic::member, &FloatArithmetic::member>(target, result);
        PSL_COMPOUND_OPERATORS(PSL_RESULT_INTO)
#undef PSL_RESULT_INTO
    default:
        return false;
    }
}

// "t l r op next": the operator at `byte` on the stack's two top values, its
// result taken by `next` into t; l and r go (numbers run nothing as they
// go). False, with nothing done, where either instruction would take its
// general path (or the stack holds fewer than three values).
[[gnu::noinline]] inline bool arithmeticInto(PSLVM& machine, int byte, int next) {
    Cell* target = machine.cellFromTop(2);
    NumberResult result;
    if (!target || !operationResult(byte, machine.cellFromTop(1), machine.cellFromTop(0), result) ||
        !resultInto(next, target, result)) {
        return false;
    }
    machine.drop();
    machine.drop();
    return true;
}

// The element index() below pushes when its shortcut applies (an int
// position within an object's elements), else null.
// A reference's element is its target's (vPointer::element): a plain
// object's is read directly through either.
inline V::vBase* plainOrTarget(V::vBase* value) {
    if (value->shape() != V::vBase::Shape::Pointer) return value;
    Cell* target = static_cast<V::vPointer*>(value)->vPointer::target();
    return target ? target->value : value;
}

inline Cell* elementAt(Cell* object, Cell* index) {
    V::vInt* position = asInt(index);
    if (!position) return nullptr;
    V::vBase* value = plainOrTarget(object->value);
    if (value->shape() != V::vBase::Shape::Object || position->value < 0) return nullptr;
    VariableArray& elements = static_cast<V::vObject*>(value)->elements;
    return unsigned(position->value) < elements.length ? elements[unsigned(position->value)].cell() : nullptr;
}

// ---------------------------------------------------------------- declared numbers
// "local x = e;" (PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP) with e made of
// names, members of names, elements of names at a name or an int constant,
// number constants and arithmetic operators only,
// x not among the names (the run form checks the shape): e's value is
// worked out as plain numbers first, without a cell for any step, and x is
// declared holding it. Nothing in e can see x's empty object, which the
// instructions would declare first and give the value to at the end; the
// declaration moves nothing that e's lookups find.

// The most values e keeps at once (checked by the run form).
constexpr int maxDeclaredDepth = 8;

// What arithmetic() gives for two numbers: int with int, float with a
// number; false for the rest (its general path).
template <int32_t (*intOperation)(int32_t, int32_t), bool (*floatOperation)(double&, double)>
inline bool numbersOperation(NumberResult& left, const NumberResult& right) {
    if (!left.isFloat) {
        if (right.isFloat) return false;
        left.intValue = intOperation(left.intValue, right.intValue);
        return true;
    }
    double value = left.floatValue;
    if (!floatOperation(value, right.isFloat ? right.floatValue : double(right.intValue))) return false;
    left.floatValue = value;
    return true;
}

[[gnu::always_inline]] inline bool operateNumbers(int byte, NumberResult& left, const NumberResult& right) {
    switch (byte) {
#define PSL_OPERATE_NUMBERS(member, symbol, binaryInstruction, ...) \
    case V::binaryInstruction::opcodeByte:                          \
        return numbersOperation<&IntArithmetic::member, &FloatArithmetic::member>(left, right);
        PSL_COMPOUND_OPERATORS(PSL_OPERATE_NUMBERS)
#undef PSL_OPERATE_NUMBERS
    default:
        return false;
    }
}

// e's value from `from` up to the SUBSTITUTION after it (its position goes
// to `end`). False where a name's lookup does not stand, a member is not
// one a plain object already has, a value is no int or float, or an
// operator would take its general path: the instructions then run as they
// are, nothing having been changed.
[[gnu::noinline]] inline bool declaredNumber(PSLVM& machine, OpCode* const* items, const uint8_t* bytes, int from,
                                             NumberResult& out, int& end) {
    NumberResult values[maxDeclaredDepth];
    int depth = 0;
    int at = from;
    for (;; ++at) {
        const uint8_t byte = bytes[at];
        Cell* cell;
        if (byte == V::VARIABLE::opcodeByte) {
            cell = static_cast<Name*>(items[at])->rememberedCell(machine);
            if (cell && bytes[at + 1] == V::MEMBER::opcodeByte) {
                cell = static_cast<Name*>(items[++at])->memberFound(cell);
            } else if (cell && bytes[at + 2] == V::INDEX::opcodeByte) {
                // (the run form takes INDEX here only after a name or an int constant)
                Cell* position = bytes[at + 1] == V::VARIABLE::opcodeByte
                                     ? static_cast<Name*>(items[at + 1])->rememberedCell(machine)
                                     : static_cast<Constant*>(items[at + 1])->constant().cell();
                cell = position ? elementAt(cell, position) : nullptr;
                at += 2;
            }
            if (!cell) return false;
        } else if (byte == V::PUSH_INT::opcodeByte || byte == V::PUSH_FLOAT::opcodeByte) {
            cell = static_cast<Constant*>(items[at])->constant().cell();
        } else if (isArithmetic(byte)) {
            if (!operateNumbers(byte, values[depth - 2], values[depth - 1])) return false;
            --depth;
            continue;
        } else {
            break;  // what takes e's value
        }
        if (!numberOf(cell, values[depth++])) return false;
    }
    out = values[0];
    end = at;
    return true;
}

// "t e next; POP" with t a name, e as above and next an instruction that
// takes a result at once (takesResult): e's value worked out as plain
// numbers goes straight into t's value (resultInto), as the instructions
// would leave it, and the run goes on after the POP, which would drop the t
// that next leaves (nothing is pushed). False, with nothing done, where t's
// lookup does not stand, e is not worked out, or next would take its
// general path; `at` is past the name.
[[gnu::noinline]] inline bool numberInto(PSLVM& machine, OpCode* const* items, const uint8_t* bytes, int at,
                                         Cell* target) {
    NumberResult value;
    int end;
    if (!declaredNumber(machine, items, bytes, at, value, end) || !resultInto(bytes[end], target, value)) return false;
    machine.current->position = end + 2;
    return true;
}

// A call of a function whose body works on numbers alone (Code::numberBody),
// given the numbers its parameters take (allNumbers): the body is worked out
// on plain numbers, without a scope, its parameters or its locals; the
// `values` on the stack for the call (the callee, the arguments) go and the
// returned number is pushed in their place, a cell of its own as the
// return's operator leaves it. The call's and the return's steps are spent.
// False, with nothing done, where the instructions must run: an operator
// would take its general path, the steps left would end the run inside the
// call, or letting the callee go might run something (nobody else holds it;
// its scope would let it go only after the return).
[[gnu::noinline]] inline bool workOutNumberCall(PSLVM& machine, Cell* callee, Code* code, Cell* const* numbers,
                                                unsigned total, unsigned values) {
    using Kind = Code::NumberStep::Kind;
    const std::vector<Code::NumberStep>& steps = code->numberBody();
    // (A code whose items were taken away keeps its bytes and its steps.)
    if (steps.empty() || code->items.size() != code->runBytes.size() || callee->refcount == 1 ||
        (PSLVM::stepsBounded && PSLVM::stepsLeft < 2)) {
        return false;
    }
    NumberResult slots[Code::numberSlots];
    for (unsigned i = 0; i < total; ++i) numberOf(numbers[i], slots[i]);
    NumberResult stack[maxDeclaredDepth];
    int depth = 0;
    OpCode* const* items = code->items.data();
    for (const Code::NumberStep& step : steps) {
        switch (step.kind) {
        case Kind::Local:
            stack[depth++] = slots[step.index];
            break;
        case Kind::Constant:
            if (!numberOf(static_cast<Constant*>(items[step.index])->constant().cell(), stack[depth++])) return false;
            break;
        case Kind::Operator:
            if (!operateNumbers(step.byte, stack[depth - 2], stack[depth - 1])) return false;
            --depth;
            break;
        case Kind::Declare:
            slots[step.index] = stack[--depth];
            break;
        case Kind::Return:
            for (unsigned i = 0; i < values; ++i) machine.drop();
            machine.pushNew(newNumberCell(stack[0]));
            if (PSLVM::stepsBounded) PSLVM::stepsLeft -= 2;
            return true;
        }
    }
    return false;
}

// "callee first last" on the stack before "LIST; CALL": a call of a plain
// function whose code starts with a parameter list of plain locals, given
// numbers (`first` a number, or a list of numbers only the stack holds, that
// LIST would push `last` into). The function's scope is entered with the
// parameters declared from the numbers as they stand, without the argument
// list, the parameter list or ARGUMENT; the three values go, and the list of
// the parameters is pushed where ARGUMENT would leave it as the frame's
// value. The new scope (the caller makes it current); the current scope
// when the call was worked out whole instead (workOutNumberCall); or null
// with nothing done.
[[gnu::noinline]] inline Scope* enterWithNumbers(PSLVM& machine) {
    Cell* callee = machine.cellFromTop(2);
    if (!callee || callee->value->shape() != vBase::Shape::Object) return nullptr;
    Code* code = static_cast<V::vObject*>(callee->value)->code;
    if (!code) return nullptr;
    Cell* numbers[maxRunTogether];
    unsigned total = 0;
    Cell* first = machine.cellFromTop(1);
    const vBase::Shape shape = first->value->shape();
    if (shape == vBase::Shape::Int || shape == vBase::Shape::Float) {
        numbers[total++] = first;
    } else if (first->refcount != 1 || !numbersOfList(first, numbers, total, 1)) {
        return nullptr;
    }
    numbers[total++] = machine.cellFromTop(0);
    const Code::ParameterList& list = code->parameterList();
    // (A code whose items were taken away keeps its bytes: its list is past its end.)
    if (list.count != int(total) || list.after > code->count() || !allNumbers(numbers, total)) return nullptr;
    if (!code->numberBody().empty() && workOutNumberCall(machine, callee, code, numbers, total, 3)) {
        return machine.current;
    }
    const int after = list.after;
    const bool leavesList = list.leavesList;
    Scope* entered = new V::FunctionScope(code, callee, machine.current);
    Cell* parameters[maxRunTogether];
    declareNumberParameters(machine, entered, 0, numbers, total, leavesList ? parameters : nullptr);
    entered->position = after;
    machine.drop();
    machine.drop();
    machine.drop();
    if (leavesList) pushParameterList(machine, parameters, total);
    return entered;
}

// A call of a plain function's `code` with one argument, on top of the
// stack, where the caller's code goes on after the call: its scope is
// entered as CALL and the object's own call would enter it, taking over the
// one reference to `callee` the caller gives. A number into the one plain
// local "PUSH_NULL; LOCAL name; ARGUMENT" that the code starts with is
// declared here, as the run loop would at the PUSH_NULL, and a POP after it
// (the first statement's) run at once. The argument stays on the stack.
[[gnu::always_inline]] inline void enterOneArgumentCall(PSLVM& machine, Code* code, Cell* callee) {
    Scope* entered = new V::FunctionScope(code, callee, machine.current, V::FunctionScope::AdoptFunction{});
    machine.current = entered;
    const uint8_t* bytes = code->runBytes.data();
    if (code->count() >= 3 && bytes[0] == V::PUSH_NULL::opcodeByte && bytes[1] == V::LOCAL::opcodeByte &&
        bytes[2] == V::ARGUMENT::opcodeByte && declareNumberParameter(machine, *static_cast<Name*>(code->items[1]))) {
        entered->position = 3;
        if (code->count() > 3 && bytes[3] == V::POP::opcodeByte) {
            machine.drop();
            entered->position = 4;
        }
    }
}

// x declared holding the value, as "PUSH_NULL; LOCAL x" and the
// SUBSTITUTION of a number leave it: a held number nobody else holds takes
// the value in its own cell (as redeclareHeldNumber reuses it), anything
// else is a new declaration. False, with nothing done, when the scope's
// locals are not a plain object (whose declaration might look at the value).
[[gnu::noinline]] inline bool declareNumber(PSLVM& machine, const Name& local, const NumberResult& value) {
    Scope* scope = machine.current;
    Cell* locals = scope->localsIfMade();
    if (locals && locals->value->shape() != vBase::Shape::Object) return false;
    if (Cell* held = scope->heldNumber(local.name(), local.nameHash(), *local.heldHint())) {
        vBase* former = held->value;
        if (former->shape() == vBase::Shape::Int && !value.isFloat) {
            static_cast<vInt*>(former)->value = value.intValue;
        } else if (former->shape() == vBase::Shape::Float && value.isFloat) {
            static_cast<V::vFloat*>(former)->value = value.floatValue;
        } else {
            delete former;
            held->value = newNumberValue(value);
        }
        return true;
    }
    Cell* cell = newNumberCell(value);
    if (!scope->declareLocal(local.name(), local.nameHash(), local.counter(), cell, local.heldHint())) {
        machine.report(PSLVM::Message::Redeclared, local.name());
    }
    release(cell);
    return true;
}

// "t l op next" with the right operand a cell held elsewhere (a name's
// value): as arithmeticInto, l going.
[[gnu::noinline]] inline bool onTopInto(PSLVM& machine, int byte, int next, Cell* right) {
    Cell* target = machine.cellFromTop(1);
    NumberResult result;
    if (!target || !operationResult(byte, machine.cellFromTop(0), right, result) || !resultInto(next, target, result)) {
        return false;
    }
    machine.drop();
    return true;
}

// "t l r op next" with both operands held elsewhere (a name's value, a
// constant), t on the stack's top: as arithmeticInto, nothing going.
[[gnu::noinline]] inline bool namedInto(PSLVM& machine, int byte, int next, Cell* left, Cell* right) {
    Cell* target = machine.cellFromTop(0);
    NumberResult result;
    return target && operationResult(byte, left, right, result) && resultInto(next, target, result);
}

// l r -> x: a copy of l changed in place by r. A float l is copied and
// changed as a plain double (a new float has nothing to be told of its cell).
// A number l that only the stack held (a result of the instruction before)
// is nobody else's to see: it becomes the result itself instead of a copy;
// so does such an r of the result's kind when l is held elsewhere (a named
// value or a constant: "1.0 / (x + y)", "n * (n + 1)").
template <variable (variable::*operation)(const variable&) const, int32_t (*intOperation)(int32_t, int32_t),
          bool (*floatOperation)(double&, double)>
void arithmetic(PSLVM& machine) {
    // The number shortcuts work on the two top slots where they lie: the
    // operand that becomes the result stays in its slot, the other goes
    // (numbers run nothing when they go).
    Cell* rightCell = machine.cellFromTop(0);
    Cell* leftCell = machine.cellFromTop(1);
    if (leftCell) {
        if (vInt* l = asInt(leftCell)) {
            if (vInt* r = asInt(rightCell)) {
                const int32_t result = intOperation(l->value, r->value);
                if (leftCell->refcount == 1) {
                    l->value = result;
                    releaseNumber(machine.takeTopCell());
                } else if (rightCell->refcount == 1) {
                    r->value = result;
                    releaseNumber(machine.takeSecondCell());
                } else {
                    releaseNumber(machine.takeTopCell());
                    releaseNumber(machine.replaceTop(newIntCell(result)));
                }
                return;
            }
        } else if (V::vFloat* f = asFloat(leftCell)) {
            double operand;
            double value = f->value;
            if (numberAsDouble(rightCell, operand) && floatOperation(value, operand)) {
                if (leftCell->refcount == 1) {
                    f->value = value;
                    releaseNumber(machine.takeTopCell());
                } else if (V::vFloat* temporary = rightCell->refcount == 1 ? asFloat(rightCell) : nullptr) {
                    temporary->value = value;
                    releaseNumber(machine.takeSecondCell());
                } else {
                    releaseNumber(machine.takeTopCell());
                    releaseNumber(machine.replaceTop(newFloatCell(value)));
                }
                return;
            }
        }
    }
    variable right = machine.pop();
    variable left = machine.pop();
    if (V::vFloat* f = asFloat(left.cell())) {  // a float with a right value that is no number
        double value = f->value;
        if (floatOperation(value, right.value()->toDouble())) {
            if (left.cell()->refcount == 1) {
                f->value = value;
                machine.pushAdopted(std::move(left));
            } else {
                machine.pushNew(newFloatCell(value));
            }
            return;
        }
    }
    machine.pushAdopted((left.*operation)(right));
}

// After an operator changed `target` in place, its methods learn their cell.
// That looks through everything an object holds, so a bounded run spends a
// step for each of its elements: a loop that grows an array by += costs as
// much as the array holds.
inline void changedInPlace(const variable& target) {
    target.value()->setOwner(target.cell());
    if (target.type() == TypeCode::Object) PSLVM::spendSteps(target.value()->length());
}

// t v -> t: t itself changed in place by v. A float t with a number v is
// changed as a plain double, as vFloat's own operation does.
template <void (vBase::*operation)(Cell*), int32_t (*intOperation)(int32_t, int32_t),
          bool (*floatOperation)(double&, double)>
void compound(PSLVM& machine) {
    variable value = machine.pop();
    if (compoundNumbers<intOperation, floatOperation>(machine.top().cell(), value.cell())) return;
    variable target = machine.top();
    (target.value()->*operation)(value.cell());
    changedInPlace(target);
}

// l r -> b, the int 0 or 1.
template <bool (vBase::*comparison)(Cell*), bool (*intComparison)(int32_t, int32_t)>
void compare(PSLVM& machine) {
    Cell* rightCell = machine.cellFromTop(0);
    Cell* leftCell = machine.cellFromTop(1);
    vInt* l = leftCell ? asInt(leftCell) : nullptr;
    vInt* r = rightCell ? asInt(rightCell) : nullptr;
    if (l && r) {
        bool result = intComparison(l->value, r->value);
        machine.drop();  // two ints: nothing runs when they go
        machine.drop();
        if (!jumpOn(machine, result)) pushInt(machine, result ? 1 : 0);
        return;
    }
    variable right = machine.pop();
    variable left = machine.pop();
    pushInt(machine, (left.value()->*comparison)(right.cell()) ? 1 : 0);
}

// v -> r: a copy of v changed in place.
inline void unary(PSLVM& machine, void (vBase::*operation)()) {
    variable copy = machine.pop().clone();
    (copy.value()->*operation)();
    machine.push(copy);
}

// v -> old (postfix) or v -> v (prefix), v changed in place by 1 (+= 1 or -= 1).
template <void (vBase::*operation)(Cell*), int32_t (*intOperation)(int32_t, int32_t)>
void step(PSLVM& machine, bool postfix) {
    if (postfix) {
        Cell* top = machine.cellFromTop(0);
        if (vInt* n = top ? asInt(top) : nullptr) {  // the old value takes the target's place
            Cell* target = machine.replaceTop(newIntCell(n->value));
            n->value = intOperation(n->value, 1);
            release(target);
            return;
        }
        variable target = machine.pop();
        variable one = newInt(1);
        machine.push(target.clone());
        (target.value()->*operation)(one.cell());
        changedInPlace(target);
        return;
    }
    if (vInt* n = asInt(machine.top().cell())) {
        n->value = intOperation(n->value, 1);
        return;
    }
    variable one = newInt(1);
    variable target = machine.top();
    (target.value()->*operation)(one.cell());
    changedInPlace(target);
}

// "name ++" (INC, DEC, PINC or PDEC after a named int): what step() below
// does to the int, `old` being its value before. The caller pushes what the
// instruction leaves (the old value in a new int for the postfix forms, the
// name's own cell for the prefix ones). False, with nothing done, for any
// other byte or value.
inline bool stepNamed(Cell* cell, int byte, int32_t& old) {
    vInt* n = asInt(cell);
    if (!n) return false;
    old = n->value;
    switch (byte) {
    case V::INC::opcodeByte:
    case V::PINC::opcodeByte:
        n->value = IntArithmetic::addAssign(n->value, 1);
        return true;
    case V::DEC::opcodeByte:
    case V::PDEC::opcodeByte:
        n->value = IntArithmetic::subAssign(n->value, 1);
        return true;
    default:
        return false;
    }
}

// An int position within an object's elements is looked up directly; every
// other pair takes the general index access.
inline void index(PSLVM& machine) {
    variable index = machine.pop();
    variable object = machine.pop();
    if (V::vInt* position = asInt(index.cell())) {
        V::vBase* value = plainOrTarget(object.value());
        if (value->shape() == V::vBase::Shape::Object && position->value >= 0) {
            VariableArray& elements = static_cast<V::vObject*>(value)->elements;
            if (unsigned(position->value) < elements.length) {
                machine.push(elements[unsigned(position->value)].cell());
                return;
            }
        }
    }
    machine.push(object[index]);
}

// A number that only the stack holds (a computed result, about to be
// dropped) given to an empty plain object without code: what substituteInt
// or substituteFloat would do, but the number's own object moves into the
// target and the target's empty object takes its place, to go with the
// result's cell (deleted as substituteNumber would delete it: such an
// object has nothing to run first).
inline bool moveNumberInto(Cell* target, Cell* right) {
    const vBase::Shape shape = right->value->shape();
    if (right->refcount != 1 || (shape != vBase::Shape::Int && shape != vBase::Shape::Float)) return false;
    if (target->value->shape() != vBase::Shape::Object) return false;
    auto* object = static_cast<V::vObject*>(target->value);
    if (object->hasData() || object->code) return false;
    std::swap(target->value, right->value);
    return true;
}

// t v -> t, with =.
inline void substitution(PSLVM& machine) {
    variable value = machine.pop();
    Cell* target = machine.top().cell();
    if (moveNumberInto(target, value.cell())) return;
    if (substituteInt(target, value.cell()) || substituteFloat(target, value.cell())) return;
    // A reference given a plain object that is not a constant of the code
    // ("pointer p = list[i]"): nothing to detach, and a reference stays
    // itself and has no owner to be told.
    if (target->value->shape() == vBase::Shape::Pointer && value.cell()->value->shape() == vBase::Shape::Object &&
        !isLiteral(value.cell())) {
        static_cast<V::vPointer*>(target->value)->V::vPointer::substitute(value.cell());
        return;
    }
    substituteInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
}

// ---------------------------------------------------------------- groups
// A name followed by the instructions the run loop runs together with it
// is found once, when the code's run form is made (Code::runForm), instead
// of by looking at the bytes after the name every time it runs. The run loop
// dispatches on the group's code at the name's position; each group does
// exactly what the instructions do one at a time (and what the run loop's
// shortcuts for them did), taking the shortcut only for the values it is
// made for and running the name alone otherwise.
namespace group {
// "name ++" (INC, DEC, PINC or PDEC), and a POP after the prefix forms.
constexpr uint8_t NamedStep = 128;
// "name ++; JMP t" with a condition group at t (a loop's step and the jump
// back to its condition): the condition is taken at once.
constexpr uint8_t NamedStepLoop = 129;
// "name MEMBER m".
constexpr uint8_t NamedMember = 130;
// "name op", the name's value going into the arithmetic on the top.
constexpr uint8_t NamedOnTop = 131;
// "name x INDEX", x a constant or a name.
constexpr uint8_t NamedIndex = 132;
// "name x compare jump", x an int constant or a name; the jump JT, JF or JRF.
constexpr uint8_t NamedCondition = 133;
// "name x op" with an arithmetic or compound operator, x a number constant
// or a name.
constexpr uint8_t NamedOperation = 134;
// "name x INDEX y compare jump", x and y int constants or names: an
// element compared and the jump taken without pushing either.
constexpr uint8_t ElementCondition = 135;
// An arithmetic operator whose result the next instruction takes at once
// (takesResult: a compound assignment or "="): see arithmeticInto.
constexpr uint8_t ArithmeticInto = 136;
// "name op next", NamedOnTop with the result taken at once (onTopInto).
constexpr uint8_t NamedOnTopInto = 137;
// "name x op next", NamedOperation with an arithmetic operator whose result
// is taken at once (namedInto).
constexpr uint8_t NamedOperationInto = 138;
// "INSTANCE; DECLARATION name" (not a name's group): a reference without
// target made and declared ("pointer name"), see the run loop.
constexpr uint8_t ReferenceDeclaration = 139;
// "PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP" with e of numbers (see
// declaredNumber), at the PUSH_NULL.
constexpr uint8_t DeclaredNumber = 140;
// "name e next; POP" with e of numbers and at least two operators, next a
// compound assignment or "=" (see numberInto).
constexpr uint8_t NamedNumberInto = 141;
// "f x CALL" or "f x y op CALL" (x's group NamedOperation with an
// arithmetic operator), f a plain name, with no RETURN after the CALL: the
// call of f with one argument, see the run loop.
constexpr uint8_t NamedCall = 142;
}  // namespace group

inline bool isComparison(int byte) { return byte >= V::EQ::opcodeByte && byte <= V::GT::opcodeByte; }

// The cell of an int constant or a remembered name, else null.
[[gnu::always_inline]] inline Cell* operandCell(PSLVM& machine, OpCode* item, uint8_t byte) {
    if (byte == V::VARIABLE::opcodeByte) return static_cast<Name*>(item)->rememberedCell(machine);
    return static_cast<Constant*>(item)->constant().cell();
}

// An operand of a condition group: the cell of an int constant or a
// remembered name, a name the same as `known`'s being `knownCell` (the same
// lookup at the same place finds the same cell; names held apart with the
// same text are simply looked up).
[[gnu::always_inline]] inline Cell* conditionOperand(PSLVM& machine, OpCode* item, uint8_t byte, const Name& known,
                                                     Cell* knownCell) {
    if (byte != V::VARIABLE::opcodeByte) return static_cast<Constant*>(item)->constant().cell();
    Name* name = static_cast<Name*>(item);
    return name->name().sharesText(known.name()) ? knownCell : name->rememberedCell(machine);
}

// The condition group at `t` (NamedCondition or ElementCondition, as the
// run form says) on ints: `to` is where its jump sends the run and `after`
// the position after the jump. False, with nothing done, for any other
// position or values.
[[gnu::always_inline]] inline bool groupCondition(PSLVM& machine, OpCode* const* items, const uint8_t* bytes,
                                                  const uint8_t* form, int count, int t, const Name& known,
                                                  Cell* knownCell, int& to, int& after) {
    if (t < 0 || t >= count) return false;
    int compareAt;
    Cell* left;
    if (form[t] == group::NamedCondition) {
        left = conditionOperand(machine, items[t], bytes[t], known, knownCell);
        compareAt = t + 2;
    } else if (form[t] == group::ElementCondition) {
        Cell* object = conditionOperand(machine, items[t], bytes[t], known, knownCell);
        Cell* position = object ? conditionOperand(machine, items[t + 1], bytes[t + 1], known, knownCell) : nullptr;
        left = position ? elementAt(object, position) : nullptr;
        compareAt = t + 4;
    } else {
        return false;
    }
    if (!left) return false;
    Cell* right = conditionOperand(machine, items[compareAt - 1], bytes[compareAt - 1], known, knownCell);
    vInt* l = asInt(left);
    vInt* r = right ? asInt(right) : nullptr;
    bool result;
    if (!l || !r || !intComparison(bytes[compareAt], l->value, r->value, result)) return false;
    after = compareAt + 2;
    to = jumpFrom(bytes[compareAt + 1], static_cast<Jump*>(items[compareAt + 1])->operand(), after, result);
    return true;
}

}  // namespace PSL::ops
