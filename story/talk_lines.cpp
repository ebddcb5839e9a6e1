/*
 * Notes at construction where each line of the script begins, and cuts a line out only when it is
 * asked for: its end is the next start minus the two bytes of the break, or lastEnd for the last
 * line.
 */
#include "story/talk_lines.h"

#include <string_view>

namespace {

constexpr std::string_view lineEnd = "\r\n";

}  // namespace

TalkLines::TalkLines(std::string script) : text(std::move(script)) {
    // Counted first, so the starts take exactly their room.
    size_t count = 0;
    for (size_t found = text.find(lineEnd); found != std::string::npos; found = text.find(lineEnd, found + 2)) ++count;
    const size_t lastStart = count == 0 ? 0 : text.rfind(lineEnd) + lineEnd.size();
    const bool lastLineStands = lastStart < text.size();
    starts.reserve(count + (lastLineStands ? 1 : 0));
    size_t start = 0;
    for (size_t found = text.find(lineEnd); found != std::string::npos; found = text.find(lineEnd, found + 2)) {
        starts.push_back(static_cast<uint32_t>(start));
        start = found + lineEnd.size();
    }
    // For "ab\r\n" the only start is 0 and lastEnd is 2, the break's position. A last line without
    // a break moves lastEnd to the end of the text.
    lastEnd = count == 0 ? 0 : text.rfind(lineEnd);
    if (lastLineStands) {
        starts.push_back(static_cast<uint32_t>(start));
        lastEnd = text.size();
    }
}

Zorel::String TalkLines::operator[](size_t index) const {
    if (index >= starts.size()) return {};
    const size_t end = index + 1 < starts.size() ? starts[index + 1] - lineEnd.size() : lastEnd;
    return Zorel::String(text.substr(starts[index], end - starts[index]));
}
