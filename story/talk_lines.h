#pragma once
// The lines of a talk script: the text once, and where each line starts. A
// line costs four bytes besides its own, so a script of millions of empty
// lines costs no more than a table of as many rows does; a line is handed
// out as a copy when it is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/string.h"

class TalkLines {
public:
    TalkLines() = default;
    // The text split at every "\r\n" (a lone "\r" or "\n" stays in its line);
    // a last line without "\r\n" counts only when it is not empty.
    explicit TalkLines(std::string text);

    size_t size() const { return starts.size(); }
    bool empty() const { return starts.empty(); }
    // Line `index` without its "\r\n"; empty past the last line.
    Zorel::String operator[](size_t index) const;

private:
    std::string text;
    std::vector<uint32_t> starts;
    size_t lastEnd = 0;  // where the last line ends
};
