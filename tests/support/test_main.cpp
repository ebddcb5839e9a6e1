// The main of every test program: tests run headless, whoever starts them
// (CTest, the scripts, or a developer running one program by hand).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // an existing setting wins
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);  // llvmpipe threads
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
