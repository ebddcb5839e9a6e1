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
#include "bench/support/headless_scene.h"
#include "engine/game_services.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/dialog.h"
#include "shell/menu.h"
#include "shell/toast.h"
#include "tests/support/build_paths.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

using benchsupport::writeSolid;

// A scratch game folder with plain pictures, the test font and a skill table.
struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_widgets_bench") {
        fs::create_directories("data/db");
        benchsupport::writeSubWindowPictures();
        writeSolid("data/system2/dialogbutton.png", 512, 64, 0x806040);
        writeSolid("data/system/handle.png", 24, 72, 0xE0E0E0);
        writeSolid("data/system/bar.png", 24, 72, 0x404040);
        writeSolid("data/system/toast.png", 264, 88, 0x205080);
        writeSolid("data/system/toasticon.png", 128, 128, 0x00C000);
        benchsupport::loadTestFont(
            testsupport::testData() + "/fonts",
            {"dialog", "menuTitle", "menuItem", "menuItemSelect", "menuItemDisable", "notice", "noticeTitle"}, 24);
        std::ofstream csv("data/db/skill.csv", std::ios::binary);
        csv << "no,name\n";
        for (int i = 1; i <= 9; ++i) csv << i << ",騎士の技" << i << "\n";
        csv.close();
        gameDatabase().skill.load("data/db/skill.csv");

        loadDialog();
        loadSubWindow();
        toast = std::make_unique<CToast>();
    }
    ~Scene() {
        toast.reset();
        dialogState().scroll.reset();
    }

    std::unique_ptr<CToast> toast;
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
        for (ToastEntry& entry : toastState().queue) entry.life = 120;
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        menu.draw();
        drawDialog();
        scene.toast->draw();
        scene.finish();
    }
    dialogState().open = false;
    toastState().queue.clear();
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
