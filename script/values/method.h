#pragma once
// vMethod, a script function bound to an object, and the base of the native
// binding values that the game bindings build. The native functions and
// methods are in native.h.

#include "script/values/base.h"
#include "script/values/binding.h"

namespace PSL {

class variable::Variable::vMethod : public variable::Variable::vBase {
public:
    vMethod(Cell* function, Cell* bound);  // shares the function cell
    ~vMethod() override;

    int typeCode() const override { return int(TypeCode::Method); }
    vBase* clone() const override;
    void countHeld() override;
    void mark() override;
    vBase* substitute(Cell* right) override;
    bool toBool() override { return true; }
    int toInt() override { return 1; }
    int length() override { return 1; }
    variable::string& toString(variable::string& out) override;
    // 0: the function; any other index: the bound object.
    Cell* element(unsigned index) override;
    void push(Cell* cell) override { binding.bind(cell); }
    void call(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;
    Code* getCode() override { return function->value->getCode(); }

    Cell* function;
    Binding binding;

private:
    void enterScope(PSLVM& machine);
    void setFunction(Cell* cell);
};

// Base of the native binding values (type "bind function"): a native routine
// of a fixed signature with its default arguments. A subclass converts the
// argument, calls its native and turns the outcome into a script value; the
// calls follow the native functions' protocol.
class NativeBinding : public variable::Variable::vBase {
public:
    int typeCode() const override { return int(TypeCode::BindFunction); }
    bool toBool() override { return true; }
    int length() override { return 1; }
    void call(PSLVM& machine, Cell* self) override;
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;

protected:
    virtual variable callNative(const variable& argument) = 0;
};

}  // namespace PSL
