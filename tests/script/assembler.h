#pragma once
// A small assembler for machine tests: code written as text, one instruction
// after another, instead of hand-built instruction objects.
//
//   PUSH_INT 5   PUSH_HEX 0xFF   PUSH_FLOAT 1.5   PUSH_STRING "text"
//   VARIABLE x   JRF 3           SCOPE { ... }    LOOP 2 { ... }
//   PUSH_CODE { ... }            name:  (a goto label at this point)
//
// Instructions may be separated by blanks, new lines or ';'.

#include <string>

#include "script/values/variable.h"

namespace PSL::testing {

// A function object whose code is the text, added the way the compiler adds
// instructions (dropping unary plus, folding constants, `x++;` to PINC).
variable assemble(const std::string& text);
// The same, but every instruction is appended as written.
variable assembleRaw(const std::string& text);

// "NAME operand; NAME ..." with nested codes in braces and labels as "name:".
std::string listing(const variable& function);

// Stores the value itself as the object's member (a handle assignment to
// obj["name"] would only rebind the temporary handle).
void setMember(const variable& object, const char* name, const variable& value);

// Calls the function with the argument on a fresh machine, as native code
// does, and returns the result.
variable callFunction(const variable& function, const variable& argument = variable());

}  // namespace PSL::testing
