// The intermission's shop left with the right button and 出撃 clicked at
// once, in the real game: the walkthrough's first intermission, where the
// party still holds tickets, so 出撃 asks about them. The shop menu was still
// fading out when the question opened; under the question it is gone, as
// when the walkthrough itself clicks 出撃 long after leaving the shop.
#include <gtest/gtest.h>

#include <string>

#include "walkthrough_run.h"

namespace shop_question_run {

using Colour = testsupport::Colour;

// The walkthrough leaves the storage with the right button at 4360 and
// clicks 出撃 at 4430; its question is open and faded in 45 frames later.
constexpr int rightButton = 4361;
constexpr int walkthroughSortie = 4430;
constexpr int questionShown = 45;
// 出撃, 14 frames after the right button: the shop menu's fade-out takes 56.
constexpr int earlySortie = rightButton + 14;

// The shop menu's fill colour (tools/demodata), under the question's white
// veil.
const Colour shopDiamond = {120, 72, 24};

TEST(ShopQuestionRun, TheShopMenuLeftJustBeforeSortieIsNotUnderTheQuestion) {
    const walkthrough::GameFolder earlyFolder("shop-question-early"), lateFolder("shop-question-late");
    const testsupport::GameRun early =
        earlyFolder.play(earlySortie + questionShown + 1,
                         walkthrough::inputUpTo(rightButton) + std::to_string(earlySortie) + " click 1056 573\n");
    const testsupport::GameRun late =
        lateFolder.play(walkthroughSortie + questionShown + 1, walkthrough::inputUpTo(walkthroughSortie));
    ASSERT_EQ(early.status, 0) << early.output;
    ASSERT_EQ(late.status, 0) << late.output;
    ASSERT_EQ(early.shot.width, 1280) << early.output;
    ASSERT_EQ(late.shot.width, 1280) << late.output;

    // The question's box is there in both: the same pixels at its middle.
    for (auto [x, y] : {std::pair{640, 300}, {520, 330}, {760, 420}})
        EXPECT_TRUE(testsupport::near(early.shot.at(x, y), late.shot.at(x, y), 2)) << x << "," << y;

    // Left of the box, where the shop menu's five diamonds stood, the screen
    // is the one of the late click: no diamond, faded or not.
    const Colour veiled = testsupport::over({255, 255, 255}, 64, shopDiamond);
    int differing = 0, diamond = 0;
    for (int y = 100; y < 700; y += 2)
        for (int x = 80; x < 470; x += 2) {
            differing += !testsupport::near(early.shot.at(x, y), late.shot.at(x, y), 3);
            diamond += testsupport::near(early.shot.at(x, y), veiled, 12);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(diamond, 0);
}

}  // namespace shop_question_run
