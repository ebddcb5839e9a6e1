/*
 * Drives the top-level scene directly, one update and one draw at a time, after a full boot to the
 * title. The parts it calls report to a recorder, and the tests compare the recorded names to see
 * which parts ran and in what order. A test usually sets the mode and the state of the parts,
 * calls frame() and reads the calls. A derived fixture does the same in developer mode, where the
 * reload key and the effect viewer work.
 */
#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/input.h"
#include "script/host.h"
#include "script/values/base.h"
#include "shell/frame_loop.h"
#include "game/game.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

namespace {

using ShellFixture::partState;
using Calls = std::vector<std::string>;

class GameTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(boot());
        runUntilTitle();
        ASSERT_EQ(gameEnv->mode, GameMode::Title);
        // Start-up and loading record calls of their own, which must not mix with those of the
        // test.
        recorder.calls.clear();
    }

    // One update and draw of the top-level scene with the key pushed (or none).
    Calls frame(int pushedKey = -1) {
        Zorel::InputRecords& input = Zorel::inputState();
        // The current keys become the previous ones before the new key is set, so a key passed
        // after a frame without it counts as newly pushed. Passing the same key twice in a row
        // makes the second frame see it as held.
        input.prevKeyState = input.keyState;
        input.keyState = {};
        if (pushedKey >= 0) input.keyState[static_cast<size_t>(pushedKey)] = true;
        // Cleared for each frame, so recorder.matching after frame() also sees the last frame
        // only.
        recorder.calls.clear();
        gameEnv->game->update();
        gameEnv->game->draw();
        return recorder.calls;
    }

    // A new host reads the value, so this relies on script variables outliving the host that set
    // them.
    static int fontLoaded() {
        Zorel::psl host;
        return host.get("fontLoaded").value()->toInt();
    }
    // Run before the reload key is tested, so that a mark left by start-up is not taken for a
    // reload.
    static void resetMarks() {
        Zorel::psl host;
        host.load("data/psl/reset_marks.psl");
    }
};

TEST_F(GameTest, EachModeRunsItsSceneThenTheOverlays) {
    struct Case {
        int mode;
        bool talk;
        Calls calls;
    };
    const Calls overlays = {"update.scenario", "update.effect", "update.toast"};
    // In mode 4 with a talk, the talk is updated before the intermission but drawn after it, so it
    // lies on top.
    const Case cases[] = {
        {1, false, {"update.title", "draw.title"}},
        {2, false, {"update.gallery", "draw.gallery"}},
        {3, false, {}},
        {3, true, {"update.talk", "draw.talk"}},
        {4, true, {"update.talk", "update.intermission", "draw.intermission", "draw.talk"}},
        {5, false, {"update.war", "draw.war"}},
        {6, false, {"update.ending", "draw.ending"}},
        {7, false, {}},  // the effect viewer only in developer mode
        {9, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        gameEnv->mode = static_cast<GameMode>(c.mode);
        partState().talkActive = c.talk;
        const Calls calls = frame();
        Calls scene;
        // Overlay calls are dropped and the rest keep their order, which leaves the scene's own
        // calls. The overlays run in every case, even where no scene does, and are checked
        // separately below.
        for (const std::string& call : calls) {
            if (std::find(overlays.begin(), overlays.end(), call) == overlays.end() && call != "draw.scenario" &&
                call != "draw.effect" && call != "draw.toast")
                scene.push_back(call);
        }
        EXPECT_EQ(scene, c.calls);
        EXPECT_EQ(recorder.matching("update.scenario").size(), 1u);
        EXPECT_EQ(recorder.matching("update.toast").size(), 1u);
    }
}

TEST_F(GameTest, AnOpenDialogFreezesEverythingButStillDrawsIt) {
    gameEnv->mode = GameMode::War;
    partState().dialogOpen = true;
    partState().talkActive = true;
    partState().inBattle = true;
    // Only the dialog is updated, while every active part is still drawn. The dialog covers them
    // all except the toast, which comes last.
    EXPECT_EQ(frame(), (Calls{"update.dialog", "draw.war", "draw.talk", "draw.scenario", "draw.effect",
                              "draw.battleOverlay", "draw.dialog", "draw.toast"}));
}

TEST_F(GameTest, APlayingMovieTakesTheUpdateAndIsDrawnOnTop) {
    gameEnv->mode = GameMode::Title;
    partState().moviePlaying = true;
    // The movie's update replaces all the others, and its picture is drawn after the toast.
    EXPECT_EQ(frame(),
              (Calls{"update.movie", "draw.title", "draw.scenario", "draw.effect", "draw.toast", "draw.movie"}));
}

TEST_F(GameTest, TheFightOverlayIsDrawnOnlyInTheWarMap) {
    partState().inBattle = true;
    gameEnv->mode = GameMode::Intermission;
    // The operands run from left to right: the first looks at the record emptied by SetUp, the
    // second runs the frame, and the third looks at what that frame drew.
    EXPECT_TRUE(recorder.matching("draw.battleOverlay").empty() && frame().size() > 0 &&
                recorder.matching("draw.battleOverlay").empty());
    gameEnv->mode = GameMode::War;
    frame();
    EXPECT_EQ(recorder.matching("draw.battleOverlay").size(), 1u);
}

TEST_F(GameTest, F12ReturnsToTheTitleInTenSteps) {
    gameEnv->mode = GameMode::War;
    partState().dialogOpen = true;
    gameEnv->vars[5] = 42;
    // The key works although a dialog is open, which otherwise holds back the other updates.
    frame(returnToTitleKey);
    EXPECT_EQ(recorder.matching("f12."),
              (Calls{"f12.clearUnits", "f12.clearScenarioTimers", "f12.clearTalk", "f12.closeSave", "f12.closeConfig",
                     "f12.closeMenu", "f12.finishCamera", "f12.closeDialog", "f12.resetTitle", "f12.clearDrawPasses"}));
    EXPECT_EQ(gameEnv->mode, GameMode::Title);
    EXPECT_FALSE(partState().dialogOpen);
    // Going back to the title leaves the game variables as they were.
    EXPECT_EQ(gameEnv->vars[5], 42);
    // Held down, F12 acts once.
    Zorel::inputState().prevKeyState[returnToTitleKey] = true;
    recorder.calls.clear();
    // keyState still holds the key from the last frame(), so with the previous state set as well
    // this update sees a held key, not a push.
    gameEnv->game->update();
    EXPECT_TRUE(recorder.matching("f12.").empty());
}

TEST_F(GameTest, F5OutsideDeveloperModeDoesNothing) {
    resetMarks();
    // A reload empties the font registry, so this entry surviving shows that none took place.
    fontRegistry().fonts["kept"] = BitmapFont{};
    frame(reloadKey);
    EXPECT_EQ(fontLoaded(), 0);
    EXPECT_EQ(fontRegistry().fonts.count("kept"), 1u);
}

TEST_F(GameTest, TheFrameRateIsDrawnAtTheLowerRightInItsStyle) {
    // A font whose glyphs are fake handles: the glyph draws are recorded.
    struct Canvas : GlyphCanvas {
        void getTint(int* r, int* g, int* b) override { *r = *g = *b = 255; }
        void setTint(int, int, int) override {}
        void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) override {
            // A float holds whole numbers exactly up to 16777216, so handles counted from 1000000
            // compare without rounding.
            draws.push_back({float(glyph.getHandle()), x, y, scale});
        }
        void drawGlyphStretched(const Zorel::Sprite&, float, float, float, float) override {}
        std::vector<std::array<float, 4>> draws;
    } canvas;
    setGlyphCanvas(&canvas);
    BitmapFont font;
    font.cellSize = font.fontSize = font.advance = 16;
    font.lineHeight = 20;
    font.glyphs.resize(fullFontGlyphs);
    for (int i = 0; i < hanFontGlyphs; ++i) font.glyphs[i] = Zorel::Sprite(1000000 + i, 16, 16);
    fontRegistry().fonts["small"] = font;
    registerStyle("defaultDisable", "small", 16, 128, 128, 128);
    gameEnv->fps = 58;

    frame();
    const auto drawn = canvas.draws;
    // The same text is now drawn directly with the expected style and position. Equal records mean
    // the scene drew it the same way, with one glyph for each of the six characters of "FPS:58".
    canvas.draws.clear();
    drawText("FPS:58", "defaultDisable", 1212, 700, 0, 2, -1, false, 0, false);
    EXPECT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn, canvas.draws);

    gameEnv->settings["drawFPS"] = 0;
    canvas.draws.clear();
    frame();
    EXPECT_TRUE(canvas.draws.empty());
    // The canvas is a local object, so it is taken out before the test ends. The font and style
    // tables are shared by the whole program and would carry the fake handles into later tests.
    setGlyphCanvas(nullptr);
    fontRegistry().fonts.clear();
    textStyles().table.clear();
}

TEST_F(GameTest, TheTeardownSavesTheSettingsAndDeletesInOrder) {
    gameEnv->settings["bgmVol"] = 77;
    // The destructor does the work tested here: it saves the settings and deletes the parts. SetUp
    // emptied the record, so its first entry is the first step of the teardown.
    delete gameEnv->game;
    gameEnv->game = nullptr;
    EXPECT_EQ(recorder.calls.front(), "battle.clearBattlerScriptCache");
    EXPECT_EQ(recorder.matching("delete."),
              (Calls{"delete.effect", "delete.title", "delete.gallery", "delete.movie", "delete.ending",
                     "delete.intermission", "delete.scenario", "delete.talk", "delete.war", "delete.player",
                     "delete.skill", "delete.save", "delete.config", "delete.toast"}));
    EXPECT_EQ(gameEnv->war, nullptr);
    // The music volume is the first byte of config.dat.
    EXPECT_EQ(ShellFixture::readGameFile("config.dat")[0], 77);
}

class DeveloperGameTest : public GameTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, because that one boots the game.
        developer = true;
        GameTest::SetUp();
    }
};

TEST_F(DeveloperGameTest, F5ReloadsTheTablesAndTheFonts) {
    resetMarks();
    // This entry is not among the game's own fonts, so a reload that rebuilds the registry loses
    // it.
    fontRegistry().fonts["dropped"] = BitmapFont{};
    frame(reloadKey);
    EXPECT_EQ(fontLoaded(), 1);
    EXPECT_EQ(fontRegistry().fonts.count("dropped"), 0u);
}

TEST_F(DeveloperGameTest, ModeSevenRunsTheEffectViewer) {
    gameEnv->mode = GameMode::EffectViewer;
    frame();
    EXPECT_EQ(recorder.matching("update.viewer"), Calls{"update.viewer"});
    EXPECT_EQ(recorder.matching("draw.viewer").size(), 1u);
    // The viewer is told of the reload key as part of its update, which shows in the recorded
    // name.
    frame(reloadKey);
    EXPECT_EQ(recorder.matching("update.viewer"), Calls{"update.viewer+reload"});
}

TEST_F(DeveloperGameTest, DeveloperModeOpensTheConsoleAndSetsEveryDlcFlag) {
    EXPECT_NE(gameEnv->console, nullptr);
    EXPECT_TRUE(Zorel::psl::standardInput);
    // Without developer mode the flags are not all set; the loading tests find the first one off
    // after a plain boot.
    for (bool flag : gameEnv->dlc) EXPECT_TRUE(flag);
}

}  // namespace
