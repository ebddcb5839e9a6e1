#pragma once
// The state catalogue: every row of state.csv read once in the first loading
// phase. Units read it when they gain, count down or lose a state, and the
// skill descriptions take their wording from it.
#include <unordered_map>

#include "engine/string.h"

struct StateRecord {
    Zorel::String name;
    Zorel::String id;
    int icon = 0;
    Zorel::String message;
    Zorel::String skillmessage;  // the name followed by "状態" when the cell is empty
    int turn = 0;
    int value = 0;
    Zorel::String suffix;
    int effect = 0;
    bool accume = false;
    int valuetext = 0;
    bool invincible = false;
    bool resetability = false;
    bool resetrange = false;
};

std::unordered_map<int, StateRecord>& stateCatalogue();

// Fills the catalogue from `gameDatabase().state`; the developer reload of the
// database does not refill it.
void loadStateCatalogue();

// The record of the number; a number without one gets an empty record.
StateRecord& stateData(int state);
