#pragma once
// Scopes: one activation of a Code each, chained to the enclosing one. The
// machine runs the innermost scope; the instructions ask it to find and
// declare names and to handle return, break, continue, goto and the end of
// its code, and the scope it answers with becomes current. Leaving a scope
// detaches its parent, deletes the scope and answers the parent.
//
//   AnonymousScope    a block: passes every event outward
//   LoopScope         takes break and continue itself
//   FunctionScope     ends a call; sees its function object's members
//   MethodScope       also sees the members of the object it is bound to
//   ConstructorScope  declares into the new instance and leaves it as result

#include "script/code.h"
#include "script/values/number.h"
#include "script/values/object.h"
#include "script/values/variable.h"

namespace PSL {

// Whether letting the value go may run something (numbers and empty
// references run nothing).
inline bool mayRunWhenReleased(Cell* cell) {
    variable::Variable::vBase* value = cell->value;
    const variable::Variable::vBase::Shape shape = value->shape();
    if (shape == variable::Variable::vBase::Shape::Int || shape == variable::Variable::vBase::Shape::Float) {
        return false;
    }
    return shape != variable::Variable::vBase::Shape::Pointer || value->target();
}

class variable::Variable::Scope : public Pooled {
public:
    Scope(Code* body, Scope* enclosing)
        : parent(enclosing), code(body), depth(enclosing ? enclosing->depth + 1 : 1), serial(++lastSerial) {
        code->retain();  // takes a reference to the code
    }
    virtual ~Scope();  // deletes the parent chain as well
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // A copy of the whole chain with deep copies of the locals (used when a
    // thread is copied).
    Scope* clone() const;
    // A copy of this scope alone, of the same kind (a method scope for a
    // constructor scope), without parent.
    virtual Scope* cloneAlone() const = 0;
    // The name among the locals, outward through the enclosing blocks and
    // loops up to the function scope, which also looks in the function
    // object's members (a method or constructor scope first in its bound
    // object's). Globals are the machine's concern.
    Cell* find(const variable::string& name);
    inline Cell* find(const variable::string& name, uint32_t nameHash);  // the name's member-table hash
    // The same search answering the handle of the member-table entry that
    // holds the name. Where the search meets a value that is not a plain
    // object and that value has the name, the answer is null and `loose` is
    // its cell; `loose` is null otherwise.
    // When `place` is given and the name is found among a scope's own locals
    // (a plain object), it is told how many scopes out and in which slot
    // (for a held local, its index among the held ones).
    struct LocalPlace {
        int depth = -1;
        int slot = -1;
    };
    inline const variable* findHandle(const variable::string& name, uint32_t nameHash, Cell*& loose,
                                      LocalPlace* place = nullptr);
    virtual Scope* onReturn();
    virtual Scope* onBreak();
    virtual Scope* onContinue();
    // The scope holding the label (position set to it), or null.
    virtual Scope* gotoLabel(const variable::string& name);
    virtual Scope* endOfCode(PSLVM& machine);
    // The value is pushed when a machine is given.
    virtual bool declareStatic(const variable::string& name, Cell* value, PSLVM* machine);
    virtual bool declare(const variable::string& name, Cell* value, PSLVM* machine);
    // declare without a push, the name's member-table hash and change counter
    // known (as a name instruction keeps them).
    bool declare(const variable::string& name, uint32_t nameHash, unsigned counter, Cell* value) {
        return declaresIntoLocals_ ? declareLocal(name, nameHash, counter, value) : declare(name, value, nullptr);
    }
    // Gives `function` the visible locals as shared members; answers it.
    virtual Cell* capture(Cell* function);

    // Declares into this scope's own locals, whatever the class (LOCAL).
    bool declareLocal(const variable::string& name, Cell* value, PSLVM* machine);
    // The same without a push, the name's member-table hash and change
    // counter known (a name instruction keeps both).
    // `hint` (when given) is set to where the name is held after it.
    // A new name held in the scope itself is taken here, inline; the rest
    // (a name declared again, a locals object, no room left) out of line.
    [[gnu::always_inline]] bool declareLocal(const variable::string& name, uint32_t nameHash, unsigned counter,
                                             Cell* value, int* hint = nullptr) {
        if (!holdsNew(name, nameHash)) return declareLocalElsewhere(name, nameHash, counter, value, hint);
        retain(value);
        holdNew(name, nameHash, counter, value, hint);
        return true;
    }
    // A parameter of a scope that has declared nothing into a locals object:
    // a new held local taking over the one reference the caller gives with
    // `value`, as declareLocal and a release would leave it. False, with
    // nothing done, where declareLocal must take it (the name is held
    // already, no room is left, or the scope has a locals object).
    bool holdParameter(const variable::string& name, uint32_t nameHash, unsigned counter, Cell* value) {
        if (!holdsNew(name, nameHash)) return false;
        holdNew(name, nameHash, counter, value, nullptr);
        return true;
    }
    // A new declaration of the held local at `hint` (where the declaration
    // last put `name`) whose number nobody else holds: the number's cell is
    // given a new empty object in its place and answered, else null.
    Cell* redeclareHeldNumber(const variable::string& name, uint32_t nameHash, int hint);
    // The cell of the held local at `hint` when it is `name` holding a number
    // that nobody else holds (what redeclareHeldNumber would give a new
    // empty object), else null.
    Cell* heldNumber(const variable::string& name, uint32_t nameHash, int hint) const {
        if (unsigned(hint) >= heldCount_) return nullptr;
        const HeldLocal& local = held_[hint];
        Cell* cell = local.value.cell();
        if (cell->refcount != 1 || local.hash != nameHash || !local.key.equals(name)) return nullptr;
        const variable::Variable::vBase::Shape shape = cell->value->shape();
        return shape == variable::Variable::vBase::Shape::Int || shape == variable::Variable::vBase::Shape::Float
                   ? cell
                   : nullptr;
    }
    // A new declaration of a reference without target ("pointer name;")
    // over the held local `name` whose reference nobody else holds, its
    // former target going without running anything: that reference lets go
    // of its target, as it would go itself when re-pointed, and is answered
    // in place of a new one; else null. `hint` is where the name was held
    // last time, kept up to date.
    Cell* redeclareHeldReference(const variable::string& name, uint32_t nameHash, int& hint);
    // Detaches the parent, deletes this scope and answers the parent.
    Scope* leave();
    bool ownsLabel(const variable::string& name) const;

    // The locals object, made on first use: its members are the local
    // variables, its elements the positional locals @0, @1, ...
    Cell* locals();
    // The locals object as it is, or null: for finding names only (its
    // table may be presized, see ownLocals).
    Cell* localsIfMade() const { return locals_; }

    // Locals held in the scope itself. A scope declares its first locals
    // here instead of into a locals object, as long as nothing has asked for
    // that object and they fit: a call or a loop round then makes no table
    // and no entries. Whatever could tell the two apart (the locals object,
    // a closure's capture, a thread's copy, more than heldLimit locals, the
    // end of a scope whose clearing shows its order) first moves them into
    // the locals object in the order they were declared, which lays them out
    // as the same declarations into it would have. A scope has held locals
    // or a locals object, never both. Declaring a new one moves the name's
    // change counter as an insert would; moving them out (inserts) and the
    // end of the scope move it again, so remembered handles to a held
    // local's value stand exactly as long as they would for a table entry.
    struct HeldLocal {
        HeldLocal() {}
        ~HeldLocal() {}
        union {
            variable::string key;
        };
        union {
            variable value;
        };
        uint32_t hash;
        unsigned counter;
    };
    static constexpr unsigned heldLimit = 12;
    unsigned heldCount() const { return heldCount_; }
    const HeldLocal& held(unsigned index) const { return held_[index]; }
    // The held local's index, or -1.
    int findHeld(const variable::string& name, uint32_t nameHash) const {
        for (unsigned i = 0; i < heldCount_; ++i) {
            if (held_[i].hash == nameHash && held_[i].key.equals(name)) return int(i);
        }
        return -1;
    }

    // The scope where `find` stops: the function scope, or the outermost
    // scope of a chain without one. Kept once known: a scope's parent chain
    // stays the same while it lives.
    // Whether `find` goes on past this scope to its parent.
    bool isBlock() const { return reach == Reach::Block; }
    // Whether this is a plain function's scope (neither a method's nor a
    // constructor's), which a return simply leaves.
    bool isPlainFunction() const { return reach == Reach::Function; }

    [[gnu::always_inline]] Scope* findRoot() { return root_ ? root_ : findRootFirst(); }

    // A function scope's function cell and bound object (null for a plain
    // function); both null for a block or loop.
    Cell* functionCell() const;
    Cell* boundCell() const;

    Scope* parent;
    Code* code;
    int position = 0;
    // How many scopes the chain holds from this one outward (1 for a scope
    // without parent); what PSLVM::maxDepth bounds.
    int depth;
    // Unique for the program's run (scope memory is reused, so an address
    // does not tell two scopes apart), and rising: a scope made later has a
    // greater serial. lastSerial is the latest one given.
    uint64_t serial;
    static inline uint64_t lastSerial = 0;

protected:
    // Where `find` stops and what it looks at there.
    enum class Reach : uint8_t { Block, Function, Method };
    Reach reach = Reach::Block;
    // Whether declare declares into the scope's own locals (all but a
    // constructor's scope, which declares into its new instance).
    bool declaresIntoLocals_ = true;

protected:
    // Whether a declaration of the name becomes a new held local.
    [[gnu::always_inline]] bool holdsNew(const variable::string& name, uint32_t nameHash) const {
        return !locals_ && heldCount_ < heldLimit && (heldCount_ == 0 || findHeld(name, nameHash) < 0);
    }
    // The new held local, taking over one reference to `value`.
    [[gnu::always_inline]] void holdNew(const variable::string& name, uint32_t nameHash, unsigned counter, Cell* value,
                                        int* hint) {
        if (hint) *hint = int(heldCount_);
        ++nameVersions[counter];  // as an insert moves it
        HeldLocal& local = held_[heldCount_++];
        new (&local.key) variable::string(name);
        new (&local.value) variable(variable::adopted(value));
        local.hash = nameHash;
        local.counter = counter;
    }
    // Whether the locals are one held number, not named "destructor", and
    // nothing else: its retiring runs nothing and shows no order.
    bool holdsOneNumberOnly() const {
        if (heldCount_ != 1 || locals_ || held_[0].hash == destructorHash_) return false;
        const vBase::Shape shape = held_[0].value.cell()->value->shape();
        return shape == vBase::Shape::Int || shape == vBase::Shape::Float;
    }
    // The end of a scope of the class `Kind` that holds no locals, or one
    // held number (`holdsNumber`, as holdsOneNumberOnly found), and whose
    // destructor has nothing else left to do, without the destructors'
    // rounds: the number goes, then the code, then the scope. `enclosing`,
    // the parent read by the caller, is returned.
    template <class Kind>
    Scope* endWithoutRounds(Scope* enclosing, bool holdsNumber) {
        if (holdsNumber) {
            heldCount_ = 0;
            retireHeldAt(0);
        }
        code->release();
        Pooled::operator delete(this, sizeof(Kind));
        return enclosing;
    }
    // leave() for a block or loop of the final class `Kind`, whose
    // destructor does nothing past Scope's.
    template <class Kind>
    Scope* leaveBlock() {
        if (locals_ || (heldCount_ != 0 && !holdsOneNumberOnly())) return leave();
        return endWithoutRounds<Kind>(parent, heldCount_ != 0);
    }
    void captureLocals(Cell* function);
    // Empties the locals object for reuse or lets it go; notes in `code` the
    // home size its table ended with.
    static void retireLocals(Cell* cell, Code* code);
    // Copies position, depth and locals into a fresh copy.
    Scope* finishClone(Scope* copy) const;

private:
    // The locals object for declaring into. A new one's table is presized to
    // the home size the code's last scope ended with (MemberTable::presize),
    // so that its declarations need no growth; locals() and everything else
    // that lets the object or its slot order be seen lays it out first.
    Cell* ownLocals() { return locals_ ? locals_ : makeLocals(); }
    Cell* makeLocals();
    void layOutLocals() const;

    // Moves the held locals into the locals object (made now when missing).
    void moveHeldOut();
    // At the end of the scope the held locals go in the order declared, each
    // name's counter moved first, as a clear does in slot order. That order
    // can only show when more than one value may run something as it goes,
    // or when a "destructor" is among the names (the locals object's own
    // destructor would run): then they go through the locals object, laid
    // out as declared, as they always did. A single local's order cannot
    // show, only its name could (most calls of one parameter end there).
    [[gnu::always_inline]] void retireHeld() {
        const unsigned count = heldCount_;
        if (count > 1 || held_[0].hash == destructorHash_) {
            unsigned mayRun = 0;
            for (unsigned i = 0; i < count; ++i) {
                const HeldLocal& local = held_[i];
                if ((local.hash == destructorHash_ && local.key == destructorName()) ||
                    (mayRunWhenReleased(local.value.cell()) && ++mayRun > 1)) {
                    moveHeldOut();
                    return;
                }
            }
        }
        heldCount_ = 0;
        for (unsigned i = 0; i < count; ++i) retireHeldAt(i);
    }
    // The held local goes, its name's counter moved first; a number's cell
    // goes back without a call.
    [[gnu::always_inline]] void retireHeldAt(unsigned index) {
        HeldLocal& local = held_[index];
        ++nameVersions[local.counter];
        Cell* cell = local.value.cell();
        const vBase::Shape shape = cell->value->shape();
        if (shape == vBase::Shape::Int || shape == vBase::Shape::Float) {
            releaseNumber(cell);  // the handle's own reference: nothing else to end
        } else {
            local.value.~variable();
        }
        local.key.~string();
    }
    static constexpr uint32_t destructorHash_ = MemberTable::hash("destructor", 10);  // destructorName()'s
    bool declareLocalElsewhere(const variable::string& name, uint32_t nameHash, unsigned counter, Cell* value,
                               int* hint);

    Scope* findRootFirst() {
        root_ = reach != Reach::Block || !parent ? this : parent->findRoot();
        return root_;
    }

    Cell* locals_ = nullptr;  // one reference held
    Scope* root_ = nullptr;
    unsigned heldCount_ = 0;
    HeldLocal held_[heldLimit];
};

class variable::Variable::AnonymousScope final : public Scope {
public:
    using Scope::Scope;
    Scope* cloneAlone() const override;
    Scope* endOfCode(PSLVM&) override { return leaveBlock<AnonymousScope>(); }
};

class variable::Variable::LoopScope final : public Scope {
public:
    LoopScope(Code* code, int restartPosition, Scope* parent) : Scope(code, parent), restart(restartPosition) {}
    Scope* cloneAlone() const override;
    Scope* endOfCode(PSLVM&) override { return leaveBlock<LoopScope>(); }
    Scope* onBreak() override;
    Scope* onContinue() override;

    int restart;
};

class variable::Variable::FunctionScope : public Scope {
public:
    FunctionScope(Code* code, Cell* function, Scope* parent);
    // Taking over the caller's reference to the function.
    struct AdoptFunction {};
    FunctionScope(Code* body, Cell* functionCell, Scope* enclosing, AdoptFunction)
        : Scope(body, enclosing), function(functionCell) {
        reach = Reach::Function;
    }
    ~FunctionScope() override;
    Scope* cloneAlone() const override;
    Scope* onReturn() override;
    Scope* onBreak() override;
    Scope* onContinue() override;
    Scope* gotoLabel(const variable::string& name) override;
    bool declareStatic(const variable::string& name, Cell* value, PSLVM* machine) override;
    Cell* capture(Cell* function) override;
    // leave() for the scope of a plain function (isPlainFunction), whose
    // class is known, without the virtual destructor's round: the return of
    // a call. The common end, one held number and nothing else, is taken in
    // the destructors' order without their rounds: the function goes, then
    // the number, then the code.
    [[gnu::always_inline]] Scope* leaveCall() {
        if (!holdsOneNumberOnly()) return leaveCallWhole();
        Scope* enclosing = parent;
        release(function);
        return endWithoutRounds<FunctionScope>(enclosing, true);
    }

    Cell* function;  // one reference held

private:
    Scope* leaveCallWhole();
};

class variable::Variable::MethodScope : public FunctionScope {
public:
    // `bound` may be null: a method whose object is gone runs unbound.
    MethodScope(Code* code, Cell* function, Cell* bound, Scope* parent);
    ~MethodScope() override;
    Scope* cloneAlone() const override;

    Cell* bound;  // one reference held, or null
};

class variable::Variable::ConstructorScope : public MethodScope {
public:
    ConstructorScope(Code* code, Cell* function, Cell* bound, Scope* parent)
        : MethodScope(code, function, bound, parent) {
        declaresIntoLocals_ = false;
    }
    Scope* endOfCode(PSLVM& machine) override;
    bool declare(const variable::string& name, Cell* value, PSLVM* machine) override;
};

inline Cell* variable::Variable::Scope::functionCell() const {
    return reach == Reach::Block ? nullptr : static_cast<const FunctionScope*>(this)->function;
}
inline Cell* variable::Variable::Scope::boundCell() const {
    return reach == Reach::Method ? static_cast<const MethodScope*>(this)->bound : nullptr;
}

// An object's member without inserting; most are plain objects, whose table
// is read directly.
inline Cell* findMemberOf(Cell* object, const variable::string& name, uint32_t nameHash) {
    variable::Variable::vBase* value = object->value;
    if (value->shape() == variable::Variable::vBase::Shape::Object) {
        return static_cast<variable::Variable::vObject*>(value)->members.findCell(name, nameHash);
    }
    return value->findMember(name);
}

// findMemberOf answering the entry's handle, or the loose cell of a value
// that is not a plain object.
inline const variable* memberHandleOf(Cell* object, const variable::string& name, uint32_t nameHash, Cell*& loose) {
    variable::Variable::vBase* value = object->value;
    if (value->shape() == variable::Variable::vBase::Shape::Object) {
        return static_cast<variable::Variable::vObject*>(value)->members.findHandle(name, nameHash);
    }
    loose = value->findMember(name);
    return nullptr;
}

inline const variable* variable::Variable::Scope::findHandle(const variable::string& name, uint32_t nameHash,
                                                             Cell*& loose, LocalPlace* place) {
    loose = nullptr;
    int depth = 0;
    for (Scope* scope = this; scope; scope = scope->parent, ++depth) {
        if (scope->heldCount_ != 0) {
            const int index = scope->findHeld(name, nameHash);
            if (index >= 0) {
                if (place) *place = LocalPlace{depth, index};
                return &scope->held_[index].value;
            }
        } else if (Cell* locals = scope->locals_) {
            if (locals->value->shape() == variable::Variable::vBase::Shape::Object) {
                MemberTable& members = static_cast<variable::Variable::vObject*>(locals->value)->members;
                const int slot = members.find(name, nameHash);
                if (slot >= 0) {
                    if (place) *place = LocalPlace{depth, slot};
                    return &members.slot(unsigned(slot))->value;
                }
            } else if ((loose = locals->value->findMember(name))) {
                return nullptr;
            }
        }
        if (scope->reach == Reach::Block) continue;
        if (scope->reach == Reach::Method) {
            Cell* bound = static_cast<MethodScope*>(scope)->bound;
            if (bound) {
                if (const variable* found = memberHandleOf(bound, name, nameHash, loose)) return found;
                if (loose) return nullptr;
            }
        }
        return memberHandleOf(static_cast<FunctionScope*>(scope)->function, name, nameHash, loose);
    }
    return nullptr;
}

inline Cell* variable::Variable::Scope::find(const variable::string& name, uint32_t nameHash) {
    for (Scope* scope = this; scope; scope = scope->parent) {
        if (scope->heldCount_ != 0) {
            const int index = scope->findHeld(name, nameHash);
            if (index >= 0) return scope->held_[index].value.cell();
        } else if (scope->locals_) {
            if (Cell* found = findMemberOf(scope->locals_, name, nameHash)) return found;
        }
        if (scope->reach == Reach::Block) continue;
        if (scope->reach == Reach::Method) {
            Cell* bound = static_cast<MethodScope*>(scope)->bound;
            if (bound) {
                if (Cell* found = findMemberOf(bound, name, nameHash)) return found;
            }
        }
        return findMemberOf(static_cast<FunctionScope*>(scope)->function, name, nameHash);
    }
    return nullptr;
}

}  // namespace PSL
