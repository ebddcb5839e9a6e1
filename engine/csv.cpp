#include "engine/csv.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "engine/file.h"
#include "engine/log.h"

namespace Zorel {

namespace {

constexpr size_t reservedRows = 4096;

}  // namespace

void Csv::clear() {
    fieldOffsets.clear();
    fieldOffsets.shrink_to_fit();
    rowStarts.clear();
    rowStarts.shrink_to_fit();
    buffer.reset();
    size = 0;
}

void Csv::load(const String& path) { read(path, 0); }

void Csv::read(const String& path, int headerRows) {
    clear();
    try {
        // The size comes from the one read, so a file that changes on disk
        // while it is loaded can never make the buffer too small.
        Bytes bytes = readFile(path);
        if (bytes.empty()) return;
        // One byte more than the file, always NUL, so no field can run past the end.
        buffer.reset(new char[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), buffer.get());
        buffer[bytes.size()] = '\0';
        size = static_cast<int>(bytes.size());
        bytes = Bytes();
        if (!parse(static_cast<size_t>(maxRows) + static_cast<size_t>(headerRows)))
            String("The table %s has more than %d rows; the rest is not read", path.c_str(), maxRows).logError();
    } catch (const std::bad_alloc&) {
        clear();
        String("Not enough memory to read the table %s", path.c_str()).logError();
    }
}

// One pass over the text, writing NUL bytes in place of the separators.
bool Csv::parse(size_t rowLimit) {
    char* text = buffer.get();
    char* end = text + size;
    rowStarts.reserve(reservedRows);

    // The fields of the current line are stored from `lineFields` on.
    uint32_t lineFields = 0;
    char* fieldStart = text;
    for (char* position = text; position < end; ++position) {
        switch (*position) {
        case ',':
            *position = '\0';
            fieldOffsets.push_back(static_cast<uint32_t>(fieldStart - text));
            fieldStart = position + 1;
            break;
        case '\r':
            *position = '\0';
            break;
        case '\n':
            *position = '\0';
            // A line whose only field is empty stores no field.
            if (fieldOffsets.size() != lineFields || *fieldStart != '\0')
                fieldOffsets.push_back(static_cast<uint32_t>(fieldStart - text));
            if (rowStarts.size() == rowLimit) {
                fieldOffsets.resize(lineFields);
                return false;
            }
            rowStarts.push_back(lineFields);
            lineFields = static_cast<uint32_t>(fieldOffsets.size());
            fieldStart = position + 1;
            break;
        default:
            break;
        }
    }
    // Fields of a last line without LF are dropped with that line.
    fieldOffsets.resize(lineFields);
    return true;
}

size_t Csv::storedFields(int row) const {
    const size_t next = static_cast<size_t>(row) + 1;
    const size_t rowEnd = next < rowStarts.size() ? rowStarts[next] : fieldOffsets.size();
    return rowEnd - rowStarts[static_cast<size_t>(row)];
}

const char* Csv::field(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return "";
    if (static_cast<size_t>(column) >= storedFields(row)) return "";
    return buffer.get() + fieldOffsets[rowStarts[static_cast<size_t>(row)] + static_cast<size_t>(column)];
}

void Csv::removeFirstRow() {
    if (rowStarts.empty()) return;
    const size_t headerFields = storedFields(0);
    fieldOffsets.erase(fieldOffsets.begin(), fieldOffsets.begin() + static_cast<std::ptrdiff_t>(headerFields));
    rowStarts.erase(rowStarts.begin());
    for (uint32_t& start : rowStarts) start -= static_cast<uint32_t>(headerFields);
}

void DB::load(const String& path) {
    read(path, 1);  // the header line is no data row
    columnIndex.clear();
    rowIndex.clear();
    if (rowStarts.empty()) return;

    try {
        const size_t headerFields = storedFields(0);
        for (size_t i = 0; i < headerFields; ++i)
            columnIndex.emplace(String(field(0, static_cast<int>(i))), static_cast<int>(i));
        removeFirstRow();

        auto no = columnIndex.find(String("no"));
        int keyColumn = no != columnIndex.end() ? no->second : 0;
        for (int r = 0; r < rowCount(); ++r) rowIndex.emplace(std::atoi(field(r, keyColumn)), r);
    } catch (const std::bad_alloc&) {
        clear();
        columnIndex.clear();
        rowIndex.clear();
        String("Not enough memory to read the table %s", path.c_str()).logError();
    }
}

ReturnValue DB::get(int no, const String& column) const {
    // A missing number or name reads the first row or column.
    const auto row = rowIndex.find(no);
    const auto position = columnIndex.find(column);
    return ReturnValue(
        String(field(row != rowIndex.end() ? row->second : 0, position != columnIndex.end() ? position->second : 0)));
}

}  // namespace Zorel
