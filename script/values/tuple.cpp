/*
 * Implements the script's tuple value and keeps one emptied tuple ready for reuse as an argument
 * list. Most operations first ask single() for a lone element and pass the work to its value; with
 * any other number of elements they fall back to a plain answer, such as the element count, or do
 * nothing. Assignment instead goes through destructure, which stores the right side's elements
 * into the left cells position by position. Cloning, destructuring and comparing can recurse
 * through nested values, so each takes a NestedValue guard first and gives up when it refuses.
 */
#include "script/values/tuple.h"

#include "script/nesting.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL {

using vRArray = variable::Variable::vRArray;
using vBase = variable::Variable::vBase;

// Goes up to capacity rather than length, so that a cell held in a slot past the length is seen
// too; null slots are skipped. markHeldCells covers the same slots, and the two must stay in step.
void countHeldCells(const VariableArray& cells) {
    for (unsigned i = 0; i < cells.capacity; ++i) {
        if (Cell* held = cells[i].cell()) countHeldCell(held);
    }
}

void markHeldCells(const VariableArray& cells) {
    for (unsigned i = 0; i < cells.capacity; ++i) {
        if (Cell* held = cells[i].cell()) markHeldCell(held);
    }
}

// One element: a copy of that element's value. Any other length: an object
// holding copies of the elements.
namespace {
Cell* keptList = nullptr;  // an empty tuple of two to eight slots, or null
}  // namespace

// Takes the list over for newPairList and tells whether it did. The caller must be the only
// holder, since anyone else would see the elements vanish.
bool keepArgumentList(Cell* list) {
    if (keptList || !poolAlive || list->refcount != 1 || list->value->typeCode() != int(TypeCode::Tuple)) {
        return false;
    }
    VariableArray& elements = static_cast<vRArray*>(list->value)->elements;
    // newPairList promises two slots, so a smaller array is of no use.
    if (elements.capacity < 2 || elements.capacity > 8) return false;
    // Each slot is set to null before its cell is released, so code run by that release does not
    // find the dying cell in the list.
    for (unsigned i = elements.capacity; i-- > 0;) {
        if (Cell* held = elements[i].exchange(nullptr)) release(held);
    }
    elements.length = 0;
    // The list is already emptied when this gives false.
    if (keptList) return false;  // a release above ran a destructor that kept another
    // The kept list has a reference of its own, which lets the caller release its own as usual.
    retain(list);
    keptList = list;
    return true;
}

// The kept reference passes to the caller along with the list, so the count stays as it is.
// Clearing keptList first prevents the same list from being handed out twice.
Cell* newPairList() {
    if (Cell* list = keptList) {
        keptList = nullptr;
        return list;
    }
    return newCell(new vRArray(2));
}

vBase* vRArray::clone() const {
    const NestedValue nested;
    // Nested too deeply, the copy is a bare vBase in place of the contents.
    if (!nested.allowed()) return new vBase;
    if (Cell* one = single()) return one->value->clone();
    auto* copy = new vObject;
    for (unsigned i = 0; i < elements.length; ++i) {
        variable element = variable::adopted(cloneCell(elements[i].cell()));
        copy->elements.append(element.cell());
    }
    return copy;
}

void vRArray::countHeld() { countHeldCells(elements); }
void vRArray::mark() { markHeldCells(elements); }

// Pointer elements on the left take the right side's own element (or the
// right cell) rather than a copy, so (p, q) = (x, y) can retarget them.
void vRArray::destructure(Cell* right, void (*store)(Cell*, Cell*)) {
    const NestedValue nested;
    if (!nested.allowed()) return;
    // Copying a right-hand tuple first makes a swap work: with a = 1 and b = 2, (a, b) = (b, a)
    // copies 2 and 1, so b still gets 1 after a has become 2.
    variable work = right->value->typeCode() == int(TypeCode::Tuple) ? variable::adopted(cloneCell(right))
                                                                     : variable::shared(right);
    unsigned count = elements.length;
    // The shorter side ends the loop: (a, b, c) = (1, 2) leaves c alone, and a string on the
    // right, whose length() is 1, reaches only the first element. A negative length counts as 0.
    unsigned available = unsigned(work.value()->length() < 0 ? 0 : work.value()->length());
    for (unsigned i = 0; i < count && i < available; ++i) {
        Cell* left = elements[i].cell();
        Cell* source =
            left->value->typeCode() == int(TypeCode::Pointer) ? elementOrSelf(right, i) : elementOrSelf(work.cell(), i);
        store(left, source);
    }
}

// Returns this because the tuple itself stays in place; only the cells it holds receive new
// values.
vBase* vRArray::substitute(Cell* right) {
    destructure(right, substituteInto);
    return this;
}

vBase* vRArray::assign(Cell* right) {
    destructure(right, assignInto);
    return this;
}

// A one-element tuple works as its element; any other ignores the operators
// and is neither greater nor less than anything.
#define PSL_FORWARD_COMPOUND(member, symbol, binaryOp, compoundOp, tellsOwner) \
    void vRArray::member(Cell* right) {                                        \
        Cell* one = single();                                                  \
        if (!one) return;                                                      \
        one->value->member(right);                                             \
        if (tellsOwner) one->value->setOwner(one);                             \
    }
// Makes one forwarding method for each operator in the list. Where tellsOwner is set, the owner
// passed on is the element's cell, not the tuple's.
PSL_COMPOUND_OPERATORS(PSL_FORWARD_COMPOUND)
#undef PSL_FORWARD_COMPOUND

// Equal lengths and no element unequal to the right value's element at the
// same position (or to the right value itself where it has none).
bool vRArray::equal(Cell* right) {
    // A refused nesting level compares as unequal, so notEqual then gives true.
    const NestedValue nested;
    if (!nested.allowed()) return false;
    if (Cell* one = single()) return one->value->equal(right);
    // An empty tuple equals any value of length 0, as the loop below has nothing to test.
    if (right->value->length() != int(elements.length)) return false;
    for (unsigned i = 0; i < elements.length; ++i) {
        if (elements[i].value()->notEqual(elementOrSelf(right, i))) return false;
    }
    return true;
}

bool vRArray::notEqual(Cell* right) { return !equal(right); }

// Without a lone element each generated ordering is false, even between equal tuples, so one
// ordering must not be replaced by the negation of another.
#define PSL_FORWARD_ORDERING(member, ...)        \
    bool vRArray::member(Cell* right) {          \
        Cell* one = single();                    \
        return one && one->value->member(right); \
    }
PSL_ORDERINGS(PSL_FORWARD_ORDERING)
#undef PSL_FORWARD_ORDERING

Cell* vRArray::target() {
    // Where the element's value has no target of its own, the element's cell is the target; null
    // is left for tuples of other lengths.
    Cell* one = single();
    if (!one) return nullptr;
    Cell* found = one->value->target();
    return found ? found : one;
}

// A longer tuple is true whatever it holds: (0, 0) is true, while (0) is as false as its element.
bool vRArray::toBool() {
    Cell* one = single();
    return one ? one->value->toBool() : elements.length != 0;
}

// (7) gives 7, but (7, 8) gives 2, the number of elements.
int vRArray::toInt() {
    Cell* one = single();
    return one ? one->value->toInt() : int(elements.length);
}

double vRArray::toDouble() {
    Cell* one = single();
    return one ? one->value->toDouble() : double(elements.length);
}

variable::string& vRArray::toString(variable::string& out) {
    if (Cell* one = single()) return one->value->toString(out);
    out = variable::string("[tuple]");
    return out;
}

void* vRArray::toPointer() {
    Cell* one = single();
    return one ? one->value->toPointer() : nullptr;
}

// Not always the number of slots: a tuple holding just one object reports that object's length.
int vRArray::length() {
    Cell* one = single();
    return one ? one->value->length() : int(elements.length);
}

bool vRArray::hasMember(const variable::string& name) {
    Cell* one = single();
    return one && one->value->hasMember(name);
}

// Reading past the end extends the tuple with empty objects.
Cell* vRArray::element(unsigned index) {
    if (Cell* one = single()) return elementOrSelf(one, index);
    // Checked before extending, so that index + 1 cannot wrap to 0 and a huge index allocates
    // nothing.
    if (index >= VariableArray::maxLength) {
        reportElementRefused(index);
        return nullptr;
    }
    elements.extend(index + 1);
    return elements[index].cell();
}

// A lone element without such a member gives back its own cell, so a result that is not null does
// not prove that the member exists; hasMember answers that.
Cell* vRArray::member(const variable::string& name) {
    Cell* one = single();
    if (!one) return nullptr;
    Cell* found = one->value->member(name);
    return found ? found : one;
}

Cell* vRArray::keys() {
    Cell* one = single();
    return one ? one->value->keys() : newEmptyObjectCell();
}

// False means that nothing was stored, as for a tuple of any other length.
bool vRArray::setMember(const variable::string& name, Cell* cell) {
    Cell* one = single();
    return one && one->value->setMember(name, cell);
}

void vRArray::eraseMember(const variable::string& name) {
    if (Cell* one = single()) one->value->eraseMember(name);
}

// Calling a longer tuple does nothing: the argument stays as the result.
void vRArray::call(PSLVM& machine, Cell*) {
    // The element's cell goes along as self, so the callee sees itself and not the tuple around
    // it.
    if (Cell* one = single()) one->value->call(machine, one);
}

void vRArray::instantiate(PSLVM& machine, Cell*) {
    if (Cell* one = single()) one->value->instantiate(machine, one);
}

// Unlike call, this has a result to give through out, so other lengths go to the base version
// instead of doing nothing.
variable& vRArray::invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) {
    if (Cell* one = single()) return one->value->invoke(out, machine, argument, one);
    return vBase::invoke(out, machine, argument, self);
}

variable& vRArray::invokeNoArg(variable& out, PSLVM& machine, Cell* self) {
    if (Cell* one = single()) return one->value->invokeNoArg(out, machine, one);
    return vBase::invokeNoArg(out, machine, self);
}

int vRArray::codeLength() {
    Cell* one = single();
    return one ? one->value->codeLength() : 0;
}

// Null for a longer tuple, which is why a thread made on one never becomes ready, while a thread
// on a one-element tuple depends on that element's code.
Code* vRArray::getCode() {
    Cell* one = single();
    return one ? one->value->getCode() : nullptr;
}

// Other lengths hand the opcode to the base version, whereas addLabel and writeCode simply ignore
// the request.
void vRArray::addOpCode(Variable::OpCode* opcode) {
    if (Cell* one = single()) {
        one->value->addOpCode(opcode);
    } else {
        vBase::addOpCode(opcode);
    }
}

void vRArray::addLabel(const variable::string& name) {
    if (Cell* one = single()) one->value->addLabel(name);
}

void vRArray::writeCode(const variable::string& name, CodeBuffer& buffer) {
    if (Cell* one = single()) one->value->writeCode(name, buffer);
}

}  // namespace PSL
