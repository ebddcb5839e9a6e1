#pragma once
// Small helpers for the value tests: text forms and tuples built from lists.

#include <initializer_list>
#include <string>

#include "script/values/base.h"
#include "script/values/string_value.h"

namespace PSL::testing {

// The value's text form, "<absent>" for the absent string.
inline std::string text(const variable& value) {
    variable::string out;
    value.value()->toString(out);
    return out.absent() ? "<absent>" : std::string(out.data(), out.length());
}

inline variable tuple(std::initializer_list<variable> items) {
    variable result(TypeCode::Tuple);
    for (const variable& item : items) result.value()->push(item.cell());
    return result;
}

inline variable element(const variable& container, unsigned index) {
    return variable::shared(container.value()->element(index));
}

// The small text limit of a bounded run while it lives, so that a test can
// reach the limit without making a text of a gigabyte.
class BoundedTextLimit {
public:
    BoundedTextLimit() { variable::Variable::vString::maxLength = variable::Variable::vString::boundedMaxLength; }
    ~BoundedTextLimit() { variable::Variable::vString::maxLength = variable::Variable::vString::ordinaryMaxLength; }
    BoundedTextLimit(const BoundedTextLimit&) = delete;
    BoundedTextLimit& operator=(const BoundedTextLimit&) = delete;
};

}  // namespace PSL::testing
