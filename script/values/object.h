#pragma once
// The object: at once array (elements), record and namespace (members),
// function (compiled code) and class. This file holds its data side:
// elements, members, copying, merging, comparing. A member named
// "destructor" that is a method runs before the object is destroyed.

#include "script/values/base.h"
#include "script/values/binding.h"
#include "script/values/member_table.h"
#include "script/values/variable_array.h"

namespace PSL {

class variable::Variable::vObject final : public variable::Variable::vBase {
public:
    vObject() { shape_ = Shape::Object; }
    ~vObject() override;

    int typeCode() const override { return int(TypeCode::Object); }
    vBase* clone() const override;
    void countHeld() override;
    void mark() override;
    void beforeDelete() override;
    vBase* substitute(Cell* right) override;
    vBase* assign(Cell* right) override;
    void addAssign(Cell* right) override;
    bool equal(Cell* right) override;
    bool notEqual(Cell* right) override { return !equal(right); }

    bool toBool() override { return hasData() || code; }
    int toInt() override { return int(elements.length); }
    double toDouble() override { return double(elements.length); }
    variable::string& toString(variable::string& out) override;
    void* toPointer() override;
    int length() override { return int(elements.length); }
    int memberCount() override { return int(members.entries()); }
    bool hasMember(const variable::string& name) override;
    Cell* element(unsigned index) override;
    Cell* member(const variable::string& name) override;
    void push(Cell* cell) override;
    Cell* keys() override;
    Cell* findMember(const variable::string& name) override { return members.findCell(name); }
    bool setMember(const variable::string& name, Cell* cell) override;
    void eraseMember(const variable::string& name) override { members.erase(name); }
    void setOwner(Cell* cell) override;

    void call(PSLVM& machine, Cell* self) override;
    void instantiate(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;
    variable& invokeNoArg(variable& out, PSLVM& machine, Cell* self) override;
    int codeLength() override;
    Code* getCode() override { return code; }
    void addOpCode(Variable::OpCode* opcode) override;
    void addLabel(const variable::string& name) override;
    void writeCode(const variable::string& name, CodeBuffer& buffer) override;

    // The token the methods bound to this object watch (made on first use).
    BindingLife* bindingLife();
    // Shares `other` as this object's code (null for none).
    void takeCode(Code* other);
    // obj1 + obj2 of two functions runs the first's code, then the second's.
    void appendCode(Code* other);

    bool hasData() const { return elements.length != 0 || members.entries() != 0; }

    VariableArray elements;
    MemberTable members;
    Code* code = nullptr;  // the compiled function, shared between copies
    BindingLife* life = nullptr;

private:
    // Element by element and member by member, with `store` (= or :=).
    void merge(Cell* right, void (*store)(Cell*, Cell*));
    // A new instance: copies of the data, methods bound to the instance.
    Cell* makeInstance();
};

}  // namespace PSL
