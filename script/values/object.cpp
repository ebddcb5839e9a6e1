#include "script/values/object.h"

#include <new>

#include "script/code.h"
#include "script/nesting.h"
#include "script/values/tuple.h"
#include "script/vm.h"

namespace PSL {

using vObject = variable::Variable::vObject;
using vBase = variable::Variable::vBase;

namespace {
bool isMethodKind(int code) { return code >= int(TypeCode::Method) && code <= int(TypeCode::BindMethod); }
bool isFunctionLike(Cell* cell) {
    int code = cell->value->typeCode();
    if (code == int(TypeCode::CFunction) || code == int(TypeCode::BindFunction)) return true;
    return code == int(TypeCode::Object) && cell->value->getCode() != nullptr;
}
}  // namespace

namespace {
// Empty objects that went, kept for the next ones: a local declared with a
// value (`local x = 1.5;`) starts as a new empty object that the value
// replaces at once, and a loop does that every round.
constexpr unsigned keptEmptyLimit = 32;
vObject* keptEmpty[keptEmptyLimit];
unsigned keptEmptyCount = 0;
}  // namespace

vObject* newEmptyObject() {
    if (keptEmptyCount != 0 && poolAlive) return keptEmpty[--keptEmptyCount];
    return new vObject;
}

Cell* newEmptyObjectCell() { return newCell(newEmptyObject()); }

void deleteEmptyObject(vObject* object) {
    const bool asNew = object->members.entries() == 0 && object->members.blockless() &&
                       object->elements.capacity == 0 && !object->code && !object->life;
    if (asNew && poolAlive && keptEmptyCount < keptEmptyLimit) {
        keptEmpty[keptEmptyCount++] = object;
        return;
    }
    delete object;
}

vBase* vObject::clone() const {
    const NestedValue nested;
    if (!nested.allowed()) return new vBase;
    auto* copy = new vObject;
    copy->elements.reserve(elements.length);
    for (unsigned i = 0; i < elements.length; ++i) {
        variable element = variable::adopted(cloneCell(elements[i].cell()));
        copy->elements.append(element.cell());
    }
    members.forEach([copy](const MemberTable::Entry& entry) {
        variable value = variable::adopted(cloneCell(entry.value.cell()));
        copy->members.set(entry.key, value);
    });
    copy->takeCode(code);
    return copy;
}

void vObject::countHeld() {
    countHeldCells(elements);
    members.forEach([](const MemberTable::Entry& entry) { countHeldCell(entry.value.cell()); });
}

void vObject::mark() {
    markHeldCells(elements);
    members.forEach([](const MemberTable::Entry& entry) { markHeldCell(entry.value.cell()); });
}

// Runs a "destructor" method once, on a machine of its own, then drops it.
// It runs as values are released, in C++ destructors among others, so
// nothing may leave it: memory running out while the method's run is made
// ready (its scope, its argument) ends that run as running out during it
// would, and the value goes on its way.
void vObject::beforeDelete() {
    if (members.entries() == 0) return;
    static const uint32_t destructorHash = MemberTable::hash(destructorName());
    Cell* destructor = members.findCell(destructorName(), destructorHash);
    if (!destructor) return;
    int code = destructor->value->typeCode();
    if (code != int(TypeCode::Method) && code != int(TypeCode::CMethod)) return;
    variable method = variable::shared(destructor);
    {
        PSLVM machine;
        machine.runsDestructor = true;
        try {
            variable result;
            method.value()->invoke(result, machine, variable(), method.cell());
        } catch (const std::bad_alloc&) {
            countSkippedDestructor();
        }
    }
    members.erase(destructorName());
}

// Steps shared by = and :=: the right value's elements and members stored
// into this object's own, growing it to the right value's length.
void vObject::merge(Cell* right, void (*store)(Cell*, Cell*)) {
    const NestedValue nested;
    if (!nested.allowed()) return;
    variable work = right->value->typeCode() == int(TypeCode::Tuple) ? variable::adopted(cloneCell(right))
                                                                     : variable::shared(right);
    int count = work.value()->length();
    unsigned n = count < 0 ? 0 : unsigned(count);
    if (n > VariableArray::maxLength) {
        reportElementRefused(n);
        n = VariableArray::maxLength;
    }
    elements.extend(n);
    for (unsigned i = 0; i < n; ++i) {
        Cell* own = elements[i].cell();
        Cell* source =
            own->value->typeCode() == int(TypeCode::Pointer) ? elementOrSelf(right, i) : elementOrSelf(work.cell(), i);
        store(own, source);
    }
    variable names = variable::adopted(work.value()->keys());
    for (unsigned i = 0, count = unsigned(names.value()->length()); i < count; ++i) {
        variable::string name;
        names.value()->element(i)->value->toString(name);
        Cell* own = members.getOrInsert(name).cell();
        Cell* source = work.value()->member(name);
        store(own, source ? source : work.cell());
    }
    if (Code* other = work.value()->getCode()) takeCode(other);
}

// x = value on an object: data objects merge the value in place (x = 5 on
// an array stores 5 into element 0); the empty object is replaced by a copy
// of the value; a bare function is replaced only by another function.
vBase* vObject::substitute(Cell* right) {
    bool replace = !hasData() && (!code || isFunctionLike(right));
    if (replace) return vBase::substitute(right);
    merge(right, substituteInto);
    return this;
}

vBase* vObject::assign(Cell* right) {
    int code = right->value->typeCode();
    bool containerRight = code == int(TypeCode::Object) || code == int(TypeCode::Tuple);
    if (!(hasData() || this->code) || !containerRight) return vBase::substitute(right);
    merge(right, assignInto);
    return this;
}

// obj1 + obj2: elements appended as copies, members merged.
void vObject::addAssign(Cell* right) {
    int count = right->value->length();
    unsigned n = count < 0 ? 0 : unsigned(count);
    unsigned start = elements.length;
    if (n > VariableArray::maxLength - start) {
        reportElementRefused(start + n);
        return;
    }
    elements.extend(start + n);
    for (unsigned i = 0; i < n; ++i) {
        variable fresh;
        substituteInto(fresh.cell(), elementOrSelf(right, i));
        elements[start + i] = fresh;
    }
    variable names = variable::adopted(right->value->keys());
    for (unsigned i = 0, total = unsigned(names.value()->length()); i < total; ++i) {
        variable::string name;
        names.value()->element(i)->value->toString(name);
        Cell* source = right->value->member(name);
        substituteInto(members.getOrInsert(name).cell(), source ? source : right);
    }
    appendCode(right->value->getCode());
}

// A member missing on the left counts as an empty object; the comparison
// does not add it.
bool vObject::equal(Cell* right) {
    const NestedValue nested;
    if (!nested.allowed()) return false;
    if (right->value->length() != int(elements.length)) return false;
    for (unsigned i = 0; i < elements.length; ++i) {
        if (elements[i].value()->notEqual(elementOrSelf(right, i))) return false;
    }
    variable names = variable::adopted(right->value->keys());
    unsigned total = unsigned(names.value()->length());
    if (total != members.entries()) return false;
    for (unsigned i = 0; i < total; ++i) {
        variable::string name;
        names.value()->element(i)->value->toString(name);
        Cell* source = right->value->member(name);
        if (!source) source = right;
        Cell* own = findMember(name);
        variable missing;
        if (!own) own = missing.cell();
        if (own->value->notEqual(source)) return false;
    }
    return true;
}

variable::string& vObject::toString(variable::string& out) {
    out = variable::string(hasData() ? "[Object]" : code ? "[function]" : "[null]");
    return out;
}

void* vObject::toPointer() { return elements.length ? elements[0].value()->toPointer() : nullptr; }

bool vObject::hasMember(const variable::string& name) { return members.entries() != 0 && members.find(name) >= 0; }

// Reading past the end extends the elements with empty objects.
Cell* vObject::element(unsigned index) {
    if (index >= VariableArray::maxLength) {
        reportElementRefused(index);
        return nullptr;
    }
    elements.extend(index + 1);
    return elements[index].cell();
}

Cell* vObject::member(const variable::string& name) { return members.getOrInsert(name).cell(); }

void vObject::push(Cell* cell) {
    variable copy = variable::adopted(cloneCell(cell));
    elements.append(copy.cell());
}

Cell* vObject::keys() {
    auto* names = new vObject;
    members.forEach([names](const MemberTable::Entry& entry) {
        variable name(entry.key);
        names->elements.append(name.cell());
    });
    return newCell(names);
}

bool vObject::setMember(const variable::string& name, Cell* cell) { return members.set(name, cell); }

// Methods held by the object are bound to the cell that now holds it.
void vObject::setOwner(Cell* cell) {
    for (unsigned i = 0; i < elements.length; ++i) {
        if (isMethodKind(elements[i].value()->typeCode())) elements[i].value()->push(cell);
    }
    members.forEach([cell](const MemberTable::Entry& entry) {
        if (isMethodKind(entry.value.value()->typeCode())) entry.value.value()->push(cell);
    });
}

}  // namespace PSL
