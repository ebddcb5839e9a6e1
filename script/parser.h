#pragma once
// The script compiler: a one-pass recursive descent over the tokenizer's
// stream that appends instructions to function objects as it goes; there is
// no syntax tree. Named functions and objects are defined at compile time as
// members of the enclosing object; everything else becomes instructions.
//
// Every routine takes its output as an object handle and appends through the
// value's addOpCode, which folds constants on the way. Statement routines
// take two objects: `definitions` receives named definitions, `code` the
// instructions. Every expression statement begins with POP, so a running
// function keeps exactly one value on the stack: that of its last statement.
//
// Precedence, loosest first (note: the comma binds tighter than assignment,
// and the bitwise operators tighter than the comparisons):
//   yield, = := += -= *= /= %= &= |= ^= <<= >>=   right to left
//   ,                                              builds a list
//   declarations, ?:
//   ||   &&   == !=   < <= > >=   |   ^   &   << >>   + -   * / %
//   prefix ++ -- ! $ & * + - ~, postfix ++ -- () . [] and the backquote call
//
// Messages go to the standard output and never stop the parse; the caller
// reads errorCount afterwards and drops the result when it is above 0.

#include "script/tokenizer.h"
#include "script/values/variable.h"

namespace PSL {

class Parser {
public:
    // Statements and expressions nest at most this deep (blocks, parentheses,
    // operands of prefix operators, chained assignments together).
    static constexpr int maxNesting = 256;

    explicit Parser(Tokenizer& tokenizer) : tokenizer_(tokenizer) {}

    // Compiles the whole stream into `function`, which first binds its call
    // argument to the local "arg".
    void compile(const variable& function);

    int errorCount = 0;

private:
    using OpCode = variable::Variable::OpCode;

    // The compiler's messages, numbered as the game numbers them: below 10
    // errors (counted), from 10 on warnings.
    enum class Message {
        MissingAfter = 2,          // "There is no %c after %s"
        MissingCondition = 3,      // "There is no %s-statement condition"
        MissingLabel = 4,          // "There is no label after goto"
        MissingIdentifier = 5,     // "There is no identifier after %s"
        NotTerm = 6,               // "not term : %c"
        NestedTooDeep = 7,         // "nested more than %d deep"
        MissingTernaryColon = 8,   // "There is no : on ternary operation"
        MissingExpressionEnd = 9,  // "There is no %c at expression end"
        AlreadyExists = 11,        // "'%s' is already exsit"
        BlockNotClosed = 12,       // "block not closed from %d"
    };
    // Prints one message. `number` is the character or line some texts print;
    // a line below 0 stands for the current one.
    void error(Message message, int number, const char* text = "", int line = -1);

    int peek();
    void consume() { tokenizer_.pushback = -1; }
    bool peekWord(const char* word);
    variable::string takeName();  // the identifier just peeked, consumed

    void parseStatement(const variable& definitions, const variable& code);
    void parseNamedStatement(const variable& definitions, const variable& code);
    void parseBlock(const variable& definitions, const variable& code);
    void parseBody(const variable& definitions, const variable& code);
    void parseIf(const variable& definitions, const variable& code);
    void parseWhile(const variable& definitions, const variable& code);
    void parseFor(const variable& definitions, const variable& code);
    void parseJumpStatement(const variable& code, OpCode* opcode, const char* word);
    void parseGoto(const variable& code);
    void parseDefinition(const variable& definitions, const variable::string& name, int nameLine,
                         const variable& parameters);
    void parseExpressionRest(const variable& code, int terminator);

    void parseExpression(const variable& code, int terminator);
    void expectTerminator(int terminator);
    void parseAssignment(const variable& code, bool leftCompiled);
    void parseConditional(const variable& code, bool leftCompiled);
    void parseDeclaration(const variable& code, int kind, const char* keyword);
    void parseLogicalAnd(const variable& code, bool leftCompiled);
    void parseBinary(int level, const variable& code, bool leftCompiled);
    void parsePrimary(const variable& code);
    void parseParenthesised(const variable& code);
    void parsePostfix(const variable& code);
    void parseObjectLiteral(const variable& code);
    void parseObjectElement(const variable& code);
    void emitDeclaration(const variable& code, int kind, const variable::string& name);
    void emitInstanceDeclaration(const variable& code);

    // Nesting guard: false (after one message, and with the rest of the text
    // dropped) when the limit is passed.
    bool enter();
    void leave() { --depth_; }

    Tokenizer& tokenizer_;
    int depth_ = 0;
    bool abandoned_ = false;
};

}  // namespace PSL
