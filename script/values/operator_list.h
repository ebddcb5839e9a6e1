#pragma once
// The value operators, declared once. The value classes' declarations and
// forwards, the handle's two-operand operators and the machine's operator
// instructions are generated from these lists.
//
// Compound operators: `member(Cell* right)` changes the value in place by the
// right one; the binary instruction runs it on a copy of the left value.
// Where a value forwards the operator to another cell's value, that value is
// then told its cell when `tellsOwner` says so: adding an object brings in
// members whose methods must learn the object they now belong to.
//   X(member, symbol, binary instruction, compound instruction, tellsOwner)
#define PSL_COMPOUND_OPERATORS(X)      \
    X(addAssign, +, ADD, SADD, true)   \
    X(subAssign, -, SUB, SSUB, false)  \
    X(mulAssign, *, MUL, SMUL, false)  \
    X(divAssign, /, DIV, SDIV, false)  \
    X(modAssign, %, MOD, SMOD, false)  \
    X(andAssign, &, AND, SAND, false)  \
    X(orAssign, |, OR, SOR, false)     \
    X(xorAssign, ^, XOR, SXOR, false)  \
    X(shlAssign, <<, SHL, SSHL, false) \
    X(shrAssign, >>, SHR, SSHR, false)

// Comparisons: `member(Cell* right)` answers the comparison of the value
// with the right one. Equality and ordering are listed apart because the
// containers answer them differently.
//   X(member, symbol, instruction)
#define PSL_EQUALITIES(X) \
    X(equal, ==, EQ)      \
    X(notEqual, !=, NEQ)
#define PSL_ORDERINGS(X)    \
    X(lessEqual, <=, LE)    \
    X(greaterEqual, >=, GE) \
    X(less, <, LT)          \
    X(greater, >, GT)
#define PSL_COMPARISONS(X) PSL_EQUALITIES(X) PSL_ORDERINGS(X)

// Declarations inside a value class that overrides the whole list.
#define PSL_OVERRIDE_COMPOUND(member, ...) void member(Cell* right) override;
#define PSL_OVERRIDE_COMPARISON(member, ...) bool member(Cell* right) override;
