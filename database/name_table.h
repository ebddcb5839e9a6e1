#pragma once
// The two kinds of fixed name table: a NameTable turns a word written in a CSV
// cell, a stage map or a talk script into the number the game works with, a
// LabelTable turns it into another word. Every table is filled once from a
// list built into the program and never changes afterwards, so lookups never
// enter anything: a name the table lacks reads as 0 (or the empty text).
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/string.h"

template <class Value>
class FixedNameTable {
public:
    struct Entry {
        Zorel::String name;
        Value value;
    };
    using Entries = std::unordered_map<Zorel::String, Value>;

    // Fills the table in list order. The empty name comes first and takes the
    // value of the list's first name, so an empty cell reads as that entry.
    // Of two equal names the first would keep its value.
    explicit FixedNameTable(const std::vector<Entry>& list) {
        if (list.empty()) return;
        entries.reserve(list.size() + 1);
        entries.emplace(Zorel::String(), list.front().value);
        for (const Entry& entry : list) entries.emplace(entry.name, entry.value);
    }

    // The value of the name; 0 (or the empty text) for a name the table lacks.
    Value operator[](const Zorel::String& name) const {
        auto found = entries.find(name);
        return found == entries.end() ? Value() : found->second;
    }

    bool contains(const Zorel::String& name) const { return entries.contains(name); }

    // Walking: each (name, value) entry once, in no particular order. The
    // empty name and the first listed name share their value, so a walk
    // meets that value twice.
    typename Entries::const_iterator begin() const { return entries.begin(); }
    typename Entries::const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }

private:
    Entries entries;
};

using NameTable = FixedNameTable<int>;
using LabelTable = FixedNameTable<Zorel::String>;
using NameEntry = NameTable::Entry;
using LabelEntry = LabelTable::Entry;

// A run of a name list: the names take consecutive numbers from `first` on.
struct NameRun {
    int first;
    std::initializer_list<const char*> names;
};
using NameRuns = std::span<const NameRun>;

// The (name, number) pairs of a list of runs, in list order.
std::vector<NameEntry> expandRuns(NameRuns runs);

// One name of a list generated with its number (database/names/*_list.h).
struct NamedNumber {
    const char* name;
    int number;
};
using NamedNumbers = std::span<const NamedNumber>;

// The (name, number) pairs of a generated list, in list order.
std::vector<NameEntry> expandNumbers(NamedNumbers list);
