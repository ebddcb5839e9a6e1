/*
 * Draws the demo's plain pictures from a table and offers the drawing helpers for labelled ones.
 * pictureSpecs joins the hand-written table with the numbered series, and drawPicture turns one
 * spec into a Picture: its look picks the painter, and the file's name picks the exceptions and
 * supplies the words. The painters fill the ground first and the labels come last, because each
 * fill would cover what lies under it. savePicture writes a result below the data folder.
 * drawStage and the menu, strip and background helpers take their content from the caller instead
 * of the table.
 */
#include "tools/demodata/pictures.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>

namespace demodata {
namespace {

// clang-format off
const std::vector<PictureSpec> specs = {
    // path                            width height cellW cellH  colour
    {"system2/loading.png",            1280,  720,    0,   0, {40, 64, 112}},
    {"system2/subwindowback2.png",      256,  128,    0,   0, {72, 56, 104}, Look::Shade},
    {"system2/configbar.png",           268,   16,    0,   0, {96, 96, 128}},
    {"system2/configcur.png",            12,   24,    0,   0, {240, 200, 64}},
    {"system2/configsep.png",           500,    4,    0,   0, {160, 160, 176}},
    {"system2/configcheck.png",          24,   24,    0,   0, {64, 64, 80}},
    {"system2/configcheck2.png",         24,   24,    0,   0, {64, 200, 96}},
    {"system2/configbox.png",           470,   32,    0,   0, {24, 32, 48}},
    {"system2/configok.png",            115,   30,    0,   0, {48, 144, 80}},
    {"system2/configcancel.png",        115,   30,    0,   0, {144, 56, 56}},
    {"system2/awakeicon.png",          1120,  840,   35,  35, {120, 88, 168}},
    {"system/subwindow.png",             96,   96,   32,  32, {32, 40, 72}},
    {"system/subwindowback.png",        192,  128,    0,   0, {56, 72, 112}},
    {"system/handle.png",                24,   72,   24,  24, {200, 200, 216}},
    {"system/bar.png",                   24,   72,   24,  24, {80, 80, 96}},
    {"system/toast.png",                272,   88,    0,   0, {24, 88, 88}},
    {"system/toasticon.png",            128,  128,   32,  32, {232, 168, 40}},
    {"system/titleback.png",           1280, 1700,    0,   0, {64, 128, 192}},
    {"system/titlelogo.png",            560,  240,    0,   0, {240, 64, 64}},
    {"system/titlesayuri.png",          560,  800,    0,   0, {248, 160, 208}},
    {"system/square.png",               640,  640,    0,   0, {96, 48, 144}},
    {"system/heart.png",                160,   32,   32,  32, {224, 48, 96}},
    {"system3/titlelogo2.png",          560,  240,    0,   0, {240, 128, 32}},
    {"system3/titlelogo3.png",          560,  240,    0,   0, {32, 192, 96}},
    {"system3/titlelogo4.png",          560,  240,    0,   0, {160, 32, 224}},
    {"system3/oldfont.png",             256,   24,    0,   0, {112, 112, 112}},
    {"system3/item.png",                384, 1536,   48,  48, {88, 136, 72}},
    {"system3/fav.png",                 192,   24,   24,  24, {248, 216, 72}},
    {"system3/warning.png",              32,   32,    0,   0, {248, 96, 0}},
    {"system3/skill.png",               370,   37,   37,  37, {72, 112, 200}},
    {"chara2/titlesayuri2.png",         560,  800,    0,   0, {192, 224, 248}},
    {"transition/white.png",           1280,  720,    0,   0, {255, 255, 255}},
    {"transition/cloud.png",           1280,  720,    0,   0, {128, 128, 128}, Look::Gradient},
    {"battler/yurika_summer.png",       480,  240,   80,  80, {216, 104, 72}},
    {"battler/duskwyn1.png",             80,   80,    0,   0, {64, 64, 64}},
    {"effect/spark.png",                 64,   64,    0,   0, {255, 224, 128}, Look::Disc},
    {"effect/ring.png",                  64,   64,    0,   0, {128, 224, 255}, Look::Disc},
    {"effect/glow.png",                  64,   64,    0,   0, {255, 255, 255}, Look::Disc},
    // The pictures every unit and unit window shares.
    {"system/warchara1.png",            420,  220,    0,   0, {40, 56, 96}},
    {"system/warchara2.png",            420,  220,    0,   0, {96, 40, 56}},
    {"system/warcalc1.png",             600,   90,    0,   0, {40, 72, 128}},
    {"system/warcalc2.png",             600,   90,    0,   0, {128, 40, 72}},
    {"system/warcalc3.png",             460,   50,    0,   0, {48, 88, 136}},
    {"system/warcalc4.png",             460,   50,    0,   0, {136, 48, 88}},
    {"system/gauge0.png",               151,   12,    0,   0, {24, 24, 32}},
    {"system/gauge1.png",               150,   10,    0,   0, {224, 64, 64}},
    {"system/gauge2.png",               150,   10,    0,   0, {64, 96, 224}},
    {"system/gauge3.png",               110,  100,    0,   0, {240, 128, 176}},
    {"system/gauge0s.png",               67,    7,    0,   0, {24, 24, 32}},
    {"system/gauge1s.png",               66,    5,    0,   0, {224, 64, 64}},
    {"system/gauge2s.png",               66,    5,    0,   0, {64, 96, 224}},
    {"system/charadetail1.png",        1280,  720,    0,   0, {32, 40, 56}},
    {"system/charadetail2.png",        1280,  720,    0,   0, {40, 48, 64}, Look::Outline},
    {"system/charadetail3.png",        1280,  720,    0,   0, {56, 64, 80}, Look::Outline},
    {"system2/state.png",              1152, 1152,  144, 144, {96, 192, 96}},
    {"system2/state2.png",              288,  288,   36,  36, {96, 160, 192}},
    {"system2/state3.png",              192,  192,   24,  24, {192, 192, 96}},
    {"system3/new2.png",                144,   48,  144,  24, {248, 232, 64}},
    {"system3/setbutton.png",            64,   32,   32,  32, {120, 160, 200}},
    {"system3/venom.png",               480,  288,   96,  96, {144, 64, 176}, Look::Outline},
    {"system3/burn.png",                480,  288,   96,  96, {240, 96, 32}, Look::Outline},
    {"system3/freeze.png",              480,  288,   96,  96, {128, 208, 255}, Look::Outline},
    {"system3/stone.png",               480,  288,   96,  96, {144, 144, 144}, Look::Outline},
    {"system3/terror.png",              480,  288,   96,  96, {96, 32, 96}, Look::Outline},
    {"system3/dizzy.png",               480,  288,   96,  96, {224, 224, 96}, Look::Outline},
    {"system3/seal.png",                480,  288,   96,  96, {64, 64, 64}, Look::Outline},
    // The war map and its grid.
    {"system/warterrain.png",           240,  100,    0,   0, {40, 48, 80}},
    {"system/warturn.png",              250,   70,    0,   0, {80, 40, 64}},
    {"system/bluefdl.png",              640,  200,    0,   0, {32, 64, 192}},
    {"system/redfdl.png",               640,  200,    0,   0, {192, 32, 64}},
    {"system2/greenfdl.png",            640,  200,    0,   0, {32, 192, 64}},
    {"system/warcur.png",                64,   64,    0,   0, {255, 255, 96}, Look::Outline},
    {"system3/minimapchara.png",         48,   16,   16,  16, {160, 160, 160}},
    {"system/charanum.png",              72,   24,   24,  24, {160, 160, 176}},
    {"system/bluemasu.png",              64,   64,    0,   0, {48, 96, 240}},
    {"system/redmasu.png",               64,   64,    0,   0, {240, 48, 48}},
    {"system/warninghukidasi.png",       64,   48,    0,   0, {255, 192, 0}},
    {"system/wartitle.png",             480,  480,    0,   0, {160, 128, 64}},
    {"system/wind.png",                1024,  128,    0,   0, {224, 240, 255}, Look::Outline},
    {"system/win.png",                  384,   96,   96,  96, {255, 215, 0}},
    {"transition/black.png",           1280,  720,    0,   0, {0, 0, 0}},
    {"system/targetcircle1.png",        160,  160,    0,   0, {255, 128, 0}, Look::Disc},
    {"system/targetcircle2.png",        160,  160,    0,   0, {128, 0, 255}, Look::Outline},
    {"system/targetcircle3.png",         32,   32,    0,   0, {0, 255, 128}},
    {"system/shadow.png",               800,  600,    0,   0, {32, 32, 32}, Look::Disc},
    {"system/lightfog.png",            1280,  720,    0,   0, {64, 64, 64}, Look::Disc},
    {"system2/back_title.png",         1280,  720,    0,   0, {96, 80, 64}},
    {"system/snow.png",                  16,   16,    0,   0, {255, 255, 255}, Look::Disc},
    {"system3/jin11.png",                64,   64,    0,   0, {0, 160, 160}},
    {"system/terrain/toutatuyuka.png",   64,   64,    0,   0, {255, 255, 0}},
    {"system/terrain/moveyuka.png",      64,   64,    0,   0, {0, 255, 255}},
    {"music2/healyuka.png",             512,  512,    0,   0, {128, 255, 128}, Look::Disc},
    {"system3/hatenabase.png",           64,   64,    0,   0, {192, 128, 0}},
    {"system3/hatenauzu.png",            64,   64,    0,   0, {192, 192, 0}, Look::Outline},
    {"system3/hatenakira.png",           16,   16,    0,   0, {255, 255, 160}, Look::Disc},
    {"system3/bird.png",                 64,   64,    0,   0, {128, 128, 255}},
    {"system3/shageki.png",              64,   64,    0,   0, {255, 128, 255}},
};
// clang-format on

// Numbered pictures: prefix + n + ".png" for n = first .. last.
struct PictureSeries {
    const char* prefix;
    // Both ends are included, so 0 and 15 make sixteen files.
    int first, last;
    int width, height;
    Rgba colour;
    // Handed on to every picture of the series; the cell size is not, so with Look::Cells each
    // picture is a single cell.
    Look look;
};

// clang-format off
const std::vector<PictureSeries> series = {
    {"system/turnicon/",          1,  9, 32, 32, {255, 240, 64}, Look::Cells},
    {"system/masuwaku/waku",      0, 15, 64, 64, {255, 255, 255}, Look::Outline},
    {"system/masuwaku/nwaku",     0, 15, 64, 64, {255, 255, 255}, Look::Outline},
    {"system/masushadow/a",       1, 64, 64, 64, {255, 255, 255}, Look::Disc},
    {"system/masunum/masu",       1, 10, 64, 64, {255, 255, 255}, Look::Cells},
    {"system/jin/jin",            0, 10, 64, 64, {0, 160, 160}, Look::Cells},
    {"system3/d",                 0,  4, 64, 64, {160, 0, 0}, Look::Cells},
};
// clang-format on

// Digits 0-9, three columns by five rows, one bit a pixel, top row first.
constexpr uint16_t digitBits[10] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111, 0b101'101'111'001'001,
    0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010, 0b111'101'111'101'111, 0b111'101'111'001'111,
};

// Halves each channel, rounding down, and sets the alpha to opaque: {32, 40, 72} becomes {16, 20,
// 36}.
Rgba darker(Rgba colour) {
    return {static_cast<uint8_t>(colour.r / 2), static_cast<uint8_t>(colour.g / 2), static_cast<uint8_t>(colour.b / 2),
            255};
}

// Black ink on light grounds and white on dark ones, by a weighted brightness in which green
// counts most. {240, 200, 64} gives 198 and so black; {64, 64, 80} gives 65 and so white. A value
// of exactly 128 still gets white.
Rgba contrasting(Rgba colour) {
    const int luminance = (colour.r * 3 + colour.g * 6 + colour.b) / 10;
    return luminance > 128 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
}

// Draws the decimal digits from left to right, with (x, y) the top-left corner of the first. The
// number must not be negative, because each character is used as an index into digitBits.
void drawNumber(Picture& picture, int number, int x, int y, int scale, Rgba colour) {
    const std::string text = std::to_string(number);
    for (char ch : text) {
        const uint16_t bits = digitBits[ch - '0'];
        // Bit 14 is the top-left pixel and bit 0 the bottom-right one. The digit 1 has 010 as its
        // top row, so only bit 13, row 0 and column 1, is set there.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (bits >> (14 - row * 3 - column) & 1)
                    picture.fill(x + column * scale, y + row * scale, scale, scale, colour);
        // Three columns of digit and one blank column.
        x += 4 * scale;
    }
}

// A cell in the colour, with a two-pixel outline and its number in the
// top-left corner when the cell has room for it.
void drawCell(Picture& picture, int x, int y, int w, int h, int number, Rgba colour) {
    picture.fill(x, y, w, h, colour);
    // The outline thins with the cell: a height of 4 gives one pixel, and a side below 4 gives
    // none, so the border can't swallow the whole cell.
    const int border = std::min({2, w / 4, h / 4});
    if (border > 0) {
        const Rgba edge = darker(colour);
        picture.fill(x, y, w, border, edge);
        picture.fill(x, y + h - border, w, border, edge);
        picture.fill(x, y, border, h, edge);
        picture.fill(x + w - border, y, border, h, edge);
    }
    // One step of size for each 24 pixels of the shorter side, from 1 to 4: a 32-pixel cell gets
    // 1, a 64-pixel one 2, a 144-pixel one 4.
    const int scale = std::clamp(std::min(w, h) / 24, 1, 4);
    // The number needs its five rows, both borders and a pixel of air above and below. A 24 x 24
    // cell asks for 5 + 4 + 2 = 11 rows and gets its number; a 66 x 5 gauge asks for 9 and stays
    // bare.
    if (h >= 5 * scale + 2 * border + 2 && w >= 3 * scale + 2 * border + 2)
        drawNumber(picture, number, x + border + 1, y + border + 1, scale, contrasting(colour));
}

void drawGradient(Picture& picture) {
    for (int x = 0; x < picture.width; ++x) {
        // Dividing by width - 1 makes the last column exactly 255, and it means the picture must
        // be at least two pixels wide.
        const auto grey = static_cast<uint8_t>(x * 255 / (picture.width - 1));
        picture.fill(x, 0, 1, picture.height, {grey, grey, grey, 255});
    }
}

// Premultiplied: the colour fades with the alpha towards the rim.
void drawDisc(Picture& picture, Rgba colour) {
    // The centre lies between pixels when the width is even: a 64-pixel square has its centre at
    // 31.5 and a radius of 32.
    const double centre = (picture.width - 1) / 2.0, radius = picture.width / 2.0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const double distance = std::hypot(x - centre, y - centre) / radius;
            // Strength falls in a straight line from the centre to the rim; the clamp keeps the
            // corners, which lie more than one radius away, at zero.
            const double strength = std::clamp(1.0 - distance, 0.0, 1.0);
            const auto scaled = [strength](uint8_t channel) {
                return static_cast<uint8_t>(std::lround(channel * strength));
            };
            picture.set(x, y,
                        {scaled(colour.r), scaled(colour.g), scaled(colour.b), static_cast<uint8_t>(255 * strength)});
        }
}

// A soft ellipse filling the picture, a quarter opaque at its middle and
// clear at its rim: a panel's back picture lies behind the panel's own boxes
// and words, so it may tint the panel but never hide or frame anything.
void drawShade(Picture& picture, Rgba colour) {
    // Each axis is scaled by its own half size, so the shape is an ellipse that touches all four
    // sides and not a circle.
    const double cx = (picture.width - 1) / 2.0, cy = (picture.height - 1) / 2.0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const double distance = std::hypot((x - cx) / (picture.width / 2.0), (y - cy) / (picture.height / 2.0));
            // The factor caps the alpha near 64. In the 256 x 128 panel the middle pixels come out
            // at 63.
            const double strength = 0.25 * std::clamp(1.0 - distance, 0.0, 1.0);
            // The channels are scaled by the same strength as the alpha, so the colour is
            // premultiplied here as in drawDisc.
            const auto scaled = [strength](uint8_t channel) {
                return static_cast<uint8_t>(std::lround(channel * strength));
            };
            picture.set(x, y,
                        {scaled(colour.r), scaled(colour.g), scaled(colour.b),
                         static_cast<uint8_t>(std::lround(255 * strength))});
        }
}

// A frame four pixels wide (an eighth of the side at most) around a clear
// middle.
void drawOutline(Picture& picture, Rgba colour) {
    // A 64-pixel square gets the full 4 pixels and a 16-pixel one gets 2; the outer max keeps one
    // pixel on pictures under 8 pixels. The middle is left as the new Picture has it.
    const int border = std::max(1, std::min({4, picture.width / 8, picture.height / 8}));
    picture.fill(0, 0, picture.width, border, colour);
    picture.fill(0, picture.height - border, picture.width, border, colour);
    picture.fill(0, 0, border, picture.height, colour);
    picture.fill(picture.width - border, 0, border, picture.height, colour);
}

// The name of a picture's file, without its folder and ".png".
std::string stem(const char* path) {
    std::string name = path;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    return name;
}

// The pieces frames, bars and gauges are built from carry no words: they are
// cut, tiled or stretched, and their borders say what they are.
bool isFramePiece(const std::string& name) {
    // These are matched whole, so "configbar" stays without words while "configcheck" gets its
    // name. Only the gauges go by their beginning, which covers gauge0 as well as gauge0s.
    static const char* const pieces[] = {"subwindow", "subwindowback", "subwindowback2", "handle",   "bar",
                                         "configbar", "configsep",     "configcur",      "configbox"};
    for (const char* piece : pieces)
        if (name == piece) return true;
    return name.rfind("gauge", 0) == 0;
}

// The label at the top-left of a box, below the number drawCell puts there,
// in the largest of three sizes that fits; nothing where even half size does
// not fit.
void label(const GlyphSheetPen& pen, Picture& picture, const std::string& text, int x, int y, int w, int h,
           Rgba colour) {
    // The digits start 3 pixels down and are 5 * scale high, with the same scale as in drawCell,
    // so the label begins 3 pixels below them. If drawCell's formula changes, this one has to
    // follow.
    const int top = 5 * std::clamp(std::min(w, h) / 24, 1, 4) + 6;
    // The largest size is tried first. "state 5" in a 144-pixel cell needs 7 * 16 * 2 + 8 = 232
    // pixels at scale 2, which is too wide, but 120 at scale 1, and 26 + 32 + 2 = 60 rows, so it
    // is written at scale 1.
    for (int scale : {2, 1, 0}) {
        const int height = scale == 0 ? GlyphSheetPen::cell / 2 : GlyphSheetPen::cell * scale;
        if (GlyphSheetPen::width(text, scale) + 8 <= w && top + height + 2 <= h) {
            pen.write(picture, text, x + 4, y + top, scale, colour);
            return;
        }
    }
}

// Panels whose bottom-right corner the game writes on (the turn number, the
// terrain's step cost): their name goes into the top-right corner instead,
// inside the part of the panel that shows on the screen.
struct TopLabel {
    // Compared with the file's name without folder and ending, as stem returns it.
    const char* name;
    int top;  // rows of the picture above the screen's edge, plus a margin
};
const TopLabel topLabels[] = {{"warturn", 8}, {"warterrain", 5}};

// A whole picture's name, small, in its bottom-right corner: panels the game
// writes its own words on keep their top-left free.
void cornerLabel(const GlyphSheetPen& pen, Picture& picture, const std::string& text, Rgba colour) {
    const int w = GlyphSheetPen::width(text, 0), h = GlyphSheetPen::cell / 2;
    // A name that doesn't fit is left out altogether, not cut: any picture lower than 22 rows goes
    // without one.
    if (w + 8 > picture.width || h + 6 > picture.height) return;
    for (const TopLabel& top : topLabels)
        if (text == top.name) {
            pen.write(picture, text, picture.width - w - 6, top.top, 0, colour);
            return;
        }
    // The assist forecasts end in the partner's value at the right and lie
    // half under the forecast above them: their name goes to the bottom
    // middle.
    if (text == "warcalc3" || text == "warcalc4") {
        pen.write(picture, text, (picture.width - w) / 2, picture.height - h - 2, 0, colour);
        return;
    }
    // The distance of 6 pixels from the right and 4 from the bottom keeps the name off the rim,
    // which is at most 4 pixels wide in drawOutline and 2 in drawCell.
    pen.write(picture, text, picture.width - w - 6, picture.height - h - 4, 0, colour);
}

}  // namespace

Picture flat(int w, int h, Rgba colour) {
    Picture picture(w, h);
    picture.fill(0, 0, w, h, colour);
    return picture;
}

void outline(Picture& picture, int x, int y, int w, int h, Rgba colour, int border) {
    // The bands lie inside the box, so neighbouring cells can each have a rim without painting
    // over one another.
    picture.fill(x, y, w, border, colour);
    picture.fill(x, y + h - border, w, border, colour);
    picture.fill(x, y, border, h, colour);
    picture.fill(x + w - border, y, border, h, colour);
}

// The caller keeps the centre at least `radius` pixels away from the picture's edges, since every
// point within that distance is set here.
void diamond(Picture& picture, int cx, int cy, int radius, Rgba fill, Rgba rim) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x) {
            // The sum of both offsets is constant along each slanted side, which is what makes the
            // shape a diamond.
            const int d = std::abs(x) + std::abs(y);
            if (d > radius) continue;
            // The outer six steps are the rim: with radius 40 the distances 35 to 40 get the rim
            // colour and 0 to 34 the fill.
            picture.set(cx + x, cy + y, d > radius - 6 ? rim : fill);
        }
}

void savePicture(const std::filesystem::path& data, const std::string& path, const Picture& picture) {
    // The path is relative to the data folder and may name subfolders, which are made as needed.
    const std::filesystem::path file = data / path;
    std::filesystem::create_directories(file.parent_path());
    if (!writePng(file.string(), picture)) throw std::runtime_error("cannot write " + file.string());
}

Picture labelledCells(const GlyphSheetPen& pen, const std::vector<std::string>& labels, int count, int cellW, int cellH,
                      bool column, Rgba ground, Rgba ink, int maxScale) {
    // A strip of `count` equal cells, running down when `column` is set and across otherwise: four
    // cells of 128 x 32 make 128 x 128 or 512 x 32.
    Picture picture(column ? cellW : cellW * count, column ? cellH * count : cellH);
    for (int i = 0; i < count; ++i) {
        const int x = column ? 0 : i * cellW, y = column ? i * cellH : 0;
        picture.fill(x, y, cellW, cellH, ground);
        outline(picture, x, y, cellW, cellH, ink);
        // `count` alone decides the size. Cells past the end of the list, or with an empty label,
        // keep their ground and rim but no words, and labels beyond `count` are ignored.
        const std::string text = i < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(i)] : "";
        if (!text.empty()) pen.centre(picture, text, x, y, cellW, cellH, maxScale, ink);
    }
    return picture;
}

Picture diamondMenu(const GlyphSheetPen& pen, const std::vector<DiamondEntry>& entries, Rgba fill, Rgba hover) {
    const int n = static_cast<int>(entries.size());
    // Each entry owns a column 300 pixels wide with two squares in it, the normal state above and
    // the hover state below.
    Picture picture(300 * n, 600);
    for (int i = 0; i < n; ++i)
        for (int row = 0; row < 2; ++row) {
            const DiamondEntry& entry = entries[static_cast<size_t>(i)];
            // The upper limit of 149 keeps a diamond inside its own 300-pixel square, with the
            // centre at 150 and so pixels 1 to 299; a larger radius would run into the neighbours.
            const int cx = 300 * i + 150, cy = 300 * row + 150, r = std::clamp(entry.radius, 20, 149);
            // Both rows use the same radius and words, so only the fill differs between the
            // states.
            diamond(picture, cx, cy, r, row == 0 ? fill : hover, white);
            // The widest box the diamond holds at half its height.
            pen.centre(picture, entry.label, cx - r / 2 - 8, cy - r / 4, r + 16, r / 2, 2, white);
        }
    return picture;
}

Picture labelledBackground(const GlyphSheetPen& pen, const std::string& text, Rgba top, Rgba bottom) {
    Picture picture(1280, 720);
    for (int y = 0; y < 720; ++y) {
        // Multiplying before dividing keeps the steps fine, and the 719 makes the last row exactly
        // the bottom colour. Going from 100 down to 40, row 360 gives 100 - 30 = 70.
        const auto lerp = [y](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * y / 719); };
        picture.fill(0, y, 1280, 1, {lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), 255});
    }
    pen.write(picture, text, 24, 24, 2, white);
    return picture;
}

// The list is built on the first call and shared by reference afterwards. It copies `specs` and
// `series`, which are filled during start-up, so don't call this from another file's static
// initialiser.
const std::vector<PictureSpec>& pictureSpecs() {
    static const std::vector<PictureSpec> all = [] {
        // A deque because push_back leaves its existing strings where they are. In a vector a
        // reallocation would move them, and the pointers from c_str could dangle. It is static so
        // that the strings live as long as the list.
        static std::deque<std::string> names;  // the paths the specs point into
        std::vector<PictureSpec> list = specs;
        for (const PictureSeries& s : series) {
            for (int n = s.first; n <= s.last; ++n) {
                names.push_back(s.prefix + std::to_string(n) + ".png");
                // A cell size of 0 stands for the whole picture. A series drawn with Look::Cells
                // therefore shows the cell number 0 on each picture, not n, and n appears only in
                // the name.
                list.push_back({names.back().c_str(), s.width, s.height, 0, 0, s.colour, s.look});
            }
        }
        return list;
    }();
    return all;
}

Picture drawPicture(const PictureSpec& wanted, const GlyphSheetPen& pen) {
    Picture picture(wanted.width, wanted.height);
    // Decides the special cases below as well as the words.
    const std::string name = stem(wanted.path);
    switch (wanted.look) {
    case Look::Gradient:
        // Runs from black to white whatever colour the spec gives.
        drawGradient(picture);
        break;
    // Discs and shades carry no name: words would spoil a soft picture that is laid over or under
    // others.
    case Look::Disc:
        drawDisc(picture, wanted.colour);
        break;
    case Look::Shade:
        drawShade(picture, wanted.colour);
        break;
    case Look::Outline:
        drawOutline(picture, wanted.colour);
        // Written after the outline and in its colour, since the middle has no ground to contrast
        // with.
        cornerLabel(pen, picture, name, wanted.colour);
        break;
    case Look::Cells: {
        if (name == "subwindow" || name == "subwindowback") {
            // Cut into nine pieces and stretched, or stretched whole, a window
            // frame would show its cells' numbers and inner edges as stray
            // marks in every window: one box with one rim instead.
            picture.fill(0, 0, wanted.width, wanted.height, wanted.colour);
            // The same thinning rule as in drawCell, so the window pieces have a rim that matches
            // the other boxes.
            const int border = std::min({2, wanted.width / 4, wanted.height / 4});
            if (border > 0) outline(picture, 0, 0, wanted.width, wanted.height, darker(wanted.colour), border);
            break;
        }
        // Zero means one cell as large as the picture. Replacing it here also keeps the divisions
        // below from dividing by zero.
        const int cellWidth = wanted.cellWidth ? wanted.cellWidth : wanted.width;
        const int cellHeight = wanted.cellHeight ? wanted.cellHeight : wanted.height;
        const int columns = wanted.width / cellWidth;
        for (int row = 0; row < wanted.height / cellHeight; ++row)
            for (int column = 0; column < columns; ++column) {
                // Cells count from 0 along each row. In item.png, 384 / 48 = 8 columns wide, row 2
                // and column 3 is cell 19.
                const int number = row * columns + column;
                // Must come before the label, because it fills the whole cell.
                drawCell(picture, column * cellWidth, row * cellHeight, cellWidth, cellHeight, number, wanted.colour);
                // A single cell is named in its corner without a number; a sheet has the name and
                // the number in each cell where they fit.
                const bool oneCell = cellWidth == wanted.width && cellHeight == wanted.height;
                // Frame pieces skip the words only: their box, and the number where it fits, are
                // already drawn.
                if (isFramePiece(name)) continue;
                if (oneCell)
                    cornerLabel(pen, picture, name, contrasting(wanted.colour));
                else
                    label(pen, picture, name + " " + std::to_string(number), column * cellWidth, row * cellHeight,
                          cellWidth, cellHeight, contrasting(wanted.colour));
            }
        break;
    }
    }
    return picture;
}

// The war map draws a stage picture with six cells of scenery around the
// grid on every side.
Picture drawStage(const GlyphSheetPen& pen, const std::string& name, int columns, int rows,
                  const std::vector<uint32_t>& gids, const std::vector<Rgba>& terrainColours) {
    constexpr int cell = 64;
    constexpr int margin = 6 * cell;
    // The margin of 384 pixels is added on both sides, so a grid of 10 x 8 cells makes a picture
    // of 1408 x 1280.
    Picture picture(columns * cell + 2 * margin, rows * cell + 2 * margin);
    // Stays visible only in the margin, since the cells cover the whole grid.
    picture.fill(0, 0, picture.width, picture.height, {40, 56, 40, 255});
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // The list runs row by row and must hold columns * rows entries. Its numbers start at
            // 1, so 1 picks the first terrain colour, and the cell shows the number less one.
            const uint32_t terrain = gids[static_cast<size_t>(row) * columns + column] - 1;
            // A terrain without a colour in the table is painted black.
            const Rgba colour = terrain < terrainColours.size() ? terrainColours[terrain] : Rgba{0, 0, 0, 255};
            drawCell(picture, margin + column * cell, margin + row * cell, cell, cell, static_cast<int>(terrain),
                     colour);
        }
    // The name ends at row 88, well inside the top margin, so it hides no cell of the grid.
    pen.write(picture, name, 24, 24, 2, white);
    return picture;
}

}  // namespace demodata
