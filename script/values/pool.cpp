#include "script/values/pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "script/values/number.h"
#include "script/values/string.h"
#include "script/vm.h"

namespace PSL {

// ---------------------------------------------------------------- FreeList

FreeList::FreeList(std::size_t objectSize, unsigned perBlock)
    : objectSize_(objectSize < sizeof(void*) ? sizeof(void*) : objectSize), perBlock_(perBlock) {}

// The blocks belong to the arena, which the exit-time teardown unmaps whole.
FreeList::~FreeList() = default;

namespace {

constexpr std::size_t alignedUp(std::size_t size) {
    return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

// Free-list blocks are carved from chunks of Pool::largeBlock bytes, mapped
// and backed by large pages where the system allows it: a program that makes
// a million values takes a few hundred page faults for them instead of tens
// of thousands, and far fewer address-translation misses. Each chunk starts
// with a link to the chunk before it; the teardown unmaps them all.
struct BlockArena {
    char* next = nullptr;
    char* end = nullptr;
    void* lastChunk = nullptr;

    void* take(std::size_t bytes) {
        bytes = alignedUp(bytes);
        if (std::size_t(end - next) < bytes) {
            const std::size_t link = alignedUp(sizeof(void*));
            auto* chunk = static_cast<char*>(Pool::takeZeroed(Pool::largeBlock));
            *reinterpret_cast<void**>(chunk) = lastChunk;
            lastChunk = chunk;
            next = chunk + link;
            end = chunk + Pool::largeBlock;
        }
        void* block = next;
        next += bytes;
        return block;
    }
    void unmapAll() {
        while (lastChunk) {
            void* previous = *static_cast<void**>(lastChunk);
            Pool::giveBackZeroed(lastChunk, Pool::largeBlock);
            lastChunk = previous;
        }
        next = end = nullptr;
    }
};
BlockArena blockArena;

}  // namespace

// A block is its chain link followed by perBlock objects, chained free in
// address order.
void FreeList::addBlock() {
    const std::size_t header = alignedUp(sizeof(Block));
    auto* block = static_cast<Block*>(blockArena.take(header + objectSize_ * perBlock_));
    block->next = chain_;
    chain_ = block;
    ++blocks_;
    char* first = reinterpret_cast<char*>(block) + header;
    void* next = head_;
    for (unsigned i = perBlock_; i-- > 0;) {
        void* object = first + i * objectSize_;
        *static_cast<void**>(object) = next;
        next = object;
    }
    head_ = next;
}

// ---------------------------------------------------------------- CellList

CellList::CellList() {
    first_.next = nullptr;
    for (Cell& cell : first_.cells) cell.value = nullptr;
    Cell* tail = nullptr;
    chainFree(first_, head_, tail);
}

CellList::~CellList() {
    Block* block = first_.next;
    while (block) {
        Block* next = block->next;
        delete block;
        block = next;
    }
}

// Appends the block's free cells, in address order, to the chain from
// `head` to `tail`.
void CellList::chainFree(Block& block, Cell*& head, Cell*& tail) {
    for (Cell& cell : block.cells) {
        if (cell.value) continue;
        cell.nextFree = nullptr;
        if (tail) {
            tail->nextFree = &cell;
        } else {
            head = &cell;
        }
        tail = &cell;
    }
}

void CellList::addBlock() {
    auto* block = new Block;
    for (Cell& cell : block->cells) cell.value = nullptr;
    Cell* tail = nullptr;
    chainFree(*block, head_, tail);
    block->next = first_.next;
    first_.next = block;
}

unsigned CellList::blockCount() const {
    unsigned count = 1;
    for (const Block* block = first_.next; block; block = block->next) ++count;
    return count;
}

void CellList::releaseEmptyBlocks() {
    Block* previous = &first_;
    while (Block* block = previous->next) {
        bool empty = true;
        for (const Cell& cell : block->cells) {
            if (cell.value) {
                empty = false;
                break;
            }
        }
        if (empty) {
            previous->next = block->next;
            delete block;
        } else {
            previous = block;
        }
    }
    head_ = nullptr;
    Cell* tail = nullptr;
    for (Block* block = &first_; block; block = block->next) chainFree(*block, head_, tail);
}

// ---------------------------------------------------------------- Pool

Pool::Pool() = default;

Pool::~Pool() {
    for (FreeList* list : lists_) delete list;
}

// The pool lives until the process ends; an exit-time teardown first
// releases the shared static values, then frees every block. Values still
// alive at that point are not destroyed one by one.
Pool& Pool::create() {
    static std::once_flag once;
    std::call_once(once, [] {
        current_ = new Pool;
        poolAlive = true;
        std::atexit(teardown);
    });
    return *current_;
}

namespace {
// The global object's members go one at a time, in the table's order, each
// with everything it alone holds, while the object itself stays whole: the
// destructor methods they run at exit still find the members not yet gone.
// Members those methods define go the same way, for a few rounds; whatever
// is left goes with the object once the handle holds an empty object
// instead, so that a destructor run by then finds no globals rather than a
// freed object. This runs at exit, which nothing may leave: with no memory
// for the list of names the members go with the object at once, and with none
// for the empty object the handle holds the shared empty value instead.
void releaseGlobals(variable& global) {
    try {
        for (int round = 0; round < 4; ++round) {
            const bool members = global.value()->memberCount() > 0;
            const variable names = variable::adopted(global.value()->keys());
            for (int i = 0, n = names.value()->length(); i < n; ++i) {
                variable::string name;
                names.value()->element(unsigned(i))->value->toString(name);
                global.value()->eraseMember(name);
            }
            // Threads still suspended are held by something besides the
            // globals (by themselves, through a local of theirs), and their
            // machines hold the global object.
            if (!PSLVM::endThreadsOver(global.cell()) && !members) break;
        }
    } catch (const std::bad_alloc&) {}
    const variable last = global;
    try {
        global = variable();
    } catch (const std::bad_alloc&) {
        global = emptyValue();
    }
}
}  // namespace

void Pool::teardown() {
    Pool* pool = current_;
    // Handles first: releasing the global object looks up its "destructor"
    // member by a kept name. The global object goes first of all, while the
    // shared empty value that the machines of its destructors use is alive.
    for (unsigned i = 0; i < pool->handleCount_; ++i) {
        if (pool->keptHandles_[i] != pool->global_) continue;
        releaseGlobals(*pool->global_);
        for (unsigned j = i + 1; j < pool->handleCount_; ++j) pool->keptHandles_[j - 1] = pool->keptHandles_[j];
        --pool->handleCount_;
        delete pool->global_;
        break;
    }
    while (pool->handleCount_ > 0) delete pool->keptHandles_[--pool->handleCount_];
    while (pool->textCount_ > 0) delete pool->keptTexts_[--pool->textCount_];
    poolAlive = false;
    giveBackSpareNumbers();  // forgotten: their blocks go below
    for (FreeList*& list : pool->lists_) {
        delete list;
        list = nullptr;
    }
    blockArena.unmapAll();
    pool->cells_.~CellList();
    new (&pool->cells_) CellList;
}

namespace {
std::size_t mappedBytes(std::size_t size) {
    return (size + Pool::largeBlock - 1) / Pool::largeBlock * Pool::largeBlock;
}
}  // namespace

// Large blocks: mapped with one large page's worth to spare, then trimmed so
// that the block starts on a large-page boundary (fresh mappings read as zero).
void* Pool::takeZeroed(std::size_t size) {
    if (size <= largestPooled) return std::memset(instance().take(size), 0, size);
    if (size < largeBlock) {
        void* block = std::calloc(1, size);
        if (!block) throw std::bad_alloc();
        return block;
    }
    std::size_t bytes = mappedBytes(size);
    void* mapped = mmap(nullptr, bytes + largeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<std::uintptr_t>(mapped);
    std::uintptr_t aligned = (start + largeBlock - 1) / largeBlock * largeBlock;
    if (aligned > start) munmap(mapped, aligned - start);
    std::size_t after = start + bytes + largeBlock - (aligned + bytes);
    if (after) munmap(reinterpret_cast<void*>(aligned + bytes), after);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Pool::giveBackZeroed(void* block, std::size_t size) {
    if (!block) return;
    if (size <= largestPooled) {
        instance().giveBack(block, size);
        return;
    }
    if (size < largeBlock) {
        std::free(block);
        return;
    }
    munmap(block, mappedBytes(size));
}

FreeList* Pool::addList(std::size_t index) {
    lists_[index] = new FreeList((index + 1) * granularity, 256);
    return lists_[index];
}

variable* Pool::keepUntilExit(const variable& handle) {
    auto* kept = new variable(handle);
    keptHandles_[handleCount_++] = kept;
    return kept;
}

variable* Pool::keepGlobalUntilExit(const variable& handle) {
    global_ = keepUntilExit(handle);
    return global_;
}

variable::string* Pool::keepUntilExit(const variable::string& text) {
    auto* kept = new variable::string(text);
    keptTexts_[textCount_++] = kept;
    return kept;
}

// ---------------------------------------------------------------- statics

variable& globalObject() {
    static variable* handle = Pool::instance().keepGlobalUntilExit(variable());
    return *handle;
}

variable& emptyValue() {
    static variable* handle = Pool::instance().keepUntilExit(variable());
    return *handle;
}

const variable::string& destructorName() {
    static variable::string* text = Pool::instance().keepUntilExit(variable::string("destructor"));
    return *text;
}

}  // namespace PSL
