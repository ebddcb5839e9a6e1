#pragma once
// Native functions and native methods: C++ routines that scripts call. The
// built-ins and libraries are native functions; a native method also gets
// the object it is bound to. The binding is held without a reference, so an
// object holding its own methods is no cycle; the object re-binds its
// methods whenever it is placed in a cell (see binding.h).

#include "script/values/base.h"
#include "script/values/binding.h"

namespace PSL {

class variable::Variable::vCFunction : public variable::Variable::vBase {
public:
    explicit vCFunction(CFunction native) : function(native) {}

    int typeCode() const override { return int(TypeCode::CFunction); }
    vBase* clone() const override { return new vCFunction(function); }
    vBase* substitute(Cell* right) override;
    bool toBool() override { return true; }
    int toInt() override { return 1; }
    int length() override { return 1; }
    variable::string& toString(variable::string& out) override;
    void call(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;

    CFunction function;
};

class variable::Variable::vCMethod : public variable::Variable::vBase {
public:
    explicit vCMethod(CMethod native, Cell* boundCell = nullptr) : method(native), binding(boundCell) {}

    int typeCode() const override { return int(TypeCode::CMethod); }
    vBase* clone() const override;
    void countHeld() override;
    void mark() override;
    vBase* substitute(Cell* right) override;
    bool toBool() override { return true; }
    int toInt() override { return binding.cell() ? 1 : 0; }
    int length() override { return 1; }
    variable::string& toString(variable::string& out) override;
    Cell* element(unsigned index) override { return index == 0 ? nullptr : binding.cell(); }
    void push(Cell* cell) override { binding.bind(cell); }
    void call(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;

    CMethod method;
    Binding binding;  // not counted unless held; null once the object is gone

private:
    variable callNative(const variable& argument);
};

}  // namespace PSL
