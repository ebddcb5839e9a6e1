#include "engine/text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/font.h"
#include "engine/game_services.h"
#include "engine/text_style.h"
#include "platform/draw.h"

TextRendererState& textRendererState() {
    static TextRendererState state;
    return state;
}

void clearTextCache() { textRendererState().cache.clear(); }

namespace {

class KitGlyphCanvas : public GlyphCanvas {
public:
    void getTint(int* r, int* g, int* b) override { platform::GetDrawTint(r, g, b); }
    void setTint(int r, int g, int b) override { platform::SetDrawTint(r, g, b); }
    void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) override {
        glyph.drawRotaF(x, y, scale, 0.0f, false);
    }
    void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) override {
        platform::DrawGraphStretchedF(x1, y1, x2, y2, glyph.getHandle(), 1);
    }
};

KitGlyphCanvas kitCanvas;
GlyphCanvas* currentCanvas = &kitCanvas;

// The 41 characters that may not begin a line.
const char* const lineStartForbidden[] = {
    "）", "｝", "」", "］", "】", "』", "ー", "ァ", "ィ", "ゥ", "ェ", "ォ", "ヵ", "ヶ",
    "ッ", "ャ", "ュ", "ョ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "の",
    "は", "－", "＝", "～", "・", "、", "。", "％", "＆", "！", "？", "＋", "：",
};
// Brackets that may not end a line.
const char* const openingBrackets[] = {"（", "｛", "「", "［", "【", "『"};

template <size_t N>
bool isOneOf(const char* text, int length, const char* const (&list)[N]) {
    if (length != 2) return false;
    for (const char* entry : list)
        if (text[0] == entry[0] && text[1] == entry[1] && entry[2] == '\0') return true;
    return false;
}

// Where a line goes relative to x.
enum class Align { Left, Centre, Right };
// What a line wider than the width does: shrink to fit, wrap, or nothing.
enum class Layout { Shrink, Wrap, Free };

Align alignFromCode(int align) { return align == 1 ? Align::Centre : align == 2 ? Align::Right : Align::Left; }
Layout layoutFromCode(int mode) { return mode == 0 ? Layout::Shrink : mode == 1 ? Layout::Wrap : Layout::Free; }

// Everything one drawText call was asked for.
struct TextRequest {
    float x = 0, y = 0;
    Align align = Align::Left;
    Layout layout = Layout::Shrink;
    int maxChars = -1;     // glyphs to draw; negative for all
    bool measure = false;  // lay out only, draw nothing
    float width = -1.0f;   // the limit in pixels; not above 0 for none
    bool half = false;     // half scale (ruby readings)
};

// A ruby reading's glyphs stand at least this far apart; a base too narrow
// for that centres its reading instead, shifted left a little.
constexpr float rubyMinimumStep = 12.0f;
constexpr float rubyShiftLeft = 8.0f;
// A full-width glyph after a half-width one leaves this gap (at scale 1).
constexpr float halfToFullGap = 11.0f;
// A half-width glyph advances half its width plus this padding.
constexpr int halfWidthPadding = 4;
// Game variable that corrupts the text above 1; the corruption changes every
// so many frames.
constexpr int corruptionVar = 10;
constexpr int corruptionFrames = 30;

// A piece of the laid-out text in wrap mode: a glyph, a command or a break.
// Glyphs and commands point into the source text, so that a wrap can resume
// the walk exactly where the first token moved to the new line began.
struct Token {
    enum Kind { Glyph, Command, LineBreak, ShortBreak };
    Kind kind;
    int pos;
    int length;
};

// One drawText call: the working values and the walk over the text.
class TextWalk {
public:
    TextWalk(const Zorel::String& text, const TextStyle& style, const BitmapFont& font, const TextRequest& request)
        : text(text),
          bytes(text.c_str()),
          length(static_cast<int>(text.size())),
          style(style),
          font(font),
          request(request) {}

    int run();

private:
    int measureUnwrapped() const;
    bool startsHalfWidth() const;
    void walk();
    void lineBreak(int next);
    void shortBreak();
    void newLine(Token::Kind kind);
    int command(int at);
    void performCommand(const Zorel::String& name, const Zorel::String& arguments);
    void ruby(int at);
    int skipParenthesis(int at) const;
    int find(int from, char ch) const;
    void glyph(int at, int size);
    void drawGlyph(int number);
    int wrap(int at);
    bool isDoubleByteToken(const Token& token) const { return token.kind == Token::Glyph && token.length == 2; }
    bool isCommandToken(const Token& token) const { return token.kind == Token::Command; }
    bool isForbiddenAtLineStart(int pos, int size) const;
    void drawJoinedTokens();
    void setTint(const Zorel::Color& colour);

    const Zorel::String& text;
    const char* bytes;
    int length;
    const TextStyle& style;
    const BitmapFont& font;
    TextRequest request;

    float scale = 1.0f;       // the style's size over the font's
    float shrink = 1.0f;      // horizontal squeeze of a shrinking line
    float halfOffset = 0.0f;  // half a glyph: where the first full-width glyph's centre sits
    float cellSize = 0.0f;    // glyph cell size at the style's size
    float lineStep = 0.0f;    // line height before scaling
    float x = 0.0f, y = 0.0f;
    float lineStartX = 0.0f;
    bool startsHalf = false;
    int column = 0;
    bool prevHalf = false;
    int lastHalfStep = 0;
    int lineCount = 1;
    int glyphCount = 0;
    int drawnCount = 0;
    std::vector<int> lineEnds;
    std::vector<Token> tokens;
    size_t lineFirstToken = 0;  // the first token of the current line
};

bool shrinking(const TextRequest& request) { return request.width > 0 && request.layout == Layout::Shrink; }

int TextWalk::measureUnwrapped() const {
    TextRequest measuring;
    measuring.maxChars = request.maxChars;
    measuring.measure = true;
    return TextWalk(text, style, font, measuring).run();
}

int TextWalk::run() {
    int savedR = 255, savedG = 255, savedB = 255;
    if (!request.measure) currentCanvas->getTint(&savedR, &savedG, &savedB);
    scale = static_cast<float>(style.size) / static_cast<float>(font.fontSize);
    cellSize = static_cast<float>(font.cellSize) * scale;
    if (shrinking(request)) {
        const int natural = measureUnwrapped();
        if (static_cast<float>(natural) > request.width) shrink = request.width / static_cast<float>(natural);
    }
    if (request.half) scale *= 0.5f;
    halfOffset = static_cast<float>(font.fontSize / 2) * scale * shrink;
    if (!request.measure) setTint(style.colour);

    x = request.x;
    startsHalf = startsHalfWidth();
    if (!startsHalf) x += halfOffset;
    y = request.y + static_cast<float>(font.fontSize / 2) * scale;
    if (request.align != Align::Left) {
        float lineWidth = static_cast<float>(measureUnwrapped());
        if (request.width > 0) lineWidth = std::min(request.width, lineWidth);
        x -= request.align == Align::Centre ? lineWidth * 0.5f : lineWidth;
    }
    lineStartX = x;
    lineStep = static_cast<float>(style.lineHeight != -1 ? style.lineHeight : font.lineHeight);

    walk();

    if (!request.measure) currentCanvas->setTint(savedR, savedG, savedB);
    lineEnds.push_back(static_cast<int>(x));
    if (request.layout == Layout::Wrap && !request.measure) drawJoinedTokens();
    if (request.measure && request.width > 0) return lineCount;
    const int widest = *std::max_element(lineEnds.begin(), lineEnds.end());
    return static_cast<int>(static_cast<float>(widest) - lineStartX);
}

// A text that starts with a command starts at the byte after its "]".
bool TextWalk::startsHalfWidth() const {
    int first = 0;
    if (length > 0 && bytes[0] == '@') {
        const int close = find(0, ']');
        if (close == length) {
            Zorel::String("文字制御コードエラー").logError();
            return false;
        }
        first = close + 1;
    }
    if (first >= length) return false;
    const unsigned char byte = static_cast<unsigned char>(bytes[first]);
    return byte >= 0x20 && byte <= 0x7F && byte != '@';
}

void TextWalk::walk() {
    int i = 0;
    while (i < length) {
        const char c = bytes[i];
        if (c == '\n') {
            lineBreak(i + 1);
            i += 1;
        } else if (c == '\\' && i + 1 < length && bytes[i + 1] == 'n') {
            lineBreak(i + 2);
            i += 2;
        } else if (c == ';') {
            shortBreak();
            i += 1;
        } else if (c == '/' && request.maxChars >= 0) {
            i += 1;
        } else if (c == '@') {
            i = command(i);
        } else if (c == '[') {
            ruby(i);
            i += 1;
        } else if (c == ']') {
            i += 1;
        } else if (c == '(') {
            i = skipParenthesis(i);
        } else {
            // Never break before a line's first glyph, so that any width ends.
            if (request.layout == Layout::Wrap && request.width >= 0 && column > 0 &&
                x - static_cast<float>(static_cast<int>(request.x)) >= request.width) {
                i = wrap(i);
                continue;
            }
            const int size = isDoubleByteAt(bytes, length, i) ? 2 : 1;
            glyph(i, size);
            i += size;
            if (request.maxChars >= 0 && glyphCount >= request.maxChars) break;
        }
    }
}

void TextWalk::newLine(Token::Kind kind) {
    lineEnds.push_back(static_cast<int>(x));
    ++lineCount;
    column = 0;
    prevHalf = false;
    x = lineStartX;
    if (request.layout == Layout::Wrap) {
        tokens.push_back({kind, 0, 0});
        lineFirstToken = tokens.size();
    }
}

void TextWalk::lineBreak(int next) {
    newLine(Token::LineBreak);
    y += lineStep * scale;
    if (startsHalf && isDoubleByteAt(bytes, length, next)) x = lineStartX + halfOffset;
}

void TextWalk::shortBreak() {
    newLine(Token::ShortBreak);
    y += lineStep * 0.25f * scale;
}

// The first `ch` at or after `from`, byte by byte; length when there is none.
int TextWalk::find(int from, char ch) const {
    for (int i = from; i < length; ++i)
        if (bytes[i] == ch) return i;
    return length;
}

// "@" name "[" arguments "]"; returns the index after the "]".
int TextWalk::command(int at) {
    const int open = find(at + 1, '[');
    const int close = open < length ? find(open + 1, ']') : length;
    const int end = std::min(close + 1, length);
    if (request.layout == Layout::Wrap) tokens.push_back({Token::Command, at, end - at});
    if (!request.measure) {
        const Zorel::String name(text, at + 1, open - at - 1);
        const Zorel::String arguments = open < length ? Zorel::String(text, open + 1, close - open - 1) : "";
        performCommand(name, arguments);
    }
    return end;
}

void TextWalk::performCommand(const Zorel::String& name, const Zorel::String& arguments) {
    if (name == "s") {
        const TextStyle* other = lookupStyle(arguments);
        setTint(other ? other->colour : TextStyle().colour);
    } else if (name == "color") {
        const std::vector<Zorel::String> parts = arguments.split(",");
        auto part = [&](size_t i) { return i < parts.size() ? parts[i].toInt() : 0; };
        currentCanvas->setTint(part(0), part(1), part(2));
    }
}

void TextWalk::setTint(const Zorel::Color& colour) { currentCanvas->setTint(colour.r, colour.g, colour.b); }

// Ruby: the reading is drawn at half size above the base, spread over the
// base's width; the pen does not move and the base is walked as ordinary
// text afterwards.
void TextWalk::ruby(int at) {
    const char* closing = nullptr;
    Zorel::findCharSjis(bytes + at + 1, bytes + length, ']', closing);
    const int close = static_cast<int>(closing - bytes);
    const int open = find(close, '(');
    const int end = open < length ? find(open + 1, ')') : length;
    const int baseBytes = close - at - 1;
    const int readingGlyphs = open < length ? (end - open - 1) / 2 : 0;
    if (request.measure) return;

    const float advance = static_cast<float>(font.advance) * scale;
    float step = static_cast<float>(baseBytes) * advance * 0.5f / static_cast<float>(readingGlyphs + 1);
    float offset = 0.0f;
    if (step <= rubyMinimumStep) {
        step = rubyMinimumStep;
        offset =
            -rubyMinimumStep * 0.5f -
            (static_cast<float>(readingGlyphs) * rubyMinimumStep - static_cast<float>(baseBytes / 2) * advance) * 0.5f;
    }
    TextRequest reading;
    reading.half = true;
    for (int j = 0; j < readingGlyphs; ++j) {
        reading.x = static_cast<float>(j + 1) * step + offset + x - advance * 0.5f - rubyShiftLeft;
        reading.y = y - lineStep * scale * 0.5f - lineStep * scale / 6.0f;
        const Zorel::String character(text, open + 1 + 2 * j, 2);
        TextWalk(character, style, font, reading).run();
    }
}

// "(" ... ")" outside a ruby is hidden.
int TextWalk::skipParenthesis(int at) const { return std::min(find(at + 1, ')') + 1, length); }

void TextWalk::glyph(int at, int size) {
    const bool doubleByte = size == 2;
    const unsigned char first = static_cast<unsigned char>(bytes[at]);
    int number =
        doubleByte ? doubleByteGlyph(first, static_cast<unsigned char>(bytes[at + 1])) : singleByteGlyph(first);
    if (request.layout == Layout::Wrap) tokens.push_back({Token::Glyph, at, size});
    if (number < 0) std::printf("文字表示エラー \"%.*s\"\n", size, bytes + at);
    // A stray byte 0x80..0xFF has no width: it takes no room at all.
    if (!doubleByte && number < 0) {
        ++glyphCount;
        return;
    }

    float step = 0.0f;
    if (doubleByte) {
        if (column > 0 && prevHalf) x = x + static_cast<float>(lastHalfStep) + halfToFullGap * scale * shrink;
        step = static_cast<float>(static_cast<int>(static_cast<float>(font.advance) * scale * shrink));
    } else {
        const int glyphWidth = font.hanWidth[number];
        if (column > 0 && !prevHalf)
            x = x - static_cast<float>(font.advance) * scale * shrink * 0.5f +
                static_cast<float>(glyphWidth / 2) * scale * shrink;
        else if (column == 0 && lineCount > 1)
            x = x - halfOffset;
        const float advance = static_cast<float>(glyphWidth / 2 + halfWidthPadding) * scale * shrink;
        lastHalfStep = static_cast<int>(advance);
        x = x + advance;
        step = static_cast<float>(lastHalfStep);
    }
    if (number >= 0 && !request.measure && request.layout != Layout::Wrap) drawGlyph(number);
    ++column;
    ++glyphCount;
    x += step;
    prevHalf = !doubleByte;
}

// The corruption variable above 1 corrupts the text: every few glyphs of the
// call one is swapped for another, changing every so many frames.
void TextWalk::drawGlyph(int number) {
    const int level = Zorel::gameServices().var(corruptionVar);
    if (level > 1) {
        const int every = 8 - std::min(level, 7);
        if (drawnCount % every == 0) {
            const int period = Zorel::gameServices().frameCount() / corruptionFrames;
            number = (((period % 5000) + (period % 3000)) * number) % 4500;
        }
    }
    ++drawnCount;
    if (number < 0 || number >= static_cast<int>(font.glyphs.size())) return;
    const Zorel::Sprite& sprite = font.glyphs[number];
    if (sprite.empty()) return;
    if (shrinking(request)) {
        const float x1 = x - shrink * cellSize * 0.5f;
        const float y1 = y - cellSize * 0.5f;
        currentCanvas->drawGlyphStretched(sprite, x1, y1, x1 + static_cast<float>(static_cast<int>(shrink * cellSize)),
                                          y1 + static_cast<float>(static_cast<int>(cellSize)));
    } else {
        currentCanvas->drawGlyph(sprite, x, y, scale);
    }
}

bool TextWalk::isForbiddenAtLineStart(int pos, int size) const {
    return isOneOf(bytes + pos, size, lineStartForbidden);
}

// The wrap test fired at byte `at`: choose where the line breaks, so that a
// half-width word, a command or an opening bracket does not end the line and
// a forbidden character does not begin the next one. Returns the index at
// which the walk resumes on the new line. A search that would empty the line
// logs its message and the line breaks at `at`.
int TextWalk::wrap(int at) {
    size_t n = tokens.size();
    int resume = at;
    auto dropLast = [&]() {
        --n;
        resume = tokens[n].pos;
        return tokens[n];
    };
    auto failed = [&](const char* message) {
        Zorel::String(message).logError();
        n = tokens.size();
        resume = at;
    };
    bool searching = true;
    if (!isDoubleByteAt(bytes, length, at)) {
        while (n > lineFirstToken && !isDoubleByteToken(tokens[n - 1])) dropLast();
        if (n == lineFirstToken) {
            failed("禁則処理で異常が発生（半角処理が終わらない）");
            searching = false;
        }
    }
    if (searching) {
        while (n > lineFirstToken && (isCommandToken(tokens[n - 1]) ||
                                      isOneOf(bytes + tokens[n - 1].pos, tokens[n - 1].length, openingBrackets)))
            dropLast();
        if (n == lineFirstToken) {
            failed("禁則処理で異常が発生（行末処理が終わらない）");
            searching = false;
        }
    }
    if (searching && isForbiddenAtLineStart(resume, isDoubleByteAt(bytes, length, resume) ? 2 : 1)) {
        while (n > lineFirstToken) {
            const Token dropped = dropLast();
            if (!isCommandToken(dropped) && !isForbiddenAtLineStart(dropped.pos, dropped.length)) break;
        }
        if (n == lineFirstToken) failed("禁則処理で異常が発生（行頭禁則処理が終わらない）");
    }
    tokens.resize(n);
    newLine(Token::LineBreak);
    y += lineStep * scale;
    return resume;
}

// Wrap mode lays the text out first; the laid-out tokens, with line feeds
// at the chosen breaks, are then drawn without wrapping. A measuring call
// has nothing to draw and stops after the layout.
void TextWalk::drawJoinedTokens() {
    Zorel::String joined;
    joined.reserve(text.size() + tokens.size());
    for (const Token& token : tokens) {
        if (token.kind == Token::LineBreak)
            joined += '\n';
        else if (token.kind == Token::ShortBreak)
            joined += ';';
        else
            joined.append(bytes + token.pos, static_cast<size_t>(token.length));
    }
    TextRequest second = request;
    second.x = static_cast<float>(static_cast<int>(request.x));
    second.y = static_cast<float>(static_cast<int>(request.y));
    second.layout = Layout::Shrink;
    second.width = -1.0f;
    TextWalk(joined, style, font, second).run();
}

// The style and its font, or a warning when either was never registered.
bool resolve(const Zorel::String& styleName, const TextStyle*& style, const BitmapFont*& font) {
    style = lookupStyle(styleName);
    font = style ? lookupFont(style->font) : nullptr;
    if (font && font->fontSize > 0) return true;
    Zorel::String("Text style without a registered font: " + styleName).logWarn();
    return false;
}

// One call laid out and drawn (or measured) with the style's font.
int layOut(const Zorel::String& text, const Zorel::String& styleName, const TextRequest& request) {
    const TextStyle* style = nullptr;
    const BitmapFont* font = nullptr;
    if (!resolve(styleName, style, font)) return 0;
    return TextWalk(text, *style, *font, request).run();
}

}  // namespace

int drawText(const Zorel::String& text, const Zorel::String& style, float x, float y, int align, int mode, int maxChars,
             bool measure, float width, bool half) {
    return layOut(text, style,
                  {.x = x,
                   .y = y,
                   .align = alignFromCode(align),
                   .layout = layoutFromCode(mode),
                   .maxChars = maxChars,
                   .measure = measure,
                   .width = width,
                   .half = half});
}

int drawTextAt(const Zorel::String& text, const Zorel::String& style, float x, float y, int align, int maxChars) {
    return layOut(text, style, {.x = x, .y = y, .align = alignFromCode(align), .maxChars = maxChars});
}

int drawTextBox(const Zorel::String& text, const Zorel::String& style, float x, float y, float width, int align,
                int mode) {
    return layOut(text, style,
                  {.x = x, .y = y, .align = alignFromCode(align), .layout = layoutFromCode(mode), .width = width});
}

int measureText(const Zorel::String& text, const Zorel::String& style, float width) {
    if (text.empty()) return 0;
    return layOut(text, style, {.layout = Layout::Wrap, .measure = true, .width = width});
}

void drawTextLines(const Zorel::String& text, const Zorel::String& styleName, float x, float y) {
    const TextStyle* style = nullptr;
    const BitmapFont* font = nullptr;
    if (!resolve(styleName, style, font)) return;
    const int step = style->lineHeight != -1 ? style->lineHeight : font->lineHeight * style->size / font->fontSize;
    const std::vector<Zorel::String> lines = text.split("\\n");
    for (size_t i = 0; i < lines.size(); ++i)
        layOut(lines[i], styleName,
               {.x = x, .y = y + static_cast<float>(static_cast<int>(i) * step), .align = Align::Right});
}

bool isLineStartForbidden(const Zorel::String& ch) {
    return isOneOf(ch.c_str(), static_cast<int>(ch.size()), lineStartForbidden);
}

void setGlyphCanvas(GlyphCanvas* canvas) { currentCanvas = canvas ? canvas : &kitCanvas; }
