// The array and table libraries. Each native works on `this` when it is true
// (a call as a method of an object made from the library) and otherwise on
// its first argument, with the second as the operand.

#include <cstring>
#include <string>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/values/string_value.h"

namespace PSL {
namespace {

struct Operands {
    variable container;
    variable operand;
};

Operands operands(variable& self, variable& argument) {
    if (self.value()->toBool()) return {self, argument};
    return {variable::shared(elementOrSelf(argument.cell(), 0)), variable::shared(elementOrSelf(argument.cell(), 1))};
}

// The whole argument in the function form, `this` in the method form.
variable& subject(variable& self, variable& argument) { return self.value()->toBool() ? self : argument; }

variable arrayLength(variable& self, variable& argument) { return variable(subject(self, argument).value()->length()); }

variable arrayPush(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    on.container.value()->push(on.operand.cell());
    return variable(on.container.value()->length());
}

variable arrayForeach(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    int n = on.container.value()->length();
    for (int i = 0; i < n; ++i)
        callValue(on.operand, variable::shared(elementOrSelf(on.container.cell(), unsigned(i))));
    return variable(n);
}

std::string textOf(Cell* cell) {
    variable::string out;
    cell->value->toString(out);
    return out.absent() ? std::string() : std::string(out.data(), out.length());
}

variable arrayJoin(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    std::string separator = on.operand.value()->toBool() ? textOf(on.operand.cell()) : std::string();
    std::string joined;
    // The text ends before the first element that would take it past the
    // longest text a script may make.
    for (int i = 0, n = on.container.value()->length(); i < n; ++i) {
        std::string element = textOf(elementOrSelf(on.container.cell(), unsigned(i)));
        std::size_t total = joined.size() + (i > 0 ? separator.size() : 0) + element.size();
        if (total > variable::Variable::vString::maxLength) {
            variable::Variable::vString::reportTooLong(total);
            break;
        }
        if (i > 0) joined += separator;
        joined += element;
    }
    return variable(variable::string::initHeader(joined.c_str()));
}

// The member name a value stands for: its text up to the first NUL byte, an
// empty text being the absent name.
variable::string keyOf(Cell* cell) {
    variable::string text;
    cell->value->toString(text);
    if (text.absent() || text.length() == 0) return variable::string();
    if (std::memchr(text.data(), 0, text.length()) == nullptr) return text;
    return variable::string(text.data());
}

variable tableLength(variable& self, variable& argument) {
    return variable(subject(self, argument).value()->memberCount());
}

variable tableExist(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    return variable(on.container.value()->hasMember(keyOf(on.operand.cell())) ? 1 : 0);
}

variable tableDelete(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    on.container.value()->eraseMember(keyOf(on.operand.cell()));
    return variable(TypeCode::Object);
}

variable tableKeys(variable& self, variable& argument) {
    Cell* names = subject(self, argument).value()->keys();
    return names ? variable::adopted(names) : variable(TypeCode::Object);
}

variable tableForeach(variable& self, variable& argument) {
    Operands on = operands(self, argument);
    Cell* listed = on.container.value()->keys();
    variable names = listed ? variable::adopted(listed) : variable(TypeCode::Object);
    for (int i = 0, n = names.value()->length(); i < n; ++i) {
        variable name = variable::shared(elementOrSelf(names.cell(), unsigned(i)));
        variable::string key;
        name.value()->toString(key);
        Cell* member = on.container.value()->member(key);
        if (!member) continue;
        int code = member->value->typeCode();
        if (code == int(TypeCode::Method) || code == int(TypeCode::CMethod)) continue;
        callValue(on.operand, variable(name, variable::shared(member)));
    }
    return names.clone();
}

}  // namespace

void installArrayLibrary(variable& library) {
    setMember(library, "length", variable(arrayLength));
    setMember(library, "push", variable(arrayPush));
    setMember(library, "foreach", variable(arrayForeach));
    setMember(library, "join", variable(arrayJoin));
}

void installTableLibrary(variable& library) {
    setMember(library, "length", variable(tableLength));
    setMember(library, "exist", variable(tableExist));
    setMember(library, "delete", variable(tableDelete));
    setMember(library, "keys", variable(tableKeys));
    setMember(library, "foreach", variable(tableForeach));
}

}  // namespace PSL
