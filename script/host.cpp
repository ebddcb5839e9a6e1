#include "script/host.h"

#include "script/values/base.h"

namespace Zorel {

PSL::variable psl::get(const Zorel::String& name) {
  PSL::variable::string key(name.data(), unsigned(name.size()));
  return PSL::variable::shared(vm.global.value()->member(key));
}

PSL::variable psl::newThread() { return get("thread")(); }

}  // namespace Zorel
