// The compiler's statements: blocks, if, while, for, jumps, labels, and the
// definitions of named functions and objects.

#include "script/parser.h"

#include <cstdio>

#include "script/parser_emit.h"

namespace PSL {

using V = variable::Variable;

void Parser::compile(const variable& function) {
    emit::add(function, new V::PUSH_NULL);
    emit::add(function, new V::LOCAL(variable::string("arg")));
    emit::add(function, new V::ARGUMENT);
    while (peek() != Tokenizer::End) parseStatement(function, function);
    if (tokenizer_.expansionTooLarge()) ++errorCount;  // its message is printed already
    if (errorCount > 0) std::printf("%d error in compile %s\n", errorCount, tokenizer_.innermost().name().c_str());
}

void Parser::error(Message message, int number, const char* text, int line) {
    if (abandoned_) return;
    const Tokenizer& inner = tokenizer_.innermost();
    if (line < 0) line = inner.line();
    if (int(message) < 10) {
        ++errorCount;
        std::printf("error %s %d,%d: ", inner.name().c_str(), line, inner.column());
    } else {
        std::printf("warning %s %d,%d: ", inner.name().c_str(), line, inner.column());
    }
    switch (message) {
    case Message::MissingAfter:
        std::printf("There is no %c after %s\n", number, text);
        break;
    case Message::MissingCondition:
        std::printf("There is no %s-statement condition\n", text);
        break;
    case Message::MissingLabel:
        std::printf("There is no label after goto\n");
        break;
    case Message::MissingIdentifier:
        std::printf("There is no identifier after %s\n", text);
        break;
    case Message::NotTerm:
        std::printf("not term : %c\n", number);
        break;
    case Message::NestedTooDeep:
        std::printf("nested more than %d deep\n", maxNesting);
        break;
    case Message::MissingTernaryColon:
        std::printf("There is no : on ternary operation\n");
        break;
    case Message::MissingExpressionEnd:
        std::printf("There is no %c at expression end\n", number);
        break;
    case Message::AlreadyExists:  // "exsit" as the game prints it
        std::printf("'%s' is already exsit\n", text);
        break;
    case Message::BlockNotClosed:
        std::printf("block not closed from %d\n", number);
        break;
    }
}

int Parser::peek() {
    if (tokenizer_.pushback < 0) tokenizer_.pushback = tokenizer_.scan();
    return tokenizer_.pushback;
}

bool Parser::peekWord(const char* word) { return peek() == Tokenizer::Identifier && tokenizer_.stringValue == word; }

variable::string Parser::takeName() {
    variable::string name = tokenizer_.stringValue;
    consume();
    return name;
}

// Past the limit the rest of the text is dropped, so that unwinding the
// routines already entered reports nothing more.
bool Parser::enter() {
    if (abandoned_) return false;
    if (depth_ >= maxNesting) {
        error(Message::NestedTooDeep, 0);
        abandoned_ = true;
        while (tokenizer_.get() != Tokenizer::End) {}
        tokenizer_.pushback = Tokenizer::End;
        return false;
    }
    ++depth_;
    return true;
}

void Parser::parseStatement(const variable& definitions, const variable& code) {
    if (!enter()) return;
    int kind = peek();
    if (kind == ';') {
        consume();
    } else if (kind == '{') {
        consume();
        variable block;
        parseBlock(definitions, block);
        if (emit::hasCode(block)) emit::add(code, new V::SCOPE(block.value()->getCode()));
    } else if (kind != Tokenizer::Identifier || peekWord("global") || peekWord("static") || peekWord("local") ||
               peekWord("yield")) {
        emit::add(code, new V::POP);
        parseExpression(code, ';');
    } else if (peekWord("if")) {
        consume();
        parseIf(definitions, code);
    } else if (peekWord("while")) {
        consume();
        parseWhile(definitions, code);
    } else if (peekWord("for")) {
        consume();
        parseFor(definitions, code);
    } else if (peekWord("return")) {
        consume();
        if (peek() == ';') {
            emit::add(code, new V::RETURN);  // the ';' stays, an empty statement
        } else {
            emit::add(code, new V::POP);
            parseExpression(code, ';');
            emit::add(code, new V::RETURN);
        }
    } else if (peekWord("continue")) {
        consume();
        parseJumpStatement(code, new V::CONTINUE, "continue");
    } else if (peekWord("break")) {
        consume();
        parseJumpStatement(code, new V::BREAK, "break");
    } else if (peekWord("goto")) {
        consume();
        parseGoto(code);
    } else {
        parseNamedStatement(definitions, code);
    }
    leave();
}

// After '{': statements up to the closing brace. The last statement needs
// no ';'.
void Parser::parseBlock(const variable& definitions, const variable& code) {
    int startLine = tokenizer_.line();
    for (;;) {
        int kind = peek();
        if (kind == '}') {
            consume();
            return;
        }
        if (kind == Tokenizer::End) {
            error(Message::BlockNotClosed, startLine);
            return;
        }
        parseStatement(definitions, code);
    }
}

// The body of if, while and for: a brace block compiled straight into the
// code (it opens no scope of its own), or one statement.
void Parser::parseBody(const variable& definitions, const variable& code) {
    if (peek() == '{') {
        consume();
        if (!enter()) return;
        parseBlock(definitions, code);
        leave();
    } else {
        parseStatement(definitions, code);
    }
}

void Parser::parseJumpStatement(const variable& code, OpCode* opcode, const char* word) {
    emit::add(code, opcode);
    if (peek() == ';') {
        consume();
    } else {
        error(Message::MissingAfter, ';', word);
    }
}

void Parser::parseGoto(const variable& code) {
    if (peek() != Tokenizer::Identifier) {
        error(Message::MissingLabel, 0);
        return;
    }
    parseJumpStatement(code, new V::GOTO(takeName()), "goto");
}

// A statement that starts with a name: a label, an object or function
// definition, a call, or an expression whose first operand is that name.
void Parser::parseNamedStatement(const variable& definitions, const variable& code) {
    int nameLine = tokenizer_.line();
    variable::string name = takeName();
    int kind = peek();
    if (kind == ':') {
        consume();
        code.value()->addLabel(name);
        return;
    }
    if (kind == '{') {
        consume();
        if (definitions.value()->hasMember(name)) error(Message::AlreadyExists, 0, name.c_str(), nameLine);
        variable member = variable::shared(definitions.value()->member(name));
        parseBlock(member, member);
        return;
    }
    if (kind == '(') {
        consume();
        variable arguments;
        if (peek() == ')') {
            consume();
            emit::add(arguments, new V::PUSH_NULL);
        } else {
            parseExpression(arguments, ')');
        }
        kind = peek();
        if (kind == '{' || kind == Tokenizer::Identifier) {
            parseDefinition(definitions, name, nameLine, arguments);
            return;
        }
        emit::add(code, new V::POP);
        emit::add(code, new V::VARIABLE(name));
        emit::move(code, arguments);
        emit::add(code, new V::CALL);
    } else {
        emit::add(code, new V::POP);
        emit::add(code, new V::VARIABLE(name));
    }
    parseExpressionRest(code, ';');
}

// name(parameters) followed by a block or by one statement: the function's
// code starts with the parameter pattern, which ARGUMENT fills from the call.
// A second definition of the name replaces the first one's code.
void Parser::parseDefinition(const variable& definitions, const variable::string& name, int nameLine,
                             const variable& parameters) {
    if (definitions.value()->hasMember(name)) error(Message::AlreadyExists, 0, name.c_str(), nameLine);
    variable member = variable::shared(definitions.value()->member(name));
    substituteInto(member.cell(), parameters.cell());
    emit::add(member, new V::ARGUMENT);
    if (peek() == '{') {
        consume();
        parseBlock(member, member);
    } else {
        parseStatement(member, member);
    }
}

// After a leading name (and its call) has been compiled: postfix operators,
// a declaration of an instance of it, and the rest of the expression.
void Parser::parseExpressionRest(const variable& code, int terminator) {
    parsePostfix(code);
    if (peek() == Tokenizer::Identifier) emitInstanceDeclaration(code);
    parseAssignment(code, true);
    expectTerminator(terminator);
}

void Parser::parseIf(const variable& definitions, const variable& code) {
    variable body;
    if (peek() == '(') {
        consume();
        parseExpression(body, ')');
    } else {
        error(Message::MissingAfter, '(', "if");
    }
    OpCode* skipThen = nullptr;
    int thenStart = 0;
    if (emit::count(body) > 0) {
        skipThen = emit::jump<V::JRF>(body);
        thenStart = emit::count(body);
    } else {
        error(Message::MissingCondition, 0, "if");
    }
    parseBody(definitions, body);
    if (peekWord("else")) {
        consume();
        if (skipThen) skipThen->SetJump(emit::count(body) - thenStart + 1);
        OpCode* skipElse = emit::jump<V::JR>(body);
        int elseStart = emit::count(body);
        parseBody(definitions, body);
        skipElse->SetJump(emit::count(body) - elseStart);
    } else if (skipThen) {
        skipThen->SetJump(emit::count(body) - thenStart);
    }
    emit::move(code, body);
}

// The loop's own code: condition, JF out, body, JMP back to the condition,
// then the optional else part, which runs when the condition turns false but
// not after a break.
void Parser::parseWhile(const variable& definitions, const variable& code) {
    variable loop;
    if (peek() == '(') {
        consume();
        parseExpression(loop, ')');
    } else {
        error(Message::MissingAfter, '(', "while");
    }
    OpCode* exit = nullptr;
    if (emit::count(loop) > 0) {
        exit = emit::jump<V::JF>(loop);
    } else {
        error(Message::MissingCondition, 0, "while");
    }
    parseBody(definitions, loop);
    emit::jump<V::JMP>(loop, 0);
    if (exit) exit->SetJump(emit::count(loop));
    if (peekWord("else")) {
        consume();
        parseBody(definitions, loop);
    }
    if (emit::hasCode(loop)) emit::add(code, new V::LOOP(loop.value()->getCode(), 0));
}

// The initialiser runs inside the loop's scope; continue resumes at the step.
void Parser::parseFor(const variable& definitions, const variable& code) {
    variable loop;
    variable step;
    OpCode* exit = nullptr;
    int conditionStart = 0;
    if (peek() == '(') {
        consume();
        if (peek() == ';') {
            consume();
        } else {
            emit::add(loop, new V::POP);
            parseExpression(loop, ';');
        }
        conditionStart = emit::count(loop);
        if (peek() == ';') {
            consume();
        } else {
            parseExpression(loop, ';');
            if (emit::count(loop) > conditionStart) exit = emit::jump<V::JF>(loop);
        }
        if (peek() == ')') {
            consume();
        } else {
            parseExpression(step, ')');
        }
    } else {
        error(Message::MissingAfter, '(', "for");
    }
    parseBody(definitions, loop);
    int restart = emit::count(loop);
    if (emit::count(step) > 0) {
        emit::add(loop, new V::POP);
        emit::move(loop, step);
    }
    emit::jump<V::JMP>(loop, conditionStart);
    if (exit) exit->SetJump(emit::count(loop));
    if (peekWord("else")) {
        consume();
        parseBody(definitions, loop);
    }
    emit::add(code, new V::LOOP(loop.value()->getCode(), restart));
}

}  // namespace PSL
