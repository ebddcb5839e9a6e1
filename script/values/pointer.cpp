#include "script/values/pointer.h"

#include <cstdint>
#include <cstdio>

#include "script/vm.h"

namespace PSL {

using vPointer = variable::Variable::vPointer;
using vCPointer = variable::Variable::vCPointer;

vPointer::vPointer(Cell* targetCell) : target_(targetCell) {
    shape_ = Shape::Pointer;
    if (target_) retain(target_);
}

vPointer::~vPointer() {
    if (target_) release(target_);
}

void vPointer::countHeld() {
    if (target_) countHeldCell(target_);
}

void vPointer::mark() {
    if (target_) markHeldCell(target_);
}

// A reference may refer to a cell that holds a reference itself (&p, a
// cell given a reference with :=). Whatever is done through it is done to
// the cell the chain ends at, the first one holding no reference or a
// reference without target, as every reference on the way would pass it on.
// The chain is followed here in a loop: a chain as long as memory allows
// takes no C++ call per link. Stores never close a chain into a loop
// (substituteInto refuses them); should one be met all the same, the
// reference acts as one without target, with a warning line.
Cell* vPointer::endOfChain() const {
    Cell* cell = target_;
    if (!cell) return nullptr;
    // Brent's cycle check: `mark` stays put for a doubling number of links.
    Cell* mark = cell;
    unsigned long long power = 1, steps = 0;
    while (cell->value->shape() == Shape::Pointer) {
        Cell* next = static_cast<vPointer*>(cell->value)->target_;
        if (!next) break;
        cell = next;
        if (cell == mark) {
            std::printf("runtime warning : a reference cannot refer to itself\n");
            return nullptr;
        }
        if (++steps == power) {
            mark = cell;
            power *= 2;
            steps = 0;
        }
    }
    return cell;
}

// p = &x retargets p; p = 5 stores 5 into x; a null pointer given a value
// starts referring to that value's cell. substituteInto refuses a retarget
// that would make p refer to itself.
variable::Variable::vBase* vPointer::substitute(Cell* right) {
    if (right->value->typeCode() == int(TypeCode::Pointer)) {
        Cell* former = target_;
        target_ = right->value->target();
        if (target_) retain(target_);
        if (former) release(former);
    } else if (target_) {
        if (Cell* end = endOfChain()) substituteInto(end, right);
    } else {
        target_ = right;
        retain(target_);
    }
    return this;
}

// The operators work on the value the pointer refers to; a null pointer
// ignores them and is neither greater nor less than anything.
#define PSL_FORWARD_COMPOUND(member, symbol, binaryOp, compoundOp, tellsOwner) \
    void vPointer::member(Cell* right) {                                       \
        Cell* end = endOfChain();                                              \
        if (!end) return;                                                      \
        end->value->member(right);                                             \
        if (tellsOwner) end->value->setOwner(end);                             \
    }
PSL_COMPOUND_OPERATORS(PSL_FORWARD_COMPOUND)
#undef PSL_FORWARD_COMPOUND

// Two pointers are equal when they refer to the same cell; any other right
// value is compared as the cell it is.
bool vPointer::equal(Cell* right) {
    Cell* other = right->value->target();
    if (!other && right->value->typeCode() != int(TypeCode::Pointer)) other = right;
    return other == target_;
}

bool vPointer::notEqual(Cell* right) { return !equal(right); }
#define PSL_FORWARD_ORDERING(member, ...)        \
    bool vPointer::member(Cell* right) {         \
        Cell* end = endOfChain();                \
        return end && end->value->member(right); \
    }
PSL_ORDERINGS(PSL_FORWARD_ORDERING)
#undef PSL_FORWARD_ORDERING

void vPointer::negate() {
    if (Cell* end = endOfChain()) end->value->negate();
}

int vPointer::toInt() {
    Cell* end = endOfChain();
    return end ? end->value->toInt() : 0;
}
double vPointer::toDouble() {
    Cell* end = endOfChain();
    return end ? end->value->toDouble() : 0.0;
}

variable::string& vPointer::toString(variable::string& out) {
    if (Cell* end = endOfChain()) return end->value->toString(out);
    out = variable::string("[nullptr]");
    return out;
}

void* vPointer::toPointer() {
    Cell* end = endOfChain();
    return end ? end->value->toPointer() : nullptr;
}
int vPointer::length() {
    Cell* end = endOfChain();
    return end ? end->value->length() : 0;
}
bool vPointer::hasMember(const variable::string& name) {
    Cell* end = endOfChain();
    return end && end->value->hasMember(name);
}

Cell* vPointer::element(unsigned index) {
    Cell* end = endOfChain();
    if (!end) return nullptr;
    Cell* found = end->value->element(index);
    return found ? found : end;
}

Cell* vPointer::member(const variable::string& name) {
    Cell* end = endOfChain();
    if (!end) return nullptr;
    Cell* found = end->value->member(name);
    return found ? found : end;
}

Cell* vPointer::keys() {
    Cell* end = endOfChain();
    return end ? end->value->keys() : newEmptyObjectCell();
}

bool vPointer::setMember(const variable::string& name, Cell* cell) {
    Cell* end = endOfChain();
    return end && end->value->setMember(name, cell);
}

void vPointer::eraseMember(const variable::string& name) {
    if (Cell* end = endOfChain()) end->value->eraseMember(name);
}

// Calling a null pointer makes a reference to the argument: ref(x) is &x.
void vPointer::call(PSLVM& machine, Cell* self) {
    (void)self;
    if (Cell* end = endOfChain()) {
        end->value->call(machine, end);
        return;
    }
    variable argument = machine.pop();
    machine.push(argument.pointer());
}

void vPointer::instantiate(PSLVM& machine, Cell* self) {
    if (Cell* end = endOfChain()) {
        end->value->instantiate(machine, end);
        return;
    }
    machine.push(variable::adopted(cloneCell(self)));
}

variable& vPointer::invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) {
    if (Cell* end = endOfChain()) return end->value->invoke(out, machine, argument, end);
    return vBase::invoke(out, machine, argument, self);
}

variable& vPointer::invokeNoArg(variable& out, PSLVM& machine, Cell* self) {
    if (Cell* end = endOfChain()) return end->value->invokeNoArg(out, machine, end);
    return vBase::invokeNoArg(out, machine, self);
}

int vPointer::codeLength() {
    Cell* end = endOfChain();
    return end ? end->value->codeLength() : 0;
}
Code* vPointer::getCode() {
    Cell* end = endOfChain();
    return end ? end->value->getCode() : nullptr;
}

void vPointer::addOpCode(Variable::OpCode* opcode) {
    if (Cell* end = endOfChain()) {
        end->value->addOpCode(opcode);
    } else {
        vBase::addOpCode(opcode);
    }
}

void vPointer::addLabel(const variable::string& name) {
    if (Cell* end = endOfChain()) end->value->addLabel(name);
}

void vPointer::writeCode(const variable::string& name, CodeBuffer& buffer) {
    if (Cell* end = endOfChain()) end->value->writeCode(name, buffer);
}

// ---------------------------------------------------------------- vCPointer

variable::Variable::vBase* vCPointer::substitute(Cell* right) {
    pointer = right->value->toPointer();
    return this;
}

namespace {
uintptr_t address(Cell* cell) { return reinterpret_cast<uintptr_t>(cell->value->toPointer()); }
}  // namespace

#define PSL_ADDRESS_COMPARISON(member, symbol, ...) \
    bool vCPointer::member(Cell* right) { return reinterpret_cast<uintptr_t>(pointer) symbol address(right); }
PSL_COMPARISONS(PSL_ADDRESS_COMPARISON)
#undef PSL_ADDRESS_COMPARISON

variable::string& vCPointer::toString(variable::string& out) {
    out = variable::string(pointer ? "[cpointer]" : "NULL");
    return out;
}

}  // namespace PSL
