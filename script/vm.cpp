#include "script/vm.h"

#include <cstdio>
#include <new>

#include "script/ops/fast_paths.h"
#include "script/ops/opcode.h"
#include "script/parser.h"
#include "script/scope.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/values/object.h"
#include "script/values/thread.h"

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
    endRun();
    countVacantSlots();
}

// Ends every suspended thread whose machine runs over `global` (restarting it
// on nothing, which ends its machine): such a machine holds the global object,
// so a thread the object holds would keep it alive for ever, and the
// collector does not look into machines. Ending one may end the last hold on
// others, and a destructor run by it may start new ones, so the walk goes on
// until a round finds none (for a few rounds).
bool PSLVM::endThreadsOver(Cell* global) {
    try {
        const variable nothing(TypeCode::Nil);
        bool endedAny = false;
        for (int round = 0; round < 8; ++round) {
            bool ended = false;
            for (CellList::Block* block = Pool::instance().cells().firstBlock(); block; block = block->next) {
                for (Cell& cell : block->cells) {
                    if (!cell.value || cell.value->typeCode() != int(TypeCode::Thread)) continue;
                    PSLVM* machine = static_cast<variable::Variable::vThread*>(cell.value)->machine;
                    if (!machine || machine->global.cell() != global) continue;
                    // Held here while its machine goes: that machine may hold
                    // the thread's last other reference.
                    const variable thread = variable::shared(&cell);
                    substituteInto(&cell, nothing.cell());
                    ended = endedAny = true;
                }
            }
            if (!ended) break;
        }
        return endedAny;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void PSLVM::dropRun() {
    delete current;
    current = nullptr;
    while (stack.length > 0) drop();
}

void PSLVM::endRun() {
    dropRun();
    if (!forThread && poolAlive && global.cell() != Pool::instance().sharedGlobalCell()) {
        endThreadsOver(global.cell());
    }
}

bool PSLVM::callTooDeep() {
    if (!current || current->depth < maxDepth) return false;
    std::printf("runtime warning : script calls nested more than %d deep\n", maxDepth);
    return true;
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

// The instruction that is nothing but the lookup, kept beside it so that
// the lookup is inlined into it. A name found in a member table is
// remembered (see Remembered); one found in another kind of value, or an
// undeclared one, which becomes a new local, is not.
ExecResult variable::Variable::VARIABLE::Exec(PSLVM& machine) {
    if (Cell* cell = rememberedCell(machine)) {
        machine.push(cell);
        return ExecResult::Next;
    }
    const void* globals = machine.global.value();
    Scope* rootScope = machine.current ? machine.current->findRoot() : nullptr;
    uint64_t root = rootScope ? rootScope->serial : 0;
    uint64_t version = nameVersions[counter()];
    Cell* loose = nullptr;
    Scope::LocalPlace place;
    const variable* handle = machine.current ? machine.current->findHandle(name(), nameHash(), loose, &place) : nullptr;
    localDepth_ = place.depth;
    localSlot_ = place.slot;
    bool global = false;
    if (!handle && !loose) {
        variable::Variable::vBase* table = machine.global.value();
        if (table->shape() == variable::Variable::vBase::Shape::Object) {
            handle =
                static_cast<variable::Variable::vObject*>(table)->members.findHandle(name(), nameHash(), slotHint_);
            global = true;
        } else {
            loose = table->findMember(name());
        }
    }
    if (handle) {
        remembered_ = Remembered{bindingEpoch, root, globals, handle, version};
        // Found among the globals, or among the members of the function's
        // bound object or of the function object itself (not among locals):
        // see Remembered for why this stands for a later activation too.
        if ((global || place.depth < 0) && rootScope) {
            remembered_.since = Scope::lastSerial;
            remembered_.function = rootScope->functionCell();
            remembered_.bound = rootScope->boundCell();
        }
        machine.push(handle->cell());
    } else if (loose) {
        machine.push(loose);
    } else {
        machine.push(machine.lookup(name()));
    }
    return ExecResult::Next;
}

// The local remembered by place (see Remembered in opcode.h), checked the
// way Scope::findHandle would find it: `depth` blocks out, none of them
// holding the name, the slot of that scope's locals still holds the key.
// When it stands it is remembered as a full lookup remembers a local.
Cell* ops::Name::rememberedLocal(PSLVM& machine) {
    using vBase = variable::Variable::vBase;
    using vObject = variable::Variable::vObject;
    Scope* scope = machine.current;
    if (!scope) return nullptr;
    for (int depth = localDepth_; depth > 0; --depth) {
        if (!scope->isBlock() || !scope->parent) return nullptr;
        if (scope->heldCount() != 0) {
            if (scope->findHeld(name(), nameHash()) >= 0) return nullptr;
        } else if (Cell* locals = scope->localsIfMade()) {
            if (locals->value->shape() != vBase::Shape::Object ||
                static_cast<vObject*>(locals->value)->members.find(name(), nameHash()) >= 0) {
                return nullptr;
            }
        }
        scope = scope->parent;
    }
    const variable* handle = nullptr;
    if (scope->heldCount() != 0) {
        if (unsigned(localSlot_) >= scope->heldCount()) return nullptr;
        const Scope::HeldLocal& local = scope->held(unsigned(localSlot_));
        if (!local.key.sharesText(name())) return nullptr;
        handle = &local.value;
    } else {
        Cell* locals = scope->localsIfMade();
        if (!locals || locals->value->shape() != vBase::Shape::Object) return nullptr;
        const MemberTable& members = static_cast<vObject*>(locals->value)->members;
        if (unsigned(localSlot_) >= members.slotCount()) return nullptr;
        const MemberTable::Entry* entry = members.slot(unsigned(localSlot_));
        if (!entry || !entry->key.sharesText(name())) return nullptr;
        handle = &entry->value;
    }
    Scope* rootScope = machine.current->findRoot();
    remembered_ = Remembered{bindingEpoch, rootScope->serial, machine.global.value(), handle, nameVersions[counter()]};
    return handle->cell();
}

// The current scope's own locals are where a lookup looks first: a name its
// table holds (elsewhere than last time: a loop's locals grow as its first
// round declares them) is found there at once, and its place remembered.
Cell* ops::Name::ownLocal(const MemberTable& members) {
    const int slot = members.find(name_, hash_);
    if (slot < 0) return nullptr;
    localSlot_ = slot;
    return members.slot(unsigned(slot))->value.cell();
}

// The same among a scope's held locals.
Cell* ops::Name::ownHeld(const Scope& scope) {
    const int index = scope.findHeld(name_, hash_);
    if (index < 0) return nullptr;
    localSlot_ = index;
    return scope.held(unsigned(index)).value.cell();
}

// The scope, its code and the count are fetched again only after an
// instruction that may have changed the current scope (a call, a loop, a
// return and the end of a code taken here go on in the new scope from what
// they hold). A running code is never changed in place: whatever appends to
// a function's code copies it first while a scope still holds it.
//
// The common instructions are run here through the same paths their Exec
// takes (fast_paths.h), without the virtual call; all of them go on in the
// same scope except a spent step bound at JMP. Every other instruction
// takes its Exec.
void PSLVM::run() {
    try {
        runUntilStopped();
    } catch (const std::bad_alloc&) {
        // Whatever the failed step had made is let go with the rest; what it
        // had not finished is dropped.
        if (runsDestructor)
            countSkippedDestructor();
        else
            report(Message::OutOfMemory, nullptr);
        dropRun();
        pushResultAfterRunningOut();
    }
}

// Nil, made from what the run let go of; should even that fail, the shared
// empty value, in a slot the stack has (it has held at least the run's
// argument), so that nothing leaves the run.
void PSLVM::pushResultAfterRunningOut() {
    try {
        push(variable(TypeCode::Nil));
    } catch (const std::bad_alloc&) {
        if (stack.capacity > stack.length) push(vacant_);
    }
}

void PSLVM::runUntilStopped() {
    using V = variable::Variable;
    using vBase = V::vBase;
    while (Scope* scope = current) {
        OpCode* const* items = scope->code->items.data();
        const uint8_t* bytes = scope->code->runBytes.data();
        const uint8_t* form = scope->code->runForm();
        int count = scope->code->count();
        // The position is kept here as well and written back before every
        // instruction; it is read again after any that may move it.
        int at = scope->position;
// The scope just made current, running `code` from its position, taken up
// from what the instruction has at hand instead of fetched again.
#define PSL_RUN_ENTERED(code)        \
    scope = current;                 \
    items = (code)->items.data();    \
    bytes = (code)->runBytes.data(); \
    form = (code)->runForm();        \
    count = (code)->count();         \
    at = scope->position;            \
    continue;
        for (;;) {
            // Compared unsigned: a jump read from damaged compiled code can make
            // the position negative, which ends the code like one past its end.
            if (unsigned(at) >= unsigned(count)) {
                Scope* next = scope->endOfCode(*this);
                current = next;
                if (!next) return;
                PSL_RUN_ENTERED(next->code)
            }
// An assignment statement ends with POP: it is run at once, without going
// round the loop.
#define PSL_RUN_POP_AFTER()                                                  \
    if (unsigned(at) < unsigned(count) && bytes[at] == V::POP::opcodeByte) { \
        scope->position = ++at;                                              \
        drop();                                                              \
        at = scope->position;                                                \
    }
            OpCode* op = items[at];
            const uint8_t byte = form[at];
            scope->position = ++at;
            switch (byte) {
            case V::PUSH_INT::opcodeByte:
            case V::PUSH_FLOAT::opcodeByte: {
                // "x c op": the constant goes straight into the arithmetic on the top.
                Cell* constant = static_cast<ops::Constant*>(op)->constant().cell();
                if (at < count && ops::isArithmetic(bytes[at]) && ops::arithmeticOnTop(*this, bytes[at], constant)) {
                    scope->position = ++at;
                    continue;
                }
                push(constant);
                continue;
            }
            case V::PUSH_HEX::opcodeByte:
            case V::PUSH_STRING::opcodeByte:
                push(static_cast<ops::Constant*>(op)->constant().cell());
                continue;
            // A name, and the groups that begin with a name (the run form, see
            // group_list.h): what follows the name is run with its value where
            // the shortcuts take the values, without pushing what the next
            // instructions would pop at once. A name whose remembered lookup
            // does not stand takes VARIABLE's own path, and the instructions
            // after it run one at a time.
            case V::VARIABLE::opcodeByte: {
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                push(cell);
                continue;
            }
            case ops::group::NamedStep:
            case ops::group::NamedStepLoop: {
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                const uint8_t next = bytes[at];
                int32_t old;
                if (!ops::stepNamed(cell, next, old)) {
                    push(cell);
                    continue;
                }
                const bool postfix = next == V::INC::opcodeByte || next == V::DEC::opcodeByte;
                ++at;
                // A loop's step and jump back to its condition: the condition is
                // taken at once, and when it goes on into the loop with a POP (which
                // would drop the step's value at once) the value is never pushed.
                // Not under a step bound (JMP spends a step and may end the run there).
                if (byte == ops::group::NamedStepLoop && !stepsBounded) {
                    const int t = static_cast<ops::Jump*>(items[at])->operand();
                    int to, after;
                    if (ops::groupCondition(*this, items, bytes, form, count, t, *static_cast<ops::Name*>(op), cell, to,
                                            after)) {
                        if (to == after && to < count && bytes[to] == V::POP::opcodeByte) {
                            scope->position = at = to + 1;
                            continue;
                        }
                        if (postfix) {
                            ops::pushInt(*this, old);
                        } else {
                            push(cell);
                        }
                        scope->position = at = to;
                        continue;
                    }
                }
                if (postfix) {
                    ops::pushInt(*this, old);
                } else if (at < count && bytes[at] == V::POP::opcodeByte) {
                    ++at;
                } else {
                    push(cell);
                }
                scope->position = at;
                continue;
            }
            case ops::group::NamedMember: {
                // A member the object (or the one a reference refers to) has is
                // pushed in the name's place. Pushed, the named value would be held
                // by more than the stack, so MEMBER would give the member itself as well.
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                if (Cell* member = static_cast<ops::Name*>(items[at])->memberFound(cell)) {
                    scope->position = ++at;
                    push(member);
                    continue;
                }
                push(cell);
                continue;
            }
            // NamedOnTop and NamedOperation, and the same groups with an
            // arithmetic result that the next instruction takes at once (a
            // compound assignment or "="): given to its target without a cell
            // of its own, or, where that does not apply, run as the group
            // without it.
            case ops::group::NamedOnTop:
            case ops::group::NamedOnTopInto: {
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                if (byte == ops::group::NamedOnTopInto && ops::onTopInto(*this, bytes[at], bytes[at + 1], cell)) {
                    scope->position = at += 2;
                    PSL_RUN_POP_AFTER();
                    continue;
                }
                if (ops::arithmeticOnTop(*this, bytes[at], cell)) {
                    scope->position = ++at;
                    continue;
                }
                push(cell);
                continue;
            }
            case ops::group::NamedIndex: {
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                if (Cell* right = ops::operandCell(*this, items[at], bytes[at])) {
                    if (Cell* element = ops::elementAt(cell, right)) {
                        scope->position = at += 2;
                        push(element);
                        continue;
                    }
                }
                push(cell);
                continue;
            }
            case ops::group::ElementCondition: {
                // "a[i] < p" taken as a jump, or, for other values, the element
                // pushed and the rest run one at a time.
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                Cell* right = ops::operandCell(*this, items[at], bytes[at]);
                Cell* element = right ? ops::elementAt(cell, right) : nullptr;
                if (!element) {
                    push(cell);
                    continue;
                }
                Cell* other = ops::operandCell(*this, items[at + 2], bytes[at + 2]);
                V::vInt* l = asInt(element);
                V::vInt* r = other ? asInt(other) : nullptr;
                bool compared;
                if (l && r && ops::intComparison(bytes[at + 3], l->value, r->value, compared)) {
                    const int operand = static_cast<ops::Jump*>(items[at + 4])->operand();
                    scope->position = at = ops::jumpFrom(bytes[at + 4], operand, at + 5, compared);
                    continue;
                }
                scope->position = at += 2;
                push(element);
                continue;
            }
            case ops::group::NamedCondition: {
                // A loop's or an if's condition on two ints: compared and taken
                // without a push (as compare and jumpOn do).
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                Cell* right = ops::operandCell(*this, items[at], bytes[at]);
                V::vInt* l = asInt(cell);
                V::vInt* r = right ? asInt(right) : nullptr;
                bool compared;
                if (l && r && ops::intComparison(bytes[at + 1], l->value, r->value, compared)) {
                    const int operand = static_cast<ops::Jump*>(items[at + 2])->operand();
                    scope->position = at = ops::jumpFrom(bytes[at + 2], operand, at + 3, compared);
                    continue;
                }
                push(cell);
                continue;
            }
            case ops::group::NamedOperation:
            case ops::group::NamedOperationInto: {
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                Cell* right = ops::operandCell(*this, items[at], bytes[at]);
                if (byte == ops::group::NamedOperationInto && right &&
                    ops::namedInto(*this, bytes[at + 1], bytes[at + 2], cell, right)) {
                    scope->position = at += 3;
                    PSL_RUN_POP_AFTER();
                    continue;
                }
                Cell* result = nullptr;
                switch (right ? ops::operateOnNamed(bytes[at + 1], cell, right, result) : ops::OnNamed::None) {
                case ops::OnNamed::Result:
                    scope->position = at += 2;
                    pushNew(result);
                    continue;
                case ops::OnNamed::InPlace:
                    scope->position = at += 2;
                    if (at < count && bytes[at] == V::POP::opcodeByte) {
                        scope->position = ++at;
                    } else {
                        push(cell);
                    }
                    continue;
                case ops::OnNamed::None:
                    break;
                }
                push(cell);
                continue;
            }
            case ops::group::NamedCall: {
                // "f x CALL" or "f x y op CALL" (x's NamedOperation group): the
                // call taken at once as CALL takes it, the callee's reference
                // given to the scope without going through the stack and the
                // argument pushed as its instructions push it. Where the
                // argument's lookup or operation does not stand, its own
                // instructions run; a callee that is no plain function, or one
                // whose body may be worked out whole, goes to CALL from the stack.
                Cell* callee = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!callee) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                Cell* x = static_cast<ops::Name*>(items[at])->rememberedCell(*this);
                if (!x) {
                    push(callee);
                    continue;
                }
                Cell* result = nullptr;
                if (form[at] == ops::group::NamedOperation) {
                    Cell* right = ops::operandCell(*this, items[at + 1], bytes[at + 1]);
                    if (!right || ops::operateOnNamed(bytes[at + 2], x, right, result) != ops::OnNamed::Result) {
                        push(callee);
                        continue;
                    }
                    at += 3;
                } else {
                    ++at;
                }
                op = items[at];  // the CALL
                scope->position = ++at;
                Code* code = callee->value->shape() == vBase::Shape::Object
                                 ? static_cast<V::vObject*>(callee->value)->code
                                 : nullptr;
                // (Past the machine's depth CALL's own way refuses the call.)
                const bool enters = code && code->numberBody().empty() && scope->depth < maxDepth;
                if (enters) {
                    retain(callee);
                } else {
                    push(callee);
                }
                if (result) {
                    pushNew(result);
                } else {
                    push(x);
                }
                if (!enters) goto call;
                ops::enterOneArgumentCall(*this, code, callee);
                if (stepsSpent()) return;
                PSL_RUN_ENTERED(code)
            }
            case ops::group::ArithmeticInto:
                if (ops::arithmeticInto(*this, bytes[at - 1], bytes[at])) {
                    scope->position = ++at;
                    PSL_RUN_POP_AFTER();
                    continue;
                }
                break;  // the operator's own instruction
            case ops::group::ReferenceDeclaration: {
                // "pointer name" declared again (a loop's next round): the held
                // reference that nothing else holds is emptied and declared
                // again in place of a new one. Otherwise a new reference is made
                // here as INSTANCE makes it, without leaving the loop for its
                // call. Not under a step bound (INSTANCE spends steps).
                Cell* prototype = cellFromTop(0);
                if (stepsBounded || !prototype || prototype->value->shape() != vBase::Shape::Pointer ||
                    prototype->value->target()) {
                    break;  // INSTANCE's own
                }
                const ops::Name& local = *static_cast<ops::Name*>(items[at]);
                if (Cell* again = scope->redeclareHeldReference(local.name(), local.nameHash(), *local.heldHint())) {
                    drop();
                    push(again);
                    scope->position = ++at;
                    continue;
                }
                release(replaceTop(cloneCell(prototype)));
                continue;
            }
            case ops::group::NamedNumberInto: {
                // "t e next; POP", e of numbers: e's value straight into t
                // (ops::numberInto), or the name's own way.
                Cell* cell = static_cast<ops::Name*>(op)->rememberedCell(*this);
                if (!cell) {
                    static_cast<V::VARIABLE*>(op)->V::VARIABLE::Exec(*this);
                    continue;
                }
                if (ops::numberInto(*this, items, bytes, at, cell)) {
                    at = scope->position;
                    continue;
                }
                push(cell);
                continue;
            }
            case ops::group::DeclaredNumber: {
                // "local x = e;" with e of numbers: x declared holding e's value
                // (ops::declaredNumber), or, for other values, PUSH_NULL's own.
                ops::NumberResult value;
                int end;
                if (ops::declaredNumber(*this, items, bytes, at + 1, value, end) &&
                    ops::declareNumber(*this, *static_cast<ops::Name*>(items[at]), value)) {
                    scope->position = at = end + 2;
                    continue;
                }
                break;
            }
            case V::PUSH_NULL::opcodeByte:
                if (at < count && bytes[at] == V::LOCAL::opcodeByte) {
                    // A parameter list of plain locals given a temporary list of
                    // numbers (a call from native code, or one the caller's list
                    // did not run together with).
                    if (at + 1 < count && bytes[at + 1] == V::PUSH_NULL::opcodeByte) {
                        Cell* numbers[ops::maxRunTogether];
                        unsigned total = 0;
                        Cell* argument = cellFromTop(0);
                        if (argument && argument->refcount == 1 && ops::numbersOfList(argument, numbers, total)) {
                            const int after = ops::localParameterList(*scope->code, at - 1, total);
                            if (after >= 0 && ops::allNumbers(numbers, total) &&
                                ops::declareNumberParameters(*this, scope, at - 1, numbers, total)) {
                                drop();
                                scope->position = at = after;
                                continue;
                            }
                        }
                    }
                    // PUSH_NULL; LOCAL name, with ARGUMENT after it for a parameter.
                    const ops::Name& local = *static_cast<ops::Name*>(items[at]);
                    if (at + 1 < count && bytes[at + 1] == V::ARGUMENT::opcodeByte &&
                        ops::declareNumberParameter(*this, local)) {
                        scope->position = at += 2;
                        continue;
                    }
                    scope->position = ++at;
                    if (Cell* again = scope->redeclareHeldNumber(local.name(), local.nameHash(), *local.heldHint())) {
                        push(again);
                        continue;
                    }
                    pushNew(newEmptyObjectCell());
                    ops::declareLocal(*this, local);
                    continue;
                }
                pushNew(newEmptyObjectCell());
                continue;
            case V::POP::opcodeByte:
                drop();
                at = scope->position;
                continue;
            case V::INDEX::opcodeByte:
                ops::index(*this);
                at = scope->position;
                continue;
            case V::SUBSTITUTION::opcodeByte:
                ops::substitution(*this);
                at = scope->position;
                PSL_RUN_POP_AFTER();
                continue;
            case V::JMP::opcodeByte:
                scope->position = at = static_cast<ops::Jump*>(op)->operand();
                if (stepsSpent()) return;
                continue;
            case V::JT::opcodeByte:
                if (pop().value()->toBool()) scope->position = static_cast<ops::Jump*>(op)->operand();
                at = scope->position;
                continue;
            case V::JF::opcodeByte:
                if (!pop().value()->toBool()) scope->position = static_cast<ops::Jump*>(op)->operand();
                at = scope->position;
                continue;
            case V::INC::opcodeByte:
                ops::step<&vBase::addAssign, &IntArithmetic::addAssign>(*this, true);
                at = scope->position;
                continue;
            case V::DEC::opcodeByte:
                ops::step<&vBase::subAssign, &IntArithmetic::subAssign>(*this, true);
                at = scope->position;
                continue;
            case V::PINC::opcodeByte:
                ops::step<&vBase::addAssign, &IntArithmetic::addAssign>(*this, false);
                at = scope->position;
                continue;
            case V::PDEC::opcodeByte:
                ops::step<&vBase::subAssign, &IntArithmetic::subAssign>(*this, false);
                at = scope->position;
                continue;
#define PSL_RUN_ARITHMETIC(member, symbol, binaryInstruction, compoundInstruction, ...)                       \
    case V::binaryInstruction::opcodeByte:                                                                    \
        ops::arithmetic<&variable::operator symbol, &IntArithmetic::member, &FloatArithmetic::member>(*this); \
        at = scope->position;                                                                                 \
        continue;                                                                                             \
    case V::compoundInstruction::opcodeByte:                                                                  \
        ops::compound<&vBase::member, &IntArithmetic::member, &FloatArithmetic::member>(*this);               \
        at = scope->position;                                                                                 \
        PSL_RUN_POP_AFTER();                                                                                  \
        continue;
                PSL_COMPOUND_OPERATORS(PSL_RUN_ARITHMETIC)
#undef PSL_RUN_ARITHMETIC
#define PSL_RUN_COMPARISON(member, symbol, instruction)              \
    case V::instruction::opcodeByte:                                 \
        ops::compare<&vBase::member, &IntArithmetic::member>(*this); \
        at = scope->position;                                        \
        continue;
                PSL_COMPARISONS(PSL_RUN_COMPARISON)
#undef PSL_RUN_COMPARISON
            case V::LIST::opcodeByte:
                // "f(a, b, ...)" with numbers, f a plain function whose code starts
                // with a parameter list of plain locals: the call is entered and the
                // parameters declared from the numbers as they stand, without the
                // argument list, the parameter list or ARGUMENT. A body of numbers
                // alone is worked out at once, its result left where the return
                // leaves it.
                if (at + 1 < count && bytes[at] == V::CALL::opcodeByte && bytes[at + 1] != V::RETURN::opcodeByte) {
                    if (Scope* entered = ops::enterWithNumbers(*this)) {
                        if (entered == scope) {
                            scope->position = ++at;
                            continue;
                        }
                        scope->position = at + 1;
                        current = entered;
                        if (stepsSpent()) return;  // CALL's step
                        PSL_RUN_ENTERED(entered->code)
                    }
                }
                break;
            case V::LOOP::opcodeByte: {
                // The loop's scope is entered as LOOP enters it, spending its step.
                const auto* loop = static_cast<const ops::Loop*>(op);
                Code* body = loop->body();
                current = new V::LoopScope(body, loop->restart(), scope);
                if (stepsSpent()) return;
                PSL_RUN_ENTERED(body)
            }
            case V::RETURN::opcodeByte:
                // A plain function's scope is left (FunctionScope::onReturn), and
                // the return spends its step, as RETURN does.
                if (scope->isPlainFunction()) {
                    Scope* enclosing = static_cast<V::FunctionScope*>(scope)->leaveCall();
                    current = enclosing;
                    if (stepsSpent() || !enclosing) return;
                    PSL_RUN_ENTERED(enclosing->code)
                }
                break;
            case V::CALL::opcodeByte:
                // A plain function object, called where its caller's code goes on
                // after the call (no RETURN next): its scope is entered here as
                // CALL and the object's own call would enter it, or, given a number
                // for a body of numbers alone, worked out at once.
                if (at < count && bytes[at] != V::RETURN::opcodeByte) {
                call:
                    Cell* callee = cellFromTop(1);
                    if (callee && callee->value->shape() == vBase::Shape::Object) {
                        if (Code* code = static_cast<V::vObject*>(callee->value)->code) {
                            Cell* argument = cellFromTop(0);
                            if (!code->numberBody().empty() && code->parameterList().count == 1 &&
                                ops::allNumbers(&argument, 1) &&
                                ops::workOutNumberCall(*this, callee, code, &argument, 1, 2)) {
                                continue;
                            }
                            if (scope->depth >= maxDepth) break;  // refused by CALL's own way
                            // The argument stays on the stack; the scope takes the callee's slot's reference.
                            ops::enterOneArgumentCall(*this, code, takeSecondCell());
                            if (stepsSpent()) return;
                            PSL_RUN_ENTERED(code)
                        }
                    }
                }
                break;
            default:
                break;
            }
#undef PSL_RUN_POP_AFTER
#undef PSL_RUN_ENTERED
            ExecResult result = op->Exec(*this);
            if (result == ExecResult::Next) {
                at = scope->position;
                continue;
            }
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

namespace {

// "identidier" and "exist, over write" are spelled as the game prints them.
void printMessage(const char* position, PSLVM::Message message, const char* text) {
    static const char* const lines[] = {
        "runtime warning : %s stack remained when deleting env\n",
        "runtime warning : undeclared identidier %s\n",
        "runtime error : pop empty stack\n",
        "runtime warning : declared identidier %s already exist, over write\n",
        "runtime warning : undefined member name %s\n",
        "runtime error : out of memory, the run ends\n",
        "runtime error : out of memory, %s destructor methods skipped\n",
    };
    if (message == PSLVM::Message::Redeclared) return;  // kept in the table, never printed
    std::printf("%s : ", position);
    std::printf(lines[int(message)], text ? text : "");
}

}  // namespace

void PSLVM::report(Message message, const char* text) {
    if (message == Message::Redeclared) return;
    variable::string position;
    if (current) position = current->code->labelBefore(current->position);
    printMessage(position.c_str(), message, text);
}

void PSLVM::reportOutsideRun(Message message, const char* text) { printMessage("", message, text); }

}  // namespace PSL
