#include "archive/layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include <dirent.h>
#include <sys/resource.h>

#include "archive/fixtures.h"
#include "platform/file.h"
#include "platform/rawfile.h"
#include "support/scoped.h"

namespace {

using fixtures::Bytes;
using packer::File;

// Each test works in its own folder with archives switched on, as the game
// runs after start-up.
class ArchiveLayer : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::string("layer_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        platform::SetUseArchives(1);
        platform::SetArchiveFileExtension("dat");
        platform::SetArchiveKey("Zorel01");
        archive::datInstallFileLayer();
    }
    void TearDown() override {
        platform::SetUseArchives(0);
        platform::SetArchiveKey(nullptr);
        platform::SetArchiveFileOps(nullptr);
    }
    std::string at(const std::string& path) const { return root_ + "/" + path; }
    void archiveAt(const std::string& path, const std::vector<File>& files, packer::Options options = {}) {
        if (options.keyText.empty()) options.keyText = "Zorel01";
        fixtures::writeFile(at(path), packer::pack(files, options));
    }
    void looseAt(const std::string& path, const std::string& text) {
        fixtures::writeFile(at(path), packer::toBytes(text));
    }
    std::string read(const std::string& path, int* inArchive = nullptr) {
        int h = platform::FileOpenRead(at(path).c_str());
        if (h == 0) return "<none>";
        if (inArchive) *inArchive = archive::datStreamInArchive(h);
        std::string out;
        char buffer[7];  // small reads cross chunk edges
        int64_t n;
        while ((n = platform::FileReadBytes(buffer, sizeof(buffer), h)) > 0) out.append(buffer, size_t(n));
        platform::FileCloseRead(h);
        return out;
    }
    std::string root_;
};

TEST_F(ArchiveLayer, FolderArchiveFirstThenLooseFiles) {
    archiveAt("data/x.dat", {{"a.png", packer::toBytes("from the archive")},
                             {"sub/b.txt", packer::toBytes("nested")},
                             {"c.bin", fixtures::compressible(30000, 5), true, true}});
    looseAt("data/x/a.png", "loose a");
    looseAt("data/x/only.txt", "loose only");
    looseAt("data/xextra/b.png", "loose extra");

    int inArchive = -1;
    EXPECT_EQ(read("data/x/a.png", &inArchive), "from the archive");
    EXPECT_EQ(inArchive, 1);
    EXPECT_EQ(read("data/X/SUB/B.TXT"), "nested");
    EXPECT_EQ(read("data\\x\\sub\\b.txt"), "nested");
    EXPECT_EQ(read("data/x/only.txt", &inArchive), "loose only");
    EXPECT_EQ(inArchive, 0);
    EXPECT_EQ(read("data/x/missing.txt"), "<none>");
    EXPECT_EQ(read("data/xextra/b.png"), "loose extra") << "data/x's archive does not cover data/xextra";
    Bytes c = fixtures::compressible(30000, 5);
    EXPECT_EQ(read("data/x/c.bin"), std::string(c.begin(), c.end()));

    EXPECT_EQ(platform::FileSizeByPath(at("data/x/a.png").c_str()), 16);
    EXPECT_EQ(platform::FileSizeByPath(at("data/x/c.bin").c_str()), 30000);
    EXPECT_EQ(platform::FileSizeByPath(at("data/x/only.txt").c_str()), 10);
    EXPECT_EQ(platform::FileSizeByPath(at("data/x/missing.txt").c_str()), -1);
}

TEST_F(ArchiveLayer, OutermostArchiveWins) {
    archiveAt("data.dat", {{"x/a.png", packer::toBytes("outer")}});
    archiveAt("data/x.dat", {{"a.png", packer::toBytes("inner")}, {"b.png", packer::toBytes("inner b")}});
    EXPECT_EQ(read("data/x/a.png"), "outer");
    EXPECT_EQ(read("data/x/b.png"), "<none>") << "looked for in data.dat, then as a loose file only";
}

// Archives are looked for from the game folder (the working folder) down:
// one beside or above it, named after a folder on the way, is ignored.
TEST_F(ArchiveLayer, ArchivesAboveTheGameFolderAreIgnored) {
    archiveAt("game.dat", {{"data/a.png", packer::toBytes("beside")}});
    archiveAt("game/data.dat", {{"b.png", packer::toBytes("inside")}});
    looseAt("game/data/a.png", "loose");
    archiveAt("beside.dat", {{"c.png", packer::toBytes("beside")}});
    const std::string outerName = root_ + ".dat";
    fixtures::writeFile(outerName,
                        packer::pack({{"game/data/a.png", packer::toBytes("above")}}, {.keyText = "Zorel01"}));
    const std::string previous = platform::GetCurrentDir();
    ASSERT_EQ(platform::SetCurrentDir(at("game").c_str()), 0);
    auto readHere = [](const char* path) {
        int h = platform::FileOpenRead(path);
        if (h == 0) return std::string("<none>");
        std::string out(64, '\0');
        out.resize(size_t(std::max<int64_t>(platform::FileReadBytes(out.data(), 64, h), 0)));
        platform::FileCloseRead(h);
        return out;
    };
    EXPECT_EQ(readHere("data/a.png"), "loose");
    EXPECT_EQ(readHere("data/b.png"), "inside") << "archives inside the game folder still count";
    EXPECT_EQ(readHere("../game/data/b.png"), "inside") << "folded back into the game folder";
    EXPECT_EQ(readHere("../beside/c.png"), "<none>") << "a path that leaves the game folder is a loose file";
    ASSERT_EQ(platform::SetCurrentDir(previous.c_str()), 0);
    std::remove(outerName.c_str());
}

TEST_F(ArchiveLayer, ShiftJisFolderArchive) {
    archiveAt("data/ソ.dat", {{"ヂホ.png", packer::toBytes("sjis")}});
    EXPECT_EQ(read("data/ソ/ヂホ.png"), "sjis");
    EXPECT_EQ(read("data/ソ/ヂホ.PNG"), "sjis");
}

TEST_F(ArchiveLayer, NamesInAnotherCodeAreConvertedBothWays) {
    const std::string utf8Name = platform::ToUtf8("ヂホ.txt").value();
    archiveAt("data/u.dat", {{utf8Name, packer::toBytes("utf-8 names")}}, {.charCode = 65001});
    EXPECT_EQ(read("data/u/ヂホ.txt"), "utf-8 names");
    platform::FindEntry entry;
    int h = platform::FileFindFirst(at("data/u/*.txt").c_str(), &entry);
    ASSERT_NE(h, -1);
    EXPECT_STREQ(entry.name, "ヂホ.txt");
    platform::FileFindClose(h);
}

TEST_F(ArchiveLayer, ReadSeekTellAndEndOfFile) {
    const Bytes digits = packer::toBytes("0123456789abcdefghijklmnopqrstuvwxyzABCDEF");  // 42 bytes
    archiveAt("data/s.dat", {{"stored.txt", digits}, {"packed.txt", digits, true, true}});
    for (const char* name : {"stored.txt", "packed.txt"}) {
        SCOPED_TRACE(name);
        int h = archive::datStreamOpen(at(std::string("data/s/") + name).c_str());
        ASSERT_NE(h, 0);
        char buffer[64] = {};
        EXPECT_EQ(archive::datStreamRead(buffer, 1, 50, h), 42) << "cut at the end";
        EXPECT_EQ(std::memcmp(buffer, digits.data(), 42), 0);
        EXPECT_EQ(archive::datStreamEof(h), 0);
        EXPECT_EQ(archive::datStreamRead(buffer, 1, 1, h), 0);
        EXPECT_EQ(archive::datStreamEof(h), -1);
        EXPECT_EQ(archive::datStreamSeek(h, 0, 0), 0);
        EXPECT_EQ(archive::datStreamEof(h), 0) << "a seek clears the flag";

        struct Seek {
            int64_t offset;
            int origin;
            int64_t position;
        } seeks[] = {{-5, 0, 0}, {100, 0, 42}, {-2, 2, 40}, {1, 1, 41}, {-50, 1, 0}, {INT64_MAX, 1, 42}};
        for (const Seek& s : seeks) {
            EXPECT_EQ(archive::datStreamSeek(h, s.offset, s.origin), 0);
            EXPECT_EQ(archive::datStreamTell(h), s.position) << s.offset << " from " << s.origin;
        }
        EXPECT_EQ(archive::datStreamSeek(h, 0, 7), -1) << "no such origin";

        archive::datStreamSeek(h, 4, 0);  // 38 bytes left
        EXPECT_EQ(archive::datStreamRead(buffer, 4, 10, h), 9);
        EXPECT_EQ(archive::datStreamTell(h), 42);
        EXPECT_EQ(std::memcmp(buffer, digits.data() + 4, 38), 0);

        EXPECT_EQ(platform::FileSeek(h, 10, 0), 0);
        EXPECT_EQ(platform::FileReadBytes(buffer, 3, h), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(platform::FileTell(h), 13);
        EXPECT_EQ(archive::datStreamIdle(h), 1);
        EXPECT_EQ(platform::FileCloseRead(h), 0);
        EXPECT_EQ(archive::datStreamClose(h), -1) << "closed already";
        EXPECT_EQ(archive::datStreamRead(buffer, 1, 1, h), -1);
        EXPECT_EQ(archive::datStreamTell(h), -1);
    }
}

std::vector<std::string> find(const std::string& pattern) {
    std::vector<std::string> names;
    platform::FindEntry entry;
    int h = platform::FileFindFirst(pattern.c_str(), &entry);
    if (h == -1) return names;
    do names.push_back(entry.name + std::string(entry.folder ? "/" : ""));
    while (platform::FileFindNext(h, &entry) == 0);
    EXPECT_EQ(platform::FileFindClose(h), 0);
    return names;
}

TEST_F(ArchiveLayer, SearchInArchivesAndLooseFolders) {
    archiveAt("data/f.dat", {{"b.png", {}}, {"A.png", {}}, {"A.B.png", {}}, {"x/c.txt", {}}});
    looseAt("data/loose/one.png", "1");
    using V = std::vector<std::string>;
    EXPECT_EQ(find(at("data/f/*.png")), (V{"b.png", "A.png"}));
    EXPECT_EQ(find(at("data/f/*")), (V{"b.png", "A.png", "A.B.png", "x/", "./"}));
    EXPECT_EQ(find(at("data/f/x/*")), (V{"c.txt", "./", "../"}));
    EXPECT_EQ(find(at("data/f/*.wav")), V{});
    EXPECT_EQ(find(at("data/loose/*.png")), V{"one.png"});
}

TEST_F(ArchiveLayer, AtMost32768FilesAreOpenAtOnce) {
    archiveAt("data/m.dat", {{"one.txt", packer::toBytes("1")}});
    const std::string path = at("data/m/one.txt");
    std::vector<int> handles;
    handles.reserve(archive::maxOpenFiles);
    for (int i = 0; i < archive::maxOpenFiles; ++i) {
        int h = archive::datStreamOpen(path.c_str());
        ASSERT_NE(h, 0) << i;
        handles.push_back(h);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(archive::datStreamOpen(path.c_str()), 0);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("同時に開けるファイルの数が限界を超えました"), std::string::npos) << log;
    EXPECT_EQ(archive::datStreamClose(handles[100]), 0);
    int again = archive::datStreamOpen(path.c_str());
    EXPECT_EQ(again, handles[100]) << "the freed slot is taken again";
    handles[100] = again;
    for (int h : handles) archive::datStreamClose(h);
}

TEST_F(ArchiveLayer, KeyTextFromTheEnvironmentOrTheConfigurationFile) {
    platform::SetArchiveKey(nullptr);
    const std::vector<File> files = {{"a.txt", packer::toBytes("secret")}};

    unsetenv(archive::keyEnvironment);
    archive::datDirTerminate();
    archive::datDirInitialize();
    EXPECT_EQ(archive::datEffectiveKeyText(), "KTVNOSEP");
    archiveAt("data/plain.dat", files, {.keyText = "KTVNOSEP"});
    EXPECT_EQ(read("data/plain/a.txt"), "secret");

    setenv(archive::keyEnvironment, "EnvKey1", 1);
    archive::datDirTerminate();
    archive::datDirInitialize();
    EXPECT_EQ(archive::datEffectiveKeyText(), "EnvKey1");
    archiveAt("data/env.dat", files, {.keyText = "EnvKey1"});
    EXPECT_EQ(read("data/env/a.txt"), "secret");
    platform::SetArchiveKey("Zorel01");
    EXPECT_EQ(archive::datEffectiveKeyText(), "Zorel01") << "a key the program sets comes first";
    platform::SetArchiveKey(nullptr);
    unsetenv(archive::keyEnvironment);

    looseAt("zorel.cfg", "# archive settings\r\nother=1\r\n archive_key = CfgKey9\r\n");
    archiveAt("cfg/data/c.dat", files, {.keyText = "CfgKey9"});
    std::string before = platform::GetCurrentDir();
    ASSERT_EQ(platform::SetCurrentDir(root_.c_str()), 0);
    archive::datDirTerminate();
    archive::datDirInitialize();
    EXPECT_EQ(archive::datEffectiveKeyText(), "CfgKey9");
    int h = platform::FileOpenRead("cfg/data/c/a.txt");
    EXPECT_NE(h, 0);
    char buffer[6];
    EXPECT_EQ(platform::FileReadBytes(buffer, 6, h), 6);
    EXPECT_EQ(std::string(buffer, 6), "secret");
    platform::FileCloseRead(h);
    platform::SetCurrentDir(before.c_str());
}

TEST_F(ArchiveLayer, DamagedArchivesFallBackToLooseFilesWithALogLine) {
    Bytes good = packer::pack({{"a.png", fixtures::compressible(8000, 9), true, true}}, {.keyText = "Zorel01"});
    Bytes cut(good.begin(), good.end() - 20);  // the table runs to the end
    fixtures::writeFile(at("data/cut.dat"), cut);
    looseAt("data/cut/a.png", "loose");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read("data/cut/a.png"), "loose");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("アーカイブファイルが壊れています"), std::string::npos) << log;

    Bytes flipped = good;
    flipped[64 + 100] ^= 0x10;  // inside the file's coded bytes
    fixtures::writeFile(at("data/flip.dat"), flipped);
    looseAt("data/flip/a.png", "loose");
    ::testing::internal::CaptureStderr();
    std::string got = read("data/flip/a.png");
    log = ::testing::internal::GetCapturedStderr();
    Bytes original = fixtures::compressible(8000, 9);
    if (got != std::string(original.begin(), original.end())) {
        EXPECT_EQ(got, "loose");
        EXPECT_NE(log.find("アーカイブ内のファイルが壊れています"), std::string::npos) << log;
    }

    Bytes notArchive = packer::toBytes("just some bytes, more than sixty-four of them, to fill a header......");
    fixtures::writeFile(at("data/plain.dat"), notArchive);
    looseAt("data/plain/a.png", "loose");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read("data/plain/a.png"), "loose");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a file that is no archive draws no complaint";
}

// Resolving a path to the archive it lies in and the path inside, and the
// cache of opened archives: one entry per archive file, found again by name
// whatever the hint, and closed only once nothing refers to it any more.
TEST_F(ArchiveLayer, PathsResolveToCachedArchivesReleasedWhenUnused) {
    // The cache outlives the test, with this test's references: a fresh
    // folder on each run keeps the archives an earlier run left open apart.
    static int runs = 0;
    root_ += "_" + std::to_string(++runs);
    archiveAt("data/r.dat", {{"sub/b.txt", packer::toBytes("resolved")}});
    int index = -1;
    std::string inside;
    ASSERT_EQ(archive::datResolvePath(at("data/r/sub/b.txt").c_str(), index, inside), 0);
    EXPECT_GE(index, 0);
    EXPECT_EQ(inside, "SUB/B.TXT");
    const std::string name = platform::MakeFullPath(at("data/r.DAT").c_str());
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(archive::datOpenArchiveCached(upper.c_str(), index), index);
    EXPECT_EQ(archive::datOpenArchiveCached(upper.c_str(), -1), index) << "found by name";
    EXPECT_EQ(archive::datOpenArchiveCached(upper.c_str(), index + 1), index) << "a wrong hint";
    EXPECT_EQ(archive::datOpenArchiveCached(at("data/none.dat").c_str(), -1), -1);
    // No archive on the way, the archive's own name, and a path outside the game folder.
    for (const std::string& outside : {at("data/q/b.txt"), at("data/r"), std::string("/r/sub/b.txt")}) {
        int none = -1;
        EXPECT_EQ(archive::datResolvePath(outside.c_str(), none, inside), -1) << outside;
    }

    // An archive replaced on disk is still read from the one opened while
    // something refers to it; one that nothing refers to holds no file, and
    // is opened anew when it is asked for again.
    archiveAt("data/v.dat", {{"a.txt", packer::toBytes("first")}});
    EXPECT_EQ(read("data/v/a.txt"), "first");
    auto replace = [&](const char* path, const std::vector<File>& files) {
        const std::string next = at("next.dat");
        fixtures::writeFile(next, packer::pack(files, {.keyText = "Zorel01"}));
        ASSERT_EQ(std::rename(next.c_str(), at(path).c_str()), 0);
    };
    replace("data/v.dat", {{"a.txt", packer::toBytes("second")}});
    replace("data/r.dat", {{"sub/b.txt", packer::toBytes("replaced")}});
    EXPECT_EQ(read("data/v/a.txt"), "second");
    archive::datReleaseUnusedArchives();
    EXPECT_EQ(read("data/v/a.txt"), "second");
    EXPECT_EQ(read("data/r/sub/b.txt"), "resolved") << "still referred to: kept open";
}

// The layer's current folder is the platform's: relative paths, archives
// included, resolve against it; reading it back needs room for the name,
// through the layer's own calls and through its table of operations alike.
TEST_F(ArchiveLayer, TheCurrentFolderIsThePlatforms) {
    archiveAt("data/w.dat", {{"c.txt", packer::toBytes("here")}});
    const platform::ArchiveFileOps& ops = archive::datFileOps();
    const std::string previous = platform::GetCurrentDir();
    ASSERT_EQ(ops.setCurrentDir(root_.c_str()), 0);
    const std::string folder = platform::GetCurrentDir();
    EXPECT_EQ(folder.substr(folder.size() - root_.size()), root_);

    // Each way of reading the folder, with the room it is given: a name that
    // does not fit with its terminating NUL is refused, and nothing is written.
    using Read = std::function<int(char*, size_t)>;
    const struct {
        const char* what;
        Read read;
    } ways[] = {
        {"datGetCurrentDir", [](char* b, size_t size) { return archive::datGetCurrentDir(b, int(size)); }},
        {"the table, with a size", [&](char* b, size_t size) { return ops.getCurrentDirSized(b, size); }},
    };
    for (const auto& way : ways) {
        for (const size_t room : {folder.size() + 1, folder.size() + 100, folder.size(), size_t(1), size_t(0)}) {
            SCOPED_TRACE(std::string(way.what) + ", room " + std::to_string(room));
            std::string buffer(folder.size() + 200, '#');
            const bool fits = room > folder.size();
            EXPECT_EQ(way.read(buffer.data(), room), fits ? 0 : -1);
            if (fits) {
                EXPECT_EQ(std::string(buffer.c_str()), folder);
                EXPECT_EQ(buffer.find_first_not_of('#', folder.size() + 1), std::string::npos)
                    << "written past the NUL";
            } else {
                EXPECT_EQ(buffer, std::string(buffer.size(), '#'));
            }
        }
    }
    EXPECT_EQ(archive::datGetCurrentDir(nullptr, 4096), -1);
    EXPECT_EQ(archive::datGetCurrentDir(std::string(8, '#').data(), -1), -1);
    std::string unsized(2048, '#');
    EXPECT_EQ(ops.getCurrentDir(unsized.data()), 0) << "the table's call without a size";
    EXPECT_EQ(std::string(unsized.c_str()), folder);

    int h = platform::FileOpenRead("data/w/c.txt");
    ASSERT_NE(h, 0);
    EXPECT_EQ(archive::datStreamInArchive(h), 1);
    platform::FileCloseRead(h);
    EXPECT_EQ(ops.setCurrentDir("no_such_folder"), -1);
    EXPECT_EQ(platform::GetCurrentDir(), folder) << "a failed change leaves the folder";

    // The call without a size writes into a buffer of 1024 bytes: a longer
    // name is refused there, and read whole with a size that holds it.
    std::string deep = root_;
    while (deep.size() < 1100) deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    ASSERT_EQ(archive::datSetCurrentDir(deep.c_str()), 0);
    const std::string longFolder = platform::GetCurrentDir();
    ASSERT_GT(longFolder.size(), 1100u);
    std::string guarded(1024, '#');
    guarded.append(2048, '!');  // past the 1024 bytes the call may use
    EXPECT_EQ(ops.getCurrentDir(guarded.data()), -1);
    EXPECT_EQ(guarded.find_first_not_of('#'), 1024u);
    EXPECT_EQ(ops.getCurrentDirSized(guarded.data(), guarded.size()), 0);
    EXPECT_EQ(std::string(guarded.c_str()), longFolder);
    ASSERT_EQ(archive::datSetCurrentDir(previous.c_str()), 0);
}

// An archive name that did not open is not tried again until the cache lets
// its unused archives go: looking a file up costs no attempts to open the
// archives on its path that are missing, and a damaged one is reported once.
TEST_F(ArchiveLayer, ArchivesThatDidNotOpenAreNotTriedAgainUntilTheCacheLetsGo) {
    // What a run remembers outlives it, and its files outlive the program:
    // each run takes a fresh, empty folder.
    static int runs = 0;
    root_ += "_" + std::to_string(++runs);
    std::filesystem::remove_all(fixtures::hostPath(root_));
    looseAt("data/p/a.txt", "loose");
    EXPECT_EQ(read("data/p/a.txt"), "loose");
    archiveAt("data/p.dat", {{"a.txt", packer::toBytes("packed")}});
    EXPECT_EQ(read("data/p/a.txt"), "loose") << "data/p.dat was missing when looked for";
    archive::datReleaseUnusedArchives();
    EXPECT_EQ(read("data/p/a.txt"), "packed");

    Bytes damaged = packer::pack({{"a.txt", packer::toBytes("q")}}, {.keyText = "Zorel01"});
    damaged.resize(damaged.size() - 4);  // the table runs to the end
    fixtures::writeFile(at("data/q.dat"), damaged);
    looseAt("data/q/a.txt", "loose q");
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read("data/q/a.txt"), "loose q");
    EXPECT_EQ(platform::FileSizeByPath(at("data/q/a.txt").c_str()), 7);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const size_t first = log.find("アーカイブファイルが壊れています");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("アーカイブファイルが壊れています", first + 1), std::string::npos) << log;

    // Another key text may open what this one did not.
    archiveAt("data/k.dat", {{"a.txt", packer::toBytes("other key")}}, {.keyText = "Other01"});
    looseAt("data/k/a.txt", "loose k");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read("data/k/a.txt"), "loose k");
    platform::SetArchiveKey("Other01");
    EXPECT_EQ(read("data/k/a.txt"), "other key");
    ::testing::internal::GetCapturedStderr();
}

int openDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) ++count;
        closedir(folder);
    }
    return count - 3;  // ".", ".." and the listing's own
}

// Archives the game asks once each (a voice table naming one file in each of
// hundreds) keep no file open once nothing refers to them: with a few dozen
// descriptors to spare, every one of them answers, and the game's own files
// still open after them.
TEST_F(ArchiveLayer, ArchivesNothingRefersToHoldNoDescriptor) {
    static int runs = 0;
    root_ += "_" + std::to_string(++runs);
    std::filesystem::remove_all(fixtures::hostPath(root_));
    archiveAt("data/e/a0.dat", {{"y.txt", packer::toBytes("y")}});
    constexpr int archives = 150;
    for (int k = 1; k < archives; ++k)
        std::filesystem::create_hard_link(at("data/e/a0.dat"), at("data/e/a" + std::to_string(k) + ".dat"));
    looseAt("data/psl/font.psl", "font");
    archive::datReleaseUnusedArchives();

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = rlim_t(openDescriptors() + 40);
    ASSERT_LE(limited.rlim_cur, previous.rlim_cur);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
    const testsupport::ScopedUndo restore([&previous] { setrlimit(RLIMIT_NOFILE, &previous); });
    for (int k = 0; k < archives; ++k)
        EXPECT_EQ(platform::FileSizeByPath(at("data/e/a" + std::to_string(k) + "/y.txt").c_str()), 1) << k;
    EXPECT_EQ(read("data/psl/font.psl"), "font");
    EXPECT_EQ(read("data/e/a0/y.txt"), "y");
}

// Archives are looked for along a path only as far as its folders exist (an
// archive lies in its parent folder); which file a path finds stays the
// same: the outermost folder with an archive, whatever the case of the
// folders' names on disk.
TEST_F(ArchiveLayer, FoldersAreTriedForArchivesAsFarAsTheyExist) {
    static int runs = 0;
    root_ += "_" + std::to_string(++runs);
    std::filesystem::remove_all(fixtures::hostPath(root_));
    archiveAt("data/m.dat", {{"n/o.txt", packer::toBytes("m, no folder m")}});
    archiveAt("Music/Sub/z.dat", {{"f.txt", packer::toBytes("z, under Music/Sub")}});
    archiveAt("data/a/b.dat", {{"c/d.txt", packer::toBytes("b")}});
    archiveAt("data/a.dat", {{"x.txt", packer::toBytes("a")}});
    looseAt("data/q/r.txt", "loose r");
    const struct {
        const char* path;
        const char* found;
    } cases[] = {
        {"data/m/n/o.txt", "m, no folder m"},         // no folder data/m
        {"music/sub/Z/f.txt", "z, under Music/Sub"},  // the folders' names in another case
        {"data/a/x.txt", "a"},                        // beside the folder data/a
        {"data/a/b/c/d.txt", "<none>"},               // data/a.dat wins, and lacks it
        {"data/q/r.txt", "loose r"},                  // no archive on the way
        {"data/none/none/none/n.txt", "<none>"},      // no folder on the way
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.path), c.found) << c.path;

    // Past the first folder that does not exist nothing more is looked for:
    // the test's folder, data, q and none are the archive names.
    std::string deep = "data/q/none";
    for (int i = 0; i < 100; ++i) deep += "/d";
    const archive::DatLayerCounts before = archive::datLayerCounts();
    EXPECT_EQ(read(deep + "/s.wav"), "<none>");
    const archive::DatLayerCounts after = archive::datLayerCounts();
    EXPECT_LE(after.archiveTries - before.archiveTries, 4u);
    EXPECT_LE(after.folderChecks - before.folderChecks, 4u);
}

// A path whose part inside the game folder is longer than a path inside an
// archive may be, or that runs through more folders than an archive may
// nest, is not found, at once: nothing is looked for along it.
TEST_F(ArchiveLayer, PathsLongerOrDeeperThanTheBoundsAreNotFound) {
    static int runs = 0;
    root_ += "_" + std::to_string(++runs);
    std::filesystem::remove_all(fixtures::hostPath(root_));
    // Below the game folder a path starts with the test's folder.
    const size_t rootPart = root_.size() + 1;
    auto throughFolders = [](size_t folders) {
        std::string path;
        for (size_t i = 0; i < folders; ++i) path += "d/";
        return path + "a.txt";
    };
    // A path of that many bytes below the game folder, in names of 200 bytes.
    auto ofLength = [rootPart](size_t bytes) {
        std::string path;
        const size_t length = bytes - rootPart - 4;
        while (path.size() + 201 < length) path += std::string(200, 'n') + "/";
        path += std::string(length - path.size(), 'n');
        return path + ".txt";
    };
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {throughFolders(archive::maxFolderDepth - 1), true},  // the test's folder is one more
        {throughFolders(archive::maxFolderDepth), false},
        {ofLength(archive::maxPathInside), true},
        {ofLength(archive::maxPathInside + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        const std::string path = at(c.path);
        looseAt(c.path, "here");
        ASSERT_TRUE(std::filesystem::exists(path));
        const archive::DatLayerCounts before = archive::datLayerCounts();
        EXPECT_EQ(read(c.path), c.found ? "here" : "<none>");
        EXPECT_EQ(platform::FileSizeByPath(path.c_str()), c.found ? 4 : -1);
        if (!c.found) {
            EXPECT_EQ(archive::datLayerCounts().archiveTries, before.archiveTries);
        }
    }
}

}  // namespace
