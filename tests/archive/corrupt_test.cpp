// Truncated and bit-flipped archives must fail cleanly: every lookup, search
// and read either succeeds or reports failure, and nothing reads or writes
// outside its buffers (the sanitizer build checks the second half).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "archive/archive.h"
#include "archive/decode.h"
#include "archive/fixtures.h"
#include "archive/layer.h"
#include "archive/stream.h"
#include "support/memory_limit.h"
#include "tests/support/build_paths.h"

namespace {

using fixtures::Bytes;

void exercise(const archive::DatArchive& a, const std::vector<packer::File>& files) {
    for (const packer::File& f : files) {
        archive::DatStream s;
        if (s.open(&a, f.path.c_str()) != 0) continue;
        uint8_t buffer[4096];
        while (s.read(buffer, sizeof(buffer)) > 0) {}
        s.seek(-3, 2);
        s.read(buffer, 10);
    }
    for (const char* pattern : {"*", "chara/*", "chara/face/*.BIN", "ソ/*"}) {
        platform::FindEntry entry;
        auto search = a.findFirst(pattern, &entry);
        int guard = 0;
        while (search && a.findNext(*search, &entry) == 0 && ++guard < 1000) {}
    }
}

void tryAll(const Bytes& damaged, const std::vector<packer::File>& files, const char* key) {
    packer::writeFile("corrupt_case.dat", damaged);
    archive::DatArchive streamed;
    if (streamed.openFile("corrupt_case.dat", key) == 0) exercise(streamed, files);
    Bytes image = damaged;
    archive::DatArchive inPlace;
    if (inPlace.openMemory(image.data(), image.size(), false, false, key, nullptr) == 0) {
        exercise(inPlace, files);
        inPlace.close();
        EXPECT_EQ(image, damaged) << "the caller's image comes back as it was";
    }
}

TEST(DamagedArchives, TruncatedAndBitFlippedArchivesFailCleanly) {
    const auto base = fixtures::sampleFiles();
    struct Source {
        packer::Options options;
        bool lz, huffman;
    } sources[] = {
        {{.keyText = "Zorel01", .huffmanKb = 1}, true, true},
        {{.keyText = "Zorel01", .tableRaw = true}, false, true},
        {{.noScramble = true, .tableRaw = true}, true, false},
        {{.huffmanKb = 0}, false, true},
    };
    std::mt19937 random(2024);
    for (const Source& source : sources) {
        auto files = base;
        for (auto& f : files) f.lz = source.lz, f.huffman = source.huffman;
        const Bytes packed = packer::pack(files, source.options);
        const char* key = source.options.keyText.c_str();
        for (int i = 0; i < 24; ++i) {
            size_t cut = i < 4 ? size_t(i * 20) : size_t(random() % packed.size());
            tryAll(Bytes(packed.begin(), packed.begin() + long(cut)), files, key);
        }
        const packer::Layout layout = packer::layoutOf(packed);
        for (int i = 0; i < 80; ++i) {
            Bytes damaged = packed;
            // Half the flips land in the table block, where they do the most harm.
            size_t from = i % 2 ? 0 : size_t(layout.tableOffset);
            for (int k = 0; k <= i % 3; ++k)
                damaged[from + random() % (packed.size() - from)] ^= uint8_t(1u << (random() % 8));
            tryAll(damaged, files, key);
        }
    }
}

uint64_t getU64(const Bytes& bytes, uint64_t at) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t(bytes[at + i]) << (8 * i);
    return value;
}

void setU64(Bytes& bytes, uint64_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// A 1 MiB LZ entry whose entry and stream header both declare the largest
// size the form allows (2732 times the stored bytes, about 2.8 GB): the
// reader must refuse it as damaged without allocating that much, under a
// memory limit that an allocation of the declared size would break.
TEST(DamagedArchives, AnEntryDeclaringAnInflatedSizeFailsWithinAMemoryLimit) {
    packer::File big{.path = "big.bin", .data = fixtures::noise(1 << 20, 7), .lz = true};
    Bytes packed = packer::pack({big}, {.noScramble = true, .tableRaw = true});
    const packer::Layout layout = packer::layoutOf(packed);
    const uint64_t entry = layout.tableOffset + layout.fileTableOffset + 72;  // after the root folder
    const uint64_t lzSize = getU64(packed, entry + 56);
    const uint64_t declared = (lzSize - archive::lzHeaderSize) * archive::lzMaxRatio;
    ASSERT_LT(declared, uint64_t(1) << 32);
    setU64(packed, entry + 48, declared);
    for (int i = 0; i < 4; ++i) packed[layout.dataStart + i] = uint8_t(declared >> (8 * i));
    packer::writeFile("inflated.dat", packed);

    for (bool inMemory : {false, true}) {
        EXPECT_TRUE(support::RunsWithinMemory(512, [&] {
            archive::DatArchive archive;
            Bytes image = packed;
            int opened = inMemory ? archive.openMemory(image.data(), image.size(), false, false, "", nullptr)
                                  : archive.openFile("inflated.dat", "");
            if (opened != 0) return false;
            archive::DatStream stream;
            return stream.open(&archive, "big.bin") == -1;
        })) << (inMemory ? "in memory" : "from the file");
    }
}

// A sound archive whose entry unpacks far past its stored bytes (32 MiB of
// empty lines packed into a few KB) is refused before it is unpacked; an
// entry that stays within the bound still reads, however well it packed.
TEST(ExpandingEntries, AnEntryMayGrowOnlySoFarFromItsStoredBytes) {
    Bytes emptyLines;
    for (int i = 0; i < (16 << 20); ++i) emptyLines.insert(emptyLines.end(), {'\r', '\n'});
    Bytes zeros(archive::alwaysExpandable, 0);
    const std::vector<packer::File> files = {
        {.path = "db/item.csv", .data = emptyLines, .lz = true},
        {.path = "db/zeros.bin", .data = zeros, .lz = true},
        {.path = "db/huffman.csv", .data = emptyLines, .lz = true, .huffman = true},
    };
    packer::writeFile("expanding.dat", packer::pack(files));

    archive::DatArchive archive;
    ASSERT_EQ(archive.openFile("expanding.dat", ""), 0);
    for (const char* path : {"db/item.csv", "db/huffman.csv"}) {
        archive::DatStream stream;
        EXPECT_EQ(stream.open(&archive, path), -1) << path;
        if (!support::sanitizedAllocator) {
            EXPECT_TRUE(support::RunsWithinMemory(16, [&] {
                archive::DatStream limited;
                return limited.open(&archive, path) == -1;
            })) << path;
        }
    }
    archive::DatStream zeroStream;
    ASSERT_EQ(zeroStream.open(&archive, "db/zeros.bin"), 0);
    Bytes back(zeros.size() + 1, 1);
    EXPECT_EQ(zeroStream.read(back.data(), back.size()), int64_t(zeros.size()));
    back.resize(zeros.size());
    EXPECT_EQ(back, zeros);

    // The bound itself: small entries always, larger ones up to 64 times.
    EXPECT_EQ(archive::datExpansionLimit(1), archive::alwaysExpandable);
    EXPECT_EQ(archive::datExpansionLimit(1 << 20), uint64_t(64) << 20);
}

// Many small tables that each unpack to 8 MiB of empty lines (a few KB
// stored each) share one allowance: the first two fit it, the rest are
// refused, whether the archive is read from its file or from memory, so the
// whole archive cannot expand past about 16 MiB. Each table reads again as
// often as asked, and an archive whose entries grow less fits whole.
TEST(ExpandingEntries, AllEntriesOfAnArchiveShareOneAllowance) {
    Bytes emptyLines;
    for (int i = 0; i < (4 << 20); ++i) emptyLines.insert(emptyLines.end(), {'\r', '\n'});
    std::vector<packer::File> files;
    for (const char* name : {"db/a.csv", "db/b.csv", "db/c.csv", "db/d.csv"})
        files.push_back({.path = name, .data = emptyLines, .lz = true, .huffman = true});
    const Bytes packed = packer::pack(files);
    ASSERT_LT(packed.size(), size_t(64) << 10);
    packer::writeFile("shared_allowance.dat", packed);

    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "from the file");
        Bytes image = packed;
        archive::DatArchive archive;
        ASSERT_EQ(inMemory ? archive.openMemory(image.data(), image.size(), false, false, "", nullptr)
                           : archive.openFile("shared_allowance.dat", ""),
                  0);
        int opened = 0;
        for (int round = 0; round < 2; ++round) {
            for (const packer::File& f : files) {
                archive::DatStream stream;
                if (stream.open(&archive, f.path.c_str()) != 0) {
                    EXPECT_EQ(stream.status(), archive::DatStatus::Damaged) << f.path;
                    continue;
                }
                ++opened;
                Bytes back(emptyLines.size());
                EXPECT_EQ(stream.read(back.data(), back.size()), int64_t(back.size()));
                EXPECT_EQ(back, emptyLines) << f.path;
            }
        }
        EXPECT_EQ(opened, 4) << "two tables, read twice";
    }

    // Entries of 1 MiB each: 4 MiB in all, well within the allowance.
    Bytes smaller(emptyLines.begin(), emptyLines.begin() + (1 << 20));
    for (packer::File& f : files) f.data = smaller;
    packer::writeFile("within_allowance.dat", packer::pack(files));
    archive::DatArchive archive;
    ASSERT_EQ(archive.openFile("within_allowance.dat", ""), 0);
    for (const packer::File& f : files) {
        archive::DatStream stream;
        EXPECT_EQ(stream.open(&archive, f.path.c_str()), 0) << f.path;
    }
}

// The game's own tables packed together as a db.dat read back whole: real
// tables grow far less than 64 times, whatever the allowance has left.
TEST(ExpandingEntries, TheDemoTablesPackedTogetherReadBack) {
    std::vector<packer::File> files;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::sourceDir() + "/demo/db")) {
        if (entry.path().extension() != ".csv") continue;
        files.push_back({.path = "db/" + entry.path().filename().string(),
                         .data = packer::readFile(entry.path().string()),
                         .lz = true,
                         .huffman = true});
    }
    ASSERT_GE(files.size(), 20u);
    Bytes packed = packer::pack(files, {.keyText = "Zorel01"});
    archive::DatArchive archive;
    ASSERT_EQ(archive.openMemory(packed.data(), packed.size(), false, false, "Zorel01", "db"), 0);
    for (const packer::File& f : files) {
        Bytes back;
        EXPECT_TRUE(fixtures::readAll(archive, f.path, back)) << f.path;
        EXPECT_EQ(back, f.data) << f.path;
    }
}

}  // namespace
