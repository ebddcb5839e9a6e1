#pragma once
// The script engine's one memory pool. Cells, value objects, string headers,
// member-table entries, code, scopes and machines all come from free lists
// kept per object size; blocks are never given back while the program runs,
// except cell blocks that a collection leaves completely free.

#include <cstddef>
#include <cstdint>

#include "script/values/variable.h"

namespace PSL {

// A cell: the value object and its reference count. Bit 30 of the count word
// is the collector's reachable mark, bit 31 its visited mark; both are clear
// outside a collection. A free cell has a null value and links to the next
// free cell instead of counting.
struct Cell {
  variable::Variable::vBase* value;
  union {
    uint32_t refcount;
    Cell* nextFree;
  };
};

constexpr uint32_t reachableMark = 1u << 30;
constexpr uint32_t visitedMark = 1u << 31;
constexpr uint32_t countBits = 0x00FFFFFFu;

// Free list of objects of one size, in blocks of `perBlock` objects.
class FreeList {
 public:
  FreeList(std::size_t objectSize, unsigned perBlock);
  ~FreeList();
  FreeList(const FreeList&) = delete;
  FreeList& operator=(const FreeList&) = delete;

  void* take();
  void giveBack(void* object);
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

  Cell* take();                // count 0, value null; the caller fills both
  void giveBack(Cell* cell);   // the value must already be null
  Block* firstBlock() { return &first_; }
  unsigned blockCount() const;

  // After a collection: frees every block after the first whose cells are all
  // free, then rebuilds the free list block by block in address order.
  void releaseEmptyBlocks();

 private:
  static void chainFree(Block& block, Cell*& head, Cell*& tail);
  Block first_;
  Cell* head_ = nullptr;
};

class Pool {
 public:
  static Pool& instance() { return current_ ? *current_ : create(); }
  // False once the exit-time teardown has freed the blocks: handles released
  // after that (by objects destroyed later at exit) leave memory alone.
  static bool alive() { return alive_; }

  CellList& cells() { return cells_; }
  void* take(std::size_t size);
  void giveBack(void* object, std::size_t size);
  // Keeps a shared static handle until exit; teardown releases it first.
  variable* keepUntilExit(const variable& handle);
  variable::string* keepUntilExit(const variable::string& text);

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

 private:
  Pool();
  ~Pool();
  static Pool& create();
  static void teardown();
  static inline Pool* current_ = nullptr;
  static inline bool alive_ = false;
  static constexpr std::size_t granularity = 8;
  static constexpr std::size_t largestPooled = 512;
  static constexpr unsigned listCount = largestPooled / granularity;

  FreeList* lists_[listCount] = {};
  CellList cells_;
  variable* keptHandles_[4] = {};
  variable::string* keptTexts_[4] = {};
  unsigned handleCount_ = 0;
  unsigned textCount_ = 0;
};

// Objects that come from the pool derive from Pooled: their new and delete go
// to the free list of their own size.
struct Pooled {
  static void* operator new(std::size_t size) { return Pool::instance().take(size); }
  static void operator delete(void* object, std::size_t size) { Pool::instance().giveBack(object, size); }
};

}  // namespace PSL
