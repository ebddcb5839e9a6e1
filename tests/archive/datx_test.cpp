// The datx tool, run as a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

#include "archive/fixtures.h"
#include "archive/format.h"
#include "tests/support/build_paths.h"

namespace {

using fixtures::Bytes;

struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string& arguments) {
    std::string command = testsupport::builtProgram("datx") + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome r{-1, {}};
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string utf8(const std::string& sjis) { return platform::ToUtf8(sjis).value_or(sjis); }

TEST(Datx, ListsAndExtractsEveryFile) {
    auto files = fixtures::sampleFiles();
    for (size_t i = 0; i < files.size(); ++i) files[i].lz = i % 2, files[i].huffman = i % 3 == 0;
    fixtures::writeFile("datx_sample.dat", packer::pack(files, {.keyText = "Zorel01", .huffmanKb = 1}));

    Outcome list = run("list datx_sample.dat Zorel01");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, utf8("readme.txt\nempty.bin\nchara/\nchara/A.png\nchara/face/\nchara/face/Big.bin\n"
                             "chara/face/odd.bin\nソ/\nソ/ヂホ.txt\n"));
    for (const packer::File& f : files) {
        Outcome cat = run("cat datx_sample.dat '" + utf8(f.path) + "' Zorel01");
        EXPECT_EQ(cat.status, 0) << f.path;
        EXPECT_EQ(cat.out, std::string(f.data.begin(), f.data.end())) << f.path;
    }
    EXPECT_EQ(run("cat datx_sample.dat CHARA/A.PNG Zorel01").out.size(), 5000u);
    EXPECT_EQ(run("cat datx_sample.dat chara/none.png Zorel01").status, 1);
    EXPECT_EQ(run("list missing.dat").status, 1);
    EXPECT_EQ(run("list").status, 2);
    EXPECT_EQ(run("extract datx_sample.dat").status, 2);
}

// Folders are walked with the tool's own stack: 5,000 nested folders used to
// take a call each and overflow a 1 MiB stack. The walk lists down to the
// archive's depth limit and stops with an error line there.
TEST(Datx, DeeplyNestedFoldersStopAtTheDepthLimit) {
    for (size_t depth : {size_t{200}, size_t{5000}}) {
        std::string path;
        for (size_t i = 0; i < depth; ++i) path += "d/";
        fixtures::writeFile("datx_deep.dat", packer::pack({{path + "f.txt", packer::toBytes("deep")}}));
        const std::string command = "sh -c 'ulimit -s 1024; exec " + testsupport::builtProgram("datx") +
                                    " list datx_deep.dat 2>&1' | tail -c 200";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
        if (depth < archive::maxFolderDepth)
            EXPECT_TRUE(out.ends_with("d/f.txt\n")) << out;
        else
            EXPECT_TRUE(out.ends_with("datx: the archive's folders nest deeper than 256 levels\n")) << out;
    }
}

// Records that all list the same file entries: each entry is listed once,
// then the second listing of one is damage, as is a second entry of one
// name in a folder (x lists n folders named x), so the output stays a line
// an entry of the table at most instead of one per record and entry (n * n).
TEST(Datx, AnEntryListedByTwoFoldersIsDamage) {
    constexpr uint64_t n = 300;
    fixtures::writeFile("datx_shared.dat", packer::packSharedFiles({{"top.txt", packer::toBytes("t")}}, n));
    Outcome list = run("list datx_shared.dat");
    EXPECT_EQ(list.status, 1);
    const auto lines = uint64_t(std::count(list.out.begin(), list.out.end(), '\n'));
    EXPECT_GE(lines, 2u) << "top.txt and x's first folder";
    EXPECT_LE(lines, 2 * n + 4);
}

TEST(Datx, KeyTextFromTheEnvironmentWhenNoneIsGiven) {
    fixtures::writeFile("datx_env.dat", packer::pack({{"k.txt", packer::toBytes("key")}}, {.keyText = "EnvKey1"}));
    EXPECT_EQ(run("cat datx_env.dat k.txt").status, 1);
    EXPECT_EQ(run("cat datx_env.dat k.txt EnvKey1").out, "key");
    setenv("ZOREL_ARCHIVE_KEY", "EnvKey1", 1);
    Outcome withEnv = run("cat datx_env.dat k.txt");
    unsetenv("ZOREL_ARCHIVE_KEY");
    EXPECT_EQ(withEnv.out, "key");
}

}  // namespace
