// The run form of a code: the groups of instructions the run loop runs as
// one, found once from the bytes (see group_list.h).

#include <algorithm>

#include "script/code.h"
#include "script/ops/fast_paths.h"

namespace PSL {

namespace {

using V = variable::Variable;

bool isStep(int byte) {
    return byte == V::INC::opcodeByte || byte == V::DEC::opcodeByte || byte == V::PINC::opcodeByte ||
           byte == V::PDEC::opcodeByte;
}

bool isIntOperand(int byte) { return byte == V::PUSH_INT::opcodeByte || byte == V::VARIABLE::opcodeByte; }

// The group that begins with the name at `at`, or the name's own byte.
uint8_t groupAt(const uint8_t* bytes, int count, int at) {
    if (at + 1 >= count) return bytes[at];
    const uint8_t next = bytes[at + 1];
    if (isStep(next)) return ops::group::NamedStep;
    if (next == V::MEMBER::opcodeByte) return ops::group::NamedMember;
    if (ops::isArithmetic(next)) {
        return at + 2 < count && ops::takesResult(bytes[at + 2]) ? ops::group::NamedOnTopInto : ops::group::NamedOnTop;
    }
    if (at + 2 >= count || !ops::takesTwoOperands(bytes[at + 2])) return bytes[at];
    if (!isIntOperand(next) && next != V::PUSH_FLOAT::opcodeByte) return bytes[at];
    const uint8_t after = bytes[at + 2];
    if (after == V::INDEX::opcodeByte) {
        if (isIntOperand(next) && at + 5 < count && isIntOperand(bytes[at + 3]) && ops::isComparison(bytes[at + 4]) &&
            ops::isConditionalJump(bytes[at + 5])) {
            return ops::group::ElementCondition;
        }
        return ops::group::NamedIndex;
    }
    if (ops::isComparison(after)) {
        // A comparison without a jump, or of a float constant, is no shortcut.
        if (isIntOperand(next) && at + 3 < count && ops::isConditionalJump(bytes[at + 3])) {
            return ops::group::NamedCondition;
        }
        return bytes[at];
    }
    if (ops::isArithmetic(after) && at + 3 < count && ops::takesResult(bytes[at + 3])) {
        return ops::group::NamedOperationInto;
    }
    return ops::group::NamedOperation;  // ADD ... SSHR
}

// The parameter list of plain locals at the start of the code, if any.
Code::ParameterList parameterListOf(const Code& code) {
    const uint8_t* bytes = code.runBytes.data();
    const int n = code.count();
    unsigned locals = 0;
    for (int at = 0; at + 1 < n && bytes[at] == V::PUSH_NULL::opcodeByte && bytes[at + 1] == V::LOCAL::opcodeByte;) {
        ++locals;
        at += 2;
        if (at < n && bytes[at] == V::LIST::opcodeByte) ++at;
    }
    Code::ParameterList list;
    if (locals == 0) return list;
    const int after = ops::localParameterList(code, 0, locals, &list.leavesList);
    if (after < 0) return Code::ParameterList();
    list.count = int(locals);
    list.after = after;
    return list;
}

// Where e that starts at `from` ends (the instruction after it), e made of
// names other than `local` (when given), their members, their elements at
// a name other than `local` or an int constant, number constants and
// arithmetic operators (ops::declaredNumber), with its operator count; -1
// where there is no such e.
int numberExpressionEnd(const uint8_t* bytes, ops::OpCode* const* items, int count, int from,
                        const variable::string* local, int& operators) {
    int depth = 0;
    operators = 0;
    for (int k = from; k < count; ++k) {
        const uint8_t byte = bytes[k];
        if (byte == V::VARIABLE::opcodeByte) {
            if (local && static_cast<ops::Name*>(items[k])->name().equals(*local)) return -1;
            if (k + 1 < count && bytes[k + 1] == V::MEMBER::opcodeByte) {
                ++k;
            } else if (k + 2 < count && bytes[k + 2] == V::INDEX::opcodeByte) {
                if (bytes[k + 1] == V::VARIABLE::opcodeByte) {
                    if (local && static_cast<ops::Name*>(items[k + 1])->name().equals(*local)) return -1;
                } else if (bytes[k + 1] != V::PUSH_INT::opcodeByte) {
                    return -1;
                }
                k += 2;
            }
            if (++depth > ops::maxDeclaredDepth) return -1;
        } else if (byte == V::PUSH_INT::opcodeByte || byte == V::PUSH_FLOAT::opcodeByte) {
            if (++depth > ops::maxDeclaredDepth) return -1;
        } else if (ops::isArithmetic(byte)) {
            if (depth < 2) return -1;
            --depth;
            ++operators;
        } else {
            return depth == 1 ? k : -1;
        }
    }
    return -1;
}

// Whether "PUSH_NULL; LOCAL x" at `at` starts "local x = e;" with e as
// numberExpressionEnd takes it, x not among its names.
bool declaresNumber(const uint8_t* bytes, ops::OpCode* const* items, int count, int at) {
    if (at + 2 >= count || bytes[at + 1] != V::LOCAL::opcodeByte) return false;
    int operators;
    const int end =
        numberExpressionEnd(bytes, items, count, at + 2, &static_cast<ops::Name*>(items[at + 1])->name(), operators);
    return end >= 0 && bytes[end] == V::SUBSTITUTION::opcodeByte && end + 1 < count &&
           bytes[end + 1] == V::POP::opcodeByte;
}

// Whether the name at `at` starts "name e next; POP" with e as
// numberExpressionEnd takes it (the name may be among its names) and at
// least two operators, next taking a result at once (ops::numberInto).
// With one operator the name's own groups take it as well.
bool putsNumberInto(const uint8_t* bytes, ops::OpCode* const* items, int count, int at) {
    int operators;
    const int end = numberExpressionEnd(bytes, items, count, at + 1, nullptr, operators);
    return end >= 0 && operators >= 2 && ops::takesResult(bytes[end]) && end + 1 < count &&
           bytes[end + 1] == V::POP::opcodeByte;
}

// Whether the plain name at `at` starts "f x CALL" or "f x y op CALL" (x's
// own group NamedOperation with an arithmetic operator), the CALL not
// followed by a RETURN (ops::group::NamedCall).
bool takesOneArgumentCall(const uint8_t* bytes, const uint8_t* form, int count, int at) {
    if (bytes[at + 1] != V::VARIABLE::opcodeByte) return false;
    int call = -1;
    if (form[at + 1] == V::VARIABLE::opcodeByte) {
        call = at + 2;
    } else if (form[at + 1] == ops::group::NamedOperation && ops::isArithmetic(bytes[at + 3])) {
        call = at + 4;
    }
    return call > 0 && call + 1 < count && bytes[call] == V::CALL::opcodeByte &&
           bytes[call + 1] != V::RETURN::opcodeByte;
}

// The steps of e from `at` (the instruction that ends it goes to `end`):
// e as numberExpressionEnd takes it, its names found among `names` (slots);
// false where e holds anything else (a member, an element, a name that is
// no slot).
bool numberExpression(const Code& code, int at, const std::vector<const variable::string*>& names,
                      std::vector<Code::NumberStep>& steps, int& end) {
    using Kind = Code::NumberStep::Kind;
    const uint8_t* bytes = code.runBytes.data();
    int operators;
    end = numberExpressionEnd(bytes, code.items.data(), code.count(), at, nullptr, operators);
    if (end < 0) return false;
    for (; at < end; ++at) {
        const uint8_t byte = bytes[at];
        if (byte == V::VARIABLE::opcodeByte) {
            const variable::string& name = static_cast<ops::Name*>(code.items[at])->name();
            const auto found = std::find_if(names.begin(), names.end(),
                                            [&](const variable::string* known) { return known->equals(name); });
            if (found == names.end()) return false;
            steps.push_back({Kind::Local, 0, int(found - names.begin())});
        } else if (byte == V::PUSH_INT::opcodeByte || byte == V::PUSH_FLOAT::opcodeByte) {
            steps.push_back({Kind::Constant, 0, at});
        } else if (ops::isArithmetic(byte)) {
            steps.push_back({Kind::Operator, byte, 0});
        } else {
            return false;
        }
    }
    return true;
}

// The code's steps as a body that works on numbers alone (see
// Code::numberBody), or none.
std::vector<Code::NumberStep> numberBodyOf(const Code& code, const Code::ParameterList& list) {
    using Kind = Code::NumberStep::Kind;
    std::vector<Code::NumberStep> steps;
    if (list.count < 1 || list.leavesList) return steps;
    std::vector<const variable::string*> names;
    const variable::string& destructor = destructorName();
    // A name may be given once; a second declaration would be a redeclaration.
    const auto add = [&](const variable::string& name) {
        if (name == destructor || names.size() >= size_t(Code::numberSlots)) return false;
        for (const variable::string* known : names) {
            if (known->equals(name)) return false;
        }
        names.push_back(&name);
        return true;
    };
    for (int i = 0, at = 1; i < list.count; ++i, at += i == 1 ? 2 : 3) {
        if (!add(static_cast<ops::Name*>(code.items[at])->name())) return {};
    }
    const uint8_t* bytes = code.runBytes.data();
    const int n = code.count();
    int at = list.after;
    // "local x = e;": PUSH_NULL; LOCAL x; e; SUBSTITUTION; POP.
    while (at + 2 < n && bytes[at] == V::PUSH_NULL::opcodeByte && bytes[at + 1] == V::LOCAL::opcodeByte) {
        int end;
        if (!numberExpression(code, at + 2, names, steps, end) || bytes[end] != V::SUBSTITUTION::opcodeByte ||
            end + 1 >= n || bytes[end + 1] != V::POP::opcodeByte ||
            !add(static_cast<ops::Name*>(code.items[at + 1])->name())) {
            return {};
        }
        steps.push_back({Kind::Declare, 0, int(names.size()) - 1});
        at = end + 2;
    }
    // "return e;" as the last instruction, e's value a result of its own.
    int end;
    if (!numberExpression(code, at, names, steps, end) || end != n - 1 || bytes[end] != V::RETURN::opcodeByte ||
        steps.back().kind != Kind::Operator) {
        return {};
    }
    steps.push_back({Kind::Return, 0, 0});
    return steps;
}

}  // namespace

void Code::makeRunForm() {
    const int n = count();
    const uint8_t* bytes = runBytes.data();
    runForm_.assign(bytes, bytes + n);
    runFormStale_ = false;
    parameterList_ = parameterListOf(*this);
    numberBody_.clear();
    if (!runGroups) return;
    numberBody_ = numberBodyOf(*this, parameterList_);
    for (int at = 0; at < n; ++at) {
        if (bytes[at] == V::VARIABLE::opcodeByte) {
            runForm_[at] = groupAt(bytes, n, at);
            if (runForm_[at] == V::VARIABLE::opcodeByte && putsNumberInto(bytes, items.data(), n, at)) {
                runForm_[at] = ops::group::NamedNumberInto;
            }
        } else if (ops::isArithmetic(bytes[at]) && at + 1 < n && ops::takesResult(bytes[at + 1])) {
            runForm_[at] = ops::group::ArithmeticInto;
        } else if (bytes[at] == V::PUSH_NULL::opcodeByte && declaresNumber(bytes, items.data(), n, at)) {
            runForm_[at] = ops::group::DeclaredNumber;
        } else if (bytes[at] == V::INSTANCE::opcodeByte && at + 1 < n && bytes[at + 1] == V::DECLARATION::opcodeByte) {
            runForm_[at] = ops::group::ReferenceDeclaration;
        }
    }
    for (int at = 0; at + 3 < n; ++at) {
        if (runForm_[at] == V::VARIABLE::opcodeByte && takesOneArgumentCall(bytes, runForm_.data(), n, at)) {
            runForm_[at] = ops::group::NamedCall;
        }
    }
    for (int at = 0; at + 2 < n; ++at) {
        if (runForm_[at] != ops::group::NamedStep || bytes[at + 2] != V::JMP::opcodeByte) continue;
        const int t = static_cast<ops::Jump*>(items[at + 2])->operand();
        if (t >= 0 && t < n &&
            (runForm_[t] == ops::group::NamedCondition || runForm_[t] == ops::group::ElementCondition)) {
            runForm_[at] = ops::group::NamedStepLoop;
        }
    }
}

}  // namespace PSL
