/*
 * Checks the system report that the engine logs at start-up, both from made-up data and from the
 * running machine. The first tests pass a fixed report to writeSystemReport and compare the
 * captured lines exactly. The later ones configure a headless kit, call initEngine, and shut the
 * kit down again so that the next test can start it afresh. The order of the lines matters:
 * processes first, then the heading, with the program path last.
 */
#include "engine/system_report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>

#include "engine/log.h"
#include "platform/kit.h"

namespace {

// Runs write with stdout captured and returns one entry per line. Because split drops a trailing
// empty piece, the final newline adds no extra entry, and no output at all gives an empty vector.
std::vector<std::string> loggedLines(const std::function<void()>& write) {
    testing::internal::CaptureStdout();
    write();
    const Zorel::String out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    for (const Zorel::String& line : out.split("\n")) lines.push_back(line);
    return lines;
}

// Leaves pads unset, which the report shows as JoypadNum 0 with no lines per pad. The flags are
// mixed so that both the 有効 and 無効 wordings appear.
Zorel::SystemReport sampleReport() {
    Zorel::SystemReport report;
    report.processes = {{"init", 1}, {"zorel", 4242}};
    report.osName = "Debian GNU/Linux 12 (bookworm)";
    report.logicalProcessors = 8;
    report.cpuName = "Test CPU";
    report.cpuSpeed = 2096;
    report.freeMemory = 1536.5;
    report.totalMemory = 4096;
    report.computerName = "host";
    report.userName = "";
    report.performanceCounter = true;
    report.mmx = true;
    report.sse = false;
    report.sse2 = true;
    report.mouseButtons = 3;
    report.screenWidth = 1920;
    report.screenHeight = 1080;
    report.programPath = "/games/zorel/zorel";
    return report;
}

TEST(SystemReport, WritesEveryLineInItsFixedForm) {
    const std::vector<std::string> expected = {
        "[Info]\tProcesses: ",
        "[Info]\tinit  (PID: 1)",
        "[Info]\tzorel  (PID: 4242)",
        "[Info]\tZorel Engine Log",
        "[Info]\tOS: Debian GNU/Linux 12 (bookworm)",
        "[Info]\tNumberOfProcessors: 8",
        "[Info]\tCPUName: Test CPU",
        "[Info]\tCPUSpeed: 2096",
        "[Info]\tMemory: 1536.500000MB / 4096.000000MB",
        "[Info]\tPCName: host",
        "[Info]\tUserName: ",
        "[Info]\tPerformanceCounter: 有効",
        "[Info]\tMMX: 有効",
        "[Info]\tSSE: 無効",
        "[Info]\tSSE2: 有効",
        "[Info]\tJoypadNum: 0",
        "[Info]\tMouseButtonNum: 3",
        "[Info]\tSystemMetrics: 1920*1080",
        "[Info]\tPath: /games/zorel/zorel",
    };
    // Comparing the whole vector also catches extra, missing or reordered lines.
    EXPECT_EQ(loggedLines([] { Zorel::writeSystemReport(sampleReport()); }), expected);
}

TEST(SystemReport, PadLinesAreNumberedFromZero) {
    Zorel::SystemReport report = sampleReport();
    report.pads = {{"Pad A", "Product A", false}, {"Pad B", "Product B", true}};
    const std::vector<std::string> lines = loggedLines([&] { Zorel::writeSystemReport(report); });

    const auto count = std::find(lines.begin(), lines.end(), "[Info]\tJoypadNum: 2");
    // Stops here if the line is missing, because the range below is built from this iterator.
    ASSERT_NE(count, lines.end());
    // Seven lines: three for each of the two pads, then the mouse line, which shows that nothing
    // else follows the last pad.
    const std::vector<std::string> padLines(count + 1, count + 8);
    EXPECT_EQ(padLines, (std::vector<std::string>{
                            "[Info]\tJoypad0 Name: Pad A",
                            "[Info]\tJoypad0 ProductName: Product A",
                            "[Info]\tJoypad0 XInput: 無効",
                            "[Info]\tJoypad1 Name: Pad B",
                            "[Info]\tJoypad1 ProductName: Product B",
                            "[Info]\tJoypad1 XInput: 有効",
                            "[Info]\tMouseButtonNum: 3",
                        }));
}

TEST(SystemReport, WithTheLogOffNothingIsWrittenButTheKitStarts) {
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    Zorel::logSettings().enabled = false;
    EXPECT_EQ(loggedLines([] { Zorel::initEngine(); }), std::vector<std::string>{});
    // The setting is global, and the next test reads its lines from the log.
    Zorel::logSettings().enabled = true;
    // An empty log alone would also fit an initEngine that did nothing.
    EXPECT_TRUE(platform::IsKitInitialized());
    platform::ShutdownKit();
}

// The real machine: this test program shows up in the process list before
// the heading, and the path names it.
TEST(SystemReport, DescribesTheRunningProgram) {
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    const std::vector<std::string> lines = loggedLines([] { Zorel::initEngine(); });
    // Shut down before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the kit running.
    platform::ShutdownKit();

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[Info]\tProcesses: ");
    const auto heading = std::find(lines.begin(), lines.end(), "[Info]\tZorel Engine Log");
    ASSERT_NE(heading, lines.end());
    // The process name is fixed here, so renaming the test executable means changing this text and
    // the path check below.
    const std::string self = "[Info]\tengine_tests  (PID: " + std::to_string(getpid()) + ")";
    // The search ends at the heading, so a result equal to heading means the process was not
    // listed before it.
    EXPECT_NE(std::find(lines.begin(), heading, self), heading);
    EXPECT_EQ(lines.back().rfind("[Info]\tPath: /", 0), 0u);
    EXPECT_NE(lines.back().find("engine_tests"), std::string::npos);
}

}  // namespace
