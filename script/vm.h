#pragma once
// The script machine: a value stack over the shared global object. This file
// holds the stack and the runtime messages the values need; the scopes, the
// run loop and name lookup build on it.

#include "script/values/variable_array.h"

namespace PSL {

class PSLVM {
 public:
  PSLVM();  // over the shared global object
  explicit PSLVM(const variable& global);
  ~PSLVM();
  PSLVM(const PSLVM&) = delete;
  PSLVM& operator=(const PSLVM&) = delete;

  // Shares the cell; a full stack grows to 2 x capacity + 1 slots.
  void push(const variable& value) { push(value.cell()); }
  void push(Cell* cell) { stack.append(cell); }
  // The top value; its slot then holds the shared empty value. An empty
  // stack reports the error and gives a new empty object.
  variable pop();
  // The top slot; an empty stack reports the error and pushes an empty object.
  variable& top();

  // Runtime messages, printed to the standard output. Kinds: 0 stack left
  // at deletion, 1 undeclared identifier, 2 pop from an empty stack, 3
  // redeclaration (never printed), 4 undefined member name.
  void report(int kind, const char* text);

  variable global;
  VariableArray stack;
};

}  // namespace PSL
