#pragma once
// The demo's pictures: flat colour fields cut into the cells the game
// divides them into, each cell outlined and numbered, every picture in a
// colour of its own so that screenshots can be checked by sampling.
#include <string>
#include <vector>

#include "tools/demodata/png_file.h"

namespace demodata {

enum class Look {
    Cells,     // flat colour, outlined and numbered cells
    Gradient,  // grey from black at the left to white at the right
    Disc,      // a soft disc on a clear ground (effect sprites)
    Outline,   // a frame in the colour around a clear middle (marks drawn over the map)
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

Picture drawPicture(const PictureSpec& wanted);

// A stage picture: one 64-pixel cell per map cell, in its terrain's colour,
// inside a border of six cells.
Picture drawStage(int columns, int rows, const std::vector<uint32_t>& gids, const std::vector<Rgba>& terrainColours);

}  // namespace demodata
