#pragma once
// The groups of instructions the run loop runs as one, declared once. A
// name followed by the instructions the run loop runs together with it is
// found once, when the code's run form is made (Code::runForm, run_form.cpp),
// instead of by looking at the bytes after the name every time it runs: the
// run form holds the group's code at the position of its first instruction.
// The run loop (PSLVM::run) dispatches on that code; each group does exactly
// what its instructions do one at a time, taking the shortcut only for the
// values it is made for and running its first instruction alone otherwise.
// The codes are 128 and up, above every instruction's byte (opcode_list.h).
//
//   X(name, code)      the instructions from the group's position
//
// In the patterns: name is a VARIABLE; x and y are int constants or names
// (a number constant too for NamedOperation); step is INC, DEC, PINC or
// PDEC; op an arithmetic or compound operator (an arithmetic one before
// next); compare a comparison; jump JT, JF or JRF; next an instruction that
// takes a result at once, a compound assignment or "=" (takesResult); e a
// run of names, members, elements, number constants and arithmetic
// operators (declaredNumber), with at least two operators in
// NamedNumberInto.
//
// NamedStepLoop is a loop's step and the jump back to its condition, with a
// condition group at t: the condition is taken at once. ArithmeticInto
// stands at the operator (arithmeticInto), ReferenceDeclaration at INSTANCE
// ("pointer name", a reference without target made and declared) and
// DeclaredNumber at PUSH_NULL ("local x = e"). NamedCall is the call of f, a
// plain name, with one argument, x's group being NamedOperation with an
// arithmetic operator in the second form.
// clang-format off
#define PSL_GROUPS(X)                                                                            \
    X(NamedStep, 128)            /* name step            and a POP after the prefix forms     */ \
    X(NamedStepLoop, 129)        /* name step JMP t                                           */ \
    X(NamedMember, 130)          /* name MEMBER m                                             */ \
    X(NamedOnTop, 131)           /* name op              the name into the arithmetic on top  */ \
    X(NamedIndex, 132)           /* name x INDEX         x any constant or a name             */ \
    X(NamedCondition, 133)       /* name x compare jump                                       */ \
    X(NamedOperation, 134)       /* name x op                                                 */ \
    X(ElementCondition, 135)     /* name x INDEX y compare jump   neither value pushed        */ \
    X(ArithmeticInto, 136)       /* op next                                                   */ \
    X(NamedOnTopInto, 137)       /* name op next         NamedOnTop's, taken (onTopInto)      */ \
    X(NamedOperationInto, 138)   /* name x op next       NamedOperation's, taken (namedInto)  */ \
    X(ReferenceDeclaration, 139) /* INSTANCE; DECLARATION name                                */ \
    X(DeclaredNumber, 140)       /* PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP                  */ \
    X(NamedNumberInto, 141)      /* name e next; POP     (numberInto)                         */ \
    X(NamedCall, 142)            /* f x CALL, or f x y op CALL, with no RETURN after the CALL */
// clang-format on
