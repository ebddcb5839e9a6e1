// Every "＠" command of the talk's own (pictures, waits, sound, flow and
// campaign state) played by the real talk scene in the game's wiring, on a
// copy of the demo folder: one table, one row per command, each row a small
// script of its own and the outcome it must leave (a variable, a flag, the
// party, a toast, the background, the music, the camera, or what the frame
// draws). The war-map commands have their own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/items.h"
#include "database/name_tables.h"
#include "engine/game_services.h"
#include "engine/game_vars.h"
#include "engine/sound_playback.h"
#include "engine/sound_tables.h"
#include "game/game.h"
#include "game/wiring.h"
#include "game_loop_run.h"
#include "bindings/effect.h"
#include "platform/sound.h"
#include "platform/testing_gfx.h"
#include "shell/toast.h"
#include "story/ending.h"
#include "story/intermission.h"
#include "story/player.h"
#include "story/scenario.h"
#include "story/talk.h"
#include "tactical/war.h"
#include "units/battler.h"
#include "units/chara.h"
#include "units/item_object.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;
using gamerun::keyCtrl;
using gamerun::keyEscape;
using platform::testing::DrawRecord;

// Talk pictures the demo may not carry; each a flat colour of its own.
struct EffectPicture {
    const char* path;
    // Written as 0xRRGGBB without an alpha byte; SetUp() adds the opaque alpha when it turns the
    // entry into a picture.
    uint32_t colour;
};
// An entry is used only where the file is absent from the working folder, so a real picture is
// never replaced. Add an entry here when a script names a picture that the folder may lack.
constexpr EffectPicture effectPictures[] = {
    {"data/back/kunren_tw.png", 0x804020},    {"data/system3/evhubuki.png", 0x208040},
    {"data/system3/evsayuri.png", 0x402080},  {"data/effect/bluetubu.png", 0x2040ff},
    {"data/system3/whitetubu.png", 0xf0f0f0}, {"data/system3/redtubu.png", 0xff2020},
    {"data/chara2/sword1.png", 0xc0c0c0},     {"data/chara2/sword2.png", 0xa0a0c0},
    {"data/chara2/sword3.png", 0xc0a0a0},     {"data/chara2/hane.png", 0xe0e0ff},
};

// Only an answer of exactly 1 counts as playing; any other value reads as silent, so an
// EXPECT_FALSE on this also holds when the platform reports something else than a plain yes.
bool soundPlaying(const Zorel::Sound& sound) { return platform::IsSoundPlaying(sound.kitHandle()) == 1; }

// Adds up all bags, so the result does not depend on which bag an item was put into. The rows
// compare it with a count taken before the script instead of with a fixed number.
int itemCount(const CPlayer& player, int item) {
    int n = 0;
    for (const auto& bag : player.bags)
        for (const ItemObject& held : bag) n += held.itemId == item ? 1 : 0;
    return n;
}

// Returns the first party member with that id, or null when nobody has it. The pointer is the
// party's own unit, so look the member up again after a script that may have changed the party.
const CChara* memberOf(const CPlayer& player, int chara) {
    for (const CChara* unit : player.party)
        if (unit->charaId == chara) return unit;
    return nullptr;
}

// Fixture for playing small talk scripts in the running game. A test calls play() with its script
// lines, which runs up to the first message, then next() for each further message, and between
// them reads the talk's state, the draw log or the pixels. The script file, the party and the game
// environment are shared by the helpers, so a later play() in the same test builds on what the
// earlier one left behind.
class TalkCommandsRun : public gamerun::GameLoopRun {
protected:
    void prepare() override {
        // A downloadable voice folder: one scenario voice of Sayuri's.
        fs::create_directories("data/dlc1/voice/extra");
        // copy_file throws when the target already exists, so this relies on a working folder in
        // which the voice has not been placed before. The row for the voice folder expects this
        // one file to be the whole scenario list of the speaker.
        fs::copy_file("data/voice/sayuri-01.wav", "data/dlc1/voice/extra/sayuri-0.wav");
    }
    // The base set-up has to come first, because the lines after it use gameEnv and the wiring.
    // The pictures are in place before a script can ask for them, and a picture that cannot be
    // saved ends the set-up as a fatal failure.
    void SetUp() override {
        GameLoopRun::SetUp();
        for (const EffectPicture& p : effectPictures) {
            if (fs::exists(p.path)) continue;
            fs::create_directories(fs::path(p.path).parent_path());
            platform::testing::Image image;
            image.width = image.height = 64;
            // Sets all 64 x 64 pixels to the entry's colour with full alpha, so 0x804020 is stored
            // as 0xFF804020.
            image.pixels.assign(64 * 64, 0xFF000000u | p.colour);
            ASSERT_TRUE(platform::testing::SavePng(image, p.path));
        }
        gameEnv->setMode(GameMode::Story);
        newParty();
    }
    // The party of a new game: Sayuri and Hyakka, nothing held.
    void newParty() { gamerun::newParty(wiring.parts, {0, 1}); }
    CTalk& talk() { return *gameEnv->talk; }
    // Scenario 2's intermission handed over at once: its map S1_1 opening.
    CWar& openFirstMap() { return gamerun::openMap(wiring.parts, 2); }
    CPlayer& player() { return *gameEnv->player; }
    // Returns a reference, so a row can both preset a variable, as in var(5) = 0, and read what
    // the script made of it.
    int& var(int i) { return Zorel::gameServices().var(i); }

    // Plays a script of these lines (CR LF, Shift-JIS literals) from its
    // first line: the talk's lead-in is cut short and one frame reads the
    // first message, running the commands before it.
    void play(const std::vector<std::string>& lines) {
        // Each line gets its own CR LF, and an empty string in the list gives the blank line that
        // separates two messages.
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before start() reads it. Opening it also empties it, which lets one row play several
        // scripts under the same name. Binary mode keeps the CR LF pairs from being translated.
        std::ofstream("data/scenario/commandtest.txt", std::ios::binary) << text;
        // Set again on every call, because an earlier script of the same row may have left the
        // game in another mode, as the ending row does when it finishes on the title.
        gameEnv->setMode(GameMode::Story);
        wiring.parts.talk->start("commandtest", "");
        // Written after start() so that it applies to the talk just begun. The single frame that
        // follows must already reach the first message, since the rows check its effects straight
        // after play().
        talk().frameCount = 65;
        run(1);
    }
    // A click away from the talk menu once the whole message shows: the
    // talk reads on.
    void next() {
        // Marks the current message as fully shown and drops a pending pause, so the click counts
        // as "read on" and is not spent on completing the text. Without this the rows would have
        // to wait for the text to be typed out.
        talk().shownChars = int(talk().message.size());
        talk().nextPause = -1;
        click(640, 300);
    }
    // The message window's opacity in the logged frame; 0 when not drawn.
    int windowOpacity(const std::vector<DrawRecord>& log) {
        // When the image is drawn more than once in the frame, the last draw counts. Its param is
        // the opacity; 192 is the value the rows below expect for the window when nothing fades
        // it.
        const auto window = of(log, talk().windowImage);
        return window.empty() ? 0 : window.back().param;
    }
    // Frames until the condition holds, at most `limit`.
    template <class Condition>
    void runTo(Condition done, int limit) {
        // Running out of frames is a fatal failure, but the assertion returns only from this
        // helper: the calling row still carries on with its next lines, and those may then report
        // failures that merely follow from the first.
        ASSERT_TRUE(runUntil(done, limit));
    }
    // Neighbouring channels may differ by up to 2, which leaves room for rounding in the drawing.
    // The rows call look() first so that there is a current picture to read pixels from.
    bool grey(int x, int y) {
        const Colour c = pixel(x, y);
        return std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2;
    }
    // Collects what the step prints to standard output. GoogleTest allows one stdout capture at a
    // time, so the step must not call logOf() itself or start a capture of its own.
    std::string logOf(const std::function<void()>& step) {
        testing::internal::CaptureStdout();
        step();
        return testing::internal::GetCapturedStdout();
    }
};

// One entry of the test's table. The command text is the key that links it to its CommandCase, and
// run is a closure over the test's local variables, so it may be called only while the test body
// is still running.
struct Row {
    const char* command;
    std::function<void()> run;
};

// Draw positions (the first two arguments) of an image in a logged frame.
void expectDrawnAt(const std::vector<DrawRecord>& draws, double x, double y, const char* what) {
    // The assertion leaves the function before back() would be called on an empty list. With
    // several draws of the image only the last is compared, to within half a pixel.
    ASSERT_FALSE(draws.empty()) << what;
    EXPECT_NEAR(draws.back().args[0], x, 0.5) << what;
    EXPECT_NEAR(draws.back().args[1], y, 0.5) << what;
}

// Each row of the table below is a case of its own, from a freshly started
// game, named after its command.
struct CommandCase {
    const char* command;  // as the row of the table names it
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold letters,
    // digits and underscores only.
    const char* name;     // the case's name
};
// Must match the rows inside the test one to one. The test looks its row up by the exact text, so
// the entries for several commands have to repeat the row's joined string, separators included.
const CommandCase commandCases[] = {
    {"＠背景", "Background"},
    {"＠背景白黒化", "BackgroundMonochrome"},
    {"＠背景演出", "BackgroundEffect"},
    {"＠演出", "ForegroundEffect"},
    {"＠背景演出終了", "BackgroundEffectEnd"},
    {"＠演出終了", "ForegroundEffectEnd"},
    {"＠動画", "Movie"},
    {"＠ヴェルクカード", "VerkCard"},
    {"＠約束", "Promise"},
    {"＠揺れ", "Shake"},
    {"＠視点", "Viewpoint"},
    {"＠地名", "PlaceName"},
    {"＠クリア", "Clear"},
    {"＠強制会話消去", "ForcedTalkClear"},
    {"＠ウェイト、＠ウェイトin、＠ウェイトout、＠ウェイトinout、＠ウェイトno、＠キャラウェイト", "Waits"},
    {"＠ウェイトDLC", "WaitDlc"},
    {"＠BGM", "Bgm"},
    {"＠フェードアウト", "FadeOut"},
    {"＠SE", "Se"},
    {"＠ボイス", "Voice"},
    {"＠DLCボイス読み込み", "DlcVoiceLoad"},
    {"＠エフェクト", "Effect"},
    {"＠ジャンプ", "Jump"},
    {"＠選択肢", "Choice"},
    {"＠変数で終了", "EndByVariable"},
    {"＠セーブ", "Save"},
    {"＠セーブ禁止", "SaveForbidden"},
    {"＠スキップ禁止、＠スキップ許可", "SkipForbidAndAllow"},
    {"＠トーストロック、＠トーストロック解除", "ToastLockAndUnlock"},
    {"＠変数", "Variable"},
    {"＠スイッチ破壊処理", "SwitchBreak"},
    {"＠チケット", "Ticket"},
    {"＠Lv", "Level"},
    {"＠追加", "Join"},
    {"＠離脱", "Leave"},
    {"＠アイテム", "Item"},
    {"＠アイテムトースト", "ItemToast"},
    {"＠アイテム削除、＠スロットアップ、＠スロットアップ2", "ItemRemoveAndSlotUps"},
    {"＠潜在", "Potential"},
    {"＠？潜在、＠？アイテム、＠？お金", "PotentialItemMoneyQueries"},
    {"＠花火離脱処理", "FireworksLeave"},
    {"＠スプライトリロードPlayer", "SpriteReloadPlayer"},
    {"＠第2部最終話演出", "PartTwoFinale"},
    {"＠第3部最終話演出", "PartThreeFinale"},
    {"＠スイッチ、＠開花置換準備、＠開花置換終了、＠お金、＠PP、＠用語、＠アンロック", "SwitchesMoneyPpTermsUnlock"},
    {"＠タイトル", "Title"},
    {"＠エンディング", "Ending"},
    {"＠終了", "End"},
};

// Joins the fixture with the case as its parameter. GoogleTest creates a new fixture object for
// each case, so SetUp() runs again and no row sees the party or the variables of another.
class TalkCommand : public TalkCommandsRun, public testing::WithParamInterface<CommandCase> {};

// Builds the whole table in each case but runs a single row of it. Building only stores closures,
// and nothing is played until the lookup at the end has found the row for GetParam(). The closures
// capture by reference, so the ids looked up here are shared by all of them.
TEST_P(TalkCommand, ChangesWhatItNames) {
    const int sayuri = getCharaId("Sayuri");
    const int hyakka = getCharaId("Hyakka");
    const int norvi = getCharaId("Norvi");
    const int painkiller = getItemId("Tintuzai");
    const int schoolDay = getMusicId("School_day");
    // The id is later cast to size_t to index bgmTable, where a negative value would become a huge
    // index, so the test stops here if the track is unknown.
    ASSERT_GE(schoolDay, 0);
    const Row rows[] = {
        // ---- pictures ----
        {"＠背景",
         [&] {
             play({"＠背景、school、Circle", "m"});
             EXPECT_EQ(talk().backgroundName, "school");
             EXPECT_EQ(talk().transitionMask, talk().transitionMasks.at("Circle"));
             // play() has run one frame, so 63 frames of the 64-frame fade are left.
             EXPECT_EQ(talk().backgroundFade, 63);
         }},
        {"＠背景白黒化",
         [&] {
             // Four messages cover both directions: "1" before m, "0" before n, "1" again before
             // o, and "2" before p. The third is needed so that the last has something to switch
             // off.
             play({"＠背景、school", "＠背景白黒化、1", "m", "", "＠背景白黒化、0", "n", "", "＠背景白黒化、1", "o", "",
                   "＠背景白黒化、2", "p"});
             EXPECT_TRUE(talk().monochrome);
             // Outlasts the 64-frame fade of the background, so the pixels below come from the
             // finished picture.
             run(70);
             look();
             // The picture behind the window shows in greys only.
             for (int x : {100, 400, 700, 1000}) EXPECT_TRUE(grey(x, 200)) << x;
             next();
             EXPECT_FALSE(talk().monochrome);
             look();
             bool coloured = false;
             // One coloured point among the four is enough, since a single spot of a coloured
             // picture may happen to be grey. The monochrome check above is the strict one and
             // wants all four grey.
             for (int x : {100, 400, 700, 1000}) coloured = coloured || !grey(x, 200);
             EXPECT_TRUE(coloured);
             // Any text but "1" switches it off.
             next();
             EXPECT_TRUE(talk().monochrome);
             next();
             EXPECT_FALSE(talk().monochrome);
         }},
        {"＠背景演出",
         [&] {
             // Each background effect after its 64-frame fade-in: what it draws where.
             struct Effect {
                 // The command's number and the check for it. The second argument of the check, b,
                 // is the background effect's frame count, needed by the effects whose pictures
                 // are still moving when the fade is over.
                 int n;
                 std::function<void(const std::vector<DrawRecord>&, int b)> check;
             };
             const Effect effects[] = {
                 {97,
                  [&](const std::vector<DrawRecord>& log, int) {
                      expectDrawnAt(of(log, talk().previousBackground), 0, -720, "previous");
                      expectDrawnAt(of(log, talk().background), 640, 360, "new");
                  }},
                 {98,
                  [&](const std::vector<DrawRecord>& log, int) {
                      expectDrawnAt(of(log, talk().previousBackground), 640, 550, "previous");
                      expectDrawnAt(of(log, talk().background), 640, 360, "new");
                  }},
                 {99, [&](const std::vector<DrawRecord>& log,
                          int) { expectDrawnAt(of(log, talk().background), 640, 360, "background"); }},
                 {100,
                  [&](const std::vector<DrawRecord>& log, int) {
                      expectDrawnAt(of(log, talk().effectImages[0]), -1040, -700, "image 0");
                      expectDrawnAt(of(log, talk().effectImages[1]), -210, 0, "image 1");
                      expectDrawnAt(of(log, talk().effectImages[2]), 646, -40, "image 2");
                  }},
                 {101,
                  [&](const std::vector<DrawRecord>& log, int b) {
                      // The expected path eases in and out over 320 frames, with c going from 0 to
                      // 1. At b = 80, u is 0.5 and c is 0.0625, so image 0 stands at y = -690 and
                      // image 1 at -30. At b = 160, c is 0.5; from b = 320 on it stays 1, which
                      // gives -540 and -480.
                      const double u = std::min(b, 320) / 160.0;
                      const double c = u < 1 ? 0.5 * u * u * u : 0.5 * ((u - 2) * (u - 2) * (u - 2) + 2);
                      expectDrawnAt(of(log, talk().effectImages[0]), -1040, 160 * c - 700, "image 0");
                      expectDrawnAt(of(log, talk().effectImages[1]), -210, -480 * c, "image 1");
                  }},
                 {102,
                  [&](const std::vector<DrawRecord>& log, int) {
                      // The number of particles is not fixed, so the row counts the active ones in
                      // the talk and expects exactly as many draws of their picture, next to a
                      // lower bound that shows the effect is really running.
                      int active = 0;
                      for (const TalkParticle& p : talk().particles) active += p.active ? 1 : 0;
                      EXPECT_GT(active, 100);
                      EXPECT_EQ(int(of(log, talk().effectImages[0]).size()), active);
                  }},
                 {103,
                  [&](const std::vector<DrawRecord>& log, int) {
                      int active = 0;
                      for (const TalkParticle& p : talk().particles) active += p.active ? 1 : 0;
                      EXPECT_GE(active, 6);
                      EXPECT_LE(active, 24);
                      EXPECT_EQ(int(of(log, talk().effectImages[0]).size()), active);
                  }},
                 {104,
                  [&](const std::vector<DrawRecord>& log, int) {
                      int active = 0;
                      for (const TalkParticle& p : talk().particles) active += p.active ? 1 : 0;
                      EXPECT_GT(active, 100);
                      EXPECT_EQ(int(of(log, talk().effectImages[0]).size()), active);
                  }},
                 {105,
                  [&](const std::vector<DrawRecord>& log, int b) {
                      // An easing that starts fast and slows down over 900 frames. At b = 0, e is
                      // 0 and the two pictures stand at y = -980 and -260. At b = 450, t is -0.5
                      // and e is 0.875, which gives -192.5 and 790. From b = 900 on they rest at
                      // -80 and 940.
                      const double t = std::min(b, 900) / 900.0 - 1;
                      const double e = t * t * t + 1;
                      EXPECT_FALSE(talk().raisedWindow);
                      expectDrawnAt(of(log, talk().effectImages[0]), 0, 900 * e - 980, "title back");
                      expectDrawnAt(of(log, talk().effectImages[1]), 640, 360 - 620 + 1200 * e, "title picture");
                  }},
             };
             for (const Effect& effect : effects) {
                 SCOPED_TRACE(effect.n);
                 // Two different backgrounds are needed: vista becomes the previous picture and
                 // school the new one, so the checks can tell which of the two was drawn where.
                 // The effect starts only with the second message, after next().
                 play({"＠背景、vista", "m", "", "＠背景、school", "＠背景演出、" + std::to_string(effect.n), "n"});
                 next();
                 EXPECT_EQ(talk().backgroundEffect, effect.n);
                 runTo([&] { return talk().backgroundFade == 0; }, 70);
                 const auto log = loggedFrame();
                 // The frame count is read after the logged frame has run, so it is the count that
                 // this frame drew with. Reading it before loggedFrame() would put the expected
                 // positions one frame behind.
                 effect.check(log, talk().backgroundEffectFrames);
                 if (effect.n == 100) {
                     look();
                     keepShot("talk_effect_100.png");
                 }
             }
         }},
        {"＠演出",
         [&] {
             // Foreground effects over a running background effect.
             struct Effect {
                 int n;
                 // Index into effectImages of the picture the effect is expected to draw.
                 size_t image;
                 // Whether the effect is expected to lift the message window; of the four only
                 // effect 3 does.
                 bool raised;
             };
             for (const Effect& effect :
                  {Effect{1, 1, false}, Effect{2, 2, false}, Effect{3, 2, true}, Effect{4, 2, false}}) {
                 SCOPED_TRACE(effect.n);
                 // A background effect has to run as well, because a foreground effect alone is
                 // accepted but draws nothing, as the end of this row shows.
                 play({"＠背景演出、99", "＠演出、" + std::to_string(effect.n), "m"});
                 EXPECT_EQ(talk().foregroundEffect, effect.n);
                 EXPECT_EQ(talk().raisedWindow, effect.raised);
                 run(40);
                 const auto log = loggedFrame();
                 if (effect.n == 1) {
                     look();
                     keepShot("talk_sword.png");
                 }
                 // Taken after the logged frame, so it matches the opacity that frame used. At f =
                 // 42 effects 1 and 2 are expected at 84, and effects 3 and 4 at 168, which reach
                 // the cap of 255 from f = 64 on.
                 const int f = talk().foregroundEffectFrames;
                 const auto drawn = of(log, talk().effectImages[effect.image]);
                 expectDrawnAt(drawn, 640, 360, "centred");
                 if (effect.n <= 2) {
                     EXPECT_EQ(drawn.back().param, 2 * f);  // fading in over 128 frames
                 } else {
                     EXPECT_EQ(drawn.back().param, std::min(255, 4 * f));
                 }
             }
             // The title logo's second picture and its flash: sound effect 22 on frame 288.
             play({"＠背景演出、99", "＠演出、4", "m"});
             // Stops one frame short of the change. The sound must still be silent here, and the
             // next logged frame is number 288, in which effectImages[3] takes the place of
             // effectImages[2] and the sound begins.
             runTo([&] { return talk().foregroundEffectFrames == 287; }, 300);
             EXPECT_FALSE(soundPlaying(Zorel::soundTables().seTable[22]));
             const auto log = loggedFrame();
             EXPECT_EQ(talk().foregroundEffectFrames, 288);
             EXPECT_EQ(of(log, talk().effectImages[2]).size(), 0u);
             EXPECT_EQ(of(log, talk().effectImages[3]).size(), 1u);
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().seTable[22]));
             // Without a background effect nothing of it is drawn.
             play({"＠演出、1", "m"});
             EXPECT_EQ(talk().foregroundEffect, 1);
             EXPECT_TRUE(of(loggedFrame(), talk().effectImages[1]).empty());
         }},
        {"＠背景演出終了",
         [&] {
             play({"＠背景演出、100", "m", "", "＠背景演出終了", "n"});
             run(64);
             // The handle is noted while the effect is on, so the frame after its end can be
             // searched for the old picture by number, whatever effectImages[0] holds by then.
             const int composition = talk().effectImages[0].getHandle();
             EXPECT_FALSE(of(loggedFrame(), talk().effectImages[0]).empty());
             next();
             EXPECT_EQ(talk().backgroundEffect, 0);
             // Both slots hold the same picture after the end, so there is no older background
             // left to blend from.
             EXPECT_EQ(talk().background.getHandle(), talk().previousBackground.getHandle());
             const auto log = loggedFrame();
             for (const DrawRecord& r : log) EXPECT_NE(r.image, composition);
             // The plain background is the empty one: "none.png".
             EXPECT_EQ(of(log, talk().background).size(), 1u);
         }},
        {"＠演出終了",
         [&] {
             play({"＠背景演出、99", "＠演出、1", "m", "", "＠演出終了", "n"});
             // Gives the fade-in of the foreground picture a few frames, so that there is a draw
             // to find before the command takes it away.
             run(4);
             EXPECT_FALSE(of(loggedFrame(), talk().effectImages[1]).empty());
             next();
             EXPECT_EQ(talk().foregroundEffect, 0);
             const auto log = loggedFrame();
             EXPECT_TRUE(of(log, talk().effectImages[1]).empty());
             EXPECT_FALSE(of(log, talk().background).empty());  // the background effect goes on
         }},
        {"＠動画",
         [&] {
             play({"＠動画、op1_2", "m"});
             EXPECT_TRUE(wiring.parts.movie->playing());
             // Escape ends the movie only: the talk underneath has to stay active, since the
             // script goes on after the film.
             press(keyEscape);
             EXPECT_FALSE(wiring.parts.movie->playing());
             EXPECT_TRUE(talk().active);
         }},
        {"＠ヴェルクカード",
         [&] {
             play({"＠ヴェルクカード、Sayuri", "m", "", "n"});
             EXPECT_TRUE(talk().waitForClick);
             // The card is kept under the playable character's id, which has its own lookup, and
             // not under the id from getCharaId() used by the party checks.
             EXPECT_EQ(talk().cardChara, getPlayableCharaId("Sayuri"));
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().seTable[14]));
             run(20);
             look();
             // The card covers the middle of the screen. The same pixel is read again once the
             // card is gone, and the two must differ by more than the tolerance of 4; if they
             // match, the card was never drawn.
             const Colour card = pixel(640, 360);
             next();
             EXPECT_FALSE(talk().waitForClick);
             EXPECT_EQ(talk().message, "n");  // the click takes the card away and reads on
             run(1);
             look();
             const Colour after = pixel(640, 360);
             EXPECT_FALSE(gamerun::near(card, after, 4)) << "the card is not drawn";
         }},
        {"＠約束",
         [&] {
             play({"＠約束", "m"});
             // One frame has run in play(), and 31 are still to come. The 32 frames run further
             // down therefore outlast the flash.
             EXPECT_EQ(talk().flashFrames, 31);
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().seTable[22]));
             look();
             EXPECT_TRUE(gamerun::near(pixel(640, 100), {255, 255, 255}, 12));  // the white flash
             run(32);
             look();
             EXPECT_FALSE(gamerun::near(pixel(640, 100), {255, 255, 255}, 12));
         }},
        {"＠揺れ",
         [&] {
             play({"＠揺れ", "m"});
             // The swing goes sideways first and up or down later. The bound is 31.9 and not 32
             // because the offset is a float that may stop just short of its peak.
             runTo([&] { return talk().shake.x <= -31.9f; }, 9);
             const auto log = loggedFrame();
             bool moved = false;
             // Compares the picture's horizontal position with the screen's middle, 640, plus the
             // current shake. The last draw of the talk picture in the frame decides.
             for (const DrawRecord& r : of(log, talk().talkScreen))
                 moved = std::abs(r.args[0] - (640 + talk().shake.x)) < 0.5;
             EXPECT_TRUE(moved) << "the talk picture follows the shake";
             runTo([&] { return talk().shake.y >= 31.9f; }, 60);
             // When the vertical swing reaches its peak the sideways one must already be back at
             // rest. Sixteen frames later both have to be exactly zero, or the scene would stay
             // shifted.
             EXPECT_FLOAT_EQ(talk().shake.x, 0.0f);
             run(16);
             EXPECT_FLOAT_EQ(talk().shake.x, 0.0f);
             EXPECT_FLOAT_EQ(talk().shake.y, 0.0f);
         }},
        {"＠視点",
         [&] {
             // Without a third value the zoom reads as 0, as any missing number.
             struct View {
                 const char* where;
                 float x, y, zoom;
             };
             // Named places and plain numbers take the same path: a name stands for a fixed offset
             // and zoom, such as -90, -60 and 1.5 for the left, while numbers are used as written.
             for (const View& v :
                  {View{"左", -90, -60, 1.5f}, View{"中央", 0, -60, 1.5f}, View{"右", 90, -60, 1.5f},
                   View{"30,-20,2", 30, -20, 2.0f}, View{"30,-20", 30, -20, 0.0f}, View{"普通", 0, 0, 1.0f}}) {
                 SCOPED_TRACE(v.where);
                 play({std::string("＠視点、") + v.where, "m"});
                 // The view moves to its target over some frames; 60 are enough for it to arrive,
                 // so the exact values can be compared.
                 run(60);
                 EXPECT_FLOAT_EQ(talk().view.x, v.x);
                 EXPECT_FLOAT_EQ(talk().view.y, v.y);
                 EXPECT_FLOAT_EQ(talk().view.z, v.zoom);
             }
         }},
        {"＠地名",
         [&] {
             play({"＠地名、北の丘、朝", "m"});
             EXPECT_EQ(talk().placeName, "北の丘");
             EXPECT_EQ(talk().placeSubText, "朝");
             // One frame of the display time has already been used by play().
             EXPECT_EQ(talk().placeFrames, 299);
             EXPECT_FALSE(of(loggedFrame(), talk().placePlate).empty());
         }},
        {"＠クリア",
         [&] {
             play({"＠サユリ、左、普通", "＠ヒャッカ、右、普通", "a", "", "＠クリア", "b"});
             EXPECT_EQ(talk().portraits.size(), 2u);
             next();
             // The portraits are looked for only after 20 frames, which leaves them time to go
             // before the list has to be empty.
             run(20);
             EXPECT_TRUE(talk().portraits.empty());
         }},
        {"＠強制会話消去",
         [&] {
             // The same pattern as the monochrome row: on, off with 0, on again, and then a value
             // other than 0 or 1.
             play({"＠強制会話消去、1", "m", "", "＠強制会話消去、0", "n", "", "＠強制会話消去、1", "o", "",
                   "＠強制会話消去、2", "p"});
             EXPECT_TRUE(talk().windowForcedHidden);
             EXPECT_EQ(windowOpacity(loggedFrame()), 0);
             next();
             EXPECT_FALSE(talk().windowForcedHidden);
             EXPECT_EQ(windowOpacity(loggedFrame()), 192);
             // Any value but 1 shows the window again.
             next();
             EXPECT_TRUE(talk().windowForcedHidden);
             next();
             EXPECT_FALSE(talk().windowForcedHidden);
         }},
        // ---- waits: how the window fades 4 frames in and 4 frames before the end ----
        {"＠ウェイト、＠ウェイトin、＠ウェイトout、＠ウェイトinout、＠ウェイトno、＠キャラウェイト",
         [&] {
             struct Wait {
                 const char* command;
                 int kind;
                 int early;  // the window's opacity 4 frames in
                 int late;   // and 4 frames before the end
                 bool units;
             };
             // The full window opacity is 192, and 144 is three quarters of it, the state 4 frames
             // into a fade-out or 4 frames before the end of a fade-in. The "in" form is hidden at
             // once and fades back at the end, "out" fades at the start and is still hidden near
             // the end, "inout" is hidden at both points, and "no" never dims.
             for (const Wait& w :
                  {Wait{"＠ウェイト", TalkWaitPlain, 144, 144, false}, Wait{"＠ウェイトin", TalkWaitIn, 0, 144, false},
                   Wait{"＠ウェイトout", TalkWaitOut, 144, 0, false},
                   Wait{"＠ウェイトinout", TalkWaitInOut, 0, 0, false},
                   Wait{"＠ウェイトno", TalkWaitNoFade, 192, 192, false},
                   Wait{"＠キャラウェイト", TalkWaitPlain, 144, 144, true}}) {
                 SCOPED_TRACE(w.command);
                 // The command stands between two blank lines, so the wait is a step of its own:
                 // the first click ends message a and starts the wait, and b comes without another
                 // click.
                 play({"a", "", std::string(w.command) + "、40", "", "b"});
                 next();
                 EXPECT_EQ(talk().waitKind, w.kind);
                 EXPECT_EQ(talk().waitTotal, 40);
                 EXPECT_EQ(talk().unitsRunDuringWait, w.units);
                 // loggedFrame() runs one more frame. From 37 it draws with 36 of 40 left, which
                 // is 4 frames in; from 5 below it draws with 4 left.
                 runTo([&] { return talk().waitFrames == 37; }, 10);
                 EXPECT_EQ(windowOpacity(loggedFrame()), w.early);
                 runTo([&] { return talk().waitFrames == 5; }, 40);
                 EXPECT_EQ(windowOpacity(loggedFrame()), w.late);
                 runTo([&] { return talk().waitFrames == 0; }, 10);
                 EXPECT_EQ(talk().message, "b");
                 // The permission for the units to move must end with the wait, or it would carry
                 // over into the following messages.
                 EXPECT_FALSE(talk().unitsRunDuringWait);
             }
         }},
        {"＠ウェイトDLC",
         [&] {
             play({"＠BGM、School_day,1000", "＠ウェイトDLC、60000", "", "b"});
             EXPECT_EQ(talk().waitKind, TalkWaitBgm);
             EXPECT_EQ(talk().currentBgm, schoolDay);
             // Unlike the plain wait, this one leaves the window at full opacity. It is also tied
             // to the music, which is why the script starts a track first.
             EXPECT_EQ(windowOpacity(loggedFrame()), 192);
         }},
        // ---- sound ----
        {"＠BGM",
         [&] {
             play({"＠BGM、School_day", "m"});
             EXPECT_EQ(Zorel::playbackState().currentBgm, schoolDay);
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().bgmTable[size_t(schoolDay)]));
             // With a position the track plays from there; without one, from the top.
             const Zorel::Sound& track = Zorel::soundTables().bgmTable[size_t(schoolDay)];
             // The fade-out of 0 frames stops the track before the second command asks for it
             // again, so that command has to start it afresh and the play position can show where
             // it began.
             play({"＠BGM、School_day,1000", "m", "", "＠フェードアウト、0", "＠BGM、School_day", "n"});
             // The script's 1000 is in milliseconds, so the position must be at least one second
             // of samples, which is the track's frequency: 44100 samples for a 44100 Hz track.
             // After the restart it must be below half a second.
             EXPECT_GE(platform::GetSoundPlaySample(track.kitHandle()), track.frequency);
             next();
             EXPECT_TRUE(soundPlaying(track));
             EXPECT_LT(platform::GetSoundPlaySample(track.kitHandle()), track.frequency / 2);
         }},
        {"＠フェードアウト",
         [&] {
             play({"＠BGM、School_day", "m", "", "＠フェードアウト、30", "n", "", "＠BGM、School_day", "o", "",
                   "＠フェードアウト、0", "p"});
             next();
             // The track stops being the current one at once, while it is still heard; until the
             // fade is over it is kept as fadingOutBgm.
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             EXPECT_EQ(Zorel::playbackState().fadingOutBgm, schoolDay);
             EXPECT_GT(Zorel::playbackState().fadeFramesLeft, 0);
             // Longer than the 30 frames the script asks for, so the fade has finished and the
             // sound must have stopped.
             run(40);
             EXPECT_FALSE(soundPlaying(Zorel::soundTables().bgmTable[size_t(schoolDay)]));
             next();
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().bgmTable[size_t(schoolDay)]));
             next();
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             EXPECT_FALSE(soundPlaying(Zorel::soundTables().bgmTable[size_t(schoolDay)]));  // at once
         }},
        {"＠SE",
         [&] {
             play({"＠SE、Ok", "m"});
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().seTable[size_t(getSeId("Ok"))]));
         }},
        {"＠ボイス",
         [&] {
             play({"＠ボイス、Sayuri,attack,1", "m"});
             const Zorel::Sound voice = Zorel::getVoice("attack", getVoiceId("Sayuri"), 1);
             ASSERT_GE(voice.kitHandle(), 0);
             EXPECT_TRUE(soundPlaying(voice));
             // The neighbouring voice of the same speaker and category has to stay silent, which
             // shows that the third value of the command picks the line.
             EXPECT_FALSE(soundPlaying(Zorel::getVoice("attack", getVoiceId("Sayuri"), 0)));
         }},
        {"＠DLCボイス読み込み",
         [&] {
             play({"＠DLCボイス読み込み、extra", "＠ボイス、Sayuri,scenario,0", "m"});
             const auto& list =
                 Zorel::soundTables().voiceIndex[getVoiceId("Sayuri")].lists[Zorel::scenarioVoiceCategory];
             // Guards list[0] below, and shows that the prepared file alone makes up the list, so
             // the scenario voice number 0 in the script can only be that file.
             ASSERT_EQ(list.size(), 1u);
             EXPECT_TRUE(soundPlaying(Zorel::soundTables().voiceTable[size_t(list[0])]));
         }},
        {"＠エフェクト",
         [&] {
             // Waits until no effect is left from before the script. Otherwise isRunning() could
             // be true without the command having done anything.
             runTo([&] { return !gameEnv->effect->isRunning(); }, 200);
             play({"＠エフェクト、Magic,100,200,300,400", "m"});
             EXPECT_TRUE(gameEnv->effect->isRunning());
         }},
        // ---- flow ----
        {"＠ジャンプ",
         [&] {
             play({"＠ジャンプ、*b", "skipped", "", "*b", "m"});
             EXPECT_EQ(talk().message, "m");
         }},
        {"＠選択肢",
         [&] {
             // The texts come first and their labels after them, in the same order, so the second
             // text B belongs to *b. Choosing the second bar must therefore show rb and pass over
             // ra.
             play({"q", "", "＠選択肢、A、B、*a、*b", "*a", "ra", "", "*b", "rb"});
             next();
             EXPECT_TRUE(talk().choicesShown);
             EXPECT_EQ(talk().message, "q");
             EXPECT_EQ(talk().choiceTexts, (std::vector<Zorel::String>{"A", "B"}));
             run(20);
             click(640, 298);  // the second bar
             EXPECT_EQ(talk().message, "rb");
         }},
        {"＠変数で終了",
         [&] {
             var(5) = 0;
             play({"＠変数で終了、5", "m", "", "＠変数、5,1", "＠変数で終了、5", "n"});
             // With the variable at 0 the command does nothing and message m is shown. The second
             // script part sets it to 1 just before the same command, which then closes the talk
             // without showing n.
             EXPECT_EQ(talk().closeCountdown, 0);
             next();
             EXPECT_FALSE(talk().active);
             EXPECT_EQ(talk().endState, TalkEndClose);
             EXPECT_EQ(gameEnv->mode, GameMode::Story);
         }},
        {"＠セーブ",
         [&] {
             play({"＠セーブ", "m"});
             ASSERT_TRUE(wiring.parts.saves->isOpen());
             run(20);
             rightClick(640, 700);
             run(16);
             EXPECT_FALSE(wiring.parts.saves->isOpen());
         }},
        {"＠セーブ禁止",
         [&] {
             play({"＠セーブ禁止", "m"});
             EXPECT_TRUE(talk().saveForbidden);
             // The click has to be without effect; the same menu is still on screen, only saving
             // is refused.
             click(1184, 528);  // the menu's save button
             EXPECT_FALSE(wiring.parts.saves->isOpen());
             // The right button drags the view instead of hiding the window.
             mouseX = 600;
             mouseY = 300;
             // A frame with the cursor at 600, 300 and no button down comes first, so that the
             // drag starts from there. Moving to 650, 320 with the button held then gives a view
             // offset of exactly 50 and 20, and letting go brings it back to 0.
             run(1);
             right = true;
             run(1);
             mouseX = 650;
             mouseY = 320;
             run(1);
             EXPECT_FLOAT_EQ(talk().view.x, 50.0f);
             EXPECT_FLOAT_EQ(talk().view.y, 20.0f);
             EXPECT_TRUE(talk().windowVisible);
             right = false;
             run(1);
             EXPECT_FLOAT_EQ(talk().view.x, 0.0f);
         }},
        {"＠スキップ禁止、＠スキップ許可",
         [&] {
             play({"＠スキップ禁止", "a", "", "b", "", "＠スキップ許可", "c", "", "d", "", "e"});
             keys[size_t(keyCtrl)] = true;
             // With skipping forbidden, ten frames with the key held must not move the talk past
             // message a.
             run(10);
             EXPECT_EQ(talk().message, "a");
             keys[size_t(keyCtrl)] = false;
             // The key is up during these clicks, so each moves on by one message only: a to b,
             // then b to c. The permission is read on the way to c.
             next();
             next();
             EXPECT_EQ(talk().message, "c");
             keys[size_t(keyCtrl)] = true;
             runTo([&] { return talk().message == "e"; }, 20);
             keys[size_t(keyCtrl)] = false;
         }},
        {"＠トーストロック、＠トーストロック解除",
         [&] {
             play({"＠トーストロック", "m", "", "＠トーストロック解除", "n"});
             EXPECT_TRUE(toastState().lock);
             next();
             EXPECT_FALSE(toastState().lock);
         }},
        // ---- campaign state ----
        {"＠変数",
         [&] {
             play({"＠変数、7,42", "m"});
             EXPECT_EQ(var(7), 42);
         }},
        {"＠スイッチ破壊処理",
         [&] {
             // Starts from a value other than 0, so the row shows that the command counts up by
             // one each time and does not just set a number: 2 becomes 4 after two calls in a row.
             var(108) = 2;
             play({"＠スイッチ破壊処理", "＠スイッチ破壊処理", "m"});
             EXPECT_EQ(var(108), 4);
         }},
        {"＠チケット",
         [&] {
             // The first number is the index of the counter, the second the amount added to it.
             const int before = player().tickets[2];
             play({"＠チケット、2,5", "m"});
             EXPECT_EQ(player().tickets[2], before + 5);
         }},
        {"＠Lv",
         [&] {
             newParty();
             // levelUp() takes the number of levels to gain, not the level to reach, hence the
             // difference. Level 7 lies above the script's first 5 and below the cap, so both
             // sides of the rule are tested.
             player().party[1]->levelUp(7 - player().party[1]->level);
             play({"＠Lv、5", "m", "", "＠Lv、99", "n"});
             EXPECT_EQ(memberOf(player(), sayuri)->level, 5);
             EXPECT_EQ(memberOf(player(), hyakka)->level, 7);  // above already: kept
             next();
             for (const CChara* unit : player().party) EXPECT_EQ(unit->level, 50);  // the cap
         }},
        {"＠追加",
         [&] {
             newParty();
             toastState().queue.clear();
             play({"＠追加、Norvi", "m"});
             const CChara* joined = memberOf(player(), norvi);
             ASSERT_NE(joined, nullptr);
             // A newcomer starts at the default level from the character database, so the expected
             // value is read from there and changes with the data.
             EXPECT_EQ(joined->level, gameDatabase().chara.get(norvi, "deflv").toInt());
             EXPECT_EQ(joined->side, 0);
             EXPECT_EQ(player().party.size(), 3u);
             // The join toast is of kind 2, which the toasts do not show.
             EXPECT_TRUE(toastState().queue.empty());
         }},
        {"＠離脱",
         [&] {
             newParty();
             // Both messages are played inside the capture, because the error for the unknown name
             // is printed only when next() reads the second command.
             const std::string log = logOf([&] {
                 play({"＠離脱、Hyakka", "m", "", "＠離脱、Nobody", "n"});
                 next();
             });
             EXPECT_NE(log.find("[Error]\t＠離脱 存在しないキャラ Nobody"), std::string::npos) << log;
             EXPECT_EQ(memberOf(player(), hyakka), nullptr);
             EXPECT_EQ(player().party.size(), 1u);  // the unknown name takes nobody
             EXPECT_EQ(talk().message, "n");
         }},
        {"＠アイテム",
         [&] {
             const int before = itemCount(player(), painkiller);
             const size_t toasts = toastState().queue.size();
             play({"＠アイテム、Tintuzai", "m"});
             EXPECT_EQ(itemCount(player(), painkiller), before + 1);
             // This form hands the item over silently; the toast form in the next row gives the
             // same item and adds exactly one toast.
             EXPECT_EQ(toastState().queue.size(), toasts);
         }},
        {"＠アイテムトースト",
         [&] {
             const int before = itemCount(player(), painkiller);
             toastState().queue.clear();
             play({"＠アイテムトースト、Tintuzai", "m"});
             EXPECT_EQ(itemCount(player(), painkiller), before + 1);
             ASSERT_EQ(toastState().queue.size(), 1u);
             EXPECT_EQ(toastState().queue[0].kind, 0);
             EXPECT_NE(std::string(toastState().queue[0].text.c_str()).find(itemData(painkiller).name.c_str()),
                       std::string::npos);
         }},
        {"＠アイテム削除、＠スロットアップ、＠スロットアップ2",
         [&] {
             const std::string log = logOf([&] {
                 play({"＠アイテム削除", "＠スロットアップ", "＠スロットアップ2", "m"});
             });
             // Counts the error lines one by one, since each of the three commands has to print
             // its own. The search resumes one character after the last hit, so it moves forward
             // and ends when no further hit is found.
             size_t count = 0;
             for (size_t at = log.find("[Error]\tnouse"); at != std::string::npos;
                  at = log.find("[Error]\tnouse", at + 1))
                 ++count;
             EXPECT_EQ(count, 3u) << log;
             EXPECT_EQ(talk().message, "m");
         }},
        {"＠潜在",
         [&] {
             var(201) = 0;
             // The item to hand out is named by a variable, not by the script: with argument 0 the
             // command takes the id found here.
             var(191) = painkiller;
             const int before = itemCount(player(), painkiller);
             // The line right after the command is replaced by the text that the command builds,
             // so "skipped" must never be shown. The error is logged along with it, and the next
             // click leads straight to m.
             const std::string log = logOf([&] { play({"＠潜在、0", "skipped", "m"}); });
             EXPECT_NE(log.find("[Error]\t表示されちゃダメなメッセージ"), std::string::npos) << log;
             EXPECT_EQ(itemCount(player(), painkiller), before + 1);
             EXPECT_EQ(talk().message, Zorel::String("　\n　　潜在能力「") + itemData(painkiller).name + "」を入手！");
             next();
             EXPECT_EQ(talk().message, "m");
         }},
        {"＠？潜在、＠？アイテム、＠？お金",
         [&] {
             // One variable serves all three queries. The first two read it as an item id and the
             // third as an amount of money, which is why the expected sum further down is the
             // item's id.
             var(numberOf(GameVar::TreasureFound)) = painkiller;
             const int before = itemCount(player(), painkiller);
             play({"＠？潜在", "skipped", "＠？アイテム", "skipped", "＠？お金", "skipped", "m"});
             EXPECT_EQ(talk().message, Zorel::String("　\n　　潜在能力「") + itemData(painkiller).name + "」を入手！");
             next();
             EXPECT_EQ(talk().message, Zorel::String("　\n　　「") + itemData(painkiller).name + "」を入手！");
             // Only the first two queries hand over an item, so the count is two higher here and
             // the money query adds none.
             EXPECT_EQ(itemCount(player(), painkiller), before + 2);
             next();
             EXPECT_EQ(talk().message, Zorel::String("　\n　　%d円を入手！", painkiller));
             next();
             EXPECT_EQ(talk().message, "m");
         }},
        {"＠花火離脱処理",
         [&] {
             // The sword (one slot) is made a staff for the row, the kind the fireworks' leaving hands back.
             const int staff = getItemId("Sword");
             // This is a reference into the shared item table and not a copy, so the change is
             // seen by the whole game. The old category is put back at the end of the row.
             ItemData& record = itemData(staff);
             const int category = record.category;
             record.category = 9;
             // Emptied so that the two items obtained next are the known contents of this bag: one
             // of category 9, which must be taken back, and one of another category, which must
             // not be paid for.
             player().bags[0].clear();
             player().obtainItem(ItemObject(staff, 1, 0, 0, 0, false), false);
             player().obtainItem(ItemObject(getItemId("Sayurisouken"), 1, 0, 0, 0, false), false);  // no staff
             const auto tickets = player().tickets;
             play({"＠花火離脱処理", "m"});
             // Each counter stays within what a save keeps (the sword is worth 300).
             EXPECT_EQ(player().tickets[0], std::min(tickets[0] + itemData(staff).price, ticketLimit));
             EXPECT_EQ(player().tickets[3], std::min(tickets[3] + enchantData(1).price, ticketLimit));
             // A counter that has no part in the refund must stay as it was.
             EXPECT_EQ(player().tickets[1], tickets[1]);
             record.category = category;
         }},
        {"＠スプライトリロードPlayer",
         [&] {
             newParty();
             CChara& unit = *player().party[0];
             ASSERT_NE(unit.battler, nullptr);
             // Both sets of frames are emptied first, so a valid handle afterwards can only come
             // from the command's reload.
             unit.battler->frames.fill({});
             unit.walkFrames.fill({});
             play({"＠スプライトリロードPlayer、Sayuri", "m"});
             EXPECT_GE(unit.battler->frames[0].getHandle(), 0);
             EXPECT_GE(unit.walkFrames[0].getHandle(), 0);
         }},
        {"＠第2部最終話演出",
         [&] {
             play({"＠第2部最終話演出", "m"});
             // Parts are counted from 0, so the second part is number 1 here and the third part is
             // number 2 in the next row.
             EXPECT_EQ(gameEnv->scenario->part, 1);
             EXPECT_EQ(gameEnv->scenario->scenario, 26);
             EXPECT_TRUE(player().hasMedal(49));
             EXPECT_TRUE(talk().windowForcedHidden);
             // Puts the campaign back to its first scenario, since the command has moved it to the
             // finale.
             wiring.parts.campaign->setScenario(0, 0);
         }},
        {"＠第3部最終話演出",
         [&] {
             play({"＠第3部最終話演出", "m"});
             EXPECT_EQ(gameEnv->scenario->part, 2);
             EXPECT_EQ(gameEnv->scenario->scenario, 35);
             EXPECT_TRUE(player().hasMedal(66));
             EXPECT_TRUE(talk().windowForcedHidden);
             wiring.parts.campaign->setScenario(0, 0);
         }},
        {"＠スイッチ、＠開花置換準備、＠開花置換終了、＠お金、＠PP、＠用語、＠アンロック",
         [&] {
             // These commands have no outcome of their own to check here. The row only asks that
             // they log no error and let the script run on to its message.
             const std::string log = logOf([&] {
                 play({"＠スイッチ、1", "＠開花置換準備", "＠開花置換終了", "＠お金、100", "＠PP、1", "＠用語、x",
                       "＠アンロック、1", "m"});
             });
             EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
             EXPECT_EQ(talk().message, "m");
         }},
        // ---- the talk's end ----
        {"＠タイトル",
         [&] {
             play({"＠BGM、School_day", "＠タイトル", "m"});
             // The end state is set and the music stopped as soon as the command is read, but the
             // talk closes and the mode changes only later, which the 64 frames below allow for.
             EXPECT_EQ(talk().endState, TalkEndTitle);
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             run(64);
             EXPECT_FALSE(talk().active);
             EXPECT_EQ(gameEnv->mode, GameMode::Title);
         }},
        {"＠エンディング",
         [&] {
             // "＠エンディング、n" plays ending variant n - 1. Variant 1 (n 2) stops the
             // music, shows nothing and has no way out but the shell's key to the title.
             play({"＠BGM、School_day", "＠エンディング、2", "m"});
             // The end state is the command's number plus 3: 1 gives 4, 2 gives 5 and 3 gives 6.
             EXPECT_EQ(talk().endState, 5);
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             // Cleared before the ending starts, so that a flag found set afterwards was set by
             // this ending.
             gameEnv->storyFlags = {};
             run(64);
             ASSERT_EQ(gameEnv->mode, GameMode::Ending);
             EXPECT_EQ(gameEnv->ending->getVariant(), 1);
             EXPECT_TRUE(gameEnv->storyFlags[1]);
             // A long stretch without input shows that this variant stays black and does not leave
             // by itself.
             run(300);
             look();
             EXPECT_TRUE(gamerun::near(pixel(640, 360), {0, 0, 0}, 4));
             EXPECT_EQ(gameEnv->mode, GameMode::Ending);
             press(returnToTitleKey);
             EXPECT_EQ(gameEnv->mode, GameMode::Title);
             // Variant 2 (n 3), the staff roll.
             play({"＠BGM、School_day", "＠エンディング、3", "m"});
             EXPECT_EQ(talk().endState, 6);
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             run(64);
             ASSERT_EQ(gameEnv->mode, GameMode::Ending);
             EXPECT_EQ(gameEnv->ending->getVariant(), 2);
             EXPECT_TRUE(gameEnv->storyFlags[2]);
             press(returnToTitleKey);
             EXPECT_EQ(gameEnv->mode, GameMode::Title);
         }},
        {"＠終了",
         [&] {
             wiring.parts.campaign->setScenario(0, 0);
             // Both counters of the scenario card are set to zero after setScenario(), so no card
             // is pending when the talk ends.
             gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
             play({"＠BGM、School_day", "＠終了", "m"});
             EXPECT_EQ(talk().endState, TalkEndScenario);
             EXPECT_EQ(Zorel::playbackState().currentBgm, -1);
             run(64);
             EXPECT_FALSE(talk().active);
             EXPECT_TRUE(wiring.parts.movie->playing());  // the first scenario's end: the opening
             press(keyEscape);
             // With the movie skipped, the campaign has to step from scenario 0 to scenario 1.
             runTo([&] { return gameEnv->scenario->scenario == 1; }, 100);
         }},
    };
    // The count alone catches a row added without a case. The lookup below then checks the text,
    // and a case whose text matches no row fails there.
    ASSERT_EQ(std::size(rows), std::size(commandCases)) << "every row has its case";
    const std::string command = GetParam().command;
    const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) { return r.command == command; });
    // Stops the test before row would be dereferenced at the end of the array.
    ASSERT_NE(row, std::end(rows)) << command;
    SCOPED_TRACE(command);
    row->run();
}

// The generator replaces the plain index, so the first case runs as
// EveryCommand/TalkCommand.ChangesWhatItNames/Background and can be picked by that name in a test
// filter.
INSTANTIATE_TEST_SUITE_P(EveryCommand, TalkCommand, testing::ValuesIn(commandCases),
                         [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Ending variant 0 after "＠エンディング、1": the talk's music plays on, the
// slide show over black, then the movie, and the campaign goes on with the
// next scenario.
TEST_F(TalkCommandsRun, EndingZeroShowsItsSlidesThenTheMovieAndTheStoryGoesOn) {
    // Starts at scenario 3 so that "goes on with the next" is a definite value to wait for at the
    // end, scenario 4.
    wiring.parts.campaign->setScenario(0, 3);
    gameEnv->scenario->cardTimer = gameEnv->scenario->cardFade = 0;
    play({"＠BGM、School_day", "＠エンディング、1", "m"});
    EXPECT_EQ(talk().endState, 4);
    EXPECT_EQ(Zorel::playbackState().currentBgm, getMusicId("School_day"));
    run(64);
    ASSERT_EQ(gameEnv->mode, GameMode::Ending);
    CEnding& ending = *gameEnv->ending;
    EXPECT_EQ(ending.getVariant(), 0);
    EXPECT_TRUE(gameEnv->storyFlags[0]);
    // The first picture in full, then black after the last has faded.
    runTo([&] { return ending.getFrame() == 400; }, 420);
    look();
    keepShot("ending_slide.png");
    int lit = 0;
    // Samples a grid of 16 columns and 9 rows, 144 points in all. More than 20 of them must differ
    // from black, which tells a slide from an empty screen even if the picture has large dark
    // areas.
    for (int x = 40; x < 1280; x += 80)
        for (int y = 40; y < 720; y += 80) lit += gamerun::near(pixel(x, y), {0, 0, 0}, 8) ? 0 : 1;
    EXPECT_GT(lit, 20);
    // That is 1160 frames after the first look, so the limit of 1200 leaves only a little slack.
    runTo([&] { return ending.getFrame() == 1560; }, 1200);
    look();
    EXPECT_TRUE(gamerun::near(pixel(640, 360), {0, 0, 0}, 4));
    runTo([&] { return wiring.parts.movie->playing(); }, 60);
    // The mode is back to Story while the movie is still playing, so the campaign is already in
    // place when Escape ends the film.
    EXPECT_EQ(gameEnv->mode, GameMode::Story);
    press(keyEscape);
    runTo([&] { return gameEnv->scenario->scenario == 4; }, 120);
}

// "＠離脱" in an event talk over the map: the member's unit leaves the map
// with it, and the map plays on.
TEST_F(TalkCommandsRun, AMemberWhoLeavesOnTheMapLeavesIt) {
    const int hyakka = getCharaId("Hyakka");
    CWar& war = openFirstMap();
    ASSERT_EQ(gameEnv->mode, GameMode::War);
    // The unit must be on the map beforehand, or its absence at the end would prove nothing.
    ASSERT_NE(war.firstUnitOfChara(hyakka), nullptr);
    // Written by hand because play() would switch the game to Story mode. Here the map has to stay
    // the current mode while the talk runs over it, starting from the label.
    std::ofstream("data/scenario/commandtest.txt", std::ios::binary) << "*leave\r\n＠離脱、Hyakka\r\nm\r\n";
    wiring.parts.talk->start("commandtest", "*leave");
    runTo([&] { return talk().message == "m"; }, 10);
    EXPECT_EQ(memberOf(player(), hyakka), nullptr);
    EXPECT_EQ(war.firstUnitOfChara(hyakka), nullptr);
    // Leaves the map some frames to run without the unit, so that trouble caused by its removal
    // has a chance to show.
    run(30);
    EXPECT_EQ(gameEnv->mode, GameMode::War);
}

}  // namespace
