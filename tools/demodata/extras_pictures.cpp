/*
 * Paints the ending slides, the staff roll, the character card, the save buttons and four short
 * movies as stand-alone demo assets. The picture writers draw on a Picture, put words on it with a
 * GlyphSheetPen and hand it to save, which makes the folder and throws if the PNG can't be
 * written. The movies go frame by frame through a platform::MovieWriter instead. The glyph sheets
 * must already lie in the font folder, because writeExtraPictures loads its pen from there before
 * it draws anything. The writers share no state beyond that read-only pen.
 */
#include "tools/demodata/extras_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/movie_writer.h"
#include "tools/demodata/glyph_pen.h"
#include "tools/demodata/png_file.h"

namespace demodata {
namespace {

namespace fs = std::filesystem;

// The bands lie inside the picture, so whatever is drawn within `border` pixels of the edge before
// this call is covered. The slides therefore fill their ground first and frame it second.
void frame(Picture& picture, int border, Rgba colour) {
    picture.fill(0, 0, picture.width, border, colour);
    picture.fill(0, picture.height - border, picture.width, border, colour);
    picture.fill(0, 0, border, picture.height, colour);
    picture.fill(picture.width - border, 0, border, picture.height, colour);
}

// The parent folder has to exist before the file can be opened; create_directories accepts one
// that is already there.
void save(const fs::path& path, const Picture& picture) {
    fs::create_directories(path.parent_path());
    if (!writePng(path.string(), picture)) throw std::runtime_error("cannot write " + path.string());
}

// The first ending's four slides.
void writeSlides(const GlyphSheetPen& pen, const fs::path& folder) {
    // The order is that of the ending, not of the numbers: ed1_15 is the second slide, between
    // ed1_1 and ed1_2.
    const struct {
        const char* name;
        const char* words;
        Rgba colour;
    } slides[] = {{"ed1_1.png", "エンディング　一枚目", {180, 120, 80, 255}},
                  {"ed1_15.png", "エンディング　二枚目", {90, 140, 180, 255}},
                  {"ed1_2.png", "エンディング　三枚目", {120, 170, 100, 255}},
                  {"ed1_3.png", "エンディング　四枚目", {170, 100, 160, 255}}};
    for (const auto& slide : slides) {
        Picture picture(1280, 720);
        picture.fill(0, 0, 1280, 720, slide.colour);
        frame(picture, 24, {255, 255, 255, 255});
        pen.centre(picture, slide.name, 0, 180, 1280, 200, 6, {255, 255, 255, 255});
        // Ten double-byte glyphs at scale 3 are 10 * 30 * 3 = 900 pixels wide and 96 high, which
        // fills the box's height exactly; a lower box would drop the words to scale 2.
        pen.centre(picture, slide.words, 0, 400, 1280, 96, 3, {255, 255, 255, 255});
        save(folder / slide.name, picture);
    }
}

// The staff roll: seven tall pictures of our own credits on a clear ground,
// and the mask that darkens the roll's top and bottom edges.
void writeStaffRoll(const GlyphSheetPen& pen, const fs::path& folder) {
    // The first string of each entry is the heading and gets the larger size below; the strings
    // after it are the lines under it.
    const std::vector<std::vector<std::string>> credits = {
        {"ゾレル", "デモのキャンペーン"},
        {"プログラム", "ゾレル開発チーム"},
        {"シナリオ", "デモの作者たち"},
        {"絵", "デモ生成プログラム", "の描いた絵"},
        {"音楽", "デモ生成プログラム", "の正弦波"},
        {"テスト", "画面なしの実行と", "ファズ"},
        {"ありがとう", "遊んでくれて"},
    };
    for (size_t i = 0; i < credits.size(); ++i) {
        Picture staff(640, 1824);
        const std::string name = "staff" + std::to_string(i) + ".png";
        pen.centre(staff, name, 0, 16, 640, 64, 2, {160, 160, 160, 255});
        pen.centre(staff, "スタッフロール", 0, 80, 640, 64, 2, {160, 160, 160, 255});
        // The heading starts at y 600 and the lines below it at 720 and 792, so three strings end
        // at 856, far above the picture's 1824 rows.
        int y = 600;
        for (size_t line = 0; line < credits[i].size(); ++line) {
            pen.centre(staff, credits[i][line], 0, y, 640, line == 0 ? 96 : 64, line == 0 ? 3 : 2,
                       {255, 255, 255, 255});
            y += line == 0 ? 120 : 72;
        }
        save(folder / name, staff);
    }
    // Solid black behind the mask's own caption at the top and behind the
    // lyric line at the bottom (y 680), so no credit shows through either;
    // then a fade into the clear middle.
    Picture mask(1280, 720);
    // With these values the top is solid in rows 0 to 55 and fades through row 175; the bottom is
    // solid in rows 640 to 719 and fades upwards to row 520.
    constexpr int solidTop = 56, solidBottom = 80, fade = 120;
    // Alpha falls by 2 a row once the solid part ends: 255 on the first fading row, 17 on the
    // 120th and last. Raising `fade` past 128 only adds rows that are fully clear.
    auto edgeAlpha = [](int fromEdge, int solid) {
        return uint8_t(fromEdge < solid ? 255 : std::max(0, 255 - (fromEdge - solid) * 2));
    };
    // One loop serves both edges, with y counted from the edge inwards. It runs for the deeper
    // bottom band, so the top needs its own limit.
    for (int y = 0; y < solidBottom + fade; ++y) {
        if (y < solidTop + fade) mask.fill(0, y, 1280, 1, {0, 0, 0, edgeAlpha(y, solidTop)});
        mask.fill(0, 719 - y, 1280, 1, {0, 0, 0, edgeAlpha(y, solidBottom)});
    }
    pen.write(mask, "staffmask.png", 16, 12, 1, {200, 200, 200, 255});
    pen.write(mask, "スタッフロールの縁", 300, 12, 1, {200, 200, 200, 255});
    save(folder / "staffmask.png", mask);
}

// The character card's frame: the stand picture's window on the left, the
// profile on the right.
void writeCard(const GlyphSheetPen& pen, const fs::path& folder) {
    Picture card(760, 400);
    card.fill(0, 0, 760, 400, {236, 226, 200, 255});
    frame(card, 6, {120, 90, 60, 255});
    // Painted over the card's ground, and before the captions, which would otherwise vanish under
    // it.
    card.fill(16, 20, 320, 360, {200, 188, 160, 255});
    pen.write(card, "card.png", 24, 28, 2, {120, 90, 60, 255});
    pen.write(card, "カードの台紙", 24, 356, 1, {120, 90, 60, 255});
    save(folder / "card.png", card);
}

// The save screen's buttons: Save, Save disabled, Load, Load disabled; the
// disabled ones grey.
void writeSaveButtons(const GlyphSheetPen& pen, const fs::path& folder) {
    Picture buttons(256, 64);
    const struct {
        const char* text;
        Rgba colour;
    } cells[4] = {{"セーブ", {48, 96, 176, 255}},
                  {"セーブ", {110, 110, 110, 255}},
                  {"ロード", {48, 144, 80, 255}},
                  {"ロード", {110, 110, 110, 255}}};
    for (int i = 0; i < 4; ++i) {
        // Cells run row by row in a grid of two columns: cell 3 lands at (128, 32). The odd cells
        // are the disabled ones, which is also what picks the grey ink below.
        const int x = (i % 2) * 128, y = (i / 2) * 32;
        // Each button is drawn on a picture of its own, so frame can work from the picture's
        // edges; the finished cell is then pasted into the sheet.
        Picture cell(128, 32);
        cell.fill(0, 0, 128, 32, cells[i].colour);
        frame(cell, 2, {255, 255, 255, 255});
        const Rgba ink = i % 2 ? Rgba{170, 170, 170, 255} : Rgba{255, 255, 255, 255};
        pen.centre(cell, cells[i].text, 0, 0, 128, 32, 1, ink);
        buttons.paste(cell, x, y);
    }
    save(folder / "savebutton.png", buttons);
}

// The four movies: two seconds each, the name and the frame count on a
// colour of their own, with a tone of their own.
void writeMovies(const GlyphSheetPen& pen, const fs::path& folder) {
    const struct {
        const char* name;
        Rgba colour;
        double hertz;
    } movies[] = {{"op1_1", {40, 60, 120, 255}, 330.0},
                  {"op1_2", {120, 50, 60, 255}, 392.0},
                  {"op2", {40, 110, 70, 255}, 440.0},
                  {"op3", {110, 80, 30, 255}, 494.0}};
    // The rate divides evenly by the frame rate, 44100 / 30 = 1470 samples a frame, so sound and
    // picture stay in step. A pair that leaves a remainder would make the sound shorter than the
    // picture.
    constexpr int fps = 30, frames = 60, rate = 44100;
    fs::create_directories(folder);
    for (const auto& movie : movies) {
        const fs::path path = folder / (std::string(movie.name) + ".mp4");
        std::string error;
        auto writer = platform::MovieWriter::create(path.string(), {1280, 720, fps, true}, &error);
        if (!writer) throw std::runtime_error("cannot write " + path.string() + ": " + error);
        // Two interleaved channels, 2940 floats, allocated once and refilled for each frame.
        std::vector<float> tone(size_t(rate / fps) * 2);
        for (int n = 0; n < frames; ++n) {
            Picture picture(1280, 720);
            picture.fill(0, 0, 1280, 720, movie.colour);
            // A white block that moves right with the frame number: x is 0 at frame 0, 640 at
            // frame 30 and 1258 at frame 59.
            picture.fill(n * 1280 / frames, 660, 1280 / frames, 40, {255, 255, 255, 255});
            pen.centre(picture, movie.name, 0, 120, 1280, 240, 7, {255, 255, 255, 255});
            pen.centre(picture, "ムービー " + std::to_string(n + 1) + "/" + std::to_string(frames), 0, 400, 1280, 120,
                       3, {255, 255, 255, 255});
            if (!writer->addFrame(picture.pixels.data())) throw std::runtime_error("cannot encode " + path.string());
            for (int i = 0; i < rate / fps; ++i) {
                // Time counts from the start of the movie, not of the frame, so the sine carries
                // on across frame borders without a click.
                const double t = double(n * (rate / fps) + i) / rate;
                // A quarter of full volume until t = 1.875, then a straight fade to nothing at two
                // seconds. The 2.0 is frames / fps written out and has to follow if either
                // changes.
                const float v = float(0.25 * std::sin(2 * M_PI * movie.hertz * t) * std::min(1.0, (2.0 - t) * 8));
                tone[2 * size_t(i)] = tone[2 * size_t(i) + 1] = v;
            }
            writer->addSound(tone.data(), rate / fps);
        }
        if (!writer->finish()) throw std::runtime_error("cannot finish " + path.string());
    }
}

}  // namespace

void writeExtraPictures(const fs::path& data) {
    // Loading the sheets throws when one is missing, so in that case no picture has been written
    // yet.
    const GlyphSheetPen pen(data / "font");
    writeSlides(pen, data / "system3");
    writeStaffRoll(pen, data / "system3");
    writeCard(pen, data / "system2");
    writeSaveButtons(pen, data / "system");
}

void writeExtras(const fs::path& data, const GlyphSheetPen& pen) { writeMovies(pen, data / "movie"); }

}  // namespace demodata
