#include "script/gc.h"

#include <vector>

#include "script/values/base.h"
#include "script/values/number.h"

namespace PSL {
namespace {

using Block = CellList::Block;

template <typename Visit>
void forEachLiveCell(CellList& cells, Visit visit) {
    for (Block* block = cells.firstBlock(); block; block = block->next) {
        for (Cell& cell : block->cells) {
            if (cell.value) visit(cell);
        }
    }
}

bool reachable(const Cell& cell) { return cell.refcount & reachableMark; }
bool visited(const Cell& cell) { return cell.refcount & visitedMark; }

void markFrom(Cell& cell) {
    cell.refcount |= reachableMark;
    cell.value->mark();
}

// Counts the references to `target` that the unreachable cells hold; when
// that does not explain the whole count, something outside holds it.
void trial(CellList& cells, Cell& target) {
    int count = 0;
    if (visited(target)) {
        count = 1;
    } else {
        target.refcount |= visitedMark;
        target.value->countRefs(&target, count);
    }
    forEachLiveCell(cells, [&](Cell& other) {
        if (&other == &target || reachable(other) || visited(other)) return;
        other.refcount |= visitedMark;
        other.value->countRefs(&target, count);
    });
    // The whole count takes part, not only its low 24 bits: a cell with 2^24
    // outside references must not look explained and be freed while in use.
    uint32_t references = target.refcount & ~(reachableMark | visitedMark);
    if (references != uint32_t(count) && !reachable(target)) markFrom(target);
    forEachLiveCell(cells, [](Cell& cell) { cell.refcount &= ~visitedMark; });
}

}  // namespace

void collectGarbage(CellList& cells) {
    bindingsChanged();  // values move between cells below
    Cell* root = globalObject().cell();
    if (!reachable(*root)) markFrom(*root);

    forEachLiveCell(cells, [&](Cell& cell) {
        if (!reachable(cell)) trial(cells, cell);
    });

    // The garbage is held here until it is all gone, so that no garbage cell
    // is freed, and its place taken again, while the list still names it.
    std::vector<Cell*> garbage;
    forEachLiveCell(cells, [&](Cell& cell) {
        if (!reachable(cell)) garbage.push_back(&cell);
    });
    for (Cell* cell : garbage) retain(cell);
    // The marks go before anything is released: a cell kept only because
    // something outside the cells holds it (a constant of a function's code)
    // may lose its last reference when the garbage goes, and a count still
    // carrying a mark would never reach zero.
    forEachLiveCell(cells, [](Cell& cell) { cell.refcount &= ~(reachableMark | visitedMark); });

    // Every destructor runs while the cycles are still whole.
    for (Cell* cell : garbage) cell->value->beforeDelete();

    for (Cell* cell : garbage) {
        Cell* holder = cells.take();
        holder->value = cell->value;
        holder->refcount = 1;
        holder->value->setOwner(holder);
        cell->value = new variable::Variable::vInt(0);
        cell->value->setOwner(cell);
        release(holder);
    }
    for (Cell* cell : garbage) release(cell);

    // Number cells kept for reuse look free but are not in the free list,
    // which is rebuilt from what looks free.
    giveBackSpareNumbers();
    cells.releaseEmptyBlocks();
}

}  // namespace PSL
