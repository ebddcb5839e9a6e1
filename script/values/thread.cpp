#include "script/values/thread.h"

#include "script/nesting.h"
#include "script/scope.h"
#include "script/vm.h"

namespace PSL {

using vBase = variable::Variable::vBase;
using vThread = variable::Variable::vThread;

vThread::vThread(Cell* functionCell) : function(functionCell) {
    if (function) retain(function);
}

vThread::~vThread() {
    if (function) release(function);
    delete machine;
    delete retired_;
}

bool vThread::ready() const { return function && !machine && function->value->getCode(); }

bool vThread::toBool() { return ready() || (machine && machine->current); }

vBase* vThread::clone() const {
    auto* copy = new vThread(function);
    if (!machine) return copy;
    copy->machine = new PSLVM(machine->global);
    copy->machine->forThread = true;
    if (machine->current) copy->machine->current = machine->current->clone();
    for (unsigned i = 0; i < machine->stack.length; ++i) copy->machine->push(machine->stack[i]);
    return copy;
}

void vThread::countHeld() {
    if (function) countHeldCell(function);
}

void vThread::mark() {
    if (function) markHeldCell(function);
}

// A machine that is running right now (the thread replaced itself from its
// own code) is kept until its run returns.
void vThread::dropMachine() {
    if (running_) {
        delete retired_;
        retired_ = machine;
    } else {
        delete machine;
    }
    machine = nullptr;
}

vBase* vThread::substitute(Cell* right) {
    retain(right);
    if (function) release(function);
    function = right;
    dropMachine();
    return this;
}

variable::string& vThread::toString(variable::string& out) {
    out = variable::string("[Thread]");
    return out;
}

Cell* vThread::element(unsigned index) { return index == 0 ? nullptr : function; }

Cell* vThread::member(const variable::string& name) {
    if (!machine || !machine->current) return nullptr;
    return machine->lookup(name).cell();  // held by the scope chain or the globals
}

// Enters the function's scope on a new machine over the caller's globals;
// nothing runs yet.
void vThread::start(PSLVM& caller) {
    if (machine) return;
    machine = new PSLVM(caller.global);
    machine->forThread = true;
    function->value->call(*machine, function);
}

// Runs the thread up to its next yield or its end; the value on top of its
// stack then is the result. A thread resumed from inside its own code does
// not run again: that call gives nil.
variable vThread::resume(PSLVM& caller, const variable& argument) {
    if (running_) return variable(TypeCode::Nil);
    const NestedRun nested;
    if (!nested.allowed()) return variable(TypeCode::Nil);
    start(caller);
    PSLVM* own = machine;
    own->push(argument);
    running_ = true;
    own->run();
    running_ = false;
    variable result = own->pop();
    // A finished thread never runs again: its machine lets go of the global
    // object, which would otherwise be kept alive for ever by a thread that
    // it holds itself.
    if (!own->current) own->global = emptyValue();
    delete retired_;
    retired_ = nullptr;
    return result;
}

void vThread::call(PSLVM& caller, Cell*) {
    variable argument = caller.pop();
    if (!toBool()) {
        caller.push(variable::adopted(newCell(new vThread(argument.cell()))));
        return;
    }
    caller.push(resume(caller, argument));
}

variable& vThread::invoke(variable& out, PSLVM& caller, const variable& argument, Cell*) {
    out = toBool() ? resume(caller, argument) : variable(TypeCode::Nil);
    return out;
}

}  // namespace PSL
