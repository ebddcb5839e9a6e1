/*
 * Turns instruction text into function objects and turns code back into the same notation, so
 * tests can state expected code as a string. Assembling is a recursive descent: a word names an
 * instruction, the instruction's operand family decides what is read next, and a braced operand
 * runs the same filling loop again on the same text position. Listing walks the finished code the
 * same way, recursing into nested bodies. The raw flag decides whether instructions pass through
 * addOpCode or go straight into the code.
 */
#include "tests/script/assembler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "script/code.h"
#include "script/ops/opcode.h"
#include "script/values/object.h"
#include "script/vm.h"

namespace PSL::testing {

namespace {

using OpCode = variable::Variable::OpCode;

class Assembler {
public:
    Assembler(const std::string& text, bool raw) : text_(text), raw_(raw) {}

    // Fills `function` until the end of the text or a closing brace.
    void fill(const variable& function) {
        // Nested calls share pos_, so the call that meets "}" consumes it and its caller carries
        // on right after it. An unknown word ends just the innermost call: in "SCOPE { FOO POP }"
        // the outer code goes on at POP, so one bad word can cause further mismatches.
        for (;;) {
            std::string word = next();
            if (word.empty() || word == "}") return;
            if (word.back() == ':') {
                function.value()->addLabel(variable::string::initHeader(word.substr(0, word.size() - 1).c_str()));
                continue;
            }
            OpCode* opcode = build(word);
            if (!opcode) {
                ADD_FAILURE() << "unknown instruction " << word;
                return;
            }
            if (raw_) {
                rawAppend(function, opcode);
            } else {
                function.value()->addOpCode(opcode);
            }
        }
    }

private:
    static void rawAppend(const variable& function, OpCode* opcode) {
        auto* object = static_cast<variable::Variable::vObject*>(function.value());
        // The code object is created with the first instruction; a function without one can have
        // null code, which nestedCode and listing check for.
        if (!object->code) object->code = new Code;
        object->code->append(opcode);
    }

    std::string next() {
        while (pos_ < text_.size() && (std::isspace(uint8_t(text_[pos_])) || text_[pos_] == ';')) ++pos_;
        if (pos_ >= text_.size()) return "";
        // A text keeps its quotes as part of the word and ends at the next quote; there are no
        // escapes.
        if (text_[pos_] == '"') {
            size_t end = text_.find('"', pos_ + 1);
            std::string word = text_.substr(pos_, end - pos_ + 1);
            pos_ = end + 1;
            return word;
        }
        if (text_[pos_] == '{' || text_[pos_] == '}') return text_.substr(pos_++, 1);
        // A colon does not end a word, so a label needs a blank or ';' after it: "top:POP" would
        // be looked up as one instruction name.
        size_t start = pos_;
        while (pos_ < text_.size() && !std::strchr(" \t\n;{}", text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    variable::string nameOperand() { return variable::string::initHeader(next().c_str()); }
    // Base 0 accepts "-3" and "0x10", and reads a leading zero as octal, so "010" is 8.
    int intOperand() { return int(std::strtol(next().c_str(), nullptr, 0)); }

    Code* nestedCode() {
        EXPECT_EQ(next(), "{");
        variable holder;
        fill(holder);
        Code* code = holder.value()->getCode();
        if (!code) return new Code;
        // The holder dies on return, so the code needs a reference of its own. Both paths leave
        // the caller one reference to release.
        code->retain();
        return code;
    }

    // Each table entry becomes one name comparison. The null pointer is never dereferenced; its
    // type alone picks the make overload that reads the operands, so a new operand family needs a
    // new overload.
    OpCode* build(const std::string& word) {
#define PSL_BUILD_OPCODE(name, byte, kind, family) \
    if (word == #name) return make<variable::Variable::name>(static_cast<ops::family*>(nullptr));
        PSL_OPCODES(PSL_BUILD_OPCODE)
#undef PSL_BUILD_OPCODE
        return nullptr;
    }

    template <class T>
    OpCode* make(ops::Plain*) {
        return new T;
    }
    template <class T>
    OpCode* make(ops::Name*) {
        return new T(nameOperand());
    }
    template <class T>
    OpCode* make(ops::Number*) {
        return new T(intOperand());
    }
    template <class T>
    OpCode* make(ops::Jump*) {
        return new T(intOperand());
    }
    template <class T>
    OpCode* make(ops::Block*) {
        Code* code = nestedCode();
        OpCode* opcode = new T(code);
        code->release();
        return opcode;
    }
    template <class T>
    OpCode* make(ops::Loop*) {
        // Read in its own statement because the restart precedes the braces in the text, while C++
        // leaves the evaluation order of constructor arguments open.
        int restart = intOperand();
        Code* code = nestedCode();
        OpCode* opcode = new T(code, restart);
        code->release();
        return opcode;
    }
    template <class T>
    OpCode* make(ops::Function*) {
        EXPECT_EQ(next(), "{");
        variable function;
        fill(function);
        return new T(function);
    }
    template <class T>
    OpCode* make(ops::Constant*) {
        std::string word = next();
        if constexpr (std::is_same_v<T, variable::Variable::PUSH_STRING>) {
            // Drops the two quotes: "text" with quotes has 6 characters, so 4 are kept from index
            // 1.
            return new T(variable(variable::string::initHeader(word.substr(1, word.size() - 2).c_str())));
        } else if constexpr (std::is_same_v<T, variable::Variable::PUSH_FLOAT>) {
            return new T(variable(std::strtod(word.c_str(), nullptr)));
        } else if constexpr (std::is_same_v<T, variable::Variable::PUSH_HEX>) {
            // Unsigned parsing matters where long has 32 bits: strtol would clamp 0xFFFFFFFF to
            // 0x7FFFFFFF.
            return new T(variable(unsigned(std::strtoul(word.c_str(), nullptr, 0))));
        } else {
            return new T(variable(int(std::strtol(word.c_str(), nullptr, 0))));
        }
    }

    std::string text_;
    size_t pos_ = 0;
    bool raw_;
};

std::string valueText(const variable& value) {
    variable::string out;
    value.value()->toString(out);
    std::string text = out.absent() ? "" : std::string(out.data(), out.length());
    // Quotes keep the text "5" distinguishable from the number 5 in a listing.
    return value.type() == TypeCode::String ? "\"" + text + "\"" : text;
}

std::string codeListing(Code* code) {
    // Several labels may share a position, hence a multimap.
    std::multimap<int, std::string> labels;
    code->labels.forEach([&](const MemberTable::Entry& entry) {
        labels.emplace(entry.value.value()->toInt(), std::string(entry.key.data(), entry.key.length()) + ":");
    });
    std::string out;
    auto add = [&out](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    // Runs one step past the last instruction so that a label at the end is listed: "RETURN;
    // there:" has one instruction and its label at position 1. The break then keeps at() within
    // range.
    for (int i = 0; i <= code->count(); ++i) {
        for (auto [at, end] = labels.equal_range(i); at != end; ++at) add(at->second);
        if (i == code->count()) break;
        OpCode* opcode = code->at(i);
        std::string line = ops::opcodeName(opcode->Byte());
        if (auto* constant = dynamic_cast<ops::Constant*>(opcode)) line += " " + valueText(constant->constant());
        if (auto* name = dynamic_cast<ops::Name*>(opcode)) line += " " + std::string(name->name().c_str());
        if (auto* number = dynamic_cast<ops::Number*>(opcode)) line += " " + std::to_string(number->operand());
        // The restart is added before the body, matching the order the assembler reads. An empty
        // body gives "{  }" with two blanks.
        if (auto* loop = dynamic_cast<ops::Loop*>(opcode)) line += " " + std::to_string(loop->restart());
        if (auto* block = dynamic_cast<ops::Block*>(opcode)) line += " { " + codeListing(block->body()) + " }";
        if (auto* function = dynamic_cast<ops::Function*>(opcode)) line += " { " + listing(function->function()) + " }";
        add(line);
    }
    return out;
}

}  // namespace

variable assemble(const std::string& text) {
    variable function;
    Assembler(text, false).fill(function);
    return function;
}

variable assembleRaw(const std::string& text) {
    variable function;
    Assembler(text, true).fill(function);
    return function;
}

std::string listing(const variable& function) {
    Code* code = function.value()->getCode();
    return code ? codeListing(code) : "";
}

void setMember(const variable& object, const char* name, const variable& value) {
    object.value()->setMember(variable::string(name), value.cell());
}

variable callFunction(const variable& function, const variable& argument) {
    // The machine is new for each call, but the function object is the caller's own, so whatever a
    // run changes in it is still there at the next call.
    PSLVM machine;
    variable result;
    function.value()->invoke(result, machine, argument, function.cell());
    return result;
}

}  // namespace PSL::testing
