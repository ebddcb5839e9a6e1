#include "engine/csv.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/file.h"

namespace Zorel {

namespace {

constexpr size_t reservedRows = 4096;

}  // namespace

void Csv::load(const String& path) {
    rows.clear();
    buffer.reset();
    size = 0;
    // The size comes from the one read, so a file that changes on disk while
    // it is loaded can never make the buffer too small.
    Bytes bytes = readFile(path);
    if (bytes.empty()) return;
    // One byte more than the file, always NUL, so no field can run past the end.
    buffer.reset(new (std::nothrow) char[bytes.size() + 1]);
    if (!buffer) return;
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    buffer[bytes.size()] = '\0';
    size = static_cast<int>(bytes.size());
    parse();
}

// One pass over the text, writing NUL bytes in place of the separators.
void Csv::parse() {
    char* text = buffer.get();
    char* end = text + size;
    char* firstLineEnd = std::find(text, end, '\n');
    size_t fieldsPerRow = static_cast<size_t>(std::count(text, firstLineEnd, ',')) + 1;
    rows.reserve(reservedRows);

    // Fields gather in one scratch row; each stored row is allocated at its
    // own size, so a wide first line cannot multiply into every later row.
    std::vector<const char*> row;
    row.reserve(fieldsPerRow);
    const char* fieldStart = text;
    for (char* position = text; position < end; ++position) {
        switch (*position) {
        case ',':
            *position = '\0';
            row.push_back(fieldStart);
            fieldStart = position + 1;
            break;
        case '\r':
            *position = '\0';
            break;
        case '\n':
            *position = '\0';
            row.push_back(fieldStart);
            rows.emplace_back(row.begin(), row.end());
            row.clear();
            fieldStart = position + 1;
            break;
        default:
            break;
        }
    }
    // Fields of a last line without LF are dropped with that line.
}

const char* Csv::field(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return "";
    const auto& fields = rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < fields.size() ? fields[static_cast<size_t>(column)] : "";
}

void DB::load(const String& path) {
    Csv::load(path);
    columnIndex.clear();
    rowIndex.clear();
    if (rows.empty()) return;

    const auto& header = rows.front();
    for (size_t i = 0; i < header.size(); ++i) columnIndex.emplace(String(header[i]), static_cast<int>(i));
    rows.erase(rows.begin());

    auto no = columnIndex.find(String("no"));
    int keyColumn = no != columnIndex.end() ? no->second : 0;
    for (int r = 0; r < rowCount(); ++r) rowIndex.emplace(std::atoi(field(r, keyColumn)), r);
}

ReturnValue DB::get(int no, const String& column) {
    // A missing number or name is entered as 0 and reads the first row or column.
    int row = rowIndex[no];
    int position = columnIndex[column];
    return ReturnValue(String(field(row, position)));
}

}  // namespace Zorel
