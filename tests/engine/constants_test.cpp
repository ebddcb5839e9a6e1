/*
 * Checks that each source file including the constants header gets its own generator and easing
 * table, while the values in them agree. The second set of objects lives in the helper source file
 * and is reached through functions returning references, so addresses can be compared as well as
 * contents.
 */
#include "engine/constants.h"

#include <gtest/gtest.h>

namespace constants_helper {
Zorel::RandomGen& otherRandomGen();
const Zorel::EasingTable& otherEasingTable();
const Zorel::String& otherMusic3Path();
}  // namespace constants_helper

namespace {

TEST(ConstantsTest, EachFileHasItsOwnGenerator) {
    Zorel::RandomGen& other = constants_helper::otherRandomGen();
    ASSERT_NE(&other, &randomGen);
    randomGen.seed(5);
    other.seed(5);
    // Only this file's generator advances, so the other one must still give the first number that
    // seed 5 produces.
    randomGen.next(0, 9);
    randomGen.next(0, 9);
    // Drawing here did not move the other file's sequence.
    Zorel::RandomGen fresh(5);
    EXPECT_EQ(other.next(0, 1 << 30), fresh.next(0, 1 << 30));
}

TEST(ConstantsTest, GeneratorsStartFromTheClock) {
    // Built in the same second as this check (or the one before it).
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    Zorel::RandomGen built;
    Zorel::RandomGen thisSecond(now), secondBefore(now - 1);
    // The clock may tick between reading now and building the generator, hence the neighbouring
    // seconds.
    EXPECT_TRUE(built.w == thisSecond.w || built.w == secondBefore.w || built.w == Zorel::RandomGen(now + 1).w);
}

TEST(ConstantsTest, EasingTablesAreDistinctButAgree) {
    const Zorel::EasingTable& other = constants_helper::otherEasingTable();
    ASSERT_NE(&other, &easingTable);
    for (const char* name : {"", "Linear", "OutCubic", "InOutBounce", "missing"})
        EXPECT_EQ(other[name], easingTable[name]) << name;
}

TEST(ConstantsTest, PathsAreTheSameTextInEveryFile) {
    EXPECT_EQ(constants_helper::otherMusic3Path(), music3Path);
    EXPECT_EQ(music3Path, "data/music3/");
    EXPECT_EQ(music3Path.size(), 12u);
    EXPECT_EQ(back1280Path + "title.png", "data/back/1280/title.png");
    // The suffix is 13 characters long; only this tail of the address is checked.
    EXPECT_EQ(timeServiceUrl.substr(timeServiceUrl.size() - 13), "/cgi-bin/time");
}

}  // namespace
