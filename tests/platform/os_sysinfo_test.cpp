/*
 * Checks what the platform layer reports about the machine, its processes, pads and processor
 * features against what the test can learn itself from its own pid, the kernel's /proc files and
 * programs it starts. One test runs this same binary again from a very long path, so the report
 * test must hold in both runs. Files and folders are made under the working directory, and each
 * test that makes a folder first clears what an earlier run left there.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sjis.h"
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
    // Fatal, because the next check reads through the iterator.
    ASSERT_NE(self, report.processes.end());
    // Holds in the run from the long path too, since the hard link made there has the same file
    // name.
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
    // In the run from the long path the file name lies beyond byte 255 and is cut off. The match
    // then comes from the outer folder, sysinfo_platform_tests, so that folder's name has to keep
    // these words.
    EXPECT_NE(report.programPath.find("platform_tests"), std::string::npos);
    // Conversion fails on a lead byte without its trail, so a path cut in the middle of a
    // character is caught here.
    EXPECT_TRUE(platform::ToUtf8(report.programPath).has_value()) << "not whole Shift-JIS characters";
}

// A program path longer than the report holds is cut to 255 bytes between
// two characters: this program, linked under folders of katakana, runs the
// test above again.
TEST(SystemInfo, ALongProgramPathIsCutBetweenCharacters) {
    // One folder name takes 240 bytes in UTF-8, within the 255 that Linux file systems commonly
    // allow for a name, and 160 in Shift-JIS. Two of them with their separator make 321 bytes,
    // past the report's 255 wherever the test runs.
    std::string katakana;
    for (int i = 0; i < 80; ++i) katakana += "\xE3\x83\x86";  // 80 double-byte characters in Shift-JIS
    const std::filesystem::path folder = std::filesystem::path("sysinfo_platform_tests") / katakana / katakana;
    std::filesystem::remove_all("sysinfo_platform_tests");
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "platform_tests";
    std::error_code error;
    // Linux resolves symbolic links in /proc/self/exe, so a symbolic link would lead back to the
    // short path. A hard link can't cross file systems, and the error_code form turns that failure
    // into a skip instead of an exception.
    std::filesystem::create_hard_link(std::filesystem::read_symlink("/proc/self/exe"), program, error);
    if (error) {
        std::filesystem::remove_all("sysinfo_platform_tests");
        GTEST_SKIP() << "no hard link here: " << error.message();
    }
    const std::string command =
        "'" + program.string() +
        "' --gtest_filter=SystemInfo.ReportsThisProcessAndItsMachine > sysinfo_long_path.txt 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in("sysinfo_long_path.txt");
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all("sysinfo_platform_tests");
    EXPECT_EQ(status, 0) << output;
    // GoogleTest can also exit with 0 when the filter matches nothing, so the summary line proves
    // that the test really ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST(SystemInfo, PadsAreNumberedFromOne) {
    const int count = platform::GetPadCount();
    EXPECT_GE(count, 0);
    char instance[64], product[64];
    // The fill shows whether a refused pad number still wrote to the buffer.
    std::memset(instance, 'x', sizeof instance);
    EXPECT_EQ(platform::GetPadName(0, instance, product), -1);
    EXPECT_EQ(platform::GetPadName(count + 1, instance, product), -1);
    EXPECT_EQ(instance[0], 'x');
    for (int pad = 1; pad <= count; ++pad) {
        ASSERT_EQ(platform::GetPadName(pad, instance, product), 0);
        EXPECT_LT(std::strlen(instance), 64u);
    }
}

// The processor features match the flags the kernel lists for the first
// processor.
TEST(SystemInfo, ProcessorFeaturesMatchTheKernelsFlags) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string flags;
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.starts_with("flags")) {
            // A space on both sides of each flag lets " sse " match neither "sse2" nor "ssse3",
            // and the one added here covers the last flag of the line.
            flags = line.substr(line.find(':') + 1) + " ";
            break;
        }
    if (flags.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo on this processor";
    const struct {
        const char* flag;
        int (*query)();
    } features[] = {
        {" mmx ", platform::IsMmxAvailable},
        {" sse ", platform::IsSseAvailable},
        {" sse2 ", platform::IsSse2Available},
    };
    for (const auto& f : features) EXPECT_EQ(f.query(), flags.find(f.flag) != std::string::npos ? 1 : 0) << f.flag;
    EXPECT_EQ(platform::IsPerformanceCounterAvailable(), 1);
    EXPECT_EQ(platform::IsPadXInput(1), 0);
}

// A program file named with characters that have no Shift-JIS form is listed
// with its ASCII kept and one '?' for each other character; one that has a
// Shift-JIS form is listed in it.
TEST(SystemInfo, ProcessNamesComeInShiftJis) {
    const std::filesystem::path sleep =
        std::filesystem::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : std::filesystem::path("/bin/sleep");
    ASSERT_TRUE(std::filesystem::exists(sleep));
    const std::filesystem::path folder = "sysinfo_programs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Case {
        std::string file, listed;
        pid_t pid = 0;
    } cases[] = {
        {"zsleep-\xF0\x9F\x98\x80!", "zsleep-?!"},       // an emoji
        {"zsleep-\xC3\xA9t\xC3\xA9", "zsleep-?t?"},      // accented letters
        {"zsleep-\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88",  // katakana
         "zsleep-\x83\x65\x83\x58\x83\x67"},
    };
    for (Case& c : cases) {
        const std::filesystem::path program = folder / c.file;
        std::filesystem::copy_file(sleep, program);
        // argv needs writable characters, and both strings must live until posix_spawn returns.
        // Sixty seconds keeps the program alive while the report is made.
        std::string name = c.file, seconds = "60";
        char* argv[] = {name.data(), seconds.data(), nullptr};
        ASSERT_EQ(posix_spawn(&c.pid, program.c_str(), nullptr, nullptr, argv, environ), 0) << program;
    }
    const platform::sys::Report report = platform::sys::QueryReport();
    for (Case& c : cases) {
        const auto found = std::find_if(report.processes.begin(), report.processes.end(),
                                        [&](const auto& p) { return p.pid == unsigned(c.pid); });
        // A missing process is a non-fatal failure, so the loop still kills and reaps each child
        // before the folder goes.
        if (found == report.processes.end())
            ADD_FAILURE() << "process " << c.pid << " not listed";
        else
            EXPECT_EQ(found->name, c.listed);
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
