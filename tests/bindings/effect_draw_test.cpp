// Drawing the effect objects, checked through the kit's draw log.
#include <memory>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.h"
#include "bindings/effect.h"
#include "bindings/natives.h"
#include "platform/image.h"
#include "platform/testing_gfx.h"
#include "tests/support/headless_kit.h"
#include "tests/support/build_paths.h"

namespace bindingstest {
namespace {

namespace pt = platform::testing;

// The tests with hand-placed objects call draw without update, so no script, motion or frame count
// changes the objects before the log or the pixels are read.
class EffectDrawTest : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        image = platform::CreateRenderGraph(16, 16, 1);
        // Sprite 1 is the screen fill and sprite 0 draws nothing, so a handle below 2 would not be
        // drawn as an image.
        ASSERT_GE(image, 2);
        effect.layeredDraw = true;
    }

    // Callers keep the reference across later add calls, so allocation must not move existing
    // objects. A test must stay within the 512 slots: a refused allocation returns -1, which is no
    // valid index.
    EffectObject& add(float x, float y, int sprite, int layer) {
        int id = effect.allocObject(x, y, sprite, 0, 100, layer);
        return effect.objects[size_t(id)];
    }

    // Clearing first limits the log to this one draw. The records are returned by value, so a
    // later clear leaves them alone.
    std::vector<pt::DrawRecord> drawLogged() {
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        effect.draw();
        pt::EnableDrawLog(false);
        return pt::DrawLog();
    }

    CEffect effect;
    platform::Handle image = -1;
};

TEST_F(EffectDrawTest, LayersDrawInPassOrderWithTheirOwnBlendAndAlpha) {
    // Objects are added in layer order 3, 0, 1, 2, so slot order cannot produce the expected
    // sequence.
    EffectObject& top = add(10, 20, image, 3);
    top.blend = 18;
    top.alpha = 100.7f;
    EffectObject& bottom = add(30, 40, image, 0);
    bottom.alpha = 300;  // the kit's parameter stops at 255
    EffectObject& normal = add(50, 60, image, 1);
    // Layer 1 ignores the object's own blend and alpha: 0 and 10 are logged as 17 and 255.
    normal.blend = 0;
    normal.alpha = 10;
    EffectObject& middle = add(70, 80, image, 2);
    middle.alpha = -4;
    add(0, 0, image, 4);  // no such pass
    EffectObject& waiting = add(0, 0, image, 0);
    waiting.delay = 2;

    std::vector<pt::DrawRecord> log = drawLogged();
    ASSERT_EQ(log.size(), 4u);
    struct Expect {
        double x, y;
        int blend, param;
    };
    const Expect expected[] = {{30, 40, 17, 255}, {50, 60, 17, 255}, {70, 80, 17, 0}, {10, 20, 18, 100}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].op, "DrawGraphRotated");
        EXPECT_EQ(log[i].image, image);
        EXPECT_EQ(log[i].args[0], expected[i].x);
        EXPECT_EQ(log[i].args[1], expected[i].y);
        EXPECT_EQ(log[i].blend, expected[i].blend);
        EXPECT_EQ(log[i].param, expected[i].param);
    }
    int mode = 0, param = 0;
    // The last object drawn used 18 and 100, so 17 and 255 here show that draw puts the blend
    // state back.
    platform::GetBlendMode(&mode, &param);
    EXPECT_EQ(mode, 17);
    EXPECT_EQ(param, 255);

    effect.layeredDraw = false;
    log = drawLogged();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].args[0], 30.0);
}

TEST_F(EffectDrawTest, ImagesAreScaledTurnedAndMirroredByTheFirstTask) {
    EffectObject& turned = add(5.9f, -3.2f, image, 0);
    turned.extend = 2.5f;
    turned.angle = 90;
    EffectObject& fixed = add(0, 0, image, 0);
    fixed.angle = 90;
    fixed.useFixAngle = true;
    fixed.fixAngle = 180;
    fixed.reverse = true;

    std::vector<pt::DrawRecord> log = drawLogged();
    ASSERT_EQ(log.size(), 2u);
    // x, y, scale, angle, trans, flipX, flipY
    EXPECT_EQ(log[0].args[0], 5.0);
    // Positions are cut towards zero, not rounded down: -3.2 gives -3, not -4.
    EXPECT_EQ(log[0].args[1], -3.0);
    EXPECT_EQ(log[0].args[2], 2.5);
    EXPECT_NEAR(log[0].args[3], M_PI / 2, 1e-6);
    EXPECT_EQ(log[0].args[4], 1.0);
    EXPECT_EQ(log[0].args[5], 0.0);
    EXPECT_NEAR(log[1].args[3], M_PI, 1e-6);
    EXPECT_EQ(log[1].args[5], 1.0);

    // The last field of the first task inverts each object's own mirroring, so 0 and 1 become 1
    // and 0. The second task has no say until the erase below makes it the first.
    effect.tasks.push_back(EffectTask{PSL::variable(), 0, 0, 0, 0, 0, true});
    effect.tasks.push_back(EffectTask{PSL::variable(), 0, 0, 0, 0, 0, false});
    log = drawLogged();
    EXPECT_EQ(log[0].args[5], 1.0);
    EXPECT_EQ(log[1].args[5], 0.0);
    effect.tasks.erase(effect.tasks.begin());
    log = drawLogged();
    EXPECT_EQ(log[0].args[5], 0.0);
    EXPECT_EQ(log[1].args[5], 1.0);
}

TEST_F(EffectDrawTest, ScreenFillCoversTheLogicalScreenInItsColour) {
    struct Case {
        float colourNumber;
        int rgb;  // -1: nothing drawn
    };
    // A fill takes its colour number from x, cut to a whole number: 2.9 gives 2, green. Numbers
    // outside 0 to 7 draw nothing, and NaN counts as 0.
    const Case cases[] = {{0, 0x000000}, {2.9f, 0x00FF00}, {5, 0xFF00FF}, {7, 0xFFFFFF},
                          {8, -1},       {-1, -1},         {1e20f, -1},   {std::nanf(""), 0x000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourNumber);
        effect.init();  // no script here: loads an empty one
        EffectObject& fill = add(c.colourNumber, 0, 1, 0);
        fill.alpha = 128;
        std::vector<pt::DrawRecord> log = drawLogged();
        if (c.rgb < 0) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].op, "DrawRect");
        EXPECT_EQ(log[0].args, (std::vector<double>{0, 0, 1280, 720, double(c.rgb), 1}));
        EXPECT_EQ(log[0].param, 128);
    }
}

TEST_F(EffectDrawTest, UnknownImagesDrawNothing) {
    add(0, 0, 0, 0);
    add(0, 0, 123456, 0);
    add(0, 0, -1, 0);
    EXPECT_TRUE(drawLogged().empty());
}

TEST_F(EffectDrawTest, FillShowsOnTheScreenWithItsStrength) {
    platform::SelectDrawTarget(platform::kBackBuffer);
    platform::ClearDrawTarget();
    EffectObject& fill = add(4, 0, 1, 0);  // yellow at half strength over black
    fill.alpha = 128;
    effect.draw();
    pt::Image shot = pt::ReadPixels(platform::kBackBuffer);
    // Over black, 255 * 128 / 255 = 128, or 0x80 in red and green; the tolerance of 3 allows for
    // rounding. The second pixel is the far corner of the 1280 by 720 screen.
    EXPECT_TRUE(pt::PixelNear(shot.at(640, 360), 0xFF808000u, 3)) << std::hex << shot.at(640, 360);
    EXPECT_TRUE(pt::PixelNear(shot.at(1279, 719), 0xFF808000u, 3));
}

// The demo data folder's effects, each started alone: every one that is more
// than a wait draws its pictures.
TEST_F(EffectDrawTest, DemoEffectsRunAndDraw) {
    ASSERT_NE(testsupport::demoDir(), "") << "the demo data folder is not part of this build (target demo_data)";
    testsupport::ScopedWorkingFolder demo(testsupport::demoDir());
    testsupport::ScopedValue<Zorel::psl::BindHook> natives(Zorel::psl::bindHook, registerScriptNatives);
    auto manager = std::make_unique<CEffect>();
    CEffect* slot = manager.get();
    Zorel::setEffectSlot(&slot);
    // Declared after slot and manager, so it is destroyed before them and the global never points
    // at a dead variable.
    testsupport::ScopedUndo uninstall([] { Zorel::setEffectSlot(nullptr); });
    manager->init();
    manager->loadViewer();
    ASSERT_FALSE(manager->effectNames.empty());
    // The loop walks effectNames while calling init and start, so neither may change that list.
    for (const Zorel::String& name : manager->effectNames) {
        SCOPED_TRACE(name);
        manager->init();
        manager->start(name, 200, 300, 800, 300, 0, false);
        int images = 0;
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        // isRunning follows the script tasks, not the objects left on screen. Drawing after each
        // update gives even a script that ends in its first update one drawn frame. The limit of
        // 600 stops an endless effect, which the check after the loop then reports.
        for (int frame = 0; frame < 600 && manager->isRunning(); ++frame) {
            manager->update();
            manager->draw();
        }
        pt::EnableDrawLog(false);
        // Screen fills are logged as DrawRect and do not count as pictures.
        for (const pt::DrawRecord& record : pt::DrawLog()) images += record.op == "DrawGraphRotated" ? 1 : 0;
        EXPECT_FALSE(manager->isRunning());
        if (name.rfind("Wait", 0) != 0) {
            EXPECT_GT(images, 0);
        }
    }
}

}  // namespace
}  // namespace bindingstest
