// The effect manager: tasks, allocation, delays, keyframes and motions.
#include "bindings/effect.h"
#include "engine/file.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/bindings/script_fixture.h"

namespace bindingstest {
namespace {

// Effects for the task tests: Make creates one object with the delay given
// as its target argument, then ends; Twice creates one object a frame for two
// frames.
const char* effectScript =
    "bind(this, \"effect\");\n"
    "Effect {\n"
    "\tMake(x, y, tx, ty, target) { CreateObject(x, y, 5, target, 100, 0); }\n"
    "\tTwice(x, y, tx, ty, target) { CreateObject(1, 1, 5, 0, 100, 0); yield; CreateObject(2, 2, 5, 0, 100, 0); }\n"
    "\tKeyed(x, y, tx, ty, target) {\n"
    "\t\tCreateObject(0, 0, 5, 0, 100, 0);\n"
    "\t\tSetSpeed(65534, 3); SetSpeed(65534, 9); SetEffPos(65534, (40, 50), 7, 5);\n"
    "\t}\n"
    "}\n";

class EffectTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        effect = new CEffect(write("effect.psl", effectScript));
        slot = effect;
        Zorel::setEffectSlot(&slot);
        effect->init();
    }
    void TearDown() override {
        Zorel::setEffectSlot(nullptr);
        delete effect;
        eraseGlobal("Effect");
        ScriptTest::TearDown();
    }

    // An object in use at the origin with the given motion, as allocation leaves it.
    EffectObject& object(int motion, int param, int duration = 1000) {
        int id = effect->allocObject(0, 0, 5, 0, duration, 0);
        EffectObject& o = effect->objects[size_t(id)];
        o.motion = motion;
        o.param = param;
        return o;
    }

    CEffect* effect = nullptr;
    CEffect* slot = nullptr;
};

TEST_F(EffectTest, AllocationTakesTheFirstFreeSlotAndRefusesThe513th) {
    for (int i = 0; i < effectObjectCount; ++i) ASSERT_EQ(effect->allocObject(1, 2, 5, 0, 10, 0), i);
    EXPECT_EQ(effect->allocObject(1, 2, 5, 0, 10, 0), -1);
    EXPECT_EQ(effect->currentObject, 511);
    effect->objects[40].inUse = false;
    effect->objects[40].keyframes.push_back({});
    effect->objects[40].alpha = 3;
    EXPECT_EQ(effect->allocObject(7, 8, 9, 1, 2, 3), 40);
    const EffectObject& o = effect->objects[40];
    EXPECT_TRUE(o.keyframes.empty());
    EXPECT_EQ(o.alpha, 255.0f);
    EXPECT_EQ(o.extend, 1.0f);
    EXPECT_EQ(o.motion, -1);
    EXPECT_EQ(o.blend, 17);
    EXPECT_EQ(o.x + o.y + o.sprite + o.delay + o.duration + o.layer, 7 + 8 + 9 + 1 + 2 + 3);

    effect->init();
    for (const EffectObject& each : effect->objects) EXPECT_FALSE(each.inUse);
    EXPECT_EQ(effect->currentObject, 0);
}

// The task runs in the update after start; the object it makes is counted
// down in that same update.
TEST_F(EffectTest, DelayCountsFromTheCreatingUpdate) {
    struct Case {
        int delay;
        int framesAfterUpdates[4];
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}},
        {1, {1, 2, 3, 4}},
        {3, {0, 0, 1, 2}},
        {-1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        effect->init();
        effect->start("Make", 10, 20, 0, 0, c.delay, false);
        EXPECT_TRUE(effect->isRunning());
        EXPECT_FALSE(effect->objects[0].inUse);  // nothing runs before the update
        for (int u = 0; u < 4; ++u) {
            effect->update();
            EXPECT_TRUE(effect->objects[0].inUse);
            EXPECT_EQ(effect->objects[0].frame, c.framesAfterUpdates[u]) << "update " << u;
        }
        EXPECT_FALSE(effect->isRunning());
    }
}

TEST_F(EffectTest, StartLeavesAsynchronousLoadingOff) {
    platform::SetAsyncLoading(1);
    Zorel::loaderOptions().asyncLoadMirror = true;
    effect->start("Make", 0, 0, 0, 0, 0, false);
    EXPECT_EQ(platform::GetAsyncLoading(), 0);
    EXPECT_FALSE(Zorel::loaderOptions().asyncLoadMirror);
    effect->update();
    EXPECT_EQ(platform::GetAsyncLoading(), 0);
}

TEST_F(EffectTest, TasksRunOncePerUpdateAndEndWhenTheirThreadEnds) {
    effect->start("Twice", 0, 0, 0, 0, 0, false);
    effect->start("NoSuchEffect", 0, 0, 0, 0, 0, true);
    ASSERT_EQ(effect->tasks.size(), 2u);
    effect->update();
    EXPECT_EQ(effect->tasks.size(), 1u);  // the unknown name ran nothing
    EXPECT_TRUE(effect->objects[0].inUse);
    EXPECT_FALSE(effect->objects[1].inUse);
    effect->update();
    EXPECT_TRUE(effect->objects[1].inUse);
    EXPECT_EQ(effect->objects[1].x, 2.0f);
    EXPECT_FALSE(effect->isRunning());
}

TEST_F(EffectTest, KeyframesOfTheCurrentFrameApplyInOrderBeforeTheMotion) {
    effect->start("Keyed", 0, 0, 0, 0, 0, false);
    effect->update();
    const EffectObject& o = effect->objects[0];
    // frame 0: speed 3 then 9, the second wins; the plain step moves by 9 along angle 0.
    EXPECT_EQ(o.x, 9.0f);
    effect->update();
    EXPECT_EQ(o.x, 18.0f);
    for (int i = 0; i < 4; ++i) effect->update();
    // frame 5 set x 40 and y 7, and the step moved it on by 9.
    EXPECT_EQ(o.frame, 6);
    EXPECT_EQ(o.x, 49.0f);
    EXPECT_EQ(o.y, 7.0f);
}

TEST_F(EffectTest, PlainMotionStepsEveryChannelButAScreenFillStaysPut) {
    EffectObject& o = object(-1, 0);
    o.angle = 90;
    o.speed = 2;
    o.speedStep = 1;
    o.angleStep = -90;
    o.alphaStep = -5;
    o.extendStep = 0.5f;
    effect->update();
    EXPECT_NEAR(o.x, 0.0f, 1e-4);
    EXPECT_NEAR(o.y, 2.0f, 1e-4);
    effect->update();
    EXPECT_NEAR(o.x, 3.0f, 1e-4);
    EXPECT_EQ(o.alpha, 245.0f);
    EXPECT_EQ(o.extend, 2.0f);

    EffectObject& fill = object(-1, 0);
    fill.sprite = 1;
    fill.x = 3;
    fill.speed = 10;
    fill.alphaStep = -1;
    effect->update();
    EXPECT_EQ(fill.x, 3.0f);
    EXPECT_EQ(fill.alpha, 254.0f);
}

TEST_F(EffectTest, FadesTakeTheWholeQuotientOf255ByTheDuration) {
    struct Case {
        int duration;
        float alphaAfterOneFrame;
    };
    const Case cases[] = {{60, 251}, {255, 254}, {300, 255}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        EffectObject& o = object(3, 0, c.duration);
        effect->update();
        EXPECT_EQ(o.alpha, c.alphaAfterOneFrame);
    }
    // A duration of 0 or less: no fade and no division; the object ends after its first step.
    for (int duration : {0, -5}) {
        EffectObject& o = object(3, 0, duration);
        effect->update();
        EXPECT_EQ(o.alpha, 255.0f);
        EXPECT_FALSE(o.inUse);
    }
}

TEST_F(EffectTest, OrbitsAndSwaysMoveAboutTheOriginStoredAtFrameZero) {
    struct Case {
        int motion, param;
        int frames;  // updates after the first
        float x, y;
    };
    // Origin (100, 200); positions after frame 0 and `frames` more updates.
    const Case cases[] = {
        {2, 0, 5, 100 + std::cos(float(M_PI) * (180 + 60) / 180) * 10, 200 + std::sin(float(M_PI) * 240 / 180) * 10},
        {2, -1, 5, 100 + std::cos(float(M_PI) * 60 / 180) * 10, 200 + std::sin(float(M_PI) * 60 / 180) * 10},
        {3, 90, 2, 100 + std::cos(float(M_PI) * 106 / 180) * 8, 200 + std::sin(float(M_PI) * 106 / 180) * 8},
        {8, 0, 3, 100 + std::cos(float(M_PI) * 12 / 180) * 12, 200 + std::sin(float(M_PI) * 12 / 180) * 12},
        {5, 1, 2, 100 + std::sin(float(M_PI) * 32 / 180) * 32, 188},
        {6, 2, 4, 100 + std::sin(float(M_PI) * 60 / 180) * 32, 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion * 100 + c.param);
        effect->init();
        EffectObject& o = object(c.motion, c.param);
        o.x = 100;
        o.y = 200;
        for (int i = 0; i <= c.frames; ++i) effect->update();
        EXPECT_NEAR(o.x, c.x, 1e-3);
        EXPECT_NEAR(o.y, c.y, 1e-3);
        EXPECT_EQ(o.speed, 100.0f);
        EXPECT_EQ(o.angle, 200.0f);
    }
}

TEST_F(EffectTest, SpinFixesTheDrawnRotationByFrame) {
    EffectObject& o = object(7, 25);
    for (int i = 0; i < 5; ++i) effect->update();
    EXPECT_TRUE(o.useFixAngle);
    EXPECT_FLOAT_EQ(o.fixAngle, 25 * 4 / 10.0f);
}

// A homing object at frame 20, 500 pixels right of its target and pointing
// away from it (s = 0), turns by +6 for a non-negative param and -6 below.
TEST_F(EffectTest, HomingTurnsTowardsItsTarget) {
    struct Case {
        int param;
        float x, y, angle;
        float angleAfter;
        float lockAfter;
    };
    const Case cases[] = {
        {0, 500, 0, 0, 6, 0},             // target (0, 0) straight behind
        {-1, 500, 1, 0, -6, 0},           // target (0, 1) straight behind
        {0, 500, 0, 171, 180, 1},         // within 10 degrees: locks on
        {100100, 500, 100, 90, 96, 0},    // pointing down, target to the left: +6
        {100100, 500, 100, -90, -96, 0},  // pointing up, target to the left: -6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        effect->init();
        EffectObject& o = object(0, c.param);
        o.frame = 20;
        o.x = c.x;
        o.y = c.y;
        o.angle = c.angle;
        effect->update();
        EXPECT_NEAR(o.angle, c.angleAfter, 1e-3);
        EXPECT_EQ(o.speedStep, c.lockAfter);
    }
}

TEST_F(EffectTest, HomingSlowsThenSpeedsUpAndEndsOnArrival) {
    EffectObject& o = object(0, 100100);  // target (100, 100)
    o.x = 100;
    o.y = 300;
    o.speed = 10;
    o.speedStep = 5;
    effect->update();
    EXPECT_EQ(o.speedStep, 0.0f);  // unlocked at frame 0
    EXPECT_EQ(o.speed, 9.75f);
    o.frame = 30;
    o.speed = 0;
    o.y = 140;
    effect->update();
    EXPECT_NEAR(o.speed, 0.3f, 1e-6);
    EXPECT_TRUE(o.inUse);
    o.x = 100;
    o.y = 131;
    o.speed = 0;
    effect->update();
    EXPECT_FALSE(o.inUse);
}

TEST_F(EffectTest, ObjectsEndAtTheirDuration) {
    EffectObject& o = object(-1, 0, 3);
    effect->update();
    effect->update();
    EXPECT_TRUE(o.inUse);
    effect->update();
    EXPECT_FALSE(o.inUse);
    EXPECT_EQ(o.frame, 3);
}

TEST_F(EffectTest, FiveIntCallPassesItsValuesInOrder) {
    run("Sum(a, b, c, d, e) { return a * 10000 + b * 1000 + c * 100 + d * 10 + e; }");
    PSL::variable result = callWithFive(global("Sum"), 1, 2, 3, 4, 5);
    EXPECT_EQ(result.value()->toInt(), 12345);
    eraseGlobal("Sum");
}

}  // namespace
}  // namespace bindingstest
