#pragma once
// Pointer values. vPointer refers to another variable's cell and forwards
// most operations to the value there; vCPointer carries an opaque native
// pointer that native code hands to scripts.

#include "script/values/base.h"

namespace PSL {

class variable::Variable::vPointer : public variable::Variable::vBase {
public:
    explicit vPointer(Cell* targetCell = nullptr);  // shares the target
    ~vPointer() override;

    int typeCode() const override { return int(TypeCode::Pointer); }
    vBase* clone() const override { return new vPointer(target_); }
    void countHeld() override;
    void mark() override;
    vBase* substitute(Cell* right) override;

    PSL_COMPOUND_OPERATORS(PSL_OVERRIDE_COMPOUND)
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)
    void negate() override;

    Cell* target() override { return target_; }
    // Lets go of the target: a reference without one, as a new one is.
    void clearTarget() {
        Cell* former = target_;
        target_ = nullptr;
        if (former) release(former);
    }
    bool toBool() override { return target_ != nullptr; }
    int toInt() override;
    double toDouble() override;
    variable::string& toString(variable::string& out) override;
    void* toPointer() override;
    int length() override;
    bool hasMember(const variable::string& name) override;
    Cell* element(unsigned index) override;
    Cell* member(const variable::string& name) override;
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

private:
    // The cell a chain of references ends at (see pointer.cpp); null without
    // a target.
    Cell* endOfChain() const;

    Cell* target_;
};

class variable::Variable::vCPointer : public variable::Variable::vBase {
public:
    explicit vCPointer(void* native = nullptr) : pointer(native) {}

    int typeCode() const override { return int(TypeCode::CPointer); }
    vBase* clone() const override { return new vCPointer(pointer); }
    vBase* substitute(Cell* right) override;
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)
    bool toBool() override { return pointer != nullptr; }
    int toInt() override { return pointer ? 1 : 0; }
    variable::string& toString(variable::string& out) override;
    void* toPointer() override { return pointer; }
    int length() override { return pointer ? 1 : 0; }

    void* pointer;
};

}  // namespace PSL
