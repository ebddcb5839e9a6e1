// One frame of each screen of the game on the demo data: the game is played
// from start-up along an input file (by default demo/playthrough.txt, the
// demo's playthrough) and every frame's main-thread CPU time is put down
// under the screen that frame showed. Printed per screen: the frames seen and
// the median, 95th percentile and largest frame. The figure is the whole
// frame on the main thread: input, update, draw and the present call that
// hands the frame to OpenGL; what the GPU (headless: Mesa's rasteriser
// threads) does with it is not counted. The loading scene's frames are left
// out (the start-up bench measures them).
//   frames [INPUT [FRAMES]]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game/demo_folder.h"
#include "game/game.h"
#include "game/startup.h"
#include "game/wiring.h"
#include "platform/kit.h"
#include "shell/frame_loop.h"
#include "shell/framework.h"
#include "shell/game_env.h"
#include "shell/input_script.h"
#include "tests/support/build_paths.h"

namespace {

constexpr double targetMs = 4.0;
constexpr int framesAfterScript = 30;

// What the frame just run showed, by the part in front.
std::string screenShown(const GameParts& parts) {
    if (parts.movie->playing()) return "movie";
    if (parts.widgets->dialogOpen()) return "dialog";
    if (parts.saves->isOpen()) return "save screen";
    if (parts.options->isOpen()) return "options";
    const bool talk = parts.talk->isActive();
    switch (gameEnv->mode) {
    case GameMode::Title:
        return "title";
    case GameMode::Gallery:
        return "gallery";
    case GameMode::Story:
        return talk ? "talk" : "story (card, no talk)";
    case GameMode::Intermission:
        return talk ? "talk over intermission" : "intermission";
    case GameMode::War:
        if (parts.war->inBattle()) return "fight";
        return talk ? "talk over war map" : "war map";
    case GameMode::Ending:
        return "ending and staff roll";
    default:
        return "other";
    }
}

// The frame of the script's last event.
int lastEventFrame(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int last = 0;
    while (std::getline(lines, line)) {
        const int frame = std::atoi(line.c_str());
        if (frame > last) last = frame;
    }
    return last;
}

struct Samples {
    int firstFrame = 0;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string inputPath = argc > 1 ? argv[1] : testsupport::sourceDir() + "/demo/playthrough.txt";
    std::ifstream in(inputPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto script = std::make_shared<Zorel::InputScript>();
    std::string error;
    if (!in || !script->parse(text.str(), error)) {
        std::fprintf(stderr, "frames: cannot use %s %s\n", inputPath.c_str(), error.c_str());
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : lastEventFrame(text.str()) + framesAfterScript;

    gamebench::DemoFolder folder;
    // Loads are synchronous as in the game's headless runs, so the input file
    // meets each screen at the frame it was written for.
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    std::fflush(stdout);
    const int console = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);

    std::map<std::string, Samples> screens;
    std::vector<std::string> order;
    {
        GameWiring wiring;
        Zorel::LoopControl control;
        control.scriptInput = [script](int frame, Zorel::InputRecords& input) { script->apply(frame, input); };
        Zorel::setLoopControl(control);
        CFrameWork framework;
        createGameEnv("window");
        startUp(wiring.parts);
        for (int frame = 1; frame <= frames; ++frame) {
            const bool loading = gameEnv->mode == GameMode::Loading;
            const double begin = gamebench::threadCpuMs();
            if (!Zorel::runFrame()) break;
            const double spent = gamebench::threadCpuMs() - begin;
            if (loading) continue;
            const std::string screen = screenShown(wiring.parts);
            Samples& samples = screens[screen];
            if (samples.ms.empty()) {
                samples.firstFrame = frame;
                order.push_back(screen);
            }
            samples.ms.push_back(spent);
        }
    }
    std::fflush(stdout);
    dup2(console, STDOUT_FILENO);
    close(console);

    std::printf(
        "Main-thread CPU time of one whole frame (input, update, draw, the present call) per screen,\n"
        "playing %s for %d frames on the demo data; Mesa's rasteriser threads\n"
        "(the GPU's work) are not counted, nor the loading scene's frames.\n\n",
        inputPath.c_str(), frames);
    std::printf("%-24s %7s %7s %9s %9s %9s\n", "screen", "first", "frames", "median", "p95", "max");
    bool met = true;
    for (const std::string& screen : order) {
        std::vector<double> ms = screens[screen].ms;
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        met = met && median < targetMs;
        std::printf("%-24s %7d %7zu %9.2f %9.2f %9.2f%s\n", screen.c_str(), screens[screen].firstFrame, ms.size(),
                    median, p95, ms.back(), median < targetMs ? "" : "  over");
    }
    std::printf("\ntarget: every screen's median frame under %.0f ms: %s\n", targetMs, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
