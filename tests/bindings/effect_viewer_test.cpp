// The effect viewer: the name scan of the effect script, its input and its
// screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/effect.h"
#include "platform/testing_gfx.h"
#include "tests/bindings/script_fixture.h"
#include "tests/engine/fake_game_services.h"
#include "tests/support/headless_kit.h"

namespace bindingstest {
namespace {

namespace pt = platform::testing;

// Entries keep their "\r" as lines of a CRLF script would. Names count only between "Effect {" and
// the lone "}": bind is too early and afterTheEnd too late. The two-tab lines inside slash are
// skipped, "}Boom" gives "Boom", and the kana line, which starts with the byte 0x82, is not
// listed.
const std::vector<std::string> scanned = {
    "bind(this, \"effect\");\r",
    "Effect {\r",
    "\tslash(x, y, tx, ty, target) {\r",
    "\t\tSlash()\r",
    "\t\tCreateObject(x, y, 5, 0, 10, 0);\r",
    "\t}\r",
    "}Boom(x, y, tx, ty, target) {\r",
    "\tFireBall(x, y, tx, ty, target) {\r",
    "\t\x82\xA0kana(x) {\r",
    "\tnoParenthesis\r",
    "",
    "}\r",
    "\tafterTheEnd(x) {\r",
};

// Each entry gains a "\n", so those ending in "\r" become CRLF lines and the empty entry becomes a
// bare newline.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class EffectViewerTest : public ScriptTest {
protected:
    // The current keys become the previous ones before the new set is written, so a code passed in
    // two calls running reads as held and not as a new press. The mouse buttons shift along too,
    // which keeps an earlier click from counting again.
    void pressKeys(std::initializer_list<int> down) {
        auto& in = services.input();
        in.prevKeyState = in.keyState;
        in.keyState.fill(false);
        for (int code : down) in.keyState[size_t(code)] = true;
        in.prevMouseButtons = in.mouseButtons;
        in.mouseButtons.fill(false);
    }
    // Clearing the previous buttons makes each call a fresh press, even of the button clicked just
    // before. Keys are left as they were.
    void click(int button, int x, int y) {
        auto& in = services.input();
        in.prevMouseButtons.fill(false);
        in.mouseButtons.fill(false);
        in.mouseButtons[size_t(button)] = true;
        in.mouseX = x;
        in.mouseY = y;
    }

    Zorel::FakeGameServices services;
};

TEST_F(EffectViewerTest, NamesAreScannedUpToTheEndOfTheEffectObject) {
    CEffect effect(write("effect.psl", joined(scanned)));
    // All four values start off zero, and 5000 is far past the list, so the zeros checked below
    // can only come from loadViewer.
    effect.selectedIndex = 5000;
    effect.originX = -3;
    effect.originY = 9;
    effect.backgroundIndex = 2;
    effect.loadViewer();
    // A name ends at its parenthesis; the line without one is taken to its end, so its "\r" stays
    // in the name.
    EXPECT_EQ(effect.effectNames, (std::vector<Zorel::String>{"slash", "Boom", "FireBall", "noParenthesis\r"}));
    EXPECT_EQ(effect.selectedIndex, 0);
    EXPECT_EQ(effect.originX, 0);
    EXPECT_EQ(effect.originY, 0);
    EXPECT_EQ(effect.backgroundIndex, 0);
}

TEST_F(EffectViewerTest, AScriptLongerThanAnyBufferIsReadWhole) {
    std::string text = "Effect {\r\n";
    // One filler line is 207 bytes, so it takes 1450 of them to pass 300000. They are indented by
    // two tabs and so add no names.
    std::string filler = "\t\t// " + std::string(200, '-') + "\r\n";
    while (text.size() < 300000) text += filler;
    // The only name comes after all the filler, so a read that stopped early would list nothing.
    text += "\tlateEffect(x) {\r\n\t}\r\n}\r\n";
    CEffect effect(write("effect.psl", text));
    effect.loadViewer();
    EXPECT_EQ(effect.effectNames, (std::vector<Zorel::String>{"lateEffect"}));
}

TEST_F(EffectViewerTest, ArrowsStepAndWrapTheSelectionAndTheBackground) {
    CEffect effect;
    for (int i = 0; i < 20; ++i) effect.effectNames.push_back("e" + std::to_string(i));
    struct Case {
        int from;
        std::vector<int> keys;
        int to;
    };
    // A step past an end stops at the other end and carries nothing over: from 3, ten back gives
    // 19 and not 13; from 15, ten on gives 0 and not 5. Left and right pressed together cancel
    // out.
    const std::vector<Case> cases = {
        {3, {29, 203}, 19}, {0, {203}, 19},     {19, {205}, 0},
        {15, {29, 205}, 0}, {5, {157, 205}, 6},  // only the left Ctrl steps by ten
        {7, {205, 203}, 7},
    };
    for (const Case& c : cases) {
        effect.selectedIndex = c.from;
        pressKeys({});
        auto& in = services.input();
        // pressKeys has just moved the last case's keys into the previous state. Without this
        // reset, 205 in two cases running would count as held and the selection would not move.
        in.prevKeyState.fill(false);
        for (int code : c.keys) in.keyState[size_t(code)] = true;
        effect.updateViewer();
        EXPECT_EQ(effect.selectedIndex, c.to) << c.from;
    }
    effect.backgroundIndex = 0;
    // Key 200 steps back from 0 to 3, the last of four backgrounds, and 208 below steps on from 3
    // to 0.
    pressKeys({200});
    effect.updateViewer();
    EXPECT_EQ(effect.backgroundIndex, 3);
    pressKeys({200});  // held, not pressed again
    effect.updateViewer();
    EXPECT_EQ(effect.backgroundIndex, 3);
    pressKeys({208});
    effect.updateViewer();
    EXPECT_EQ(effect.backgroundIndex, 0);
}

TEST_F(EffectViewerTest, ClicksMoveTheOriginAndStartTheSelectedEffectOnTheGrid) {
    CEffect effect;
    effect.effectNames = {"Spark", "Slash"};
    effect.selectedIndex = 1;
    // The expected values fit cells of 32 with an offset of 16 across and 8 down: 300 / 32 is 9,
    // and 9 * 32 + 16 = 304; 31 / 32 is 0, which leaves 8. Button 1 only moves the origin and
    // starts no task.
    click(1, 300, 31);
    effect.updateViewer();
    EXPECT_EQ(effect.originX, 304);
    EXPECT_EQ(effect.originY, 8);
    EXPECT_FALSE(effect.isRunning());

    // Button 0 starts a task from the origin set above to the snapped click: 3 * 32 + 16 = 112 and
    // 2 * 32 + 8 = 72.
    click(0, 100, 70);
    effect.updateViewer();
    // An assertion that ends the test, because tasks[0] is read next.
    ASSERT_EQ(effect.tasks.size(), 1u);
    const EffectTask& task = effect.tasks[0];
    EXPECT_EQ(task.x, 304);
    EXPECT_EQ(task.y, 8);
    EXPECT_EQ(task.tx, 112);
    EXPECT_EQ(task.ty, 72);
    EXPECT_EQ(task.target, 0);
    EXPECT_FALSE(task.mirror);

    CEffect empty;  // nothing listed: a click starts nothing
    click(0, 10, 10);
    empty.updateViewer();
    EXPECT_FALSE(empty.isRunning());
}

class EffectViewerDrawTest : public testsupport::HeadlessKit {
protected:
    Zorel::FakeGameServices services;
};

TEST_F(EffectViewerDrawTest, ScreenShowsTheBackgroundColour) {
    CEffect effect("no/such/effect.psl");
    effect.loadViewer();  // missing pictures and script leave it empty
    EXPECT_TRUE(effect.effectNames.empty());
    // In the order of backgroundIndex, 0 to 3.
    const uint32_t backgrounds[] = {0xFF40C040, 0xFF0080C0, 0xFF604040, 0xFFE0E0E0};
    for (int i = 0; i < 4; ++i) {
        effect.backgroundIndex = i;
        // The back buffer is selected before each draw because the pixels are read back from it.
        platform::SelectDrawTarget(platform::kBackBuffer);
        effect.drawViewer();
        pt::Image shot = pt::ReadPixels(platform::kBackBuffer);
        EXPECT_TRUE(testsupport::PixelIs(shot, 640, 360, backgrounds[i])) << i;
        EXPECT_TRUE(testsupport::PixelIs(shot, 0, 719, backgrounds[i]));
    }
}

// The selected name is the kit's debug text, which draws with a font of its
// own: no font script has run here, and the name still shows. Each frame
// clears the text first, so it never piles up, and an empty list leaves none.
TEST_F(EffectViewerDrawTest, TheSelectedNameIsTheKitsDebugTextAndOnlyThat) {
    platform::DebugPrintClear();
    platform::DebugPrintf("%s", "left over from before");
    CEffect effect;
    effect.effectNames = {"Magic", "FireBall", "Heal"};
    effect.selectedIndex = 1;
    effect.drawViewer();
    // Drawn twice on purpose: the old line must go and the name must still appear once.
    effect.drawViewer();
    EXPECT_EQ(pt::DebugLines(), (std::vector<std::string>{"FireBall"}));
    effect.selectedIndex = 2;
    effect.drawViewer();
    EXPECT_EQ(pt::DebugLines(), (std::vector<std::string>{"Heal"}));

    // A name with a percent sign is printed as it is, not read as a format.
    effect.effectNames = {"Half%d%s"};
    // The list now holds one name, so the index 2 left from above would lie outside it.
    effect.selectedIndex = 0;
    effect.drawViewer();
    EXPECT_EQ(pt::DebugLines(), (std::vector<std::string>{"Half%d%s"}));

    // The last draw left a line of text, so this also shows that drawing an empty list still
    // clears it.
    CEffect empty;
    empty.drawViewer();
    EXPECT_TRUE(pt::DebugLines().empty());
}

}  // namespace
}  // namespace bindingstest
