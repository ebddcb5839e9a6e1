// Start-up of the game on the demo data, up to its first title frame, in
// main-thread CPU time: the program's start-up (configuration, database,
// kit, common scripts), load phase 1 (every scene object, the pictures it
// asks for, the sound tables), the wait for the loader thread, load phase 2
// and the first frame of the title. The 64 frames the loading scene waits by
// design are left out: the phases are called one after another, the way the
// loading scene calls them. Each run starts and shuts down the whole kit. The
// demo runs as a player gets it, without developer mode, so it logs nothing;
// standard output goes to /dev/null all the same.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/game/demo_folder.h"
#include "engine/log.h"
#include "game/game.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "platform/image.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"

namespace {

constexpr double targetMs = 500.0;
constexpr std::array<const char*, 5> stepNames = {"start-up", "load phase 1", "loader wait", "load phase 2",
                                                  "first title frame"};
using Steps = std::array<double, stepNames.size()>;

Steps startOnce(GameWiring& wiring) {
    Steps steps{};
    double begin = gamebench::threadCpuMs();
    auto lap = [&](size_t step) {
        const double now = gamebench::threadCpuMs();
        steps[step] = now - begin;
        begin = now;
    };
    CFrameWork framework;
    createGameEnv("window");
    Zorel::setLoopControl({});
    startUp(wiring.parts);
    lap(0);
    auto* game = static_cast<CGame*>(gameEnv->game);
    game->loadResources();
    lap(1);
    while (platform::GetPendingAsyncLoads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lap(2);
    game->finishLoading();
    lap(3);
    Zorel::runFrame();
    lap(4);
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    gamebench::DemoFolder folder;
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = false, .pace60 = false, .audio = platform::AudioBackend::Null});
    std::fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    std::vector<Steps> results;
    for (int run = 0; run < runs; ++run) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
        GameWiring wiring;
        results.push_back(startOnce(wiring));
        std::fflush(stdout);
        dup2(console, STDOUT_FILENO);
    }
    close(console);

    std::printf(
        "Start-up of the game on the demo data to its first title frame, without the loading\n"
        "scene's fixed frames: main-thread CPU time (CLOCK_THREAD_CPUTIME_ID) in ms, %d runs in\n"
        "one process, each starting and shutting down the whole kit. The first run is the one a\n"
        "player waits for (the GL driver and its shaders start cold); the later runs show what\n"
        "is left once the driver is warm. The PNG decoding on the loader thread and Mesa's\n"
        "rasteriser threads are not counted; the wait for the loader sleeps.\n\n",
        runs);
    std::printf("%-20s %9s %9s %9s\n", "step", "first", "later min", "later med");
    auto row = [&](const char* name, auto value) {
        std::vector<double> later;
        for (int run = 1; run < runs; ++run) later.push_back(value(run));
        std::sort(later.begin(), later.end());
        if (later.empty()) {
            std::printf("%-20s %9.1f %9s %9s\n", name, value(0), "-", "-");
        } else {
            std::printf("%-20s %9.1f %9.1f %9.1f\n", name, value(0), later.front(), later[later.size() / 2]);
        }
    };
    for (size_t step = 0; step < stepNames.size(); ++step)
        row(stepNames[step], [&](int run) { return results[run][step]; });
    auto total = [&](int run) {
        double sum = 0;
        for (double ms : results[run]) sum += ms;
        return sum;
    };
    row("total", total);
    std::printf("\ntarget: the first run's total under %.0f ms: %s\n", targetMs,
                total(0) < targetMs ? "met" : "NOT met");
    return 0;
}
