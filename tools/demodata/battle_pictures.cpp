// The fight scene's demo data: the battle actors' sheets and motion scripts,
// and the scene's own pictures (backdrop, floor, horizons, skill plate, wipe
// mask, side shadow, cut-in strip and cut-ins). Every picture names itself in
// letters drawn with the demo's glyph font, so a screenshot says what it shows.
#include "tools/demodata/battle_pictures.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace demodata {
namespace {

namespace fs = std::filesystem;

// The half-width glyph sheet: 16 x 8 cells of 32 pixels, one per ASCII code,
// packed at the top of the font atlas.
constexpr int glyphCell = 32;
constexpr int glyphAdvance = 16;

struct Glyphs {
    std::optional<Picture> atlas;

    // Draws the text with its top-left corner at (x, y), each glyph pixel
    // `scale` pixels wide, in the colour where the glyph is opaque.
    void text(Picture& picture, const std::string& line, int x, int y, int scale, Rgba colour) const {
        if (!atlas) return;
        for (unsigned char ch : line) {
            if (ch < 128) {
                const int sx = (ch % 16) * glyphCell;
                const int sy = (ch / 16) * glyphCell;
                for (int gy = 0; gy < glyphCell; ++gy)
                    for (int gx = 0; gx < glyphCell; ++gx) {
                        if (atlas->get(sx + gx, sy + gy).a < 128) continue;
                        picture.fill(x + gx * scale, y + gy * scale, scale, scale, colour);
                    }
            }
            x += glyphAdvance * scale;
        }
    }
    // The same at half size: a pixel where any of the glyph's 2 x 2 is opaque.
    void halfText(Picture& picture, const std::string& line, int x, int y, Rgba colour) const {
        if (!atlas) return;
        for (unsigned char ch : line) {
            if (ch < 128) {
                const int sx = (ch % 16) * glyphCell;
                const int sy = (ch / 16) * glyphCell;
                for (int gy = 0; gy < glyphCell; gy += 2)
                    for (int gx = 0; gx < glyphCell; gx += 2) {
                        bool on = false;
                        for (int k = 0; k < 4; ++k) on = on || atlas->get(sx + gx + k % 2, sy + gy + k / 2).a >= 128;
                        if (on) picture.set(x + gx / 2, y + gy / 2, colour);
                    }
            }
            x += glyphAdvance / 2;
        }
    }
    static int width(const std::string& line, int scale) {
        return static_cast<int>(line.size()) * glyphAdvance * scale;
    }
};

Rgba shade(Rgba c, int percent) {
    auto f = [percent](uint8_t v) { return static_cast<uint8_t>(v * percent / 100); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

void frame(Picture& p, int x, int y, int w, int h, Rgba colour) {
    p.fill(x, y, w, 2, colour);
    p.fill(x, y + h - 2, w, 2, colour);
    p.fill(x, y, 2, h, colour);
    p.fill(x + w - 2, y, 2, h, colour);
}

Picture mirrored(const Picture& picture) {
    Picture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) out.set(picture.width - 1 - x, y, picture.get(x, y));
    return out;
}

// A battle actor sheet: nx x ny cells of w x h, each a standing figure in
// the unit's colour whose sword points a different way per cell (cells 4
// and up swing it), with the chara id and the cell number in small letters
// above the head. The party's actors face the enemy drawn mirrored, on the
// map and in the fight: their labels are written mirrored, so that they read.
Picture actorSheet(const Glyphs& glyphs, int charaId, Rgba colour, int nx, int ny, int w, int h, bool mirroredLabel) {
    Picture p(nx * w, ny * h);
    const Rgba dark = shade(colour, 55);
    const Rgba steel = {220, 220, 230, 255};
    for (int cell = 0; cell < nx * ny; ++cell) {
        const int x0 = (cell % nx) * w;
        const int y0 = (cell / nx) * h;
        const int cx = x0 + w / 2;
        const int step = cell < 4 ? (cell % 2) * 3 : 0;
        p.fill(cx - 7, y0 + 22, 14, 13, {240, 208, 176, 255});  // head
        p.fill(cx - 8, y0 + 18, 16, 6, dark);                   // hair
        p.fill(cx - 11, y0 + 35, 22, 24, colour);               // body
        p.fill(cx - 10, y0 + 59, 8, h - 59 - step, dark);       // legs; the feet touch the bottom
        p.fill(cx + 2, y0 + 59 + step, 8, h - 59 - step, dark);
        // The sword: held low in the walking cells, raised and brought down in the swing.
        const int swing = cell < 4 ? 0 : cell - 3;
        for (int i = 0; i < 26; ++i) {
            int sx = cx + 12 + (swing == 0 ? i / 3 : swing == 1 ? i / 4 : swing == 2 ? i : swing == 3 ? i : i / 2);
            int sy = y0 + 46 +
                     (swing == 0   ? i / 2
                      : swing == 1 ? -i
                      : swing == 2 ? -i / 2
                      : swing == 3 ? i / 3
                                   : i / 2);
            if (sx < x0 + w && sy >= y0 && sy < y0 + h) p.fill(sx, sy, 2, 2, steel);
        }
        // The label stands above the head, inside the unit's own map cell.
        const std::string label = std::to_string(charaId) + "#" + std::to_string(cell);
        const int labelWidth = Glyphs::width(label, 1) / 2 + 4;
        Picture tag(labelWidth, 17);
        tag.fill(0, 0, labelWidth, 17, {0, 0, 0, 200});
        glyphs.halfText(tag, label, 2, 1, {255, 255, 160, 255});
        p.paste(mirroredLabel ? mirrored(tag) : tag, cx - labelWidth / 2, y0 + 1);
    }
    return p;
}

// A flat picture with a frame and its name in large letters in the middle.
Picture namedPanel(const Glyphs& glyphs, int w, int h, Rgba colour, const std::string& name, int scale) {
    Picture p(w, h);
    p.fill(0, 0, w, h, colour);
    frame(p, 0, 0, w, h, shade(colour, 50));
    const int tw = Glyphs::width(name, scale);
    glyphs.text(p, name, (w - tw) / 2, (h - glyphCell * scale) / 2, scale, {255, 255, 255, 255});
    return p;
}

// The skill plate: the fight writes the skill's name across its middle, so
// the plate names itself small at its left end.
Picture skillPlate(const Glyphs& glyphs) {
    constexpr int w = 480, h = 56;
    const Rgba colour{40, 40, 72, 255};
    Picture p(w, h);
    p.fill(0, 0, w, h, colour);
    frame(p, 0, 0, w, h, shade(colour, 50));
    glyphs.halfText(p, "skillback", 8, (h - glyphCell / 2) / 2, {150, 150, 190, 255});
    return p;
}

Picture backdrop(const Glyphs& glyphs) {
    Picture p(1280, 720);
    for (int y = 0; y < 720; ++y) {
        const auto v = static_cast<uint8_t>(90 + y * 120 / 720);
        p.fill(0, y, 1280, 1, {48, static_cast<uint8_t>(v / 2 + 40), v, 255});
    }
    for (int x = 0; x < 1280; x += 160) glyphs.text(p, "backdrop", x + 8, 120, 1, {255, 255, 255, 255});
    frame(p, 0, 0, 1280, 720, {20, 30, 60, 255});
    return p;
}

// The floor: a chequer of 64-pixel squares, named in every corner square.
Picture floorTexture(const Glyphs& glyphs) {
    Picture p(512, 512);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.fill(x * 64, y * 64, 64, 64, (x + y) % 2 ? Rgba{96, 128, 64, 255} : Rgba{128, 160, 88, 255});
    glyphs.text(p, "floor", 8, 16, 2, {255, 255, 255, 255});
    return p;
}

// A horizon: a clear picture with a hazy band across at the horizon line.
Picture horizon(const Glyphs& glyphs, int n) {
    Picture p(1280, 720);
    for (int y = 340; y < 420; ++y) {
        const int a = 160 - std::abs(y - 380) * 4;
        const auto alpha = static_cast<uint8_t>(a < 0 ? 0 : a);
        p.fill(0, y, 1280, 1, {alpha, alpha, alpha, alpha});
    }
    glyphs.text(p, "horizon " + std::to_string(n), 24, 352, 1, {255, 255, 255, 255});
    return p;
}

// The wipe mask: grey from black at the left to white at the right.
Picture swimMask(const Glyphs& glyphs) {
    Picture p(1280, 720);
    for (int x = 0; x < 1280; ++x) {
        const auto grey = static_cast<uint8_t>(x * 255 / 1279);
        p.fill(x, 0, 1, 720, {grey, grey, grey, 255});
    }
    glyphs.text(p, "swim mask", 560, 340, 1, {128, 128, 128, 255});
    return p;
}

Picture sideShadow(const Glyphs& glyphs) {
    Picture p(2000, 720);
    p.fill(0, 0, 2000, 720, {0, 0, 0, 160});
    for (int x = 0; x < 2000; x += 400) glyphs.text(p, "sideshadow", x + 40, 340, 2, {200, 200, 200, 255});
    return p;
}

Picture cutinBack(const Glyphs& glyphs) {
    Picture p(2048, 200);
    for (int x = 0; x < 2048; x += 64)
        p.fill(x, 0, 32, 200, (x / 64) % 2 ? Rgba{200, 40, 40, 255} : Rgba{240, 120, 40, 255});
    for (int x = 0; x < 2048; x += 512) glyphs.text(p, "cutinback", x + 16, 84, 1, {255, 255, 255, 255});
    return p;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void save(const fs::path& path, const Picture& picture) {
    fs::create_directories(path.parent_path());
    if (!writePng(path.string(), picture)) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void writeBattleData(const fs::path& source, const fs::path& data) {
    Glyphs glyphs;
    glyphs.atlas = readPng((data / "font" / "atlus.png").string());

    // The actors: 4 x 2 cells of 80 x 80 (chara.csv "battlersep" 4|2|80|80).
    struct Sheet {
        const char* file;
        int charaId;
        Rgba colour;
        bool party;
    };
    const Sheet sheets[] = {{"sayuri.png", 0, {208, 72, 96, 255}, true},
                            {"hyakka.png", 1, {72, 120, 208, 255}, true},
                            {"soldier.png", 116, {112, 112, 80, 255}, false}};
    for (const Sheet& sheet : sheets)
        save(data / "battler" / sheet.file, actorSheet(glyphs, sheet.charaId, sheet.colour, 4, 2, 80, 80, sheet.party));

    // The motion scripts, with CR LF line ends like every script the game reads.
    for (const auto& entry : fs::directory_iterator(source / "battler")) {
        if (entry.path().extension() != ".psl") continue;
        std::string text = readText(entry.path());
        std::string out;
        for (char ch : text) {
            if (ch == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
            out += ch;
        }
        fs::create_directories(data / "battler");
        std::ofstream(data / "battler" / entry.path().filename(), std::ios::binary) << out;
    }

    save(data / "back" / "1280" / "s1_1_base.png", backdrop(glyphs));
    save(data / "back" / "1280" / "s1_1_floor.png", floorTexture(glyphs));
    save(data / "back" / "horizon.png", horizon(glyphs, 1));
    save(data / "system3" / "horizon2.png", horizon(glyphs, 2));
    save(data / "system3" / "horizon3.png", horizon(glyphs, 3));
    save(data / "system3" / "skillback.png", skillPlate(glyphs));
    save(data / "transition" / "swim.png", swimMask(glyphs));
    save(data / "transition" / "sideshadow.png", sideShadow(glyphs));
    save(data / "system2" / "cutinback.png", cutinBack(glyphs));
    save(data / "system2" / "sayuri_c.png", namedPanel(glyphs, 400, 200, {208, 72, 96, 255}, "cut-in 0 a", 2));
    save(data / "system2" / "sayuri_c2.png", namedPanel(glyphs, 400, 200, {160, 48, 80, 255}, "cut-in 0 b", 2));
    save(data / "system2" / "hyakka_c.png", namedPanel(glyphs, 400, 200, {72, 120, 208, 255}, "cut-in 1", 2));
}

}  // namespace demodata
