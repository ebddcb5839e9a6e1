#pragma once
// A scratch game folder over the demo data the build writes: data/ is a link
// to build/demo/data, so saves, settings and screenshots land in the scratch
// folder and the build's own working folder stays as it is. The folder is the
// working folder while the bench runs and is removed at exit.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "tests/support/build_paths.h"

namespace gamebench {

// Main-thread CPU time in milliseconds.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Wall-clock time in milliseconds.
inline double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

class DemoFolder {
public:
    DemoFolder() {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(testsupport::demoDir()) / "data";
        if (!fs::is_directory(data)) {
            std::fprintf(stderr, "no demo data at %s: build the demo_data target first\n", data.c_str());
            std::exit(1);
        }
        std::string pattern = (fs::temp_directory_path() / "zorel-game-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = pattern;
        fs::create_directory_symlink(data, root / "data");
        fs::current_path(root);
    }
    ~DemoFolder() {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(root, ignored);
    }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    std::filesystem::path root;
};

}  // namespace gamebench
