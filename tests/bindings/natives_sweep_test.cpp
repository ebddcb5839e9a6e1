// Every native of the font, effect and core groups called with 0 to 10
// values of every kind a script can pass: nothing crashes, every call leaves
// exactly one result, and the objects made step and draw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "support/scoped.h"
#include "bindings/effect.h"
#include "bindings/native_binding.h"
#include "bindings/natives.h"
#include "engine/font.h"
#include "engine/text_style.h"

namespace bindingstest {
namespace {

using PSL::variable;

// Kept by hand: 5 font, 12 effect and 16 core names. A new native is swept only once it is added
// here, and a name that none of the three groups binds ends the test.
const char* const allNatives[] = {
    "RegisterFont",  "RegisterStyle",   "SetLineHeight", "RegisterOtherText", "SetHanFontSeparate",
    "CreateObject",  "CreateExtObject", "SetEffPos",     "SetSpeed",          "SetAngle",
    "SetAlpha",      "SetExtend",       "SetSprite",     "SetBlend",          "SetFixAngle",
    "SetEffReverse", "MusicStart",      "LoadGraph",     "DeleteGraph",       "_LoadDivGraph",
    "Rand",          "fRand",           "GetGapLength",  "GetGapAngle",       "GetGapX",
    "GetGapY",       "HitCheckCircle",  "Easing",        "GetColor",          "GetDrawScreenGraph",
    "GraphFilter",   "PlaySE",          "PlayVoice",
};

// Returns functions and not values, so each argument is built anew and a native that writes to a
// parameter cannot change what later calls receive.
std::vector<std::function<variable()>> valueKinds() {
    const float inf = std::numeric_limits<float>::infinity();
    return {
        [] { return variable(PSL::TypeCode::Nil); },
        [] { return variable(0); },
        [] { return variable(-1); },
        [] { return variable(std::numeric_limits<int>::max()); },
        [] { return variable(std::numeric_limits<int>::min()); },
        [] { return variable(double(std::nanf(""))); },
        [inf] { return variable(double(inf)); },
        [] { return variable(-1e30); },
        [] { return variable(""); },
        [] { return variable("1,2,x"); },
        [] { return variable(PSL::TypeCode::Tuple); },
        [] { return PSL::makeTuple(1, 2.5, "three"); },
        [] { return variable(); },
    };
}

TEST(NativesSweepTest, EveryNativeTakesAnyArguments) {
    PSL::PSLVM machine{variable()};
    for (const char* group : {"font", "effect", "core"}) registerScriptNatives(&machine, group);
    CEffect effect;
    CEffect* slot = &effect;
    Zorel::setEffectSlot(&slot);
    // Clears the slot even when an assertion leaves the test early. It is declared after effect
    // and slot, so it runs before either is destroyed.
    testsupport::ScopedUndo uninstall([] { Zorel::setEffectSlot(nullptr); });
    effect.layeredDraw = true;

    for (const char* name : allNatives) {
        variable native = machine.global[name];
        ASSERT_EQ(native.type(), PSL::TypeCode::BindFunction) << name;
        for (const auto& kind : valueKinds()) {
            for (int count = 0; count <= 10; ++count) {
                // Mirrors how a call arrives: Nil for no arguments, the bare value for one, a
                // tuple for two or more. With 13 kinds and 11 counts, each native gets 143
                // argument lists.
                variable argument = count == 0 ? variable(PSL::TypeCode::Nil) : kind();
                if (count > 1) {
                    argument = variable(PSL::TypeCode::Tuple);
                    for (int i = 0; i < count; ++i) argument.value()->push(kind().cell());
                }
                // Taken before the push, so depth + 1 means that the argument was consumed and one
                // result left in its place.
                unsigned depth = machine.stack.length;
                machine.push(argument);
                native.value()->call(machine, native.cell());
                ASSERT_EQ(machine.stack.length, depth + 1) << name;
                machine.pop();
                // The same argument again, this time through the call operator C++ code uses and
                // not through the machine's stack.
                native(argument);
            }
        }
        // Run after each native, so objects given extreme values are stepped and drawn before the
        // next native is tried.
        effect.update();
        effect.draw();
    }
    // These tables are shared with other tests, and the sweep may have filled them with odd
    // entries.
    fontRegistry().fonts.clear();
    textStyles().table.clear();
    fontRegistry().otherText.clear();
}

}  // namespace
}  // namespace bindingstest
