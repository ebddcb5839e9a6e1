#pragma once
// The interface texts: the fixed words of the screens (mode names, element
// names, stat and menu labels) by their text number, read from text.csv once
// at start-up. The numbers are those of `textKeyIds`; screens ask by number.
#include <unordered_map>

#include "engine/csv.h"
#include "engine/string.h"

struct TextTables {
    std::unordered_map<int, Zorel::String> byNumber;
    // The same texts by the row's "id", first letter upper-cased.
    std::unordered_map<Zorel::String, Zorel::String> byId;
};
TextTables& textTables();

// Fills both maps from the table (start-up passes `gameDatabase().text`). The
// developer reload does not call it again: the texts stay those of start-up.
void loadTextTable(Zorel::DB& table);

// The text of that number; a number without a text reads the empty text
// (and is entered with it).
Zorel::String textById(int number);
