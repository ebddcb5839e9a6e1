// Instructions that push values, declare names and reach into containers.

#include "script/nesting.h"
#include "script/ops/fast_paths.h"
#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/base.h"
#include "script/values/int_fast_paths.h"
#include "script/values/object.h"
#include "script/values/pointer.h"
#include "script/values/method.h"
#include "script/values/native.h"
#include "script/vm.h"

namespace PSL {

using V = variable::Variable;

// ---------------------------------------------------------------- pushes

// A constant is pushed by sharing its own cell.
ExecResult V::PUSH_INT::Exec(PSLVM& machine) {
    machine.push(constant());
    return ExecResult::Next;
}
ExecResult V::PUSH_HEX::Exec(PSLVM& machine) {
    machine.push(constant());
    return ExecResult::Next;
}
ExecResult V::PUSH_FLOAT::Exec(PSLVM& machine) {
    machine.push(constant());
    return ExecResult::Next;
}
ExecResult V::PUSH_STRING::Exec(PSLVM& machine) {
    machine.push(constant());
    return ExecResult::Next;
}

ExecResult V::PUSH_NULL::Exec(PSLVM& machine) {
    machine.pushNew(newEmptyObjectCell());
    return ExecResult::Next;
}

// A function literal runs as a fresh copy each time it is reached.
ExecResult V::PUSH_CODE::Exec(PSLVM& machine) {
    machine.push(function().clone());
    return ExecResult::Next;
}

// VARIABLE is defined in vm.cpp beside the lookup it is made of.

ExecResult V::POP::Exec(PSLVM& machine) {
    machine.drop();
    return ExecResult::Next;
}

// ---------------------------------------------------------------- declarations

ExecResult V::GLOBAL::Exec(PSLVM& machine) {
    Cell* value = machine.top().cell();
    if (!machine.global.value()->setMember(name(), value)) machine.report(PSLVM::Message::Redeclared, name());
    return ExecResult::Next;
}

ExecResult V::LOCAL::Exec(PSLVM& machine) {
    ops::declareLocal(machine, *this);
    return ExecResult::Next;
}

ExecResult V::STATIC::Exec(PSLVM& machine) {
    variable value = machine.pop();
    if (machine.current) {
        machine.current->declareStatic(name(), value.cell(), &machine);
    } else {
        machine.push(value);
    }
    return ExecResult::Next;
}

ExecResult V::DECLARATION::Exec(PSLVM& machine) {
    Cell* value = machine.top().cell();
    if (machine.current && !machine.current->declare(name(), nameHash(), counter(), value))
        machine.report(PSLVM::Message::Redeclared, name());
    return ExecResult::Next;
}

ExecResult V::INSTANCE::Exec(PSLVM& machine) {
    variable prototype = machine.pop();
    prototype.value()->instantiate(machine, prototype.cell());
    return ExecResult::Call;
}

// ---------------------------------------------------------------- members and elements

// A method of a value that nothing else holds, as in new(T).f() (new gives
// a pointer to the instance), would lose its object the moment the value
// leaves the stack: it gets a copy that keeps the value alive instead.
static Cell* methodOfTemporary(Cell* object, Cell* member) {
    if (object->refcount != 1) return nullptr;
    switch (TypeCode(member->value->typeCode())) {
    case TypeCode::Method: {
        auto* method = static_cast<V::vMethod*>(member->value->clone());
        method->binding.hold(object);
        return newCell(method);
    }
    case TypeCode::CMethod: {
        auto* method = static_cast<V::vCMethod*>(member->value->clone());
        method->binding.hold(object);
        return newCell(method);
    }
    default:
        return nullptr;
    }
}

// A value without members stands for itself: 5.x is 5.
ExecResult V::MEMBER::Exec(PSLVM& machine) {
    variable object = machine.pop();
    Cell* found = memberFound(object.cell());
    if (!found) found = object.value()->member(name());
    if (!found) {
        machine.push(object.cell());
    } else if (Cell* kept = methodOfTemporary(object.cell(), found)) {
        machine.push(variable::adopted(kept));
    } else {
        machine.push(found);
    }
    return ExecResult::Next;
}

// An int position within an object's elements is looked up directly; every
// other pair takes the general index access.
ExecResult V::INDEX::Exec(PSLVM& machine) {
    ops::index(machine);
    return ExecResult::Next;
}

ExecResult V::LOCALINDEX::Exec(PSLVM& machine) {
    if (!machine.current) {
        machine.push(variable());
        return ExecResult::Next;
    }
    Cell* locals = machine.current->locals();
    machine.push(operand() < 0 ? locals : elementOrSelf(locals, unsigned(operand())));
    return ExecResult::Next;
}

ExecResult V::SET_MEMBER::Exec(PSLVM& machine) {
    variable value = ops::detachLiterals(machine.pop());
    machine.top().value()->setMember(name(), value.cell());
    return ExecResult::Next;
}

// A negative position counts from the end and stops at the first element.
ExecResult V::SET_INDEX::Exec(PSLVM& machine) {
    variable value = machine.pop();
    Cell* object = machine.top().cell();
    int position = operand();
    if (position < 0) {
        position += object->value->length();
        if (position < 0) position = 0;
    }
    Cell* target = elementOrSelf(object, unsigned(position));
    substituteInto(target, ops::mayBindReference(target) ? ops::detachLiterals(value).cell() : value.cell());
    return ExecResult::Next;
}

namespace {
// Whether a copy of the cell (cloneCell) would be, to everything that can
// look at it, the cell itself, when the one reference to it goes once the
// copy is made: nothing else holds it or anything in it, and it is made of
// ints, floats and plain objects of elements only (no members, no member
// table made, no code, no native binding, nothing parked beyond the
// elements), no deeper than a copy may go (each object's copy enters one
// level of the value nesting bound, which must not be reached).
bool copiesAsItself(Cell* cell, int level) {
    if (cell->refcount != 1) return false;
    V::vBase* value = cell->value;
    switch (value->shape()) {
    case V::vBase::Shape::Int:
    case V::vBase::Shape::Float:
        return true;
    case V::vBase::Shape::Object: {
        auto* object = static_cast<V::vObject*>(value);
        if (object->code || object->life || object->members.homeSize() != 0 || level >= ValueNesting::limit) {
            return false;
        }
        const VariableArray& elements = object->elements;
        for (unsigned i = 0; i < elements.capacity; ++i) {
            Cell* element = elements[i].cell();
            if (i >= elements.length ? element != nullptr : !copiesAsItself(element, level + 1)) return false;
        }
        return true;
    }
    default:
        return false;
    }
}
}  // namespace

// An object literal's element: the object keeps a copy of the value (its
// push). A value made just for it (a call's result, say) that only the stack
// held and whose copy would be the same goes in itself, uncopied. Not under
// a step bound, where each value a copy makes spends a step.
ExecResult V::ARRAY_PUSH::Exec(PSLVM& machine) {
    variable value = machine.pop();
    V::vBase* container = machine.top().value();
    if (!PSLVM::stepsBounded && container->shape() == V::vBase::Shape::Object &&
        copiesAsItself(value.cell(), NestedValue::depth())) {
        static_cast<V::vObject*>(container)->elements.append(value.cell());
        return ExecResult::Next;
    }
    container->push(value.cell());
    return ExecResult::Next;
}

ExecResult V::LIST::Exec(PSLVM& machine) {
    variable second = machine.pop();
    variable first = machine.pop();
    if (first.type() == TypeCode::Tuple) {
        first.value()->push(second.cell());
        machine.push(first);
    } else {
        Cell* list = newPairList();
        list->value->push(first.cell());
        list->value->push(second.cell());
        machine.pushNew(list);
    }
    return ExecResult::Next;
}

ExecResult V::PARENTHESES::Exec(PSLVM& machine) {
    variable value = machine.pop();
    variable tuple(TypeCode::Tuple);
    tuple.value()->push(value.cell());
    machine.push(tuple);
    return ExecResult::Next;
}

}  // namespace PSL
