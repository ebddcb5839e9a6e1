// fontsheet: renders the glyph sheets of one bitmap font from a TrueType font.
//
//   fontsheet FONT.ttf OUTDIR NAME CELL [--size PIXELS] [--other UTF8TEXT]
//
// Writes NAME_han.png, NAME_kigou.png, NAME_base.png, NAME_1sui1.png ..
// NAME_1sui5.png and NAME_other.png into OUTDIR: white glyphs on a clear
// background (the text colour comes from the draw tint), one square cell of
// CELL pixels per Shift-JIS code, in the engine's slot order. Each cell's code
// is turned into Unicode by the platform's Shift-JIS conversion (code page
// 932); codes without a character
// stay blank. The extra characters of --other fill the "_other" sheet in
// their order. NAME_han.txt receives the 128 half-width widths as the font
// script's comma-separated list: the renderer puts 4 pixels on each side of
// a half-width glyph, so a width is the glyph's advance less 8.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sjis.h"

namespace {

struct Sheet {
    const char* suffix;
    int columns, rows;
    int firstGlyph;
};

// The sheets of a font and the glyph slots they cover.
const Sheet sheets[] = {
    {"_han", 16, 8, 0},       {"_kigou", 16, 12, 128},  {"_base", 16, 18, 320},
    {"_1sui1", 25, 25, 1552}, {"_1sui2", 25, 25, 2177}, {"_1sui3", 25, 25, 2802},
    {"_1sui4", 25, 25, 3427}, {"_1sui5", 25, 25, 4052}, {"_other", 25, 25, 4677},
};
constexpr int lastCodedGlyph = 4639;
constexpr int firstOtherGlyph = 4677;

// The Unicode characters of a UTF-8 text; empty when it is not UTF-8.
std::vector<uint32_t> codePoints(const std::string& utf8) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
        if (length == 0 || i + length > utf8.size()) return {};
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return {};
            point = point << 6 | (next & 0x3F);
        }
        static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
        points.push_back(point);
        i += length;
    }
    return points;
}

// The Shift-JIS bytes of a coded glyph slot, or "" for a slot without a code.
std::string codeOfSlot(int slot) {
    if (slot < 128) return slot >= 0x20 && slot < 0x7F ? std::string(1, static_cast<char>(slot)) : std::string();
    if (slot > lastCodedGlyph) return {};
    const int m = slot - 128;
    const int lead = 0x81 + m / 192;
    const int trail = 0x40 + m % 192;
    if (trail == 0x7F || trail > 0xFC) return {};
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The Unicode character of a slot, or 0 when the slot shows nothing.
uint32_t characterOfSlot(int slot, const std::vector<uint32_t>& other) {
    if (slot >= firstOtherGlyph) {
        const size_t k = static_cast<size_t>(slot - firstOtherGlyph);
        return k < other.size() ? other[k] : 0;
    }
    const std::string code = codeOfSlot(slot);
    if (code.empty()) return 0;
    const std::optional<std::string> utf8 = platform::ToUtf8(code);
    if (!utf8) return 0;
    const std::vector<uint32_t> points = codePoints(*utf8);
    return points.size() == 1 ? points[0] : 0;
}

class Renderer {
public:
    Renderer(FT_Face face, int cell) : face(face), cell(cell) {}

    // Draws one character into a cell of an RGBA sheet: centred across its
    // advance, on a baseline shared by every cell. Returns its advance.
    int render(uint32_t character, std::vector<uint8_t>& pixels, int sheetWidth, int cellX, int cellY) {
        if (character == 0 || FT_Load_Char(face, character, FT_LOAD_RENDER) != 0) return 0;
        const FT_GlyphSlot glyph = face->glyph;
        const int advance = static_cast<int>(glyph->advance.x >> 6);
        const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        const int descender = static_cast<int>(face->size->metrics.descender >> 6);
        const int baseline = (cell - (ascender - descender)) / 2 + ascender;
        const int left = cellX + (cell - advance) / 2 + glyph->bitmap_left;
        const int top = cellY + baseline - glyph->bitmap_top;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
                if (x < cellX || y < cellY || x >= cellX + cell || y >= cellY + cell) continue;
                uint8_t* pixel = &pixels[(static_cast<size_t>(y) * sheetWidth + x) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = bitmap.buffer[row * bitmap.pitch + column];
            }
        }
        return advance;
    }

private:
    FT_Face face;
    int cell;
};

bool writePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

int usage() {
    std::fprintf(stderr, "usage: fontsheet FONT.ttf OUTDIR NAME CELL [--size PIXELS] [--other UTF8TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string fontFile = argv[1], outDir = argv[2], name = argv[3];
    const int cell = std::atoi(argv[4]);
    int size = cell;
    std::string otherUtf8;
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            size = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--other") == 0)
            otherUtf8 = argv[i + 1];
        else
            return usage();
    }
    if (cell <= 0 || cell > 256 || size <= 0) return usage();
    const std::vector<uint32_t> other = codePoints(otherUtf8);

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "fontsheet: cannot open %s\n", fontFile.c_str());
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    Renderer renderer(face, cell);

    std::vector<int> hanAdvance(128, 0);
    for (const Sheet& sheet : sheets) {
        const int width = sheet.columns * cell, height = sheet.rows * cell;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
        for (int j = 0; j < sheet.columns * sheet.rows; ++j) {
            const int slot = sheet.firstGlyph + j;
            const int advance = renderer.render(characterOfSlot(slot, other), pixels, width, j % sheet.columns * cell,
                                                j / sheet.columns * cell);
            if (slot < 128) hanAdvance[slot] = advance;
        }
        const std::string path = outDir + "/" + name + sheet.suffix + ".png";
        if (!writePng(path, pixels, width, height)) {
            std::fprintf(stderr, "fontsheet: cannot write %s\n", path.c_str());
            return 1;
        }
    }

    const std::string widthsPath = outDir + "/" + name + "_han.txt";
    FILE* widths = std::fopen(widthsPath.c_str(), "w");
    if (!widths) {
        std::fprintf(stderr, "fontsheet: cannot write %s\n", widthsPath.c_str());
        return 1;
    }
    for (int i = 0; i < 128; ++i) std::fprintf(widths, "%s%d", i ? "," : "", std::max(0, hanAdvance[i] - 8));
    std::fprintf(widths, "\n");
    std::fclose(widths);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
