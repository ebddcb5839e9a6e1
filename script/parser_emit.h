#pragma once
// Small helpers the compiler's routines share for appending instructions.

#include "script/code.h"
#include "script/ops/opcode.h"
#include "script/values/base.h"

namespace PSL::emit {

using OpCode = variable::Variable::OpCode;

// Through the value's addOpCode, which may fold the instruction away.
inline void add(const variable& target, OpCode* opcode) { target.value()->addOpCode(opcode); }

// Appends a jump and answers it, so its operand can be set once the target
// is known. Jumps are never folded away.
template <class Jump>
OpCode* jump(const variable& target, int operand = 0) {
    OpCode* opcode = new Jump(operand);
    add(target, opcode);
    return opcode;
}

inline int count(const variable& target) { return target.value()->codeLength(); }
inline bool hasCode(const variable& target) { return target.value()->getCode() != nullptr; }

// Moves a temporary's instructions, exactly as they are, to the end of the
// target's code; a target without code takes the temporary as its value.
inline void move(const variable& target, const variable& temporary) {
    Code* from = temporary.value()->getCode();
    if (!from || from->count() == 0) return;
    Code* to = target.value()->getCode();
    if (!to) {
        substituteInto(target.cell(), temporary.cell());
        return;
    }
    for (OpCode* opcode : from->items) to->append(opcode);
    from->items.clear();
}

}  // namespace PSL::emit
