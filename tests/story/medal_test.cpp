/*
 * Checks the player's medals and ticket counters. A medal is stored as the time it was won, and a
 * value above 0 means it is held, so tests can plant any positive number as an old medal. Awards
 * take their stamp from the clock in the fixture and report through the recorded toasts. Ticket
 * counters are kept between 0 and 255, and a wrong kind or price leaves them as they were.
 */
#include "story/story_fixture.h"

namespace {

using MedalTest = PartyTest;

// Medals 0 to 69 are planted directly, so they raise no toasts. Awarding 70 then completes the set
// and gives two toasts in order, the medal's own first.
TEST_F(MedalTest, TheLastMissingMedalAlsoWinsAllClear) {
    for (int n = 0; n < 70; ++n) player.medals[static_cast<size_t>(n)] = 5;
    player.awardMedal(70);
    EXPECT_TRUE(player.hasMedal(70));
    EXPECT_TRUE(player.hasMedal(allClearMedal));
    std::vector<RecordedToast> expected = {{"メダル「最後の試練」を獲得！", 6}, {"「全制覇」！", 6}};
    EXPECT_EQ(toasts, expected);
}

// Medal 33 is left out, so the same award gives one toast and no all-clear.
TEST_F(MedalTest, AllClearWaitsForEveryOtherMedal) {
    for (int n = 0; n < 70; ++n) {
        if (n != 33) player.medals[static_cast<size_t>(n)] = 5;
    }
    player.awardMedal(70);
    EXPECT_FALSE(player.hasMedal(allClearMedal));
    EXPECT_EQ(toasts.size(), 1u);
}

// A second award must not replace the first stamp, so 12345 stays. The other three numbers are no
// valid medals and must be turned away before the array is touched.
TEST_F(MedalTest, HeldOrOutOfRangeMedalsChangeNothing) {
    player.medals[1] = 12345;
    const std::array<int, medalCount> before = player.medals;
    for (int n : {1, 1024, -1, 5000}) player.awardMedal(n);
    EXPECT_EQ(player.medals, before);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(MedalTest, StampIsTheClockReadAsUniversalTime) {
    struct Case {
        std::array<int, 6> clock;  // year, month, day, hour, minute, second
        int stamp;
    };
    // The range is that of a signed 32-bit second count. The 2038 case is its last value,
    // 2147483647, and the 2040 case would overflow, so it falls back to 1 just as the time before
    // 1970 does.
    const Case cases[] = {
        {{2026, 12, 14, 23, 30, 15}, 1797291015},
        {{2024, 2, 29, 12, 0, 0}, 1709208000},  // January and February count with the year before
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{1970, 1, 1, 0, 0, 1}, 1},
        {{2038, 1, 19, 3, 14, 7}, 2147483647},
        {{1969, 12, 31, 0, 0, 0}, 1},  // a stamp not above 0 would not count as held
        {{2040, 1, 1, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        // A held medal keeps its stamp, so it is cleared for each case to get a new one.
        player.medals[0] = 0;
        now.year = c.clock[0];
        now.month = c.clock[1];
        now.day = c.clock[2];
        now.hour = c.clock[3];
        now.minute = c.clock[4];
        now.second = c.clock[5];
        player.awardMedal(0);
        EXPECT_EQ(player.medals[0], c.stamp) << c.clock[0] << "-" << c.clock[1] << "-" << c.clock[2];
    }
    EXPECT_EQ(toasts.back(), (RecordedToast{"メダル「はじまりの勲章」を獲得！", 6}));
}

// reset() clears what belongs to one run, here the 30 tickets, and leaves medals and difficulty
// alone.
TEST_F(MedalTest, ResetKeepsMedalsAndDifficulty) {
    player.awardMedal(1);
    player.difficulty = 1;
    player.addTickets(2, 30);
    player.reset();
    EXPECT_TRUE(player.hasMedal(1));
    EXPECT_EQ(player.getDifficulty(), 1);
    EXPECT_EQ(player.tickets, (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(MedalTest, TicketsOnlyCountForTheFourKinds) {
    player.addTickets(0, 5);
    player.addTickets(3, 7);
    // A negative amount takes tickets away: 7 - 2 leaves 5.
    player.addTickets(3, -2);
    for (int k : {-1, 4, 100}) player.addTickets(k, 9);
    EXPECT_EQ(player.tickets, (std::array<int, 4>{5, 0, 0, 5}));
}

// A counter stays within what a save keeps (one byte) whatever is added, and
// a counter that somehow stands outside comes back within on its next change.
TEST_F(MedalTest, ACounterStaysWithinWhatASaveKeeps) {
    // Several sums do not fit an int, such as 2147483647 + 2147483647, so the limit has to hold
    // without a plain int addition. Adding 0 to 760 still gives 255. The lowest int is written as
    // a subtraction because 2147483648 is no int literal.
    struct Case {
        int start, add, kept;
    } cases[] = {
        {0, 255, 255},           {250, 10, 255},
        {255, 255, 255},         {5, -10, 0},
        {0, -2147483647 - 1, 0}, {2147483647, 2147483647, 255},
        {-2147483647 - 1, 1, 0}, {760, 0, 255},
        {100, 55, 155},
    };
    for (const Case& c : cases) {
        player.tickets[1] = c.start;
        player.addTickets(1, c.add);
        EXPECT_EQ(player.tickets[1], c.kept) << c.start << " + " << c.add;
    }
}

// A price is paid only when the counter holds it: a negative price or one
// above the counter pays nothing and says so.
TEST_F(MedalTest, SpendingPaysOnlyAPriceTheCounterHolds) {
    // A price equal to the counter is paid and leaves 0, and a price of 0 is paid even from 0. One
    // above, 100 against 99, is refused and takes nothing.
    struct Case {
        int start, price;
        bool paid;
        int left;
    } cases[] = {
        {255, 100, true, 155}, {100, 100, true, 0},   {99, 100, false, 99},
        {0, 0, true, 0},       {200, -1, false, 200}, {255, -2147483647 - 1, false, 255},
    };
    for (const Case& c : cases) {
        player.tickets[0] = c.start;
        EXPECT_EQ(player.spendTickets(0, c.price), c.paid) << c.start << " - " << c.price;
        EXPECT_EQ(player.tickets[0], c.left) << c.start << " - " << c.price;
    }
    // Equal counters show that a refused kind is not charged to some other counter.
    player.tickets = {9, 9, 9, 9};
    for (int k : {-1, 4}) EXPECT_FALSE(player.spendTickets(k, 1));
    EXPECT_EQ(player.tickets, (std::array<int, 4>{9, 9, 9, 9}));
}

}  // namespace
