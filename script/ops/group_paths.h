#pragma once
// Groups.

#include "script/ops/number_paths.h"
#include "script/ops/result_paths.h"

namespace PSL::ops {

// A name followed by the instructions the run loop runs together with it
// is found once, when the code's run form is made (Code::runForm), instead
// of by looking at the bytes after the name every time it runs. The run loop
// dispatches on the group's code at the name's position; each group does
// exactly what the instructions do one at a time (and what the run loop's
// shortcuts for them did), taking the shortcut only for the values it is
// made for and running the name alone otherwise.
namespace group {
// "name ++" (INC, DEC, PINC or PDEC), and a POP after the prefix forms.
constexpr uint8_t NamedStep = 128;
// "name ++; JMP t" with a condition group at t (a loop's step and the jump
// back to its condition): the condition is taken at once.
constexpr uint8_t NamedStepLoop = 129;
// "name MEMBER m".
constexpr uint8_t NamedMember = 130;
// "name op", the name's value going into the arithmetic on the top.
constexpr uint8_t NamedOnTop = 131;
// "name x INDEX", x a constant or a name.
constexpr uint8_t NamedIndex = 132;
// "name x compare jump", x an int constant or a name; the jump JT, JF or JRF.
constexpr uint8_t NamedCondition = 133;
// "name x op" with an arithmetic or compound operator, x a number constant
// or a name.
constexpr uint8_t NamedOperation = 134;
// "name x INDEX y compare jump", x and y int constants or names: an
// element compared and the jump taken without pushing either.
constexpr uint8_t ElementCondition = 135;
// An arithmetic operator whose result the next instruction takes at once
// (takesResult: a compound assignment or "="): see arithmeticInto.
constexpr uint8_t ArithmeticInto = 136;
// "name op next", NamedOnTop with the result taken at once (onTopInto).
constexpr uint8_t NamedOnTopInto = 137;
// "name x op next", NamedOperation with an arithmetic operator whose result
// is taken at once (namedInto).
constexpr uint8_t NamedOperationInto = 138;
// "INSTANCE; DECLARATION name" (not a name's group): a reference without
// target made and declared ("pointer name"), see the run loop.
constexpr uint8_t ReferenceDeclaration = 139;
// "PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP" with e of numbers (see
// declaredNumber), at the PUSH_NULL.
constexpr uint8_t DeclaredNumber = 140;
// "name e next; POP" with e of numbers and at least two operators, next a
// compound assignment or "=" (see numberInto).
constexpr uint8_t NamedNumberInto = 141;
// "f x CALL" or "f x y op CALL" (x's group NamedOperation with an
// arithmetic operator), f a plain name, with no RETURN after the CALL: the
// call of f with one argument, see the run loop.
constexpr uint8_t NamedCall = 142;
}  // namespace group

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
