/*
 * Checks folder searches and wildcard matching against expected results. The search tests share a
 * fixture that makes a fresh temporary folder the working folder, so their relative patterns see
 * what the test itself created. A search runs from FileFindFirst, which already fills in the first
 * entry, through FileFindNext until it returns nonzero, to FileFindClose; list() wraps that path
 * and keeps the names in search order. The wildcard test touches no files and calls the matcher
 * directly.
 */
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files_folder.h"
#include "platform/file.h"
#include "platform/impl/common/find.h"

namespace {

using FileFind = TempWorkingFolder;

// Every entry of a search, "name" or "name/" for folders.
std::vector<std::string> list(const char* pattern) {
    std::vector<std::string> names;
    platform::FindEntry entry;
    const int handle = platform::FileFindFirst(pattern, &entry);
    // No match and a missing folder both end here as an empty list, with no handle to close.
    if (handle == -1) return names;
    // The first entry must be stored before FileFindNext overwrites it.
    do names.push_back(std::string(entry.name) + (entry.folder ? "/" : ""));
    while (platform::FileFindNext(handle, &entry) == 0);
    EXPECT_EQ(platform::FileFindClose(handle), 0);
    // A second close has to fail, which shows that the first one gave the handle up.
    EXPECT_EQ(platform::FileFindClose(handle), -1);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(FileFind, PatternsMatchWithoutCaseAndComeSortedWithoutCase) {
    for (const char* name : {"ss/002.PNG", "ss/001.png", "ss/10.png", "ss/b.png", "ss/Abcd.png", "ss/c.txt"})
        makeFile(name, "x");
    // In byte order "Sub.png" would come before "b.png" (0x53 against 0x62), so its last place
    // shows that case is ignored in sorting.
    std::filesystem::create_directory("ss/Sub.png");
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"ss\\???.png", {"001.png", "002.PNG", "Sub.png/"}},
        {"SS/*.PNG", {"001.png", "002.PNG", "10.png", "Abcd.png", "b.png", "Sub.png/"}},
        {"ss/*", {"./", "../", "001.png", "002.PNG", "10.png", "Abcd.png", "b.png", "c.txt", "Sub.png/"}},
        {"ss/a*d.PNG", {"Abcd.png"}},
        {"ss/c.txt", {"c.txt"}},
        {"ss/*.bmp", {}},
        {"nofolder/*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(list(c.pattern), c.expected) << c.pattern;
}

TEST_F(FileFind, EntriesCarrySizeAndFolderFlag) {
    makeFile("data/voice/1/a.wav", "12345");
    platform::FindEntry entry;
    int handle = platform::FileFindFirst("data/voice/1/*.wav", &entry);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(entry.size, 5);
    EXPECT_FALSE(entry.folder);
    EXPECT_GE(entry.written.year, 2020);
    EXPECT_EQ(platform::FileFindNext(handle, &entry), -1);
    platform::FileFindClose(handle);
}

// A symbolic link is marked as one, and described by what it leads to; a
// plain file or folder is no link. The time of the last write comes to the
// nanosecond.
TEST_F(FileFind, LinksAreMarkedAndWritesTimedToTheNanosecond) {
    namespace fs = std::filesystem;
    makeFile("save/real/a.txt", "123");
    makeFile("save/plain.txt", "12345");
    // A link's target is resolved from the link's own folder, so "real" means save/real.
    fs::create_directory_symlink("real", "save/linked");
    fs::create_symlink("plain.txt", "save/file_link");
    fs::create_symlink("nowhere", "save/broken");
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(2) + std::chrono::nanoseconds(123456789);
    fs::last_write_time("save/plain.txt", written);

    struct Seen {
        bool folder, link;
        int64_t size;
    };
    // Keyed by name, so the checks below don't depend on search order.
    std::map<std::string, Seen> seen;
    int64_t plainNanos = 0;
    platform::FindEntry entry;
    const int handle = platform::FileFindFirst("save/*", &entry);
    ASSERT_NE(handle, -1);
    do {
        seen[entry.name] = {entry.folder, entry.link, entry.size};
        if (std::string(entry.name) == "plain.txt") plainNanos = entry.writtenNanos;
    } while (platform::FileFindNext(handle, &entry) == 0);
    platform::FileFindClose(handle);

    ASSERT_EQ(seen.size(), 7u);  // ".", "..", and the five
    EXPECT_TRUE(seen["linked"].folder && seen["linked"].link);
    // Size 5 is that of plain.txt's contents; the link itself would measure 9, the length of its
    // target's name.
    EXPECT_TRUE(!seen["file_link"].folder && seen["file_link"].link && seen["file_link"].size == 5);
    EXPECT_TRUE(seen["broken"].link);
    EXPECT_TRUE(seen["real"].folder && !seen["real"].link);
    EXPECT_TRUE(!seen["plain.txt"].folder && !seen["plain.txt"].link);
    // file_clock may count from another epoch, so the time is moved to the system clock's before
    // comparing.
    const auto expected = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    EXPECT_EQ(plainNanos, expected.count());
}

TEST_F(FileFind, NamesComeBackAsShiftJis) {
    makeFile("battler/ソ.psl", "x");
    EXPECT_EQ(list("battler/*.psl"), Names{"\x83\x5C.psl"});
    EXPECT_EQ(list("battler/?.psl"), Names{"\x83\x5C.psl"});  // one double-byte character
}

TEST(Wildcard, MatchesCharactersNotBytes) {
    // Some literals are split because a hex escape swallows every hex digit after it: "\x41a"
    // would be read as one number.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"abc.png", "*.PNG", true},
        {"a.b.png", "*.png", true},
        {"abc.png", "a?c.*", true},
        {"abc.png", "a??c.*", false},
        {"", "*", true},
        {"abc", "", false},
        {"\x83\x41.txt", "?.txt", true},  // one double-byte character
        {"\x83\x41.txt", "??.txt", false},
        {"\x83\x61.txt", "\x83\x41.txt", false},  // trail bytes are never case-folded
        {"\x83\x41"
         "a",
         "\x83\x41"
         "A",
         true},
        {"aXbXc", "*X*c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::impl::WildcardMatch(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

}  // namespace
