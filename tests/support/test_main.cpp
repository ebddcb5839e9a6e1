// The main of every test program: tests run headless, whoever starts them
// (CTest, the scripts, or a developer running one program by hand).
//
// A run of one named test (how CTest starts each test in a process of its
// own, several at once) works in a folder of its own, each/<Suite.Name>/
// under the folder it was started in. Tests write their pictures and data
// files by relative names; two tests of one program running side by side
// would otherwise write and read the same files. The folder is kept as it
// is: a test started again from within (memory_limit.h) works beside its
// starting run, as both did before in the one shared folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool namesOneTest(const std::string& filter) {
    return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

bool isDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // an existing setting wins
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);  // llvmpipe threads
    // A death test's child starts where its parent's test stood and sets
    // itself up again there.
    const bool deathTestChild = isDeathTestChild(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const std::string filter = GTEST_FLAG_GET(filter);
    if (!deathTestChild && namesOneTest(filter)) {
        namespace fs = std::filesystem;
        const fs::path folder = fs::current_path() / "each" / filter;
        std::error_code error;
        fs::create_directories(folder, error);
        if (!error) fs::current_path(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot work in %s: %s\n", folder.c_str(), error.message().c_str());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
