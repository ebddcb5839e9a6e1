#pragma once
// What a cell's terrain does: one row per terrain id, read from terrain.csv
// once at start-up and shared by every stage.
#include <array>
#include <cstdint>

#include "engine/color.h"
#include "engine/string.h"

struct TerrainType {
    Zorel::String name;
    int def = 0;
    int heal = 0;
    int move = 0;     // a walker pays move + 1
    int flymove = 0;  // a flyer pays flymove + 1
    bool water = false;
    bool breakable = false;  // terrain.csv "break": the terrain can be destroyed
    Zorel::Color color = Zorel::RGB(0, 0, 0);
};

constexpr int terrainRowCount = 256;

std::array<TerrainType, terrainRowCount>& terrainTable();

// The row of a terrain id. Ids past the table (an empty editor cell is
// 4294967295) read row 0, so a stray id never reaches outside the table.
const TerrainType& terrainRow(std::uint32_t id);

// Fills `terrainTable()` from the database's terrain.csv: each terrain name's
// row is read and stored at the slot its "no" column gives. A "no" outside
// 0..255 is skipped with a warning.
void loadTerrainTable();

// "r-g-b" as a colour; the empty text is black. Missing parts read 0.
Zorel::Color terrainColor(const Zorel::String& text);
