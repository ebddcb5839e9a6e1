#pragma once
// The object a method is bound to. Methods hold it without a reference, so
// that an object holding its own methods is no reference cycle; the object
// re-binds its methods whenever it is placed in a cell. A method copied out
// of its object can outlive it, so the binding watches a token it shares
// with the object and counts as unbound once the object is gone, instead of
// reaching a freed cell.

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

 private:
  void drop();
  Cell* cell_ = nullptr;
  BindingLife* life_ = nullptr;  // null for a cell that holds no object
};

}  // namespace PSL
