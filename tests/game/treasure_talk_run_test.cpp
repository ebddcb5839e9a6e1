// The treasure of the first stage opened in the real game: the walkthrough's
// first turn, where Hyakka walks onto the treasure cell and waits. The
// treasure's talk over the map names no speaker (the demo has no stand-picture
// row for it), and the command menu whose wait ended her action is gone from
// under the talk.
#include <gtest/gtest.h>

#include <string>

#include "walkthrough_run.h"

namespace treasure_run {

using Colour = testsupport::Colour;
using testsupport::near;

// The walkthrough clicks the command menu's wait at 6030; the talk shows its
// message from a few frames later until the click at 6070.
constexpr int talkFrame = 6060;

// The demo's colours (tools/demodata): name plate cell 0, the one without a
// name ("（なし）"), and cell 1, Sayuri's; the name back behind a plate; the
// command menu's diamonds; the ground left of the stage.
const Colour plateNone = {40, 40, 60};
const Colour plateSayuri = {107, 153, 97};
const Colour nameBack = {48, 48, 56};
const Colour menuDiamond = {128, 48, 40};
const Colour offStage = {40, 56, 40};

TEST(TreasureTalkRun, MoneyMessageHasNoSpeakerAndNoCommandMenuUnderIt) {
    walkthrough::GameFolder folder("treasure");
    const testsupport::GameRun run = folder.play(talkFrame + 1, walkthrough::inputUpTo(talkFrame));
    ASSERT_EQ(run.status, 0) << run.output;
    const testsupport::Shot& shot = run.shot;
    ASSERT_EQ(shot.width, 1280) << run.output;

    // The message, centred in the window (its top at y 502): white text.
    bool text = false;
    for (int x = 585; x < 740 && !text; ++x)
        for (int y = 562; y < 586 && !text; ++y) text = shot.at(x, y).r > 200 && shot.at(x, y).b > 200;
    EXPECT_TRUE(text) << "300円を入手！ is not in the window";

    // No speaker: plate cell 0 and no name back (its right end, past the
    // icon); never Sayuri's plate.
    for (auto [x, y] : {std::pair{60, 590}, {230, 570}}) {
        EXPECT_TRUE(near(shot.at(x, y), plateNone, 4)) << x << "," << y;
        EXPECT_FALSE(near(shot.at(x, y), plateSayuri, 4)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{275, 460}, {278, 495}}) {
        EXPECT_FALSE(near(shot.at(x, y), nameBack, 4)) << x << "," << y;
        EXPECT_TRUE(near(shot.at(x, y), offStage, 4)) << x << "," << y;
    }

    // The command menu's four diamonds (skill, item, attack, wait) are gone:
    // the ground left of the stage and the stage itself show where they were.
    for (auto [x, y] : {std::pair{257, 327}, {171, 413}})
        EXPECT_TRUE(near(shot.at(x, y), offStage, 4)) << x << "," << y;
    for (auto [x, y] : {std::pair{257, 327}, {171, 413}, {388, 413}, {480, 420}})
        EXPECT_FALSE(near(shot.at(x, y), menuDiamond, 8)) << x << "," << y;

    // The log shows the treasure's talk at its money label.
    EXPECT_NE(run.output.find("talk tre line 1"), std::string::npos) << run.output;
}

}  // namespace treasure_run
