// pslrun FILE [FILE...]: loads each script file in order, each with a host of
// its own (so every file runs with the built-in globals and libraries and all
// of them share the one global object). Script output goes to the standard
// output, and scripts may read the standard input.
//
// Exit status: 0 when every file loaded; 1 for a usage error or a file that
// is not there; 255 when a file does not compile (the loader's error box is
// answered Cancel, since nobody is there to fix the file and choose Retry).
#include <cstdio>

#include "platform/file.h"
#include "platform/kit.h"
#include "script/host.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pslrun FILE [FILE...]\n");
        return 1;
    }
    // Headless: message boxes go to stderr and a Retry/Cancel box answers
    // Cancel, with or without a display.
    platform::PlatformOptions options;
    options.headless = true;
    platform::ConfigurePlatform(options);
    Zorel::psl::standardInput = true;

    for (int i = 1; i < argc; ++i) {
        if (platform::FileSizeByPath(argv[i]) < 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "pslrun: cannot open %s\n", argv[i]);
            return 1;
        }
        Zorel::psl host;
        host.load(argv[i]);
    }
    std::fflush(stdout);
    return 0;
}
