// The operand families: what an instruction holds, how it is copied and how
// it is written in the compiled form.

#include <cstdint>
#include <unordered_set>

#include "script/ops/opcode.h"
#include "script/values/base.h"
#include "script/values/tuple.h"

namespace PSL::ops {

const char* opcodeName(int byte) {
    switch (byte) {
#define PSL_NAME_CASE(name, byte, ...) \
    case byte:                         \
        return #name;
        PSL_OPCODES(PSL_NAME_CASE)
#undef PSL_NAME_CASE
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- literals

namespace {
// Cells that are constants of push instructions. Kept for the life of the
// program (instructions may still be destroyed during exit).
std::unordered_set<Cell*>& literals() {
    static auto* cells = new std::unordered_set<Cell*>;
    return *cells;
}

// How many literal cells fall in each of a few thousand groups by address:
// most cells asked about are in a group without any, which tells at once
// that they are not literals.
constexpr std::size_t literalGroupCount = 4096;
uint32_t literalGroups[literalGroupCount] = {};
std::size_t literalGroup(Cell* cell) {
    return (reinterpret_cast<std::uintptr_t>(cell) / sizeof(Cell)) % literalGroupCount;
}
void addLiteral(Cell* cell) {
    if (literals().insert(cell).second) ++literalGroups[literalGroup(cell)];
}
void removeLiteral(Cell* cell) {
    if (literals().erase(cell) != 0) --literalGroups[literalGroup(cell)];
}
}  // namespace

bool isLiteral(Cell* cell) { return literalGroups[literalGroup(cell)] != 0 && literals().count(cell) != 0; }

Constant::Constant(const variable& value) : constant_(value.clone()) { addLiteral(constant_.cell()); }

Constant::Constant(const Constant& other) : OpCode(other), constant_(other.constant_.clone()) {
    addLiteral(constant_.cell());
}

Constant::~Constant() { removeLiteral(constant_.cell()); }

// The operand's form follows the instruction, not the value the cell holds
// now: a script can deep-assign (:=) another kind of value into a literal,
// and the bytes must still read back in step.
void Constant::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    switch (Byte()) {
    case variable::Variable::PUSH_FLOAT::opcodeByte:
        buffer.putDouble(constant_.value()->toDouble());
        break;
    case variable::Variable::PUSH_STRING::opcodeByte: {
        variable::string text;
        buffer.putText(constant_.value()->toString(text));
        break;
    }
    default:
        buffer.putInt(constant_.value()->toInt());
        break;
    }
}

// ---------------------------------------------------------------- the others

// A function literal: its compiled form under the empty name.
// A function without code (only damaged compiled code makes one) is written
// as an empty nested object, F1 00 FF, so that the bytes after it still read
// as they were written.
void Function::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    if (!function_.value()->getCode()) {
        buffer.put(0xF1);
        buffer.put(0);
        buffer.put(0xFF);
        return;
    }
    function_.value()->writeCode(variable::string(), buffer);
}

void Name::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    buffer.putText(name_);
}

void Number::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    buffer.putInt(operand_);
}

Block::Block(Code* code) : body_(code) { body_->retain(); }

Block::Block(const Block& other) : OpCode(other), body_(other.body_) { body_->retain(); }

Block::~Block() { body_->release(); }

void Block::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    body_->write(buffer);
}

void Loop::Write(CodeBuffer& buffer) {
    buffer.put(uint8_t(Byte()));
    buffer.putInt(restart_);
    body()->write(buffer);
}

}  // namespace PSL::ops

namespace PSL::ops {

bool mayBindReference(Cell* target) {
    switch (TypeCode(target->value->typeCode())) {
    case TypeCode::Pointer:
    case TypeCode::Tuple:
        return true;
    case TypeCode::Object:
        return target->value->length() != 0 || target->value->memberCount() != 0;
    default:
        return false;
    }
}

variable detachLiterals(const variable& value) {
    if (isLiteral(value.cell())) return value.clone();
    if (value.type() == TypeCode::Tuple) {
        auto* tuple = static_cast<variable::Variable::vRArray*>(value.value());
        for (unsigned i = 0; i < tuple->elements.length; ++i) {
            tuple->elements[i] = detachLiterals(tuple->elements[i]);
        }
    }
    return value;
}

}  // namespace PSL::ops
