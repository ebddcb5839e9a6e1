#pragma once
// Words in the demo's pictures, drawn from the demo's glyph sheets of the
// font "gothic": the sheet files that fontsheet rendered.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/demodata/png_file.h"

namespace demodata {

class GlyphSheetPen {
public:
    // Reads the sheets from the font folder; throws when one is missing.
    explicit GlyphSheetPen(const std::filesystem::path& fontFolder);

    // The width of UTF-8 text at this scale (0: half size).
    static int width(const std::string& utf8, int scale);
    // UTF-8 text with its top-left corner at (x, y), each glyph pixel scaled
    // by `scale` (0: half size, two by two pixels averaged); returns the
    // width drawn.
    int write(Picture& picture, const std::string& utf8, int x, int y, int scale, Rgba colour) const;
    // Centred in the box (x, y, w, h), at the largest scale up to maxScale
    // that fits.
    void centre(Picture& picture, const std::string& utf8, int x, int y, int w, int h, int maxScale, Rgba colour) const;

    static constexpr int cell = 32;  // glyph cell of the sheets, in pixels

private:
    void blit(Picture& picture, int glyph, int x, int y, int scale, Rgba colour) const;
    void blitHalf(Picture& picture, int glyph, int x, int y, Rgba colour) const;
    // The sheet and the cell's top-left corner of a glyph; false when no sheet holds it.
    static bool locate(int glyph, size_t& sheet, int& gx, int& gy);

    std::vector<Picture> sheets;
};

}  // namespace demodata
