// What the data folder costs the archive reader grows with the folder's
// bytes: a lookup costs its path, not the entries of the records on it; each
// stored byte is credited once, however many entries point at it; a size
// query decodes nothing; the table block is bounded by the bytes its coded
// stream used. Each hostile form is built at two sizes, N and 4N, and what a
// start does with it (lookups, size queries, reads, listings) is counted:
// the work may grow 4 times, never 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/fixtures.h"
#include "archive/layer.h"
#include "archive/stream.h"
#include "platform/file.h"

namespace {

using fixtures::Bytes;

// The voice files a table of `rows` rows names, as the game forms them.
std::vector<std::string> voiceFileNames(int rows) {
    std::vector<std::string> names;
    for (int r = 0; r < rows; ++r) names.push_back("s" + std::to_string(r) + "-01.wav");
    return names;
}

std::vector<std::string> listedNames(const archive::DatArchive& a, const std::string& pattern) {
    std::vector<std::string> names;
    platform::FindEntry entry;
    auto search = a.findFirst(pattern.c_str(), &entry);
    if (!search) return names;
    do names.push_back(entry.name);
    while (a.findNext(*search, &entry) == 0);
    return names;
}

// ---- lookups -------------------------------------------------------------

// A record of many entries that all name one name entry: a lookup checks one
// name entry a folder of its path, and finds the first entry of its name,
// the one a scan of the record finds.
TEST(Lookups, ALookupChecksOneNameAFolderWhateverTheRecordLists) {
    constexpr uint64_t entries = 5000;
    const Bytes packed = packer::packSameName(entries, "x.wav", packer::toBytes("readme\n"));
    ASSERT_LT(packed.size(), size_t(16) << 10);
    packer::writeFile("same_name.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("same_name.dat", ""), 0);
    uint64_t most = 0;
    for (const std::string& name : voiceFileNames(50)) {
        const uint64_t before = a.namesChecked();
        EXPECT_FALSE(a.findFileEntry(name.c_str(), nullptr)) << name;
        most = std::max(most, a.namesChecked() - before);
    }
    EXPECT_LE(most, 1u);
    archive::DatFileRef ref;
    ASSERT_TRUE(a.findFileEntry("X.WAV", &ref));
    EXPECT_EQ(ref.entryOffset, archive::fileEntrySize) << "the first entry of the name";
    const uint64_t before = a.namesChecked();
    Bytes back;
    ASSERT_TRUE(fixtures::readAll(a, "readme.txt", back));
    EXPECT_EQ(back, packer::toBytes("readme\n"));
    EXPECT_LE(a.namesChecked() - before, 2u) << "the lookup's check and the name for the key";
}

// The same record as a listing: the entries after the first of a name are
// damage, so the record lists the name once (a folder of scripts of one
// name would otherwise load that script once an entry).
TEST(Lookups, ARecordListsEachNameOnce) {
    const Bytes packed = packer::packSameName(2000, "x.psl", packer::toBytes("readme\n"));
    packer::writeFile("same_script.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("same_script.dat", ""), 0);
    EXPECT_EQ(listedNames(a, "*"), (std::vector<std::string>{"x.psl", "readme.txt", "."}));
    EXPECT_EQ(listedNames(a, "*.PSL"), std::vector<std::string>{"x.psl"});
    EXPECT_FALSE(a.listed(0, 2 * archive::fileEntrySize));
    EXPECT_TRUE(a.listed(0, archive::fileEntrySize));
}

// A folder that lists itself, or folders that lead back to it, are not
// entered and not listed: d/y.wav is found, d/d/y.wav and d/x/y.wav are not,
// and a path deeper than any folder may lie is refused before a name of it
// is checked.
TEST(Lookups, AFolderListingItselfIsNotEnteredAndDeepPathsAreRefusedAtOnce) {
    const Bytes contents = packer::toBytes("the one file");
    const Bytes packed = packer::packFolderListingItself(3000, contents, {.keyText = "Zorel01"});
    packer::writeFile("self_listing.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("self_listing.dat", "Zorel01"), 0);
    Bytes back;
    ASSERT_TRUE(fixtures::readAll(a, "d/y.wav", back));
    EXPECT_EQ(back, contents);
    EXPECT_FALSE(a.findFileEntry("d/d/y.wav", nullptr));
    EXPECT_EQ(a.changeDirectory("d/d", true), -1);
    EXPECT_FALSE(a.findFileEntry("d/x/y.wav", nullptr));
    EXPECT_EQ(listedNames(a, "d/*"), (std::vector<std::string>{"y.wav", ".", ".."}));

    std::string deep;
    for (size_t i = 0; i <= archive::maxFolderDepth; ++i) deep += "d/";
    const uint64_t before = a.namesChecked();
    EXPECT_FALSE(a.findFileEntry((deep + "y.wav").c_str(), nullptr));
    EXPECT_EQ(a.changeDirectory(deep.c_str(), true), -1);
    EXPECT_EQ(a.namesChecked(), before);
}

// ---- stored bytes ----------------------------------------------------------

// Entries that all point at one stored block: the first is credited its 64
// times, the rest draw their whole size from the archive's allowance until it
// runs out and are refused after; what they decode in all stays within 64
// times the stored bytes and the allowance.
TEST(Credit, StoredBytesThatManyEntriesShareAreCreditedOnce) {
    const Bytes contents = fixtures::compressible(1 << 20, 5);
    const std::vector<std::string> names = voiceFileNames(64);
    const Bytes packed = packer::packSharedStored(names, contents);
    const uint64_t stored = packer::lzEncode(contents).size();
    ASSERT_LT(contents.size(), stored * archive::maxExpansion) << "each entry alone is within its 64 times";
    packer::writeFile("shared_stored.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("shared_stored.dat", ""), 0);
    int read = 0;
    for (const std::string& name : names) {
        Bytes back;
        if (!fixtures::readAll(a, name, back)) continue;
        ++read;
        EXPECT_EQ(back, contents) << name;
    }
    EXPECT_EQ(read, 1 + int(archive::alwaysExpandable / contents.size()));
    EXPECT_LE(a.creditedBytes(), stored * archive::maxExpansion + archive::alwaysExpandable);
    EXPECT_EQ(a.bytesDecoded(), uint64_t(read) * contents.size());
}

// A size query through the file layer takes the size from the table and
// decodes nothing; a read then decodes the file once.
TEST(Credit, ASizeQueryDecodesNothing) {
    const Bytes contents = fixtures::compressible(300000, 6);
    fixtures::writeFile("size_query/data/voice2.dat",
                        packer::pack({{"a.wav", contents, true, true}}, {.keyText = "Zorel01"}));
    platform::SetUseArchives(1);
    platform::SetArchiveFileExtension("dat");
    platform::SetArchiveKey("Zorel01");
    archive::datInstallFileLayer();
    const uint64_t before = archive::datTotalBytesDecoded();
    EXPECT_EQ(platform::FileSizeByPath("size_query/data/voice2/a.wav"), int64_t(contents.size()));
    EXPECT_EQ(archive::datTotalBytesDecoded(), before);
    const int handle = platform::FileOpenRead("size_query/data/voice2/a.wav");
    ASSERT_NE(handle, 0);
    Bytes back(contents.size());
    EXPECT_EQ(platform::FileReadBytes(back.data(), int64_t(back.size()), handle), int64_t(back.size()));
    platform::FileCloseRead(handle);
    EXPECT_EQ(back, contents);
    EXPECT_EQ(archive::datTotalBytesDecoded(), before + contents.size());
    platform::SetUseArchives(0);
    platform::SetArchiveKey(nullptr);
    platform::SetArchiveFileOps(nullptr);
}

// ---- the table's stored bytes ----------------------------------------------

// Zeros appended after the table's coded stream are no part of it: a table
// past what its stored bytes allow stays refused, and an archive the packer
// wrote still opens and reads with bytes after its end.
TEST(TableBlock, BytesAfterTheCodedStreamDoNotCountTowardTheTable) {
    Bytes padded = packer::packZeroTable(uint64_t(64) << 20);
    const uint64_t coded = padded.size() - packer::layoutOf(padded).tableOffset;
    padded.resize(padded.size() + (size_t(1) << 20), 0);
    packer::writeFile("zero_table_padded.dat", padded);
    archive::DatArchive refused;
    EXPECT_EQ(refused.openFile("zero_table_padded.dat", ""), -1);
    EXPECT_TRUE(refused.damaged());

    const Bytes readme = packer::toBytes("readme\n");
    Bytes packed = packer::pack({{"readme.txt", readme, true, true}});
    const uint64_t table = packed.size() - packer::layoutOf(packed).tableOffset;
    packed.resize(packed.size() + 4096, 0x5A);
    packer::writeFile("padded.dat", packed);
    archive::DatArchive a;
    ASSERT_EQ(a.openFile("padded.dat", ""), 0);
    EXPECT_EQ(a.tableStored(), table);
    Bytes back;
    ASSERT_TRUE(fixtures::readAll(a, "readme.txt", back));
    EXPECT_EQ(back, readme);
    EXPECT_LT(coded, size_t(8) << 10);
}

// ---- the class: N and 4N ---------------------------------------------------

// What a start does with a data folder through the file layer: a size query
// and a read of every name a table forms, and a listing of a folder of
// scripts; counted in name entries checked, bytes decoded and files listed.
struct StartWork {
    uint64_t names = 0;
    uint64_t decoded = 0;
    uint64_t listedFiles = 0;
    uint64_t found = 0;  // paths whose size query found the file
};

StartWork startThroughTheLayer(const std::string& folder, const std::vector<std::string>& paths,
                               const std::string& listing) {
    platform::SetUseArchives(1);
    platform::SetArchiveFileExtension("dat");
    platform::SetArchiveKey("Zorel01");
    archive::datInstallFileLayer();
    const uint64_t names = archive::datTotalNamesChecked(), decoded = archive::datTotalBytesDecoded();
    StartWork work;
    for (const std::string& path : paths) {
        const std::string full = folder + "/" + path;
        if (platform::FileSizeByPath(full.c_str()) < 0) continue;
        ++work.found;
        const int handle = platform::FileOpenRead(full.c_str());
        if (handle == 0) continue;
        std::vector<uint8_t> buffer(1 << 16);
        while (platform::FileReadBytes(buffer.data(), int64_t(buffer.size()), handle) > 0) {}
        platform::FileCloseRead(handle);
    }
    if (!listing.empty()) {
        platform::FindEntry entry;
        const int find = platform::FileFindFirst((folder + "/" + listing).c_str(), &entry);
        if (find != -1) {
            do work.listedFiles += entry.folder ? 0 : 1;
            while (platform::FileFindNext(find, &entry) == 0);
            platform::FileFindClose(find);
        }
    }
    work.names = archive::datTotalNamesChecked() - names;
    work.decoded = archive::datTotalBytesDecoded() - decoded;
    archive::datReleaseUnusedArchives();
    platform::SetUseArchives(0);
    platform::SetArchiveKey(nullptr);
    platform::SetArchiveFileOps(nullptr);
    return work;
}

struct HostileForm {
    const char* what;
    // Writes the form at size n into the folder; gives the paths the start
    // reads and the pattern it lists ("" for none).
    std::function<std::pair<std::vector<std::string>, std::string>(const std::string& folder, int n)> build;
};

TEST(Linear, EachHostileFormCostsAStartLinearlyInItsSize) {
    const HostileForm forms[] = {
        {"one name listed entry by entry, looked up by a voice table",
         [](const std::string& folder, int n) {
             fixtures::writeFile(
                 folder + "/data/voice2.dat",
                 packer::packSameName(uint64_t(n) * 25, "x.wav", packer::toBytes("r"), {.keyText = "Zorel01"}));
             std::vector<std::string> paths{"data/voice2/readme.txt"};
             for (const std::string& name : voiceFileNames(n)) paths.push_back("data/voice2/" + name);
             return std::make_pair(paths, std::string());
         }},
        {"a folder listing itself, looked up at depth",
         [](const std::string& folder, int n) {
             fixtures::writeFile(
                 folder + "/data/deep.dat",
                 packer::packFolderListingItself(uint64_t(n) * 20, packer::toBytes("y"), {.keyText = "Zorel01"}));
             std::string path = "data/deep";
             for (int i = 0; i < n; ++i) path += "/d";
             return std::make_pair(std::vector<std::string>{"data/deep/d/y.wav", path + "/y.wav"}, std::string());
         }},
        {"one script name listed entry by entry",
         [](const std::string& folder, int n) {
             fixtures::writeFile(
                 folder + "/data/battler.dat",
                 packer::packSameName(uint64_t(n) * 25, "x.psl", packer::toBytes("r"), {.keyText = "Zorel01"}));
             return std::make_pair(std::vector<std::string>{}, std::string("data/battler/*.psl"));
         }},
        {"one stored block behind every voice",
         [](const std::string& folder, int n) {
             const std::vector<std::string> names = voiceFileNames(n);
             fixtures::writeFile(folder + "/data/voice2.dat",
                                 packer::packSharedStored(names, fixtures::compressible(size_t(n) << 14, 7)));
             std::vector<std::string> paths;
             for (const std::string& name : names) paths.push_back("data/voice2/" + name);
             return std::make_pair(paths, std::string());
         }},
        {"names running on to the table's end",
         [](const std::string& folder, int n) {
             fixtures::writeFile(folder + "/data/voice2.dat",
                                 packer::packSharedName(uint64_t(n) * 25, uint64_t(n) << 8, packer::toBytes("r"),
                                                        {.keyText = "Zorel01"}));
             std::vector<std::string> paths{"data/voice2/readme.txt"};
             for (const std::string& name : voiceFileNames(n)) paths.push_back("data/voice2/" + name);
             return std::make_pair(paths, std::string());
         }},
    };
    constexpr int n = 64;
    for (const HostileForm& form : forms) {
        SCOPED_TRACE(form.what);
        StartWork at[2];
        for (int k = 0; k < 2; ++k) {
            const std::string folder = "linear_" + std::to_string(&form - forms) + "_" + std::to_string(k);
            const auto [paths, listing] = form.build(folder, n << (2 * k));
            ::testing::internal::CaptureStderr();  // a line for each file refused as damaged
            at[k] = startThroughTheLayer(folder, paths, listing);
            ::testing::internal::GetCapturedStderr();
        }
        // Both sizes open and serve the file a sound archive would.
        EXPECT_GE(at[0].found + at[0].listedFiles, 1u);
        EXPECT_GE(at[1].found + at[1].listedFiles, 1u);
        // Growth past 4 times, with a little room for the fixed part.
        EXPECT_LE(at[1].names, 4 * at[0].names + 64);
        EXPECT_LE(at[1].decoded, 4 * at[0].decoded + (uint64_t(1) << 20));
        EXPECT_LE(at[1].listedFiles, 4 * at[0].listedFiles + 4);
    }
}

}  // namespace
