#pragma once
// The script machine: a value stack, the chain of scopes whose innermost one
// is current, and the shared global object. Every machine (the host's, the
// temporary one of a call from native code, a thread's own, the compiler's
// scratch machine for folding constants) shares the one global object.
//
// Frame convention: a running function keeps exactly one value on the stack,
// the value of the statement that ran last; when its scope is left that
// value, where the call's argument was, is the call's result.

#include "script/values/pool.h"
#include "script/values/string.h"
#include "script/values/variable_array.h"

namespace PSL {

class PSLVM : public Pooled {
public:
    using Scope = variable::Variable::Scope;
    using OpCode = variable::Variable::OpCode;

    PSLVM();  // over the shared global object
    explicit PSLVM(const variable& global);
    // Deletes the scope chain, warns about values left on the stack.
    ~PSLVM();
    PSLVM(const PSLVM&) = delete;
    PSLVM& operator=(const PSLVM&) = delete;

    // Shares the cell; a full stack grows to 2 x capacity + 1 slots.
    void push(const variable& value) { push(value.cell()); }
    [[gnu::always_inline]] void push(Cell* cell) {
        if (stack.length >= stack.capacity) growStack();
        retain(cell);
        vacate(stack.data[stack.length++].exchange(cell));
    }
    // Pushes a new cell whose one reference the stack takes over.
    [[gnu::always_inline]] void pushNew(Cell* cell) {
        if (stack.length >= stack.capacity) growStack();
        vacate(stack.data[stack.length++].exchange(cell));
    }
    // Pushes a handle's reference itself, leaving the handle holding nothing
    // the caller may use again.
    void pushAdopted(variable&& value) {
        if (stack.length >= stack.capacity) growStack();
        retain(vacant_);  // the handle's own reference to it
        Cell* cell = value.exchange(vacant_);
        vacate(stack.data[stack.length++].exchange(cell));
    }
    // The value below the top, taken out: the top moves down into its slot.
    // With fewer than two values, as two pops and a push would do.
    variable takeSecond() {
        if (stack.length < 2) {
            variable top = pop();
            variable second = pop();
            push(top);
            return second;
        }
        return variable::adopted(takeSecondCell());
    }
    // The same with at least two values, its reference going to the caller.
    [[gnu::always_inline]] Cell* takeSecondCell() {
        variable& below = stack.data[stack.length - 2];
        variable& above = stack.data[stack.length - 1];
        --stack.length;
        return below.exchange(above.exchange(vacant_));
    }
    // The top value's reference, taken off a stack that holds one, for the
    // caller to let go; its slot then holds the shared empty value.
    [[gnu::always_inline]] Cell* takeTopCell() { return stack.data[--stack.length].exchange(vacant_); }
    // The top value. An empty stack reports the error and gives a new empty
    // object.
    variable pop() {
        if (stack.length == 0) return popEmpty();
        return variable::adopted(takeTopCell());
    }
    // Drops the top value (an empty stack reports the error, as pop does).
    [[gnu::always_inline]] void drop() {
        if (stack.length == 0) {
            popEmpty();
            return;
        }
        release(takeTopCell());
    }
    // Drops the value below the top: the top moves down into its slot. At
    // least two values must be on the stack.
    [[gnu::always_inline]] void dropSecond() { release(takeSecondCell()); }
    // The top `n` slots' cells, for instructions that look before they pop;
    // null when the stack holds fewer than `n` values.
    [[gnu::always_inline]] Cell* cellFromTop(unsigned n) const {
        return stack.length > n ? stack.data[stack.length - 1 - n].cell() : nullptr;
    }
    // The top value replaced by a new cell whose one reference the stack
    // takes over; the former top cell's reference goes to the caller.
    Cell* replaceTop(Cell* cell) { return stack.data[stack.length - 1].exchange(cell); }

    // The top slot; an empty stack reports the error and pushes an empty object.
    variable& top() { return stack.length != 0 ? stack.data[stack.length - 1] : topOfEmpty(); }

    // The cell a name stands for: the scope chain up to the function scope,
    // then the globals; an unknown name is reported and becomes a new local of
    // the innermost scope.
    variable lookup(const variable::string& name);

    // Runs until no scope is left or an instruction yields; the caller tells
    // the two apart by `current`. Memory running out on the way ends the run:
    // the error is reported, the scopes and the stack are let go, and nil is
    // left on the stack as the run's result.
    void run();

    // Calls nest at most this deep, counting every scope of the machine's
    // chain (the blocks and loops the calls are made from too). A call that
    // would go deeper gives nil, with a warning line, and the caller goes on;
    // runs nested on the C++ stack have a bound of their own (NestedRun).
    static constexpr int maxDepth = 100000;
    // Whether a call entered now would go past maxDepth; says so when it would.
    bool callTooDeep();
    // Ends what a run stopped part-way (a step bound, a yield) left on this
    // machine: the scopes, then the stack. A machine over a global object of
    // its own also ends the suspended threads over that object, which hold it
    // through their machines, so that it goes when the machine does. The
    // destructor does all of it.
    void endRun();
    // Ends every suspended thread whose machine runs over that global object
    // (see endRun); true when there was one. It runs in destructors and at
    // exit: when memory is too short for the nil the threads are given, they
    // are left as they are.
    static bool endThreadsOver(Cell* global);

    // Compiles a source text (named `name` in messages, first line 1, macros
    // of its own), makes the global object take the compiled unit (:=) and
    // calls it from this machine, so its top-level code waits on `current` for
    // the call's argument. 0, or 2 when the compiler reported errors (the
    // global object is then untouched).
    int loadString(const variable::string& source, const variable::string& name);
    // The global object takes a compiled unit (:=): its members join the
    // globals and its code becomes the global object's. Calling it enters that
    // code, which waits for the call's argument.
    void enterUnit(const variable& unit);

    // Runtime messages, printed to the standard output after the name of the
    // label nearest before the current position.
    enum class Message {
        StackRemained,       // values left on the stack when the machine goes
        Undeclared,          // a name nothing declares
        PopEmpty,            // a pop from an empty stack
        Redeclared,          // a declaration of a name already declared (never printed)
        UndefinedMember,     // a member name the object lacks
        OutOfMemory,         // memory ran out during a run, which ends
        DestructorsSkipped,  // destructor methods memory did not let run, in one release
    };
    void report(Message message, const char* text);
    // A message that belongs to no run: no label goes before it.
    static void reportOutsideRun(Message message, const char* text);
    void report(Message message, const variable::string& text) { report(message, text.c_str()); }

    // An optional bound on how long scripts run, for tools that run text
    // nobody has checked (the fuzz targets); the game leaves it off. Every
    // scope change, call, goto and loop round spends one step, and so does
    // every value a copy makes (a loop round that copies a growing object,
    // as `x++` on an object does, costs as much as the object holds), every
    // element of an object an operator changes in place (`x += 1` on a
    // growing array costs its length), and every cell a collection tries;
    // once they are spent every run loop returns as at a yield, and a walk
    // through a value still going on (a copy, a store) goes no deeper.
    static inline bool stepsBounded = false;
    static inline long long stepsLeft = 0;
    [[gnu::always_inline]] static bool stepsSpent() { return stepsBounded && stepsLeft-- <= 0; }
    static void spendStep() {
        if (stepsBounded) --stepsLeft;
    }
    static bool stepsAllSpent() { return stepsBounded && stepsLeft <= 0; }
    static void spendSteps(long long count) {
        if (stepsBounded) stepsLeft -= count;
    }

    variable global;
    VariableArray stack;
    Scope* current = nullptr;  // owns the whole chain
    // Set on a thread's own machine, which shares its global object with the
    // machine that started the thread.
    bool forThread = false;
    // Set on the machine a destructor method runs on: memory running out
    // there ends the run as anywhere, but is not reported on its own; the
    // release the method ran in counts it with the others that could not run
    // (countSkippedDestructor) and says so once.
    bool runsDestructor = false;

private:
    void runUntilStopped();
    void pushResultAfterRunningOut();
    // The scopes, then the stack, let go.
    void dropRun();
    variable popEmpty();
    // Slots above the top hold the shared empty value without counting a
    // reference to it, or nothing (slots the stack has not reached since it
    // grew), so a push only lets go of what it overwrites when that is
    // something else.
    [[gnu::always_inline]] void vacate(Cell* former) {
        if (former && former != vacant_) release(former);
    }
    void growStack();
    void countVacantSlots();  // before the slots are destroyed
    variable& topOfEmpty();
    Cell* vacant_;  // the shared empty value's cell, kept until exit
};

}  // namespace PSL
