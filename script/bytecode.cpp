#include "script/bytecode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "script/code.h"
#include "script/ops/opcode.h"
#include "script/values/base.h"

namespace PSL {

namespace {

using OpCode = variable::Variable::OpCode;
using V = variable::Variable;

constexpr unsigned char scopeAlias = 28;  // read as SCOPE, written by nothing

// The compiler nests at most a few hundred levels; anything far deeper is
// damaged input and would only exhaust the stack.
constexpr int maxNesting = 1024;

enum class Damage { None, CutOff, TooDeep };

class Reader {
public:
    Reader(const unsigned char*& cursor, const unsigned char* end) : cursor_(cursor), start_(cursor), end_(end) {}

    // Elements into the target until the FF ending its code; false when the
    // input ended (or broke) first.
    bool code(const variable& target, int depth) {
        if (depth > maxNesting) return fail(Damage::TooDeep);
        while (cursor_ < end_ && damage_ == Damage::None) {
            if (node(target, depth)) return true;
        }
        if (damage_ == Damage::None) fail(Damage::CutOff);
        return false;
    }

    // One element; true when it was the ending FF.
    bool node(const variable& target, int depth) {
        if (cursor_ >= end_) return false;
        unsigned char byte = *cursor_++;
        switch (byte) {
        case codeEnd:
            return true;
        case objectStart:
            memberObject(target, depth);
            return false;
        case labelBlock:
            labels(target);
            return false;
        default:
            if (OpCode* opcode = this->opcode(byte, depth)) target.value()->addOpCode(opcode);
            return false;
        }
    }

    // One line with the script diagnostics, for the outermost call only.
    void report() const {
        if (damage_ == Damage::CutOff) {
            std::printf("byte code : input ends inside an element at byte %td\n", cursor_ - start_);
        } else if (damage_ == Damage::TooDeep) {
            std::printf("byte code : nested more than %d deep at byte %td\n", maxNesting, cursor_ - start_);
        }
    }

private:
    bool fail(Damage damage) {
        if (damage_ == Damage::None) damage_ = damage;
        if (damage == Damage::CutOff) cursor_ = end_;
        return false;
    }

    // ---- operands; each fails, leaving the cursor at the end, when cut off

    bool int32(int32_t& value) {
        uint32_t bits;
        if (!uint32(bits)) return false;
        value = int32_t(bits);
        return true;
    }

    bool uint32(uint32_t& value) {
        if (end_ - cursor_ < 4) return fail(Damage::CutOff);
        value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(cursor_[i]) << (8 * i);
        cursor_ += 4;
        return true;
    }

    bool float64(double& value) {
        if (end_ - cursor_ < 8) return fail(Damage::CutOff);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(cursor_[i]) << (8 * i);
        std::memcpy(&value, &bits, sizeof value);
        cursor_ += 8;
        return true;
    }

    // The bytes up to the NUL; the NUL alone is the absent string.
    bool text(variable::string& value) {
        const void* nul = std::memchr(cursor_, 0, size_t(end_ - cursor_));
        if (!nul) return fail(Damage::CutOff);
        auto length = unsigned(static_cast<const unsigned char*>(nul) - cursor_);
        value = variable::string(reinterpret_cast<const char*>(cursor_), length);
        cursor_ += length + 1;
        return true;
    }

    // ---- elements

    // The target's member of that name (the target itself for a value without
    // members) receives the object's members and code.
    void memberObject(const variable& target, int depth) {
        variable::string name;
        if (!text(name)) return;
        Cell* member = target.value()->member(name);
        code(member ? variable::shared(member) : target, depth + 1);
    }

    // Labels name positions in the target's code; without code there is
    // nothing for them to name and they are dropped.
    void labels(const variable& target) {
        for (;;) {
            if (cursor_ >= end_) {
                fail(Damage::CutOff);
                return;
            }
            if (*cursor_ == codeEnd) {
                ++cursor_;
                return;
            }
            int32_t position;
            variable::string name;
            if (!int32(position) || !text(name)) return;
            if (Code* code = target.value()->getCode()) code->labels.set(name, variable(int(position)));
        }
    }

    // A nested code read into a new object; its Code with one reference for
    // the caller, or null when the input broke inside it.
    Code* nestedCode(int depth) {
        variable holder;
        if (!code(holder, depth + 1)) return nullptr;
        Code* body = holder.value()->getCode();
        if (!body) return new Code;
        body->retain();
        return body;
    }

    OpCode* opcode(unsigned char byte, int depth) {
        if (byte == scopeAlias) byte = 27;
        switch (byte) {
#define PSL_READ_OPCODE(name, opByte, kind, family) \
    case opByte:                                    \
        return make<V::name>(static_cast<ops::family*>(nullptr), depth);
            PSL_OPCODES(PSL_READ_OPCODE)
#undef PSL_READ_OPCODE
        default:
            return nullptr;  // a byte that names nothing is skipped
        }
    }

    template <class T>
    OpCode* make(ops::Plain*, int) {
        return new T;
    }

    template <class T>
    OpCode* make(ops::Name*, int) {
        variable::string name;
        return text(name) ? new T(name) : nullptr;
    }

    template <class T>
    OpCode* make(ops::Number*, int) {
        int32_t operand;
        return int32(operand) ? new T(int(operand)) : nullptr;
    }

    template <class T>
    OpCode* make(ops::Jump*, int) {
        int32_t operand;
        return int32(operand) ? new T(int(operand)) : nullptr;
    }

    template <class T>
    OpCode* make(ops::Constant*, int) {
        if constexpr (std::is_same_v<T, V::PUSH_STRING>) {
            variable::string value;
            return text(value) ? new T(variable(value)) : nullptr;
        } else if constexpr (std::is_same_v<T, V::PUSH_FLOAT>) {
            double value;
            return float64(value) ? new T(variable(value)) : nullptr;
        } else if constexpr (std::is_same_v<T, V::PUSH_HEX>) {
            uint32_t value;
            return uint32(value) ? new T(variable(unsigned(value))) : nullptr;
        } else {
            int32_t value;
            return int32(value) ? new T(variable(int(value))) : nullptr;
        }
    }

    // A function literal: an object under the empty name, F1 00 first.
    template <class T>
    OpCode* make(ops::Function*, int depth) {
        if (end_ - cursor_ < 2) {
            fail(Damage::CutOff);
            return nullptr;
        }
        cursor_ += 2;
        variable function;
        return code(function, depth + 1) ? new T(function) : nullptr;
    }

    template <class T>
    OpCode* make(ops::Block*, int depth) {
        Code* body = nestedCode(depth);
        if (!body) return nullptr;
        OpCode* opcode = new T(body);
        body->release();
        return opcode;
    }

    template <class T>
    OpCode* make(ops::Loop*, int depth) {
        int32_t restart;
        if (!int32(restart)) return nullptr;
        Code* body = nestedCode(depth);
        if (!body) return nullptr;
        OpCode* opcode = new T(body, int(restart));
        body->release();
        return opcode;
    }

    const unsigned char*& cursor_;
    const unsigned char* start_;
    const unsigned char* end_;
    Damage damage_ = Damage::None;
};

}  // namespace

void readByteCode(const unsigned char*& cursor, const unsigned char* end, variable& target) {
    Reader reader(cursor, end);
    if (!reader.code(target, 0)) reader.report();
}

bool readByteCodeNode(const unsigned char*& cursor, const unsigned char* end, variable& target) {
    Reader reader(cursor, end);
    bool ending = reader.node(target, 0);
    reader.report();
    return ending;
}

}  // namespace PSL
