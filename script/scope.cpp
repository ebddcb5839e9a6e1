#include "script/scope.h"

#include <new>

#include "script/values/base.h"
#include "script/values/number.h"
#include "script/values/object.h"
#include "script/values/pointer.h"
#include "script/vm.h"

namespace PSL {

using Scope = variable::Variable::Scope;
using AnonymousScope = variable::Variable::AnonymousScope;
using LoopScope = variable::Variable::LoopScope;
using FunctionScope = variable::Variable::FunctionScope;
using MethodScope = variable::Variable::MethodScope;
using ConstructorScope = variable::Variable::ConstructorScope;
using vBase = variable::Variable::vBase;
using vObject = variable::Variable::vObject;

// ---------------------------------------------------------------- Scope

namespace {
// What clearing a presized table (in its own slot order) shows that
// clearing it laid out would not: with a "destructor" among the names the
// object's own destructor would see the order, and with more than one value
// whose release may run something (anything but a number or an empty
// reference) their order would show.
struct Retiring {
    bool destructor = false;
    bool showsOrder = false;
};
Retiring lookAtPresized(const MemberTable& members) {
    static const variable::string& destructor = destructorName();
    Retiring seen;
    unsigned mayRun = 0;
    members.forEach([&](const MemberTable::Entry& entry) {
        if (entry.key == destructor) seen.destructor = true;
        if (mayRunWhenReleased(entry.value.cell())) ++mayRun;
    });
    seen.showsOrder = seen.destructor || mayRun > 1;
    return seen;
}

// The home size a table of `entries` keys grown from empty has.
unsigned homeSizeFor(unsigned entries) {
    unsigned home = 2;
    while (home < entries) home *= 2;
    return home;
}
}  // namespace

// The parent chain goes with the scope; it is deleted one link at a time so
// that a deep chain does not recurse.
Scope::~Scope() {
    Scope* link = parent;
    parent = nullptr;
    while (link) {
        Scope* next = link->parent;
        link->parent = nullptr;
        delete link;
        link = next;
    }
    if (heldCount_ != 0) retireHeld();
    if (locals_) retireLocals(locals_, code);
    code->release();
}

void Scope::moveHeldOut() {
    const unsigned count = heldCount_;
    heldCount_ = 0;
    vBase* own = ownLocals()->value;
    for (unsigned i = 0; i < count; ++i) {
        HeldLocal& local = held_[i];
        if (own->shape() == vBase::Shape::Object) {
            static_cast<vObject*>(own)->members.set(local.key, local.hash, local.counter, local.value.cell());
        } else {
            own->setMember(local.key, local.value.cell());
        }
        local.value.~variable();
        local.key.~string();
    }
}

namespace {
// Locals objects of scopes that ended, emptied, for the next scopes to use
// instead of new ones: each call of a function with parameters needs one.
constexpr unsigned spareLimit = 64;
Cell* spares[spareLimit];
unsigned spareCount = 0;
}  // namespace

Cell* Scope::makeLocals() {
    locals_ = spareCount != 0 && poolAlive ? spares[--spareCount] : newEmptyObjectCell();
    if (code->localsHome > 2 && locals_->value->shape() == vBase::Shape::Object) {
        static_cast<vObject*>(locals_->value)->members.presize(code->localsHome);
    }
    return locals_;
}

void Scope::layOutLocals() const {
    if (locals_ && locals_->value->shape() == vBase::Shape::Object) {
        MemberTable& members = static_cast<vObject*>(locals_->value)->members;
        if (members.presized()) members.relayout();
    }
}

Cell* Scope::locals() {
    if (heldCount_ != 0) moveHeldOut();
    ownLocals();
    layOutLocals();
    return locals_;
}

// A locals object that nothing else holds, a plain object with members only
// (no "destructor" among them), is emptied as its destruction would empty
// it and kept as a spare; an empty plain object is all a new one would be.
//
// Either way the names of the locals no longer stand for them here (the
// locals may live on elsewhere): their change counters move, by the clear
// or before the release. A presized table is laid out first unless its
// clearing could not show its order (see lookAtPresized).
void Scope::retireLocals(Cell* cell, Code* code) {
    bool looked = false;
    Retiring seen;
    if (cell->value->shape() == vBase::Shape::Object) {
        MemberTable& members = static_cast<vObject*>(cell->value)->members;
        const unsigned entries = members.entries();
        code->localsHome = entries > 2 ? homeSizeFor(entries) : 0;
        if (members.presized()) {
            seen = lookAtPresized(members);
            looked = true;
            if (cell->refcount != 1 || seen.showsOrder) members.relayout();
        }
    }
    auto plainWithMembersOnly = [cell] {
        if (cell->refcount != 1 || cell->value->shape() != vBase::Shape::Object) return false;
        auto* object = static_cast<vObject*>(cell->value);
        return !object->code && !object->life && object->elements.capacity == 0 &&
               object->members.homeSize() <= MemberTable::spareHomeSize;
    };
    auto releaseNames = [cell] {
        if (cell->value->shape() == vBase::Shape::Object) {
            static_cast<vObject*>(cell->value)->members.forEach([](const MemberTable::Entry& entry) {
                nameChanged(entry);
            });
        }
        release(cell);
    };
    if (!poolAlive || spareCount == spareLimit || !plainWithMembersOnly()) {
        releaseNames();
        return;
    }
    auto* object = static_cast<vObject*>(cell->value);
    if (object->members.entries() != 0) {
        static const variable::string& destructor = destructorName();
        static const uint32_t destructorHash = MemberTable::hash(destructor);
        if (looked ? seen.destructor : object->members.findCell(destructor, destructorHash) != nullptr) {
            releaseNames();
            return;
        }
        object->members.clear();  // moves the counters; may run destructors of the values it held
    }
    // A bigger table (emptied now, or before) goes back to a new table's
    // layout, keeping its block.
    if (object->members.homeSize() > 2 && object->members.entries() == 0) object->members.reset();
    if (spareCount == spareLimit || !plainWithMembersOnly() || object->members.entries() != 0) {
        releaseNames();
        return;
    }
    spares[spareCount++] = cell;
}

Scope* Scope::leave() {
    Scope* enclosing = parent;
    parent = nullptr;
    delete this;
    return enclosing;
}

Cell* Scope::find(const variable::string& name) { return find(name, MemberTable::hash(name)); }

Scope* Scope::onReturn() {
    Scope* result = parent ? parent->onReturn() : nullptr;
    parent = nullptr;  // the parent's own handling has already left it
    delete this;
    return result;
}

Scope* Scope::onBreak() {
    Scope* result = parent ? parent->onBreak() : nullptr;
    if (result == parent) return leave();
    parent = nullptr;
    delete this;
    return result;
}

Scope* Scope::onContinue() {
    Scope* result = parent ? parent->onContinue() : nullptr;
    if (result == parent) return leave();
    parent = nullptr;
    delete this;
    return result;
}

bool Scope::ownsLabel(const variable::string& name) const { return code->labelPosition(name) >= 0; }

Scope* Scope::gotoLabel(const variable::string& name) {
    int position = code->labelPosition(name);
    if (position >= 0) {
        this->position = position;
        return this;
    }
    Scope* found = parent ? parent->gotoLabel(name) : nullptr;
    if (found) leave();
    return found;
}

Scope* Scope::endOfCode(PSLVM&) { return leave(); }

bool Scope::declareStatic(const variable::string& name, Cell* value, PSLVM* machine) {
    if (parent) return parent->declareStatic(name, value, machine);
    if (machine) machine->push(value);
    return false;
}

bool Scope::declareLocal(const variable::string& name, Cell* value, PSLVM* machine) {
    bool isNew = declareLocal(name, MemberTable::hash(name), nameCounter(name), value);
    if (machine) machine->push(value);
    return isNew;
}

// What re-pointing the local to a new empty object leaves, the number let
// go (a number runs nothing as it goes): nothing else held the number's
// cell, so nothing can tell it from a new one, and a re-pointed local moves
// no counter.
Cell* Scope::redeclareHeldNumber(const variable::string& name, uint32_t nameHash, int hint) {
    Cell* cell = heldNumber(name, nameHash, hint);
    if (!cell) return nullptr;
    delete cell->value;
    cell->value = newEmptyObject();
    return cell;
}

// Nothing else holds the reference's cell, so nothing can tell it from a
// new one; a re-pointed local moves no counter.
Cell* Scope::redeclareHeldReference(const variable::string& name, uint32_t nameHash, int& hint) {
    if (!declaresIntoLocals_ || heldCount_ == 0) return nullptr;
    if (unsigned(hint) >= heldCount_ || held_[hint].hash != nameHash || !held_[hint].key.equals(name)) {
        hint = findHeld(name, nameHash);
        if (hint < 0) return nullptr;
    }
    Cell* cell = held_[hint].value.cell();
    if (cell->refcount != 1 || cell->value->shape() != vBase::Shape::Pointer) return nullptr;
    Cell* target = cell->value->target();
    if (target) {
        const vBase::Shape shape = target->value->shape();
        if (target->refcount == 1 && shape != vBase::Shape::Int && shape != vBase::Shape::Float) return nullptr;
        static_cast<vPointer*>(cell->value)->clearTarget();
    }
    return cell;
}

bool Scope::declareLocalElsewhere(const variable::string& name, uint32_t nameHash, unsigned counter, Cell* value,
                                  int* hint) {
    if (!locals_) {
        const int index = heldCount_ != 0 ? findHeld(name, nameHash) : -1;
        if (index >= 0) {
            if (hint) *hint = index;
            held_[index].value = variable::shared(value);  // re-pointed, as a table entry is
            return false;
        }
        if (heldCount_ < heldLimit) {
            retain(value);
            holdNew(name, nameHash, counter, value, hint);
            return true;
        }
        moveHeldOut();
    }
    vBase* own = ownLocals()->value;
    return own->shape() == vBase::Shape::Object
               ? static_cast<vObject*>(own)->members.set(name, nameHash, counter, value)
               : own->setMember(name, value);
}

bool Scope::declare(const variable::string& name, Cell* value, PSLVM* machine) {
    return declareLocal(name, value, machine);
}

Cell* Scope::capture(Cell* function) {
    if (parent) parent->capture(function);
    captureLocals(function);
    return function;
}

// Captured locals are shared, not copied: the closure and the scope see each
// other's later assignments. A null pointer is left out.
void Scope::captureLocals(Cell* function) {
    if (heldCount_ != 0) moveHeldOut();
    if (!locals_) return;
    layOutLocals();
    variable names = variable::adopted(locals_->value->keys());
    for (int i = 0, total = names.value()->length(); i < total; ++i) {
        variable::string name;
        names.value()->element(unsigned(i))->value->toString(name);
        Cell* local = locals_->value->member(name);
        if (local == function) continue;
        if (local->value->typeCode() == int(TypeCode::Pointer) && !local->value->toBool()) continue;
        function->value->setMember(name, local);
    }
}

Scope* Scope::finishClone(Scope* copy) const {
    // The copy is made of the locals object; moving the held locals into it
    // changes nothing anyone can see.
    if (heldCount_ != 0) const_cast<Scope*>(this)->moveHeldOut();
    layOutLocals();
    if (locals_) copy->locals_ = cloneCell(locals_);
    copy->position = position;
    copy->depth = depth;
    return copy;
}

// The chain is copied one link at a time, outward, as the destructor deletes
// it: a thread suspended however deep takes no C++ call per scope.
Scope* Scope::clone() const {
    Scope* copy = cloneAlone();
    Scope* last = copy;
    for (const Scope* link = parent; link; link = link->parent) {
        last->parent = link->cloneAlone();
        last = last->parent;
    }
    return copy;
}

// ---------------------------------------------------------------- blocks and loops

Scope* AnonymousScope::cloneAlone() const { return finishClone(new AnonymousScope(code, nullptr)); }

Scope* LoopScope::cloneAlone() const { return finishClone(new LoopScope(code, restart, nullptr)); }

Scope* LoopScope::onBreak() { return leaveBlock<LoopScope>(); }

Scope* LoopScope::onContinue() {
    position = restart;
    return this;
}

// ---------------------------------------------------------------- functions

FunctionScope::FunctionScope(Code* body, Cell* functionCell, Scope* enclosing)
    : Scope(body, enclosing), function(functionCell) {
    reach = Reach::Function;
    retain(function);
}

FunctionScope::~FunctionScope() { release(function); }

Scope* FunctionScope::cloneAlone() const { return finishClone(new FunctionScope(code, function, nullptr)); }

Scope* FunctionScope::onReturn() { return leave(); }

Scope* FunctionScope::leaveCallWhole() {
    Scope* enclosing = parent;
    parent = nullptr;
    this->FunctionScope::~FunctionScope();
    Pooled::operator delete(this, sizeof(FunctionScope));
    return enclosing;
}
Scope* FunctionScope::onBreak() { return this; }
Scope* FunctionScope::onContinue() { return this; }

Scope* FunctionScope::gotoLabel(const variable::string& name) {
    int position = code->labelPosition(name);
    if (position < 0) return nullptr;
    this->position = position;
    return this;
}

// A static is initialised once: when the function already has the member,
// the value (and the assignment that follows) goes to a throw-away object.
bool FunctionScope::declareStatic(const variable::string& name, Cell* value, PSLVM* machine) {
    if (function->value->hasMember(name)) {
        if (machine) machine->push(variable());
        return false;
    }
    bool isNew = function->value->setMember(name, value);
    if (machine) machine->push(value);
    return isNew;
}

Cell* FunctionScope::capture(Cell* target) {
    captureLocals(target);
    return target;
}

MethodScope::MethodScope(Code* body, Cell* functionCell, Cell* boundCell, Scope* enclosing)
    : FunctionScope(body, functionCell, enclosing), bound(boundCell) {
    reach = Reach::Method;
    if (bound) retain(bound);
}

MethodScope::~MethodScope() {
    if (bound) release(bound);
}

Scope* MethodScope::cloneAlone() const { return finishClone(new MethodScope(code, function, bound, nullptr)); }

// The constructor's result is the new instance, put where its frame value is.
Scope* ConstructorScope::endOfCode(PSLVM& machine) {
    machine.top() = variable::shared(bound);
    return leave();
}

bool ConstructorScope::declare(const variable::string& name, Cell* value, PSLVM* machine) {
    bool isNew = bound->value->setMember(name, value);
    if (machine) machine->push(value);
    return isNew;
}

}  // namespace PSL
