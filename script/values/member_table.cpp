#include "script/values/member_table.h"

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace PSL {

namespace {
// The slots and their hashes share one zero-filled block.
std::size_t blockBytes(unsigned slots) { return slots * (sizeof(MemberTable::Entry*) + sizeof(uint32_t)); }

}  // namespace

// Every object holds a table: the block's size had room in the padding.
static_assert(sizeof(void*) != 8 || sizeof(MemberTable) == 40, "a member table is five words");

// The index of a big table, rebuilt whenever the table grows (the slot count
// is fixed for its life) and kept in step by every insert, erase and move.
class MemberTable::Index {
public:
    explicit Index(unsigned homeSize)
        : mask_(2 * homeSize - 1),
          buckets_(static_cast<Bucket*>(Pool::takeZeroed(2 * std::size_t(homeSize) * sizeof(Bucket)))) {
        // Level 0: one bit per overflow slot, set while the slot is taken.
        // Level k + 1: one bit per word of level k, set while that word is full.
        for (std::size_t bits = homeSize;; bits = (bits + 63) / 64) {
            levels_.emplace_back((bits + 63) / 64, 0);
            sizes_.push_back(bits);
            if (bits <= 64) break;
        }
    }
    ~Index() { Pool::giveBackZeroed(buckets_, std::size_t(mask_ + 1) * sizeof(Bucket)); }
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // Slot of the key, or -1.
    int find(const variable::string& key, Entry* const* slots) const {
        uint32_t h = MemberTable::fullHash(key);
        for (uint32_t i = h & mask_;; i = (i + 1) & mask_) {
            const Bucket& bucket = buckets_[i];
            if (bucket.slot == empty) return -1;
            if (bucket.hash == h && slots[bucket.slot - 1]->key == key) return int(bucket.slot - 1);
        }
    }
    void add(const variable::string& key, unsigned slot) { add(MemberTable::fullHash(key), slot); }
    // Fills this (empty) index with the keys of `old`, an index of the table
    // before it grew; `moved` gives each old slot's new slot. Walking the old
    // buckets in order writes the new ones almost in order too, and no key is
    // read again.
    void refill(const Index& old, const uint32_t* moved) {
        for (uint32_t i = 0; i <= old.mask_; ++i) {
            const Bucket& bucket = old.buckets_[i];
            if (bucket.slot != empty) add(bucket.hash, moved[bucket.slot - 1]);
        }
    }
    // The key's bucket now names `to` instead of `from`.
    void move(const variable::string& key, unsigned from, unsigned to) {
        Bucket& bucket = buckets_[locate(key, from)];
        bucket.slot = to + 1;
    }
    // Linear probing without tombstones: later buckets of the same run move
    // back into the hole.
    void remove(const variable::string& key, unsigned slot) {
        uint32_t hole = locate(key, slot);
        for (uint32_t i = (hole + 1) & mask_; buckets_[i].slot != empty; i = (i + 1) & mask_) {
            uint32_t home = buckets_[i].hash & mask_;
            // The bucket may fill the hole when its home is not within (hole, i].
            if (((i - home) & mask_) >= ((i - hole) & mask_)) {
                buckets_[hole] = buckets_[i];
                hole = i;
            }
        }
        buckets_[hole].slot = empty;
    }

    // An overflow slot taken or freed by a key whose home slot is `home`.
    void take(unsigned overflowSlot, unsigned home) {
        mark(0, overflowSlot);
        if (byHome_) byHome_->insert(homeKey(home, overflowSlot));
    }
    void free(unsigned overflowSlot, unsigned home) {
        unmark(0, overflowSlot);
        if (byHome_) byHome_->erase(homeKey(home, overflowSlot));
    }
    // First free overflow slot at or after `from`, or the overflow size.
    unsigned firstFree(unsigned from) const { return unsigned(nextZero(0, from)); }
    // The first overflow slot (lowest index) whose key has `home` as its home
    // slot, or -1: what erase's scan of the overflow half finds. The ordered
    // set behind it is made the first time it is asked for (tables that only
    // grow never need it) from the slots' hashes.
    int firstOfHome(unsigned home, Entry* const* slots, const uint32_t* hashes, unsigned homeSize) {
        if (!byHome_) {
            byHome_ = std::make_unique<std::set<uint64_t>>();
            for (unsigned i = 0; i < homeSize; ++i) {
                if (slots[homeSize + i]) byHome_->insert(homeKey(hashes[homeSize + i] & (homeSize - 1), i));
            }
        }
        auto found = byHome_->lower_bound(homeKey(home, 0));
        if (found == byHome_->end() || (*found >> 32) != home) return -1;
        return int(*found & 0xFFFFFFFFu);
    }

private:
    // A bucket holds the key's full hash and its slot plus one: zero-filled
    // memory is an empty index.
    static constexpr uint32_t empty = 0;
    struct Bucket {
        uint32_t hash;
        uint32_t slot;
    };

    void add(uint32_t h, unsigned slot) {
        uint32_t i = h & mask_;
        while (buckets_[i].slot != empty) i = (i + 1) & mask_;
        buckets_[i] = Bucket{h, slot + 1};
    }
    uint32_t locate(const variable::string& key, unsigned slot) const {
        for (uint32_t i = MemberTable::fullHash(key) & mask_;; i = (i + 1) & mask_) {
            if (buckets_[i].slot == slot + 1) return i;
        }
    }

    void mark(std::size_t level, std::size_t bit) {
        uint64_t& word = levels_[level][bit / 64];
        word |= uint64_t(1) << (bit % 64);
        if (word == ~uint64_t(0) && level + 1 < levels_.size()) mark(level + 1, bit / 64);
    }
    void unmark(std::size_t level, std::size_t bit) {
        uint64_t& word = levels_[level][bit / 64];
        if (word == ~uint64_t(0) && level + 1 < levels_.size()) unmark(level + 1, bit / 64);
        word &= ~(uint64_t(1) << (bit % 64));
    }
    // First clear bit of `level` at or after `from`; the level's size when none.
    std::size_t nextZero(std::size_t level, std::size_t from) const {
        const std::vector<uint64_t>& words = levels_[level];
        std::size_t size = sizes_[level];
        while (from < size) {
            std::size_t w = from / 64;
            uint64_t clear = ~words[w] & (~uint64_t(0) << (from % 64));
            if (clear) {
                std::size_t bit = w * 64 + std::size_t(__builtin_ctzll(clear));
                return bit < size ? bit : size;
            }
            if (level + 1 == levels_.size()) {
                from = (w + 1) * 64;
                continue;
            }
            std::size_t next = nextZero(level + 1, w + 1);
            if (next >= words.size()) return size;
            from = next * 64;
        }
        return size;
    }

    static uint64_t homeKey(unsigned home, unsigned overflowSlot) { return uint64_t(home) << 32 | overflowSlot; }

    uint32_t mask_;
    Bucket* buckets_;
    std::vector<std::vector<uint64_t>> levels_;
    std::vector<std::size_t> sizes_;
    // The taken overflow slots ordered by their keys' home slot, then by
    // slot; null until firstOfHome first needs it.
    std::unique_ptr<std::set<uint64_t>> byHome_;
};

int MemberTable::indexFind(const variable::string& key) const { return index_->find(key, slots_); }

MemberTable::~MemberTable() {
    if (!slots_) return;
    if (presized_) relayout();  // entries are deleted in slot order
    if (entries_ != 0) {
        for (unsigned i = 0; i < 2 * n_; ++i) {
            if (!slots_[i]) continue;
            nameChanged(*slots_[i]);
            delete slots_[i];
        }
    }
    Pool::giveBackZeroed(slots_, blockBytes(blockSlots_));
    delete index_;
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
unsigned MemberTable::place(Entry* entry, uint32_t keyHash) {
    unsigned homeSlot = keyHash & (n_ - 1);
    unsigned slot = homeSlot;
    if (slots_[slot] && index_) {
        unsigned free = index_->firstFree(homeSlot);
        if (free == n_) free = index_->firstFree(0);
        index_->take(free, homeSlot);
        slot = n_ + free;
    } else if (slots_[slot]) {
        slot = n_ + homeSlot;
        while (slot < 2 * n_ && slots_[slot]) ++slot;
        if (slot == 2 * n_) {
            slot = n_;
            while (slot < n_ + homeSlot && slots_[slot]) ++slot;
        }
    }
    slots_[slot] = entry;
    hashes_[slot] = keyHash;
    return slot;
}

MemberTable::Entry* MemberTable::insert(const variable::string& key, uint32_t keyHash, unsigned counter, Cell* cell) {
    ++nameVersions[counter];
    if (entries_ >= n_) {
        if (presized_) relayout();
        if (entries_ >= n_) grow();
    }
    auto* entry = cell ? new Entry(key, variable::shared(cell)) : new Entry(key, variable());
    entry->counter = counter;
    entry->order = entries_;
    unsigned slot = place(entry, keyHash);
    if (index_) index_->add(entry->key, slot);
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
            slots_[index]->value = variable::shared(cell);  // the same entry: see nameChanged
            return false;
        }
    }
    insert(key, cell);
    return true;
}

bool MemberTable::set(const variable::string& key, uint32_t keyHash, unsigned counter, Cell* cell) {
    if (entries_ != 0) {
        int index = find(key, keyHash);
        if (index >= 0) {
            slots_[index]->value = variable::shared(cell);  // the same entry: see nameChanged
            return false;
        }
    }
    insert(key, keyHash, counter, cell);
    return true;
}

void MemberTable::erase(const variable::string& key) {
    if (presized_) relayout();
    int index = find(key);
    if (index < 0) return;
    nameChanged(*slots_[index]);
    unsigned freed = unsigned(index);
    if (index_) {
        index_->remove(slots_[freed]->key, freed);
        if (freed >= n_) index_->free(freed - n_, hashes_[freed] & (n_ - 1));
    }
    delete slots_[freed];
    slots_[freed] = nullptr;
    --entries_;
    if (freed >= n_) {
        holes_ = true;
        return;
    }
    if (index_) {
        int first = index_->firstOfHome(freed, slots_, hashes_, n_);
        if (first < 0) return;
        unsigned i = n_ + unsigned(first);
        slots_[freed] = slots_[i];
        hashes_[freed] = hashes_[i];
        slots_[i] = nullptr;
        holes_ = true;
        index_->move(slots_[freed]->key, i, freed);
        index_->free(i - n_, freed);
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
    for (unsigned i = 0, left = entries_; left != 0 && i < 2 * n_; ++i) {
        Entry* entry = slots_[i];
        if (!entry) continue;
        --left;
        slots_[i] = nullptr;
        nameChanged(*entry);
        delete entry;
    }
    entries_ = 0;
    holes_ = false;
    if (presized_) {
        presized_ = false;  // empty, it lays keys out as a new table once more
        n_ = 0;
    }
    if (index_) {
        delete index_;
        index_ = new Index(n_);
    }
}

// Doubles the home half and re-places the entries in old slot order.
void MemberTable::grow() {
    unsigned oldSlots = 2 * n_;
    const unsigned grown = n_ == 0 ? 2 : 2 * n_;
    if (2 * grown <= blockSlots_) {
        growWithinBlock(grown);
        return;
    }
    Entry** old = slots_;
    uint32_t* oldHashes = hashes_;
    const unsigned oldBlockSlots = blockSlots_;
    n_ = grown;
    blockSlots_ = 2 * n_;
    slots_ = static_cast<Entry**>(Pool::takeZeroed(blockBytes(2 * n_)));
    hashes_ = reinterpret_cast<uint32_t*>(slots_ + 2 * n_);
    holes_ = false;
    Index* oldIndex = index_;
    index_ = n_ >= indexFrom ? new Index(n_) : nullptr;
    if (!index_) {
        for (unsigned i = 0; i < oldSlots; ++i) {
            if (old[i]) place(old[i], oldHashes[i]);
        }
    } else {
        // Where each old slot's entry went, then the index from the old one
        // (or, the first time, from the keys).
        std::unique_ptr<uint32_t[]> moved(new uint32_t[oldSlots]);
        for (unsigned i = 0; i < oldSlots; ++i) {
            if (old[i]) moved[i] = place(old[i], oldHashes[i]);
        }
        if (oldIndex) {
            index_->refill(*oldIndex, moved.get());
        } else {
            for (unsigned i = 0; i < oldSlots; ++i) {
                if (old[i]) index_->add(old[i]->key, moved[i]);
            }
        }
    }
    delete oldIndex;
    Pool::giveBackZeroed(old, blockBytes(oldBlockSlots));
}

// The same growth in the block a reset table kept: the entries and their
// hashes are set aside, the slots cleared and the entries placed again in
// old slot order, as into a new block.
void MemberTable::growWithinBlock(unsigned grown) {
    Entry* old[2 * spareHomeSize];
    uint32_t oldHashes[2 * spareHomeSize];
    const unsigned oldSlots = 2 * n_;
    for (unsigned i = 0; i < oldSlots; ++i) {
        old[i] = slots_[i];
        oldHashes[i] = old[i] ? hashes_[i] : 0;
    }
    n_ = grown;
    std::memset(static_cast<void*>(slots_), 0, 2 * n_ * sizeof(Entry*));
    hashes_ = reinterpret_cast<uint32_t*>(slots_ + 2 * n_);
    holes_ = false;
    for (unsigned i = 0; i < oldSlots; ++i) {
        if (old[i]) place(old[i], oldHashes[i]);
    }
}

void MemberTable::reset() {
    if (entries_ != 0 || presized_) clear();
    holes_ = false;
    n_ = 0;
}

void MemberTable::presize(unsigned home) {
    if (entries_ != 0 || index_ || home > spareHomeSize || home <= n_) return;
    if (2 * home > blockSlots_) {
        Pool::giveBackZeroed(slots_, blockBytes(blockSlots_));
        blockSlots_ = 2 * home;
        slots_ = static_cast<Entry**>(Pool::takeZeroed(blockBytes(blockSlots_)));
    } else {
        std::memset(static_cast<void*>(slots_), 0, 2 * home * sizeof(Entry*));
    }
    n_ = home;
    hashes_ = reinterpret_cast<uint32_t*>(slots_ + 2 * n_);
    holes_ = false;
    presized_ = true;
}

// The entries placed again in the order they came in, through the growths
// a new table would have made on the way.
void MemberTable::relayout() {
    presized_ = false;
    Entry* byOrder[2 * spareHomeSize] = {};
    uint32_t hashes[2 * spareHomeSize];
    const unsigned total = entries_;
    for (unsigned i = 0; i < 2 * n_; ++i) {
        if (Entry* entry = slots_[i]) {
            byOrder[entry->order] = entry;
            hashes[entry->order] = hashes_[i];
        }
    }
    std::memset(static_cast<void*>(slots_), 0, 2 * n_ * sizeof(Entry*));
    n_ = 0;
    entries_ = 0;
    holes_ = false;
    for (unsigned k = 0; k < total; ++k) {
        if (entries_ >= n_) grow();
        place(byOrder[k], hashes[k]);
        ++entries_;
    }
}

}  // namespace PSL
