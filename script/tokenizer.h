#pragma once
// The script tokenizer and its small preprocessor: #include of further
// source files, parameterless text macros (#define, #undef) and conditional
// sections (#ifdef, #ifndef, #else, #endif). Included files and macro
// expansions are read by a nested tokenizer that the outer one owns; the
// parser only talks to the outermost one, which hands the nested tokens
// through. There are no keywords here: `if`, `while` and the others are
// identifiers that the parser recognises by their text.

#include <cstdint>

#include "script/values/member_table.h"
#include "script/values/string.h"

namespace PSL {

class Tokenizer {
public:
    // Token kinds. Every other token is a single character whose kind is its
    // own code ('(' is 40, the backquote 96, a lone '|' 124 and so on).
    enum Kind : int {
        End = 0,
        Identifier = 1,
        Decimal = 2,
        Hexadecimal = 3,
        Float = 4,
        String = 5,
        ColonAssign = 6,  // :=
        Increment = 7,    // ++
        Decrement = 8,    // --
        Equal = 9,        // ==
        NotEqual = 10,    // !=
        LessEqual = 11,   // <=
        GreaterEqual = 12,
        AddAssign = 13,
        SubAssign = 14,
        MulAssign = 15,
        DivAssign = 16,
        ModAssign = 17,
        AndAssign = 18,
        OrAssign = 19,
        XorAssign = 20,
        ShiftLeft = 21,
        ShiftRight = 22,
        ShlAssign = 23,
        ShrAssign = 24,
        LogicalAnd = 25,
        LogicalOr = 26,
    };

    // Includes and macro expansions nest at most this deep; a macro that names
    // itself or a file that includes itself stops here with a message.
    static constexpr int maxNesting = 64;
    // Macro expansion is bounded in total too: a macro naming another one
    // twice, sixty levels deep, would otherwise expand for ever. Each scan in
    // macro text (a token, a comment, an expansion to nothing) spends as much
    // as the tokenizers its token passes through on the way out; past the
    // budget every expansion ends at once, one message is printed and the
    // compile fails. Tools that compile text by the million (the fuzz
    // targets) lower it to keep each compile short.
    static inline unsigned expansionBudget = 1000000;
    // Includes are bounded in total the same way: a file that includes itself
    // twice would otherwise open files for ever. Past this many included files
    // in one read every tokenizer ends, one message is printed and the compile
    // fails.
    static inline unsigned includeBudget = 10000;

    // Reads `text`, naming it `name` in messages. With a null table the
    // tokenizer makes its own macro table.
    Tokenizer(const variable::string& text, const variable::string& name, int firstLine, MemberTable* defines);
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // A tokenizer over a whole loose file (never from the archives), read the
    // way the scripts' home platform reads text files: CR LF as LF, and a
    // Ctrl+Z byte ends the text. Null when the file cannot be opened.
    static Tokenizer* open(const char* path, MemberTable* defines);

    // The pushed-back token when there is one (an end stays pushed back),
    // else a new one.
    int get();
    int scan();

    // These follow the nested chain to the innermost tokenizer.
    int line() const;
    int tokenLine() const;  // line when the latest scan began
    int column() const;     // read position minus the latest line break
    const Tokenizer& innermost() const;
    // True once macro expansion went past its budget in this compile.
    bool expansionTooLarge() const { return root_->expansionTooLarge_; }

    const variable::string& name() const { return name_; }

    // The parser peeks by storing a kind here and consumes by resetting it.
    int pushback = -1;
    // Values of the latest token scanned.
    int32_t intValue = 0;
    double doubleValue = 0;
    variable::string stringValue;

private:
    static constexpr int again = -1;  // a directive or comment was read; scan on

    int scanOnce();
    int scanNested();
    int takeNested(int kind);
    unsigned char byteAt(unsigned position) const { return position < size_ ? data_[position] : 0; }
    unsigned char current() const { return byteAt(pos_); }
    bool atEnd() const { return pos_ >= size_; }
    bool skipWhiteSpace();  // false at the end of the text
    void skipBlanks();
    void skipRestOfLine();
    bool readName();  // an identifier into stringValue; false when none starts here
    int operatorToken(unsigned char first);
    bool skipBlockComment();
    void readString(unsigned char quote);
    int readNumber();
    int identifierOrMacro();
    int expandMacro();
    int directive();
    int includeDirective();
    void defineDirective();
    void undefDirective();
    void conditionalDirective(bool wantDefined, const char* directiveName);
    void elseDirective();
    void endifDirective();
    bool isDefined(const variable::string& key) const;
    Tokenizer* openInclude(const variable::string& includeName) const;
    bool nestingAllowed(const char* what, const variable::string& subject) const;
    void adopt(Tokenizer* nested, bool macro);
    bool spendExpansionWork();
    bool spendInclude();

    variable::string name_;
    int line_;
    int tokenLine_;
    variable::string text_;
    const unsigned char* data_ = nullptr;
    unsigned size_ = 0;
    unsigned pos_ = 0;
    unsigned lineStart_ = 0;
    Tokenizer* nested_ = nullptr;
    MemberTable* defines_;
    bool ownsDefines_ = false;
    int ifDepth_ = 0;
    int skipLevel_ = 0;
    int depth_ = 0;           // how many tokenizers enclose this one
    Tokenizer* root_ = this;  // the outermost one, which keeps the budget
    bool inMacro_ = false;    // macro text, or a file included from it
    unsigned expansionWork_ = 0;
    unsigned includeCount_ = 0;
    bool expansionTooLarge_ = false;
};

}  // namespace PSL
