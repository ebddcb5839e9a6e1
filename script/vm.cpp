#include "script/vm.h"

#include <cstdio>

#include "script/ops/opcode.h"
#include "script/parser.h"
#include "script/scope.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/values/object.h"

namespace PSL {

PSLVM::PSLVM() : PSLVM(globalObject()) {}

PSLVM::PSLVM(const variable& globalHandle) : global(globalHandle), vacant_(emptyValue().cell()) {}

PSLVM::~PSLVM() {
    delete current;
    current = nullptr;
    if (stack.length != 0) {
        char count[16];
        std::snprintf(count, sizeof count, "%u", stack.length);
        report(Message::StackRemained, count);
    }
    countVacantSlots();
}

void PSLVM::countVacantSlots() {
    if (!poolAlive) return;
    for (unsigned i = stack.length; i < stack.capacity; ++i) {
        if (stack.data[i].cell() == vacant_) retain(vacant_);
    }
}

void PSLVM::growStack() {
    countVacantSlots();  // the old slots are destroyed by the growth
    stack.reserve(2 * stack.capacity + 1);
}

variable PSLVM::popEmpty() {
    report(Message::PopEmpty, nullptr);
    return variable();
}

variable& PSLVM::topOfEmpty() {
    report(Message::PopEmpty, nullptr);
    push(variable());
    return stack[stack.length - 1];
}

variable PSLVM::lookup(const variable::string& name) {
    if (current) {
        if (Cell* found = current->find(name)) return variable::shared(found);
    }
    if (Cell* found = global.value()->findMember(name)) return variable::shared(found);
    report(Message::Undeclared, name);
    variable fresh;
    if (current) current->locals()->value->setMember(name, fresh.cell());
    return fresh;
}

Cell* PSLVM::findName(const variable::string& name, uint32_t nameHash, int& globalSlot) {
    if (current) {
        if (Cell* found = current->find(name, nameHash)) return found;
    }
    variable::Variable::vBase* globals = global.value();
    return globals->shape() == variable::Variable::vBase::Shape::Object
               ? static_cast<variable::Variable::vObject*>(globals)->members.findCell(name, nameHash, globalSlot)
               : globals->findMember(name);
}

// The instruction that is nothing but the lookup, kept beside it so that
// the lookup is inlined into it. A found name is remembered (see Remembered);
// an undeclared one, which becomes a new local, is not.
ExecResult variable::Variable::VARIABLE::Exec(PSLVM& machine) {
    const void* globals = machine.global.value();
    uint64_t root = machine.current ? machine.current->findRoot()->serial : 0;
    uint32_t version = nameVersions[counter()];
    if (remembered_.version == version && remembered_.epoch == bindingEpoch && remembered_.root == root &&
        remembered_.globals == globals) {
        machine.push(remembered_.cell);
        return ExecResult::Next;
    }
    if (Cell* found = machine.findName(name(), nameHash(), slotHint_)) {
        remembered_ = Remembered{bindingEpoch, root, globals, found, version};
        machine.push(found);
        return ExecResult::Next;
    }
    machine.push(machine.lookup(name()));
    return ExecResult::Next;
}

// The scope, its code and the count are fetched again only after an
// instruction that may have changed the current scope. A running code is
// never changed in place: whatever appends to a function's code copies it
// first while a scope still holds it.
void PSLVM::run() {
    while (Scope* scope = current) {
        OpCode* const* items = scope->code->items.data();
        const int count = scope->code->count();
        for (;;) {
            // Compared unsigned: a jump read from damaged compiled code can make
            // the position negative, which ends the code like one past its end.
            if (unsigned(scope->position) >= unsigned(count)) {
                current = scope->endOfCode(*this);
                break;
            }
            ExecResult result = items[scope->position++]->Exec(*this);
            if (result == ExecResult::Next) continue;
            if (result == ExecResult::Yield || stepsSpent()) return;
            break;
        }
    }
}

int PSLVM::loadString(const variable::string& source, const variable::string& name) {
    variable unit;
    {
        Tokenizer tokenizer(source, name, 1, nullptr);
        Parser parser(tokenizer);
        parser.compile(unit);
        if (parser.errorCount > 0) return 2;
    }
    enterUnit(unit);
    return 0;
}

void PSLVM::enterUnit(const variable& unit) {
    assignInto(global.cell(), unit.cell());
    global.value()->call(*this, global.cell());
}

void PSLVM::report(Message message, const char* text) {
    // "identidier" and "exist, over write" are spelled as the game prints them.
    static const char* const lines[] = {
        "runtime warning : %s stack remained when deleting env\n",
        "runtime warning : undeclared identidier %s\n",
        "runtime error : pop empty stack\n",
        "runtime warning : declared identidier %s already exist, over write\n",
        "runtime warning : undefined member name %s\n",
    };
    if (message == Message::Redeclared) return;  // kept in the table, never printed
    variable::string position;
    if (current) position = current->code->labelBefore(current->position);
    std::printf("%s : ", position.c_str());
    std::printf(lines[int(message)], text ? text : "");
}

}  // namespace PSL
