#pragma once
// The unit windows' tests: the units' tables and a local war scene and party
// (UnitTest), a headless kit so that the windows really draw, a glyph
// recorder that hands back every text drawn with its style and position, and
// one frame of mouse input at a time.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"
#include "engine/text.h"
#include "platform/testing_gfx.h"
#include "support/glyph_recorder.h"
#include "units/unit_fixture.h"

class WindowTest : public UnitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every drawn text equal to `text` (in any style).
    std::vector<WindowTests::DrawnText> drawn(const Zorel::String& text) const;
    // The one drawing of the text; fails the test when there is not exactly one.
    std::optional<WindowTests::DrawnText> drawnOnce(const Zorel::String& text) const;
    bool drew(const Zorel::String& text) const { return !drawn(text).empty(); }
    // Drawn in that style (and at that point, when one is given).
    bool drewIn(const Zorel::String& text, const char* style, float x = -1, float y = -1) const {
        for (const WindowTests::DrawnText& t : drawn(text))
            if (t.style == style && (x < 0 || (t.x == x && t.y == y))) return true;
        return false;
    }
    void clearRecords();
    static void resetImages();

    // One frame of input: the buttons of the last frame become the
    // previous ones. Buttons: 1 left, 2 right, 4 middle.
    void mouse(int x, int y, int buttons = 0);
    // A click: a frame with the buttons up, then one with them down.
    void click(int x, int y, int buttons = 1);

    // A kit picture of w x h, shared by the returned Sprite.
    Zorel::Sprite picture(int w, int h);
    // Draw-log records of an operation drawing the image.
    std::vector<platform::testing::DrawRecord> drawsOf(const Zorel::Sprite& image) const;
    std::vector<platform::testing::DrawRecord> recordsOf(const char* op) const;

    // Sound effects 0..63, each its own short sound, and whether one plays.
    static void loadSounds();
    static bool sePlaying(int n);
    static void stopSounds();

    WindowTests::TextRecorder recorder;
};
