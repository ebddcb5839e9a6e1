// The title's menus in the real game on a copy of the demo folder, as a new
// player meets them: a suspend save that cannot be loaded is moved aside and
// the load screen opens, so the other saves stay within reach; a difficulty
// menu closed before it appeared never appears afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "game_loop_run.h"
#include "saves/save_files.h"
#include "tactical/war_services.h"
#include "shell/dialog.h"

namespace fs = std::filesystem;

namespace {

using gamerun::Colour;
using gamerun::near;

constexpr int continueX = 163, continueY = 483;
constexpr int newGameX = 293, newGameY = 353;
constexpr char suspendFile[] = "save/suspend.png";
constexpr char setAsideFile[] = "save/suspend_damaged.png";

std::string bytesOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const char* path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file's number on its disk: a file moved keeps it, a copy gets another.
ino_t fileNumber(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? info.st_ino : 0;
}

class TitleMenus : public gamerun::GameLoopRun {
protected:
    const GameParts& parts() const { return wiring.parts; }
    CTitle& title() { return *gameEnv->title; }
    void clickButton(int index) {
        click(dialogState().buttons[size_t(index)].x, dialogState().buttons[size_t(index)].y);
    }
    // Frames until the main menu's close has played out.
    void untilTheMainMenuIsGone() {
        ASSERT_TRUE(runUntil([&] { return !title().mainMenu->visible; }, 60));
    }
    // The frame on a 40-pixel lattice around the dialog's box in the middle,
    // away from the menu's diamonds and the heroine (which a hover or a fade
    // may change): the title's back and logo.
    std::vector<Colour> aroundTheDialog() {
        std::vector<Colour> probes;
        for (int y = 20; y < 720; y += 40)
            for (int x = 20; x < 1280; x += 40)
                if (y < 220 || x > 820 || (x > 560 && y > 470)) probes.push_back(pixel(x, y));
        return probes;
    }
    static int changedProbes(const std::vector<Colour>& before, const std::vector<Colour>& after) {
        int n = 0;
        for (size_t i = 0; i < before.size(); ++i) n += near(before[i], after[i], 8) ? 0 : 1;
        return n;
    }
    bool drawsAnyOf(const std::vector<platform::testing::DrawRecord>& log, const CDiaMenu& menu) {
        for (const Zorel::Sprite& cell : menu.cells)
            if (!of(log, cell).empty()) return true;
        return false;
    }
};

// ---- A suspend save that cannot be loaded ---------------------------------------

struct Damage {
    const char* name;
    // The damaged file from the bytes of a whole suspend save.
    std::function<std::string(const std::string&)> apply;
    const char* reason;  // the failure dialog's last line
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedSuspend : public TitleMenus, public ::testing::WithParamInterface<Damage> {};

// Continue, Yes: the failure is shown and the file goes aside, under a name
// the game never reads; after the dialog the load screen is open. The next
// Continue asks nothing and opens the load screen at once.
TEST_P(DamagedSuspend, FailsOnceThenGoesAsideAndTheLoadScreenOpens) {
    const Damage& damage = GetParam();
    gamerun::newParty(parts(), {0, 1});
    parts().saves->saveGame(defaultSaveFolder, suspendSlot);
    ASSERT_TRUE(fs::exists(suspendFile));
    const std::string damaged = damage.apply(bytesOf(suspendFile));
    writeBytes(suspendFile, damaged);

    const ino_t damagedFile = fileNumber(suspendFile);
    click(continueX, continueY);
    ASSERT_TRUE(dialogState().open);
    ASSERT_EQ(dialogState().buttonKind, 2) << "the resume question";
    // The title under the question, once the dialog has faded in.
    run(20);
    look();
    const std::vector<Colour> titleUnderDialog = aroundTheDialog();
    keepShot((std::string("suspend_") + damage.name + "_question.png").c_str());
    testing::internal::CaptureStdout();
    clickButton(1);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dialogState().open) << "no word of the failure";
    EXPECT_EQ(dialogState().buttonKind, 0);
    EXPECT_EQ(dialogState().text.find("ロードに失敗しました。"), 0u) << dialogState().text.c_str();
    EXPECT_NE(dialogState().text.find(damage.reason), std::string::npos) << dialogState().text.c_str();
    EXPECT_NE(log.find("ロード: save/suspend.png: "), std::string::npos) << log;
    EXPECT_NE(log.find("[Warn]\t読み込めない中断データ save/suspend.png を save/suspend_damaged.png に移しました"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(suspendFile));
    EXPECT_EQ(bytesOf(setAsideFile), damaged) << "the set-aside file keeps what was there";
    EXPECT_EQ(fileNumber(setAsideFile), damagedFile) << "moved, not copied";
    EXPECT_EQ(gameEnv->mode, GameMode::Title);

    // One screen at a time: under the failure the title as it was under the
    // question, its main menu still there, and no load screen yet.
    run(20);
    look();
    keepShot((std::string("suspend_") + damage.name + "_dialog.png").c_str());
    EXPECT_FALSE(parts().saves->isOpen());
    EXPECT_TRUE(title().mainMenu->visible);
    EXPECT_LE(changedProbes(titleUnderDialog, aroundTheDialog()), 2) << "the title changed under the dialog";
    EXPECT_FALSE(near(pixel(208, 200), {64, 64, 64}, 12)) << "the load screen's slot under the dialog";

    clickButton(0);
    EXPECT_FALSE(dialogState().open);
    untilTheMainMenuIsGone();
    EXPECT_TRUE(parts().saves->isOpen()) << "the load screen after the dialog";
    EXPECT_EQ(title().state, static_cast<int>(TitleState::Waiting));
    run(30);
    EXPECT_FALSE(drawsAnyOf(loggedFrame(), *title().mainMenu));
    look();
    keepShot((std::string("suspend_") + damage.name + "_load_screen.png").c_str());
    // The load screen's empty first slot where the title's picture was.
    EXPECT_TRUE(near(pixel(208, 200), {64, 64, 64}, 12));

    // Closed, and Continue again: straight to the load screen.
    rightClick(640, 700);
    run(20);
    ASSERT_FALSE(parts().saves->isOpen());
    click(640, 360);
    run(30);
    ASSERT_TRUE(title().mainMenu->visible);
    click(continueX, continueY);
    EXPECT_FALSE(dialogState().open);
    EXPECT_TRUE(parts().saves->isOpen());
}

// Ended a little way into the stored block, as a write cut off leaves it.
std::string cutShort(const std::string& save) { return save.substr(0, save.find("saVe") + 100); }
std::string empty(const std::string&) { return {}; }
// A byte in every 64 of the stored block turned over.
std::string flipped(const std::string& save) {
    std::string out = save;
    const size_t block = out.find("saVe");
    for (size_t i = block + 8; i < out.size() - 16; i += 64) out[i] = static_cast<char>(~out[i]);
    return out;
}
// A picture with no save in it: the frame on the screen.
std::string plainPng(const std::string&) {
    EXPECT_TRUE(platform::testing::SavePng(platform::testing::ReadPixels(platform::kBackBuffer), "plain.png"));
    return bytesOf("plain.png");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedSuspend,
                         ::testing::Values(Damage{"CutShort", cutShort, "セーブデータがありません"},
                                           Damage{"Empty", empty, "ファイルを読めません"},
                                           Damage{"BytesFlipped", flipped, "壊れています"},
                                           Damage{"PlainPng", plainPng, "セーブデータがありません"}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A folder stands where the damaged save would go: the save cannot be moved,
// so it stays as it was, bytes and all, and the player is told and still
// reaches the load screen.
TEST_F(TitleMenus, ASuspendSaveThatCannotBeMovedStaysAndTheLoadScreenStillOpens) {
    gamerun::newParty(parts(), {0, 1});
    parts().saves->saveGame(defaultSaveFolder, suspendSlot);
    const std::string damaged = cutShort(bytesOf(suspendFile));
    writeBytes(suspendFile, damaged);
    fs::create_directories(fs::path(setAsideFile) / "kept");

    click(continueX, continueY);
    ASSERT_EQ(dialogState().buttonKind, 2) << "the resume question";
    testing::internal::CaptureStdout();
    clickButton(1);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text.find("ロードに失敗しました。"), 0u) << dialogState().text.c_str();
    EXPECT_NE(
        log.find("[Error]\t読み込めない中断データ save/suspend.png を save/suspend_damaged.png に移せませんでした"),
        std::string::npos)
        << log;
    EXPECT_EQ(bytesOf(suspendFile), damaged) << "the save stays as it was";
    EXPECT_TRUE(fs::is_directory(fs::path(setAsideFile) / "kept")) << "the folder in the way stays as it was";

    clickButton(0);
    untilTheMainMenuIsGone();
    ASSERT_TRUE(parts().saves->isOpen()) << "the load screen after the dialog";
    run(30);
    look();
    keepShot("suspend_not_moved_load_screen.png");
    EXPECT_TRUE(near(pixel(208, 200), {64, 64, 64}, 12));
}

// ---- A menu closed before it appeared -------------------------------------------

// New Game, then the right button while the difficulty menu is still to come
// (it appears 48 frames after the choice): back at the main menu the
// difficulty diamonds never show, neither there nor over Continue's screen.
TEST_F(TitleMenus, ADifficultyMenuLeftBeforeItAppearedNeverShows) {
    click(newGameX, newGameY);
    ASSERT_EQ(title().state, static_cast<int>(TitleState::Difficulty));
    run(22);
    EXPECT_FALSE(title().rankMenu->visible) << "too late: the menu is already there";
    rightClick(640, 360);
    ASSERT_EQ(title().state, static_cast<int>(TitleState::MainMenu));
    run(60);
    EXPECT_FALSE(title().rankMenu->visible);
    EXPECT_TRUE(title().mainMenu->visible);
    EXPECT_FALSE(drawsAnyOf(loggedFrame(), *title().rankMenu));
    look();
    keepShot("title_difficulty_left_early.png");

    click(continueX, continueY);
    ASSERT_TRUE(parts().saves->isOpen());
    run(60);
    EXPECT_FALSE(title().rankMenu->visible);
    EXPECT_FALSE(drawsAnyOf(loggedFrame(), *title().rankMenu));
    look();
    keepShot("title_difficulty_left_early_continue.png");
}

// The main menu is on its way (it appears 16 frames after the click that
// calls it) when F12 returns to the title: the title starts over, and the
// menu stays away until a click after the intro calls it again.
TEST_F(TitleMenus, AReturnToTheTitleWithdrawsAMenuOnItsWay) {
    rightClick(640, 360);
    run(60);
    ASSERT_EQ(title().state, static_cast<int>(TitleState::Waiting));
    click(640, 360);
    ASSERT_EQ(title().state, static_cast<int>(TitleState::MainMenu));
    press(88);  // F12
    EXPECT_LE(title().introFrames, 2);
    run(60);
    EXPECT_FALSE(title().mainMenu->visible);
    EXPECT_EQ(title().state, static_cast<int>(TitleState::Waiting));
    run(60);
    click(640, 360);
    run(20);
    EXPECT_TRUE(title().mainMenu->visible);
}

// The same menu left after it appeared, and chosen the second time: the
// ordinary way still works (the menu comes, goes, comes again and is chosen).
TEST_F(TitleMenus, TheDifficultyMenuStillComesAfterItsDelayAndCanBeChosen) {
    click(newGameX, newGameY);
    run(60);
    ASSERT_TRUE(title().rankMenu->visible);
    rightClick(640, 360);
    run(80);
    EXPECT_FALSE(title().rankMenu->visible);
    ASSERT_TRUE(title().mainMenu->visible);
    click(newGameX, newGameY);
    run(60);
    ASSERT_TRUE(title().rankMenu->visible);
    click(436, 426);
    EXPECT_EQ(title().transitionFrames, 63);
    ASSERT_TRUE(runUntil([] { return gameEnv->mode == GameMode::Story; }, 80));
    EXPECT_EQ(parts().party->difficulty(), 1);
}

// The difficulty menu left with the right button and a main-menu entry that
// opens a dialog (ギャラリー, not yet open: its notice) clicked as soon as the
// main menu is back: the difficulty menu, still fading out, is gone, not
// left frozen half-faded under the notice while the dialog holds the frames.
TEST_F(TitleMenus, AnEntryChosenWhileTheDifficultyMenuFadesOutClosesIt) {
    click(newGameX, newGameY);
    run(80);
    ASSERT_TRUE(title().rankMenu->visible);
    rightClick(640, 360);
    run(16);
    ASSERT_GT(title().rankMenu->closeFrames, 0) << "the difficulty menu has finished fading already";
    click(422, 440);
    ASSERT_TRUE(dialogState().open);
    EXPECT_FALSE(title().rankMenu->visible);
    EXPECT_EQ(title().rankMenu->closeFrames, 0);
}

}  // namespace
