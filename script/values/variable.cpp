/*
 * Builds script values from native ones and turns a handle's operators and subscripts into calls
 * on the value object in its cell. A constructor takes over the one reference of a new cell; an
 * assignment from a native value wraps it in a temporary handle and substitutes that into the
 * existing cell. Two-operand operators run a compound operation on a deep copy. Subscripts resolve
 * the key first, then ask the value for a member or element, falling back to the value's own cell.
 */
#include "script/values/variable.h"

#include <cstdio>

#include "script/values/native.h"
#include "script/values/number.h"
#include "script/values/object.h"
#include "script/values/pointer.h"
#include "script/values/string_value.h"
#include "script/values/thread.h"
#include "script/values/tuple.h"

namespace PSL {

using Variable = variable::Variable;

const char* typeName(int code) {
    static const char* const names[] = {
        "nil",       "int",           "hex",    "float",   "string",      "pointer",  "tuple",        "object",
        "Cfunction", "bind function", "method", "Cmethod", "bind method", "Cpointer", "SmartPointer", "thread",
    };
    // The table is indexed by TypeCode number, so its order must follow the enum, and codes 12 and
    // 14 need their entries to keep 13 and 15 in place.
    return code >= 0 && code < 16 ? names[code] : nullptr;
}

namespace {
// A fresh default value of each kind; the other codes give an empty object.
Variable::vBase* defaultValue(TypeCode code) {
    switch (code) {
    case TypeCode::Nil:
        return new Variable::vBase;
    case TypeCode::Int:
        return new Variable::vInt(0);
    case TypeCode::Hex:
        return new Variable::vHex(0);
    case TypeCode::Float:
        return new Variable::vFloat(0.0);
    case TypeCode::String:
        return new Variable::vString;
    case TypeCode::Pointer:
        return new Variable::vPointer;
    case TypeCode::Tuple:
        return new Variable::vRArray(2);
    case TypeCode::Thread:
        return new Variable::vThread;
    default:
        return new Variable::vObject;
    }
}
}  // namespace

variable::variable() : cell_(newCell(new Variable::vObject)) {}
variable::variable(bool value) : cell_(newCell(new Variable::vInt(value ? 1 : 0))) {}
variable::variable(int value) : cell_(newIntCell(value)) {}
// The C++ type picks the script kind: 5u makes a hex, 5 an int.
variable::variable(unsigned value) : cell_(newCell(new Variable::vHex(value))) {}
variable::variable(double value) : cell_(newFloatCell(value)) {}
variable::variable(const char* text) : cell_(newCell(new Variable::vString(string(text)))) {}
variable::variable(const string& text) : cell_(newCell(new Variable::vString(text))) {}
variable::variable(void* nativePointer) : cell_(newCell(new Variable::vCPointer(nativePointer))) {}
variable::variable(CMethod method) : cell_(newCell(new Variable::vCMethod(method))) {}
variable::variable(TypeCode code) : cell_(newCell(defaultValue(code))) {}

// Each push retains the cell it is given, so the tuple shares both arguments' cells rather than
// copying their values.
variable::variable(const variable& first, const variable& second) : cell_(newCell(new Variable::vRArray(2))) {
    cell_->value->push(first.cell_);
    cell_->value->push(second.cell_);
}

// Unlike assignment from another variable, cell_ stays the same here and only its contents change.
// The replacement is a temporary that lives until the caller's statement ends.
variable& variable::substituteNew(const variable& replacement) {
    substituteInto(cell_, replacement.cell_);
    return *this;
}

variable& variable::operator=(int value) { return substituteNew(variable(value)); }
variable& variable::operator=(void* nativePointer) { return substituteNew(variable(nativePointer)); }
variable& variable::operator=(const string& text) { return substituteNew(variable(text)); }
variable& variable::operator=(const char* text) { return substituteNew(variable(text)); }

variable& variable::operator=(CFunction function) {
    if (!function) return substituteNew(variable(0));
    // The new cell already carries its one reference, so it is adopted; shared would count it
    // twice and it would never be freed.
    return substituteNew(variable::adopted(newCell(new Variable::vCFunction(function))));
}

TypeCode variable::type() const { return TypeCode(cell_->value->typeCode()); }

variable variable::clone() const { return adopted(cloneCell(cell_)); }

variable variable::pointer() const { return adopted(newCell(new Variable::vPointer(cell_))); }

// ---------------------------------------------------------------- operators

variable variable::binary(void (Variable::vBase::*operation)(Cell*), const variable& right, bool tellOwner) const {
    variable result = clone();
    (result.cell_->value->*operation)(right.cell_);
    // The owner is the copy's new cell, not the left operand's, and it is told only once the
    // operation is done.
    if (tellOwner) result.cell_->value->setOwner(result.cell_);
    return result;
}

#define PSL_DEFINE_BINARY(member, symbol, binaryOp, compoundOp, tellsOwner) \
    variable variable::operator symbol(const variable& right) const {       \
        return binary(&Variable::vBase::member, right, tellsOwner);         \
    }
PSL_COMPOUND_OPERATORS(PSL_DEFINE_BINARY)
#undef PSL_DEFINE_BINARY

// ---------------------------------------------------------------- access

namespace {
variable memberByName(Cell* self, const variable::string& name) {
    Cell* found = self->value->member(name);
    return variable::shared(found ? found : self);
}

// A negative position counts from the end and stops at 0.
int fromEnd(Cell* self, int position) {
    if (position >= 0) return position;
    // With length 5, position -2 becomes 3, and -9 becomes -4, which is then raised to 0.
    position += self->value->length();
    return position < 0 ? 0 : position;
}

// (start, count): |count| elements from start, walking backwards for a
// negative count. Positions the value cannot hold give the value itself.
variable slice(Cell* self, Cell* range) {
    int start = fromEnd(self, elementOrSelf(range, 0)->value->toInt());
    int count = elementOrSelf(range, 1)->value->toInt();
    variable result(TypeCode::Tuple);
    // Widened before the sign is changed, because negating the lowest int would overflow.
    long long size = count < 0 ? -(long long)count : count;
    // Checked before anything is pushed, so a refused range gives an empty tuple; a count of
    // exactly maxLength still passes.
    if (size > VariableArray::maxLength) {
        reportElementRefused(unsigned(size > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : size));
        return result;
    }
    int step = count < 0 ? -1 : 1;
    // For length 5, the range (-2, -3) starts at 3 and visits 3, 2, 1. The range (1, -3) visits 1,
    // 0 and -1, and the last slot gets self, so the result always has |count| elements. The wide
    // type lets the walk pass the int limits without overflow.
    long long position = start;
    for (long long k = 0; k < size; ++k, position += step) {
        Cell* element = position >= 0 ? self->value->element(unsigned(position)) : nullptr;
        result.value()->push(element ? element : self);
    }
    return result;
}

// Pointer chains are followed to their end; a null pointer ends the chase.
// (A retarget never closes a circle, see vPointer::substitute; the bound on
// the hops stays as a guard.)
Cell* followPointers(Cell* index) {
    // The returned cell is borrowed: no count is raised, so the caller's index handle must outlive
    // its use. It can still be a pointer, when the last one has no target or the hops run out, and
    // the caller has to handle that.
    for (int hops = 0; hops < 256 && index->value->typeCode() == int(TypeCode::Pointer); ++hops) {
        Cell* next = index->value->target();
        if (!next) break;
        index = next;
    }
    return index;
}
}  // namespace

variable variable::operator[](const char* name) const { return memberByName(cell_, string(name)); }

variable variable::operator[](const variable& index) const {
    Cell* key = followPointers(index.cell_);
    int code = key->value->typeCode();
    if (code == int(TypeCode::String) || code == int(TypeCode::Float)) {
        string name;
        return memberByName(cell_, key->value->toString(name));
    }
    // The key has been through followPointers, so a pointer to a tuple selects a slice too.
    if (code == int(TypeCode::Tuple)) return slice(cell_, key);
    // A chase that ended on a pointer stands for position 0.
    if (code == int(TypeCode::Pointer)) return (*this)[0];
    return (*this)[key->value->toInt()];
}

variable variable::operator[](int index) const {
    // fromEnd leaves no negative position, so the cast cannot wrap: -1 asks for element 2 of
    // three, and for element 0 of an empty value.
    Cell* found = cell_->value->element(unsigned(fromEnd(cell_, index)));
    return shared(found ? found : cell_);
}

}  // namespace PSL
