#pragma once
// Name-to-handle table: the members of every object, the labels of compiled
// code and the tokenizer's macros. Scripts see its slot order (keys, foreach,
// copies and the compiled form all walk it), so the hash and the placement
// below are part of the language and must not change.
//
// Layout: 2n slots; 0..n-1 is the home half, n..2n-1 the overflow half. A key
// lives in its home slot, or, when that is taken, in the first free overflow
// slot scanning from n + home to 2n-1 and then from n to n + home - 1. An
// overflow entry exists only while its home slot is occupied.
//
// Big tables keep an index beside the slots: a hash table from a key's bytes
// (all of them, unlike the slot hash) to its slot, and a bitmap of the
// occupied overflow slots with a summary level per 64 words, so that finding
// a key and finding the first free overflow slot cost about the same however
// many keys share a slot hash. The index never decides where a key goes; it
// only finds what the scans above would find.

#include "script/values/string.h"

namespace PSL {

inline unsigned nameCounter(const variable::string& key);

class MemberTable {
public:
    struct Entry : Pooled {
        Entry(const variable::string& name, const variable& handle) : key(name), value(handle) {}
        variable::string key;
        variable value;
        unsigned counter = 0;  // the key's change counter (nameCounter), kept from the insert
        unsigned order = 0;    // how many entries the table held before this one came in
    };

    MemberTable() = default;
    ~MemberTable();
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;

    // Slot index or -1.
    int find(const variable::string& key) const { return n_ == 0 ? -1 : find(key, hash(key)); }
    // The same with the key's hash already known.
    int find(const variable::string& key, uint32_t keyHash) const {
        if (n_ == 0) return -1;
        unsigned homeSlot = keyHash & (n_ - 1);
        if (!slots_[homeSlot]) return -1;
        if (hashes_[homeSlot] == keyHash && slots_[homeSlot]->key.equals(key)) return int(homeSlot);
        if (index_) return indexFind(key);
        if (!slots_[n_ + homeSlot] && !holes_) return -1;  // where the scan would stop at once
        return scanOverflow(homeSlot, key, keyHash);
    }
    // The key's cell, or null.
    Cell* findCell(const variable::string& key) const {
        int index = find(key);
        return index < 0 ? nullptr : slots_[index]->value.cell();
    }
    Cell* findCell(const variable::string& key, uint32_t keyHash) const {
        int index = find(key, keyHash);
        return index < 0 ? nullptr : slots_[index]->value.cell();
    }
    // The same, trying the slot `hint` first: keys are unique, so a slot that
    // holds the key is where find would find it. The hint becomes the slot
    // found (or -1).
    [[gnu::always_inline]] Cell* findCell(const variable::string& key, uint32_t keyHash, int& hint) const {
        if (hint >= 0 && unsigned(hint) < 2 * n_ && slots_[hint] && slots_[hint]->key.equals(key)) {
            return slots_[hint]->value.cell();
        }
        return findCellAgain(key, keyHash, hint);
    }
    // The handle of the key's entry, or null. The handle stays where it is
    // until the entry is erased, or the table cleared or destroyed (each of
    // which moves the name's counter below); re-pointing the key only changes
    // what the handle holds.
    const variable* findHandle(const variable::string& key, uint32_t keyHash) const {
        int index = find(key, keyHash);
        return index < 0 ? nullptr : &slots_[index]->value;
    }
    // findCell's search where the hint does not hold: the hint moves to
    // where the key is (-1 when it is missing).
    [[gnu::noinline]] Cell* findCellAgain(const variable::string& key, uint32_t keyHash, int& hint) const {
        hint = find(key, keyHash);
        return hint < 0 ? nullptr : slots_[hint]->value.cell();
    }
    const variable* findHandle(const variable::string& key, uint32_t keyHash, int& hint) const {
        if (hint >= 0 && unsigned(hint) < 2 * n_ && slots_[hint] && slots_[hint]->key.equals(key)) {
            return &slots_[hint]->value;
        }
        hint = find(key, keyHash);
        return hint < 0 ? nullptr : &slots_[hint]->value;
    }
    // The key's handle; a new entry holding an empty object when missing.
    variable& getOrInsert(const variable::string& key);
    // Shares `cell` under the key; true when the key was new.
    bool set(const variable::string& key, Cell* cell);
    bool set(const variable::string& key, const variable& value) { return set(key, value.cell()); }
    // The same with the key's hash and change counter (nameCounter) already
    // known, as a name instruction keeps them.
    bool set(const variable::string& key, uint32_t keyHash, unsigned counter, Cell* cell);
    void erase(const variable::string& key);
    // Deletes every entry in slot order, as the destructor does, keeping the
    // slots for reuse. Only for a table of at most two home slots, which then
    // places keys exactly as a new table does.
    void clear();
    // Deletes every entry as clear does and leaves a table that lays its keys
    // out as a new one does, but keeps its slot block for the growths to
    // come. Only for a table of at most spareHomeSize home slots.
    void reset();
    static constexpr unsigned spareHomeSize = 16;
    void grow();
    // An empty table (as reset leaves it) given `home` home slots at once
    // (at most spareHomeSize), so that the inserts to come need no growth.
    // Where keys go in it may differ from where they would go in a table
    // grown from empty, so such a table is only for the owner's own use:
    // finding, inserting and re-pointing keys. Anything that looks at the
    // slot order (forEach, slot, slotCount walks, erase, copies) first needs
    // relayout(), which puts every entry where the same inserts into a new
    // table would have put it (the entries stay, so handles stay valid).
    void presize(unsigned home);
    bool presized() const { return presized_; }
    void relayout();

    unsigned entries() const { return entries_; }
    // Whether the table has never had a slot block (as a new one).
    bool blockless() const { return slots_ == nullptr; }
    unsigned homeSize() const { return n_; }
    unsigned slotCount() const { return 2 * n_; }
    Entry* slot(unsigned index) const { return slots_[index]; }
    // Whether the table keeps the index beside its slots (from this many home
    // slots on).
    bool indexed() const { return index_ != nullptr; }
    static constexpr unsigned indexFrom = 64;

    // Visits the occupied slots in index order, stopping after the last entry.
    template <class Visit>
    void forEach(Visit visit) const {
        for (unsigned i = 0, left = entries_; left != 0 && i < 2 * n_; ++i) {
            if (slots_[i]) {
                --left;
                visit(*slots_[i]);
            }
        }
    }

    // All bytes of the key, mixed so that the low bits spread (the index's
    // hash, and the one that picks a name's change counter).
    static uint32_t fullHash(const variable::string& key) {
        uint32_t h = 2166136261u;
        const char* bytes = key.data();
        for (unsigned i = 0, length = key.length(); i < length; ++i) h = (h ^ uint8_t(bytes[i])) * 16777619u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        return h;
    }

    // Two bytes and the length: (last | first << 8) ^ (length << 4), the bytes
    // sign-extended. The absent key and a present empty key hash to 0.
    static uint32_t hash(const variable::string& key) { return hash(key.data(), key.length()); }
    static constexpr uint32_t hash(const char* text, unsigned length) {
        if (length == 0) return 0;
        auto first = uint32_t(int32_t(static_cast<signed char>(text[0])));
        auto last = uint32_t(int32_t(static_cast<signed char>(text[length - 1])));
        return (last | (first << 8)) ^ (length << 4);
    }

private:
    class Index;
    int indexFind(const variable::string& key) const;
    // Puts the entry in its slot (the index is the caller's to update) and
    // returns the slot.
    unsigned place(Entry* entry, uint32_t keyHash);
    int scanOverflow(unsigned homeSlot, const variable::string& key, uint32_t keyHash) const;
    Entry* insert(const variable::string& key, Cell* cell) { return insert(key, hash(key), nameCounter(key), cell); }
    Entry* insert(const variable::string& key, uint32_t keyHash, unsigned counter, Cell* cell);
    void growWithinBlock(unsigned grown);

    unsigned entries_ = 0;
    unsigned n_ = 0;
    Entry** slots_ = nullptr;
    // The hash of each occupied slot's key, beside the slots, so that a scan
    // of the overflow half compares numbers before it looks at any key.
    uint32_t* hashes_ = nullptr;
    Index* index_ = nullptr;
    // Whether an overflow slot has been emptied since the last layout.
    bool holes_ = false;
    // Whether presize gave the table its home size (until relayout).
    bool presized_ = false;
    // How many slots the block at slots_ has room for: 2n, or more in a
    // table that was reset.
    unsigned blockSlots_ = 0;
};

// A change counter per name (names that share a counter, by their full hash,
// see each other's changes too). A name's counter moves whenever any member
// table gains or loses a key of that name, or is cleared or destroyed while
// holding one; a scope that ends moves the counters of its locals' names as
// well (its locals object may live on elsewhere). So while a name's counter
// stands still, every table holds that name in the same entry as before:
// remembered lookups rely on it. Re-pointing a key (set on a key already
// there) keeps the entry, so it leaves the counter alone; a remembered lookup
// keeps the entry's handle and reads the cell through it.
inline constexpr unsigned nameCounterCount = 4096;
inline uint64_t nameVersions[nameCounterCount] = {};
inline unsigned nameCounter(const variable::string& key) { return MemberTable::fullHash(key) & (nameCounterCount - 1); }
inline void nameChanged(const variable::string& key) { ++nameVersions[nameCounter(key)]; }
inline void nameChanged(const MemberTable::Entry& entry) { ++nameVersions[entry.counter]; }

}  // namespace PSL
