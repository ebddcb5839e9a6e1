// The member table's placement is visible to scripts through the order of
// keys, so these cases pin it slot by slot.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "script/values/base.h"
#include "script/values/member_table.h"

namespace PSL {
namespace {

using string = variable::string;

// Slot contents, "-" for a free slot.
std::vector<std::string> layout(const MemberTable& table) {
    std::vector<std::string> slots;
    for (unsigned i = 0; i < table.slotCount(); ++i) {
        MemberTable::Entry* entry = table.slot(i);
        slots.push_back(entry ? std::string(entry->key.data(), entry->key.length()) : "-");
    }
    return slots;
}

std::vector<std::string> order(const MemberTable& table) {
    std::vector<std::string> keys;
    table.forEach([&](const MemberTable::Entry& entry) { keys.emplace_back(entry.key.data(), entry.key.length()); });
    return keys;
}

TEST(MemberTable, HashLooksAtTwoBytesAndTheLength) {
    EXPECT_EQ(MemberTable::hash(string("ab")), 0x6142u);
    EXPECT_EQ(MemberTable::hash(string("xb")), 0x7842u);
    EXPECT_EQ(MemberTable::hash(string()), 0u);
    EXPECT_EQ(MemberTable::hash(string::initHeader("")), 0u);
    // A byte of 0x80 or more is sign-extended: it sets every bit above its own.
    EXPECT_EQ(MemberTable::hash(string("\x82\xa0")), (0xFFFFFFA0u | 0xFFFF8200u) ^ 0x20u);
}

TEST(MemberTable, FirstKeyAndGrowth) {
    MemberTable table;
    EXPECT_EQ(table.homeSize(), 0u);
    table.getOrInsert(string("ab"));
    EXPECT_EQ(table.homeSize(), 2u);
    EXPECT_EQ(table.slotCount(), 4u);
    table.getOrInsert(string("xb"));
    // Both have home slot 0; the second goes to the overflow half.
    EXPECT_EQ(layout(table), (std::vector<std::string>{"ab", "-", "xb", "-"}));

    // The third key doubles the table; the old entries are re-placed in old
    // slot order: both now have home slot 2.
    table.getOrInsert(string("c"));
    EXPECT_EQ(table.homeSize(), 4u);
    EXPECT_EQ(layout(table), (std::vector<std::string>{"-", "-", "ab", "c", "-", "-", "xb", "-"}));
    EXPECT_EQ(order(table), (std::vector<std::string>{"ab", "c", "xb"}));
    EXPECT_EQ(table.find(string("xb")), 6);
    EXPECT_EQ(table.find(string("zz")), -1);
}

// Four keys ending in 'c' all have home slot 3 once n is 4: the overflow
// scan runs from slot 7 and wraps round to slot 4.
TEST(MemberTable, OverflowScanWrapsRound) {
    MemberTable table;
    for (const char* key : {"ac", "bc", "dc", "ec"}) table.getOrInsert(string(key));
    ASSERT_EQ(table.homeSize(), 4u);
    EXPECT_EQ(layout(table), (std::vector<std::string>{"-", "-", "-", "ac", "dc", "ec", "-", "bc"}));
    EXPECT_EQ(order(table), (std::vector<std::string>{"ac", "dc", "ec", "bc"}));

    // Erasing the home entry brings the lowest overflow entry of that home in.
    table.erase(string("ac"));
    EXPECT_EQ(layout(table), (std::vector<std::string>{"-", "-", "-", "dc", "-", "ec", "-", "bc"}));
    EXPECT_EQ(table.find(string("ec")), 5);
    EXPECT_EQ(table.find(string("bc")), 7);
}

TEST(MemberTable, EraseMovesAnOverflowEntryHome) {
    MemberTable table;
    table.getOrInsert(string("ab"));
    table.getOrInsert(string("xb"));
    table.erase(string("ab"));
    EXPECT_EQ(layout(table), (std::vector<std::string>{"xb", "-", "-", "-"}));
    EXPECT_EQ(table.entries(), 1u);
    EXPECT_EQ(table.find(string("xb")), 0);

    table.erase(string("missing"));
    EXPECT_EQ(table.entries(), 1u);
    table.erase(string("xb"));
    EXPECT_EQ(table.entries(), 0u);
    EXPECT_EQ(table.find(string("xb")), -1);
    EXPECT_EQ(table.homeSize(), 2u);  // tables never shrink
}

// A reset table (kept with its block for reuse) lays keys out as a new one
// does, through every growth up to the biggest it may keep and beyond.
TEST(MemberTable, ResetTablesLayKeysOutAsNewOnes) {
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back(std::string(i % 3 ? "x" : "a").append(std::to_string(i % 7)));
    for (int i = 0; i < 40; ++i) keys.push_back(std::string("k").append(std::to_string(i)));
    MemberTable reused;
    // Each round starts from a reset; the last one grows past the kept block.
    for (std::size_t count : {9, 3, 16, 12, 40}) {
        reused.reset();
        EXPECT_EQ(reused.entries(), 0u);
        EXPECT_EQ(reused.find(string(keys[0].c_str())), -1);
        MemberTable fresh;
        for (std::size_t i = 0; i < count; ++i) {
            reused.set(string(keys[i].c_str()), variable(int(i)));
            fresh.set(string(keys[i].c_str()), variable(int(i)));
            ASSERT_EQ(layout(reused), layout(fresh)) << count << " keys, after " << keys[i];
        }
        for (std::size_t i = 0; i < count; i += 2) {
            reused.erase(string(keys[i].c_str()));
            fresh.erase(string(keys[i].c_str()));
        }
        ASSERT_EQ(layout(reused), layout(fresh)) << count << " keys, half erased";
    }
}

// A presized table finds and re-points what it holds; laid out again (as
// whatever looks at its order first asks for), it is slot for slot the table
// the same inserts give from empty, and the handles found before still hold
// the same entries. An insert past its size and an erase lay it out first.
TEST(MemberTable, PresizedTablesLayOutAsGrownOnes) {
    const std::vector<std::string> keys = {"ab", "z", "f", "bb", "g", "x1", "a3", "x4", "k9", "aa", "b", "ba"};
    for (std::size_t count : {3, 5, 8, 12}) {
        for (unsigned home : {4u, 8u, 16u}) {
            MemberTable presized;
            presized.presize(home);
            EXPECT_TRUE(presized.presized());
            MemberTable fresh;
            std::vector<const variable*> handles;
            for (std::size_t i = 0; i < count; ++i) {
                presized.set(string(keys[i].c_str()), variable(int(i)));
                fresh.set(string(keys[i].c_str()), variable(int(i)));
                handles.push_back(
                    presized.findHandle(string(keys[i].c_str()), MemberTable::hash(string(keys[i].c_str()))));
            }
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_NE(handles[i], nullptr);
                EXPECT_EQ(handles[i]->value()->toInt(), int(i));
            }
            presized.relayout();
            EXPECT_FALSE(presized.presized());
            ASSERT_EQ(layout(presized), layout(fresh)) << count << " keys, " << home << " home slots";
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(presized.findHandle(string(keys[i].c_str()), MemberTable::hash(string(keys[i].c_str()))),
                          handles[i]);
            }
        }
    }
    // Past its size, and erasing from it.
    MemberTable grown;
    MemberTable erased;
    MemberTable fresh;
    grown.presize(4);
    erased.presize(8);
    for (std::size_t i = 0; i < 7; ++i) {
        grown.set(string(keys[i].c_str()), variable(int(i)));
        erased.set(string(keys[i].c_str()), variable(int(i)));
        fresh.set(string(keys[i].c_str()), variable(int(i)));
    }
    EXPECT_FALSE(grown.presized());
    EXPECT_EQ(layout(grown), layout(fresh));
    erased.erase(string("z"));
    fresh.erase(string("z"));
    EXPECT_FALSE(erased.presized());
    EXPECT_EQ(layout(erased), layout(fresh));
    // Cleared, it starts from empty again.
    MemberTable cleared;
    MemberTable another;
    cleared.presize(8);
    cleared.set(string("ab"), variable(1));
    cleared.clear();
    EXPECT_FALSE(cleared.presized());
    EXPECT_EQ(cleared.homeSize(), 0u);
    for (std::size_t i = 0; i < 5; ++i) {
        cleared.set(string(keys[i].c_str()), variable(int(i)));
        another.set(string(keys[i].c_str()), variable(int(i)));
    }
    EXPECT_EQ(layout(cleared), layout(another));
}

TEST(MemberTable, SetSharesTheCell) {
    MemberTable table;
    variable value(5);
    EXPECT_TRUE(table.set(string("x"), value));
    EXPECT_EQ(table.getOrInsert(string("x")).cell(), value.cell());
    variable other(6);
    EXPECT_FALSE(table.set(string("x"), other));
    EXPECT_EQ(table.getOrInsert(string("x")).cell(), other.cell());
    EXPECT_EQ(table.entries(), 1u);
    // A new entry from getOrInsert holds an empty object.
    EXPECT_EQ(table.getOrInsert(string("fresh")).type(), TypeCode::Object);
}

// Many keys that share a home slot still all find themselves after growth
// and erasing.
TEST(MemberTable, CollidingKeysSurviveGrowthAndErase) {
    MemberTable table;
    std::vector<std::string> keys;
    for (char first = 'a'; first <= 'z'; ++first) keys.push_back(std::string(1, first) + "_x");
    for (const std::string& key : keys) table.set(string(key.c_str()), variable(int(key[0])));
    for (const std::string& key : keys) ASSERT_GE(table.find(string(key.c_str())), 0) << key;
    for (size_t i = 0; i < keys.size(); i += 2) table.erase(string(keys[i].c_str()));
    for (size_t i = 0; i < keys.size(); ++i) {
        int slot = table.find(string(keys[i].c_str()));
        if (i % 2 == 0) {
            EXPECT_EQ(slot, -1) << keys[i];
        } else {
            ASSERT_GE(slot, 0) << keys[i];
            EXPECT_EQ(table.slot(unsigned(slot))->value.value()->toInt(), int(keys[i][0]));
        }
    }
}

// A hint is only a first guess: a slot that no longer holds the key, or a
// hint out of range, falls back to the full search and corrects the hint.
TEST(MemberTable, HintedLookupsCheckTheSlot) {
    MemberTable table;
    variable first(1), second(2), third(3);
    table.set(string("ab"), first);
    table.set(string("xb"), second);  // same home slot as "ab"
    int hint = -1;
    EXPECT_EQ(table.findCell(string("xb"), MemberTable::hash(string("xb")), hint), second.cell());
    EXPECT_EQ(hint, table.find(string("xb")));

    table.erase(string("ab"));  // "xb" moves to its home slot
    table.set(string("zz"), third);
    EXPECT_EQ(table.findCell(string("xb"), MemberTable::hash(string("xb")), hint), second.cell());
    EXPECT_EQ(hint, table.find(string("xb")));

    table.erase(string("xb"));
    EXPECT_EQ(table.findCell(string("xb"), MemberTable::hash(string("xb")), hint), nullptr);
    EXPECT_EQ(hint, -1);
    hint = 99;
    EXPECT_EQ(table.findCell(string("zz"), MemberTable::hash(string("zz")), hint), third.cell());
    EXPECT_EQ(hint, table.find(string("zz")));
}

// The placement rules written out plainly, slot by slot, to hold big tables
// (which find keys through an index) to the same layout.
class PlainTable {
public:
    void insert(const std::string& key) {
        if (find(key) >= 0) return;
        if (entries_ >= n_) grow();
        place(key);
        ++entries_;
    }
    void erase(const std::string& key) {
        int index = find(key);
        if (index < 0) return;
        slots_[index].reset();
        --entries_;
        if (unsigned(index) >= n_) return;
        for (unsigned i = n_; i < 2 * n_; ++i) {
            if (slots_[i] && home(*slots_[i]) == unsigned(index)) {
                slots_[index] = slots_[i];
                slots_[i].reset();
                return;
            }
        }
    }
    int find(const std::string& key) const {
        for (unsigned i = 0; i < slots_.size(); ++i) {
            if (slots_[i] == key) return int(i);
        }
        return -1;
    }
    std::vector<std::string> layout() const {
        std::vector<std::string> out;
        for (const auto& slot : slots_) out.push_back(slot ? *slot : "-");
        return out;
    }

private:
    unsigned home(const std::string& key) const { return MemberTable::hash(string(key.c_str())) & (n_ - 1); }
    void place(const std::string& key) {
        unsigned h = home(key);
        if (!slots_[h]) {
            slots_[h] = key;
            return;
        }
        for (unsigned step = 0; step < n_; ++step) {
            unsigned slot = n_ + (h + step) % n_;
            if (!slots_[slot]) {
                slots_[slot] = key;
                return;
            }
        }
    }
    void grow() {
        std::vector<std::optional<std::string>> old = std::move(slots_);
        n_ = n_ == 0 ? 2 : 2 * n_;
        slots_.assign(2 * n_, std::nullopt);
        for (const auto& slot : old) {
            if (slot) place(*slot);
        }
    }
    unsigned entries_ = 0;
    unsigned n_ = 0;
    std::vector<std::optional<std::string>> slots_;
};

// Keys that share a few dozen slot hashes ("k0" ... ) and random short keys,
// inserted and erased at random through several growths: the big table
// (which keeps an index) must lay its slots out exactly as the plain rules
// do and find every key the plain table finds.
TEST(MemberTable, BigTablesKeepThePlainLayout) {
    std::mt19937 random(33);
    for (int round = 0; round < 2; ++round) {
        MemberTable table;
        PlainTable plain;
        std::vector<std::string> keys;
        for (int i = 0; i < 3000; ++i) {
            if (round == 0) {
                keys.push_back(std::string("k").append(std::to_string(i)));
            } else {
                std::string key;
                for (unsigned length = 2 + random() % 6; key.size() < length;) key += char('a' + random() % 26);
                keys.push_back(key);
            }
        }
        for (int step = 0; step < 12000; ++step) {
            const std::string& key = keys[random() % (step < 6000 ? keys.size() : keys.size() / 2)];
            if (random() % 4 == 0) {
                table.erase(string(key.c_str()));
                plain.erase(key);
            } else {
                table.getOrInsert(string(key.c_str()));
                plain.insert(key);
            }
            if (step % 1000 == 999) {
                ASSERT_EQ(layout(table), plain.layout()) << "round " << round << " step " << step;
            }
        }
        EXPECT_TRUE(table.indexed());
        for (const std::string& key : keys) EXPECT_EQ(table.find(string(key.c_str())), plain.find(key)) << key;
        // Erasing everything leaves a table that finds nothing.
        for (const std::string& key : keys) table.erase(string(key.c_str()));
        EXPECT_EQ(table.entries(), 0u);
        for (const std::string& key : keys) EXPECT_EQ(table.find(string(key.c_str())), -1) << key;
    }
}

// A table big enough for its slots and index to be mapped blocks, grown
// many times with keys that share a few dozen slot hashes, then thinned out
// and refilled: after each stage the index finds every key in the slot that
// holds it, and nothing else.
TEST(MemberTable, IndexStaysInStepThroughGrowthAndErase) {
    MemberTable table;
    const int count = 70000;
    auto key = [](int i) { return string(std::string("k").append(std::to_string(i)).c_str()); };
    auto check = [&](const char* stage, auto present) {
        unsigned held = 0;
        for (unsigned slot = 0; slot < table.slotCount(); ++slot) {
            if (!table.slot(slot)) continue;
            ++held;
            ASSERT_EQ(table.find(table.slot(slot)->key), int(slot)) << stage;
        }
        EXPECT_EQ(held, table.entries()) << stage;
        for (int i = 0; i < count; ++i) {
            if (!present(i)) {
                ASSERT_EQ(table.find(key(i)), -1) << stage << " k" << i;
            }
        }
    };
    for (int i = 0; i < count; ++i) table.set(key(i), variable(i));
    ASSERT_GE(std::size_t(table.slotCount()) * sizeof(MemberTable::Entry*), Pool::largeBlock);
    check("filled", [](int) { return true; });

    for (int i = 0; i < count; i += 3) table.erase(key(i));
    check("thinned", [](int i) { return i % 3 != 0; });

    for (int i = 0; i < count; i += 3) table.set(key(i), variable(-i));
    check("refilled", [](int) { return true; });
    for (int i = 0; i < count; ++i) {
        int slot = table.find(key(i));
        ASSERT_GE(slot, 0) << i;
        ASSERT_EQ(table.slot(unsigned(slot))->value.value()->toInt(), i % 3 == 0 ? -i : i);
    }
}

}  // namespace
}  // namespace PSL
