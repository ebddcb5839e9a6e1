#include "script/gc.h"

#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "script/values/base.h"
#include "script/values/number.h"
#include "script/vm.h"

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

// During a collection: how many references the tried cells hold to each
// tried cell.
std::unordered_map<Cell*, uint32_t>* heldByTried = nullptr;

bool reachable(const Cell& cell) { return cell.refcount & reachableMark; }
bool tried(const Cell& cell) { return cell.refcount & visitedMark; }
uint32_t references(const Cell& cell) { return cell.refcount & ~(reachableMark | visitedMark); }

void markFrom(Cell& cell) { markReachableFrom(&cell); }

// Every cell the global object does not reach is tried.
void markTried(CellList& cells) {
    forEachLiveCell(cells, [](Cell& cell) {
        if (reachable(cell)) return;
        cell.refcount |= visitedMark;
        PSLVM::spendStep();
    });
}

// How many references the tried cells hold to each tried cell (each value
// counts what it holds through countHeldCell).
std::unordered_map<Cell*, uint32_t> countHeldByTried(CellList& cells) {
    std::unordered_map<Cell*, uint32_t> held;
    heldByTried = &held;
    forEachLiveCell(cells, [](Cell& cell) {
        if (tried(cell)) cell.value->countHeld();
    });
    heldByTried = nullptr;
    return held;
}

// When a tried cell's count holds more than the references the tried cells
// hold to it, something outside holds it (native code, a machine's stack, a
// scope, compiled code), and it survives with everything it reaches. The
// whole count takes part, not only its low 24 bits: a cell with 2^24 outside
// references must not look explained and be freed while in use.
void markHeldFromOutside(CellList& cells, const std::unordered_map<Cell*, uint32_t>& held) {
    forEachLiveCell(cells, [&held](Cell& cell) {
        if (!tried(cell) || reachable(cell)) return;
        auto found = held.find(&cell);
        if (references(cell) != (found == held.end() ? 0 : found->second)) markFrom(cell);
    });
}

// What is not reachable now is garbage. It is held here until it is all
// gone, so that no garbage cell is freed, and its place taken again, while
// the list still names it.
std::vector<Cell*> takeGarbage(CellList& cells) {
    std::vector<Cell*> garbage;
    forEachLiveCell(cells, [&](Cell& cell) {
        if (!reachable(cell)) garbage.push_back(&cell);
    });
    for (Cell* cell : garbage) retain(cell);
    return garbage;
}

// The marks go before anything is released: a cell kept only because
// something outside the cells holds it (a constant of a function's code)
// may lose its last reference when the garbage goes, and a count still
// carrying a mark would never reach zero.
void clearMarks(CellList& cells) {
    forEachLiveCell(cells, [](Cell& cell) { cell.refcount &= ~(reachableMark | visitedMark); });
}

// Every destructor runs while the cycles are still whole; then each garbage
// value moves to a cell of its own and goes, its old cell holding a plain
// int until the garbage's own references are released.
void freeGarbage(CellList& cells, const std::vector<Cell*>& garbage) {
    const Release oneRelease;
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
}

}  // namespace

void countHeldCell(Cell* held) {
    if (heldByTried && (held->refcount & visitedMark)) ++(*heldByTried)[held];
}

void collectGarbage(CellList& cells) {
    bindingsChanged();  // values move between cells below
    Cell* root = globalObject().cell();
    // Memory running out while the marks are set gives the collection up:
    // the marks go (counts carrying them would never reach zero), nothing
    // is freed, and the run that asked for it ends as it does on running out.
    std::vector<Cell*> garbage;
    try {
        if (!reachable(*root)) markFrom(*root);
        markTried(cells);
        markHeldFromOutside(cells, countHeldByTried(cells));
        garbage = takeGarbage(cells);
    } catch (const std::bad_alloc&) {
        heldByTried = nullptr;
        clearMarks(cells);
        throw;
    }
    clearMarks(cells);
    freeGarbage(cells, garbage);

    // Number cells kept for reuse look free but are not in the free list,
    // which is rebuilt from what looks free.
    giveBackSpareNumbers();
    cells.releaseEmptyBlocks();
}

}  // namespace PSL
