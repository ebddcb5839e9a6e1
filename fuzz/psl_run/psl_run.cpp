// Script source compiled and run the way the host loads a file, on a global
// object of its own (so nothing one input defines reaches the next) and with
// a bound on the steps it may take: a script that loops for ever is the
// script's business, not a fault of the machine.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fuzz/support/fuzz.h"
#include "platform/kit.h"
#include "script/gc.h"
#include "script/host.h"
#include "script/library/globals.h"
#include "script/tokenizer.h"
#include "script/values/base.h"
#include "script/values/string_value.h"
#include "script/vm.h"

namespace {

constexpr long long stepsPerInput = 20000;
// range stops at an object's element limit (about a million elements), which
// still takes a good part of a second under the sanitizers; a script calling
// it in a loop would make every such input a time-out. Here range makes at
// most this many elements and gives an empty object for longer sequences.
constexpr long long longestRange = 4096;

PSL::variable& builtInRange() {
    static PSL::variable range;
    return range;
}

long long intArgument(PSL::variable& argument, unsigned index) {
    PSL::Cell* cell = argument.value()->element(index);
    return cell ? cell->value->toInt() : 0;
}

PSL::variable shortRange(PSL::variable& argument) {
    long long count = 0;
    const int forms = argument.value()->length();
    if (forms == 1) {
        count = argument.value()->toInt();
    } else if (forms == 2) {
        count = intArgument(argument, 1) - intArgument(argument, 0);
    } else if (forms >= 3) {
        long long start = intArgument(argument, 0), end = intArgument(argument, 1), step = intArgument(argument, 2);
        if (step < 0) std::swap(start, end);
        count = step == 0 ? end - start : (end - start) / (step < 0 ? -step : step) + 1;
        if (count < 0) count = -count;
    }
    if (count > longestRange) return PSL::variable(PSL::TypeCode::Object);
    return PSL::callValue(builtInRange(), argument);
}

}  // namespace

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
    PSL::variable::Variable::vString::maxLength = PSL::variable::Variable::vString::boundedMaxLength;
    {
        PSL::PSLVM machine{PSL::variable()};
        PSL::defineGlobals(machine);
        PSL::defineLibraries(machine);
        builtInRange() = machine.global["range"].clone();
        machine.global["range"] = shortRange;
        PSL::variable::string source(reinterpret_cast<const char*>(data), unsigned(size));
        if (machine.loadString(source, PSL::variable::string("loadString")) == 0 && machine.current) {
            machine.push(PSL::variable(0));
            machine.run();
            machine.pop();
        }
        // What the run left behind (its scopes, its stack and the suspended
        // threads over this global object) goes before the global object does.
        machine.endRun();
        machine.global = PSL::variable(PSL::TypeCode::Nil);
        builtInRange() = PSL::variable();
    }
    // Values that hold each other (a closure over the scope that holds it)
    // stay until the collector runs, which the game leaves to its scripts;
    // here it runs after every input, so that nothing one input made is
    // still there when the next starts or the process ends.
    PSL::collectGarbage(PSL::Pool::instance().cells());
    PSL::PSLVM::stepsBounded = false;
    PSL::variable::Variable::vString::maxLength = PSL::variable::Variable::vString::ordinaryMaxLength;
    return 0;
}
