// A small program that shows the window and drawing layer at work: a few
// sprites drawn with each blend mode, tinted, turned and clipped.
//   zorel_gfx_demo [--headless] [--frames N] [--shot FILE]
// With --frames it ends after N frames; with --shot it saves the last frame.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/window.h"

namespace {

using namespace platform;

struct Options {
    bool headless = false;
    int frames = -1;
    std::string shot;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            o.frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) {
            o.shot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--shot FILE]\n", argv[0]);
            return false;
        }
    }
    return true;
}

// A 64 x 64 sprite drawn with shapes: a soft disc over a transparent ground.
Handle makeSprite(int r, int g, int b) {
    Handle sprite = CreateRenderGraph(64, 64, 1);
    SelectDrawTarget(sprite);
    SetBlendMode(17, 255);
    DrawCircleSmooth(32, 32, 28, 48, GetColor(r, g, b), 1);
    DrawRect(24, 8, 40, 56, GetColor(255, 255, 255), 1);
    SelectDrawTarget(kBackBuffer);
    return sprite;
}

void drawFrame(int frame, Handle sprite, Handle glow) {
    SetBlendMode(0, 255);
    DrawRect(0, 0, 1280, 720, GetColor(24, 32, 48), 1);
    DrawRect(0, 600, 1280, 720, GetColor(200, 180, 120), 1);  // light ground for the multiply column
    const int modes[3] = {17, 18, 11};
    for (int column = 0; column < 3; ++column) {
        SetBlendMode(modes[column], 255);
        for (int row = 0; row < 4; ++row) {
            const double angle = (frame * 0.05) + row * 0.4;
            SetDrawTint(255, 255 - row * 60, 255);
            DrawGraphRotated(200 + column * 400, 120 + row * 150, 1.0 + row * 0.25, angle, column == 1 ? glow : sprite,
                             1);
        }
    }
    SetDrawTint(255, 255, 255);
    SetBlendMode(17, 128);
    DrawGraphRotatedPivot(1100, 40, 0, 0, 2.0, 0.0, sprite, 1);
    SetBlendMode(17, 255);
    SetClipRect({20, 20, 120, 60});
    DrawRect(0, 0, 200, 200, GetColor(255, 0, 0), 1);  // a clipped red block
    SetClipRect({0, 0, 1280, 720});
    DrawLineSegmentAA(20, 700, 1260, 700, GetColor(255, 255, 255), 3.0f);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    PlatformOptions kit;
    kit.headless = options.headless || (driver && !std::strcmp(driver, "offscreen"));
    kit.syncLoads = true;
    kit.pace60 = !kit.headless;
    kit.audio = AudioBackend::Null;
    ConfigurePlatform(kit);
    SetWindowTitle("Zorel drawing demo");
    if (InitializeKit() != 0) {
        std::fprintf(stderr, "the window could not be opened\n");
        return 1;
    }
    Handle sprite = makeSprite(80, 160, 255);
    Handle glow = makeSprite(255, 120, 40);
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (PumpWindowMessages()) break;
        drawFrame(frame, sprite, glow);
        if (!options.shot.empty() && frame + 1 == options.frames &&
            SaveDrawTargetPngToUserPath(0, 0, 1280, 720, options.shot.c_str()) != 0) {
            std::fprintf(stderr, "screenshot not written: %s\n", options.shot.c_str());
            ShutdownKit();
            return 1;
        }
        PresentScreen();
    }
    ShutdownKit();
    return 0;
}
