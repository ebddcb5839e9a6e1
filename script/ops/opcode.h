#pragma once
// The instruction interface. Every instruction of the machine is a small
// pooled object of a class derived from OpCode; the classes are generated
// from the list in opcode_list.h, one per line, each deriving from the
// operand family its line names. A compiled function's Code owns its
// instructions; `Clone` is how a copy of a Code gets instructions of its own.

#include <type_traits>

#include "script/code.h"
#include "script/values/pool.h"

namespace PSL {

// What an instruction tells the run loop. Next goes on in the same scope and
// Yield returns from the loop; after any other result the current scope may
// have changed.
enum class ExecResult : int {
    Next,
    Call,
    Return,
    Break,
    Continue,
    Goto,
    Yield,
    Block,
    Loop,
};

// The kind of an instruction, as the code builder (which drops, merges and
// folds instructions as they are added) and CALL (which looks at the next
// instruction) see it. Instructions nobody looks at are Other.
enum class OpKind : int {
    Other,
    Push,          // a push of a constant or of a new empty object
    Variable,      // a name looked up
    Pop,           // the end of an expression statement
    Return,        // a function returns
    Unary,         // an operator on the top value
    Plus,          // unary +, which does nothing
    Increment,     // postfix ++
    Decrement,     // postfix --
    Binary,        // an operator on the two top values
    RelativeJump,  // JR, the end of a && or || expression
    List,          // a , b
    Parentheses,   // ( a )
};

class variable::Variable::OpCode : public Pooled {
public:
    OpCode() = default;
    OpCode& operator=(const OpCode&) = delete;
    virtual ~OpCode() = default;

    // Performs the instruction; the result tells the run loop what happened.
    virtual ExecResult Exec(PSLVM& machine) = 0;
    virtual OpCode* Clone() = 0;
    virtual void SetJump(int) {}
    virtual OpKind Kind() = 0;
    // The byte followed by the operand.
    virtual void Write(CodeBuffer& buffer) = 0;
    virtual int Byte() const = 0;

protected:
    OpCode(const OpCode&) = default;
};

namespace ops {

using OpCode = variable::Variable::OpCode;

// Name of the instruction with that byte; null for a byte that names none.
const char* opcodeName(int byte);

// ---- operand families

class Plain : public OpCode {
public:
    Plain() = default;
    void Write(CodeBuffer& buffer) override { buffer.put(uint8_t(Byte())); }
};

// A constant of its own: an int, hex, float or string value in a cell that
// nothing else owns. The push shares that cell, so references bound to it
// must take a copy (see isLiteral).
class Constant : public OpCode {
public:
    explicit Constant(const variable& value);
    Constant(const Constant& other);
    ~Constant() override;
    void Write(CodeBuffer& buffer) override;
    const variable& constant() const { return constant_; }

private:
    variable constant_;
};

class Function : public OpCode {
public:
    explicit Function(const variable& function) : function_(function) {}
    void Write(CodeBuffer& buffer) override;
    const variable& function() const { return function_; }

private:
    variable function_;
};

class Name : public OpCode {
public:
    explicit Name(const variable::string& name)
        : name_(variable::string::intern(name)), hash_(MemberTable::hash(name_)), counter_(nameCounter(name_)) {}
    explicit Name(const char* name) : Name(variable::string::initHeader(name)) {}
    void Write(CodeBuffer& buffer) override;
    const variable::string& name() const { return name_; }
    uint32_t nameHash() const { return hash_; }    // its member-table hash
    unsigned counter() const { return counter_; }  // the name's change counter (nameCounter)
    // The remembered lookup's cell while it still stands for the machine's
    // current scope (see Remembered), else null (name_paths.h).
    inline Cell* rememberedCell(PSLVM& machine);
    // The member of this name that a plain object, or a reference to one,
    // already has (found through the slot hint), else null (name_paths.h).
    inline Cell* memberFound(Cell* object);
    // Where a declaration of the name last put it among its scope's held
    // locals (where its next run looks for a number to reuse).
    int* heldHint() const { return &heldHint_; }

protected:
    // Where a table held the name last time, tried first next time.
    int slotHint_ = -1;
    mutable int heldHint_ = -1;
    // The member-table entry where a name lookup (VARIABLE) found the name
    // last time (its handle; the cell is read through it, so re-pointing the
    // key needs no notice). It is used again only while all of these stand:
    // the name's change counter (nameVersions: no table anywhere has gained,
    // lost or dropped the name, and no scope holding it as a local has
    // ended), the binding epoch (no garbage collection), the function scope
    // the lookup stops at (the same activation, by serial) and the machine's
    // global object. Within one activation the live block scopes always form
    // the one chain from the current scope up, so a block entered since holds
    // the name only by declaring it, which moves the counter. A name found in
    // a value that is not a plain object has no entry and is not remembered.
    //
    // A name found among the globals, or among the members of the root
    // scope's bound object or function object (no scope's locals had it),
    // also stands for a later activation of the same function cell, with the
    // same bound object: every scope of that activation's chain was made after
    // the lookup (its serial is above `since`), so whatever its locals hold
    // came in by an insert that moved the counter, and the function's and the
    // bound object's members are the same tables as before.
    //
    // A name found among a scope's own locals also keeps where: how many
    // scopes out from the current one (`depth`) and the slot of that scope's
    // locals table. When the checks above fail (a new activation, or a
    // counter moved by any table's declaration of the name) that place is
    // looked at before a full lookup: it stands when every scope on the way
    // is a block that lacks the name and the slot still holds the name's key,
    // which is exactly what the lookup would find. Nothing invalidates it; it
    // is checked against the tables each time it is used (rememberedLocal).
    // A name found in the current scope's own locals (depth 0) is checked at
    // its place only.
    struct Remembered {
        uint64_t epoch = ~uint64_t(0);
        uint64_t root = 0;
        const void* globals = nullptr;
        const variable* handle = nullptr;
        uint64_t version = 0;           // 64 bits: a counter never comes round again
        uint64_t since = ~uint64_t(0);  // lastSerial at a global hit, else never
        Cell* function = nullptr;       // the root's function and bound cells at a global hit
        Cell* bound = nullptr;
    };
    Remembered remembered_;
    int localDepth_ = -1;  // -1: the last full lookup found no scope's local
    int localSlot_ = -1;
    // The place above when it stands (remembering it as a full lookup
    // would), else null (vm.cpp).
    Cell* rememberedLocal(PSLVM& machine);
    // The name in the current scope's own locals table, or null (vm.cpp).
    Cell* ownLocal(const MemberTable& members);
    Cell* ownHeld(const variable::Variable::Scope& scope);

private:
    variable::string name_;
    uint32_t hash_;
    unsigned counter_;  // the name's change counter
};

class Number : public OpCode {
public:
    explicit Number(int operand) : operand_(operand) {}
    void Write(CodeBuffer& buffer) override;
    int operand() const { return operand_; }

protected:
    int operand_;
};

// Jumps: JMP, JT and JF hold an index into the scope's code; JR, JRT and
// JRF an offset counted from the instruction after the jump.
class Jump : public Number {
public:
    explicit Jump(int target = 0) : Number(target) {}
    void SetJump(int target) override { operand_ = target; }
};

class Block : public OpCode {
public:
    explicit Block(Code* code);  // takes one more reference
    Block(const Block& other);
    ~Block() override;
    void Write(CodeBuffer& buffer) override;
    Code* body() const { return body_; }

private:
    Code* body_;
};

class Loop : public Block {
public:
    Loop(Code* code, int restart) : Block(code), restart_(restart) {}
    void Write(CodeBuffer& buffer) override;
    int restart() const { return restart_; }

private:
    int restart_;
};

// True while the cell is the constant of a push instruction.
bool isLiteral(Cell* cell);

}  // namespace ops

// The instruction classes, one per line of the list.
#define PSL_DEFINE_OPCODE(name, byte_, kind, family)            \
    class variable::Variable::name final : public ops::family { \
    public:                                                     \
        using ops::family::family;                              \
        ExecResult Exec(PSLVM& machine) override;               \
        OpCode* Clone() override { return new name(*this); }    \
        OpKind Kind() override { return OpKind::kind; }         \
        int Byte() const override { return byte_; }             \
        static constexpr int opcodeByte = byte_;                \
    };
PSL_OPCODES(PSL_DEFINE_OPCODE)
#undef PSL_DEFINE_OPCODE

namespace ops {

// Whether the instruction with that byte holds a constant of its own (its
// family is Constant, so it is an ops::Constant).
constexpr bool holdsConstant(int byte) {
    switch (byte) {
#define PSL_HOLDS_CONSTANT(name, byte_, kind, family) \
    case byte_:                                       \
        return std::is_base_of_v<Constant, variable::Variable::name>;
        PSL_OPCODES(PSL_HOLDS_CONSTANT)
#undef PSL_HOLDS_CONSTANT
    default:
        return false;
    }
}

}  // namespace ops

}  // namespace PSL

namespace PSL::ops {

// Binding a reference must never reach a literal, or a later assignment
// through the reference would rewrite the constant for every later run. A
// literal, or a literal element of a transient tuple, is replaced by a copy
// when the target could bind a reference to it.
bool mayBindReference(Cell* target);
variable detachLiterals(const variable& value);

}  // namespace PSL::ops
