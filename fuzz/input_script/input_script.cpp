// Scripted keyboard and mouse input for runs driven from outside: the text is
// read, and a script that reads is applied to the frames it names. A script
// that does not read names its first bad line; one that reads only ever
// touches the keys and buttons there are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz.h"
#include "shell/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(Zorel::fuzz::textOf(data, size));
    Zorel::InputScript script;
    std::string error;
    if (!script.parse(text, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    Zorel::InputRecords input;
    for (int frame = 1; frame <= 64; ++frame) {
        input.prevKeyState = input.keyState;
        input.keyState = {};
        input.mouseWheel = 0;
        script.apply(frame, input);
    }
    return 0;
}
