#include "script/vm.h"

#include <cstdio>

#include "script/values/base.h"

namespace PSL {

PSLVM::PSLVM() : PSLVM(globalObject()) {}

PSLVM::PSLVM(const variable& globalHandle) : global(globalHandle) {}

PSLVM::~PSLVM() {
  if (stack.length != 0) {
    char count[16];
    std::snprintf(count, sizeof count, "%u", stack.length);
    report(0, count);
  }
}

variable PSLVM::pop() {
  if (stack.length == 0) {
    report(2, nullptr);
    return variable();
  }
  variable& slot = stack[--stack.length];
  variable result = slot;
  slot = emptyValue();
  return result;
}

variable& PSLVM::top() {
  if (stack.length == 0) {
    report(2, nullptr);
    push(variable());
  }
  return stack[stack.length - 1];
}

void PSLVM::report(int kind, const char* text) {
  static const char* const lines[] = {
      "runtime warning : %s stack remained when deleting env\n",
      "runtime warning : undeclared identidier %s\n",
      "runtime error : pop empty stack\n",
      "runtime warning : declared identidier %s already exist, over write\n",
      "runtime warning : undefined member name %s\n",
  };
  if (kind < 0 || kind > 4 || !((0x17 >> kind) & 1)) return;
  std::printf("%s : ", "");
  std::printf(lines[kind], text ? text : "");
}

}  // namespace PSL
