// One frame of the shared widgets on whatever GL the machine gives
// (headless: Mesa's software rasteriser): an open two-button dialog, a list
// menu of nine skills with its hover sweep and scroll bar, and four toasts,
// updated and drawn into the 1280x720 back buffer, with the GPU waited for.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "database/database.h"
#include "engine/font.h"
#include "engine/game_services.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "shell/toast.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

void writeSolid(const std::string& path, int w, int h, uint32_t rgb) {
    pt::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u | rgb);
    pt::SavePng(image, path.c_str());
}

// A scratch game folder with plain pictures, the test font and a skill table.
struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder = fs::temp_directory_path() / ("zorel_widgets_bench_" + std::to_string(getpid()));
        fs::create_directories(folder / "data/system");
        fs::create_directories(folder / "data/system2");
        fs::create_directories(folder / "data/font");
        fs::create_directories(folder / "data/db");
        fs::current_path(folder);
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        platform::InitializeKit();

        writeSolid("data/system/subwindow.png", 96, 96, 0x182848);
        writeSolid("data/system/subwindowback.png", 64, 32, 0x304860);
        writeSolid("data/system2/subwindowback2.png", 128, 64, 0x304860);
        writeSolid("data/system2/dialogbutton.png", 512, 64, 0x806040);
        writeSolid("data/system/handle.png", 24, 72, 0xE0E0E0);
        writeSolid("data/system/bar.png", 24, 72, 0x404040);
        writeSolid("data/system/toast.png", 264, 88, 0x205080);
        writeSolid("data/system/toasticon.png", 128, 128, 0x00C000);
        for (const fs::directory_entry& entry : fs::directory_iterator(ZOREL_TEST_DATA "/fonts"))
            fs::copy_file(entry.path(), "data/font" / entry.path().filename(), fs::copy_options::overwrite_existing);
        loadFont("gothic", 24, 24, false, 24, 32);
        std::ifstream widths("data/font/gothic_han.txt");
        std::stringstream list;
        list << widths.rdbuf();
        setHanFontSeparate("gothic", list.str());
        for (const char* style :
             {"dialog", "menuTitle", "menuItem", "menuItemSelect", "menuItemDisable", "notice", "noticeTitle"})
            registerStyle(style, "gothic", 24, 255, 255, 255);
        std::ofstream csv("data/db/skill.csv", std::ios::binary);
        csv << "no,name\n";
        for (int i = 1; i <= 9; ++i) csv << i << ",騎士の技" << i << "\n";
        csv.close();
        gameDatabase.skill.load("data/db/skill.csv");

        loadDialog();
        loadSubWindow();
        toast = std::make_unique<CToast>();
        probe = platform::CreateRenderGraph(1, 1, 1);
    }
    ~Scene() {
        toast.reset();
        dialogScroll.reset();
        platform::ShutdownKit();
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(folder);
    }
    // Waits for the GPU: a one-pixel copy read back.
    void finish() {
        platform::CopyDrawTargetToGraph(0, 0, 1, 1, probe);
        benchmark::DoNotOptimize(pt::ReadPixels(probe));
    }

    fs::path folder;
    std::unique_ptr<CToast> toast;
    platform::Handle probe = -1;
};

void BM_DialogMenuAndToastsFrame(benchmark::State& state) {
    Scene scene;
    CMenu menu;
    menu.openSkillList("スキル", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 100, nullptr, false);
    openDialog("この装備でよろしいですか？\\n変更は出撃前まで何度でもできます。", 2, 0);
    for (const char* name : {"鉄の剣", "革の盾", "癒しの杖", "初陣"}) CToast::add(name, 0);
    Zorel::InputRecords& in = Zorel::gameServices().input();
    in.mouseX = 247;
    in.mouseY = 222;  // over the second row
    for (auto _ : state) {
        // Answers never come: nothing is pressed.
        updateDialog();
        menu.updateSelect();
        scene.toast->update();
        for (ToastEntry& entry : toastQueue) entry.life = 120;
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        menu.draw();
        drawDialog();
        scene.toast->draw();
        scene.finish();
    }
    dialogOpen = false;
    toastQueue.clear();
}
BENCHMARK(BM_DialogMenuAndToastsFrame)->Unit(benchmark::kMillisecond);

// The same frame without the widgets: clearing the back buffer and waiting
// for the GPU, what every frame pays anyway.
void BM_EmptyFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        scene.finish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
