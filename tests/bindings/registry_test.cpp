// The registry: which names each group installs, and the font group's
// natives as the font script calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/text_style.h"
#include "tests/bindings/script_fixture.h"

namespace bindingstest {
namespace {

// These four lists serve two purposes: installed counts from them, and TearDown erases by them. A
// native added to a group but not to its list would go uncounted and stay in the globals after the
// test.
const std::vector<const char*> fontNames = {"RegisterFont", "RegisterStyle", "SetLineHeight", "RegisterOtherText",
                                            "SetHanFontSeparate"};
const std::vector<const char*> effectNames = {"CreateObject", "CreateExtObject", "SetEffPos",     "SetSpeed",
                                              "SetAngle",     "SetAlpha",        "SetExtend",     "SetSprite",
                                              "SetBlend",     "SetFixAngle",     "SetEffReverse", "MusicStart"};
const std::vector<const char*> coreNames = {
    "LoadGraph",          "DeleteGraph", "_LoadDivGraph", "Rand",           "fRand",  "GetGapLength",
    "GetGapAngle",        "GetGapX",     "GetGapY",       "HitCheckCircle", "Easing", "GetColor",
    "GetDrawScreenGraph", "GraphFilter", "PlaySE",        "PlayVoice"};
const std::vector<const char*> battlerNames = {
    "LoadGraphic", "RegisterMotion", "SetPos",           "AddMove",
    "GetX",        "SetMotion",      "SetReverse",       "PlayBattlerAttackVoice",
    "IsUseSkill",  "IsLongWeapon",   "IsCouplingPlayer", "Flash"};

class RegistryTest : public ScriptTest {
protected:
    // Erases the names of all four groups, whichever the test bound. The tests also call this
    // themselves, so it has to work when none of the names exist.
    void TearDown() override {
        for (const auto* names : {&fontNames, &effectNames, &coreNames, &battlerNames}) {
            for (const char* name : *names) eraseGlobal(name);
        }
        ScriptTest::TearDown();
    }

    // Counts a name only if it holds a native, so a global of the same name with another kind of
    // value does not count.
    static int installed(const std::vector<const char*>& names) {
        int count = 0;
        for (const char* name : names) {
            if (hasGlobal(name) && global(name).type() == PSL::TypeCode::BindFunction) ++count;
        }
        return count;
    }
};

// Group names match exactly, including case: "Font" and "fonts" install nothing. Each case checks
// all four counts, so a group that also installed another group's names would fail.
TEST_F(RegistryTest, EachGroupInstallsItsNamesAndOnlyExactNamesCount) {
    struct Case {
        const char* group;
        int font, effect, core, battler;
    };
    // clang-format off
    const Case cases[] = {
        {"Font", 0, 0, 0, 0}, {"fonts", 0, 0, 0, 0}, {"", 0, 0, 0, 0}, {"Battler", 0, 0, 0, 0},
        {"battler", 0, 0, 0, 12}, {"font", 5, 0, 0, 0}, {"effect", 0, 12, 0, 0}, {"core", 0, 0, 16, 0},
    };
    // clang-format on
    // Start from no natives at all, whatever the tests before this one bound.
    TearDown();
    SetUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        run(std::string("bind(this, \"") + c.group + "\");");
        EXPECT_EQ(installed(fontNames), c.font);
        EXPECT_EQ(installed(effectNames), c.effect);
        EXPECT_EQ(installed(coreNames), c.core);
        EXPECT_EQ(installed(battlerNames), c.battler);
        // Removes this case's natives so that the counts do not add up from one case to the next.
        // SetUp follows so that the framework's own TearDown has a matching start.
        TearDown();
        SetUp();
    }
}

TEST_F(RegistryTest, BindingAGroupAgainReplacesItsNatives) {
    run("bind(this, \"core\");");
    PSL::variable first = global("Rand");
    run("bind(this, \"core\");");
    // Both natives behave the same, so the cells are compared to show that the second bind put in
    // a new one.
    EXPECT_NE(global("Rand").cell(), first.cell());
    EXPECT_EQ(installed(coreNames), 16);
}

TEST_F(RegistryTest, FontScriptRegistersStylesOnce) {
    // The second bindtest_a is ignored, so fontA and size 24 stay. bindtest_b passes only its name
    // and shows the defaults. bindtest_c has no style yet, and SetLineHeight creates an entry with
    // an empty font to hold the 40.
    run("bind(this, \"font\");"
        "RegisterStyle(\"bindtest_a\", \"fontA\", 24, 10, 20, 30);"
        "RegisterStyle(\"bindtest_a\", \"fontB\", 12, 1, 2, 3);"
        "RegisterStyle(\"bindtest_b\");"
        "SetLineHeight(\"bindtest_c\", 40);");
    const TextStyle* a = lookupStyle("bindtest_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->font, "fontA");
    EXPECT_EQ(a->size, 24);
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal, with red in the highest byte.
    EXPECT_EQ(a->colour.colour, 0x0A141E);
    EXPECT_EQ(a->lineHeight, -1);
    const TextStyle* b = lookupStyle("bindtest_b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->colour.r, 255);
    EXPECT_EQ(b->size, 0);
    const TextStyle* c = lookupStyle("bindtest_c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->font, "");
    EXPECT_EQ(c->lineHeight, 40);
    // The style table outlives the test, so the three entries are taken out by name and others are
    // left alone.
    for (const char* name : {"bindtest_a", "bindtest_b", "bindtest_c"}) textStyles().table.erase(name);
}

TEST_F(RegistryTest, HalfWidthWidthsTakeTheFirst128Values) {
    std::string widths;
    // Entry i has the value i + 1, so index 127 must hold 128; the values 129 and 130 are surplus
    // and must be dropped.
    for (int i = 0; i < 130; ++i) widths += (i ? "," : "") + std::to_string(i + 1);
    run("bind(this, \"font\"); SetHanFontSeparate(\"bindtest_font\", \"" + widths + "\");" +
        "RegisterOtherText(\"\x81\x9A\x81\x9B\");");
    // No RegisterFont ran for this name, so the entry found here was made by SetHanFontSeparate.
    const BitmapFont* font = lookupFont("bindtest_font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->hanWidth[0], 1);
    EXPECT_EQ(font->hanWidth[127], 128);
    EXPECT_EQ(fontRegistry().otherText, "\x81\x9A\x81\x9B");
    fontRegistry().fonts.erase("bindtest_font");
    fontRegistry().otherText.clear();
}

}  // namespace
}  // namespace bindingstest
