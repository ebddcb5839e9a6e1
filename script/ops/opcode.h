#pragma once
// The instruction interface. Every instruction of the machine is a small
// pooled object of a class derived from OpCode (the list is in
// opcode_list.h); a compiled function's Code owns its instructions.

#include "script/values/pool.h"

namespace PSL {

class variable::Variable::OpCode : public Pooled {
 public:
  OpCode() = default;
  OpCode(const OpCode&) = delete;
  OpCode& operator=(const OpCode&) = delete;
  virtual ~OpCode() = default;

  // Performs the instruction; the result tells the run loop what happened
  // (0: go on in the same scope, 7: yield, anything else: the current scope
  // may have changed).
  virtual int Exec(PSLVM& machine) = 0;
  virtual OpCode* Clone() = 0;
  virtual void SetJump(int) {}
  virtual int Kind() { return 0; }
  virtual void Write(CodeBuffer&) {}
};

}  // namespace PSL
