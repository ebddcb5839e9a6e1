// CSave: tabs from the save folders, captions, and the save and load flows
// with their questions, fades and refusals, over fake save files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "database/database.h"
#include "database/text_table.h"
#include "engine/game_services.h"
#include "platform/kit.h"
#include "saves/save_screen.h"
#include "shell/dialog.h"
#include "support/table_folder.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the real save files behind CSave. Each saveGame or loadGame call is logged as
// text, so a test can compare the exact folder and slot asked for, and a save that is not refused
// fills the slot map that readSlot answers from. The map is keyed by slot alone, so a filled slot
// looks filled in whatever folder is open.
struct FakeFiles : SaveScreenFiles {
    bool saveGame(const Zorel::String& folder, int slot) override {
        calls.push_back("save " + folder + " " + std::to_string(slot));
        // A refused save is still logged but leaves the slot as it was. The play time counts 60 to
        // the second: 216000 / 60 = 3600 seconds, shown as 01:00:00.
        if (!refuse) saved[slot] = SaveSlotSummary{2, 10, 0, 216000, 0};
        return !refuse;
    }
    bool loadGame(const Zorel::String& folder, int slot) override {
        calls.push_back("load " + folder + " " + std::to_string(slot));
        return !refuse;
    }
    SaveSlotSummary readSlot(const Zorel::String&, int slot) override {
        auto found = saved.find(slot);
        // A slot that is not in the map answers a default summary, which the screen takes as
        // empty.
        return found == saved.end() ? SaveSlotSummary{} : found->second;
    }
    // The screen gets pointers to this object's own fields, so what it writes (page, folder, last
    // slot) can be read back by the test. The object must therefore outlive the screen.
    SaveScreenGlobals globals() override { return {&folder, &page, &lastPage, &lastSlot, &capture}; }

    std::vector<std::string> calls;
    std::map<int, SaveSlotSummary> saved;
    // When set, saves and loads both fail, after being logged.
    bool refuse = false;
    Zorel::String folder = "default";
    int page = 0, lastPage = 0, lastSlot = 0, capture = -1;
};

// Runs a CSave against fake files, real folders under "save" and hand-fed mouse input. The screen
// moves only when a test calls frame(), and a question it opens stays unanswered until answer() is
// called.
class SaveScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TestSupport::enterTableFolder("saves", {"database", "saves"});
        // Swallows what loading the tables prints. The database is loaded before the text table,
        // which is built from its text.
        testing::internal::CaptureStdout();
        gameDatabase().load("");
        loadTextTable(gameDatabase().text);
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override {
        // The folder listing goes through the kit's handles: a kit shut down
        // by an earlier test answers none, so this one runs its own.
        platform::ConfigurePlatform(
            {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
        ASSERT_EQ(platform::InitializeKit(), 0);
        // frame() writes the mouse into this same object, so it has to be the registered one
        // before any screen is updated.
        Zorel::setGameServices(&services);
        std::error_code ignored;
        // Clears folders or a plain file named "save" left by an earlier test; the error_code form
        // reports a failure without throwing.
        fs::remove_all("save", ignored);
        // Three folders that must become tabs and two, "__x" and ".x", that must not.
        for (const char* folder : {"save/default", "save/__stagesave", "save/__turnsave", "save/__x", "save/.x"})
            fs::create_directories(folder);
        // The dialog state is shared by the whole program, so a question left open by one test
        // would otherwise reach the next.
        dialogState().open = false;
    }
    void TearDown() override {
        // Unregistered before the fixture's member is destroyed, so that no global pointer to it
        // remains.
        Zorel::setGameServices(nullptr);
        platform::ShutdownKit();
    }

    // One frame with the mouse at (mx, my) and the left (1) or right (2) button newly down.
    void frame(CSave& screen, int mx = 0, int my = 0, int button = 0) {
        // The last call left the buttons released, so the previous state is "up" and a button
        // given here counts as newly pressed, even when the same one is clicked in successive
        // frames.
        auto& in = services.inputRecords;
        in.prevMouseButtons = in.mouseButtons;
        in.mouseButtons = {button == 1, button == 2, false};
        in.mouseX = mx;
        in.mouseY = my;
        screen.update();
        // Lets go of the button again after the update, ready for the next call.
        in.prevMouseButtons = in.mouseButtons;
        in.mouseButtons = {false, false, false};
    }
    // Answers the open question as the player would: 0 accepts and 1 declines. The screen acts on
    // it in its next update, so a frame() must follow.
    void answer(int button) {
        dialogState().open = false;
        dialogState().result = button;
    }
    // Slot d's Save and Load buttons on a panel at (40, 40).
    static int slotX(int d) { return 40 + 40 + 288 * (d % 4); }
    static int slotY(int d) { return 40 + 88 + 248 * (d / 4); }

    Zorel::LocalGameServices services;
    FakeFiles files;
};

TEST_F(SaveScreen, TabsAreTheUserFoldersAndTheTwoAutomaticOnes) {
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    // Folder listings come in no fixed order, so a sorted copy is compared.
    std::vector<Zorel::String> folders = screen.getTabFolders();
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<Zorel::String>{"__stagesave", "__turnsave", "default"}));
    // Three tabs share the 1120 that a single tab would fill: 3 * 368 = 1104, with 16 left over.
    EXPECT_EQ(screen.getTabWidth(), 368);
    const std::map<Zorel::String, Zorel::String> captions = {
        {"__stagesave", "ステージからロード"}, {"__turnsave", "ターンを巻き戻す"}, {"default", "default"}};
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(screen.getTabCaptions()[i], captions.at(screen.getTabFolders()[i]));
}

TEST_F(SaveScreen, WithoutFoldersTheDefaultOneIsMadeAgainAndWithoutSaveDirectoryNoTabIsShown) {
    fs::remove_all("save");
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    EXPECT_EQ(screen.getTabFolders(), std::vector<Zorel::String>{"default"});
    fs::remove_all("save");
    // A plain file in the way of the folder means that not even the default folder can be made.
    std::ofstream("save") << "not a folder";
    screen.open("", 40, 40, true, true, true);
    EXPECT_TRUE(screen.getTabFolders().empty());
    EXPECT_EQ(screen.getTabWidth(), 0);
    // Clicking where a tab would be, and then drawing, must cope with an empty tab list.
    frame(screen, 100, 80, 1);
    screen.draw();
    fs::remove("save");
}

TEST_F(SaveScreen, FolderNamesFromOutsideMustBePlainExistingFolders) {
    fs::create_directories("save/mine");
    // Refused are an empty name, either kind of slash, a leading dot and a folder that does not
    // exist; all of them give "default".
    for (const char* bad : {"", "../default", "a/b", "a\\b", ".x", "..", "missing"})
        EXPECT_EQ(plainSaveFolder(bad), "default") << bad;
    EXPECT_EQ(plainSaveFolder("mine"), "mine");
    // Opening with an empty name uses the remembered folder, and this too is checked: the screen
    // writes the corrected name back through the globals pointer.
    files.folder = "../../etc";
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    EXPECT_EQ(files.folder, "default");
    screen.open("mine", 40, 40, true, true, true);
    EXPECT_EQ(files.folder, "mine");
}

TEST_F(SaveScreen, CaptionsAndDetails) {
    // The first value is the part, counted from 0, and the second the episode. Part 2 gives the
    // prefix for the third part, while part 0 gives none.
    EXPECT_EQ(saveSlotCaption({2, 10, 0, 0, 0}), "第三部第十話 港の灯");
    EXPECT_EQ(saveSlotCaption({2, 40, 0, 0, 0}), "外伝 夏の浜辺");
    EXPECT_EQ(saveSlotCaption({0, 10, 0, 0, 0}), "第十話 港の灯");
    EXPECT_EQ(saveSlotCaption({2, 36, 0, 0, 0}), saveSlotCaption({0, 36, 0, 0, 0}));  // from 36 on, no part name
    EXPECT_EQ(saveSlotDetails({2, 10, 0, 216000, 0}), "01:00:00 ヒロイック");
    // 216000 + 3660 + 59 = 219719 ticks; divided by 60 and rounded down that is 3661 seconds, so
    // 01:01:01. The third value adds the turn, left out when it is 0, and the last one picks the
    // mode name.
    EXPECT_EQ(saveSlotDetails({2, 10, 3, 216000 + 61 * 60 + 59, 1}), "01:01:01 タクティカル3ターン");
    // 59 ticks are less than a second and show as zero.
    EXPECT_EQ(saveSlotDetails({2, 10, 1, 59, 0}), "00:00:00 ヒロイック1ターン");
    EXPECT_EQ(saveTabWidth(1), 1120);
    // No tabs gives width 0 and must not divide by the count.
    EXPECT_EQ(saveTabWidth(0), 0);
}

TEST_F(SaveScreen, SaveAsksOnlyOverAFilledSlotAndLoadFadesBeforeLoading) {
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    // Page buttons stand 36 apart, so the fifth one selects page index 4.
    frame(screen, 40 + 42 + 36 * 4, 40 + 598, 1);  // page "05"
    EXPECT_EQ(files.page, 4);
    frame(screen, slotX(2) + 10, slotY(2) + 200, 1);  // Save on the empty slot 2
    // Slots are numbered through all pages: page 4 * 8 + place 2 = 34.
    EXPECT_EQ(files.calls, std::vector<std::string>{"save default 34"});
    EXPECT_FALSE(dialogState().open);
    EXPECT_EQ(files.lastSlot, 34);
    // The header of the place on the page is refreshed by the save itself, without reopening the
    // screen.
    EXPECT_FALSE(screen.getHeaders()[2].isEmpty());

    frame(screen, slotX(2) + 10, slotY(2) + 200, 1);  // Save again: the question
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, "第十話 港の灯\nに上書きセーブしますか？");
    // Declining the question leaves the one earlier save as the only call.
    answer(1);
    frame(screen);
    EXPECT_EQ(files.calls.size(), 1u);

    frame(screen, slotX(2) + 140, slotY(2) + 200, 1);  // Load: the question, then the fade
    ASSERT_TRUE(dialogState().open);
    EXPECT_EQ(dialogState().text, "第十話 港の灯\nをロードしますか？");
    answer(0);
    frame(screen);
    // Accepting only starts the fade; nothing has been loaded yet.
    EXPECT_EQ(screen.getCloseCountdown(), 16);
    // Fifteen frames bring the countdown from 16 to 1, one short of the load. Clicking Load all
    // the while must neither restart the fade nor ask again.
    for (int i = 0; i < 15; ++i) frame(screen, slotX(2) + 140, slotY(2) + 200, 1);  // clicks do nothing
    EXPECT_EQ(files.calls.size(), 1u);
    EXPECT_TRUE(screen.isOpen);
    frame(screen);
    EXPECT_FALSE(screen.isOpen);
    EXPECT_EQ(files.calls.back(), "load default 34");
}

TEST_F(SaveScreen, ARefusedLoadLeavesTheScreenOpenAndTheGameAsItWas) {
    files.saved[3] = SaveSlotSummary{0, 0, 0, 100, 0};
    files.refuse = true;
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    frame(screen, slotX(3) + 140, slotY(3) + 200, 1);
    answer(0);
    // The first frame takes the answer and the other 16 run the fade down, at whose end the load
    // is tried and refused. The single logged call shows that it is not tried again.
    for (int i = 0; i < 17; ++i) frame(screen);
    EXPECT_EQ(files.calls, std::vector<std::string>{"load default 3"});
    EXPECT_TRUE(screen.isOpen);
}

TEST_F(SaveScreen, TheAutomaticFoldersCannotBeSavedInto) {
    CSave screen(files);
    for (const char* folder : {"__stagesave", "__turnsave"}) {
        screen.open(folder, 40, 40, true, true, true);
        // The slot is empty, so in an ordinary folder this click would save at once without a
        // question.
        frame(screen, slotX(0) + 10, slotY(0) + 200, 1);
        EXPECT_TRUE(files.calls.empty()) << folder;
        EXPECT_FALSE(dialogState().open) << folder;
    }
}

// Load on an empty slot asks nothing; a slot that loads becomes the last
// used one, and the first slot of the first page loads like any other.
TEST_F(SaveScreen, LoadAsksOnlyForAFilledSlotAndSlotZeroLoads) {
    files.saved[0] = SaveSlotSummary{0, 10, 0, 100, 0};
    files.saved[3] = SaveSlotSummary{0, 10, 0, 100, 0};
    // Differs from both slots loaded below, so a last slot that was never updated would show.
    files.lastSlot = 5;
    CSave screen(files);
    screen.open("", 40, 40, true, true, true);
    frame(screen, slotX(1) + 140, slotY(1) + 200, 1);
    EXPECT_FALSE(dialogState().open);
    // Slot 0 comes second, when the last slot is 3, so that 0 has to be stored as a real slot
    // number and not taken as "none".
    for (int slot : {3, 0}) {
        SCOPED_TRACE(slot);
        screen.open("", 40, 40, true, true, true);
        frame(screen, slotX(slot) + 140, slotY(slot) + 200, 1);
        ASSERT_TRUE(dialogState().open);
        answer(0);
        frame(screen);
        // The last slot is already set when the answer is taken, before the fade has run and the
        // load is called.
        EXPECT_EQ(files.lastSlot, slot);
        for (int i = 0; i < 16; ++i) frame(screen);
        EXPECT_FALSE(screen.isOpen);
        EXPECT_EQ(files.calls.back(), "load default " + std::to_string(slot));
    }
    EXPECT_EQ(files.calls.size(), 2u);
}

TEST_F(SaveScreen, ARightClickClosesAfterTheFadeWhenClosingIsAllowed) {
    CSave screen(files);
    // The last argument says whether the player may close the screen. With false a right click
    // does not even start the countdown.
    screen.open("", 40, 40, true, true, false);
    frame(screen, 0, 0, 2);
    EXPECT_EQ(screen.getCloseCountdown(), 0);
    screen.open("", 40, 40, true, true, true);
    frame(screen, 0, 0, 2);
    // Closing uses the same 16-frame fade as loading, but no file call follows it.
    for (int i = 0; i < 16; ++i) frame(screen);
    EXPECT_FALSE(screen.isOpen);
    EXPECT_TRUE(files.calls.empty());
}

}  // namespace
