/*
 * Tests the table that maps integer handles to shared objects, each registered under a kind that
 * lookups must match. The table is shared by the whole process, so the fixture opens it before and
 * after each test. The tests register objects, then check what lookup and release answer for live,
 * stale, wrong and closed-table handles.
 */
#include "platform/impl/common/handles.h"

#include <gtest/gtest.h>

namespace {

using platform::Handle;
using namespace platform::impl;

// The table as the kit's start leaves it, whatever an earlier test (a kit
// shutdown closes it) left behind.
class Handles : public ::testing::Test {
protected:
    void SetUp() override { OpenHandleTable(); }
    void TearDown() override { OpenHandleTable(); }
};

TEST_F(Handles, NeverZeroOneOrNegativeAndCheckedByKind) {
    Handle h = RegisterHandle(HandleKind::Image, std::make_shared<int>(7));
    ASSERT_GE(h, 0x10000000);
    EXPECT_EQ(*LookupAs<int>(h, HandleKind::Image), 7);
    EXPECT_EQ(LookupHandle(h, HandleKind::Sound), nullptr);
    EXPECT_EQ(KindOfHandle(h), 1);
    for (Handle bad : {0, 1, -1, -2}) {
        EXPECT_EQ(KindOfHandle(bad), 0);
        EXPECT_EQ(ReleaseHandle(bad), -1);
    }
    EXPECT_EQ(ReleaseHandle(h), 0);
}

TEST_F(Handles, StaleHandleIsRefusedAfterItsSlotIsReused) {
    Handle first = RegisterHandle(HandleKind::Sound, std::make_shared<int>(1));
    ASSERT_EQ(ReleaseHandle(first), 0);
    EXPECT_EQ(ReleaseHandle(first), -1);
    // The slot is reused with a new generation: the old handle stays dead
    // for (at least) 255 further reuses.
    for (int i = 0; i < 255; ++i) {
        Handle h = RegisterHandle(HandleKind::Sound, std::make_shared<int>(i));
        ASSERT_NE(h, first);
        EXPECT_EQ(LookupHandle(first, HandleKind::Sound), nullptr);
        // Frees the slot for the next turn; without this the handles would pile up in other slots
        // and the generations would go untested.
        ReleaseHandle(h);
    }
}

TEST_F(Handles, ReleaseDropsTheObjectAndClosedTableRefusesEverything) {
    auto object = std::make_shared<int>(3);
    std::weak_ptr<int> watch = object;
    // The move leaves the table as sole owner, so an expired watch proves that the release dropped
    // the object.
    Handle h = RegisterHandle(HandleKind::Mask, std::move(object));
    ReleaseAllHandles(HandleKind::Mask);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(LookupHandle(h, HandleKind::Mask), nullptr);

    Handle live = RegisterHandle(HandleKind::Image, std::make_shared<int>(4));
    CloseHandleTable();
    EXPECT_EQ(RegisterHandle(HandleKind::Image, std::make_shared<int>(5)), -1);
    EXPECT_EQ(LookupHandle(live, HandleKind::Image), nullptr);
    EXPECT_EQ(ReleaseHandle(live), -1);
    OpenHandleTable();
    // Closing refused access but kept the entry, so the same handle can be released after
    // reopening.
    EXPECT_EQ(ReleaseHandle(live), 0);
}

}  // namespace
