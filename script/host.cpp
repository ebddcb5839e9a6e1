#include "script/host.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "engine/file.h"
#include "platform/file.h"
#include "platform/os.h"
#include "script/bind.h"
#include "script/bytecode.h"
#include "script/library/globals.h"
#include "script/parser.h"
#include "script/scope.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/values/pointer.h"

namespace Zorel {
namespace {

// Files this large used to overflow the loader's fixed buffer; they are read
// whole now, and the notice stays so that authors still hear about them.
constexpr int64_t largeScriptSize = 160000;

void setSwitches(bool async) {
    loaderOptions().asyncLoadMirror = async;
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

// A compiled form joins the global object as a compiled text would; one that
// does not begin F1 00 is no script and is left alone.
void runCompiled(PSL::PSLVM& vm, const Zorel::Bytes& form) {
    if (form.size() < 2 || form[0] != PSL::objectStart || form[1] != 0x00) return;
    const unsigned char* cursor = form.data() + 2;
    PSL::variable unit;
    PSL::readByteCode(cursor, form.data() + form.size(), unit);
    vm.enterUnit(unit);
}

// Ends the program with status -1. Exit-time clean-up frees the global object
// only once no machine holds it, and this machine is never destroyed, so it
// lets go of everything first.
[[noreturn]] void endProgram(PSL::PSLVM& vm) {
    delete vm.current;
    vm.current = nullptr;
    while (vm.stack.length > 0) vm.pop();
    vm.global = PSL::variable(PSL::TypeCode::Nil);
    std::exit(-1);
}

}  // namespace

bool psl::standardInput = false;
std::unordered_map<Zorel::String, Zorel::Bytes, psl::PathHash> psl::cache;

void psl::destroyCache() { cache = {}; }

namespace {
// The name of the global that names the host's machine, made with the first
// host and kept until exit: the destructor, which nothing may leave, makes
// no new text.
const PSL::variable::string& thisName() {
    static const PSL::variable::string* text = PSL::Pool::instance().keepUntilExit(PSL::variable::string("this"));
    return *text;
}
}  // namespace

psl::psl() {
    thisName();
    PSL::defineGlobals(vm);
    PSL::defineLibraries(vm);
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

psl::~psl() {
    using vCPointer = PSL::variable::Variable::vCPointer;
    PSL::Cell* self = vm.global.value()->findMember(thisName());
    if (!self || self->value->typeCode() != int(PSL::TypeCode::CPointer)) return;
    auto* pointer = static_cast<vCPointer*>(self->value);
    if (pointer->pointer == &vm) pointer->pointer = nullptr;
}

void psl::load(const Zorel::String& file) {
    path = file;
    setSwitches(false);
    auto cached = cache.find(path);
    if (cached != cache.end()) {
        runCompiled(vm, cached->second);
    } else {
        while (vm.loadString(readSource(path), PSL::variable::string("loadString")) != 0) {
            // The compiler names every host script "loadString"; this line names the file.
            std::printf("compile error in %s\n", path.c_str());
            std::fflush(stdout);
            platform::Answer answer = platform::ShowMessageBox("PARSE_ERROR", "Error", platform::Buttons::RetryCancel);
            if (answer != platform::Answer::Retry) endProgram(vm);
        }
    }
    setSwitches(true);
    PSL::variable& global = vm.global;
    global.value()->setMember(thisName(), PSL::variable(static_cast<void*>(&vm)).cell());
    PSL::variable bind = PSL::variable::adopted(PSL::newCell(new PSL::BindNativeValue(bindNative, PSL::variable(""))));
    global.value()->setMember(PSL::variable::string("bind"), bind.cell());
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

void loadCommonScripts() {
    for (const char* file : {"data/psl/define.psl", "data/psl/common.psl"}) {
        psl host;
        host.load(file);
    }
}

}  // namespace Zorel
