#include "script/values/member_table.h"

#include <cstring>

namespace PSL {

namespace {
// The slots and their hashes share one block from the pool.
std::size_t blockBytes(unsigned slots) { return slots * (sizeof(MemberTable::Entry*) + sizeof(uint32_t)); }
}  // namespace

MemberTable::~MemberTable() {
    if (!slots_) return;
    if (entries_ != 0) {
        for (unsigned i = 0; i < 2 * n_; ++i) delete slots_[i];
    }
    Pool::instance().giveBack(slots_, blockBytes(2 * n_));
}

// The overflow half from n + home to its end, then from n up to n + home.
// A key sits in the first overflow slot that was free when it was placed, so
// while no overflow slot has been emptied since the table was last laid out,
// the first empty slot of the scan ends it.
int MemberTable::scanOverflow(unsigned homeSlot, const variable::string& key, uint32_t keyHash) const {
    for (unsigned i = n_ + homeSlot; i < 2 * n_; ++i) {
        if (!slots_[i]) {
            if (!holes_) return -1;
            continue;
        }
        if (hashes_[i] == keyHash && slots_[i]->key == key) return int(i);
    }
    for (unsigned i = n_; i < n_ + homeSlot; ++i) {
        if (!slots_[i]) {
            if (!holes_) return -1;
            continue;
        }
        if (hashes_[i] == keyHash && slots_[i]->key == key) return int(i);
    }
    return -1;
}

// Home slot when free, else the first free overflow slot after n + home,
// wrapping round to n.
void MemberTable::place(Entry* entry, uint32_t keyHash) {
    unsigned homeSlot = keyHash & (n_ - 1);
    unsigned slot = homeSlot;
    if (slots_[slot]) {
        slot = n_ + homeSlot;
        while (slot < 2 * n_ && slots_[slot]) ++slot;
        if (slot == 2 * n_) {
            slot = n_;
            while (slot < n_ + homeSlot && slots_[slot]) ++slot;
        }
    }
    slots_[slot] = entry;
    hashes_[slot] = keyHash;
}

MemberTable::Entry* MemberTable::insert(const variable::string& key, Cell* cell) {
    if (entries_ >= n_) grow();
    auto* entry = cell ? new Entry(key, variable::shared(cell)) : new Entry(key, variable());
    place(entry, hash(key));
    ++entries_;
    return entry;
}

variable& MemberTable::getOrInsert(const variable::string& key) {
    if (entries_ != 0) {
        int index = find(key);
        if (index >= 0) return slots_[index]->value;
    }
    return insert(key, nullptr)->value;
}

bool MemberTable::set(const variable::string& key, Cell* cell) {
    if (entries_ != 0) {
        int index = find(key);
        if (index >= 0) {
            slots_[index]->value = variable::shared(cell);
            return false;
        }
    }
    insert(key, cell);
    return true;
}

void MemberTable::erase(const variable::string& key) {
    int index = find(key);
    if (index < 0) return;
    delete slots_[index];
    slots_[index] = nullptr;
    --entries_;
    unsigned freed = unsigned(index);
    if (freed >= n_) {
        holes_ = true;
        return;
    }
    for (unsigned i = n_; i < 2 * n_; ++i) {
        if (slots_[i] && (hashes_[i] & (n_ - 1)) == freed) {
            slots_[freed] = slots_[i];
            hashes_[freed] = hashes_[i];
            slots_[i] = nullptr;
            holes_ = true;
            return;
        }
    }
}

void MemberTable::clear() {
    for (unsigned i = 0; i < 2 * n_; ++i) {
        Entry* entry = slots_[i];
        slots_[i] = nullptr;
        delete entry;
    }
    entries_ = 0;
    holes_ = false;
}

// Doubles the home half and re-places the entries in old slot order.
void MemberTable::grow() {
    unsigned oldSlots = 2 * n_;
    Entry** old = slots_;
    uint32_t* oldHashes = hashes_;
    n_ = n_ == 0 ? 2 : 2 * n_;
    slots_ = static_cast<Entry**>(Pool::instance().take(blockBytes(2 * n_)));
    hashes_ = reinterpret_cast<uint32_t*>(slots_ + 2 * n_);
    std::memset(static_cast<void*>(slots_), 0, blockBytes(2 * n_));
    holes_ = false;
    for (unsigned i = 0; i < oldSlots; ++i) {
        if (old[i]) place(old[i], oldHashes[i]);
    }
    if (old) Pool::instance().giveBack(old, blockBytes(oldSlots));
}

}  // namespace PSL
