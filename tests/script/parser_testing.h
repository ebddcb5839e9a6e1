#pragma once
// Compiling script text in tests, with everything the compiler prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "script/parser.h"
#include "script/values/base.h"

namespace PSL::testing {

struct Compiled {
    variable function;
    int errors = 0;
    std::string output;
};

inline Compiled compileText(const std::string& source) {
    Compiled compiled;
    ::testing::internal::CaptureStdout();
    {
        Tokenizer tokenizer(variable::string(source.c_str()), variable::string("test"), 1, nullptr);
        Parser parser(tokenizer);
        parser.compile(compiled.function);
        compiled.errors = parser.errorCount;
    }
    std::fflush(stdout);
    compiled.output = ::testing::internal::GetCapturedStdout();
    return compiled;
}

// The compiled unit's member of that name (a function or object defined by
// the text), or an empty object when the text defined none.
inline variable definedIn(const variable& unit, const char* name) {
    Cell* member = unit.value()->findMember(variable::string(name));
    return member ? variable::shared(member) : variable();
}

}  // namespace PSL::testing
