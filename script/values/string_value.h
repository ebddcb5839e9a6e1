#pragma once
// The string value. Text operators read the right value's text; the count
// operators (- * / %) read its int. Comparisons go by bytes as signed
// numbers, so "10" < "9" and Shift-JIS text sorts before ASCII.

#include "script/values/base.h"

namespace PSL {

class variable::Variable::vString : public variable::Variable::vBase {
public:
    // The longest text a script may make: joining, repeating or reading past
    // it is refused with a runtime warning, checked before anything is
    // allocated, so that asking for a text larger than memory is a warning and
    // never an abort. Ordinary runs (the game, pslrun) allow far more than any
    // real text; a run bounded in its steps (the script-run fuzz target) sets
    // the small limit with its step budget, so that one step cannot spend
    // seconds and gigabytes on one string.
    static constexpr unsigned ordinaryMaxLength = 1u << 30;
    static constexpr unsigned boundedMaxLength = 1u << 16;
    static inline unsigned maxLength = ordinaryMaxLength;
    // The warning for a text of `length` bytes that would pass maxLength.
    static void reportTooLong(unsigned long long length);

    vString() = default;
    explicit vString(const variable::string& content) : text(content) {}

    int typeCode() const override { return int(TypeCode::String); }
    vBase* clone() const override { return new vString(text); }
    vBase* substitute(Cell* right) override;
    void addAssign(Cell* right) override;
    void subAssign(Cell* right) override;
    void mulAssign(Cell* right) override;
    void divAssign(Cell* right) override;
    void modAssign(Cell* right) override;
    PSL_COMPARISONS(PSL_OVERRIDE_COMPARISON)
    void negate() override;
    bool toBool() override { return text.length() != 0; }
    int toInt() override;
    double toDouble() override;
    variable::string& toString(variable::string& out) override;
    int length() override { return 1; }

    variable::string text;

private:
    static variable::string textOf(Cell* right);
    void keepBytes(unsigned from, unsigned count);
};

// The int a script text stands for: blanks and tabs skipped, one optional
// '-', decimal digits accumulated modulo 2^32; '+' is not accepted.
int textToInt(const char* bytes, unsigned length);

}  // namespace PSL
