#include "script/host.h"

#include <clocale>
#include <cstdlib>
#include <vector>

#include "engine/file.h"
#include "platform/file.h"
#include "platform/os.h"
#include "script/library/globals.h"
#include "script/parser.h"
#include "script/tokenizer.h"
#include "script/values/base.h"

namespace PSL {

int PSLVM::loadString(const variable::string& source, const variable::string& name) {
  variable unit;
  {
    Tokenizer tokenizer(source, name, 1, nullptr);
    Parser parser(tokenizer);
    parser.compile(unit);
    if (parser.errorCount > 0) return 2;
  }
  assignInto(global.cell(), unit.cell());
  global.value()->call(*this, global.cell());
  return 0;
}

}  // namespace PSL

namespace Zorel {
namespace {

// Files this large used to overflow the loader's fixed buffer; they are read
// whole now, and the notice stays so that authors still hear about them.
constexpr int64_t largeScriptSize = 160000;

void setSwitches(bool async) {
  asyncLoadMirror = async;
  platform::SetAsyncLoading(async ? 1 : 0);
}

// The file's text up to its first NUL byte; empty (absent) when the file is
// missing or cannot be opened. A read error keeps what was read before it.
PSL::variable::string readSource(const Zorel::String& path) {
  int64_t size = platform::FileSizeByPath(path.c_str());
  int handle = platform::FileOpenRead(path.c_str(), 0);
  if (size >= largeScriptSize) {
    platform::ShowMessageBox("Size Error", "Error", platform::Buttons::RetryCancel);
  }
  if (handle == 0) {
    Zorel::String("Script file not found: " + path).logWarn();
    return PSL::variable::string();
  }
  std::vector<char> text;
  text.reserve(size > 0 && size < 0x7fffffff ? size_t(size) : 0);
  char chunk[65536];
  for (;;) {
    int64_t got = platform::FileReadBytes(chunk, int64_t(sizeof chunk), handle);
    if (got <= 0) break;
    text.insert(text.end(), chunk, chunk + got);
    if (text.size() >= 0x7fffffffu) break;  // the script string's limit
  }
  platform::FileCloseRead(handle);
  return PSL::variable::string(text.data(), unsigned(text.size()));
}

}  // namespace

bool psl::standardInput = false;

psl::psl() {
  PSL::defineGlobals(vm);
  PSL::defineLibraries(vm);
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

void psl::load(const Zorel::String& file) {
  path = file;
  setSwitches(false);
  for (;;) {
    PSL::variable::string source = readSource(path);
    if (vm.loadString(source, PSL::variable::string("loadString")) == 0) break;
    platform::Answer answer = platform::ShowMessageBox("PARSE_ERROR", "Error", platform::Buttons::RetryCancel);
    if (answer != platform::Answer::Retry) std::exit(-1);
  }
  setSwitches(true);
  vm.global.value()->setMember(PSL::variable::string("this"), PSL::variable(static_cast<void*>(&vm)).cell());
  if (vm.current) {
    vm.push(PSL::variable(0));
    vm.run();
    vm.pop();
  }
}

PSL::variable psl::get(const Zorel::String& name) {
  PSL::variable::string key(name.data(), unsigned(name.size()));
  return PSL::variable::shared(vm.global.value()->member(key));
}

PSL::variable psl::newThread() { return get("thread")(); }

}  // namespace Zorel
