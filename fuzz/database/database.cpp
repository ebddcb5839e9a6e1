// A data table as the database loads it: the file is read as a table with a
// header line, and every column the header names is read for the numbers of
// the first field of every line, for numbers that are not there, and under a
// name that is not there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/csv.h"
#include "fuzz/support/fuzz.h"

namespace {

// The header's names and each line's first field, split the way the table
// reader splits them (',' and LF; a CR cuts its field).
void splitLines(std::string_view text, std::vector<std::string>& header, std::vector<int>& numbers) {
    std::vector<std::string> fields;
    std::string field;
    bool cut = false, first = true;
    auto endField = [&] {
        fields.push_back(field);
        field.clear();
        cut = false;
    };
    for (char c : text) {
        if (c == ',' || c == '\n') {
            endField();
            if (c == '\n') {
                if (first)
                    header = fields;
                else if (!fields.empty())
                    numbers.push_back(std::atoi(fields[0].c_str()));
                fields.clear();
                first = false;
            }
        } else if (c == '\r') {
            cut = true;
        } else if (!cut) {
            field += c;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    Zorel::fuzz::writeFile("table.csv", data, size);
    Zorel::DB table;
    table.load("table.csv");
    std::vector<std::string> header;
    std::vector<int> numbers;
    splitLines(Zorel::fuzz::textOf(data, size), header, numbers);
    // Every data line is a row, up to the bound; the header is none of them.
    if (static_cast<size_t>(table.rowCount()) != std::min(numbers.size(), static_cast<size_t>(Zorel::Csv::maxRows)))
        std::abort();
    numbers.insert(numbers.end(), {-1, 0, 1, 2147483647});
    header.push_back("no such column");
    size_t reads = 0;
    for (const std::string& name : header) {
        for (int no : numbers) {
            if (++reads > 10000) return 0;
            const bool there = table.hasRow(no);
            Zorel::ReturnValue value = table.get(no, name);
            (void)value.toInt();
            if (table.hasRow(no) != there) std::abort();  // a lookup never enters a number
        }
    }
    // Loading again replaces what was there.
    table.load("missing.csv");
    (void)table.get(1, "no");
    return 0;
}
