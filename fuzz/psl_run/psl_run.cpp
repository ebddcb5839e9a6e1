// Script source compiled and run the way the host loads a file, on a global
// object of its own (so nothing one input defines reaches the next) and with
// a bound on the steps it may take: a script that loops for ever is the
// script's business, not a fault of the machine.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "script/host.h"
#include "script/library/globals.h"
#include "script/scope.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/vm.h"

namespace {
constexpr long long stepsPerInput = 20000;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::PlatformOptions options;
    options.headless = true;
    platform::ConfigurePlatform(options);
    Zorel::psl::standardInput = false;  // input reads meet its end at once
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    PSL::Tokenizer::expansionBudget = 20000;  // see psl_compile
    PSL::PSLVM::stepsBounded = true;
    PSL::PSLVM::stepsLeft = stepsPerInput;
    {
        PSL::PSLVM machine{PSL::variable()};
        PSL::defineGlobals(machine);
        PSL::defineLibraries(machine);
        PSL::variable::string source(reinterpret_cast<const char*>(data), unsigned(size));
        if (machine.loadString(source, PSL::variable::string("loadString")) == 0 && machine.current) {
            machine.push(PSL::variable(0));
            machine.run();
            machine.pop();
        }
        // What the run left behind goes before the global object does.
        delete machine.current;
        machine.current = nullptr;
        while (machine.stack.length > 0) machine.pop();
        machine.global = PSL::variable(PSL::TypeCode::Nil);
    }
    PSL::PSLVM::stepsBounded = false;
    return 0;
}
