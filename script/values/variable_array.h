#pragma once
// A growable array of handles: the elements of tuples and objects and the
// machine's value stack. Slots below `length` always hold a valid handle.
// Slots at or beyond `length` hold nothing (a null cell) until the length
// reaches them, when each gets its own fresh empty object; a store may also
// leave something there (the machine parks its shared empty value in popped
// slots), which the array releases when it grows or dies.

#include "script/values/variable.h"

namespace PSL {

class VariableArray {
public:
    // Positions beyond this are refused by the containers: a script asking for
    // such an element gets none instead of exhausting memory.
    static constexpr unsigned maxLength = 1u << 20;

    explicit VariableArray(unsigned n = 0) : data(allocate(n)), capacity(n), length(0) {}
    ~VariableArray() { destroy(data, capacity); }
    VariableArray(const VariableArray&) = delete;
    VariableArray& operator=(const VariableArray&) = delete;

    // Grows to at least n slots: the larger of n and twice the capacity.
    void reserve(unsigned n);
    // Appends a handle sharing `cell`, growing a full array to 2 x capacity + 1.
    void append(Cell* cell);
    // Extends the length to n; each new element is a fresh empty object.
    void extend(unsigned n);

    variable& operator[](unsigned index) { return data[index]; }
    const variable& operator[](unsigned index) const { return data[index]; }

    variable* data;
    unsigned capacity;
    unsigned length;

private:
    static variable* allocate(unsigned n);
    // Releases what the slots hold, the last slot first, and frees them.
    static void destroy(variable* slots, unsigned n);
};

}  // namespace PSL
