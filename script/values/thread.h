#pragma once
// vThread, the script coroutine: a function that runs on a machine of its
// own and gives control back to its resumer at every yield, keeping its
// scopes and stack until the next resume. There is no operating-system
// thread; a thread runs only inside the call that resumes it.
//
//   empty      no function
//   ready      a function with code, not started (no machine)
//   suspended  a machine with a current scope (running while it is resumed)
//   finished   a machine without a current scope
//   unusable   a function without code, not started
//
// Ready and suspended threads are alive (true); the others are dead.

#include "script/values/base.h"

namespace PSL {

class variable::Variable::vThread : public variable::Variable::vBase {
public:
    vThread() = default;
    explicit vThread(Cell* functionCell);  // shares the cell
    ~vThread() override;

    int typeCode() const override { return int(TypeCode::Thread); }
    // A second coroutine at the same point: the scope chain and the stack are
    // copied, the values on the stack shared.
    vBase* clone() const override;
    void countHeld() override;
    void mark() override;
    // t = f restarts the thread on f.
    vBase* substitute(Cell* right) override;
    bool toBool() override;
    int toInt() override { return function ? 1 : 0; }
    int length() override { return function ? 1 : 0; }
    variable::string& toString(variable::string& out) override;
    Cell* element(unsigned index) override;
    // A variable of the suspended thread's scope chain (or a global).
    Cell* member(const variable::string& name) override;
    // From a script: resumes an alive thread, or makes a new ready thread for
    // the argument when this one is dead.
    void call(PSLVM& machine, Cell* self) override;
    // From native code: resumes an alive thread; nil when it is dead.
    variable& invoke(variable& out, PSLVM& machine, const variable& argument, Cell* self) override;

    Cell* function = nullptr;  // one reference held, or null
    PSLVM* machine = nullptr;  // owned; null until the thread starts

private:
    bool ready() const;
    void start(PSLVM& caller);
    variable resume(PSLVM& caller, const variable& argument);
    void dropMachine();

    bool running_ = false;
    PSLVM* retired_ = nullptr;  // a machine replaced while it was running
};

}  // namespace PSL
