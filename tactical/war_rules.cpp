/*
 * Pure arithmetic over grid cells and list positions, holding no state between calls. The wind
 * rule turns each cell into a row band, then searches along that row for a landing cell. Results
 * depend on the order of the input, since earlier moves open and take cells for later ones.
 */
#include "tactical/war_rules.h"

#include <array>

namespace WarRules {

GridCell screenToCell(int cameraX, int cameraY, int screenX, int screenY) {
    return {(screenX + cameraX - 640) / 64, (screenY + cameraY - 360) / 64};
}

namespace {

enum class Wind { None, Right, Left };

Wind windForRow(int r) {
    if ((r >= 7 && r <= 9) || (r >= 17 && r <= 19)) return Wind::Right;
    if ((r >= 1 && r <= 3) || (r >= 11 && r <= 13)) return Wind::Left;
    return Wind::None;
}

bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < WarGrid::size && y < WarGrid::size; }
size_t index(int x, int y) { return static_cast<size_t>(x * WarGrid::size + y); }

}  // namespace

std::vector<std::optional<GridCell>> typhoonPush(const std::vector<GridCell>& cells, int offsetY,
                                                 const std::function<bool(int x, int y)>& isFree) {
    std::array<bool, WarGrid::cells> vacated{};
    std::array<bool, WarGrid::cells> claimed{};
    std::vector<std::optional<GridCell>> targets;
    targets.reserve(cells.size());
    for (const GridCell& cell : cells) {
        std::optional<GridCell> target;
        Wind wind = inGrid(cell.x, cell.y) ? windForRow(47 - cell.y - offsetY) : Wind::None;
        int step = wind == Wind::Right ? 1 : -1;
        if (wind != Wind::None) {
            // From column 10 a right push tries 15, 16 and on to the edge; from column 3 a left
            // push starts at -2, so the unit stays.
            for (int c = cell.x + 5 * step; c >= 0 && c < WarGrid::size; c += step) {
                size_t at = index(c, cell.y);
                // A claim outranks a vacancy: a vacated cell can be refilled just once.
                if (claimed[at] || !(vacated[at] || isFree(c, cell.y))) continue;
                target = GridCell{c, cell.y};
                vacated[index(cell.x, cell.y)] = true;
                claimed[at] = true;
                break;
            }
        }
        targets.push_back(target);
    }
    return targets;
}

int pickCouplePartner(int count, int pos, int wheel) {
    if (count <= 0) return -1;
    // A stale position becomes -1, so wheel up gives 0 and wheel down count - 1.
    if (pos >= count) pos = -1;
    if (wheel > 0) return pos + 1 >= count ? 0 : pos + 1;
    if (wheel < 0) return pos <= 0 ? count - 1 : pos - 1;
    return pos >= 0 ? pos : 0;
}

}  // namespace WarRules
