#pragma once
// The script host: the game's way into the one shared global object. This
// part reads globals and makes threads; loading script files builds on it.

#include "engine/string.h"
#include "script/values/variable.h"
#include "script/vm.h"

namespace Zorel {

class psl {
 public:
  psl() = default;
  virtual ~psl() = default;
  psl(const psl&) = delete;
  psl& operator=(const psl&) = delete;

  // The global of that name, shared; a name no script defined is added to
  // the global object holding an empty object.
  PSL::variable get(const Zorel::String& name);
  // A new, empty thread made by calling the global `thread`: substitute a
  // function into it (=) and resume it with the call operators.
  PSL::variable newThread();

  Zorel::String path;  // the file loaded last
  PSL::PSLVM vm;
};

}  // namespace Zorel
