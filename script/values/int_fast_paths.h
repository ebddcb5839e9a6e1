#pragma once
// The machine's shortcuts for int operands. Each gives exactly what the
// value operation named in its banner gives, without the virtual calls and
// copies; the arithmetic itself is the values' own (IntegerArithmetic).
// tests/script/ops/fast_paths_test.cpp runs every operator both ways.

#include "script/values/number.h"
#include "script/values/object.h"

namespace PSL {

using IntArithmetic = IntegerArithmetic<int32_t>;

// The cell's value when it is an int (not a hex), else null.
inline variable::Variable::vInt* asInt(Cell* cell) {
    using vBase = variable::Variable::vBase;
    return cell->value->shape() == vBase::Shape::Int ? static_cast<variable::Variable::vInt*>(cell->value) : nullptr;
}

// The cell's value when it is a float, else null.
inline variable::Variable::vFloat* asFloat(Cell* cell) {
    using vBase = variable::Variable::vBase;
    return cell->value->shape() == vBase::Shape::Float ? static_cast<variable::Variable::vFloat*>(cell->value)
                                                       : nullptr;
}

// What vFloat's compound operations do to a float with the right value's
// toDouble: false for the operators a float leaves alone, which take the
// general path.
struct FloatArithmetic {
    static bool addAssign(double& value, double right) {
        value += right;
        return true;
    }
    static bool subAssign(double& value, double right) {
        value -= right;
        return true;
    }
    static bool mulAssign(double& value, double right) {
        value *= right;
        return true;
    }
    static bool divAssign(double& value, double right) {
        value = right == 0.0 ? 0.0 : value / right;
        return true;
    }
    static bool modAssign(double&, double) { return false; }
    static bool andAssign(double&, double) { return false; }
    static bool orAssign(double&, double) { return false; }
    static bool xorAssign(double&, double) { return false; }
    static bool shlAssign(double&, double) { return false; }
    static bool shrAssign(double&, double) { return false; }
};

// substituteInto(target, right) for a number right value of one kind (Number
// is vInt or vFloat, read by as) and a target that is a number of the same
// kind (IntegerValue::substitute, vFloat::substitute: it takes the value) or
// an empty plain object without code (vObject::substitute: it has no
// destructor member to run, and gives way to a copy of the number). False,
// with nothing done, for any other pair.
template <class Number, Number* (*as)(Cell*)>
inline bool substituteNumber(Cell* target, Cell* right) {
    using V = variable::Variable;
    Number* r = as(right);
    if (!r) return false;
    if (Number* own = as(target)) {
        own->value = r->value;
        return true;
    }
    V::vBase* value = target->value;
    if (value->shape() != V::vBase::Shape::Object) return false;
    auto* object = static_cast<V::vObject*>(value);
    if (object->hasData() || object->code) return false;
    target->value = new Number(r->value);
    deleteEmptyObject(object);
    return true;
}
inline bool substituteInt(Cell* target, Cell* right) {
    return substituteNumber<variable::Variable::vInt, asInt>(target, right);
}
inline bool substituteFloat(Cell* target, Cell* right) {
    return substituteNumber<variable::Variable::vFloat, asFloat>(target, right);
}

// A number's toDouble without the virtual call: an int or a float; null
// for other values, which take the value's own toDouble.
inline bool numberAsDouble(Cell* cell, double& out) {
    using vBase = variable::Variable::vBase;
    if (cell->value->shape() == vBase::Shape::Float) {
        out = static_cast<variable::Variable::vFloat*>(cell->value)->value;
        return true;
    }
    if (cell->value->shape() == vBase::Shape::Int) {
        out = double(static_cast<variable::Variable::vInt*>(cell->value)->value);
        return true;
    }
    return false;
}

}  // namespace PSL
