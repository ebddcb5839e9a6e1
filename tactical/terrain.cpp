#include "tactical/terrain.h"

#include "database/database.h"
#include "database/name_tables.h"

std::array<TerrainType, terrainRowCount>& terrainTable() {
    static std::array<TerrainType, terrainRowCount> table;
    return table;
}

const TerrainType& terrainRow(std::uint32_t id) { return terrainTable()[id < terrainRowCount ? id : 0]; }

Zorel::Color terrainColor(const Zorel::String& text) {
    if (text.empty()) return Zorel::RGB(0, 0, 0);
    std::vector<Zorel::String> parts = text.split("-");
    auto part = [&](size_t i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return Zorel::RGB(part(0), part(1), part(2));
}

// Walks the terrain names rather than the file: a row no name points at is
// never read. The empty name and "None" both name row 0, which is read twice.
void loadTerrainTable() {
    Zorel::DB& table = gameDatabase().terrain;
    for (const auto& [name, id] : terrainIds) {
        int no = table.get(id, "no");
        if (no < 0 || no >= terrainRowCount) {
            Zorel::String("terrain.csv: row %d has no %d, outside 0..255; skipped", id, no).logWarn();
            continue;
        }
        TerrainType row;
        row.name = table.get(id, "name");
        row.def = table.get(id, "def");
        row.heal = table.get(id, "heal");
        row.move = table.get(id, "move");
        row.flymove = table.get(id, "flymove");
        row.water = table.get(id, "water").toInt() == 1;
        row.breakable = table.get(id, "break").toInt() == 1;
        row.color = terrainColor(table.get(id, "color"));
        terrainTable()[no] = row;
    }
}
