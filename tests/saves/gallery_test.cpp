// CGallery: the statistics reply, the lists each medal unlocks, the movie
// and music pages, leaving, and developer mode's medal key; over a fake host
// and fake music.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/database.h"
#include "database/name_tables.h"
#include "engine/date.h"
#include "engine/game_services.h"
#include "platform/testing_os.h"
#include "saves/gallery.h"
#include "shell/scroll.h"
#include "story/player.h"
#include "support/table_folder.h"

namespace {

TEST(MedalStatistics, ReadsPlayersAndCountsAndNothingBeyondTheReply) {
    // The first line gives the players, and what follows its comma is left out. Then comes one
    // count per medal until "end". Medal 0 was won by 3 of 120 players, which is 2.50%.
    MedalStatistics good = parseMedalStatistics("120,2024\n3\n0\n7\nend\n");
    EXPECT_EQ(good.playerCount, 120);
    EXPECT_EQ(good.counts, (std::vector<int>{3, 0, 7}));
    EXPECT_EQ(good.rateText(0), "取得率：  2.50%");
    EXPECT_EQ(good.rateText(1), "取得率：  0.00%");
    EXPECT_EQ(good.rateText(3), "取得率：    --");  // no count for medal 3
    struct Case {
        const char* reply;
        int players;
        size_t counts;
    };
    // An empty reply leaves -1 players, while text that is no number gives 0. With 0 players the
    // rate shows dashes, as there is nothing to divide by. In "12\n4" the last line has no line
    // break, so its count isn't taken.
    for (Case c : {Case{"", -1, 0}, {"abc", 0, 0}, {"0\n5\nend\n", 0, 1}, {"12\n", 12, 0}, {"12\n4", 12, 0}}) {
        MedalStatistics parsed = parseMedalStatistics(c.reply);
        EXPECT_EQ(parsed.playerCount, c.players) << c.reply;
        EXPECT_EQ(parsed.counts.size(), c.counts) << c.reply;
        EXPECT_EQ(parsed.rateText(0), "取得率：    --") << c.reply;
    }
    std::string huge = "1000\n" + std::string(1 << 20, '7');  // one line far beyond the reply text
    MedalStatistics cut = parseMedalStatistics(huge);
    EXPECT_EQ(cut.playerCount, 1000);
    EXPECT_TRUE(cut.counts.empty());
}

TEST(MedalStatistics, NoServerNoRequest) {
    int requests = 0;
    platform::testing::SetHttpHandler([&](const std::string& url) -> std::optional<std::string> {
        ++requests;
        EXPECT_EQ(url, "http://stats.invalid/api/getmedal.pl");
        return std::string("5\n1\nend\n");
    });
    // Unset first, so that a server named in the environment of the test run can't cause a
    // request.
    unsetenv("ZOREL_SERVER");
    EXPECT_EQ(fetchMedalStatisticsFromServer(), "");
    EXPECT_EQ(requests, 0);
    // The address ends in a slash and the path is joined to it without a second one, as the
    // handler's check shows.
    setenv("ZOREL_SERVER", "http://stats.invalid/", 1);
    EXPECT_EQ(fetchMedalStatisticsFromServer(), "5\n1\nend\n");
    EXPECT_EQ(requests, 1);
    unsetenv("ZOREL_SERVER");
    // The handler refers to the local counter, so it must be gone before the test returns.
    platform::testing::SetHttpHandler({});
}

// Writes down, in order, what the gallery asks of the game. The statistics reply stays empty
// unless a test fills it, and drawing leaves no trace.
struct FakeHost : GalleryHost {
    void playMovie(const Zorel::String& name) override { calls.push_back("movie " + name); }
    void startEnding() override { calls.push_back("ending"); }
    void startEpisode(int k) override { calls.push_back("episode " + std::to_string(k)); }
    void resetTitle() override { calls.push_back("title"); }
    Zorel::String fetchMedalStatistics() override { return reply; }
    void saveVolumes() override { calls.push_back("save volumes"); }
    void drawStandPicture(int, int, int, int, float) override {}
    std::vector<std::string> calls;
    Zorel::String reply;
};

// Keeps playback calls as text, with "top" for a start from the beginning and "on" for one that
// goes on from the current place. Volume changes aren't in that list, so tests read them from the
// volumes map.
struct FakeMusic : GalleryMusic {
    void play(int track, bool fromStart) override {
        calls.push_back("play " + std::to_string(track) + (fromStart ? " top" : " on"));
    }
    void stopAll() override { calls.push_back("stop"); }
    // A track without an entry reports -1, which the gallery takes as having no length.
    int64_t lengthMs(int track) override { return lengths.count(track) ? lengths[track] : -1; }
    int64_t positionMs(int) override { return 0; }
    void seekMs(int track, int64_t ms) override {
        calls.push_back("seek " + std::to_string(track) + " " + std::to_string(ms));
    }
    int volumePercent(int track) override { return volumes.count(track) ? volumes[track] : 100; }
    void setVolumePercent(int track, int percent) override { volumes[track] = percent; }
    void clearCompanion() override {}
    void resetPlayback() override { calls.push_back("reset"); }
    std::vector<std::string> calls;
    std::map<int, int64_t> lengths;
    std::map<int, int> volumes;
};

// The name tables are loaded once for the whole suite, while the player, the fakes and the input
// are new for each test. SetUp points the game's globals at members of the fixture, and TearDown
// clears them before those members are destroyed.
class Gallery : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TestSupport::enterTableFolder("gallery", {"database", "saves"});
        // Keeps what the database prints while loading out of the test output.
        testing::internal::CaptureStdout();
        gameDatabase().load("");
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override {
        gameEnv = &env;
        Zorel::setGameServices(&services);
        player.toastSink = [](const Zorel::String&, int) {};
    }
    void TearDown() override {
        Zorel::setGameServices(nullptr);
        gameEnv = nullptr;
    }
    void hold(std::initializer_list<int> medals) {
        // Adds to the medals already held, so later calls in a test build on earlier ones. The
        // value is the stamp of the win.
        for (int m : medals) player.medals[size_t(m)] = 1000000;
    }
    // One frame with a left press at (x, y), or none.
    void frame(CGallery& gallery, int x = 0, int y = 0, bool press = false, int key = -1) {
        auto& in = services.inputRecords;
        // The previous state is all up, so each press given to this helper is a new click or key
        // stroke, even in consecutive frames.
        in.prevMouseButtons = {false, false, false};
        in.mouseButtons = {press, false, false};
        in.mouseX = x;
        in.mouseY = y;
        in.prevKeyState.fill(false);
        in.keyState.fill(false);
        if (key >= 0) in.keyState[size_t(key)] = true;
        gallery.update();
    }
    // The page buttons stand 48 pixels apart from y = 48, so button 3 is clicked at y = 192.
    // Button 6 leaves the gallery.
    void choosePage(CGallery& gallery, int button) { frame(gallery, 112, 48 + 48 * button, true); }
    static int rowY(int k) { return 48 + 32 * k; }

    GameEnv env;
    Zorel::LocalGameServices services;
    CPlayer player;
    FakeHost host;
    FakeMusic music;
};

TEST_F(Gallery, WithoutMedalsEveryListIsEmpty) {
    CGallery gallery(player, host, music);
    gallery.open();
    EXPECT_TRUE(gallery.heldMedals.empty());
    EXPECT_TRUE(gallery.cardList.empty());
    EXPECT_TRUE(gallery.movieList.empty());
    EXPECT_TRUE(gallery.musicList.empty());
    EXPECT_EQ(music.calls, std::vector<std::string>{"play 6 top"});
}

// The game makes the gallery before the party: it reads the party only when
// it needs its medals.
TEST_F(Gallery, MadeBeforeThePartyItReadsThePartyWhenItOpens) {
    CPlayer* party = nullptr;
    // The gallery gets a function instead of the player, and asks it again at each use. The
    // pointer behind it is null until the party is made below.
    CGallery gallery([&party] { return party; }, host, music);
    gallery.open();
    EXPECT_TRUE(gallery.heldMedals.empty());
    env.dev = true;
    frame(gallery, 0, 0, false, 21);  // no party to award to
    // Without a party the key must not use up a medal number, or the first medal would be passed
    // over later.
    EXPECT_EQ(gallery.nextTestMedal, 0);
    gallery.draw();

    hold({0});
    party = &player;
    // The lists are built when the gallery opens, so new medals show after opening it again.
    gallery.open();
    EXPECT_EQ(gallery.heldMedals, std::vector<int>{0});
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1}));
}

TEST_F(Gallery, TheMedalScrollKeepsItsPlaceWithinTheList) {
    for (int m = 0; m < 25; ++m) hold({m});
    CGallery gallery(player, host, music);
    gallery.medalScroll->position = 40;
    gallery.open();
    EXPECT_EQ(gallery.heldMedals.size(), 25u);
    // Twenty rows fit on the page, so with 25 medals the first row can be at most 25 - 20 = 5, and
    // the stored position 40 is brought back to that.
    EXPECT_EQ(gallery.firstMedalRow(), 5);  // rows show list positions 5..24
}

TEST_F(Gallery, MedalsUnlockCardsAndMovies) {
    hold({12});
    CGallery gallery(player, host, music);
    gallery.open();
    EXPECT_EQ(gallery.cardList, std::vector<int>{19});
    hold({19});
    gallery.open();
    // Medal 19 takes card 19, which medal 12 had unlocked, off the list and puts card 14 there.
    EXPECT_EQ(gallery.cardList, std::vector<int>{14});
    hold({0, 41});
    gallery.open();
    EXPECT_EQ(gallery.movieList, (std::vector<int>{0, 2}));
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1, 14}));
}

// Each medal of the unlock table alone, then all of them together: the
// cards and movies each appends, in the table's order.
TEST_F(Gallery, EachMedalUnlocksItsOwnCardsAndMovies) {
    struct Row {
        int medal;
        std::vector<int> cards;
        std::vector<int> movies;
    };
    const Row rows[] = {
        {0, {0, 1}, {0}}, {4, {5, 2}, {}}, {6, {4}, {}},      {8, {8, 3}, {}}, {12, {19}, {}}, {15, {16}, {}},
        {17, {7, 6}, {}}, {19, {14}, {}},  {21, {12}, {}},    {23, {11}, {}},  {25, {13}, {}}, {27, {15}, {}},
        {29, {18}, {}},   {33, {17}, {1}}, {35, {10, 9}, {}}, {41, {}, {2}},   {50, {}, {3}},  {69, {}, {4}},
    };
    CGallery gallery(player, host, music);
    for (const Row& r : rows) {
        // Medals add up in hold(), so the row before has to be cleared to see this medal alone.
        player.medals = {};
        hold({r.medal});
        gallery.open();
        EXPECT_EQ(gallery.cardList, r.cards) << "medal " << r.medal;
        EXPECT_EQ(gallery.movieList, r.movies) << "medal " << r.medal;
    }
    for (const Row& r : rows) hold({r.medal});
    gallery.open();
    // Card 19 is missing although medal 12 is held, because medal 19 is held as well.
    EXPECT_EQ(gallery.cardList, (std::vector<int>{0, 1, 5, 2, 4, 8, 3, 16, 7, 6, 14, 12, 11, 13, 15, 18, 17, 10, 9}));
    EXPECT_EQ(gallery.movieList, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Gallery, AMovieRowPlaysTheMovieOfItsTitle) {
    hold({0, 41, 69});
    CGallery gallery(player, host, music);
    gallery.open();
    choosePage(gallery, 3);
    EXPECT_EQ(gallery.page, 3);
    EXPECT_STREQ(galleryMovieTitles[size_t(gallery.movieList[1])], "第2部オープニング");
    // A row stands for a place in the list and not for a movie number. The list here is 0, 2, 4,
    // so row 1 plays movie 2, "op2", and row 2 is movie 4, which starts the ending instead of a
    // movie file.
    frame(gallery, 700, rowY(1), true);
    frame(gallery, 700, rowY(2), true);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"movie op2", "ending"}));
    EXPECT_EQ(music.calls.back(), "stop");
}

TEST_F(Gallery, CardsOpenByRowAndCloseByRightClick) {
    hold({0});
    CGallery gallery(player, host, music);
    gallery.open();
    choosePage(gallery, 1);
    frame(gallery, 700, rowY(1), true);
    EXPECT_TRUE(gallery.cardOpen);
    EXPECT_EQ(gallery.openCard, 1);
    frame(gallery, 700, rowY(0), true);  // rows do nothing while a card is open
    EXPECT_EQ(gallery.openCard, 1);
    // frame() can press just the left button, so the right click is written into the input by
    // hand, with the previous state up to make it a new press.
    services.inputRecords.mouseButtons = {false, true, false};
    services.inputRecords.prevMouseButtons = {false, false, false};
    gallery.update();
    EXPECT_FALSE(gallery.cardOpen);
}

TEST_F(Gallery, MusicRoomSeeksSetsAndKeepsVolumes) {
    const int clear11 = getMedalId("Clear1_1"), clear12 = getMedalId("Clear1_2");
    hold({clear11, clear12});
    music.lengths[1] = 200000;
    CGallery gallery(player, host, music);
    gallery.open();
    // Song 2 comes first, so in the clicks below row 0 is song 2 and row 1 is song 1.
    EXPECT_EQ(gallery.musicList, (std::vector<int>{2, 1}));  // by "sort"
    choosePage(gallery, 2);
    frame(gallery, 300, rowY(1), true);  // song 1
    EXPECT_EQ(gallery.selectedSong, 1);
    music.calls.clear();
    frame(gallery, 956, 500, true);
    // The click falls in the middle of the progress bar: half of 200000 ms is 100000. The track is
    // stopped before the seek and then goes on from the new place, since a start from the top
    // would lose it.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"stop", "seek 1 100000", "play 1 on"}));
    frame(gallery, 1025, 590, true);
    EXPECT_EQ(music.volumes[1], 199);
    frame(gallery, 726, 590, true);
    EXPECT_EQ(music.volumes[1], 0);
    frame(gallery, 300, rowY(0), true);  // another song: the unsaved volume goes back
    EXPECT_EQ(music.volumes[1], 100);
    // Song 2 is selected now, so this volume and the save belong to it.
    frame(gallery, 900, 590, true);
    frame(gallery, 1160, 593, true);  // save
    EXPECT_EQ(host.calls, std::vector<std::string>{"save volumes"});
    const int kept = music.volumes[2];
    frame(gallery, 300, rowY(1), true);
    // Leaving the song after a save keeps its volume, unlike song 1 above, whose unsaved change
    // was dropped.
    EXPECT_EQ(music.volumes[2], kept);
    frame(gallery, 300, rowY(0), true);
    frame(gallery, 1224, 593, true);  // reset: song 2 has no "volhosei"
    EXPECT_EQ(music.volumes[2], 100);
    music.lengths.clear();  // a song without length neither seeks nor shows progress
    music.calls.clear();
    frame(gallery, 956, 500, true);
    EXPECT_TRUE(music.calls.empty());
}

TEST_F(Gallery, BackFadesThirtyTwoFramesIgnoringClicksThenShowsTheTitle) {
    hold({0});
    CGallery gallery(player, host, music);
    gallery.open();
    env.setMode(GameMode::Gallery);
    choosePage(gallery, 6);
    EXPECT_EQ(gallery.closeCountdown, 32);
    // The click that starts the fade leaves the countdown at 32. These 31 frames bring it to 1,
    // still in the gallery, and the next one shows the title.
    for (int i = 0; i < 31; ++i) frame(gallery, 112, 48, true);
    EXPECT_EQ(gallery.page, 0);
    EXPECT_EQ(env.mode, GameMode::Gallery);
    frame(gallery);
    EXPECT_EQ(env.mode, GameMode::Title);
    EXPECT_EQ(host.calls, std::vector<std::string>{"title"});
    EXPECT_EQ(music.calls.back(), "reset");
}

TEST_F(Gallery, DeveloperModesYAwardsMedalsInTurnUpToTheLast) {
    CGallery gallery(player, host, music);
    gallery.open();
    frame(gallery, 0, 0, false, 21);
    EXPECT_FALSE(player.hasMedal(0));  // not in developer mode
    env.dev = true;
    for (int i = 0; i < 3; ++i) frame(gallery, 0, 0, false, 21);
    EXPECT_TRUE(player.hasMedal(0) && player.hasMedal(1) && player.hasMedal(2));
    EXPECT_FALSE(player.hasMedal(3));
    // Far more presses than medals remain: the counter stops one past the last medal, and nothing
    // is awarded for that number.
    for (int i = 0; i < 100; ++i) frame(gallery, 0, 0, false, 21);
    EXPECT_EQ(gallery.nextTestMedal, allClearMedal + 1);
    EXPECT_FALSE(player.hasMedal(allClearMedal + 1));
}

TEST_F(Gallery, EpisodesNeedTheContentFlag) {
    CGallery gallery(player, host, music);
    gallery.open();
    frame(gallery, 112, 48 + 48 * 5, true);
    frame(gallery, 700, rowY(2), true);
    EXPECT_TRUE(host.calls.empty());
    env.dlc[0] = true;
    // The same click works without opening the gallery again, so the flag is read when the row is
    // clicked.
    frame(gallery, 700, rowY(2), true);
    EXPECT_EQ(host.calls, std::vector<std::string>{"episode 2"});
}

}  // namespace

// A medal stamp is the local time it was won, counted as if it were UTC; the
// page shows it as it is, and a stamp past 2038 (negative as a 32-bit int)
// still reads forward.
TEST(MedalDateText, ShowsTheStoredLocalTimeAsItIs) {
    struct Case {
        int stamp;
        const char* shown;
    };
    // The last stamp is one second past the largest 32-bit int, 03:14:07, and is stored as
    // -2147483648. Read as signed it would fall in 1901.
    const Case cases[] = {
        {1, "1970.01.01 00:00:01"},
        {1765910760, "2025.12.16 18:46:00"},  // won at 18:46 by the player's clock
        {static_cast<int>(2147483648u), "2038.01.19 03:14:08"},
    };
    for (const Case& c : cases) EXPECT_EQ(medalDateText(c.stamp), c.shown) << c.stamp;
    Zorel::Date won;
    won.year = 2026;
    won.month = 3;
    won.day = 5;
    won.hour = 9;
    won.minute = 7;
    won.second = 30;
    // toSeconds() must count without a time zone, just as the text does, or the hour would shift
    // on the way. Month, day, hour and minute have one digit here and are shown with a leading
    // zero.
    EXPECT_EQ(medalDateText(won.toSeconds()), "2026.03.05 09:07:30");
}
