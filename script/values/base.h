#pragma once
// The value interface. Every script value is an object of a class derived
// from vBase, held by exactly one cell. A class overrides only what means
// something for it; the defaults below do nothing or answer 0, false, null or
// the absent string. The other operand of an operation is always passed as
// its cell, so that the operation can share it.
//
// Ownership: `substitute` and `assign` return the object the cell holds from
// then on (the same object changed in place, or a new one after destroying
// this one); the caller stores it and calls `setOwner` with the cell. Cells
// returned by target, element, member and findMember are borrowed; `keys`
// returns a new cell with count 1 for the caller to adopt.

#include "script/values/operator_list.h"
#include "script/values/pool.h"
#include "script/values/string.h"

namespace PSL {

class variable::Variable::vBase : public Pooled {
public:
    vBase() = default;
    vBase(const vBase&) = delete;
    vBase& operator=(const vBase&) = delete;
    virtual ~vBase();

    virtual int typeCode() const;
    virtual vBase* clone() const;
    // Collector passes: hand every cell the value holds to countHeldCell,
    // and mark everything reachable.
    virtual void countHeld();
    virtual void mark();
    virtual void beforeDelete();

    virtual vBase* substitute(Cell* right);  // the = assignment
    virtual vBase* assign(Cell* right);      // the := assignment

#define PSL_VIRTUAL_COMPOUND(member, ...) virtual void member(Cell* right);
#define PSL_VIRTUAL_COMPARISON(member, ...) virtual bool member(Cell* right);
    PSL_COMPOUND_OPERATORS(PSL_VIRTUAL_COMPOUND)
    PSL_COMPARISONS(PSL_VIRTUAL_COMPARISON)
#undef PSL_VIRTUAL_COMPOUND
#undef PSL_VIRTUAL_COMPARISON

    virtual void negate();
    virtual void complement();
    virtual Cell* target();

    virtual bool toBool();
    virtual int toInt();
    virtual double toDouble();
    virtual variable::string& toString(variable::string& out);
    virtual void* toPointer();

    virtual int length();
    virtual int memberCount();
    virtual bool hasMember(const variable::string& name);
    virtual Cell* element(unsigned index);
    virtual Cell* member(const variable::string& name);
    virtual void push(Cell* cell);
    virtual Cell* keys();
    virtual Cell* findMember(const variable::string& name);
    virtual bool setMember(const variable::string& name, Cell* cell);
    virtual void eraseMember(const variable::string& name);
    virtual void setOwner(Cell* cell);

    // Calls from the machine: the argument lies on top of the machine's stack;
    // `call` pops it and pushes a result (or enters a scope that will leave one).
    virtual void call(PSLVM& machine, Cell* self);
    virtual void instantiate(PSLVM& machine, Cell* self);
    // Calls from native code; the result holds one reference for the caller.
    virtual variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self);
    virtual variable& invokeNoArg(variable& out, PSLVM& machine, Cell* self);

    virtual int codeLength();
    virtual Code* getCode();
    virtual void addOpCode(Variable::OpCode* opcode);  // takes ownership
    virtual void addLabel(const variable::string& name);
    virtual void writeCode(const variable::string& name, CodeBuffer& buffer);

    virtual void dump();

    // The final classes the machine has fast paths for say so here, so that
    // a hot path can tell them without a virtual call.
    enum class Shape : uint8_t { Other, Int, Float, Object, Pointer };
    Shape shape() const { return shape_; }

protected:
    Shape shape_ = Shape::Other;
};

// ---- cells

// A new cell with count 1 holding `value`.
inline Cell* newCell(variable::Variable::vBase* value) {
    Cell* cell = Pool::instance().cells().take();
    cell->value = value;
    cell->refcount = 1;
    return cell;
}
// A new cell with count 1 holding a new empty object.
Cell* newEmptyObjectCell();
// A new empty object (the value newEmptyObjectCell puts in its cell).
variable::Variable::vObject* newEmptyObject();
// Deletes an object value that nothing holds and that has no members (nothing
// to run first); one exactly like a new one may be kept for the next
// newEmptyObjectCell.
void deleteEmptyObject(variable::Variable::vObject* object);
// Deep copy: a new cell (count 1) holding the clone of the cell's value.
Cell* cloneCell(Cell* cell);
// target = target's value substituted (=) or assigned (:=) with `right`, then
// told its cell.
void substituteInto(Cell* target, Cell* right);
void assignInto(Cell* target, Cell* right);
// The cell's element at `index`, or the cell itself when it has none.
Cell* elementOrSelf(Cell* cell, unsigned index);

// Collector rules for one held cell (see countHeld and mark above); the
// collector (gc.cpp) counts the references the cells it tries hold to each
// other.
void countHeldCell(Cell* held);
void markHeldCell(Cell* held);
// Marks the cell reachable, unless it is already, and everything it reaches.
void markReachableFrom(Cell* cell);

// Runtime warning for an element position the containers refuse.
void reportElementRefused(unsigned index);

}  // namespace PSL
