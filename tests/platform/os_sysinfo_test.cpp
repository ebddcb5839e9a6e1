#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sysinfo.h"

namespace {

TEST(SystemInfo, DescribesThisMachine) {
    platform::SystemInfo info;
    ASSERT_EQ(platform::QuerySystemInfo(&info), 0);
    EXPECT_FALSE(info.osName.empty());
    EXPECT_GT(info.totalMemory, 0.0);
    EXPECT_GE(info.freeMemory, 0.0);
    EXPECT_LE(info.freeMemory, info.totalMemory);
    EXPECT_EQ(platform::QuerySystemInfo(nullptr), -1);
}

TEST(SystemInfo, ReportsThisProcessAndItsMachine) {
    const platform::sys::Report report = platform::sys::QueryReport();

    const auto self = std::find_if(report.processes.begin(), report.processes.end(),
                                   [](const auto& p) { return p.pid == unsigned(getpid()); });
    ASSERT_NE(self, report.processes.end());
    EXPECT_EQ(self->name, "platform_tests");
    EXPECT_TRUE(std::is_sorted(report.processes.begin(), report.processes.end(),
                               [](const auto& a, const auto& b) { return a.pid < b.pid; }));
    EXPECT_LE(report.processes.size(), 1024u);

    EXPECT_GE(report.logicalProcessors, 1);
    EXPECT_EQ(report.mouseButtons, 3);
    EXPECT_LE(report.computerName.size(), 63u);
    EXPECT_LE(report.userName.size(), 63u);
    EXPECT_LE(report.programPath.size(), 255u);
    EXPECT_EQ(report.programPath.front(), '/');
    EXPECT_NE(report.programPath.find("platform_tests"), std::string::npos);
}

TEST(SystemInfo, PadsAreNumberedFromOne) {
    const int count = platform::GetPadCount();
    EXPECT_GE(count, 0);
    char instance[64], product[64];
    std::memset(instance, 'x', sizeof instance);
    EXPECT_EQ(platform::GetPadName(0, instance, product), -1);
    EXPECT_EQ(platform::GetPadName(count + 1, instance, product), -1);
    EXPECT_EQ(instance[0], 'x');
    for (int pad = 1; pad <= count; ++pad) {
        ASSERT_EQ(platform::GetPadName(pad, instance, product), 0);
        EXPECT_LT(std::strlen(instance), 64u);
    }
}

}  // namespace
