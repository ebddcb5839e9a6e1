// The campaign's demo pictures: the title card's chapter labels and
// scenario titles, the stage and intermission backgrounds, the two diamond
// menus, the sortie faces, the stage pictures, the tickets and the shop's
// marks. Each is flat colour with its words drawn from the demo's glyph
// sheets, so a screenshot says what it shows.
#include "tools/demodata/campaign_pictures.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tools/demodata/png_file.h"

namespace demodata {

namespace {

namespace fs = std::filesystem;

// The glyph sheets of the font "gothic" as fontsheet lays them out: 32-pixel
// cells, single-byte codes first, then the double-byte ones in lead/trail
// order.
struct SheetSlots {
    const char* suffix;
    int columns, rows, firstGlyph;
};
constexpr SheetSlots sheetSlots[] = {
    {"_han", 16, 8, 0},       {"_kigou", 16, 12, 128},  {"_base", 16, 18, 320},   {"_1sui1", 25, 25, 1552},
    {"_1sui2", 25, 25, 2177}, {"_1sui3", 25, 25, 2802}, {"_1sui4", 25, 25, 3427}, {"_1sui5", 25, 25, 4052},
};
constexpr int glyphCell = 32;

class Pen {
public:
    explicit Pen(const fs::path& fontFolder) {
        for (const SheetSlots& slots : sheetSlots) {
            std::optional<Picture> sheet =
                readPng((fontFolder / (std::string("gothic") + slots.suffix + ".png")).string());
            if (!sheet) throw std::runtime_error(std::string("cannot read the glyph sheet gothic") + slots.suffix);
            sheets.push_back(std::move(*sheet));
        }
    }

    // The width of UTF-8 text at this scale.
    static int width(const std::string& utf8, int scale) {
        int w = 0;
        for (const auto& [glyph, wide] : glyphs(utf8)) w += (wide ? 30 : 16) * scale;
        return w;
    }

    // Draws UTF-8 text with its top-left corner at (x, y), each glyph pixel
    // scaled by `scale`.
    void write(Picture& picture, const std::string& utf8, int x, int y, int scale, Rgba colour) const {
        for (const auto& [glyph, wide] : glyphs(utf8)) {
            blit(picture, glyph, x, y, scale, colour);
            x += (wide ? 30 : 16) * scale;
        }
    }

    // Centred in the box (x, y, w, h), at the largest scale up to maxScale
    // that fits.
    void centre(Picture& picture, const std::string& utf8, int x, int y, int w, int h, int maxScale,
                Rgba colour) const {
        int scale = maxScale;
        while (scale > 1 && (width(utf8, scale) > w - 4 || glyphCell * scale > h)) --scale;
        write(picture, utf8, x + (w - width(utf8, scale)) / 2, y + (h - glyphCell * scale) / 2, scale, colour);
    }

private:
    static std::vector<std::pair<int, bool>> glyphs(const std::string& utf8) {
        const std::optional<std::string> sjis = platform::FromUtf8(utf8);
        if (!sjis) throw std::runtime_error("no Shift-JIS form: " + utf8);
        std::vector<std::pair<int, bool>> out;
        const std::string& bytes = *sjis;
        for (size_t i = 0; i < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < bytes.size()) {
                const auto trail = static_cast<unsigned char>(bytes[i + 1]);
                out.emplace_back((lead - 0x81) * 192 + (trail - 0x40) + 128, true);
                i += 2;
            } else {
                out.emplace_back(lead, false);
                i += 1;
            }
        }
        return out;
    }

    void blit(Picture& picture, int glyph, int x, int y, int scale, Rgba colour) const {
        for (size_t s = 0; s < std::size(sheetSlots); ++s) {
            const SheetSlots& slots = sheetSlots[s];
            const int index = glyph - slots.firstGlyph;
            if (index < 0 || index >= slots.columns * slots.rows) continue;
            const Picture& sheet = sheets[s];
            const int gx = (index % slots.columns) * glyphCell, gy = (index / slots.columns) * glyphCell;
            for (int py = 0; py < glyphCell; ++py)
                for (int px = 0; px < glyphCell; ++px) {
                    if (gx + px >= sheet.width || gy + py >= sheet.height) continue;
                    const int alpha = sheet.get(gx + px, gy + py).a;
                    if (alpha == 0) continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            mixInto(picture, x + px * scale + dx, y + py * scale + dy, alpha, colour);
                }
            return;
        }
    }

    static void mixInto(Picture& picture, int tx, int ty, int alpha, Rgba colour) {
        if (tx < 0 || ty < 0 || tx >= picture.width || ty >= picture.height) return;
        const Rgba under = picture.get(tx, ty);
        auto mix = [alpha](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>((a * alpha + b * (255 - alpha)) / 255);
        };
        picture.set(tx, ty,
                    {mix(colour.r, under.r), mix(colour.g, under.g), mix(colour.b, under.b),
                     std::max(under.a, static_cast<uint8_t>(alpha))});
    }

    std::vector<Picture> sheets;
};

constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

void outline(Picture& picture, int x, int y, int w, int h, Rgba colour) {
    picture.fill(x, y, w, 2, colour);
    picture.fill(x, y + h - 2, w, 2, colour);
    picture.fill(x, y, 2, h, colour);
    picture.fill(x + w - 2, y, 2, h, colour);
}

// A filled diamond inscribed in the cell, with a lighter rim.
void diamond(Picture& picture, int cx, int cy, int radius, Rgba fill, Rgba rim) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x) {
            const int d = std::abs(x) + std::abs(y);
            if (d > radius) continue;
            picture.set(cx + x, cy + y, d > radius - 6 ? rim : fill);
        }
}

void save(const fs::path& data, const char* path, const Picture& picture) {
    const fs::path file = data / path;
    fs::create_directories(file.parent_path());
    if (!writePng(file.string(), picture)) throw std::runtime_error("cannot write " + file.string());
}

// Cells of one column (or one row), each outlined and labelled.
Picture labelledCells(const Pen& pen, const std::vector<std::string>& labels, int count, int cellW, int cellH,
                      bool column, Rgba ground, Rgba ink, int maxScale) {
    Picture picture(column ? cellW : cellW * count, column ? cellH * count : cellH);
    for (int i = 0; i < count; ++i) {
        const int x = column ? 0 : i * cellW, y = column ? i * cellH : 0;
        picture.fill(x, y, cellW, cellH, ground);
        outline(picture, x, y, cellW, cellH, ink);
        const std::string label = i < static_cast<int>(labels.size()) ? labels[i] : "";
        if (!label.empty()) pen.centre(picture, label, x, y, cellW, cellH, maxScale, ink);
    }
    return picture;
}

// A diamond menu: N entries of 300 x 300, normal pictures above, hover below.
Picture diamondMenu(const Pen& pen, const std::vector<std::string>& labels, Rgba fill, Rgba hover) {
    const int n = static_cast<int>(labels.size());
    Picture picture(300 * n, 600);
    for (int i = 0; i < n; ++i)
        for (int row = 0; row < 2; ++row) {
            const int cx = 300 * i + 150, cy = 300 * row + 150;
            diamond(picture, cx, cy, 140, row == 0 ? fill : hover, white);
            pen.centre(picture, labels[static_cast<size_t>(i)], cx - 100, cy - 40, 200, 80, 2, white);
        }
    return picture;
}

Picture background(const Pen& pen, const std::string& label, Rgba top, Rgba bottom) {
    Picture picture(1280, 720);
    for (int y = 0; y < 720; ++y) {
        const auto lerp = [y](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * y / 719); };
        picture.fill(0, y, 1280, 1, {lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), 255});
    }
    pen.write(picture, label, 24, 24, 2, white);
    return picture;
}

}  // namespace

void writeCampaignPictures(const fs::path& data) {
    const Pen pen(data / "font");
    // Chapter labels by scenario.csv "snid", titles by scenario number.
    std::vector<std::string> chapters = {"序章", "第一章", "第一章 二", "第二章"};
    for (int i = static_cast<int>(chapters.size()); i < 30; ++i) chapters.push_back("章ラベル" + std::to_string(i));
    save(data, "system3/scenarioname.png",
         labelledCells(pen, chapters, 30, 224, 64, true, {48, 32, 96, 255}, white, 2));
    std::vector<std::string> titles = {"旅立ちの朝", "三人目の仲間", "見張りの丘", "丘を越えて"};
    for (int i = static_cast<int>(titles.size()); i < 24; ++i) titles.push_back("シナリオ名" + std::to_string(i));
    save(data, "system3/scenario1.png", labelledCells(pen, titles, 24, 768, 80, true, {96, 24, 24, 255}, white, 2));
    std::vector<std::string> later;
    for (int i = 24; i < 48; ++i) later.push_back("シナリオ名" + std::to_string(i));
    save(data, "system3/scenario2.png", labelledCells(pen, later, 24, 768, 80, true, {96, 24, 24, 255}, white, 2));

    save(data, "back/1280/st_back1.png", background(pen, "ステージ背景 北の丘", {40, 72, 120, 255}, {24, 96, 48, 255}));
    save(data, "back/1280/st_back2.png", background(pen, "ステージ背景 南の森", {24, 64, 40, 255}, {8, 40, 24, 255}));
    save(data, "back/1280/im_back1.png", background(pen, "幕間背景 丘の小屋", {128, 96, 64, 255}, {72, 48, 32, 255}));
    save(data, "back/1280/im_back2.png", background(pen, "幕間背景 森の野営地", {64, 96, 72, 255}, {32, 48, 40, 255}));

    save(data, "system3/imdia.png",
         diamondMenu(pen, {"出撃", "出撃選択", "ショップ", "マップ確認", "設定", "セーブ", "難易度"},
                     {40, 64, 128, 255}, {64, 112, 200, 255}));
    save(data, "system3/shopdia.png",
         diamondMenu(pen, {"武器", "防具", "消耗品", "改造", "倉庫"}, {120, 72, 24, 255}, {192, 120, 40, 255}));

    // Face cells by chara.csv "imface" / "imface2".
    std::vector<std::string> faces(22);
    // Two full-width characters fill a 64-pixel cell: the names are cut short.
    faces[0] = "サユ";
    faces[1] = "サ別";
    faces[2] = "ヒャ";
    faces[3] = "ヒ別";
    faces[4] = "ノル";
    faces[10] = "兵士";
    for (size_t i = 0; i < faces.size(); ++i)
        if (faces[i].empty()) faces[i] = std::to_string(i);
    save(data, "system3/imface.png", labelledCells(pen, faces, 22, 64, 64, false, {232, 200, 168, 255}, black, 1));

    // Stage pictures: cell k belongs to scenario "no" k + 2.
    Picture stages(2048, 1536);
    for (int k = 0; k < 48; ++k) {
        const int x = (k % 8) * 256, y = (k / 8) * 256;
        stages.fill(x, y, 256, 256, {static_cast<uint8_t>(40 + 4 * k), 120, 160, 255});
        outline(stages, x, y, 256, 256, white);
        pen.centre(stages, "ステージ絵", x, y + 64, 256, 64, 2, white);
        pen.centre(stages, "シナリオ" + std::to_string(k + 2), x, y + 128, 256, 64, 2, white);
    }
    save(data, "system3/imstage.png", stages);

    save(data, "system/ticket.png",
         labelledCells(pen, {"武", "防", "消", "改"}, 4, 48, 48, false, {248, 216, 96, 255}, black, 1));
    save(data, "system3/new.png",
         labelledCells(pen, {"NEW", "終了間近"}, 2, 96, 24, true, {224, 32, 32, 255}, white, 1));
}

}  // namespace demodata
