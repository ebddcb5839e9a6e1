// One frame of the unit detail screen, headless on whatever GL the machine
// gives: the overlay, the info window, the layer pictures and the cached
// panel blended in, with the mouse over the weapon so that its detail window
// is drawn too. Once with the panel drawn again into its canvas (the frame
// after an equipment change) and once from the cache (every other frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "database/database.h"
#include "database/items.h"
#include "engine/font.h"
#include "bench/support/headless_scene.h"
#include "engine/game_services.h"
#include "engine/text_style.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/testing_gfx.h"
#include "shell/dialog.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "tests/support/build_paths.h"
#include "tests/support/installed_scene.h"
#include "tests/support/local_war_scene.h"

namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

// The scene fills the character row and the two item rows under these numbers itself, so the
// unit's stats and equipment are fixed here and in the constructor.
constexpr int benchChara = 4300;
constexpr int benchWeapon = 7300;
constexpr int benchArmour = 7301;

const char* const styles[] = {
    "windowName",          "windowLabel",           "windowValue",       "windowDetail",         "windowFlavor",
    "windowEnchant",       "windowEmpty",           "charaWindowName",   "charaWindowHeader",    "charaWindowLargeNum",
    "charaWindowSmallNum", "charaWindowEmotionNum", "charaDetailStatus", "charaDetailStatusNum", "charaDetailStatusSub",
    "charaDetailItem",     "charaDetailSkill"};

// Builds all that the detail screen draws from: the fonts, a skill table, the shared CChara
// pictures and one equipped unit. The pictures are static members of CChara and outlive the scene,
// so the destructor has to empty them.
struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_detail_bench") {
        fs::create_directories("data/db");
        benchsupport::writeSubWindowPictures();
        benchsupport::loadTestFont(testsupport::testData() + "/fonts", styles, 20);
        std::ofstream csv("data/db/skill.csv", std::ios::binary);
        csv << "no,name,lv\n";
        // Rows 1 to 8 match the numbers put into the unit's skills further down; change both
        // together.
        for (int i = 1; i <= 8; ++i) csv << i << ",騎士の技" << i << ",1\n";
        // Closing flushes the buffered rows to disk; without it the load on the next line could
        // read an empty or cut file.
        csv.close();
        gameDatabase().skill.load("data/db/skill.csv");
        loadSubWindow();

        CChara::screenCanvas = Zorel::Sprite(1280, 720, true);
        CChara::emotionCanvas = Zorel::Sprite(144, 144, true);
        // Each pass calls solid again, so every entry gets a graph of its own and no two share
        // one.
        for (Zorel::Sprite& picture : CChara::detailImages) picture = solid(862, 720);
        CChara::infoWindowImages = {solid(600, 145), solid(600, 145)};
        for (size_t k = 0; k < 8; ++k) CChara::attributeIcons[k] = solid(48, 48);

        CharaData& data = getCharaData(benchChara);
        // The scene is built anew each time the library calls the benchmark function, so the row
        // is reset first and nothing set by an earlier scene stays in it.
        data = CharaData();
        data.name = "ベンチ騎士";
        data.hp = {100, 0, 0};
        data.move = 6;
        data.slot = {4, 3, 2, 3};
        // These seven stats share one growth; hp is set apart above because it starts at 100.
        for (StatGrowth* g : {&data.mp, &data.atk, &data.def, &data.matk, &data.mdef, &data.luk, &data.link})
            *g = {20, 0, 0};
        ItemData& weapon = itemData(benchWeapon);
        weapon.name = "試しの長剣";
        weapon.description = "よく切れる剣。\n持ち主を選ぶ。";
        weapon.flavor = "古い鍛冶屋の作";
        weapon.minscope = 1;
        weapon.maxscope = 2;
        weapon.value = 12;
        weapon.slot = 2;
        ItemData& armour = itemData(benchArmour);
        armour.name = "試しの外套";
        armour.type = 1;
        armour.value = 5;
        // The unit is made only after its character row and both item rows are filled, and it is
        // equipped before the screen is opened.
        unit = std::make_unique<CChara>(benchChara, 10, 5, 5, 0);
        unit->weapon = ItemObject(benchWeapon, 0, 0, 0, 0, false);
        unit->armor = ItemObject(benchArmour, 0, 0, 0, 0, false);
        unit->skills = {1, 2, 3, 4, 5, 6, 7, 8};
        unit->openDetailScreen();
        // Set after openDetailScreen, so that drawing starts at frame 40 whatever value the
        // opening left.
        unit->detailFrame = 40;
    }
    // Runs before the members and the HeadlessScene base are destroyed, so the unit and the shared
    // pictures are released while the war scene and the base still exist. A new static picture set
    // in the constructor must be emptied here too.
    ~Scene() {
        unit.reset();
        CChara::screenCanvas = {};
        CChara::emotionCanvas = {};
        CChara::detailImages = {};
        CChara::infoWindowImages = {};
        CChara::attributeIcons = {};
    }
    // Creates a new graph of the given size on each call and draws nothing into it; the benchmark
    // needs only the sizes.
    static Zorel::Sprite solid(int w, int h) { return Zorel::Sprite(platform::CreateRenderGraph(w, h, 1), w, h); }

    // The units read the game variables through the war scene.
    LocalWarScene warMap;
    // Must stay declared after warMap: members are built in order and destroyed in reverse, so
    // warMap exists for the whole life of this one.
    testsupport::ScopedWarScene installedWarMap{warMap};
    std::unique_ptr<CChara> unit;
};

// The scene is built and the mouse placed before the loop, so neither is timed. The loop holds one
// whole frame: target selected, cleared, detail screen drawn and finish called.
void detailFrame(benchmark::State& state, bool redraw) {
    Scene scene;
    Zorel::InputRecords& in = Zorel::gameServices().input();
    in.mouseX = 1100;
    in.mouseY = 260;  // over the weapon
    for (auto _ : state) {
        // Written before every draw, so each frame takes the path the caller chose, whatever the
        // previous draw left in the flag.
        scene.unit->detailRedraw = redraw;
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        scene.unit->drawDetailScreen(false);
        scene.finish();
    }
}

void BM_DetailScreenFrameCached(benchmark::State& state) { detailFrame(state, false); }
BENCHMARK(BM_DetailScreenFrameCached)->Unit(benchmark::kMillisecond);

void BM_DetailScreenFrameRedrawn(benchmark::State& state) { detailFrame(state, true); }
BENCHMARK(BM_DetailScreenFrameRedrawn)->Unit(benchmark::kMillisecond);

}  // namespace
