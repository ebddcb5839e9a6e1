#include "script/values/variable_array.h"

#include "script/values/pool.h"

namespace PSL {

void VariableArray::reserve(unsigned n) {
    if (capacity >= n) return;
    unsigned grown = capacity > n / 2 ? 2 * capacity : n;
    auto* fresh = new variable[grown];
    for (unsigned i = 0; i < length; ++i) fresh[i] = data[i];
    delete[] data;
    data = fresh;
    capacity = grown;
}

void VariableArray::append(Cell* cell) {
    if (length >= capacity) reserve(2 * capacity + 1);
    data[length++] = variable::shared(cell);
}

void VariableArray::extend(unsigned n) {
    if (n <= length) return;
    reserve(n);
    length = n;
}

}  // namespace PSL
