// A font script run with the game's bind hook: its fonts and styles land in
// the text renderer's tables and every style it names draws text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bindings/effect.h"
#include "bindings/natives.h"
#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/testing_gfx.h"
#include "script/host.h"
#include "tests/support/headless_kit.h"
#include "tests/support/build_paths.h"

namespace bindingstest {
namespace {

namespace fs = std::filesystem;
namespace pt = platform::testing;

// Runs in a scratch folder of its own holding data/font/ with the test
// glyph sheets, as the game's data folder would.
class FontScriptTest : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        Zorel::psl::bindHook = registerScriptNatives;
        previous = fs::current_path();
        folder = fs::temp_directory_path() / ("zorel_font_script_" + std::to_string(::getpid()));
        fs::create_directories(folder / "data/font");
        fs::create_directories(folder / "data/psl");
        for (const fs::directory_entry& entry : fs::directory_iterator(testsupport::testData() + "/fonts")) {
            fs::copy_file(entry.path(), folder / "data/font" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        fs::current_path(folder);
        clearTables();
    }
    void TearDown() override {
        clearTables();
        fs::current_path(previous);
        fs::remove_all(folder);
        Zorel::psl::bindHook = nullptr;
        HeadlessKit::TearDown();
    }
    static void clearTables() {
        fontRegistry().fonts.clear();
        textStyles().table.clear();
        fontRegistry().otherText.clear();
        clearTextCache();
    }

    // Every registered style draws a short text: a width above 0 and glyph
    // draws in the log.
    static void expectEveryStyleDraws() {
        ASSERT_FALSE(textStyles().table.empty());
        for (const auto& [name, style] : textStyles().table) {
            SCOPED_TRACE(name);
            if (style.font.empty()) continue;  // line-height entries made before their style
            pt::ClearDrawLog();
            pt::EnableDrawLog(true);
            int width = drawTextAt("Abc", name, 100, 100, 0, -1);
            pt::EnableDrawLog(false);
            EXPECT_GT(width, 0);
            EXPECT_FALSE(pt::DrawLog().empty());
        }
    }

    fs::path previous, folder;
};

TEST_F(FontScriptTest, FontScriptRegistersFontsAndStylesThatDraw) {
    std::ifstream widthFile("data/font/gothic_han.txt");
    std::stringstream widths;
    widths << widthFile.rdbuf();
    std::string widthList = widths.str();
    while (!widthList.empty() && (widthList.back() == '\n' || widthList.back() == '\r')) widthList.pop_back();
    std::ofstream("data/psl/font.psl") << "bind(this, \"font\");\n"
                                          "RegisterFont(\"gothic\", 24, 24, 0, 24, 32);\n"
                                          "SetHanFontSeparate(\"gothic\", \""
                                       << widthList
                                       << "\");\n"
                                          "RegisterStyle(\"default\", \"gothic\", 20, 255, 255, 255);\n"
                                          "RegisterStyle(\"title\", \"gothic\", 40, 255, 216, 96);\n"
                                          "SetLineHeight(\"title\", 48);\n";
    Zorel::psl host;
    host.load("data/psl/font.psl");
    const BitmapFont* font = lookupFont("gothic");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->cellSize, 24);
    EXPECT_GT(font->hanWidth['A'], 0);
    ASSERT_NE(lookupStyle("title"), nullptr);
    EXPECT_EQ(lookupStyle("title")->lineHeight, 48);
    expectEveryStyleDraws();
}

// The viewer names the selected effect in the kit's debug text, not with the
// fonts: even with a style "default" registered it draws no glyph.
TEST_F(FontScriptTest, ViewerWritesTheSelectedNameAsDebugTextNotInAStyle) {
    loadFont("gothic", 24, 24, false, 24, 32);
    registerStyle("default", "gothic", 20, 255, 255, 255);
    CEffect effect("no/such/effect.psl");
    auto glyphDraws = [&effect] {
        pt::ClearDrawLog();
        pt::EnableDrawLog(true);
        effect.drawViewer();
        pt::EnableDrawLog(false);
        int glyphs = 0;
        for (const pt::DrawRecord& record : pt::DrawLog()) glyphs += record.op != "DrawRect" ? 1 : 0;
        return glyphs;
    };
    EXPECT_EQ(glyphDraws(), 0);  // nothing listed, nothing written
    EXPECT_TRUE(pt::DebugLines().empty());
    effect.effectNames = {"Abc", "Slash"};
    effect.selectedIndex = 1;
    EXPECT_EQ(glyphDraws(), 0);
    EXPECT_EQ(pt::DebugLines(), (std::vector<std::string>{"Slash"}));
    platform::DebugPrintClear();
}

// The demo data folder's font script: every style it registers draws.
TEST_F(FontScriptTest, DemoFontScriptStylesAllDraw) {
    ASSERT_NE(testsupport::demoDir(), "")
        << "this build has no demo data (no demo_data target) to take the script from";
    fs::current_path(testsupport::demoDir());
    std::ifstream file("data/psl/font.psl");
    ASSERT_TRUE(file.good());
    std::stringstream source;
    source << file.rdbuf();
    Zorel::psl host;
    host.load("data/psl/font.psl");

    const std::string text = source.str();
    const std::string call = "\nRegisterStyle(\"";
    int named = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        size_t start = at + call.size();
        std::string name = text.substr(start, text.find('"', start) - start);
        SCOPED_TRACE(name);
        ++named;
        ASSERT_NE(lookupStyle(name), nullptr);
    }
    EXPECT_GT(named, 20);
    expectEveryStyleDraws();
}

}  // namespace
}  // namespace bindingstest
