// Story talk frames on whatever GL the machine gives (headless: Mesa's
// software rasteriser), update and draw with the GPU waited for, through the
// talk camera into a 1280x720 screen: a background growing through a mask,
// two portraits fading from their previous pictures, a three-line message
// and the monochrome composition; and the same with the blue particle burst
// at its fullest (240 particles) in place of the masked background. The CPU
// column is the main thread's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/support/headless_scene.h"
#include "database/database.h"
#include "engine/game_services.h"
#include "engine/log.h"
#include "shell/game_env.h"
#include "story/player.h"
#include "story/talk.h"
#include "tests/support/build_paths.h"
#include "tests/support/talk_fakes.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::writePicture;
using benchsupport::writeSolid;

struct Scene : benchsupport::HeadlessScene {
    Scene() : HeadlessScene("zorel_talk_bench") {
        Zorel::logSettings().enabled = false;
        Zorel::setGameServices(&services);
        fs::create_directories("data/db");
        fs::create_directories("data/scenario");
        {
            std::ofstream table("data/db/cutin.csv");
            table << "no,base,emo,emoyhosei,name,id,nameno,talky\n"
                     "0,a_base,a_emo,12,A,Sayuri,0,40\n"
                     "1,b_base,b_emo,8,B,Hyakka,1,36\n";
        }
        gameDatabase().cutin.load("data/db/cutin.csv");
        for (const char* name : {"a", "b"}) {
            writeSolid(std::string("data/chara2/") + name + "_base.png", 480, 920, 0xE87896);
            for (int n = 1; n <= 4; ++n)
                writeSolid(std::string("data/chara2/") + name + "_emo_" + std::to_string(n) + ".png", 240, 240,
                           0xFCD2DC);
        }
        writeSolid("data/back/1280/none.png", 1280, 720, 0x000000);
        writeSolid("data/back/1280/one.png", 1280, 720, 0x5A8C5A);
        writeSolid("data/back/1280/two.png", 1280, 720, 0x7864A0);
        writePicture("data/transition/fade.png", 1280, 720, [](int x, int y) {
            const uint32_t grey = static_cast<uint32_t>((x * 7 + y * 13) % 256);
            return 0xFF000000u | grey << 16 | grey << 8 | grey;
        });
        writeSolid("data/system/talk.png", 1280, 218, 0x182858);
        writeSolid("data/system3/name.png", 224, 1920, 0x803020);
        writePicture("data/effect/bluetubu.png", 32, 32, [](int, int) { return 0xC04080FFu; });
        benchsupport::loadTestFont(testsupport::testData() + "/fonts", {"talk0"}, 24);
        std::ofstream("data/scenario/bench.txt", std::ios::binary) << "＠A、1、普通\r\n";
        gameEnv = new GameEnv;
        gameEnv->mode = GameMode::Story;
        gameEnv->screen = Zorel::Sprite(1280, 720, true);
        talk = std::make_unique<CTalk>(quiet.services(), player);
    }
    ~Scene() {
        talk.reset();
        delete gameEnv;
        gameEnv = nullptr;
        Zorel::setGameServices(nullptr);
    }

    // Two portraits 8 frames into their fade, a background half through its
    // mask, a three-line message fully shown, monochrome on.
    void setUpStill() {
        talk->start("bench", "");
        talk->frameCount = 200;
        talk->setBackground("one", "");
        talk->setBackground("two", "");
        talk->backgroundFade = 32;
        talk->monochrome = true;
        talk->message = "first line of the message\nsecond line of the message\nthird line of the message";
        talk->shownChars = 200;
        talk->speaker = 0;
        for (int k = 0; k < 2; ++k) {
            auto* portrait = new CCutin;
            portrait->setPicture(k == 0 ? "Sayuri" : "Hyakka", 0, 0, 320 + 640 * k, 0, 1.0f, false);
            loadStandPicture(k, 0);
            loadStandPicture(k, 1);
            portrait->setPicture(k == 0 ? "Sayuri" : "Hyakka", 0, 1, 320 + 640 * k, 0, 1.0f, false);
            portrait->framesShown = 8;
            talk->portraits.push_back(portrait);
        }
    }

    void frame() {
        for (CCutin* portrait : talk->portraits) portrait->framesShown = 8;
        talk->backgroundFade = 32;
        platform::SelectDrawTarget(gameEnv->screen.getHandle());
        talk->draw();
        platform::SelectDrawTarget(platform::kBackBuffer);
        gameEnv->screen.draw(0, 0, 1.0f, 0.0f, false);
        finish();
    }

    Zorel::LocalGameServices services;
    testsupport::QuietTalkParts quiet;
    CPlayer player;
    std::unique_ptr<CTalk> talk;
};

void BM_TalkStoryFrame(benchmark::State& state) {
    Scene scene;
    scene.setUpStill();
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_TalkStoryFrame)->Unit(benchmark::kMillisecond);

void BM_TalkParticleFrame(benchmark::State& state) {
    Scene scene;
    scene.setUpStill();
    scene.talk->backgroundEffect = 102;
    scene.talk->effectImages[0] = Zorel::Sprite("data/effect/bluetubu.png");
    for (int b = 0; b < 100; ++b) {  // the burst at its fullest
        scene.talk->backgroundEffectFrames = b;
        scene.talk->drawBackgroundEffect(1280, 720);
    }
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_TalkParticleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
