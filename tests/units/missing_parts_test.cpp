// What the units reach while the game has not installed a part: the war map
// and the party stand-ins answer "nothing there", and the log says once that
// the part is not built yet; installing the part and taking it out again makes
// the next question say it again. Without an effect manager or a talk player,
// a unit's effect or talk says so too.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "units/chara.h"
#include "units/party_stock.h"
#include "units/unit_effects.h"
#include "units/unit_fixture.h"
#include "units/unit_talk.h"
#include "units/war_scene.h"

namespace {

using MissingPartsTest = UnitTest;

size_t countOf(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

// The log of what `run` writes.
template <class Run>
std::string logOf(Run run) {
    const bool wasEnabled = Zorel::logEnabled;
    Zorel::logEnabled = true;
    testing::internal::CaptureStdout();
    run();
    const std::string log = testing::internal::GetCapturedStdout();
    Zorel::logEnabled = wasEnabled;
    return log;
}

TEST_F(MissingPartsTest, TheWarMapStandInAnswersNothingAndSaysSoOncePerAbsence) {
    setWarScene(nullptr);
    std::string log = logOf([] {
        EXPECT_EQ(warScene().unitCount(), 0);
        EXPECT_EQ(warScene().unitAtCell(3, 3), nullptr);
        EXPECT_FALSE(warScene().isCellFree(3, 3));
        EXPECT_EQ(warScene().map().moveCost(3, 3, false, 0, false, false), 99);
    });
    EXPECT_EQ(countOf(log, "not built yet: war map\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "not built yet: war map (its grid)"), 1u) << log;

    setWarScene(&scene);
    setWarScene(nullptr);
    log = logOf([] { warScene().getTurn(); });
    EXPECT_EQ(countOf(log, "not built yet: war map\n"), 1u) << log;
}

TEST_F(MissingPartsTest, ThePartyStandInKeepsNothingAndSaysSoOncePerAbsence) {
    setPartyStock(nullptr);
    std::string log = logOf([] {
        partyStock().obtainItem(ItemObject(0, 0, 0, 0, 0, false), false);
        EXPECT_TRUE(partyStock().bag(0).empty()) << "the item is kept nowhere";
        EXPECT_EQ(partyStock().partySize(), 0);
    });
    EXPECT_EQ(countOf(log, "not built yet: party"), 1u) << log;

    setPartyStock(&party);
    setPartyStock(nullptr);
    log = logOf([] { partyStock().partySize(); });
    EXPECT_EQ(countOf(log, "not built yet: party"), 1u) << log;
}

TEST_F(MissingPartsTest, AUnitsEffectOrTalkWithoutItsPlayerSaysItIsNotBuilt) {
    // Installed and taken out again: the next call says it afresh.
    setUnitEffectStarter([](const Zorel::String&, int, int, int, int) {});
    setUnitTalkStarter([](const Zorel::String&, const Zorel::String&) {});
    setUnitEffectStarter(nullptr);
    setUnitTalkStarter(nullptr);
    const std::string log = logOf([] {
        startUnitEffect("Crash", 0, 0, 0, 0);
        startUnitTalk("tre", "*money");
    });
    EXPECT_NE(log.find("not built yet: effect manager"), std::string::npos) << log;
    EXPECT_NE(log.find("not built yet: talk scene"), std::string::npos) << log;
}

}  // namespace
