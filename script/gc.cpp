#include "script/gc.h"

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

    // Every destructor runs while the cycles are still whole.
    forEachLiveCell(cells, [](Cell& cell) {
        if (!reachable(cell)) cell.value->beforeDelete();
    });

    for (Block* block = cells.firstBlock(); block; block = block->next) {
        for (Cell& garbage : block->cells) {
            if (!garbage.value || reachable(garbage)) continue;
            Cell* holder = cells.take();
            holder->value = garbage.value;
            holder->refcount = 1;
            holder->value->setOwner(holder);
            garbage.value = new variable::Variable::vInt(0);
            garbage.value->setOwner(&garbage);
            release(holder);
        }
    }

    forEachLiveCell(cells, [](Cell& cell) { cell.refcount &= ~(reachableMark | visitedMark); });
    cells.releaseEmptyBlocks();
}

}  // namespace PSL
