// One frame (update and draw) of the intermission, headless on whatever GL
// the machine gives: the shop with twelve rows shown and the mouse over one
// of them, so that its detail window is drawn too; and the sortie selection
// with six faces and the shown member's detail screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/support/headless_scene.h"
#include "database/database.h"
#include "database/items.h"
#include "engine/game_services.h"
#include "platform/draw.h"
#include "shell/dialog.h"
#include "shell/scroll.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "units/chara.h"
#include "units/chara_data.h"
#include "tests/support/build_paths.h"
#include "tests/support/campaign_fakes.h"
#include "tests/support/installed_scene.h"
#include "tests/support/local_war_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int benchChara = 4300;
// The items are numbered upwards from here: the constructor fills the data of 7300 to 7313, and
// both the members' weapons and the shop stock draw on that run.
constexpr int firstItem = 7300;

// loadTestFont registers every name here as white gothic at size 20. A style a screen starts to
// use has to be added, as the scene registers no others.
const char* const styles[] = {"imItemName",        "imItemNameSelect",     "imItemHave",      "imItemHaveSelect",
                              "imTicket",          "imCharaNum",           "imStorageLabel",  "imStorageLabelSelect",
                              "windowName",        "windowLabel",          "windowValue",     "windowDetail",
                              "windowFlavor",      "windowEnchant",        "windowEmpty",     "charaWindowName",
                              "charaDetailStatus", "charaDetailStatusNum", "charaDetailItem", "charaDetailSkill"};

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_intermission_bench") {
        // Relative paths work from here on because the base constructor has already made the
        // scratch folder the working folder.
        fs::create_directories("data/db");
        benchsupport::writeSubWindowPictures();
        benchsupport::loadTestFont(testsupport::testData() + "/fonts", styles, 20);
        benchsupport::writeSolid("data/back/1280/im.png", 1280, 720, 0x806040);
        benchsupport::writeSolid("data/system3/imdia.png", 2100, 600, 0x284080);
        benchsupport::writeSolid("data/system3/shopdia.png", 1500, 600, 0x784818);
        benchsupport::writeSolid("data/system3/imface.png", 1408, 64, 0xe8c8a8);
        benchsupport::writeSolid("data/system3/imstage.png", 2048, 1536, 0x2878a0);
        benchsupport::writeSolid("data/system3/new.png", 96, 48, 0xe02020);
        benchsupport::writeSolid("data/system/ticket.png", 192, 48, 0xf8d860);
        benchsupport::writeSolid("data/system/handle.png", 24, 72, 0xc8c8d8);
        benchsupport::writeSolid("data/system/bar.png", 24, 72, 0x505060);
        // The temporary stream closes at the end of this statement, so the table is complete on
        // disk before load reads it. Its one row has number 2, the scenario selected further down.
        std::ofstream("data/db/scenario.csv", std::ios::binary)
            << "no,id,map,imback,max,force,irekae,noim,shop,bshop,nshop,stback\n2,s1_1,S1_1,im.png,4,,1,0,S1_1,,,\n";
        gameDatabase().scenario.load("data/db/scenario.csv");
        loadSubWindow();
        // These pictures are static members of CChara and outlive the scene, so the destructor has
        // to empty them by hand.
        CChara::screenCanvas = Zorel::Sprite(1280, 720, true);
        CChara::emotionCanvas = Zorel::Sprite(144, 144, true);
        for (Zorel::Sprite& picture : CChara::detailImages) picture = solid(862, 720);
        CChara::infoWindowImages = {solid(600, 145), solid(600, 145)};

        // The table entry is shared by both benchmarks, so it goes back to defaults before the few
        // fields needed are set.
        CharaData& data = getCharaData(benchChara);
        data = CharaData();
        data.name = "ベンチ騎士";
        data.hp = {100, 0, 0};
        data.slot = {2, 2, 1, 1};
        for (int i = 0; i < 14; ++i) {
            ItemData& item = itemData(firstItem + i);
            item.name = "試しの長剣";
            item.description = "よく切れる剣。\n持ち主を選ぶ。";
            item.value = 10 + i;
            item.slot = 2;
            item.price = 300;
        }
        // All six members share one character entry; charaId 0 to 5 tells them apart, and their
        // weapons are items 7300 to 7305.
        for (int i = 0; i < 6; ++i) {
            auto* member = new CChara(benchChara, 10, 0, 0, 0);
            member->charaId = i;
            member->weapon = ItemObject(firstItem + i, 0, 0, 0, 0, false);
            player.party.push_back(member);
        }
        scenario = std::make_unique<CScenario>(player, quiet.links());
        scenario->scenario = 2;
        screen = std::make_unique<CIntermission>(*scenario, player, quiet.links());
        screen->enter("im.png", 4, "", "", "S1_1", false);
        // Fourteen entries are more than the twelve rows shown, so the visible list is full.
        for (int i = 0; i < 14; ++i) screen->shopLists[0].emplace_back(firstItem + i, 0, 0, 0, 0, false);
        screen->frameCount = 100;
        player.tickets = {900, 900, 900, 900};
    }
    // Takes things down in reverse: the screen was built on the scenario, and both on the player.
    // The static pictures are emptied here because the base destructor, which runs afterwards,
    // shuts the kit down.
    ~Scene() {
        screen.reset();
        scenario.reset();
        player.reset();
        CChara::screenCanvas = {};
        CChara::emotionCanvas = {};
        CChara::detailImages = {};
        CChara::infoWindowImages = {};
    }
    // Wraps a new render target in a sprite, so no file is needed; nothing is painted into it
    // here.
    static Zorel::Sprite solid(int w, int h) { return Zorel::Sprite(platform::CreateRenderGraph(w, h, 1), w, h); }

    // The closing finish reads a pixel back, so the time includes the GPU's drawing and not just
    // the issuing of commands.
    void frame() {
        screen->update();
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        screen->draw();
        finish();
    }

    // The units read the game variables through the war scene.
    LocalWarScene warMap;
    // Members are built in declaration order and before the constructor body, so the war scene is
    // installed before the first CChara is made and removed only after the later members are gone.
    testsupport::ScopedWarScene installedWarMap{warMap};
    CPlayer player;
    testsupport::QuietCampaignParts quiet;
    std::unique_ptr<CScenario> scenario;
    std::unique_ptr<CIntermission> screen;
};

// Puts the screen into the shop by setting its fields directly. List building happens once,
// outside the timed loop.
void BM_ShopFrame(benchmark::State& state) {
    Scene scene;
    CIntermission& screen = *scene.screen;
    screen.subMode = IntermissionScreen::Shop;
    screen.subModeFrames = 64;
    screen.listMode = ItemListMode::Shop;
    screen.buildItemList(0, true);
    Zorel::InputRecords& in = Zorel::gameServices().input();
    in.mouseX = 900;
    // Rows are 46 pixels apart, so index 3 gives 143 + 138 = 281.
    in.mouseY = 143 + 46 * 3;  // over the fourth row
    for (auto _ : state) scene.frame();
    // The 14 entries are capped at listRows; a list that came out empty would show as 0 in the
    // results.
    state.counters["rows"] = static_cast<double>(std::min<size_t>(screen.itemList.size(), listRows));
}
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMillisecond);

void BM_SortieFrame(benchmark::State& state) {
    Scene scene;
    CIntermission& screen = *scene.screen;
    screen.subMode = IntermissionScreen::Sortie;
    screen.subModeFrames = 64;
    screen.shownUnit = scene.player.party[0];
    // Opened once before the loop, so the cost of this call is not part of the frame time.
    screen.shownUnit->openDetailScreen();
    Zorel::InputRecords& in = Zorel::gameServices().input();
    in.mouseX = 78;
    in.mouseY = 78;  // over the second face
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_SortieFrame)->Unit(benchmark::kMillisecond);

}  // namespace
