/*
 * Flattens built-in name lists into pairs for the name tables, keeping their order because the
 * first pair also supplies the value of the empty name.
 */
#include "database/name_table.h"

std::vector<NameEntry> expandRuns(NameRuns runs) {
    std::vector<NameEntry> list;
    for (const NameRun& run : runs) {
        // Numbering restarts with each run: first 5 with two names gives 5 and 6.
        int value = run.first;
        for (const char* name : run.names) list.push_back({name, value++});
    }
    return list;
}

std::vector<NameEntry> expandNumbers(NamedNumbers list) {
    std::vector<NameEntry> entries;
    entries.reserve(list.size());
    for (const NamedNumber& row : list) entries.push_back({row.name, row.number});
    return entries;
}
