#pragma once
// The demo's pictures: flat colour fields cut into the cells the game
// divides them into, each cell outlined and numbered, every picture in a
// colour of its own so that screenshots can be checked by sampling.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/demodata/glyph_pen.h"
#include "tools/demodata/png_file.h"

namespace demodata {

constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

// The labelled-picture helpers every demo picture writer shares.

// A picture of one colour.
Picture flat(int w, int h, Rgba colour);
// A frame `border` pixels wide along the inside of the box.
void outline(Picture& picture, int x, int y, int w, int h, Rgba colour, int border = 2);
// A filled diamond of that radius around (cx, cy), with a rim six pixels wide.
void diamond(Picture& picture, int cx, int cy, int radius, Rgba fill, Rgba rim);
// Writes the picture to data/path, making its folders; throws when it cannot.
void savePicture(const std::filesystem::path& data, const std::string& path, const Picture& picture);
// Cells of one column (or one row), each outlined and labelled.
Picture labelledCells(const GlyphSheetPen& pen, const std::vector<std::string>& labels, int count, int cellW, int cellH,
                      bool column, Rgba ground, Rgba ink, int maxScale);
// One entry of a diamond menu: its label and the radius of its click diamond.
struct DiamondEntry {
    std::string label;
    int radius;
};
// A diamond menu: one 300 x 300 cell per entry, the normal pictures above,
// the hovered ones below; each cell holds a diamond of its entry's radius
// (the menu draws the cells at full size) with the label inside it.
Picture diamondMenu(const GlyphSheetPen& pen, const std::vector<DiamondEntry>& entries, Rgba fill, Rgba hover);
// A 1280 x 720 background from the top colour to the bottom one, its name in
// the top-left corner.
Picture labelledBackground(const GlyphSheetPen& pen, const std::string& label, Rgba top, Rgba bottom);

enum class Look {
    Cells,     // flat colour, outlined and numbered cells
    Gradient,  // grey from black at the left to white at the right
    Disc,      // a soft disc on a clear ground (effect sprites)
    Outline,   // a frame in the colour around a clear middle (marks drawn over the map)
    Shade,     // a faint soft ellipse on a clear ground (back pictures drawn behind a panel's contents)
};

struct PictureSpec {
    const char* path;  // below the data folder
    int width, height;
    int cellWidth, cellHeight;  // 0: the whole picture is one cell
    Rgba colour;
    Look look = Look::Cells;
};

// Every picture the generator draws, apart from the stage pictures.
const std::vector<PictureSpec>& pictureSpecs();

// The picture with the name of its file written on it (on each cell, with
// the cell's number, where the cell has room).
Picture drawPicture(const PictureSpec& wanted, const GlyphSheetPen& pen);

// A stage picture: one 64-pixel cell per map cell, in its terrain's colour,
// inside a border of six cells, the stage's name in its top-left corner.
Picture drawStage(const GlyphSheetPen& pen, const std::string& name, int columns, int rows,
                  const std::vector<uint32_t>& gids, const std::vector<Rgba>& terrainColours);

}  // namespace demodata
