/*
 * Collects formatted lines and paints them over the back buffer in fixed cells. DebugPrintf
 * appends to one shared list, which stays until DebugPrintClear empties it, so a caller that
 * prints every frame must also clear. DrawDebugText turns the list into one batch of vertices, a
 * row of cells per line from the top left, then puts the renderer's target and clip back. Nothing
 * locks the list, so these calls belong on one thread.
 */
#include "platform/impl/gl/debug_text.h"

#include <cstdarg>
#include <cstdio>

#include "platform/draw.h"
#include "platform/impl/gl/debug_font.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
namespace impl::gl {
namespace {

std::vector<std::string>& lines() {
    // Never freed, so the list still exists for code that prints while statics are being
    // destroyed.
    static auto* value = new std::vector<std::string>;
    return *value;
}

constexpr int cellWidth = 8, cellHeight = 16;

// These are the lead bytes of Shift-JIS; 0xA0 to 0xDF between them stay single cells.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One character cell in white: a glyph of the embedded font, or a box for
// characters it does not hold (double-byte ones included).
void drawCell(std::vector<Vertex>& out, int x, int y, unsigned code, int cells) {
    auto pixel = [&](int px, int py, int w = 1, int h = 1) {
        const float x0 = float(px), y0 = float(py), x1 = float(px + w), y1 = float(py + h);
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        for (auto& c : corners) {
            Vertex v{};
            v.x = c[0];
            v.y = c[1];
            v.u = v.v = 0.5f;
            v.r = v.g = v.b = v.a = 255;
            v.rect[2] = v.rect[3] = 1;
            out.push_back(v);
        }
    };
    const uint8_t* glyph = DebugGlyph(code);
    if (!glyph) {
        // Leaves a one-pixel margin on both sides: 6 pixels wide for one cell, 14 for two.
        const int w = cellWidth * cells - 2;
        pixel(x + 1, y + 3, w, 1);
        pixel(x + 1, y + 13, w, 1);
        pixel(x + 1, y + 4, 1, 9);
        pixel(x + w, y + 4, 1, 9);
        return;
    }
    for (int row = 0; row < debugGlyphRows; ++row)
        for (int col = 0; col < 8; ++col)
            if (glyph[row] & (0x80 >> col)) pixel(x + col, y + debugGlyphTop + row);
}

}  // namespace

void DrawDebugText() {
    Renderer* r = CurrentRenderer();
    if (!r || lines().empty()) return;
    std::vector<Vertex> out;
    int y = 0;
    for (const std::string& line : lines()) {
        int x = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = line[i];
            // A lead byte at the very end, as after a cut in DebugPrintf, has no partner and is
            // drawn as a single cell.
            if (isLeadByte(c) && i + 1 < line.size()) {
                // 0x100 is beyond any byte value, so no glyph is found and the wide box is drawn.
                drawCell(out, x, y, 0x100, 2);
                x += 2 * cellWidth;
                ++i;
                continue;
            }
            drawCell(out, x, y, c, 1);
            x += cellWidth;
        }
        y += cellHeight;
    }
    auto savedTarget = r->target;
    const Handle savedHandle = r->targetHandle;
    const Rect savedClip = r->clip;
    r->selectTarget(kBackBuffer, r->backBuffer);
    BatchKey key = r->shapeKey();
    key.blend = 17;
    r->emit(key, out.data(), out.size());
    // Must happen before the old target returns, or the text would land there.
    r->flush();
    r->selectTarget(savedHandle, savedTarget);
    r->setClip(savedClip);
}

std::vector<std::string> DebugTextLines() { return lines(); }

}  // namespace impl::gl

void DebugPrintClear() { impl::gl::lines().clear(); }

void DebugPrintf(const char* format, ...) {
    if (!format) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters and still terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    impl::gl::lines().emplace_back(buffer);
}

}  // namespace platform
