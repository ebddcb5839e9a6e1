#include "script/values/binding.h"

#include "script/values/object.h"

namespace PSL {

using vObject = variable::Variable::vObject;

Binding::Binding(const Binding& other) {
    bind(other.cell());
    if (other.held_) hold(other.held_);
}

Binding::~Binding() { drop(); }

// The held reference goes last: releasing it can destroy the object, whose
// destructor may look at this binding again.
void Binding::drop() {
    if (life_ && --life_->holders == 0) delete life_;
    life_ = nullptr;
    cell_ = nullptr;
    if (Cell* held = held_) {
        held_ = nullptr;
        release(held);
    }
}

void Binding::hold(Cell* keeper) {
    retain(keeper);
    Cell* old = held_;
    held_ = keeper;
    if (old) release(old);
}

void Binding::bind(Cell* cell) {
    BindingLife* life = nullptr;
    if (cell && cell->value && cell->value->typeCode() == int(TypeCode::Object)) {
        life = static_cast<vObject*>(cell->value)->bindingLife();
        ++life->holders;
    }
    // Bound elsewhere, the method no longer keeps its old object; the reference
    // goes after the new binding is in place.
    Cell* oldHeld = cell == cell_ ? nullptr : held_;
    Cell* keptHeld = cell == cell_ ? held_ : nullptr;
    held_ = nullptr;
    drop();
    cell_ = cell;
    life_ = life;
    held_ = keptHeld;
    if (oldHeld) release(oldHeld);
}

Cell* Binding::cell() const {
    if (!cell_) return nullptr;
    if (life_) return life_->alive ? cell_ : nullptr;
    return cell_->value ? cell_ : nullptr;
}

}  // namespace PSL
