#pragma once
// The object a method is bound to. Methods hold it without a reference, so
// that an object holding its own methods is no reference cycle; the object
// re-binds its methods whenever it is placed in a cell. A method copied out
// of its object can outlive it, so the binding watches a token it shares
// with the object and counts as unbound once the object is gone, instead of
// reaching a freed cell.
//
// A method taken from an object that nothing else holds (`new(T).f()`) would
// lose its object before the call; such a method holds that temporary (the
// object, or the pointer to it) with a reference instead, until the method
// is dropped or bound elsewhere.

#include "script/values/pool.h"

namespace PSL {

struct BindingLife : Pooled {
    unsigned holders = 0;
    bool alive = true;
};

class Binding {
public:
    Binding() = default;
    explicit Binding(Cell* cell) { bind(cell); }
    Binding(const Binding& other);
    Binding& operator=(const Binding&) = delete;
    ~Binding();

    void bind(Cell* cell);  // null unbinds
    Cell* cell() const;     // null when unbound or the object is gone

    // Keeps `keeper` alive with a reference, until the binding is dropped or
    // bound to another cell.
    void hold(Cell* keeper);
    Cell* held() const { return held_; }

private:
    void drop();
    Cell* cell_ = nullptr;
    BindingLife* life_ = nullptr;  // null for a cell that holds no object
    Cell* held_ = nullptr;         // counted, or null
};

}  // namespace PSL
