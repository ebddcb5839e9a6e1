// The cycle collector: cycles go, everything held from outside stays.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "script/gc.h"
#include "script/values/base.h"
#include "script/values/native.h"
#include "script/values/object.h"
#include "script/assembler.h"
#include "script/value_testing.h"

namespace PSL {
namespace {

using testing::text;

int destructorRuns = 0;
variable countDestructor(variable&, variable&) {
    ++destructorRuns;
    return variable();
}

variable withDestructor(CMethod destructor) {
    variable object;
    object["data"] = 1;
    object.value()->setMember(destructorName(), variable(destructor).cell());
    object.value()->setOwner(object.cell());
    return object;
}

void link(const variable& from, const char* name, const variable& to) {
    from.value()->setMember(variable::string(name), to.cell());
}

bool isFree(Cell* cell) { return cell->value == nullptr; }

void collect() { collectGarbage(Pool::instance().cells()); }

unsigned liveCells() {
    unsigned live = 0;
    for (CellList::Block* block = Pool::instance().cells().firstBlock(); block; block = block->next) {
        for (Cell& cell : block->cells) live += cell.value != nullptr;
    }
    return live;
}

// Starts from a pool without garbage left by earlier tests.
class GarbageCollector : public ::testing::Test {
protected:
    void SetUp() override {
        collect();
        destructorRuns = 0;
    }
};

TEST_F(GarbageCollector, FreesACycleAndRunsEachDestructorOnce) {
    Cell* first;
    Cell* second;
    Cell* self;
    {
        variable a = withDestructor(countDestructor);
        variable b = withDestructor(countDestructor);
        link(a, "other", b);
        link(b, "other", a);
        variable loop = withDestructor(countDestructor);
        link(loop, "me", loop);
        first = a.cell();
        second = b.cell();
        self = loop.cell();
    }
    EXPECT_EQ(destructorRuns, 0);
    collect();
    EXPECT_EQ(destructorRuns, 3);
    EXPECT_TRUE(isFree(first));
    EXPECT_TRUE(isFree(second));
    EXPECT_TRUE(isFree(self));
    collect();
    EXPECT_EQ(destructorRuns, 3);
}

TEST_F(GarbageCollector, KeepsCellsHeldFromOutsideOrFromTheGlobals) {
    {
        variable held = withDestructor(countDestructor);
        {
            variable partner = withDestructor(countDestructor);
            link(held, "other", partner);
            link(partner, "other", held);
        }
        Cell* partnerCell = held.value()->findMember(variable::string("other"));
        {
            variable global = withDestructor(countDestructor);
            link(global, "me", global);
            link(globalObject(), "gcKept", global);
        }
        uint32_t before = held.cell()->refcount;
        collect();
        EXPECT_EQ(destructorRuns, 0);
        EXPECT_EQ(held.cell()->refcount, before);  // marks are cleared again
        EXPECT_EQ(partnerCell->value->typeCode(), int(TypeCode::Object));
        EXPECT_EQ(text(globalObject()["gcKept"]["data"]), "1");
        globalObject().value()->eraseMember(variable::string("gcKept"));
    }
    collect();  // both cycles are garbage now: leave none behind
    EXPECT_EQ(destructorRuns, 3);
}

// Number cells let go are kept for the next numbers; the cells a collection
// frees (each garbage cell ends as a number) and those it finds kept must
// still come out of the cell list once each.
TEST_F(GarbageCollector, CellsFreedAsNumbersAreHandedOutOnceEach) {
    {
        variable a = withDestructor(countDestructor);
        variable b = withDestructor(countDestructor);
        link(a, "other", b);
        link(b, "other", a);
        a["x"] = 1.5;
        b["n"] = 2;
    }
    { variable spare(3); }
    collect();
    EXPECT_EQ(destructorRuns, 2);
    std::vector<variable> numbers;
    std::set<Cell*> seen;
    for (int i = 0; i < 3 * int(CellList::cellsPerBlock); ++i) {
        numbers.push_back(i % 2 ? variable(i) : variable(double(i)));
        EXPECT_TRUE(seen.insert(numbers.back().cell()).second) << "cell handed out twice at " << i;
    }
    for (int i = 0; i < int(numbers.size()); ++i) {
        ASSERT_EQ(numbers[i].value()->toInt(), i);
    }
}

// A count above 2^24 must be compared whole: its low bits alone could match
// the references the cycle explains.
TEST_F(GarbageCollector, AHugeOutsideCountIsNeverTakenForGarbage) {
    variable a = withDestructor(countDestructor);
    Cell* cell = a.cell();
    link(a, "me", a);
    // Pretend 2^24 further handles are held outside: bits 0..23 now read 1,
    // which the self-reference alone would explain.
    cell->refcount = (cell->refcount - 1) + (1u << 24);
    collect();
    EXPECT_EQ(destructorRuns, 0);
    ASSERT_FALSE(isFree(cell));
    cell->refcount = (cell->refcount - (1u << 24)) + 1;
    a.value()->eraseMember(variable::string("me"));
}

// A constant of a function's code is held by the code, which no cell
// explains, so the collector keeps it as held from outside; when the
// function goes with its cycle, the constant must go with it.
TEST_F(GarbageCollector, FreesTheConstantsOfCodeThatGoesWithACycle) {
    const unsigned before = liveCells();
    {
        variable holder;
        link(holder, "me", holder);
        testing::setMember(holder, "f", testing::assemble("PUSH_STRING \" \"; PUSH_INT 7"));
    }
    EXPECT_GT(liveCells(), before);
    collect();
    EXPECT_EQ(liveCells(), before);
}

variable rescueSelf(variable& self, variable&) {
    globalObject().value()->setMember(variable::string("gcRescued"), self.cell());
    return variable();
}

// A destructor that stores its garbage object away leaves the int 0 there.
TEST_F(GarbageCollector, AnObjectStoredByItsDestructorBecomesZero) {
    {
        variable a = withDestructor(rescueSelf);
        link(a, "me", a);
    }
    collect();
    variable stored = globalObject()["gcRescued"];
    EXPECT_EQ(stored.type(), TypeCode::Int);
    EXPECT_EQ(text(stored), "0");
    globalObject().value()->eraseMember(variable::string("gcRescued"));
}

// Earlier tests may leave free cells scattered over blocks that stay in use,
// so the cycles are made until two new blocks hold nothing else.
TEST_F(GarbageCollector, GivesBackBlocksThatBecameEmpty) {
    CellList& cells = Pool::instance().cells();
    unsigned before = cells.blockCount();
    for (int i = 0; i < 1000000 && cells.blockCount() < before + 2; ++i) {
        variable a;
        link(a, "me", a);
    }
    ASSERT_EQ(cells.blockCount(), before + 2);
    collect();
    EXPECT_EQ(cells.blockCount(), before);
    variable after(5);  // the rebuilt free list still works
    EXPECT_EQ(text(after), "5");
}

}  // namespace
}  // namespace PSL
