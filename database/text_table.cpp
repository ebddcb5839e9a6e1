#include "database/text_table.h"

#include "database/name_tables.h"

std::unordered_map<int, Zorel::String> textTable;
std::unordered_map<Zorel::String, Zorel::String> textTableById;

void loadTextTable(Zorel::DB& table) {
    for (const auto& [key, number] : textKeyIds) {
        Zorel::String text = table.get(number, "text");
        textTableById[Zorel::capitalize(table.get(number, "id"))] = text;
        textTable[number] = std::move(text);
    }
}

Zorel::String textById(int number) { return textTable[number]; }
