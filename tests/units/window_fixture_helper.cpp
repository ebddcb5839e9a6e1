/*
 * Runs the unit windows without a screen and lets tests ask what they drew. Text goes through the
 * glyph canvas to the recorder and pictures go to the kit's draw log; both fill up until
 * clearRecords empties them. Input goes the other way, written straight into the game's input
 * records. Set-up starts the kit before anything is drawn, and tear-down detaches the recorder and
 * drops pictures and sounds before stopping the kit.
 */
#include "units/window_fixture.h"

#include <filesystem>

#include "database/database.h"
#include "database/text_table.h"
#include "engine/font.h"
#include "engine/game_services.h"
#include "engine/sound.h"
#include "engine/sound_tables.h"
#include "engine/text_style.h"
#include "platform/audio_fixtures.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "units/chara.h"

using WindowTests::DrawnText;

void WindowTest::SetUp() {
    UnitTest::SetUp();
    // Needs the database that UnitTest::SetUp loads; the table stays for later tests.
    if (textTables().byNumber.empty()) loadTextTable(gameDatabase().text);
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    // A failure here leaves SetUp at once and skips the test body, but TearDown still runs.
    ASSERT_EQ(platform::InitializeKit(), 0);
    WindowTests::installFont();
    setGlyphCanvas(&recorder);
    // Where the first glyph of a text drawn at (0, 0) lands.
    drawTextAt("あ", "windowName", 0, 0, 0, -1);
    // Drawn at (0, 0), so the recorded positions are themselves the offsets: texts[0] gives the
    // full-width one, texts[1] the half-width one. The order of the two calls matters.
    drawTextAt("1", "windowName", 0, 0, 0, -1);
    recorder.fullOffsetX = recorder.texts[0].x;
    recorder.fullOffsetY = recorder.texts[0].y;
    recorder.halfOffsetX = recorder.texts[1].x;
    recorder.halfOffsetY = recorder.texts[1].y;
    clearRecords();
    Zorel::InputRecords& in = Zorel::gameServices().input();
    in = Zorel::InputRecords();
    // Keeps the mouse off anything at non-negative coordinates until a test moves it.
    in.mouseX = in.mouseY = -100;
    Zorel::gameServices().setting("onlyAbleEquip") = 1;
    Zorel::gameServices().setting("useSet") = 0;
}

void WindowTest::TearDown() {
    // The recorder is a member of the fixture, so the global pointer must not outlive it.
    setGlyphCanvas(nullptr);
    fontRegistry().fonts.erase("windows");
    textStyles().table.clear();
    Zorel::soundTables().seTable.clear();
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
    resetImages();
    platform::ShutdownKit();
    UnitTest::TearDown();
}

// Compares whole glyph sequences, so "HP" does not find a drawn "HP 10".
std::vector<DrawnText> WindowTest::drawn(const Zorel::String& text) const {
    const std::vector<int> glyphs = WindowTests::glyphsOf(text);
    std::vector<DrawnText> found;
    for (const DrawnText& t : recorder.texts)
        if (t.glyphs == glyphs) found.push_back(t);
    return found;
}

// The failed check does not stop the test, so callers must test the result before using it.
// Setting WINDOWS_DEBUG prints each recorded text's style, position and glyph numbers.
std::optional<DrawnText> WindowTest::drawnOnce(const Zorel::String& text) const {
    std::vector<DrawnText> found = drawn(text);
    EXPECT_EQ(found.size(), 1u) << "drawings of the text";
    if (getenv("WINDOWS_DEBUG"))
        for (const DrawnText& t : recorder.texts) {
            std::string g;
            for (int n : t.glyphs) g += std::to_string(n) + " ";
            printf("[%s] %.1f %.1f : %s\n", t.style.c_str(), t.x, t.y, g.c_str());
        }
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

// The shared pictures go before the kit that holds them.
void WindowTest::resetImages() {
    CChara::infoWindowImages = {};
    CChara::gaugeImages = {};
    CChara::detailImages = {};
    CChara::attributeIcons = {};
    CChara::faceImages = {};
    CChara::emotionImages = {};
    CChara::emotionCanvas = {};
    CChara::newMarkImages = {};
    CChara::setButtonImages = {};
    CChara::screenCanvas = {};
    CChara::stateIcons = {};
}

void WindowTest::clearRecords() {
    recorder.texts.clear();
    platform::testing::ClearDrawLog();
    platform::testing::EnableDrawLog(true);
}

void WindowTest::mouse(int x, int y, int buttons) {
    Zorel::InputRecords& in = Zorel::gameServices().input();
    // Must come before the new buttons are stored: mouse(5, 5, 1) twice reads first as a press,
    // then as a held button.
    in.prevMouseButtons = in.mouseButtons;
    in.mouseButtons = {(buttons & 1) != 0, (buttons & 2) != 0, (buttons & 4) != 0};
    in.mouseX = x;
    in.mouseY = y;
}

// The first call makes the previous buttons up, so this counts as a new press even if the button
// was already down. It stays down until the next mouse call.
void WindowTest::click(int x, int y, int buttons) {
    mouse(x, y, 0);
    mouse(x, y, buttons);
}

Zorel::Sprite WindowTest::picture(int w, int h) {
    const int handle = platform::CreateRenderGraph(w, h, 1);
    return Zorel::Sprite(handle, w, h);
}

std::vector<platform::testing::DrawRecord> WindowTest::drawsOf(const Zorel::Sprite& image) const {
    std::vector<platform::testing::DrawRecord> found;
    for (const auto& record : platform::testing::DrawLog())
        if (record.image == image.getHandle()) found.push_back(record);
    return found;
}

std::vector<platform::testing::DrawRecord> WindowTest::recordsOf(const char* op) const {
    std::vector<platform::testing::DrawRecord> found;
    for (const auto& record : platform::testing::DrawLog())
        if (record.op == op) found.push_back(record);
    return found;
}

void WindowTest::loadSounds() {
    audio_fixtures::WriteFile("windows_se.wav", audio_fixtures::WavBytes(std::vector<int16_t>(4410, 1000), 1, 44100));
    // Starting empty keeps the indices at 0 to 63 when called again.
    Zorel::soundTables().seTable.clear();
    for (int i = 0; i < 64; ++i)
        Zorel::soundTables().seTable.emplace_back(platform::LoadSound("windows_se.wav"), 44100, 1.0f);
}

// Needs loadSounds first, as n indexes the table directly.
bool WindowTest::sePlaying(int n) { return platform::IsSoundPlaying(Zorel::soundTables().seTable[n].kitHandle()) == 1; }

void WindowTest::stopSounds() {
    for (const Zorel::Sound& sound : Zorel::soundTables().seTable) platform::StopSoundHandle(sound.kitHandle());
}
