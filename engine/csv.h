#pragma once
// Comma-separated tables. All game data tables are Shift-JIS text read as
// bytes: ',' ends a field, LF ends a field and the row, a CR cuts the text of
// the field it stands in (the field still runs to the next separator). There
// is no quoting and no trimming, and a last line without LF is not a row.
//
// The rows are kept as offsets into the text, so what a table holds is
// bounded by its file: at most one field per separator byte, and an empty
// line (a row with one empty field) takes no field at all. A table keeps at
// most maxRows rows, a keyed table maxRows data rows besides its header; the
// lines past them are dropped with an error line.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/string.h"

namespace Zorel {

class Csv {
public:
    // Far above any table of the game (the largest hold a few thousand rows).
    static constexpr int maxRows = 1 << 16;

    Csv() = default;
    Csv(const Csv&) = delete;
    Csv& operator=(const Csv&) = delete;
    virtual ~Csv() = default;

    // Replaces the content by the parsed file; a missing or empty file, or
    // one that does not fit in memory (logged), gives a table without rows.
    virtual void load(const String& path);
    int rowCount() const { return static_cast<int>(rowStarts.size()); }

protected:
    // Replaces the content by the parsed file, keeping `headerRows` lines
    // more than maxRows.
    void read(const String& path, int headerRows);

    // The text of field `column` of row `row`, or the empty text when the row
    // is shorter (tables are expected to be full, but data may be broken).
    const char* field(int row, int column) const;

    // Empties the table.
    void clear();
    // Drops the first row (the header of a keyed table).
    void removeFirstRow();

    // Each field is a NUL-terminated C string inside `buffer`, stored as its
    // offset; row r holds the fields from rowStarts[r] up to the next row's
    // start. A row with a single empty field stores none: a missing field
    // reads as the empty text anyway.
    std::vector<uint32_t> fieldOffsets;
    std::vector<uint32_t> rowStarts;
    int size = 0;
    std::unique_ptr<char[]> buffer;

    // Fields stored for row `row`, a valid row.
    size_t storedFields(int row) const;

private:
    // False when the text held more rows than `rowLimit` (those were dropped).
    bool parse(size_t rowLimit);
};

// A table whose columns are named by its header line and whose rows are keyed
// by the number in their column "no" (the first column when there is none).
// Lookups never fail: a number or a name that is not there reads the first
// data row or the first column, and a lookup never changes what the table
// holds.
class DB : public Csv {
public:
    void load(const String& path) override;
    ReturnValue get(int no, const String& column) const;
    bool hasRow(int no) const { return rowIndex.count(no) != 0; }

private:
    std::unordered_map<String, int> columnIndex;
    std::unordered_map<int, int> rowIndex;
};

}  // namespace Zorel
