// Cells and free lists: blocks, reuse order, and giving empty blocks back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "script/values/base.h"

namespace PSL {
namespace {

bool inBlock(const CellList::Block* block, const Cell* cell) {
    return cell >= &block->cells[0] && cell < &block->cells[CellList::cellsPerBlock];
}

// Cells of a list are "in use" for these tests once they have any value.
variable::Variable::vBase* const inUse = reinterpret_cast<variable::Variable::vBase*>(16);

TEST(CellList, TheCell257ComesFromANewBlock) {
    CellList list;
    std::vector<Cell*> cells;
    for (unsigned i = 0; i < 256; ++i) {
        cells.push_back(list.take());
        cells.back()->value = inUse;
        ASSERT_TRUE(inBlock(list.firstBlock(), cells.back()));
    }
    // Taken in address order.
    EXPECT_EQ(cells[0], &list.firstBlock()->cells[0]);
    EXPECT_EQ(cells[255], &list.firstBlock()->cells[255]);
    EXPECT_EQ(list.blockCount(), 1u);

    Cell* next = list.take();
    next->value = inUse;
    EXPECT_FALSE(inBlock(list.firstBlock(), next));
    EXPECT_EQ(list.blockCount(), 2u);
    EXPECT_TRUE(inBlock(list.firstBlock()->next, next));

    // Freed cells come back last-in first-out.
    list.giveBack(cells[10]);
    list.giveBack(cells[20]);
    EXPECT_EQ(list.take(), cells[20]);
    EXPECT_EQ(list.take(), cells[10]);
}

TEST(CellList, EmptyBlocksAreReleasedButNeverTheFirst) {
    CellList list;
    std::vector<Cell*> cells;
    for (unsigned i = 0; i < 3 * CellList::cellsPerBlock; ++i) {
        cells.push_back(list.take());
        cells.back()->value = inUse;
    }
    ASSERT_EQ(list.blockCount(), 3u);
    // Free everything but one cell of the third block taken.
    Cell* survivor = cells.back();
    for (Cell* cell : cells) {
        if (cell != survivor) list.giveBack(cell);
    }
    list.releaseEmptyBlocks();
    EXPECT_EQ(list.blockCount(), 2u);
    EXPECT_TRUE(inBlock(list.firstBlock()->next, survivor));

    // The free list is rebuilt in address order, first block first.
    EXPECT_EQ(list.take(), &list.firstBlock()->cells[0]);
    EXPECT_EQ(list.take(), &list.firstBlock()->cells[1]);

    survivor->value = nullptr;
    list.releaseEmptyBlocks();
    EXPECT_EQ(list.blockCount(), 1u);
}

TEST(FreeList, ReusesTheObjectFreedLast) {
    FreeList list(24, 4);
    void* a = list.take();
    void* b = list.take();
    EXPECT_NE(a, b);
    list.giveBack(a);
    EXPECT_EQ(list.take(), a);
    for (int i = 0; i < 3; ++i) list.take();
    EXPECT_EQ(list.blockCount(), 2u);
}

TEST(Pool, ObjectsOfOneSizeShareAList) {
    Pool& pool = Pool::instance();
    void* first = pool.take(40);
    pool.giveBack(first, 40);
    EXPECT_EQ(pool.take(40), first);
    pool.giveBack(first, 40);
    void* large = pool.take(4096);
    pool.giveBack(large, 4096);
}

// Zero-filled blocks from each source (free list, system heap, mapping):
// every byte reads zero even when the block just given back of the same size
// was written all over, and mapped blocks start on a large-page boundary.
TEST(Pool, ZeroedBlocksReadZeroAfterReuse) {
    const std::size_t large = Pool::largeBlock;
    for (std::size_t size :
         {std::size_t(8), std::size_t(512), std::size_t(513), std::size_t(4096), large - 8, large, 3 * large + 5}) {
        for (int round = 0; round < 2; ++round) {
            auto* bytes = static_cast<unsigned char*>(Pool::takeZeroed(size));
            ASSERT_NE(bytes, nullptr);
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < size; ++i) nonZero += bytes[i] != 0;
            EXPECT_EQ(nonZero, 0u) << size << " round " << round;
            if (size >= large) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % large, 0u) << size;
            }
            std::memset(bytes, 0xA5, size);
            Pool::giveBackZeroed(bytes, size);
        }
    }
    Pool::giveBackZeroed(nullptr, 64);  // nothing to give back
}

// The last release destroys the value and recycles its cell.
TEST(Cells, ReleaseCountsDown) {
    Cell* cell = newCell(new variable::Variable::vBase);
    retain(cell);
    EXPECT_EQ(cell->refcount, 2u);
    release(cell);
    EXPECT_EQ(cell->refcount, 1u);
    EXPECT_NE(cell->value, nullptr);
    release(cell);
    EXPECT_EQ(cell->value, nullptr);
    EXPECT_EQ(Pool::instance().cells().take(), cell);
    Pool::instance().cells().giveBack(cell);
}

}  // namespace
}  // namespace PSL
