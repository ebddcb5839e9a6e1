#pragma once
// Compiled code. A Code is the instruction list of one function, block or
// loop body together with its goto labels; it is shared by counting between
// the function object, the SCOPE and LOOP instructions that wrap it and the
// scopes running it. CodeBuffer is the byte buffer the compiled form is
// written into.

#include <cstdint>
#include <vector>

#include "script/values/member_table.h"

namespace PSL {

// Growable bytes; numbers are appended little-endian.
struct CodeBuffer {
    CodeBuffer() = default;
    ~CodeBuffer();
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    void put(uint8_t byte);                 // a full buffer grows to 2 x capacity + 1
    void append(const void* bytes, int n);  // grows to max(2 x capacity, length + n)
    void putInt(int32_t value);
    void putDouble(double value);
    void putText(const variable::string& text);  // the bytes up to any NUL, then one NUL

    uint8_t* data = nullptr;
    int capacity = 0;
    int length = 0;
};

class Code : public Pooled {
public:
    using OpCode = variable::Variable::OpCode;

    Code() = default;  // empty, one reference
    // A private copy: clones of the other's instructions, its label names
    // sharing the other's position values. One reference.
    Code(const Code& other);
    Code& operator=(const Code&) = delete;

    void retain() { ++refcount; }
    void release() {  // the last release deletes the instructions
        if (--refcount == 0) destroy();
    }

    // Offers a new instruction. Drops a unary plus, turns `x++;` into the
    // prefix form and computes operators on constants at once. True when the
    // caller is to append the instruction; false when it was consumed.
    bool add(OpCode* opcode);
    void append(OpCode* opcode);
    // Appends the other code (object concatenation): a final RETURN of this
    // code goes first, the other's labels are shifted behind this code.
    void merge(const Code& other);
    void write(CodeBuffer& buffer) const;

    void addLabel(const variable::string& name);            // at the current end
    int labelPosition(const variable::string& name) const;  // -1 when missing
    // The name of the label with the greatest position not above `position`;
    // a later label in slot order wins a tie. The absent string when none.
    variable::string labelBefore(int position) const;

    int count() const { return int(items.size()); }
    OpCode* at(int index) const { return items[index]; }
    OpCode* last() const { return items.back(); }

    std::vector<OpCode*> items;
    // Each item's Byte(), kept in step with `items` by every change above,
    // for the run loop to read without touching the instruction.
    std::vector<uint8_t> runBytes;
    // Whether run forms are made with groups; without them every instruction
    // runs on its own (tests compare the two).
    static inline bool runGroups = true;
    // What the run loop dispatches on: each position's byte, except where an
    // instruction begins a group of instructions that the run loop runs as one
    // (a name and what follows it), which holds the group's code instead (128
    // and above, group_list.h). Made from runBytes when first
    // needed and again after any change that adds (run_form.cpp); a code
    // whose items were taken away (emptied) has no position left to run.
    const uint8_t* runForm() {
        if (runFormStale_) makeRunForm();
        return runForm_.data();
    }
    // The parameter list of plain locals the code starts with, found with
    // the run form (ops::localParameterList): how many locals, the position
    // the run goes on at after it, and whether ARGUMENT's list stays as the
    // frame's value there (no POP after it). No such list: count 0.
    struct ParameterList {
        int count = 0;
        int after = -1;
        bool leavesList = false;
    };
    const ParameterList& parameterList() {
        if (runFormStale_) makeRunForm();
        return parameterList_;
    }
    // A function whose body works on its parameters as numbers alone: the
    // parameter list of plain locals (no list left as the frame's value),
    // then any number of "local x = e;", then "return e;" as its last
    // instruction, every e made of the parameters and locals declared
    // before it, number constants and arithmetic operators, the returned
    // one ending with an operator. All names differ, and none is the
    // destructor's. Such a call, given numbers, can be worked out without a
    // scope (ops::workOutNumberCall): nothing in it can see one. Its steps,
    // in order, with the values kept in slots (the parameters first, then
    // the locals as declared); empty for any other code.
    struct NumberStep {
        enum class Kind : uint8_t { Local, Constant, Operator, Declare, Return };
        Kind kind;
        uint8_t byte;  // an operator's
        int index;     // a slot, or a constant's position in the code
    };
    static constexpr int numberSlots = 12;  // the most parameters and locals such a body has
    const std::vector<NumberStep>& numberBody() {
        if (runFormStale_) makeRunForm();
        return numberBody_;
    }
    MemberTable labels;  // name -> int value: the index the label stands before
    int refcount = 1;
    // How many home slots the locals table of the last scope that ran this
    // code ended with; the next scope's table is given them at once.
    unsigned localsHome = 0;

private:
    ~Code();
    void makeRunForm();
    std::vector<uint8_t> runForm_;
    ParameterList parameterList_;
    std::vector<NumberStep> numberBody_;
    bool runFormStale_ = true;
    void destroy();
    bool fold(OpCode* opcode, int operands);
    void replaceLast(OpCode* opcode);
};

}  // namespace PSL
