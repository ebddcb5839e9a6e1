// The function side of objects: their code, calls, instances and compiled
// form.

#include "script/bytecode.h"
#include "script/code.h"
#include "script/nesting.h"
#include "script/ops/opcode.h"
#include "script/scope.h"
#include "script/values/method.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL {

using vBase = variable::Variable::vBase;
using vObject = variable::Variable::vObject;

namespace {
bool isMethodKind(int code) { return code >= int(TypeCode::Method) && code <= int(TypeCode::BindMethod); }
}  // namespace

vObject::~vObject() {
    if (code) code->release();
    if (life) {
        life->alive = false;
        if (--life->holders == 0) delete life;
    }
}

BindingLife* vObject::bindingLife() {
    if (!life) {
        life = new BindingLife;
        life->holders = 1;
    }
    return life;
}

void vObject::takeCode(Code* other) {
    if (other) other->retain();
    if (code) code->release();
    code = other;
}

// The own code is copied first when something else shares it.
void vObject::appendCode(Code* other) {
    if (!other) return;
    if (!code) {
        takeCode(other);
        return;
    }
    if (code->refcount > 1) {
        Code* own = new Code(*code);
        code->release();
        code = own;
    }
    code->merge(*other);
}

int vObject::codeLength() { return code ? code->count() : 0; }

void vObject::addOpCode(Variable::OpCode* opcode) {
    if (!code) code = new Code;
    if (code->add(opcode)) code->append(opcode);
}

void vObject::addLabel(const variable::string& name) {
    if (!code) code = new Code;
    code->addLabel(name);
}

// ---------------------------------------------------------------- calls

// The argument stays on the stack for the code's prologue to take; a call
// past the machine's depth gives nil in its place.
void vObject::call(PSLVM& machine, Cell* self) {
    if (!code) {
        vBase::call(machine, self);
        return;
    }
    if (machine.callTooDeep()) {
        machine.top() = variable(TypeCode::Nil);
        return;
    }
    machine.current = new variable::Variable::FunctionScope(code, self, machine.current);
}

variable& vObject::invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) {
    if (!code) {
        out = variable(TypeCode::Nil);
        return out;
    }
    const NestedRun nested;
    if (!nested.allowed() || machine.callTooDeep()) {
        out = variable(TypeCode::Nil);
        return out;
    }
    machine.current = new variable::Variable::FunctionScope(code, self, machine.current);
    machine.push(argument);
    machine.run();
    out = machine.pop();
    return out;
}

// Data members are copied; function members become methods bound to the
// instance, sharing the prototype's function cell.
Cell* vObject::makeInstance() {
    auto* instance = new vObject;
    Cell* cell = newCell(instance);
    instance->elements.reserve(elements.length);
    for (unsigned i = 0; i < elements.length; ++i) {
        variable copy = variable::adopted(cloneCell(elements[i].cell()));
        instance->elements.append(copy.cell());
    }
    members.forEach([&](const MemberTable::Entry& entry) {
        vBase* value = entry.value.value();
        variable member;
        if (isMethodKind(value->typeCode())) {
            member = variable::adopted(newCell(value->clone()));
            member.value()->push(cell);
        } else if (value->getCode()) {
            member = variable::adopted(newCell(new variable::Variable::vMethod(entry.value.cell(), cell)));
        } else {
            member = entry.value.clone();
        }
        instance->members.set(entry.key, member);
    });
    return cell;
}

// With code, the prototype's code is the constructor: it runs with the
// instance as its bound object and leaves the instance as its result.
void vObject::instantiate(PSLVM& machine, Cell* self) {
    if (code && machine.callTooDeep()) {
        machine.push(variable(TypeCode::Nil));
        return;
    }
    variable instance = variable::adopted(makeInstance());
    if (!code) {
        machine.push(instance);
        return;
    }
    machine.current = new variable::Variable::ConstructorScope(code, self, instance.cell(), machine.current);
    machine.push(variable());
}

variable& vObject::invokeNoArg(variable& out, PSLVM& machine, Cell* self) {
    if (!code) {
        out = variable::adopted(makeInstance());
        return out;
    }
    const NestedRun nested;
    if (!nested.allowed() || machine.callTooDeep()) {
        out = variable(TypeCode::Nil);
        return out;
    }
    instantiate(machine, self);
    machine.run();
    out = machine.pop();
    return out;
}

// ---------------------------------------------------------------- compiled form

// F1, the name and a NUL, the function members' own compiled forms, then the
// code. Members holding data write nothing.
void vObject::writeCode(const variable::string& name, CodeBuffer& buffer) {
    if (!code) return;
    buffer.put(objectStart);
    buffer.putText(name);
    members.forEach([&buffer](const MemberTable::Entry& entry) { entry.value.value()->writeCode(entry.key, buffer); });
    code->write(buffer);
}

}  // namespace PSL
