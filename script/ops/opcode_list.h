#pragma once
// The machine's instructions, declared once. Every instruction class, its
// byte in the compiled form, the kind code that the code builder and CALL
// look at, and the name table are generated from this list.
//
//   X(name, byte, kind, operand family)        stack effect (top on the right)
//
// Kinds are the OpKind values of opcode.h.
//
// Operand families: Plain (none), Constant (a cell of its own), Function (a
// function object), Name (a script string), Number (an int), Jump (an int
// target or offset), Block (a nested code), Loop (a nested code and the
// restart position). Bytes 0, 1, 28, 33, 45 and everything above 81 belong
// to no instruction.
#define PSL_OPCODES(X)                                                               \
    X(PUSH_INT, 2, Push, Constant)         /* - -> c      the constant's own cell */ \
    X(PUSH_HEX, 3, Push, Constant)         /* - -> c                              */ \
    X(PUSH_FLOAT, 4, Push, Constant)       /* - -> c                              */ \
    X(PUSH_STRING, 5, Push, Constant)      /* - -> c                              */ \
    X(PUSH_NULL, 6, Push, Plain)           /* - -> o      a new empty object      */ \
    X(PUSH_CODE, 7, Other, Function)       /* - -> f      a deep copy             */ \
    X(VARIABLE, 8, Variable, Name)         /* - -> v      the cell lookup finds   */ \
    X(POP, 9, Pop, Plain)                  /* v -> -                              */ \
    X(GLOBAL, 10, Other, Name)             /* v -> v      declared global         */ \
    X(LOCAL, 11, Other, Name)              /* v -> v      declared in own locals  */ \
    X(STATIC, 12, Other, Name)             /* v -> s                              */ \
    X(DECLARATION, 13, Other, Name)        /* v -> v      declared by the scope   */ \
    X(INSTANCE, 14, Other, Plain)          /* c -> i, or a constructor scope      */ \
    X(MEMBER, 15, Other, Name)             /* o -> m                              */ \
    X(INDEX, 16, Other, Plain)             /* o i -> e                            */ \
    X(LOCALINDEX, 17, Other, Number)       /* - -> e                              */ \
    X(SET_MEMBER, 18, Other, Name)         /* o v -> o                            */ \
    X(SET_INDEX, 19, Other, Number)        /* o v -> o                            */ \
    X(ARRAY_PUSH, 20, Other, Plain)        /* o v -> o                            */ \
    X(CALL, 21, Other, Plain)              /* f a -> a, then the call             */ \
    X(RETURN, 22, Return, Plain)           /* -                                   */ \
    X(BREAK, 23, Other, Plain)             /* -                                   */ \
    X(CONTINUE, 24, Other, Plain)          /* -                                   */ \
    X(YIELD, 25, Other, Plain)             /* -           the run loop returns    */ \
    X(GOTO, 26, Other, Name)               /* -                                   */ \
    X(SCOPE, 27, Other, Block)             /* -           enters a block scope    */ \
    X(LOOP, 29, Other, Loop)               /* -           enters a loop scope     */ \
    X(SUBSTITUTION, 30, Binary, Plain)     /* t v -> t    =                       */ \
    X(ASSIGNMENT, 31, Binary, Plain)       /* t v -> t    :=                      */ \
    X(ARGUMENT, 32, Other, Plain)          /* a p -> p                            */ \
    X(PLUS, 34, Plus, Plain)               /* v -> v                              */ \
    X(MINUS, 35, Unary, Plain)             /* v -> r                              */ \
    X(DEREF, 36, Other, Plain)             /* v -> t                              */ \
    X(REF, 37, Other, Plain)               /* v -> p                              */ \
    X(NOT, 38, Unary, Plain)               /* v -> b                              */ \
    X(COMPL, 39, Unary, Plain)             /* v -> r                              */ \
    X(INC, 40, Increment, Plain)           /* v -> old                            */ \
    X(DEC, 41, Decrement, Plain)           /* v -> old                            */ \
    X(PINC, 42, Unary, Plain)              /* v -> v                              */ \
    X(PDEC, 43, Unary, Plain)              /* v -> v                              */ \
    X(CLOSURE, 44, Other, Plain)           /* f -> f                              */ \
    X(ADD, 46, Binary, Plain)              /* l r -> x    x has l's class         */ \
    X(SUB, 47, Binary, Plain)              /* l r -> x                            */ \
    X(MUL, 48, Binary, Plain)              /* l r -> x                            */ \
    X(DIV, 49, Binary, Plain)              /* l r -> x                            */ \
    X(MOD, 50, Binary, Plain)              /* l r -> x                            */ \
    X(AND, 51, Binary, Plain)              /* l r -> x                            */ \
    X(OR, 52, Binary, Plain)               /* l r -> x                            */ \
    X(XOR, 53, Binary, Plain)              /* l r -> x                            */ \
    X(SHL, 54, Binary, Plain)              /* l r -> x                            */ \
    X(SHR, 55, Binary, Plain)              /* l r -> x                            */ \
    X(SADD, 56, Binary, Plain)             /* t v -> t    +=                      */ \
    X(SSUB, 57, Binary, Plain)             /* t v -> t                            */ \
    X(SMUL, 58, Binary, Plain)             /* t v -> t                            */ \
    X(SDIV, 59, Binary, Plain)             /* t v -> t                            */ \
    X(SMOD, 60, Binary, Plain)             /* t v -> t                            */ \
    X(SAND, 61, Binary, Plain)             /* t v -> t                            */ \
    X(SOR, 62, Binary, Plain)              /* t v -> t                            */ \
    X(SXOR, 63, Binary, Plain)             /* t v -> t                            */ \
    X(SSHL, 64, Binary, Plain)             /* t v -> t                            */ \
    X(SSHR, 65, Binary, Plain)             /* t v -> t                            */ \
    X(EQ, 66, Binary, Plain)               /* l r -> b    b is int 0 or 1         */ \
    X(NEQ, 67, Binary, Plain)              /* l r -> b                            */ \
    X(LE, 68, Binary, Plain)               /* l r -> b                            */ \
    X(GE, 69, Binary, Plain)               /* l r -> b                            */ \
    X(LT, 70, Binary, Plain)               /* l r -> b                            */ \
    X(GT, 71, Binary, Plain)               /* l r -> b                            */ \
    X(BAND, 72, Binary, Plain)             /* l r -> b                            */ \
    X(BOR, 73, Binary, Plain)              /* l r -> b                            */ \
    X(JMP, 74, Other, Jump)                /* -           absolute target         */ \
    X(JT, 75, Other, Jump)                 /* v -> -                              */ \
    X(JF, 76, Other, Jump)                 /* v -> -                              */ \
    X(JR, 77, RelativeJump, Jump)          /* -           offset after the jump   */ \
    X(JRT, 78, Other, Jump)                /* v -> v (jumps) or v -> -            */ \
    X(JRF, 79, Other, Jump)                /* v -> -                              */ \
    X(LIST, 80, List, Plain)               /* a b -> t                            */ \
    X(PARENTHESES, 81, Parentheses, Plain) /* v -> t      a one-element tuple     */
