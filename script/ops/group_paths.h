#pragma once
// The groups' codes (group_list.h), and what the run loop's groups share:
// an operand's cell, and a condition group's comparison taken at once.

#include "script/ops/group_list.h"
#include "script/ops/number_paths.h"
#include "script/ops/result_paths.h"

namespace PSL::ops {

// Each group's code (group_list.h).
namespace group {
#define PSL_GROUP_CODE(name, code) constexpr uint8_t name = code;
PSL_GROUPS(PSL_GROUP_CODE)
#undef PSL_GROUP_CODE
}  // namespace group

// A position's code in the run form is an instruction's byte, below 128, or
// a group's, from 128 up, each its own.
#define PSL_BYTE_BELOW_GROUPS(name, byte, ...) static_assert(byte < 128, #name);
PSL_OPCODES(PSL_BYTE_BELOW_GROUPS)
#undef PSL_BYTE_BELOW_GROUPS
constexpr bool groupCodesRise() {
    int previous = 127;
#define PSL_GROUP_CODE_RISES(name, code) \
    if (code <= previous) return false;  \
    previous = code;
    PSL_GROUPS(PSL_GROUP_CODE_RISES)
#undef PSL_GROUP_CODE_RISES
    return previous <= 255;
}
static_assert(groupCodesRise());

inline bool isComparison(int byte) { return byte >= V::EQ::opcodeByte && byte <= V::GT::opcodeByte; }

// The cell of an int constant or a remembered name, else null.
[[gnu::always_inline]] inline Cell* operandCell(PSLVM& machine, OpCode* item, uint8_t byte) {
    if (byte == V::VARIABLE::opcodeByte) return static_cast<Name*>(item)->rememberedCell(machine);
    return static_cast<Constant*>(item)->constant().cell();
}

// An operand of a condition group: the cell of an int constant or a
// remembered name, a name the same as `known`'s being `knownCell` (the same
// lookup at the same place finds the same cell; names held apart with the
// same text are simply looked up).
[[gnu::always_inline]] inline Cell* conditionOperand(PSLVM& machine, OpCode* item, uint8_t byte, const Name& known,
                                                     Cell* knownCell) {
    if (byte != V::VARIABLE::opcodeByte) return static_cast<Constant*>(item)->constant().cell();
    Name* name = static_cast<Name*>(item);
    return name->name().sharesText(known.name()) ? knownCell : name->rememberedCell(machine);
}

// The condition group at `t` (NamedCondition or ElementCondition, as the
// run form says) on ints: `to` is where its jump sends the run and `after`
// the position after the jump. False, with nothing done, for any other
// position or values.
[[gnu::always_inline]] inline bool groupCondition(PSLVM& machine, OpCode* const* items, const uint8_t* bytes,
                                                  const uint8_t* form, int count, int t, const Name& known,
                                                  Cell* knownCell, int& to, int& after) {
    if (t < 0 || t >= count) return false;
    int compareAt;
    Cell* left;
    if (form[t] == group::NamedCondition) {
        left = conditionOperand(machine, items[t], bytes[t], known, knownCell);
        compareAt = t + 2;
    } else if (form[t] == group::ElementCondition) {
        Cell* object = conditionOperand(machine, items[t], bytes[t], known, knownCell);
        Cell* position = object ? conditionOperand(machine, items[t + 1], bytes[t + 1], known, knownCell) : nullptr;
        left = position ? elementAt(object, position) : nullptr;
        compareAt = t + 4;
    } else {
        return false;
    }
    if (!left) return false;
    Cell* right = conditionOperand(machine, items[compareAt - 1], bytes[compareAt - 1], known, knownCell);
    vInt* l = asInt(left);
    vInt* r = right ? asInt(right) : nullptr;
    bool result;
    if (!l || !r || !intComparison(bytes[compareAt], l->value, r->value, result)) return false;
    after = compareAt + 2;
    to = jumpFrom(bytes[compareAt + 1], static_cast<Jump*>(items[compareAt + 1])->operand(), after, result);
    return true;
}

}  // namespace PSL::ops
