#pragma once
// The script engine's one memory pool. Cells, value objects, string headers,
// member-table entries, code, scopes and machines all come from free lists
// kept per object size; blocks are never given back while the program runs,
// except cell blocks that a collection leaves completely free.

#include <cstddef>
#include <cstdint>
#include <new>

#include "script/values/variable.h"

namespace PSL {

// Free list of objects of one size, in blocks of `perBlock` objects.
class FreeList {
public:
    FreeList(std::size_t objectSize, unsigned perBlock);
    ~FreeList();
    FreeList(const FreeList&) = delete;
    FreeList& operator=(const FreeList&) = delete;

    void* take() {
        if (!head_) addBlock();
        void* object = head_;
        head_ = *static_cast<void**>(object);
        return object;
    }
    void giveBack(void* object) {
        *static_cast<void**>(object) = head_;
        head_ = object;
    }
    unsigned blockCount() const { return blocks_; }

private:
    struct Block {
        Block* next;
    };
    void addBlock();

    std::size_t objectSize_;
    unsigned perBlock_;
    void* head_ = nullptr;
    Block* chain_ = nullptr;
    unsigned blocks_ = 0;
};

// The list of cells. Blocks form a chain that starts with the first block,
// which is never freed; a new block goes directly after the first one. The
// collector walks the blocks in chain order and the cells in address order.
class CellList {
public:
    static constexpr unsigned cellsPerBlock = 256;
    struct Block {
        Block* next;
        Cell cells[cellsPerBlock];
    };

    CellList();
    ~CellList();
    CellList(const CellList&) = delete;
    CellList& operator=(const CellList&) = delete;

    // Count 0, value null; the caller fills both.
    Cell* take() {
        if (!head_) addBlock();
        Cell* cell = head_;
        head_ = cell->nextFree;
        cell->refcount = 0;
        return cell;
    }
    // The value must already be null.
    void giveBack(Cell* cell) {
        cell->value = nullptr;
        cell->nextFree = head_;
        head_ = cell;
    }
    Block* firstBlock() { return &first_; }
    unsigned blockCount() const;

    // After a collection: frees every block after the first whose cells are all
    // free, then rebuilds the free list block by block in address order.
    void releaseEmptyBlocks();

private:
    static void chainFree(Block& block, Cell*& head, Cell*& tail);
    void addBlock();
    Block first_;
    Cell* head_ = nullptr;
};

class Pool {
public:
    static Pool& instance() { return current_ ? *current_ : create(); }
    // False once the exit-time teardown has freed the blocks: handles released
    // after that (by objects destroyed later at exit) leave memory alone.
    static bool alive() { return poolAlive; }

    CellList& cells() { return cells_; }
    void* take(std::size_t size) {
        if (size > largestPooled) return ::operator new(size);
        std::size_t index = (size + granularity - 1) / granularity - 1;
        FreeList* list = lists_[index];
        if (!list) list = addList(index);
        return list->take();
    }
    void giveBack(void* object, std::size_t size) {
        if (size > largestPooled) {
            ::operator delete(object);
            return;
        }
        if (!poolAlive) return;
        lists_[(size + granularity - 1) / granularity - 1]->giveBack(object);
    }
    // Zero-filled blocks for arrays (member-table slots and indexes): small
    // ones from the free lists, the rest from the system; blocks of
    // `largeBlock` bytes or more are mapped
    // directly and backed by large pages where the system allows it, which
    // spares both the page faults and the address-translation misses of
    // random access into them.
    static void* takeZeroed(std::size_t size);
    static void giveBackZeroed(void* block, std::size_t size);
    static constexpr std::size_t largeBlock = std::size_t(2) << 20;

    // Keeps a shared static handle until exit; teardown releases it first.
    variable* keepUntilExit(const variable& handle);
    // The same for the global object, which the teardown releases before the
    // other kept handles: the destructors it runs make machines of their own.
    variable* keepGlobalUntilExit(const variable& handle);
    variable::string* keepUntilExit(const variable::string& text);
    // The shared global object's cell; null before it is made.
    Cell* sharedGlobalCell() const { return global_ ? global_->cell() : nullptr; }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

private:
    Pool();
    ~Pool();
    static Pool& create();
    FreeList* addList(std::size_t index);
    static void teardown();
    static inline Pool* current_ = nullptr;
    static constexpr std::size_t granularity = 8;
    static constexpr std::size_t largestPooled = 512;
    static constexpr unsigned listCount = largestPooled / granularity;

    FreeList* lists_[listCount] = {};
    CellList cells_;
    variable* keptHandles_[4] = {};
    variable::string* keptTexts_[4] = {};
    unsigned handleCount_ = 0;
    variable* global_ = nullptr;
    unsigned textCount_ = 0;
};

// Objects that come from the pool derive from Pooled: their new and delete go
// to the free list of their own size.
struct Pooled {
    [[gnu::always_inline]] static void* operator new(std::size_t size) { return Pool::instance().take(size); }
    [[gnu::always_inline]] static void operator delete(void* object, std::size_t size) {
        Pool::instance().giveBack(object, size);
    }
};

}  // namespace PSL
