// What the data folder can make the archive layer hold and do, at two sizes
// of the same shape, N and 4N: the work may grow with the input (about four
// times), what the layer holds may not grow past its bounds at all. The
// shapes are those a start meets through the voice table, whose rows name
// files the game asks the size of: many archives each named once, and
// paths through many folders that do not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/fixtures.h"
#include "archive/layer.h"
#include "platform/file.h"
#include "platform/impl/common/paths.h"
#include "tests/support/archive_layer.h"

namespace {

using fixtures::Bytes;

// An archive whose table block is stored raw (and unscrambled): `tableBytes`
// zero bytes, read as an empty root folder. Stored raw, the table holds no
// more than the file does.
Bytes rawZeroTableArchive(uint64_t tableBytes) {
    Bytes out(64 + tableBytes, 0);
    auto put = [&out](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, 0x5844, 2);  // "DX"
    put(2, 8, 2);       // version
    put(4, tableBytes, 4);
    put(8, 64, 8);   // data start
    put(16, 64, 8);  // table offset
    put(40, 932, 4);
    put(44, 3, 4);  // unscrambled, table raw
    out[48] = 255;
    return out;
}

class LayerLinear : public ::testing::Test {
protected:
    void SetUp() override {
        static int runs = 0;
        root_ = std::string("layer_linear_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(++runs);
        std::filesystem::remove_all(root_);
        testsupport::startArchiveLayer();
    }
    void TearDown() override { testsupport::stopArchiveLayer(); }
    std::string at(const std::string& path) const { return root_ + "/" + path; }
    std::string root_;
};

// What looking up one file in each of `count` archives left the layer
// holding at its peak and at the end, beyond what it held before.
struct Held {
    int archives = 0;
    uint64_t tableBytes = 0;
    int descriptors = 0;
    int descriptorsAtEnd = 0;
    uint64_t tries = 0;
    uint64_t decodable = 0;  // the held archives' tables and what their files may decode to
    uint64_t decoded = 0;    // tables and files decoded
};

// Any size answers: the archive may be refused.
constexpr int64_t anySize = -2;

// COUNT archives data/v/a<k>.dat, all links to one file, and a size query
// of a<k>/NAME in each, in order, as the voice table's loading makes them;
// with `readWhole`, the file is then read to its end.
Held lookUpInEach(const std::string& folder, const Bytes& archiveBytes, int count, const std::string& name,
                  int64_t size, bool readWhole = false) {
    const std::string first = folder + "/data/v/a0.dat";
    fixtures::writeFile(first, archiveBytes);
    for (int k = 1; k < count; ++k)
        std::filesystem::create_hard_link(first, folder + "/data/v/a" + std::to_string(k) + ".dat");
    const archive::DatLayerCounts before = archive::datLayerCounts();
    const uint64_t decodedBefore = archive::datTotalBytesDecoded() + archive::datTotalTableBytesDecoded();
    Held held;
    for (int k = 0; k < count; ++k) {
        const std::string path = folder + "/data/v/a" + std::to_string(k) + "/" + name;
        const int64_t found = platform::FileSizeByPath(path.c_str());
        if (size != anySize) {
            EXPECT_EQ(found, size) << path;
        }
        if (const int handle = readWhole ? platform::FileOpenRead(path.c_str()) : 0; handle != 0) {
            std::vector<char> buffer(1 << 20);
            while (platform::FileReadBytes(buffer.data(), int64_t(buffer.size()), handle) > 0) {}
            platform::FileCloseRead(handle);
        }
        const archive::DatLayerCounts now = archive::datLayerCounts();
        held.decodable =
            std::max(held.decodable, now.tableBytes + now.creditedBytes - before.tableBytes - before.creditedBytes);
        held.archives = std::max(held.archives, now.archives - before.archives);
        held.tableBytes = std::max(held.tableBytes, now.tableBytes - before.tableBytes);
        held.descriptors = std::max(held.descriptors, now.descriptors - before.descriptors);
    }
    const archive::DatLayerCounts after = archive::datLayerCounts();
    held.descriptorsAtEnd = after.descriptors - before.descriptors;
    held.tries = after.archiveTries - before.archiveTries;
    held.decoded = archive::datTotalBytesDecoded() + archive::datTotalTableBytesDecoded() - decodedBefore;
    return held;
}

// Archives each named once: the layer keeps at most maxKeptArchives of those
// nothing refers to, or maxKeptTableBytes of their tables, and none of their
// files, however many the data names. The first shape reaches the count,
// the second (tables of 2 MiB) the bytes; a file in an archive let go reads
// again when it is asked for again.
TEST_F(LayerLinear, ArchivesEachNamedOnceHoldABoundedCache) {
    const Bytes small = packer::pack({{"y.txt", packer::toBytes("y")}}, {.keyText = "Zorel01"});
    const Bytes bigTable = rawZeroTableArchive(uint64_t(2) << 20);
    const struct {
        const char* what;
        const Bytes& bytes;
        const char* name;
        int64_t size;
    } shapes[] = {
        {"small archives", small, "y.txt", 1},
        {"2 MiB tables", bigTable, "x.wav", -1},
    };
    constexpr int n = 40;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const Held once = lookUpInEach(at(std::string(shape.what) + "_n"), shape.bytes, n, shape.name, shape.size);
        archive::datReleaseUnusedArchives();
        const Held four = lookUpInEach(at(std::string(shape.what) + "_4n"), shape.bytes, 4 * n, shape.name, shape.size);
        archive::datReleaseUnusedArchives();
        for (const Held& held : {once, four}) {
            EXPECT_LE(held.archives, archive::maxKeptArchives + 1);
            EXPECT_LE(held.tableBytes, archive::maxKeptTableBytes + (uint64_t(2) << 20));
            EXPECT_LE(held.descriptors, 1) << "only the archive being read holds its file";
            EXPECT_EQ(held.descriptorsAtEnd, 0);
        }
        EXPECT_LE(four.archives, once.archives) << "what is held does not grow with the count";
        EXPECT_LE(four.tableBytes, once.tableBytes);
        EXPECT_LE(four.tries, 4 * once.tries + 8) << "one try per archive, at most";
    }
    const std::string again = at("small archives_4n/data/v/a0/y.txt");
    const int handle = platform::FileOpenRead(again.c_str());
    ASSERT_NE(handle, 0) << "the first archive, let go long ago, opens again";
    char byte = 0;
    EXPECT_EQ(platform::FileReadBytes(&byte, 1, handle), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(archive::datStreamInArchive(handle), 1);
    platform::FileCloseRead(handle);
}

// Archives whose tables grow 1 MiB past 64 times their coded bytes, or whose
// file grows from 6 KB to 16 MiB, each within its own allowance: through the
// layer they share one, so together they hold and decode at most 64 times
// their stored bytes and 16 MiB, however many there are. Those past it are
// refused as damaged.
TEST_F(LayerLinear, ArchivesOpenedByTheLayerShareOneAllowance) {
    const Bytes zeroTable = packer::packZeroTable(uint64_t(1) << 20, {.keyText = "Zorel01"});
    const Bytes silence(size_t(16) << 20, 0);
    const Bytes bigFile = packer::packSharedStored({"x.wav"}, silence, packer::lzEncode(silence));
    const struct {
        const char* what;
        const Bytes& bytes;
        bool readWhole;
    } shapes[] = {
        {"1 MiB tables", zeroTable, false},
        {"16 MiB files", bigFile, true},
    };
    constexpr int n = 24;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        for (const int count : {n, 4 * n}) {
            const std::string folder = at(std::string(shape.what) + "_" + std::to_string(count));
            const Held held = lookUpInEach(folder, shape.bytes, count, "x.wav", anySize, shape.readWhole);
            archive::datReleaseUnusedArchives();
            const uint64_t bound = 64 * uint64_t(count) * shape.bytes.size() + archive::alwaysExpandable;
            EXPECT_LE(held.decodable, bound) << count << " archives of " << shape.bytes.size() << " bytes";
            EXPECT_LE(held.decoded, bound) << count << " archives of " << shape.bytes.size() << " bytes";
            EXPECT_EQ(archive::datLayerCounts().sharedDrawn, 0u) << "let go, the archives gave their draws back";
        }
    }
    // Alone, an archive keeps its own allowance.
    archive::DatArchive alone;
    ASSERT_EQ(alone.openMemory(const_cast<uint8_t*>(bigFile.data()), bigFile.size(), false, true, nullptr, "alone"), 0);
    uint64_t position = 0, size = 0;
    ASSERT_EQ(alone.getFileInfo("x.wav", &position, &size), 0);
    EXPECT_EQ(size, silence.size());
    EXPECT_FALSE(alone.pastExpansionBudget(0)) << "the file is credited in full";
    EXPECT_EQ(alone.creditedBytes(), silence.size());
}

// Lookups that cycle through more archives than the cache keeps: once the
// tables decoded again pass the layer's allowance for them, the cache keeps
// its archives (without their files), so the tables decoded stop growing
// with the lookups: each table once, those let go again up to the
// allowance, and at most once more each.
TEST_F(LayerLinear, LookupsCyclingThroughManyArchivesDecodeTablesABoundedNumberOfTimes) {
    constexpr int archives = 40;
    constexpr uint64_t table = uint64_t(1) << 20;
    const Bytes bytes = rawZeroTableArchive(table);
    auto cycle = [&](const std::string& folder, int lookups) {
        const std::string first = folder + "/data/v/a0.dat";
        fixtures::writeFile(first, bytes);
        for (int k = 1; k < archives; ++k)
            std::filesystem::create_hard_link(first, folder + "/data/v/a" + std::to_string(k) + ".dat");
        const uint64_t before = archive::datTotalTableBytesDecoded();
        for (int i = 0; i < lookups; ++i) {
            const std::string path = folder + "/data/v/a" + std::to_string(i % archives) + "/x" + std::to_string(i);
            EXPECT_EQ(platform::FileSizeByPath(path.c_str()), -1) << path;
        }
        const archive::DatLayerCounts counts = archive::datLayerCounts();
        EXPECT_EQ(counts.descriptors, 0);
        EXPECT_LE(counts.tableBytes, uint64_t(archives) * bytes.size()) << "raw tables: no more than their files";
        const uint64_t decoded = archive::datTotalTableBytesDecoded() - before;
        archive::datReleaseUnusedArchives();
        return decoded;
    };
    constexpr int lookups = 200;
    const uint64_t once = cycle(at("l"), lookups);
    const uint64_t four = cycle(at("4l"), 4 * lookups);
    // Each table once, then again up to the allowance (and the table that
    // passes it), and those let go by then once more each.
    const uint64_t bound = 2 * archives * table + archive::maxTableBytesDecodedAgain + table;
    EXPECT_LE(once, bound);
    EXPECT_LE(four, bound);
    EXPECT_LE(four, once + table) << "the tables decoded do not grow with the lookups";
}

// The work of one size query of data/voice/d/d/.../d/s<r>.wav, with `depth`
// folders d that do not exist: the archives and folders looked for, and the
// characters of the names the layer and the platform's path matching made.
struct PathWork {
    uint64_t looks = 0;
    uint64_t characters = 0;
};

PathWork deepPathWork(const std::string& folder, int depth, int names) {
    fixtures::writeFile(folder + "/data/voice/other.wav", packer::toBytes("RIFF"));
    std::string stem = folder + "/data/voice/";
    for (int i = 0; i < depth; ++i) stem += "d/";
    const archive::DatLayerCounts before = archive::datLayerCounts();
    const uint64_t charactersBefore = platform::impl::ResolveCaseCharacters();
    for (int r = 0; r < names; ++r) {
        const std::string path = stem + "s" + std::to_string(r) + ".wav";
        EXPECT_EQ(platform::FileSizeByPath(path.c_str()), -1);
    }
    const archive::DatLayerCounts after = archive::datLayerCounts();
    PathWork work;
    work.looks = after.archiveTries - before.archiveTries + after.folderChecks - before.folderChecks;
    work.characters =
        after.nameCharacters - before.nameCharacters + platform::impl::ResolveCaseCharacters() - charactersBefore;
    return work;
}

// A path through folders that do not exist costs its length: archives are
// looked for only as far as the folders exist, and the rest of the path is
// matched against nothing.
TEST_F(LayerLinear, APathThroughMissingFoldersCostsItsLength) {
    constexpr int depth = 50;
    constexpr int names = 5;
    const PathWork once = deepPathWork(at("n"), depth, names);
    const PathWork four = deepPathWork(at("4n"), 4 * depth, names);
    ASSERT_GT(once.characters, 0u);
    EXPECT_LE(four.looks, once.looks) << "the folders looked for end at the first missing one";
    EXPECT_LE(double(four.characters), 4.5 * double(once.characters))
        << "N: " << once.characters << ", 4N: " << four.characters;
}

}  // namespace
