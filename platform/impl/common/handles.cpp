/*
 * Gives objects of different kinds integer handles and finds them again, with one mutex over a
 * table of slots. A handle carries its kind, the slot's generation and the slot's index, and a
 * lookup succeeds only when all three agree with the slot. Releasing empties the slot, raises its
 * generation and queues it for reuse, which is what makes old handles fail. Callers get shared
 * pointers, so an object in use outlives the release of its handle.
 */
#include "platform/impl/common/handles.h"

#include <deque>
#include <mutex>
#include <vector>

#include "platform/testing_files.h"

namespace platform::impl {
namespace {

constexpr int kindShift = 28;
constexpr int generationShift = 20;
constexpr uint32_t indexMask = (1u << generationShift) - 1;
constexpr uint32_t generationMask = 0xFF;

struct Slot {
    int kind = 0;
    uint32_t generation = 0;
    std::shared_ptr<void> object;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> slots = std::vector<Slot>(1);  // index 0 is never used
    std::deque<uint32_t> freeSlots;
    bool closed = false;

    // The caller must hold the mutex, and the pointer is good only that long, since a registration
    // may move the slots. For 0x70200005 it looks for kind 7 and generation 2 in slot 5.
    Slot* find(Handle handle) {
        // Turns away negative numbers as well as small ones, because the lowest kind is 1.
        if (handle < (1 << kindShift)) return nullptr;
        const uint32_t bits = static_cast<uint32_t>(handle);
        const uint32_t index = bits & indexMask;
        if (index == 0 || index >= slots.size()) return nullptr;
        Slot& slot = slots[index];
        if (!slot.object) return nullptr;
        if (slot.kind != static_cast<int>(bits >> kindShift)) return nullptr;
        if (slot.generation != ((bits >> generationShift) & generationMask)) return nullptr;
        return &slot;
    }
};

// Never destroyed: static images release their handles at process exit.
Table& table() {
    static Table* instance = new Table;
    return *instance;
}

}  // namespace

Handle RegisterHandle(HandleKind kind, std::shared_ptr<void> object) {
    if (!object) return kFail;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.closed) return kFail;
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else {
        // The index has 20 bits, so 0xFFFFF is the last that fits; one more would spill into the
        // generation.
        if (t.slots.size() > indexMask) return kFail;
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    // Taken after emplace_back, which may move the slots. The generation is left as the last
    // release set it.
    Slot& slot = t.slots[index];
    slot.kind = static_cast<int>(kind);
    slot.object = std::move(object);
    return static_cast<Handle>((static_cast<uint32_t>(kind) << kindShift) | (slot.generation << generationShift) |
                               index);
}

std::shared_ptr<void> LookupHandle(Handle handle, HandleKind kind) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (t.closed) return nullptr;
    Slot* slot = t.find(handle);
    // find has matched the handle with its slot; this refuses a live handle of another kind.
    // LookupAs relies on it, as its cast is unchecked.
    if (!slot || slot->kind != static_cast<int>(kind)) return nullptr;
    return slot->object;
}

int KindOfHandle(Handle handle) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Slot* slot = t.closed ? nullptr : t.find(handle);
    return slot ? slot->kind : 0;
}

int ReleaseHandle(Handle handle) {
    // Destroying the object may run code that uses the table again, which would deadlock on this
    // mutex.
    std::shared_ptr<void> dying;  // destroyed outside the lock
    Table& t = table();
    {
        std::lock_guard lock(t.mutex);
        Slot* slot = t.closed ? nullptr : t.find(handle);
        if (!slot) return -1;
        dying = std::move(slot->object);
        slot->object.reset();
        slot->kind = 0;
        slot->generation = (slot->generation + 1) & generationMask;
        t.freeSlots.push_back(static_cast<uint32_t>(handle) & indexMask);
    }
    return 0;
}

// Unlike ReleaseHandle this does not look at the closed flag, so it still frees objects after
// CloseHandleTable.
void ReleaseAllHandles(HandleKind kind) {
    std::vector<std::shared_ptr<void>> dying;
    Table& t = table();
    {
        std::lock_guard lock(t.mutex);
        for (uint32_t index = 1; index < t.slots.size(); ++index) {
            Slot& slot = t.slots[index];
            if (!slot.object || slot.kind != static_cast<int>(kind)) continue;
            dying.push_back(std::move(slot.object));
            slot.object.reset();
            slot.kind = 0;
            slot.generation = (slot.generation + 1) & generationMask;
            t.freeSlots.push_back(index);
        }
    }
}

// Sets the flag alone: slots keep their objects, and handles not released meanwhile work again
// after OpenHandleTable.
void CloseHandleTable() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.closed = true;
}

void OpenHandleTable() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.closed = false;
}

}  // namespace platform::impl

namespace platform::testing {

void OpenHandles() { impl::OpenHandleTable(); }

}  // namespace platform::testing
