#include "script/values/base.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "script/nesting.h"
#include "script/ops/opcode.h"
#include "script/values/number.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL {

using vBase = variable::Variable::vBase;

// ---------------------------------------------------------------- cells

namespace {

// Releases that happen while a value is being destroyed (the handles it held
// going) do not destroy anything there: the cells whose last reference went
// wait here, and the release that started it all takes them one by one. A
// chain of values as long as memory allows (a list of a million instances)
// thus goes in a loop instead of one C++ call per link. The cells one value
// held are taken in the order it let go of them, each with everything it
// alone held before the next, so destructor methods run in the same order
// as when every release went at once: the first holder first, then what it
// held, depth first.
std::vector<Cell*>& doomedCells() {
    static auto* cells = new std::vector<Cell*>;  // kept until exit: releases go on during teardown
    return *cells;
}
bool destroyingValue = false;

// Destroys the value with its releases deferred, then puts the cells it let
// go of in the order they are to be taken (the last one pushed goes first).
template <typename Destroy>
void destroyDeferring(Destroy destroy) {
    std::vector<Cell*>& doomed = doomedCells();
    const std::size_t first = doomed.size();
    const bool outer = destroyingValue;
    destroyingValue = true;
    destroy();
    destroyingValue = outer;
    std::reverse(doomed.begin() + std::ptrdiff_t(first), doomed.end());
}

// Numbers run nothing as they go: they are kept for reuse, or deleted. A
// destructor method may store its own object somewhere while it runs; the
// value then stays alive instead of leaving a dangling handle behind.
void destroyCell(Cell* cell) {
    vBase* value = cell->value;
    if (value->shape() == vBase::Shape::Int || value->shape() == vBase::Shape::Float) {
        if (sparesFor(value).keep(cell)) return;
        delete value;
        Pool::instance().cells().giveBack(cell);
        return;
    }
    if (value->shape() == vBase::Shape::Object &&
        static_cast<variable::Variable::vObject*>(value)->members.entries() == 0) {
        // No destructor member to run.
        destroyDeferring([value] { deleteEmptyObject(static_cast<variable::Variable::vObject*>(value)); });
        Pool::instance().cells().giveBack(cell);
        return;
    }
    value->beforeDelete();
    if (cell->refcount != 1) {
        --cell->refcount;
        return;
    }
    destroyDeferring([value] { delete value; });
    Pool::instance().cells().giveBack(cell);
}

}  // namespace

namespace {

int releasesUnderWay = 0;
unsigned long long skippedDestructors = 0;

void reportSkippedDestructors() {
    if (skippedDestructors == 0) return;
    char count[24];
    std::snprintf(count, sizeof count, "%llu", skippedDestructors);
    skippedDestructors = 0;
    PSLVM::reportOutsideRun(PSLVM::Message::DestructorsSkipped, count);
}

}  // namespace

void countSkippedDestructor() {
    ++skippedDestructors;
    if (releasesUnderWay == 0) reportSkippedDestructors();
}

Release::Release() { ++releasesUnderWay; }
Release::~Release() {
    if (--releasesUnderWay == 0) reportSkippedDestructors();
}

void releaseLast(Cell* cell) {
    std::vector<Cell*>& doomed = doomedCells();
    if (destroyingValue) {
        try {
            doomed.push_back(cell);  // the one reference left is the list's
            return;
        } catch (const std::bad_alloc&) {
            // Releases happen in C++ destructors, which nothing may leave:
            // with no memory for a longer list the cell is released here and
            // now, as a release of its own, unless the stack is running short
            // (a chain of such releases each as memory ran out), where it is
            // left as it is until exit, when its block is freed.
            if (!stackHasRoom()) return;
            destroyingValue = false;
            releaseLast(cell);
            destroyingValue = true;
            return;
        }
    }
    // A destructor method run below may release values of its own: those
    // are taken, whole, by that release, above `first`.
    const Release oneRelease;
    const std::size_t first = doomed.size();
    destroyCell(cell);
    while (doomed.size() > first) {
        Cell* next = doomed.back();
        doomed.pop_back();
        destroyCell(next);
    }
}

void giveBackSpareNumbers() {
    if (!poolAlive) {
        spareInts.count = spareFloats.count = 0;
        return;
    }
    for (SpareNumbers* spares : {&spareInts, &spareFloats}) {
        while (spares->count != 0) {
            Cell* cell = spares->take();
            delete cell->value;
            cell->value = nullptr;
            Pool::instance().cells().giveBack(cell);
        }
    }
}

Cell* cloneCell(Cell* cell) {
    PSLVM::spendStep();
    Cell* copy = newCell(cell->value->clone());
    copy->value->setOwner(copy);
    return copy;
}

namespace {
// Whether `right` is a reference whose chain of references leads to `cell`.
// Storing it there (x = &x; x = p while p refers to x; p = &q while q refers
// to p) would make the cell refer to itself, and everything done through it
// afterwards would follow the loop without end. Such a store is x = x, so it
// leaves the cell as it is, with a warning line.
bool refersBackTo(Cell* cell, Cell* right) {
    if (right->value->typeCode() != int(TypeCode::Pointer)) return false;
    for (Cell* step = right->value->target(); step; step = step->value->target()) {
        if (step == cell) {
            std::printf("runtime warning : a reference cannot refer to itself\n");
            return true;
        }
        if (step->value->typeCode() != int(TypeCode::Pointer)) return false;
    }
    return false;
}
}  // namespace

void substituteInto(Cell* target, Cell* right) {
    if (refersBackTo(target, right)) return;
    target->value = target->value->substitute(right);
    target->value->setOwner(target);
}

void assignInto(Cell* target, Cell* right) {
    if (refersBackTo(target, right)) return;
    target->value = target->value->assign(right);
    target->value->setOwner(target);
}

Cell* elementOrSelf(Cell* cell, unsigned index) {
    Cell* element = cell->value->element(index);
    return element ? element : cell;
}

namespace {
// Cells marked reachable whose values are still to be walked: marking goes
// through a list of its own, not one C++ call per link, so a chain as long as
// memory allows is marked in a loop.
std::vector<Cell*>& cellsToMark() {
    static auto* cells = new std::vector<Cell*>;
    return *cells;
}
}  // namespace

void markHeldCell(Cell* held) {
    if (held->refcount & reachableMark) return;
    held->refcount |= reachableMark;
    cellsToMark().push_back(held);
}

void markReachableFrom(Cell* cell) {
    std::vector<Cell*>& pending = cellsToMark();
    const std::size_t first = pending.size();
    try {
        markHeldCell(cell);
        while (pending.size() > first) {
            Cell* next = pending.back();
            pending.pop_back();
            next->value->mark();
        }
    } catch (...) {
        pending.resize(first);  // the marking is given up whole (see collectGarbage)
        throw;
    }
}

void reportElementRefused(unsigned index) {
    std::printf("runtime warning : element index %u is out of range\n", index);
}

// ---------------------------------------------------------------- vBase defaults

vBase::~vBase() = default;

int vBase::typeCode() const { return int(TypeCode::Nil); }
vBase* vBase::clone() const { return new vBase; }
void vBase::countHeld() {}
void vBase::mark() {}
void vBase::beforeDelete() {}

vBase* vBase::substitute(Cell* right) {
    vBase* copy = right->value->clone();
    beforeDelete();
    delete this;
    return copy;
}

vBase* vBase::assign(Cell* right) { return vBase::substitute(right); }

#define PSL_NO_COMPOUND(member, ...) \
    void vBase::member(Cell*) {}
#define PSL_NO_COMPARISON(member, ...) \
    bool vBase::member(Cell*) { return false; }
PSL_COMPOUND_OPERATORS(PSL_NO_COMPOUND)
PSL_COMPARISONS(PSL_NO_COMPARISON)
#undef PSL_NO_COMPOUND
#undef PSL_NO_COMPARISON

void vBase::negate() {}
void vBase::complement() {}
Cell* vBase::target() { return nullptr; }

bool vBase::toBool() { return false; }
int vBase::toInt() { return 0; }
double vBase::toDouble() { return 0.0; }

variable::string& vBase::toString(variable::string& out) {
    out.clear();
    return out;
}

void* vBase::toPointer() { return nullptr; }

int vBase::length() { return 0; }
int vBase::memberCount() { return 0; }
bool vBase::hasMember(const variable::string&) { return false; }
Cell* vBase::element(unsigned) { return nullptr; }
Cell* vBase::member(const variable::string&) { return nullptr; }
void vBase::push(Cell*) {}
Cell* vBase::keys() { return newEmptyObjectCell(); }
Cell* vBase::findMember(const variable::string&) { return nullptr; }
bool vBase::setMember(const variable::string&, Cell*) { return false; }
void vBase::eraseMember(const variable::string&) {}
void vBase::setOwner(Cell*) {}

// Calling a value that is no function casts the argument to the value's
// kind: int("12") is 12, and calling nil gives a copy of the argument.
void vBase::call(PSLVM& machine, Cell* self) {
    variable argument = machine.pop();
    variable copy = variable::adopted(cloneCell(self));
    substituteInto(copy.cell(), argument.cell());
    machine.push(copy);
}

void vBase::instantiate(PSLVM& machine, Cell* self) { machine.push(variable::adopted(cloneCell(self))); }

variable& vBase::invoke(variable& out, PSLVM&, const variable&, Cell*) {
    out = variable(TypeCode::Nil);
    return out;
}

variable& vBase::invokeNoArg(variable& out, PSLVM&, Cell* self) {
    out = variable::adopted(cloneCell(self));
    return out;
}

int vBase::codeLength() { return 0; }
Code* vBase::getCode() { return nullptr; }
void vBase::addOpCode(Variable::OpCode* opcode) { delete opcode; }
void vBase::addLabel(const variable::string&) {}
void vBase::writeCode(const variable::string&, CodeBuffer&) {}

void vBase::dump() { std::printf("vBase\n"); }

}  // namespace PSL
