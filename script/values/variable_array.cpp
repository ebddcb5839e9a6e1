/*
 * Manages the slots behind VariableArray by moving raw cell pointers in and out of handles, so
 * each count changes only where a reference is really gained or dropped.
 */
#include "script/values/variable_array.h"

#include <new>

#include "script/values/pool.h"

namespace PSL {

variable* VariableArray::allocate(unsigned n) {
    if (n == 0) return nullptr;
    // Small arrays (the tuples of a call's arguments and parameters, most
    // objects' elements) come from the pool's free lists, bigger ones from
    // the system.
    auto* slots = static_cast<variable*>(Pool::instance().take(sizeof(variable) * n));
    for (unsigned i = 0; i < n; ++i) new (&slots[i]) variable(variable::adopted(nullptr));
    return slots;
}

void VariableArray::destroy(variable* slots, unsigned n) {
    if (!slots) return;
    for (unsigned i = n; i-- > 0;) {
        // The slot is emptied before the release, and null slots are skipped because release reads
        // the cell's count.
        if (Cell* held = slots[i].exchange(nullptr)) release(held);
    }
    Pool::instance().giveBack(slots, sizeof(variable) * n);
}

void VariableArray::reserve(unsigned n) {
    if (capacity >= n) return;
    // From capacity 5, a request for 8 gives 10 slots, and one for 12 gives 12.
    unsigned grown = capacity > n / 2 ? 2 * capacity : n;
    variable* fresh = allocate(grown);
    // Moves the references without touching counts, leaving destroy only what was parked beyond
    // the length.
    for (unsigned i = 0; i < length; ++i) fresh[i].exchange(data[i].exchange(nullptr));
    destroy(data, capacity);
    data = fresh;
    capacity = grown;
}

void VariableArray::append(Cell* cell) {
    if (length >= capacity) reserve(2 * capacity + 1);
    retain(cell);
    if (Cell* former = data[length++].exchange(cell)) release(former);
}

void VariableArray::extend(unsigned n) {
    if (n <= length) return;
    reserve(n);
    for (; length < n; ++length) {
        if (data[length].cell()) continue;
        variable fresh;
        // This reference is the array's; fresh drops its own when it goes out of scope.
        retain(fresh.cell());
        data[length].exchange(fresh.cell());
    }
}

}  // namespace PSL
