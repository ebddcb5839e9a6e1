#include "script/code.h"

#include <cstdlib>
#include <cstring>

#include "script/bytecode.h"
#include "script/ops/opcode.h"
#include "script/values/base.h"
#include "script/vm.h"

namespace PSL {

using OpCode = variable::Variable::OpCode;

// ---------------------------------------------------------------- CodeBuffer

CodeBuffer::~CodeBuffer() { std::free(data); }

void CodeBuffer::put(uint8_t byte) {
    if (length >= capacity) {
        capacity = 2 * capacity + 1;
        data = static_cast<uint8_t*>(std::realloc(data, size_t(capacity)));
    }
    data[length++] = byte;
}

void CodeBuffer::append(const void* bytes, int n) {
    if (n <= 0) return;
    if (length + n > capacity) {
        capacity = 2 * capacity > length + n ? 2 * capacity : length + n;
        data = static_cast<uint8_t*>(std::realloc(data, size_t(capacity)));
    }
    std::memcpy(data + length, bytes, size_t(n));
    length += n;
}

void CodeBuffer::putInt(int32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    append(bytes, 4);
}

void CodeBuffer::putDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(bits >> (8 * i));
    append(bytes, 8);
}

// A text ends at its NUL in the compiled form, so bytes after a NUL inside
// the text cannot be carried; they are left out rather than read back as
// instructions.
void CodeBuffer::putText(const variable::string& text) {
    unsigned n = text.length();
    if (n != 0) {
        if (const void* nul = std::memchr(text.data(), 0, n)) n = unsigned(static_cast<const char*>(nul) - text.data());
    }
    append(text.data(), int(n));
    put(0);
}

// ---------------------------------------------------------------- Code

namespace {
// Only the pushes that own a constant can be folded. PUSH_NULL makes a new
// object on every run, so an operator on it is left to run.
bool isFoldable(OpCode* opcode) { return ops::holdsConstant(opcode->Byte()); }

// A copy that shares no text with the constant, as the constant itself
// shares none: some string operators treat shared text differently.
variable privateCopy(const variable& constant) {
    if (constant.type() != TypeCode::String) return constant.clone();
    variable::string text;
    constant.value()->toString(text);
    if (!text.absent()) text.reserve(text.length());
    return variable(text);
}

// Folding never makes a text longer than this. A longer one is left to be
// made when, and if, the code runs, under the run-time rules: loading a
// script must not build a text its code may never ask for.
constexpr unsigned long long maxFoldedText = 65536;

unsigned long long textLength(const variable& constant) {
    variable::string text;
    constant.value()->toString(text);
    return text.length();
}

// The most bytes the operator can make from these constants when the first
// one is a text (0 otherwise): only + and * make a text longer than it.
unsigned long long foldedTextLength(OpCode* opcode, const variable& left, const variable* right) {
    using V = variable::Variable;
    if (left.type() != TypeCode::String) return 0;
    unsigned long long length = textLength(left);
    if (!right) return length;
    switch (opcode->Byte()) {
    case V::ADD::opcodeByte:
    case V::SADD::opcodeByte:
        return length + textLength(*right);
    case V::MUL::opcodeByte:
    case V::SMUL::opcodeByte: {
        int count = right->value()->toInt();
        return count > 0 ? length * unsigned(count) : 0;
    }
    default:
        return length;
    }
}

// A push of exactly the folded value, of the value's own class.
OpCode* pushOf(const variable& value) {
    using V = variable::Variable;
    switch (value.type()) {
    case TypeCode::Int:
        return new V::PUSH_INT(value);
    case TypeCode::Hex:
        return new V::PUSH_HEX(value);
    case TypeCode::Float:
        return new V::PUSH_FLOAT(value);
    case TypeCode::String:
        return new V::PUSH_STRING(value);
    default:
        return nullptr;
    }
}
}  // namespace

Code::Code(const Code& other) : Pooled() {
    items.reserve(other.items.size());
    for (OpCode* opcode : other.items) items.push_back(opcode->Clone());
    runBytes = other.runBytes;
    other.labels.forEach([this](const MemberTable::Entry& entry) { labels.set(entry.key, entry.value); });
}

Code::~Code() {
    for (OpCode* opcode : items) delete opcode;
}

void Code::destroy() { delete this; }

void Code::append(OpCode* opcode) {
    items.push_back(opcode);
    runBytes.push_back(uint8_t(opcode->Byte()));
    runFormStale_ = true;
}

void Code::replaceLast(OpCode* opcode) {
    delete items.back();
    items.back() = opcode;
    runBytes.back() = uint8_t(opcode->Byte());
    runFormStale_ = true;
}

// The rules are taken in order; see the header for what they are for.
bool Code::add(OpCode* opcode) {
    OpKind kind = opcode->Kind();
    if (kind == OpKind::Plus) {
        delete opcode;
        return false;
    }
    int n = count();
    if (n == 0) return true;
    if (kind == OpKind::Pop) {
        OpKind lastKind = last()->Kind();
        if (lastKind == OpKind::Increment) replaceLast(new variable::Variable::PINC);
        if (lastKind == OpKind::Decrement) replaceLast(new variable::Variable::PDEC);
        return true;
    }
    // The value after a relative jump may be reached from elsewhere (the end of
    // an && expression), so it is never folded with what follows.
    if (kind == OpKind::Unary || kind == OpKind::Increment || kind == OpKind::Decrement) {
        bool constant = last()->Kind() == OpKind::Push && (n == 1 || at(n - 2)->Kind() != OpKind::RelativeJump);
        return !(constant && fold(opcode, 1));
    }
    if (kind == OpKind::Binary) {
        bool constants = n >= 2 && last()->Kind() == OpKind::Push && at(n - 2)->Kind() == OpKind::Push &&
                         (n == 2 || at(n - 3)->Kind() != OpKind::RelativeJump);
        return !(constants && fold(opcode, 2));
    }
    return true;
}

// Runs the operator on copies of the constants on a scratch machine and puts
// a push of the result in place of the constants; true when it did. The result keeps the class
// the operator gave it, exactly as when the code runs: a folded 1.5 == 1.5 is
// the int 1, not a float. Constants are copied so that an operator that
// changes its operand in place cannot reach the literals.
bool Code::fold(OpCode* opcode, int operands) {
    int n = count();
    for (int i = n - operands; i < n; ++i) {
        if (!isFoldable(at(i))) return false;
    }
    const variable& left = static_cast<ops::Constant*>(at(n - operands))->constant();
    const variable* right = operands == 2 ? &static_cast<ops::Constant*>(at(n - 1))->constant() : nullptr;
    if (foldedTextLength(opcode, left, right) > maxFoldedText) return false;
    variable result;
    {
        PSLVM scratch;
        for (int i = n - operands; i < n; ++i) {
            scratch.push(privateCopy(static_cast<ops::Constant*>(at(i))->constant()));
        }
        opcode->Exec(scratch);
        result = scratch.pop();
    }
    OpCode* push = pushOf(result);
    if (!push) return false;
    delete opcode;
    for (int i = 1; i < operands; ++i) {
        delete items.back();
        items.pop_back();
        runBytes.pop_back();
    }
    replaceLast(push);  // marks the run form stale
    return true;
}

void Code::merge(const Code& other) {
    if (!items.empty() && last()->Kind() == OpKind::Return) {
        delete items.back();
        items.pop_back();
        runBytes.pop_back();
    }
    runFormStale_ = true;
    int shift = count();
    Code* copy = new Code(other);
    items.insert(items.end(), copy->items.begin(), copy->items.end());
    runBytes.insert(runBytes.end(), copy->runBytes.begin(), copy->runBytes.end());
    copy->items.clear();
    other.labels.forEach([this, shift](const MemberTable::Entry& entry) {
        labels.set(entry.key, variable(entry.value.value()->toInt() + shift));
    });
    copy->release();
}

void Code::write(CodeBuffer& buffer) const {
    for (OpCode* opcode : items) opcode->Write(buffer);
    if (labels.entries() != 0) {
        buffer.put(labelBlock);
        labels.forEach([&buffer](const MemberTable::Entry& entry) {
            buffer.putInt(entry.value.value()->toInt());
            buffer.putText(entry.key);
        });
        buffer.put(codeEnd);
    }
    buffer.put(codeEnd);
}

void Code::addLabel(const variable::string& name) { labels.set(name, variable(count())); }

int Code::labelPosition(const variable::string& name) const {
    if (labels.entries() == 0) return -1;
    int slot = labels.find(name);
    return slot < 0 ? -1 : labels.slot(unsigned(slot))->value.value()->toInt();
}

variable::string Code::labelBefore(int position) const {
    variable::string name;
    int best = -1;
    labels.forEach([&](const MemberTable::Entry& entry) {
        int at = entry.value.value()->toInt();
        if (at <= position && at >= best) {
            best = at;
            name = entry.key;
        }
    });
    return name;
}

}  // namespace PSL
