#include "database/name_table.h"

std::vector<NameEntry> expandRuns(NameRuns runs) {
    std::vector<NameEntry> list;
    for (const NameRun& run : runs) {
        int value = run.first;
        for (const char* name : run.names) list.push_back({name, value++});
    }
    return list;
}
