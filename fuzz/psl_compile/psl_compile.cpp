// Script source text through the tokenizer, the preprocessor, the parser and
// code generation: the text is compiled and, when it compiles, written out
// in its compiled form. Includes are looked up in the empty scratch folder.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz.h"
#include "script/code.h"
#include "script/parser.h"
#include "script/tokenizer.h"
#include "script/values/base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    // Macro expansion past a smaller budget takes the same paths, sooner.
    PSL::Tokenizer::expansionBudget = 20000;
    PSL::variable::string source(reinterpret_cast<const char*>(data), unsigned(size));
    PSL::variable unit;
    PSL::Tokenizer tokenizer(source, PSL::variable::string("fuzz"), 1, nullptr);
    PSL::Parser parser(tokenizer);
    parser.compile(unit);
    if (parser.errorCount == 0) {
        PSL::CodeBuffer buffer;
        unit.value()->writeCode(PSL::variable::string(), buffer);
    }
    return 0;
}
