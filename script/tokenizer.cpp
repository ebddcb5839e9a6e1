/*
 * Turns script text into tokens, carrying out directives and expanding macros on the way. get()
 * hands out a pushed-back kind or calls scan(), which repeats scanOnce() until a step yields the
 * end or a token outside a skipped section. An include or a macro use hangs a nested tokenizer on
 * the current one, and tokens are drawn from it, their values copied outward, until it ends. The
 * chain shares one macro table and the limits counted in the root, while position, line and
 * conditional state belong to each tokenizer. The value fields are overwritten as scanning goes
 * on, so a caller must use them before asking for the next token.
 */
#include "script/tokenizer.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <sys/stat.h>

#include "platform/file.h"
#include "script/values/base.h"

namespace PSL {

namespace {

// The ASCII ranges are written out, so the answer does not follow the locale as isalpha's can.
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Bytes 0x80 to 0xFF belong to names, so Shift-JIS names read as one word.
bool startsName(unsigned char c) { return isLetter(c) || c == '_' || c >= 0x80; }
bool continuesName(unsigned char c) { return startsName(c) || isDigit(c); }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

// Gives 0 to 15, or -1 for a byte that is no hex digit, which is what ends the digit loop in
// readNumber.
int hexDigit(unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Number literals read the same whatever locale the program runs in.
double parseDouble(const char* start, const char** end) {
    // Made on the first call and kept for later ones. In the "C" locale the decimal point is '.',
    // so "1.5" is not cut at "1" where the user's locale writes a comma.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* stop = nullptr;
    double value = strtod_l(start, &stop, cLocale);
    *end = stop;
    return value;
}

// Takes a pointer and a length, so a slice of the source text can be passed without a terminator.
variable::string fromBytes(const char* bytes, std::size_t n) {
    variable::string text;
    if (n == 0) return text;
    text.reserve(unsigned(n));
    std::memcpy(text.writable(), bytes, n);
    text.setLength(unsigned(n));
    return text;
}

// Scripts were written for a platform whose text-mode reads turn CR LF into
// LF and stop at a Ctrl+Z byte; included files are read the same way here.
std::string textModeBytes(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\x1A') break;
        // Only the CR directly before an LF is dropped: CR CR LF becomes CR LF, and a lone CR
        // stays and later counts as a line break of its own.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text.push_back(c);
    }
    return text;
}

}  // namespace

// The name appears in messages and also gives openInclude the folder to look in. With no table
// passed in, the tokenizer makes one and owns it; otherwise the table belongs to the caller and
// definitions made here outlive this tokenizer.
Tokenizer::Tokenizer(const variable::string& text, const variable::string& name, int firstLine, MemberTable* defines)
    : name_(name), line_(firstLine), tokenLine_(firstLine), text_(text), defines_(defines) {
    // data_ points into this object's own text_, not into the argument, so text_ must not change
    // while the tokenizer lives.
    data_ = reinterpret_cast<const unsigned char*>(text_.c_str());
    size_ = text_.length();
    if (!defines_) {
        defines_ = new MemberTable;
        ownsDefines_ = true;
    }
}

Tokenizer::~Tokenizer() {
    delete nested_;
    // Nested tokenizers are handed their parent's table and so never delete it.
    if (ownsDefines_) delete defines_;
}

// Returns null when the path can't be opened, is not a regular file or fails while being read. An
// empty file is no failure: it gives a tokenizer whose first token is End. The caller owns the
// result; for an include that is the tokenizer that adopts it.
Tokenizer* Tokenizer::open(const char* path, MemberTable* defines) {
    FILE* file = platform::OpenStdio(path, "rb");
    if (!file) return nullptr;
    // Only a regular file has a text: a folder or a device opens as well, but
    // reading it fails, blocks or never ends, and a folder may even report a
    // huge length. The text is read to its end rather than sized by seeking.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    std::string raw;
    char chunk[65536];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) {
        raw.append(chunk, got);
        if (raw.size() >= 0x7fffffffu) break;  // the script string's limit
    }
    // fread returns 0 both at the end and on an error, so the two are told apart here, before
    // fclose makes the stream unusable.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return nullptr;
    std::string text = textModeBytes(raw);
    return new Tokenizer(fromBytes(text.data(), text.size()), variable::string(path), 1, defines);
}

// A positive pushback is handed out once and then cleared to -1, while 0 is left in place, so End
// is returned on each later call too. Only the kind is pushed back: the value fields are not
// restored and hold whatever was read last.
int Tokenizer::get() {
    if (pushback > 0) {
        int kind = pushback;
        pushback = -1;
        return kind;
    }
    if (pushback == 0) return End;
    return scan();
}

// One token. Directives and comments make scanOnce answer `again`; tokens of
// a section being skipped are dropped here, so comments, strings and macros
// inside it are still read (and still warn).
int Tokenizer::scan() {
    for (;;) {
        int kind = scanOnce();
        if (kind == again) continue;
        // End gets through even while skipping, so a conditional that is never closed still
        // finishes with its text.
        if (kind == End || skipLevel_ == 0) return kind;
    }
}

int Tokenizer::scanNested() { return takeNested(nested_->scan()); }

// A token read from the nested tokenizer becomes ours; its end drops it.
int Tokenizer::takeNested(int kind) {
    // Answering `again` instead of End lets the outer tokenizer carry on just behind the include
    // or macro name.
    if (kind == End) {
        delete nested_;
        nested_ = nullptr;
        return again;
    }
    intValue = nested_->intValue;
    doubleValue = nested_->doubleValue;
    stringValue = nested_->stringValue;
    return kind;
}

int Tokenizer::scanOnce() {
    // Taken before white space is skipped, so this is the line on which the step began; line
    // breaks ahead of the token raise line_ but not this.
    tokenLine_ = line_;
    if (nested_) return scanNested();
    // Reached only by the innermost tokenizer, so a step is charged once, at that depth. Outside
    // macros nothing is charged, but the root's flag is still checked: once a limit is hit, each
    // level in turn answers End and the whole chain unwinds.
    if (inMacro_ ? !spendExpansionWork() : root_->expansionTooLarge_) return End;
    if (!skipWhiteSpace()) return End;
    unsigned char c = current();
    // Both comment forms are tested before operatorToken, which would otherwise read the '/' as a
    // division.
    if (c == '/' && byteAt(pos_ + 1) == '/') {
        while (!atEnd() && !isLineBreak(current())) ++pos_;
        return again;
    }
    if (c == '/' && byteAt(pos_ + 1) == '*') return skipBlockComment() ? again : End;
    if (c == '"' || c == '\'') {
        ++pos_;
        readString(c);
        return String;
    }
    if (c == '#') {
        ++pos_;
        return directive();
    }
    // A '.' starts a number only when a digit follows, so ".5" is one Float while the '.' in "a.b"
    // is left to operatorToken.
    if (c == '.' && isDigit(byteAt(pos_ + 1))) return readNumber();
    if (startsName(c)) return identifierOrMacro();
    if (isDigit(c)) return readNumber();
    int kind = operatorToken(c);
    if (kind != again) return kind;
    std::printf("warning %s %d: unknown token '%c'(%X)\n", name_.c_str(), line_, c, unsigned(c));
    // Stepping over the byte keeps the loop in scan() moving; without it the same byte would be
    // reported forever.
    ++pos_;
    return again;
}

bool Tokenizer::skipWhiteSpace() {
    while (!atEnd()) {
        unsigned char c = current();
        if (isBlank(c)) {
            ++pos_;
        } else if (c == '\n') {
            ++line_;
            // lineStart_ is the position of the break itself, not of the byte after it, so the
            // first byte after an LF is at column 1.
            lineStart_ = pos_++;
        } else if (c == '\r') {
            ++line_;
            lineStart_ = pos_++;
            if (current() == '\n') ++pos_;
        } else {
            return true;
        }
    }
    return false;
}

void Tokenizer::skipBlanks() {
    while (!atEnd() && isBlank(current())) ++pos_;
}

// Up to, not over, the line break, so that the next scan counts it.
void Tokenizer::skipRestOfLine() {
    while (!atEnd() && !isLineBreak(current())) ++pos_;
}

// Operators, always the longest one. Returns `again` for a byte that starts
// no token.
int Tokenizer::operatorToken(unsigned char first) {
    unsigned char second = byteAt(pos_ + 1);
    // Moves past the operator and passes its kind through. One-byte operators use the byte itself
    // as their kind.
    auto take = [this](int length, int kind) {
        pos_ += unsigned(length);
        return kind;
    };
    switch (first) {
    case '=':
        return second == '=' ? take(2, Equal) : take(1, '=');
    case '!':
        return second == '=' ? take(2, NotEqual) : take(1, '!');
    case '+':
        if (second == '+') return take(2, Increment);
        return second == '=' ? take(2, AddAssign) : take(1, '+');
    case '-':
        if (second == '-') return take(2, Decrement);
        return second == '=' ? take(2, SubAssign) : take(1, '-');
    case '*':
        return second == '=' ? take(2, MulAssign) : take(1, '*');
    case '/':
        return second == '=' ? take(2, DivAssign) : take(1, '/');
    case '%':
        return second == '=' ? take(2, ModAssign) : take(1, '%');
    case '&':
        if (second == '&') return take(2, LogicalAnd);
        return second == '=' ? take(2, AndAssign) : take(1, '&');
    case '|':
        if (second == '|') return take(2, LogicalOr);
        return second == '=' ? take(2, OrAssign) : take(1, '|');
    case '^':
        return second == '=' ? take(2, XorAssign) : take(1, '^');
    case '<':
        if (second == '=') return take(2, LessEqual);
        // A third byte is looked at only after "<<", so "<<=" becomes one ShlAssign rather than
        // ShiftLeft and '='. The '>' case works the same way.
        if (second == '<') return byteAt(pos_ + 2) == '=' ? take(3, ShlAssign) : take(2, ShiftLeft);
        return take(1, '<');
    case '>':
        if (second == '=') return take(2, GreaterEqual);
        if (second == '>') return byteAt(pos_ + 2) == '=' ? take(3, ShrAssign) : take(2, ShiftRight);
        return take(1, '>');
    case ':':
        return second == '=' ? take(2, ColonAssign) : take(1, ':');
    case '$':
    case ',':
    case ';':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '?':
    case '@':
    case '~':
    case '`':
    case '.':
        return take(1, first);
    default:
        return again;
    }
}

bool Tokenizer::skipBlockComment() {
    int startLine = line_;
    pos_ += 2;
    while (pos_ + 1 < size_) {
        unsigned char c = current();
        if (c == '*' && byteAt(pos_ + 1) == '/') {
            pos_ += 2;
            return true;
        }
        if (c == '\n') {
            ++line_;
            lineStart_ = pos_;
        } else if (c == '\r') {
            ++line_;
            lineStart_ = pos_;
            // Steps onto the LF of a CR LF pair, so the pair counts as one line; the common step
            // below then passes it.
            if (byteAt(pos_ + 1) == '\n') ++pos_;
        }
        ++pos_;
    }
    std::printf("error %s %d: comment not closed from %d\n", name_.c_str(), line_, startLine);
    // The rest of the text belongs to the open comment, so nothing after it is read as tokens.
    pos_ = size_;
    return false;
}

// The opening quote has been read. Bytes are gathered in runs that are
// flushed at each escape and at the closing quote; a literal cut off by the
// end of the text keeps only what was flushed before.
void Tokenizer::readString(unsigned char quote) {
    std::string value;
    unsigned runStart = pos_;
    while (!atEnd()) {
        unsigned char c = current();
        if (c == quote) {
            value.append(reinterpret_cast<const char*>(data_) + runStart, pos_ - runStart);
            ++pos_;
            stringValue = fromBytes(value.data(), value.size());
            return;
        }
        // Escapes work only between double quotes: '\n' in single quotes stays a backslash and an
        // n. An unknown escape such as "\q" also keeps both of its bytes, because it falls through
        // to the plain step and remains part of the run.
        if (quote == '"' && c == '\\') {
            unsigned char next = byteAt(pos_ + 1);
            char escaped = 0;
            if (next == 'n') escaped = '\n';
            if (next == 't') escaped = '\t';
            if (next == '"' || next == '\\') escaped = char(next);
            if (escaped) {
                value.append(reinterpret_cast<const char*>(data_) + runStart, pos_ - runStart);
                value.push_back(escaped);
                pos_ += 2;
                runStart = pos_;
                continue;
            }
        }
        ++pos_;
    }
    stringValue = fromBytes(value.data(), value.size());
}

// Sets intValue or doubleValue according to the kind returned. A sign is never part of the number,
// since '-' and '+' are read as operators.
int Tokenizer::readNumber() {
    unsigned start = pos_;
    auto asFloat = [this, start]() {
        const char* begin = reinterpret_cast<const char*>(data_) + start;
        const char* stop = begin;
        doubleValue = parseDouble(begin, &stop);
        // The end comes from strtod_l, not from the digit loop. For "3em" it stops after the 3, so
        // the result is Float 3 and "em" is read next as a name.
        pos_ = start + unsigned(stop - begin);
        if (pos_ == start) ++pos_;  // never stand still
        return int(Float);
    };
    if (current() == '.') return asFloat();
    if (current() == '0' && (byteAt(pos_ + 1) == 'x' || byteAt(pos_ + 1) == 'X')) {
        pos_ += 2;
        uint32_t value = 0;
        // Each digit shifts the value by four bits, so 0x1F gives 1, then 1 * 16 + 15 = 31. Beyond
        // eight digits the high ones fall out: 0x123456789 leaves 0x23456789. "0x" with no digits
        // gives 0.
        for (int digit; !atEnd() && (digit = hexDigit(current())) >= 0; ++pos_) value = (value << 4) | uint32_t(digit);
        intValue = int32_t(value);
        return Hexadecimal;
    }
    uint32_t value = 0;
    while (!atEnd() && isDigit(current())) value = value * 10 + uint32_t(current() - '0'), ++pos_;
    // The sum is unsigned and wraps at 32 bits, so 4294967295 becomes -1 and 4294967296 becomes 0.
    intValue = int32_t(value);
    if (atEnd()) return Decimal;
    unsigned char after = current();
    // The digits are read again from the start as a double, so "12.5" ends as Float 12.5, though
    // intValue has already been set to 12.
    if (after == '.' || after == 'e' || after == 'E') return asFloat();
    return Decimal;
}

// Leaves the name in stringValue, replacing what was there, so callers that need an earlier name
// copy it first. On failure neither the position nor stringValue changes.
bool Tokenizer::readName() {
    if (atEnd() || !startsName(current())) return false;
    unsigned start = pos_;
    while (!atEnd() && continuesName(current())) ++pos_;
    stringValue = fromBytes(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    return true;
}

// Identifiers and conditionals both ask here. An empty table answers without a lookup.
bool Tokenizer::isDefined(const variable::string& key) const {
    return defines_->entries() != 0 && defines_->find(key) >= 0;
}

int Tokenizer::identifierOrMacro() {
    readName();
    if (isDefined(stringValue)) return expandMacro();
    return Identifier;
}

// Includes and macros count towards the same depth. The check comes before the nested tokenizer is
// made, which would sit at depth_ + 1.
bool Tokenizer::nestingAllowed(const char* what, const variable::string& subject) const {
    if (depth_ + 1 < maxNesting) return true;
    std::printf("tokenizer %s %d: %s %s nested more than %d deep\n", name_.c_str(), line_, what, subject.c_str(),
                maxNesting);
    return false;
}

// The macro's text is read by a nested tokenizer named after it, so that
// messages from inside it say where it was used. Macros inside macros expand
// again; an empty macro expands to nothing.
int Tokenizer::expandMacro() {
    variable::string macroName = stringValue;
    // A name refused for depth comes back as a plain Identifier, so "#define A A" stops recursing
    // here at the latest.
    if (!nestingAllowed("define", macroName)) return Identifier;
    Cell* cell = defines_->slot(unsigned(defines_->find(macroName)))->value.cell();
    variable::string text;
    cell->value->toString(text);
    variable::string nestedName = name_.concat(variable::string(" define:")).concat(macroName);
    // The use's line number is the nested text's first line, and the shared table lets names
    // inside the text expand in turn.
    adopt(new Tokenizer(text, nestedName, line_, defines_), true);
    return takeNested(nested_->get());
}

// Takes ownership of the nested tokenizer. It must run before the first token is read from it,
// because the depth, the root and the macro flag steer the limits. The flag is inherited, so a
// file included from within a macro is charged as macro work too.
void Tokenizer::adopt(Tokenizer* nested, bool macro) {
    nested->depth_ = depth_ + 1;
    nested->root_ = root_;
    nested->inMacro_ = inMacro_ || macro;
    nested_ = nested;
}

bool Tokenizer::spendExpansionWork() {
    Tokenizer& root = *root_;
    if (root.expansionTooLarge_) return false;
    // A step costs its depth, as a token found there is handed up through that many levels: three
    // steps at depth 4 cost 12. The sum is kept in the root, so many small expansions add up just
    // as one large one does.
    root.expansionWork_ += unsigned(depth_);
    if (root.expansionWork_ <= expansionBudget) return true;
    root.expansionTooLarge_ = true;
    std::printf("tokenizer %s %d: macro expansion too large\n", name_.c_str(), line_);
    return false;
}

// The depth limit alone would not hold back a file that includes itself twice, since the number of
// files doubles with each level; this count covers the whole chain. It shares its flag with the
// macro budget, so going over either one ends all reading.
bool Tokenizer::spendInclude() {
    Tokenizer& root = *root_;
    if (root.expansionTooLarge_) return false;
    if (++root.includeCount_ <= includeBudget) return true;
    root.expansionTooLarge_ = true;
    std::printf("tokenizer %s %d: include expansion too large\n", name_.c_str(), line_);
    return false;
}

// After '#'. Recognised anywhere outside comments and strings.
int Tokenizer::directive() {
    skipBlanks();
    if (atEnd()) return End;
    if (!readName()) {
        // "#!" passes without a warning, so a first line such as "#!/bin/sh" is simply skipped.
        if (current() != '!') std::printf("warning %s %d: tokenizer directive syntax error\n", name_.c_str(), line_);
        skipRestOfLine();
        return again;
    }
    // Copied because the directive handlers call readName, which overwrites stringValue.
    variable::string directiveName = stringValue;
    skipBlanks();
    if (atEnd()) return End;
    if (directiveName == "include") return includeDirective();
    // Remembered so that the test after the handlers can tell a directive that starts skipping
    // from one met inside a skipped section.
    int skipBefore = skipLevel_;
    if (directiveName == "define") {
        defineDirective();
    } else if (directiveName == "undef") {
        undefDirective();
    } else if (directiveName == "ifdef") {
        conditionalDirective(true, "ifdef");
    } else if (directiveName == "ifndef") {
        conditionalDirective(false, "ifndef");
    } else if (directiveName == "else") {
        elseDirective();
    } else if (directiveName == "endif") {
        endifDirective();
    } else {
        std::printf("tokenizer %s %d: unknown tokenizer directive #%s\n", name_.c_str(), line_, directiveName.c_str());
    }
    // A directive that starts skipping leaves the rest of its line to the
    // skipped section; the others pass over it.
    if (skipBefore != 0 || skipLevel_ == 0) skipRestOfLine();
    return again;
}

int Tokenizer::includeDirective() {
    unsigned char open = current();
    if (open != '<' && open != '"') return again;
    unsigned start = ++pos_;
    while (!atEnd() && current() != '>' && current() != '"' && !isLineBreak(current())) ++pos_;
    if (atEnd()) return End;
    variable::string includeName = fromBytes(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    // A line break that ends an unclosed name stays to be counted.
    if (!isLineBreak(current())) ++pos_;
    // The name has been passed by now, but in a skipped section the file is neither opened nor
    // counted.
    if (skipLevel_ != 0) return again;
    if (!nestingAllowed("include", includeName)) return again;
    if (!spendInclude()) return End;
    Tokenizer* included = openInclude(includeName);
    if (!included) {
        std::printf("tokenizer %s %d: can't open include file <%s>\n", name_.c_str(), line_, includeName.c_str());
        return again;
    }
    // The nested tokenizer is read from the next step on; whatever follows the name on this line
    // waits until the included file ends.
    adopt(included, false);
    return again;
}

// The name as written first, then beside the including file: after the last
// '\' of this tokenizer's name, or else after its last '/'.
Tokenizer* Tokenizer::openInclude(const variable::string& includeName) const {
    if (includeName.absent()) return nullptr;
    if (Tokenizer* found = open(includeName.c_str(), defines_)) return found;
    std::string from(name_.c_str(), name_.length());
    std::size_t separator = from.rfind('\\');
    if (separator == std::string::npos || separator == 0) separator = from.rfind('/');
    if (separator == std::string::npos || separator == 0) return nullptr;
    std::string beside = from.substr(0, separator + 1) + includeName.c_str();
    return open(beside.c_str(), defines_);
}

void Tokenizer::defineDirective() {
    if (!readName()) {
        std::printf("warning %s %d: define syntax error\n", name_.c_str(), line_);
        return;
    }
    variable::string macroName = stringValue;
    skipBlanks();
    if (atEnd() || skipLevel_ != 0) return;
    unsigned start = pos_;
    skipRestOfLine();
    // The rest of the line is stored unread. "#define W 320 // width" keeps the comment in the
    // text, and it is dropped when W is expanded. There are no parameters: "#define F(x)" defines
    // F as "(x)".
    variable::string text = fromBytes(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    defines_->set(macroName, variable(text));
}

void Tokenizer::undefDirective() {
    if (!readName()) {
        std::printf("warning %s %d: undef syntax error\n", name_.c_str(), line_);
        return;
    }
    if (skipLevel_ == 0) defines_->erase(stringValue);
}

// ifDepth_ counts conditionals inside skipped sections too, so that each #endif matches its own
// opening. skipLevel_ is the depth of the conditional that started the skipping, or 0 when tokens
// are let through.
void Tokenizer::conditionalDirective(bool wantDefined, const char* directiveName) {
    if (!readName()) {
        std::printf("warning %s %d: %s syntax error\n", name_.c_str(), line_, directiveName);
        return;
    }
    ++ifDepth_;
    if (skipLevel_ == 0 && isDefined(stringValue) != wantDefined) skipLevel_ = ifDepth_;
}

void Tokenizer::elseDirective() {
    if (skipLevel_ == 0) {
        // With no conditional open ifDepth_ is 0, so a stray #else changes nothing.
        skipLevel_ = ifDepth_;
    } else if (skipLevel_ == ifDepth_) {
        skipLevel_ = 0;
    }
}

void Tokenizer::endifDirective() {
    if (ifDepth_ == 0) {
        std::printf("warning %s %d: endif syntax error\n", name_.c_str(), line_);
        return;
    }
    // Compared before ifDepth_ is lowered, while it still stands for the conditional being closed.
    if (skipLevel_ == ifDepth_) skipLevel_ = 0;
    --ifDepth_;
}

// Positions are reported from the deepest tokenizer, so during an include they refer to the
// included file. A nested tokenizer stays in place after its last token until the next read finds
// its end.
const Tokenizer& Tokenizer::innermost() const {
    const Tokenizer* tokenizer = this;
    while (tokenizer->nested_) tokenizer = tokenizer->nested_;
    return *tokenizer;
}

int Tokenizer::line() const { return innermost().line_; }
int Tokenizer::tokenLine() const { return innermost().tokenLine_; }
int Tokenizer::column() const {
    const Tokenizer& inner = innermost();
    return int(inner.pos_ - inner.lineStart_);
}

}  // namespace PSL
