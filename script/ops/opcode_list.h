#pragma once
// The machine's instructions, declared once. Every instruction class, its
// byte in the compiled form, the kind code that the code builder and CALL
// look at, and the name table are generated from this list.
//
//   X(name, byte, kind, operand family)        stack effect (top on the right)
//
// Operand families: Plain (none), Constant (a cell of its own), Function (a
// function object), Name (a script string), Number (an int), Jump (an int
// target or offset), Block (a nested code), Loop (a nested code and the
// restart position). Bytes 0, 1, 28, 33, 45 and everything above 81 belong
// to no instruction.
#define PSL_OPCODES(X)                                                       \
    X(PUSH_INT, 2, 1, Constant)    /* - -> c      the constant's own cell */ \
    X(PUSH_HEX, 3, 1, Constant)    /* - -> c                              */ \
    X(PUSH_FLOAT, 4, 1, Constant)  /* - -> c                              */ \
    X(PUSH_STRING, 5, 1, Constant) /* - -> c                              */ \
    X(PUSH_NULL, 6, 1, Plain)      /* - -> o      a new empty object      */ \
    X(PUSH_CODE, 7, 0, Function)   /* - -> f      a deep copy             */ \
    X(VARIABLE, 8, 8, Name)        /* - -> v      the cell lookup finds   */ \
    X(POP, 9, 9, Plain)            /* v -> -                              */ \
    X(GLOBAL, 10, 0, Name)         /* v -> v      declared global         */ \
    X(LOCAL, 11, 0, Name)          /* v -> v      declared in own locals  */ \
    X(STATIC, 12, 0, Name)         /* v -> s                              */ \
    X(DECLARATION, 13, 0, Name)    /* v -> v      declared by the scope   */ \
    X(INSTANCE, 14, 0, Plain)      /* c -> i, or a constructor scope      */ \
    X(MEMBER, 15, 0, Name)         /* o -> m                              */ \
    X(INDEX, 16, 0, Plain)         /* o i -> e                            */ \
    X(LOCALINDEX, 17, 0, Number)   /* - -> e                              */ \
    X(SET_MEMBER, 18, 0, Name)     /* o v -> o                            */ \
    X(SET_INDEX, 19, 0, Number)    /* o v -> o                            */ \
    X(ARRAY_PUSH, 20, 0, Plain)    /* o v -> o                            */ \
    X(CALL, 21, 0, Plain)          /* f a -> a, then the call             */ \
    X(RETURN, 22, 22, Plain)       /* -                                   */ \
    X(BREAK, 23, 0, Plain)         /* -                                   */ \
    X(CONTINUE, 24, 0, Plain)      /* -                                   */ \
    X(YIELD, 25, 0, Plain)         /* -           the run loop returns    */ \
    X(GOTO, 26, 0, Name)           /* -                                   */ \
    X(SCOPE, 27, 0, Block)         /* -           enters a block scope    */ \
    X(LOOP, 29, 0, Loop)           /* -           enters a loop scope     */ \
    X(SUBSTITUTION, 30, 45, Plain) /* t v -> t    =                       */ \
    X(ASSIGNMENT, 31, 45, Plain)   /* t v -> t    :=                      */ \
    X(ARGUMENT, 32, 0, Plain)      /* a p -> p                            */ \
    X(PLUS, 34, 34, Plain)         /* v -> v                              */ \
    X(MINUS, 35, 33, Plain)        /* v -> r                              */ \
    X(DEREF, 36, 0, Plain)         /* v -> t                              */ \
    X(REF, 37, 0, Plain)           /* v -> p                              */ \
    X(NOT, 38, 33, Plain)          /* v -> b                              */ \
    X(COMPL, 39, 33, Plain)        /* v -> r                              */ \
    X(INC, 40, 40, Plain)          /* v -> old                            */ \
    X(DEC, 41, 41, Plain)          /* v -> old                            */ \
    X(PINC, 42, 33, Plain)         /* v -> v                              */ \
    X(PDEC, 43, 33, Plain)         /* v -> v                              */ \
    X(CLOSURE, 44, 0, Plain)       /* f -> f                              */ \
    X(ADD, 46, 45, Plain)          /* l r -> x    x has l's class         */ \
    X(SUB, 47, 45, Plain)          /* l r -> x                            */ \
    X(MUL, 48, 45, Plain)          /* l r -> x                            */ \
    X(DIV, 49, 45, Plain)          /* l r -> x                            */ \
    X(MOD, 50, 45, Plain)          /* l r -> x                            */ \
    X(AND, 51, 45, Plain)          /* l r -> x                            */ \
    X(OR, 52, 45, Plain)           /* l r -> x                            */ \
    X(XOR, 53, 45, Plain)          /* l r -> x                            */ \
    X(SHL, 54, 45, Plain)          /* l r -> x                            */ \
    X(SHR, 55, 45, Plain)          /* l r -> x                            */ \
    X(SADD, 56, 45, Plain)         /* t v -> t    +=                      */ \
    X(SSUB, 57, 45, Plain)         /* t v -> t                            */ \
    X(SMUL, 58, 45, Plain)         /* t v -> t                            */ \
    X(SDIV, 59, 45, Plain)         /* t v -> t                            */ \
    X(SMOD, 60, 45, Plain)         /* t v -> t                            */ \
    X(SAND, 61, 45, Plain)         /* t v -> t                            */ \
    X(SOR, 62, 45, Plain)          /* t v -> t                            */ \
    X(SXOR, 63, 45, Plain)         /* t v -> t                            */ \
    X(SSHL, 64, 45, Plain)         /* t v -> t                            */ \
    X(SSHR, 65, 45, Plain)         /* t v -> t                            */ \
    X(EQ, 66, 45, Plain)           /* l r -> b    b is int 0 or 1         */ \
    X(NEQ, 67, 45, Plain)          /* l r -> b                            */ \
    X(LE, 68, 45, Plain)           /* l r -> b                            */ \
    X(GE, 69, 45, Plain)           /* l r -> b                            */ \
    X(LT, 70, 45, Plain)           /* l r -> b                            */ \
    X(GT, 71, 45, Plain)           /* l r -> b                            */ \
    X(BAND, 72, 45, Plain)         /* l r -> b                            */ \
    X(BOR, 73, 45, Plain)          /* l r -> b                            */ \
    X(JMP, 74, 0, Jump)            /* -           absolute target         */ \
    X(JT, 75, 0, Jump)             /* v -> -                              */ \
    X(JF, 76, 0, Jump)             /* v -> -                              */ \
    X(JR, 77, 77, Jump)            /* -           offset after the jump   */ \
    X(JRT, 78, 0, Jump)            /* v -> v (jumps) or v -> -            */ \
    X(JRF, 79, 0, Jump)            /* v -> -                              */ \
    X(LIST, 80, 80, Plain)         /* a b -> t                            */ \
    X(PARENTHESES, 81, 81, Plain)  /* v -> t      a one-element tuple     */
