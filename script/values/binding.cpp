#include "script/values/binding.h"

#include "script/values/object.h"

namespace PSL {

using vObject = variable::Variable::vObject;

Binding::Binding(const Binding& other) { bind(other.cell()); }

Binding::~Binding() { drop(); }

void Binding::drop() {
  if (life_ && --life_->holders == 0) delete life_;
  life_ = nullptr;
  cell_ = nullptr;
}

void Binding::bind(Cell* cell) {
  BindingLife* life = nullptr;
  if (cell && cell->value && cell->value->typeCode() == int(TypeCode::Object)) {
    life = static_cast<vObject*>(cell->value)->bindingLife();
    ++life->holders;
  }
  drop();
  cell_ = cell;
  life_ = life;
}

Cell* Binding::cell() const {
  if (!cell_) return nullptr;
  if (life_) return life_->alive ? cell_ : nullptr;
  return cell_->value ? cell_ : nullptr;
}

}  // namespace PSL
