#pragma once
// Comma-separated tables. All game data tables are Shift-JIS text read as
// bytes: ',' ends a field, LF ends a field and the row, a CR cuts the text of
// the field it stands in (the field still runs to the next separator). There
// is no quoting and no trimming, and a last line without LF is not a row.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/string.h"

namespace Zorel {

class Csv {
public:
    Csv() = default;
    Csv(const Csv&) = delete;
    Csv& operator=(const Csv&) = delete;
    virtual ~Csv() = default;

    // Replaces the content by the parsed file; a missing or empty file gives
    // a table without rows.
    virtual void load(const String& path);
    int rowCount() const { return static_cast<int>(rows.size()); }

protected:
    // The text of field `column` of row `row`, or the empty text when the row
    // is shorter (tables are expected to be full, but data may be broken).
    const char* field(int row, int column) const;

    // Each field is a NUL-terminated C string inside `buffer`.
    std::vector<std::vector<const char*>> rows;
    int size = 0;
    std::unique_ptr<char[]> buffer;

private:
    void parse();
};

// A table whose columns are named by its header line and whose rows are keyed
// by the number in their column "no". Lookups never fail: a number or a name
// that is not there reads the first data row or the first column.
class DB : public Csv {
public:
    void load(const String& path) override;
    ReturnValue get(int no, const String& column);

private:
    std::unordered_map<String, int> columnIndex;
    std::unordered_map<int, int> rowIndex;
};

}  // namespace Zorel
