/*
 * Checks the fake services that engine tests run against: constructing one makes it the object
 * gameServices() returns, and destroying it puts the previous one back. Calls through the
 * interface and direct access to the fake reach the same settings.
 */
#include "engine/game_services.h"

#include <gtest/gtest.h>

#include "engine/fake_game_services.h"

namespace {

TEST(GameServicesTest, SettingLookupEntersAMissingKeyAsZero) {
    Zorel::FakeGameServices fake;
    Zorel::GameServices& services = Zorel::gameServices();
    EXPECT_EQ(services.setting("bgmVol"), 0);
    EXPECT_EQ(fake.settings.count("bgmVol"), 1u);
    fake.settings["seVol"] = 50;
    EXPECT_EQ(services.setting("seVol"), 50);
}

TEST(GameServicesTest, FakeIsInstalledForItsLifetime) {
    Zorel::GameServices* standIn = &Zorel::gameServices();
    {
        Zorel::FakeGameServices fake;
        fake.frames = 12;
        EXPECT_EQ(&Zorel::gameServices(), &fake);
        EXPECT_EQ(Zorel::gameServices().frameCount(), 12);
    }
    EXPECT_EQ(&Zorel::gameServices(), standIn);
}

TEST(GameServicesTest, OutOfRangeIndexesAreHarmless) {
    Zorel::FakeGameServices fake;
    fake.var(10) = 3;
    EXPECT_EQ(fake.vars[10], 3);
    fake.var(-1) = 7;
    // var returns a reference, so an index outside the table must still yield something writable.
    // The 7 is not kept: reading the same index gives 0. The last valid index is gameVarCount - 1.
    fake.var(Zorel::gameVarCount) = 7;
    EXPECT_EQ(fake.var(Zorel::gameVarCount), 0);

    fake.setSystemFlag(Zorel::heardBgmFlags, 127, true);
    EXPECT_TRUE(fake.systemFlag(Zorel::heardBgmFlags, 127));
    fake.setSystemFlag(Zorel::heardBgmFlags, 128, true);
    fake.setSystemFlag(5, 0, true);
    EXPECT_FALSE(fake.systemFlag(Zorel::heardBgmFlags, 128));
    EXPECT_FALSE(fake.systemFlag(-1, 0));
}

}  // namespace
