#pragma once
// The tuple: the transient list that a comma expression, a parenthesised
// expression or an argument list makes. A tuple of exactly one element stands
// for that element and forwards nearly everything to it. Storing a tuple
// makes an object copy: x = (1, 2, 3) gives x an object, x = (7) the int 7.

#include "script/values/base.h"
#include "script/values/variable_array.h"

namespace PSL {

class variable::Variable::vRArray : public variable::Variable::vBase {
public:
    explicit vRArray(unsigned room = 2) : elements(room) {}

    int typeCode() const override { return int(TypeCode::Tuple); }
    vBase* clone() const override;
    void countHeld() override;
    void mark() override;
    vBase* substitute(Cell* right) override;
    vBase* assign(Cell* right) override;

    PSL_COMPOUND_OPERATORS(PSL_OVERRIDE_COMPOUND)
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)

    Cell* target() override;
    bool toBool() override;
    int toInt() override;
    double toDouble() override;
    variable::string& toString(variable::string& out) override;
    void* toPointer() override;
    int length() override;
    bool hasMember(const variable::string& name) override;
    Cell* element(unsigned index) override;
    Cell* member(const variable::string& name) override;
    void push(Cell* cell) override { elements.append(cell); }
    Cell* keys() override;
    bool setMember(const variable::string& name, Cell* cell) override;
    void eraseMember(const variable::string& name) override;

    void call(PSLVM& machine, Cell* self) override;
    void instantiate(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;
    variable& invokeNoArg(variable& out, PSLVM& machine, Cell* self) override;

    int codeLength() override;
    Code* getCode() override;
    void addOpCode(Variable::OpCode* opcode) override;
    void addLabel(const variable::string& name) override;
    void writeCode(const variable::string& name, CodeBuffer& buffer) override;

    VariableArray elements;

private:
    // The one element's cell, or null for any other length.
    Cell* single() const { return elements.length == 1 ? elements[0].cell() : nullptr; }
    // (a, b) = value: element by element, the right tuple copied first.
    void destructure(Cell* right, void (*store)(Cell*, Cell*));
};

// The argument list of a native call, once the call is over and nothing
// else holds it: its elements go as they would when it is deleted (the last
// slot first), and the emptied tuple is kept, with a reference of its own,
// for the next list of two values instead of a new one. False, with nothing
// kept, for any other value (or when one is kept already).
bool keepArgumentList(Cell* list);
// A new list for two values (LIST): the kept empty tuple, or a new one. One
// reference, which the caller takes over.
Cell* newPairList();

// Elements at `capacity` slots of an array, for the collector's passes (a
// slot beyond the length may hold a value the container owns as well).
void countHeldCells(const VariableArray& cells);
void markHeldCells(const VariableArray& cells);

}  // namespace PSL
