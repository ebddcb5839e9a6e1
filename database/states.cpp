/*
 * Builds one record per number in `stateIds` from the state table and keeps them in a single
 * static map, created on first use. Loading and lookups share that map, so `loadStateCatalogue`
 * has to run before `stateData` is asked for a number.
 */
#include "database/states.h"

#include "database/database.h"
#include "database/name_tables.h"

std::unordered_map<int, StateRecord>& stateCatalogue() {
    static std::unordered_map<int, StateRecord> catalogue;
    return catalogue;
}

namespace {

StateRecord readState(int no) {
    auto cell = [no](const char* column) { return gameDatabase().state.get(no, column); };
    StateRecord state;
    state.name = cell("name");
    state.id = cell("id");
    state.icon = cell("icon").toInt();
    state.message = cell("message");
    state.skillmessage = cell("skillmessage");
    state.turn = cell("turn").toInt();
    state.value = cell("value").toInt();
    state.suffix = cell("suffix");
    state.effect = cell("effect").toInt();
    state.accume = cell("accume").toInt() == 1;
    state.valuetext = cell("valuetext").toInt();
    state.invincible = cell("invincible").toInt() == 1;
    state.resetability = cell("resetability").toInt() == 1;
    state.resetrange = cell("resetrange").toInt() == 1;
    if (state.skillmessage.empty()) state.skillmessage = state.name + "状態";
    return state;
}

}  // namespace

void loadStateCatalogue() {
    // `try_emplace` leaves a record that is already present as it is, although `readState` still
    // runs for it because arguments are evaluated first.
    for (const auto& [key, number] : stateIds) stateCatalogue().try_emplace(number, readState(number));
}

StateRecord& stateData(int state) { return stateCatalogue()[state]; }
