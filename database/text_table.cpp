/*
 * Keeps two maps in one static store, filled for each number of `textKeyIds`; the id map takes a
 * copy first, so the text can then be moved.
 */
#include "database/text_table.h"

#include "database/name_tables.h"

TextTables& textTables() {
    static TextTables state;
    return state;
}

void loadTextTable(Zorel::DB& table) {
    for (const auto& [key, number] : textKeyIds) {
        Zorel::String text = table.get(number, "text");
        textTables().byId[Zorel::capitalize(table.get(number, "id"))] = text;
        textTables().byNumber[number] = std::move(text);
    }
}

Zorel::String textById(int number) { return textTables().byNumber[number]; }
