// The effect and core natives as scripts call them.
#include "bindings/natives.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bindings/effect.h"
#include "bindings/native_binding.h"
#include "tests/bindings/script_fixture.h"

namespace bindingstest {
namespace {

using PSL::variable;

// Scripts reach the effect member only through the slot, and they hand results back in the global
// r. A test therefore runs a script that sets r and then reads it with resultInt or resultDouble,
// or looks at the effect's objects directly.
class EffectNativesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        slot = &effect;
        Zorel::setEffectSlot(&slot);
        run("bind(this, \"effect\"); bind(this, \"core\");");
    }
    void TearDown() override {
        // The slot is cleared while effect still exists, so it is not left pointing into a
        // destroyed fixture.
        Zorel::setEffectSlot(nullptr);
        eraseGlobal("r");
        ScriptTest::TearDown();
    }

    int resultInt() { return global("r").value()->toInt(); }
    double resultDouble() { return global("r").value()->toDouble(); }

    CEffect effect;
    CEffect* slot = nullptr;
};

TEST_F(EffectNativesTest, KeyframeNativesAppendOneKeyframePerValue) {
    // The script below names its object by number, so the first allocation has to be id 0.
    ASSERT_EQ(effect.allocObject(0, 0, 5, 0, 100, 0), 0);
    // A list gives one keyframe per value on consecutive frames: positions 1, 2, 3 from frame 10
    // land on 10, 11 and 12, sprites 7 and 8 on 5 and 6. With one keyframe from each other call
    // that makes ten, in call order. Id 65534 reaches object 0 here.
    run("SetEffPos(0, (1, 2, 3), 100, 10); SetSpeed(0, 4); SetSprite(0, [7, 8], 5); SetAlpha(65534, 255, -8, 30);"
        "SetBlend(0, 18); SetAngle(0, 90, 2.5); SetExtend(0, 2.0, 0.5, 3);");
    const auto& k = effect.objects[0].keyframes;
    ASSERT_EQ(k.size(), 10u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(k[i].frame, 10 + i);
        EXPECT_EQ(k[i].x, float(i + 1));
        EXPECT_EQ(k[i].y, 100.0f);
        // Fields a native does not set hold a marker, so "leave as it is" can be told apart from a
        // real value such as 0.
        EXPECT_EQ(k[i].speed, keyframeUnchanged);
        EXPECT_EQ(k[i].sprite, keyframeUnchangedInt);
    }
    EXPECT_EQ(k[3].frame, 0);
    EXPECT_EQ(k[3].speed, 4.0f);
    // Without a second value the step stays at the marker, and without a frame the keyframe falls
    // on frame 0.
    EXPECT_EQ(k[3].speedStep, keyframeUnchanged);
    EXPECT_EQ(k[3].x, keyframeUnchanged);
    EXPECT_EQ(k[4].frame, 5);
    EXPECT_EQ(k[4].sprite, 7);
    EXPECT_EQ(k[5].frame, 6);
    EXPECT_EQ(k[5].sprite, 8);
    EXPECT_EQ(k[6].frame, 30);
    EXPECT_EQ(k[6].alpha, 255.0f);
    EXPECT_EQ(k[6].alphaStep, -8.0f);
    EXPECT_EQ(k[7].blend, 18);
    EXPECT_EQ(k[7].frame, 0);
    EXPECT_EQ(k[8].angle, 90.0f);
    EXPECT_EQ(k[8].angleStep, 2.5f);
    EXPECT_EQ(k[9].extend, 2.0f);
    EXPECT_EQ(k[9].extendStep, 0.5f);
    EXPECT_EQ(k[9].frame, 3);
}

TEST_F(EffectNativesTest, ObjectIdsOutsideTheStoreChangeNothing) {
    // 512 is the first id past the store, whose last index is 511; -1 and 70000 lie further out on
    // either side.
    run("SetEffPos(-1, 5); SetEffPos(512, 5); SetFixAngle(70000, 3); SetEffReverse(-1, 1);");
    for (const EffectObject& o : effect.objects) {
        EXPECT_TRUE(o.keyframes.empty());
        EXPECT_FALSE(o.useFixAngle);
        EXPECT_FALSE(o.reverse);
    }
}

TEST_F(EffectNativesTest, FixAngleAndReverseActAtOnce) {
    // Of the list [10, 20.7] the last value wins, cut to 20. No update runs before the checks, so
    // both natives must write to the object directly and not through keyframes.
    run("global r = CreateObject(10, 20, 5, 0, 30, 2); SetFixAngle(65534, [10, 20.7]); SetEffReverse(65534, 2);");
    ASSERT_EQ(resultInt(), 0);
    const EffectObject& o = effect.objects[0];
    EXPECT_EQ(o.x, 10.0f);
    EXPECT_EQ(o.y, 20.0f);
    EXPECT_EQ(o.layer, 2);
    EXPECT_TRUE(o.useFixAngle);
    EXPECT_EQ(o.fixAngle, 20.0f);
    EXPECT_TRUE(o.reverse);
}

TEST_F(EffectNativesTest, CreateExtObjectSetsItsMotionOrRefusesWhenFull) {
    run("global r = CreateExtObject(5, 2, 40, 3, 90);");
    ASSERT_EQ(resultInt(), 0);
    EXPECT_EQ(effect.objects[0].motion, 3);
    EXPECT_EQ(effect.objects[0].param, 90);
    EXPECT_EQ(effect.objects[0].delay, 2);
    // Allocates until the store refuses with a negative id; the loop needs no body.
    while (effect.allocObject(0, 0, 5, 0, 10, 0) >= 0) {}
    // 7 is an arbitrary mark: a refused creation that still changed the current object would
    // overwrite it.
    effect.currentObject = 7;
    run("global r = CreateExtObject(5, 0, 10, 3, 1);");
    EXPECT_EQ(resultInt(), -1);
    EXPECT_EQ(effect.currentObject, 7);
    // The last object keeps motion -1, so the refused call did not write its motion 3 there.
    EXPECT_EQ(effect.objects[511].motion, -1);
}

TEST_F(EffectNativesTest, AnEmptySlotOrNoSlotMeansNoManager) {
    // The slot itself is set but points at a null manager, which is a different case from having
    // no slot at all, tried further down.
    CEffect* none = nullptr;
    Zorel::setEffectSlot(&none);
    run("global r = CreateObject(1, 2, 3, 0, 10, 0); SetEffPos(0, 1); SetFixAngle(0, 1);");
    EXPECT_EQ(resultInt(), -1);
    EXPECT_FALSE(effect.objects[0].inUse);

    // A manager made without a slot pointing at it is not the natives' one.
    Zorel::setEffectSlot(nullptr);
    CEffect unslotted;
    run("global r = CreateObject(1, 2, 3, 0, 10, 0);");
    EXPECT_EQ(resultInt(), -1);
    EXPECT_FALSE(unslotted.objects[0].inUse);
    EXPECT_FALSE(effect.objects[0].inUse);
}

TEST_F(EffectNativesTest, RandomNumbersStayInTheirRange) {
    run("global r = Rand(3, 3);");
    EXPECT_EQ(resultInt(), 3);
    // With the bounds reversed the first one is returned. fRand(7.5, 6.5) gives 7.0, which fits
    // bounds cut to whole numbers first.
    run("global r = Rand(5, 4);");
    EXPECT_EQ(resultInt(), 5);
    run("global r = fRand(7.5, 6.5);");
    EXPECT_EQ(resultDouble(), 7.0);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        run("global r = Rand(0, 9);");
        EXPECT_GE(resultInt(), 0);
        EXPECT_LE(resultInt(), 9);
        run("global r = fRand(0.5, 2.9);");
        EXPECT_EQ(global("r").type(), PSL::TypeCode::Float);
        seen.insert(resultInt());
    }
    // The fRand draws between 0.5 and 2.9 come out as 0, 1 or 2, though their type is Float. If
    // the three are equally likely, 200 draws will practically never miss one.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(EffectNativesTest, Geometry) {
    struct Case {
        const char* call;
        double expected;
    };
    // Angles are in degrees and 90 points towards larger y. Circles that only touch do not hit: at
    // distance 10, radii 5 + 5 give 0 and 5 + 6 give 1. An unknown curve name gives the same as
    // Linear, 8 * 1 / 4 = 2. GetColor puts the first value in the highest byte.
    const Case cases[] = {
        {"GetGapAngle(0, 0, 0, 10)", 90.0},
        {"GetGapAngle(0, 0, -10, 0)", 180.0},
        {"GetGapAngle(0, 0, 10, 0)", 0.0},
        {"GetGapLength(1, 1, 4, 5)", 5.0},
        {"GetGapX(60, 10)", 5.0},
        {"GetGapY(90, 10)", 10.0},
        {"GetGapX(90)", 0.0},
        {"HitCheckCircle(0, 0, 5, 10, 0, 5)", 0.0},
        {"HitCheckCircle(0, 0, 5, 10, 0, 6)", 1.0},
        {"Easing(\"\", 5, 10, 0, 100)", 50.0},
        {"Easing(\"Linear\", 1, 4, 0, 8)", 2.0},
        {"Easing(\"NoSuchCurve\", 1, 4, 0, 8)", 2.0},
        {"Easing(\"OutCubic\", 10, 10, 3, 9)", 9.0},
        {"GetColor(1, 2, 3)", double(0x010203)},
        {"GetDrawScreenGraph(1, 2, 3, 4)", 0.0},
    };
    for (const Case& c : cases) {
        run(std::string("global r = ") + c.call + ";");
        // Results are compared as doubles with a tolerance, since the trigonometric ones need not
        // be exact; whole numbers pass through the same check.
        EXPECT_NEAR(resultDouble(), c.expected, 1e-4) << c.call;
    }
}

TEST_F(EffectNativesTest, DividedPictureThatDoesNotLoadGivesMinusOnes) {
    // A failed load still returns as many entries as were asked for, so a script can index the
    // list as usual.
    run("global r = _LoadDivGraph(\"no/such/picture.png\", 3, 3, 1, 8, 8);");
    variable r = global("r");
    ASSERT_EQ(r.value()->length(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].value()->toInt(), -1);
    // A count of zero, a negative one and an absurdly large one each give an empty list and not
    // that many entries of -1.
    for (const char* call : {"_LoadDivGraph(\"x.png\", 0, 1, 1, 8, 8)", "_LoadDivGraph(\"x.png\", -4, 1, 1, 8, 8)",
                             "_LoadDivGraph(\"x.png\", 2000000000, 1, 1, 8, 8)"}) {
        run(std::string("global r = ") + call + ";");
        EXPECT_EQ(global("r").type(), PSL::TypeCode::Object) << call;
        EXPECT_EQ(global("r").value()->length(), 0) << call;
    }
    run("global r = LoadGraph(\"no/such/picture.png\");");
    EXPECT_EQ(resultInt(), -1);
}

TEST_F(EffectNativesTest, NativesThatDoNothingAcceptAnything) {
    // The assignment to r comes last, so reading 5 shows that the script ran past all the calls
    // before it.
    run("MusicStart(1, 2); GraphFilter(); PlayVoice(\"x\", 3); PlaySE(-1); PlaySE(100000); DeleteGraph(-1);"
        "global r = 5;");
    EXPECT_EQ(resultInt(), 5);
}

}  // namespace
}  // namespace bindingstest
