// The compiler's expressions, from assignment down to the primaries.

#include "script/parser.h"

#include "script/parser_emit.h"

namespace PSL {

using V = variable::Variable;

namespace {

using OpCode = variable::Variable::OpCode;
using Make = OpCode* (*)();

// Makes a plain function for an instruction class that takes no operand, so the tables below can
// hold its address. Each call allocates a fresh instruction.
template <class Op>
OpCode* make() {
    return new Op;
}

struct Operator {
    int token;
    Make make;
};

// The plain two-operand levels, loosest first; each compiles as
// left, right, operator with the right operand taken from the next level.
struct Level {
    // Levels with fewer than four operators leave the rest zeroed, with a null make that find()
    // skips. A level with a fifth operator needs a larger array here.
    Operator operators[4];
};

// The position in the table is the level number parseBinary() recurses on, so moving a row changes
// precedence. The bitwise levels bind tighter than the comparisons, unlike in C: `a & b == c`
// compiles as `(a & b) == c`.
const Level binaryLevels[] = {
    {{{Tokenizer::Equal, make<V::EQ>}, {Tokenizer::NotEqual, make<V::NEQ>}}},
    {{{'<', make<V::LT>},
      {Tokenizer::LessEqual, make<V::LE>},
      {'>', make<V::GT>},
      {Tokenizer::GreaterEqual, make<V::GE>}}},
    {{{'|', make<V::OR>}}},
    {{{'^', make<V::XOR>}}},
    {{{'&', make<V::AND>}}},
    {{{Tokenizer::ShiftLeft, make<V::SHL>}, {Tokenizer::ShiftRight, make<V::SHR>}}},
    {{{'+', make<V::ADD>}, {'-', make<V::SUB>}}},
    {{{'*', make<V::MUL>}, {'/', make<V::DIV>}, {'%', make<V::MOD>}}},
};
constexpr int levelCount = int(sizeof binaryLevels / sizeof binaryLevels[0]);

const Operator assignmentOperators[] = {
    {'=', make<V::SUBSTITUTION>},          {Tokenizer::ColonAssign, make<V::ASSIGNMENT>},
    {Tokenizer::AddAssign, make<V::SADD>}, {Tokenizer::SubAssign, make<V::SSUB>},
    {Tokenizer::MulAssign, make<V::SMUL>}, {Tokenizer::DivAssign, make<V::SDIV>},
    {Tokenizer::ModAssign, make<V::SMOD>}, {Tokenizer::AndAssign, make<V::SAND>},
    {Tokenizer::OrAssign, make<V::SOR>},   {Tokenizer::XorAssign, make<V::SXOR>},
    {Tokenizer::ShlAssign, make<V::SSHL>}, {Tokenizer::ShrAssign, make<V::SSHR>},
};

// '&', '*', '+' and '-' are in binaryLevels too. Position tells them apart: parsePrimary() looks
// here where an operand is due, parseBinary() looks there once one has been compiled.
const Operator prefixOperators[] = {
    {Tokenizer::Increment, make<V::PINC>},
    {Tokenizer::Decrement, make<V::PDEC>},
    {'!', make<V::NOT>},
    {'$', make<V::CLOSURE>},
    {'&', make<V::REF>},
    {'*', make<V::DEREF>},
    {'+', make<V::PLUS>},
    {'-', make<V::MINUS>},
    {'~', make<V::COMPL>},
};

// A null answer means the token is no operator of this table, which is what ends the callers'
// loops.
template <std::size_t N>
Make find(const Operator (&table)[N], int token) {
    for (const Operator& entry : table) {
        if (entry.make && entry.token == token) return entry.make;
    }
    return nullptr;
}

bool endsList(int token) { return token == ')' || token == ';' || token == ']'; }

}  // namespace

void Parser::parseExpression(const variable& code, int terminator) {
    parseAssignment(code, false);
    expectTerminator(terminator);
}

// A '}' where a ';' belongs is left for the block: the last statement of a
// block needs no ';'. Any other token found is left in place.
void Parser::expectTerminator(int terminator) {
    int kind = peek();
    if (kind == terminator) {
        consume();
    } else if (!(terminator == ';' && kind == '}')) {
        error(Message::MissingExpressionEnd, terminator, "", tokenizer_.tokenLine());
    }
}

// With leftCompiled the first operand, postfix operators included, is already in the code, and
// only what follows it is parsed. A successful enter() is matched by one leave() on both ways out;
// a refused one returns without it.
void Parser::parseAssignment(const variable& code, bool leftCompiled) {
    if (!enter()) return;
    if (!leftCompiled && peekWord("yield")) {
        consume();
        if (peek() == ';') {
            emit::add(code, new V::PUSH_NULL);
        } else {
            // The recursion takes a whole list or assignment, so `yield a, b` yields one list.
            parseAssignment(code, false);
        }
        emit::add(code, new V::YIELD);
        leave();
        return;
    }
    parseConditional(code, leftCompiled);
    // Lists are built before assignment operators are looked for, so both sides may be lists: `a,
    // b = c, d` gives a, b, LIST, c, d, LIST, SUBSTITUTION. Longer lists grow from the left, and a
    // trailing comma adds no LIST.
    while (peek() == ',') {
        consume();
        if (endsList(peek())) break;  // a trailing comma
        parseConditional(code, false);
        emit::add(code, new V::LIST);
    }
    // The right side is parsed by recursion, which makes assignment group from the right: `a = b =
    // c` gives a, b, c, SUBSTITUTION, SUBSTITUTION.
    while (Make make = find(assignmentOperators, peek())) {
        consume();
        parseAssignment(code, false);
        emit::add(code, make());
    }
    leave();
}

// The first primary is compiled here rather than at the bottom of parseBinary(), because a name
// directly after it turns it into the type of a declaration. The operator levels are then entered
// with their left operand done; this also lets an operator follow a declaration, as in `local x =
// 1`.
void Parser::parseConditional(const variable& code, bool leftCompiled) {
    if (!leftCompiled) {
        if (peekWord("global")) {
            parseDeclaration(code, 1, "global");
        } else if (peekWord("static")) {
            parseDeclaration(code, 2, "static");
        } else if (peekWord("local")) {
            parseDeclaration(code, 3, "local");
        } else {
            parsePrimary(code);
            if (peek() == Tokenizer::Identifier) emitInstanceDeclaration(code);
        }
    }
    parseLogicalAnd(code, true);
    while (peek() == Tokenizer::LogicalOr) {
        consume();
        OpCode* skip = emit::jump<V::JRT>(code);
        int start = emit::count(code);
        parseLogicalAnd(code, false);
        // A jump's operand is the number of instructions to skip, counted from the one after the
        // jump; start must therefore be read after the jump is appended. For `a || b` start is 2
        // and the count is 3 after b, so JRT skips 1.
        skip->SetJump(emit::count(code) - start);
    }
    if (peek() == '?') {
        // Each conditional nests the next in its operands: it takes one level
        // of the nesting bound, as parentheses do.
        if (!enter()) return;
        consume();
        OpCode* skipFirst = emit::jump<V::JRF>(code);
        int firstStart = emit::count(code);
        parseConditional(code, false);
        OpCode* skipSecond = emit::jump<V::JR>(code);
        // Set after the JR is appended, so that a false condition skips the JR as well. `c ? a :
        // b` gives c, JRF 2, a, JR 1, b: the JRF lands on b, and the JR passes over it.
        skipFirst->SetJump(emit::count(code) - firstStart);
        int secondStart = emit::count(code);
        if (peek() == ':') {
            consume();
        } else {
            // After the error the second operand is still parsed from the current token, so both
            // jumps get their operands.
            error(Message::MissingTernaryColon, 0);
        }
        parseConditional(code, false);
        skipSecond->SetJump(emit::count(code) - secondStart);
        leave();
    }
}

// global, static or local: `local x` declares an empty object, `local T x`
// an instance of T; postfix operators after the first name belong to T.
void Parser::parseDeclaration(const variable& code, int kind, const char* keyword) {
    consume();
    if (peek() != Tokenizer::Identifier) {
        parsePrimary(code);
        if (peek() == Tokenizer::Identifier) {
            emit::add(code, new V::INSTANCE);
            emitDeclaration(code, kind, takeName());
        } else {
            error(Message::MissingIdentifier, 0, keyword);
        }
        return;
    }
    variable::string first = takeName();
    // Whether the first name is a type or the variable itself shows only after its postfix
    // operators, so these wait in a temporary. `local T(1) x` puts them before INSTANCE, while
    // `local x[0]` puts them after LOCAL x. Jumps inside survive the move because their operands
    // are distances.
    variable postfix;
    parsePostfix(postfix);
    if (peek() == Tokenizer::Identifier) {
        emit::add(code, new V::VARIABLE(first));
        emit::move(code, postfix);
        emit::add(code, new V::INSTANCE);
        emitDeclaration(code, kind, takeName());
    } else {
        emit::add(code, new V::PUSH_NULL);
        emitDeclaration(code, kind, first);
        emit::move(code, postfix);
    }
}

// Kinds 1, 2 and 3 are global, static and local; another value, such as the 0 from
// emitInstanceDeclaration(), gives a plain DECLARATION.
void Parser::emitDeclaration(const variable& code, int kind, const variable::string& name) {
    switch (kind) {
    case 1:
        emit::add(code, new V::GLOBAL(name));
        break;
    case 2:
        emit::add(code, new V::STATIC(name));
        break;
    case 3:
        emit::add(code, new V::LOCAL(name));
        break;
    default:
        emit::add(code, new V::DECLARATION(name));
        break;
    }
}

// `T name`: an instance of the value just compiled, declared in the current
// scope, followed by its postfix operators.
void Parser::emitInstanceDeclaration(const variable& code) {
    emit::add(code, new V::INSTANCE);
    emitDeclaration(code, 0, takeName());
    parsePostfix(code);
}

// A false left value gives a new empty object, a true one the right value.
void Parser::parseLogicalAnd(const variable& code, bool leftCompiled) {
    parseBinary(0, code, leftCompiled);
    while (peek() == Tokenizer::LogicalAnd) {
        consume();
        // `a && b` gives a, JRF 2, b, JR 1, PUSH_NULL. The JRF lands on PUSH_NULL; after a true
        // left value the JR steps over it, so the right value stays the result.
        OpCode* skip = emit::jump<V::JRF>(code);
        int start = emit::count(code);
        parseBinary(0, code, false);
        emit::jump<V::JR>(code, 1);
        skip->SetJump(emit::count(code) - start);
        emit::add(code, new V::PUSH_NULL);
    }
}

// Only the leftmost operand inherits leftCompiled; at the innermost level it means there is
// nothing left to compile. The loop groups from the left: `a - b - c` gives a, b, SUB, c, SUB, and
// `a + b * c` gives a, b, c, MUL, ADD.
void Parser::parseBinary(int level, const variable& code, bool leftCompiled) {
    if (level == levelCount) {
        if (!leftCompiled) parsePrimary(code);
        return;
    }
    parseBinary(level + 1, code, leftCompiled);
    while (Make make = find(binaryLevels[level].operators, peek())) {
        consume();
        parseBinary(level + 1, code, false);
        emit::add(code, make());
    }
}

void Parser::parsePrimary(const variable& code) {
    if (!enter()) return;
    int kind = peek();
    if (Make make = find(prefixOperators, kind)) {
        consume();
        // The recursive call also takes the operand's postfix operators, so they apply before the
        // prefix: `-a.b` negates the member. That is why this branch returns without calling
        // parsePostfix() itself.
        parsePrimary(code);
        emit::add(code, make());
        leave();
        return;
    }
    switch (kind) {
    case Tokenizer::Identifier:
        emit::add(code, new V::VARIABLE(takeName()));
        break;
    case Tokenizer::Decimal:
        consume();
        emit::add(code, new V::PUSH_INT(variable(int(tokenizer_.intValue))));
        break;
    case Tokenizer::Hexadecimal:
        consume();
        emit::add(code, new V::PUSH_HEX(variable(unsigned(tokenizer_.intValue))));
        break;
    case Tokenizer::Float:
        consume();
        emit::add(code, new V::PUSH_FLOAT(variable(tokenizer_.doubleValue)));
        break;
    case Tokenizer::String:
        emit::add(code, new V::PUSH_STRING(variable(takeName())));
        break;
    case '(':
        consume();
        parseParenthesised(code);
        break;
    case '[':
        consume();
        parseObjectLiteral(code);
        break;
    case '@': {
        consume();
        // A bare '@' means index 0.
        int index = 0;
        if (peek() == Tokenizer::Decimal) {
            index = tokenizer_.intValue;
            consume();
        }
        emit::add(code, new V::LOCALINDEX(index));
        break;
    }
    default:
        error(Message::NotTerm, kind);
        // The unusable token is consumed so that parsing moves on instead of meeting it again.
        consume();
        leave();
        return;
    }
    parsePostfix(code);
    leave();
}

// After '(': a parenthesised expression, or with a block after it a function
// literal whose parameter pattern is the parenthesised list. A parenthesised
// value followed by ',' stays one element of the list being built.
void Parser::parseParenthesised(const variable& code) {
    // Compiled into a temporary, since only the token after ')' tells whether this is a value for
    // the surrounding code or the start of a function literal.
    variable inner;
    if (peek() == ')') {
        consume();
        emit::add(inner, new V::PUSH_NULL);
    } else {
        parseExpression(inner, ')');
    }
    if (peek() == '{') {
        consume();
        emit::add(inner, new V::ARGUMENT);
        // The body is appended to the parameter pattern and ARGUMENT, so one code object holds
        // both, and the pattern's instructions come first.
        parseBlock(inner, inner);
        emit::add(code, new V::PUSH_CODE(inner));
        return;
    }
    emit::move(code, inner);
    // Marks an inner list as a single element: `(a, b), c` gives a, b, LIST, PARENTHESES, c, LIST.
    if (peek() == ',') emit::add(code, new V::PARENTHESES);
}

// Operators are appended in reading order, each working on the result so far: `a.b(c)` gives a,
// MEMBER b, c, CALL. The loop ends at the first token that is no postfix operator and leaves it in
// place.
void Parser::parsePostfix(const variable& code) {
    for (;;) {
        switch (peek()) {
        case Tokenizer::Increment:
            consume();
            emit::add(code, new V::INC);
            break;
        case Tokenizer::Decrement:
            consume();
            emit::add(code, new V::DEC);
            break;
        case '(':
            consume();
            if (peek() == ')') {
                consume();
                // A call without arguments still gets an argument value, so CALL is preceded by
                // one in both cases.
                emit::add(code, new V::PUSH_NULL);
            } else {
                parseExpression(code, ')');
            }
            emit::add(code, new V::CALL);
            break;
        case '.':
            consume();
            if (peek() == Tokenizer::Identifier) {
                emit::add(code, new V::MEMBER(takeName()));
            } else {
                error(Message::MissingIdentifier, 0, "member access (.)");
            }
            break;
        case '[':
            consume();
            parseExpression(code, ']');
            emit::add(code, new V::INDEX);
            break;
        case '`':  // f`x calls f with everything to its right
            consume();
            parseAssignment(code, false);
            emit::add(code, new V::CALL);
            break;
        default:
            return;
        }
    }
}

// After '[': a new empty object, then named members, numbered elements and
// appended elements up to ']'. A trailing comma is allowed.
void Parser::parseObjectLiteral(const variable& code) {
    emit::add(code, new V::PUSH_NULL);
    for (;;) {
        int kind = peek();
        if (kind == ']') {
            consume();
            return;
        }
        if (kind == Tokenizer::End) return;
        parseObjectElement(code);
        kind = peek();
        if (kind == ',') {
            consume();
        } else if (kind != ']' && kind != Tokenizer::End) {
            // The unexpected token stays in place, and the literal ends here without its ']'.
            error(Message::MissingAfter, ',', "object member");
            return;
        }
    }
}

// A name, string or decimal number may be a key or the start of a value, and only the next token
// tells. It is therefore taken first and its instruction is emitted once no ':' follows. Values
// are parsed with parseConditional(), which stops at ',' and so leaves the separator to
// parseObjectLiteral().
void Parser::parseObjectElement(const variable& code) {
    int kind = peek();
    if (kind == Tokenizer::Identifier || kind == Tokenizer::String) {
        variable::string name = takeName();
        if (peek() == ':') {
            consume();
            parseConditional(code, false);
            emit::add(code, new V::SET_MEMBER(name));
            return;
        }
        if (kind == Tokenizer::Identifier) {
            emit::add(code, new V::VARIABLE(name));
        } else {
            emit::add(code, new V::PUSH_STRING(variable(name)));
        }
    } else if (kind == Tokenizer::Decimal) {
        int index = tokenizer_.intValue;
        consume();
        if (peek() == ':') {
            consume();
            parseConditional(code, false);
            emit::add(code, new V::SET_INDEX(index));
            return;
        }
        emit::add(code, new V::PUSH_INT(variable(index)));
    } else {
        parseConditional(code, false);
        emit::add(code, new V::ARRAY_PUSH);
        return;
    }
    // The token already taken was the value's first primary, so the rest of the expression is
    // picked up from there: for `[a + b]` the a is emitted above, and parseConditional() adds b
    // and ADD before ARRAY_PUSH.
    parsePostfix(code);
    parseConditional(code, true);
    emit::add(code, new V::ARRAY_PUSH);
}

}  // namespace PSL
