/*
 * Turns UTF-8 text into pixels cut from pre-rendered glyph sheets. The text is converted to
 * Shift-JIS, each character becomes a glyph number, and blit finds the sheet whose range holds
 * that number and mixes the glyph's coverage into the picture. The constructor loads the sheets in
 * the order of sheetSlots, and blit relies on that order to pair a range with its sheet. Measuring
 * needs no sheets, so width is static.
 */
#include "tools/demodata/glyph_pen.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/sjis.h"

namespace demodata {

namespace {

// The sheets as fontsheet lays them out: single-byte codes first, then the
// double-byte ones in lead/trail order.
struct SheetSlots {
    const char* suffix;
    // A sheet holds columns * rows consecutive glyph numbers from firstGlyph on. The ranges need
    // not touch: _base ends at 607 and _1sui1 starts at 1552.
    int columns, rows, firstGlyph;
};
constexpr SheetSlots sheetSlots[] = {
    {"_han", 16, 8, 0},       {"_kigou", 16, 12, 128},  {"_base", 16, 18, 320},   {"_1sui1", 25, 25, 1552},
    {"_1sui2", 25, 25, 2177}, {"_1sui3", 25, 25, 2802}, {"_1sui4", 25, 25, 3427}, {"_1sui5", 25, 25, 4052},
};

// Glyph numbers of the text, each with whether it is a double-byte one.
std::vector<std::pair<int, bool>> glyphs(const std::string& utf8) {
    // Text with a character outside Shift-JIS throws instead of being drawn with a gap.
    const std::optional<std::string> sjis = platform::FromUtf8(utf8);
    if (!sjis) throw std::runtime_error("no Shift-JIS form: " + utf8);
    std::vector<std::pair<int, bool>> out;
    const std::string& bytes = *sjis;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            // Each lead byte owns 192 numbers, and the double-byte ones start after the 128
            // single-byte slots. For example 0x82 0xA0 gives 192 + 96 + 128 = 416, which is cell
            // 96 of _base.
            out.emplace_back((lead - 0x81) * 192 + (trail - 0x40) + 128, true);
            i += 2;
        } else {
            out.emplace_back(lead, false);
            i += 1;
        }
    }
    return out;
}

// Pixels outside the picture are dropped, so glyphs may hang over an edge. The stored alpha is the
// larger of the two, so words never make an opaque ground see-through.
void mixInto(Picture& picture, int tx, int ty, int alpha, Rgba colour) {
    if (tx < 0 || ty < 0 || tx >= picture.width || ty >= picture.height) return;
    const Rgba under = picture.get(tx, ty);
    auto mix = [alpha](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * alpha + b * (255 - alpha)) / 255); };
    picture.set(tx, ty,
                {mix(colour.r, under.r), mix(colour.g, under.g), mix(colour.b, under.b),
                 std::max(under.a, static_cast<uint8_t>(alpha))});
}

}  // namespace

GlyphSheetPen::GlyphSheetPen(const std::filesystem::path& fontFolder) {
    for (const SheetSlots& slots : sheetSlots) {
        std::optional<Picture> sheet = readPng((fontFolder / (std::string("gothic") + slots.suffix + ".png")).string());
        if (!sheet) throw std::runtime_error(std::string("cannot read the glyph sheet gothic") + slots.suffix);
        sheets.push_back(std::move(*sheet));
    }
}

int GlyphSheetPen::width(const std::string& utf8, int scale) {
    int w = 0;
    // A double-byte glyph advances 30 pixels although its cell is 32 wide. write must use the same
    // steps, or centred text would sit off centre.
    for (const auto& [glyph, wide] : glyphs(utf8)) w += (wide ? 30 : 16) * scale;
    return w;
}

void GlyphSheetPen::write(Picture& picture, const std::string& utf8, int x, int y, int scale, Rgba colour) const {
    for (const auto& [glyph, wide] : glyphs(utf8)) {
        blit(picture, glyph, x, y, scale, colour);
        x += (wide ? 30 : 16) * scale;
    }
}

void GlyphSheetPen::centre(Picture& picture, const std::string& utf8, int x, int y, int w, int h, int maxScale,
                           Rgba colour) const {
    // Shrinks until the text fits the box's height and its width less 4 pixels, but not below 1: a
    // longer text then spills over both sides equally.
    int scale = maxScale;
    while (scale > 1 && (width(utf8, scale) > w - 4 || cell * scale > h)) --scale;
    write(picture, utf8, x + (w - width(utf8, scale)) / 2, y + (h - cell * scale) / 2, scale, colour);
}

void GlyphSheetPen::blit(Picture& picture, int glyph, int x, int y, int scale, Rgba colour) const {
    for (size_t s = 0; s < std::size(sheetSlots); ++s) {
        const SheetSlots& slots = sheetSlots[s];
        const int index = glyph - slots.firstGlyph;
        if (index < 0 || index >= slots.columns * slots.rows) continue;
        const Picture& sheet = sheets[s];
        const int gx = (index % slots.columns) * cell, gy = (index / slots.columns) * cell;
        for (int py = 0; py < cell; ++py)
            for (int px = 0; px < cell; ++px) {
                // A sheet image smaller than its slots is read only as far as it goes.
                if (gx + px >= sheet.width || gy + py >= sheet.height) continue;
                // Only the sheet's alpha counts, as coverage; the ink comes from the caller.
                const int alpha = sheet.get(gx + px, gy + py).a;
                if (alpha == 0) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        mixInto(picture, x + px * scale + dx, y + py * scale + dy, alpha, colour);
            }
        return;
    }
}

}  // namespace demodata
