#pragma once
// A growable array of handles: the elements of tuples and objects and the
// machine's value stack. Every one of the `capacity` slots holds a valid
// handle; a slot at or beyond `length` holds its own fresh empty object, so
// containers that give up slots must put fresh empty objects back.

#include "script/values/variable.h"

namespace PSL {

class VariableArray {
public:
    // Positions beyond this are refused by the containers: a script asking for
    // such an element gets none instead of exhausting memory.
    static constexpr unsigned maxLength = 1u << 20;

    explicit VariableArray(unsigned n = 0) : data(n ? new variable[n] : nullptr), capacity(n), length(0) {}
    ~VariableArray() { delete[] data; }
    VariableArray(const VariableArray&) = delete;
    VariableArray& operator=(const VariableArray&) = delete;

    // Grows to at least n slots: the larger of n and twice the capacity.
    void reserve(unsigned n);
    // Appends a handle sharing `cell`, growing a full array to 2 x capacity + 1.
    void append(Cell* cell);
    // Extends the length to n (new elements are the slots' empty objects).
    void extend(unsigned n);

    variable& operator[](unsigned index) { return data[index]; }
    const variable& operator[](unsigned index) const { return data[index]; }

    variable* data;
    unsigned capacity;
    unsigned length;
};

}  // namespace PSL
