// What the units do when a part they need is not there. The war scene and
// the party are always installed by the game: asking either with nothing
// installed is a fault of the program, which logs the missing part and
// stops. Without an effect manager or a talk player, a unit's effect or talk
// says once that the part is not built yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/log.h"
#include "support/captured_log.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/unit_effects.h"
#include "units/unit_fixture.h"
#include "units/unit_talk.h"
#include "units/war_scene.h"

namespace {

using MissingPartsTest = UnitTest;
using MissingPartsDeathTest = UnitTest;

// Runs `ask` with neither a war scene nor a party installed, the log on and
// written where the death test reads it.
template <class Ask>
void askWithNothingInstalled(Ask ask) {
    setWarScene(nullptr);
    setPartyStock(nullptr);
    Zorel::logSettings().enabled = true;
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    ask();
}

TEST_F(MissingPartsDeathTest, AskingTheWarSceneOrThePartyWithNoneInstalledLogsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(askWithNothingInstalled([] { warScene().unitCount(); }), "\\[Error\\].not built yet: war map");
    EXPECT_DEATH(askWithNothingInstalled([] { partyStock().partySize(); }), "\\[Error\\].not built yet: party");
}

TEST_F(MissingPartsTest, AUnitsEffectOrTalkWithoutItsPlayerSaysItIsNotBuilt) {
    // Installed and taken out again: the next call says it afresh.
    setUnitEffectStarter([](const Zorel::String&, int, int, int, int) {});
    setUnitTalkStarter([](const Zorel::String&, const Zorel::String&) {});
    setUnitEffectStarter(nullptr);
    setUnitTalkStarter(nullptr);
    const std::string log = testsupport::logOf([] {
        startUnitEffect("Crash", 0, 0, 0, 0);
        startUnitTalk("tre", "*money");
    });
    EXPECT_NE(log.find("not built yet: effect manager"), std::string::npos) << log;
    EXPECT_NE(log.find("not built yet: talk scene"), std::string::npos) << log;
}

}  // namespace
