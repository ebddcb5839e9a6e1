#pragma once
// Reading compiled code back. A function object written with `writeCode`
// (F1, its name, its function members, its code) is turned back into an
// equivalent function object, so that a script need not be compiled again.
//
// The bytes, little-endian throughout, with no header or length:
//   object   F1, name, member objects, code
//   code     opcodes, an optional label block, FF
//   labels   F0, then per label an int32 position and a name, then FF
//   opcode   its byte, then its operand: an int32 (PUSH_INT, LOCALINDEX,
//            SET_INDEX and the jumps), a uint32 (PUSH_HEX), a double
//            (PUSH_FLOAT), a text (PUSH_STRING and the name opcodes), a
//            nested object F1 00 ... (PUSH_CODE), a nested code (SCOPE, also
//            read from byte 28) or an int32 restart and a nested code (LOOP)
// Texts are their bytes and one NUL. Bytes that name no element are skipped.
//
// Damaged input never makes the reader look past `end`: an element cut off
// by the end, or nested deeper than the compiler ever nests, is dropped,
// reading stops there and one line is printed with the script diagnostics.

#include "script/values/variable.h"

namespace PSL {

// The marker bytes of the compiled form.
constexpr uint8_t labelBlock = 0xF0;
constexpr uint8_t objectStart = 0xF1;
constexpr uint8_t codeEnd = 0xFF;

// Reads elements into `target` (a function object being built, usually a new
// empty object) until the FF that ends its code, or until `end`. For a whole
// file, start after its leading F1 00. The cursor is left after the last byte
// read.
void readByteCode(const unsigned char*& cursor, const unsigned char* end, variable& target);

// Reads one element into `target`: a member object, a label block, an opcode
// appended to the target's code, or a skipped byte. True when it was the FF
// ending the target's code.
bool readByteCodeNode(const unsigned char*& cursor, const unsigned char* end, variable& target);

}  // namespace PSL
