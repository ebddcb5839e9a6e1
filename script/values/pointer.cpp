#include "script/values/pointer.h"

#include <cstdint>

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
        substituteInto(target_, right);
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
        if (!target_) return;                                                  \
        target_->value->member(right);                                         \
        if (tellsOwner) target_->value->setOwner(target_);                     \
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
#define PSL_FORWARD_ORDERING(member, ...) \
    bool vPointer::member(Cell* right) { return target_ && target_->value->member(right); }
PSL_ORDERINGS(PSL_FORWARD_ORDERING)
#undef PSL_FORWARD_ORDERING

void vPointer::negate() {
    if (target_) target_->value->negate();
}

int vPointer::toInt() { return target_ ? target_->value->toInt() : 0; }
double vPointer::toDouble() { return target_ ? target_->value->toDouble() : 0.0; }

variable::string& vPointer::toString(variable::string& out) {
    if (target_) return target_->value->toString(out);
    out = variable::string("[nullptr]");
    return out;
}

void* vPointer::toPointer() { return target_ ? target_->value->toPointer() : nullptr; }
int vPointer::length() { return target_ ? target_->value->length() : 0; }
bool vPointer::hasMember(const variable::string& name) { return target_ && target_->value->hasMember(name); }

Cell* vPointer::element(unsigned index) {
    if (!target_) return nullptr;
    Cell* found = target_->value->element(index);
    return found ? found : target_;
}

Cell* vPointer::member(const variable::string& name) {
    if (!target_) return nullptr;
    Cell* found = target_->value->member(name);
    return found ? found : target_;
}

Cell* vPointer::keys() { return target_ ? target_->value->keys() : newEmptyObjectCell(); }

bool vPointer::setMember(const variable::string& name, Cell* cell) {
    return target_ && target_->value->setMember(name, cell);
}

void vPointer::eraseMember(const variable::string& name) {
    if (target_) target_->value->eraseMember(name);
}

// Calling a null pointer makes a reference to the argument: ref(x) is &x.
void vPointer::call(PSLVM& machine, Cell* self) {
    (void)self;
    if (target_) {
        target_->value->call(machine, target_);
        return;
    }
    variable argument = machine.pop();
    machine.push(argument.pointer());
}

void vPointer::instantiate(PSLVM& machine, Cell* self) {
    if (target_) {
        target_->value->instantiate(machine, target_);
        return;
    }
    machine.push(variable::adopted(cloneCell(self)));
}

variable& vPointer::invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) {
    if (target_) return target_->value->invoke(out, machine, argument, target_);
    return vBase::invoke(out, machine, argument, self);
}

variable& vPointer::invokeNoArg(variable& out, PSLVM& machine, Cell* self) {
    if (target_) return target_->value->invokeNoArg(out, machine, target_);
    return vBase::invokeNoArg(out, machine, self);
}

int vPointer::codeLength() { return target_ ? target_->value->codeLength() : 0; }
Code* vPointer::getCode() { return target_ ? target_->value->getCode() : nullptr; }

void vPointer::addOpCode(Variable::OpCode* opcode) {
    if (target_) {
        target_->value->addOpCode(opcode);
    } else {
        vBase::addOpCode(opcode);
    }
}

void vPointer::addLabel(const variable::string& name) {
    if (target_) target_->value->addLabel(name);
}

void vPointer::writeCode(const variable::string& name, CodeBuffer& buffer) {
    if (target_) target_->value->writeCode(name, buffer);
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
