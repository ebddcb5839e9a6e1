/*
 * Builds archives in memory, from a list of files or with tables written by hand whose entries are
 * shared, repeated or list themselves. File data may pass through LZ and then Huffman coding, and
 * is XORed with a seven-byte key made from the key text and the file's path. A table block of
 * names, 72-byte entries and 32-byte folder records ties everything together by byte offsets, so
 * the order in which offsets are handed out must match the order in which records are written. The
 * finished archive is a 64-byte header, the data, then the stored table block.
 */
#include "archive/packer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace packer {

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

namespace {

void putU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void putU64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void setU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint64_t getU64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

}  // namespace

// ---- LZ: greedy matches found through a hash of the next four bytes ----

Bytes lzEncode(const Bytes& data) {
    // The escape is the rarest byte value, the lowest one on a tie, because a literal equal to it
    // costs two bytes. Empty data picks 0.
    std::array<size_t, 256> counts{};
    for (uint8_t b : data) ++counts[b];
    uint8_t escape = uint8_t(std::min_element(counts.begin(), counts.end()) - counts.begin());
    Bytes out;
    putU32(out, uint32_t(data.size()));
    // Holds the place for the length of the whole coded block, its nine header bytes included,
    // which is known only at the end.
    putU32(out, 0);
    out.push_back(escape);

    constexpr int hashBits = 16;
    // The longest match gives 8195 - 4 = 8191 = 255 * 32 + 31, so five bits of the code byte and
    // one extra byte can hold it.
    constexpr size_t maxLength = 8195;
    // A distance is stored minus one, so 1 << 24 becomes 0xFFFFFF and still fits three bytes.
    constexpr size_t maxDistance = size_t(1) << 24;
    std::vector<int64_t> head(size_t(1) << hashBits, -1);
    // Reads four bytes at i, so callers must check that i + 4 stays within the data. Different
    // byte groups can share a slot; the byte comparison in the loop sorts that out.
    auto hashAt = [&](size_t i) {
        uint32_t v;
        std::memcpy(&v, data.data() + i, 4);
        return (v * 2654435761u) >> (32 - hashBits);
    };
    size_t i = 0;
    while (i < data.size()) {
        size_t length = 0, distance = 0;
        if (i + 4 <= data.size()) {
            uint32_t h = hashAt(i);
            // The older position is read before the slot is overwritten, or a position would find
            // itself at distance 0.
            int64_t candidate = head[h];
            head[h] = int64_t(i);
            if (candidate >= 0 && i - size_t(candidate) <= maxDistance) {
                // The source may run on into the bytes being matched: seven equal bytes become one
                // literal and a match of distance 1, length 6. A decoder therefore has to copy
                // front to back, one byte at a time.
                size_t limit = std::min(maxLength, data.size() - i);
                size_t n = 0;
                while (n < limit && data[size_t(candidate) + n] == data[i + n]) ++n;
                if (n >= 4) {
                    length = n;
                    distance = i - size_t(candidate);
                }
            }
        }
        if (length == 0) {
            out.push_back(data[i]);
            // A doubled escape stands for one literal byte of that value.
            if (data[i] == escape) out.push_back(escape);
            ++i;
            continue;
        }
        size_t d = distance - 1;
        unsigned selector = d < 0x100 ? 0 : d < 0x10000 ? 1 : 2;
        size_t l = length - 4;
        // Bits 3 to 7 hold the low five bits of l, bit 2 says that a second length byte follows,
        // and bits 0 and 1 give the number of distance bytes minus one. Length 40 at distance 300:
        // l = 36, d = 299, so e = 32 | 4 | 1 = 37, then length byte 1 and distance bytes 0x2B,
        // 0x01.
        unsigned e = unsigned((l & 31) << 3) | (l >= 32 ? 4u : 0u) | selector;
        out.push_back(escape);
        // Codes from the escape value upwards move up by one, so a code byte never equals the
        // escape and cannot be taken for a doubled one. The largest e here is 254, so the sum
        // still fits a byte.
        out.push_back(uint8_t(e >= escape ? e + 1 : e));
        if (l >= 32) out.push_back(uint8_t(l >> 5));
        for (unsigned k = 0; k <= selector; ++k) out.push_back(uint8_t(d >> (8 * k)));
        // Positions inside the match enter the table too, so later data can match from the middle
        // of this stretch. Position i itself is already there.
        for (size_t k = 1; k < length && i + k + 4 <= data.size(); k += 1) head[hashAt(i + k)] = int64_t(i + k);
        i += length;
    }
    setU32(out, 4, uint32_t(out.size()));
    return out;
}

// ---- Huffman -------------------------------------------------------------

namespace {

struct BitWriterMsb {
    Bytes bytes;
    // Bits taken in the last byte. Starting at 8, which means full, makes the first put() append a
    // byte before back() is used.
    int used = 8;
    void put(uint64_t value, int count) {
        // The highest bit goes first and lands in the highest free bit: put(5, 3) on an empty
        // writer gives 0xA0.
        for (int k = count - 1; k >= 0; --k) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> k) & 1) bytes.back() |= uint8_t(0x80 >> used);
            ++used;
        }
    }
};

// Zero still takes one bit: 0 gives 1, 5 gives 3. The n < 64 test has to come first, since
// shifting a 64-bit value by 64 is undefined.
int bitLength(uint64_t v) {
    int n = 1;
    while (n < 64 && (v >> n) != 0) ++n;
    return n;
}

// The code of every byte value, root first, from the tree the weights make:
// each merge joins the two lightest parentless nodes, lower index first.
std::vector<std::vector<bool>> codesFor(const std::array<uint16_t, 256>& weights) {
    std::vector<uint64_t> weight(weights.begin(), weights.end());
    std::vector<int> parent(256, -1);
    std::vector<int> bitOf(256, 0);
    // 256 leaves need 255 merges, which make nodes 256 to 510, the last being the root. Bytes of
    // weight zero take part as well, so each round finds two parentless nodes and every byte value
    // gets a code.
    for (int made = 256; made < 511; ++made) {
        int a = -1, b = -1;
        for (int i = 0; i < made; ++i) {
            if (parent[size_t(i)] >= 0) continue;
            // The strict comparison keeps the lower index on a tie. A new lightest node pushes the
            // former one into second place, which is right because that one was no heavier than b.
            if (a < 0 || weight[size_t(i)] < weight[size_t(a)]) {
                b = a;
                a = i;
            } else if (b < 0 || weight[size_t(i)] < weight[size_t(b)]) {
                b = i;
            }
        }
        weight.push_back(weight[size_t(a)] + weight[size_t(b)]);
        parent.push_back(-1);
        bitOf.push_back(0);
        parent[size_t(a)] = parent[size_t(b)] = made;
        // The lighter node becomes the 0 branch. A reader has to make the same choice, or its
        // codes would differ.
        bitOf[size_t(a)] = 0;
        bitOf[size_t(b)] = 1;
    }
    std::vector<std::vector<bool>> codes(256);
    for (int s = 0; s < 256; ++s) {
        // Climbs from the leaf until it meets the root, which has no parent, so the bits come out
        // last first and need reversing.
        for (int n = s; parent[size_t(n)] >= 0; n = parent[size_t(n)]) codes[size_t(s)].push_back(bitOf[size_t(n)]);
        std::reverse(codes[size_t(s)].begin(), codes[size_t(s)].end());
    }
    return codes;
}

}  // namespace

// Returns a bit-packed header with both sizes and the 256 weights, then the coded bytes. The codes
// come from the weights as the header carries them, not from the true counts, so a reader can
// build the same tree.
Bytes huffmanEncode(const Bytes& data) {
    std::array<uint64_t, 256> counts{};
    for (uint8_t b : data) ++counts[b];
    uint64_t most = *std::max_element(counts.begin(), counts.end());
    std::array<uint16_t, 256> weights{};
    for (int s = 0; s < 256; ++s) {
        uint64_t c = counts[size_t(s)];
        // Larger counts are scaled to 16 bits, and a byte that occurs keeps at least weight 1:
        // with most = 131070, a count of 1 would scale to 0. For empty data most is 0 and no
        // division takes place.
        weights[size_t(s)] = uint16_t(most <= 65535 ? c : (c == 0 ? 0 : std::max<uint64_t>(1, c * 65535 / most)));
    }
    auto codes = codesFor(weights);

    Bytes coded;
    int used = 8;
    for (uint8_t b : data) {
        for (bool bit : codes[b]) {
            if (used == 8) {
                coded.push_back(0);
                used = 0;
            }
            // Coded bits fill a byte from its lowest bit up, the opposite of the header's order.
            if (bit) coded.back() |= uint8_t(1 << used);
            ++used;
        }
    }

    BitWriterMsb header;
    int n = bitLength(data.size());
    // A size goes out as its bit count minus one in six bits, then the bits themselves: 5 becomes
    // 000010 101.
    header.put(uint64_t(n - 1), 6);
    header.put(data.size(), n);
    int m = bitLength(coded.size());
    header.put(uint64_t(m - 1), 6);
    header.put(coded.size(), m);
    // Weights take an even number of bits, w0 + 1 pairs. 300 needs nine bits, so w0 = 4 and ten
    // are written; 65535 gives w0 = 7, the most that three bits hold.
    int w0 = (bitLength(weights[0]) + 1) / 2 - 1;
    header.put(uint64_t(w0), 3);
    header.put(0, 1);
    header.put(weights[0], (w0 + 1) * 2);
    for (int s = 1; s < 256; ++s) {
        // The other weights are stored as the difference from the one before, as pair count, sign
        // and magnitude. Going from 300 to 295 writes 001, 1, 0101.
        int delta = int(weights[size_t(s)]) - int(weights[size_t(s) - 1]);
        uint64_t size = uint64_t(delta < 0 ? -delta : delta);
        int w = (bitLength(size) + 1) / 2 - 1;
        header.put(uint64_t(w), 3);
        header.put(delta < 0 ? 1 : 0, 1);
        header.put(size, (w + 1) * 2);
    }
    Bytes out = header.bytes;
    // Unused bits of the header's last byte are zero, so the coded part starts on a byte boundary.
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

// ---- keys ---------------------------------------------------------------

uint32_t crc32(const Bytes& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : data) {
        crc ^= b;
        // The standard reflected CRC-32, one bit at a time. 0u - (crc & 1) is all ones when the
        // low bit is set and zero otherwise, which switches the polynomial in or out without a
        // branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The characters at even and odd positions are summed apart; the key is the four bytes of the even
// CRC, then the low three of the odd one, lowest byte first. A text under four characters gets a
// fixed suffix first, so both halves have something to sum.
Bytes makeKey(const std::string& keyText) {
    std::string t = keyText.size() < 4 ? keyText + "KTVNOSEP" : keyText;
    Bytes even, odd;
    for (size_t i = 0; i < t.size(); ++i) (i % 2 ? odd : even).push_back(uint8_t(t[i]));
    uint32_t a = crc32(even), b = crc32(odd);
    return {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24),
            uint8_t(b), uint8_t(b >> 8), uint8_t(b >> 16)};
}

namespace {

// XOR with the repeating key, so a second call with the same position and key restores the bytes;
// packShared() relies on that. The position picks the first key byte: position 10 starts at
// key[3].
void scramble(uint8_t* p, size_t n, uint64_t position, const Bytes& key) {
    for (size_t i = 0; i < n; ++i) p[i] ^= key[(position + i) % 7];
}

// First bytes of two-byte Shift-JIS characters. The second byte can have the value of an ASCII
// letter, so code that looks at single characters has to skip the pair.
bool leadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string upper(const std::string& name) {
    std::string u = name;
    for (size_t i = 0; i < u.size(); ++i) {
        // The pair 0x83 0x61 stays as it is, though 0x61 alone is the letter a and would change.
        if (leadByte(uint8_t(u[i])) && i + 1 < u.size()) {
            ++i;
            continue;
        }
        if (u[i] >= 'a' && u[i] <= 'z') u[i] = char(u[i] - 32);
    }
    return u;
}

// Appends a name entry (units, parity, the padded upper-case name, the name as
// written) and gives its offset; a terminated entry ends in its zero byte and
// is padded to four bytes, an unterminated one stops right after the name.
uint64_t putNameEntry(Bytes& names, const std::string& name, bool terminated) {
    const uint64_t at = names.size();
    const std::string u = upper(name);
    // One unit more than the whole ones, so at least one zero follows the padded name: 10
    // characters take 3 units, 4 take 2 and an empty name takes 1.
    const uint16_t units = uint16_t(u.size() / 4 + 1);
    uint32_t sum = 0;
    for (char ch : u) sum += uint8_t(ch);
    putU16(names, units);
    putU16(names, uint16_t(sum));
    Bytes padded(size_t(units) * 4, 0);
    std::memcpy(padded.data(), u.data(), u.size());
    names.insert(names.end(), padded.begin(), padded.end());
    names.insert(names.end(), name.begin(), name.end());
    if (terminated) {
        names.push_back(0);
        while (names.size() % 4) names.push_back(0);
    }
    return at;
}

// One file or folder of the tree that pack() builds. A node owns its children; parent and file are
// plain pointers, and file points into the caller's list, so that list must outlive the tree.
// entryOffset and dirRecord are byte offsets within the entry table and the folder table.
struct Node {
    std::string name;
    bool folder = false;
    const File* file = nullptr;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    uint64_t entryOffset = 0;
    uint64_t dirRecord = 0;
};

// Finds or adds. A file and a folder of the same name stay separate nodes, while a path given
// twice yields the same node, so in pack() the later file replaces the earlier one.
Node* child(Node* dir, const std::string& name, bool folder) {
    for (auto& c : dir->children)
        if (c->name == name && c->folder == folder) return c.get();
    dir->children.push_back(std::make_unique<Node>());
    Node* n = dir->children.back().get();
    n->name = name;
    n->folder = folder;
    n->parent = dir;
    return n;
}

// The stored form of a file: LZ, then Huffman (whole or head and tail with
// the raw middle after the coded part), then scrambled from position S.
Bytes storedForm(const File& f, uint64_t& lzSize, uint64_t& huffmanSize, const Options& o) {
    Bytes c = f.lz ? lzEncode(f.data) : f.data;
    // All ones marks a coding step that was not applied; huffmanSize follows the same rule.
    lzSize = f.lz ? c.size() : ~0ull;
    Bytes h = c;
    huffmanSize = ~0ull;
    if (f.huffman) {
        size_t piece = size_t(o.huffmanKb) * 1024;
        // With huffmanKb 255, or when head and tail would cover everything, the whole is coded.
        // With huffmanKb 10 and 30000 bytes, the two ends of 10240 bytes are coded and the 9520
        // between them stay raw.
        if (o.huffmanKb == 255 || c.size() <= 2 * piece) {
            h = huffmanEncode(c);
            huffmanSize = h.size();
        } else {
            Bytes ends(c.begin(), c.begin() + long(piece));
            ends.insert(ends.end(), c.end() - long(piece), c.end());
            h = huffmanEncode(ends);
            // Taken before the raw middle is appended, so it tells a reader where the coded part
            // stops.
            huffmanSize = h.size();
            h.insert(h.end(), c.begin() + long(piece), c.end() - long(piece));
        }
    }
    return h;
}

std::string keptKeyText(const Options& o) {
    std::string t = o.keyText.empty() ? "KTVNOSEP" : o.keyText;
    // The cut comes before file names are added, so a long key text gives the same key as its
    // first 63 characters.
    if (t.size() > 63) t.resize(63);
    return t;
}

}  // namespace

namespace {

// The 64-byte header of an archive whose table block is stored last.
Bytes headerFor(uint64_t tableSize, uint64_t dataSize, uint64_t fileTableOffset, uint64_t dirTableOffset,
                const Options& o) {
    Bytes out;
    putU16(out, 0x5844);
    putU16(out, 8);
    // The table's size before coding, not the number of bytes stored. The positions matter to
    // packShared() and layoutOf(): table size at 4, data start at 8, table offset at 16, file and
    // folder table offsets at 24 and 32, flags at 44.
    putU32(out, uint32_t(tableSize));
    putU64(out, 64);
    putU64(out, 64 + dataSize);
    // This offset and the next count from the start of the table block, not of the archive.
    putU64(out, fileTableOffset);
    putU64(out, dirTableOffset);
    putU32(out, o.charCode);
    putU32(out, (o.noScramble ? 1u : 0u) | (o.tableRaw ? 2u : 0u));
    out.push_back(o.huffmanKb);
    out.resize(64, 0);
    return out;
}

// The stored form of a table block: raw or LZ then Huffman, then scrambled.
Bytes storedTable(const Bytes& table, const Options& o) {
    Bytes stored = o.tableRaw ? table : huffmanEncode(lzEncode(table));
    // The table is keyed by the key text alone and starts at position 0, unlike file data, whose
    // key also takes in the path.
    if (!o.noScramble) scramble(stored.data(), stored.size(), 0, makeKey(keptKeyText(o)));
    return stored;
}

}  // namespace

// The tree is numbered in full before anything is written, because entries and folder records
// point at each other by offset.
Bytes pack(const std::vector<File>& files, const Options& o) {
    Node root;
    root.folder = true;
    for (const File& f : files) {
        Node* dir = &root;
        size_t start = 0;
        for (size_t i = 0; i < f.path.size(); ++i) {
            // Skips the second byte of a two-byte character, so it is never looked at as a
            // separator.
            if (leadByte(uint8_t(f.path[i]))) {
                ++i;
                continue;
            }
            if (f.path[i] != '/') continue;
            dir = child(dir, f.path.substr(start, i - start), true);
            start = i + 1;
        }
        // A path that ends in a slash leaves nothing here, so it makes folders but no file.
        if (start < f.path.size()) child(dir, f.path.substr(start), false)->file = &f;
    }

    // Folders breadth first: each folder's entries are consecutive.
    std::vector<Node*> folders{&root};
    // The list grows while it is walked, so it is indexed; an iterator could be left dangling by
    // push_back().
    for (size_t i = 0; i < folders.size(); ++i)
        for (auto& c : folders[i]->children)
            if (c->folder) folders.push_back(c.get());

    Bytes names, entries, dirs;
    std::map<const Node*, uint64_t> nameOffset;
    auto addName = [&](const Node* n) { nameOffset[n] = putNameEntry(names, n->name, true); };
    addName(&root);
    root.entryOffset = 0;
    constexpr uint64_t entrySize = 72;
    // The root's entry takes offset 0, so the first child starts at 72.
    uint64_t nextEntry = entrySize;
    for (Node* dir : folders) {
        for (auto& c : dir->children) {
            addName(c.get());
            // Offsets are given out in the order in which the putEntry() calls below write.
            // Changing one loop without the other would make folder records point at the wrong
            // entries.
            c->entryOffset = nextEntry;
            nextEntry += entrySize;
        }
    }
    for (size_t i = 0; i < folders.size(); ++i) folders[i]->dirRecord = i * 32;

    Bytes data;
    // The archive's text, then the upper-case name, then the enclosing folders from the inside
    // out, without the root: d/y.wav adds Y.WAVD.
    auto keyTextOf = [&](const Node* n) {
        std::string t = keptKeyText(o) + upper(n->name);
        for (const Node* d = n->parent; d != nullptr && d->parent != nullptr; d = d->parent) t += upper(d->name);
        return t;
    };
    auto putEntry = [&](const Node* n) {
        putU64(entries, nameOffset[n]);
        putU64(entries, n->folder ? 0x10 : 0x20);
        uint64_t created = n->file ? n->file->created : 0, written = n->file ? n->file->written : 0;
        putU64(entries, created);
        putU64(entries, written);
        putU64(entries, written);
        if (n->folder) {
            // For a folder, the data offset slot holds the offset of its folder record instead.
            putU64(entries, n->dirRecord);
            putU64(entries, 0);
            putU64(entries, ~0ull);
            putU64(entries, ~0ull);
            return;
        }
        const File& f = *n->file;
        uint64_t lzSize, huffmanSize;
        Bytes stored = storedForm(f, lzSize, huffmanSize, o);
        // The key position starts at the unpacked size, while the length is that of the stored
        // bytes.
        if (!o.noScramble) scramble(stored.data(), stored.size(), f.data.size(), makeKey(keyTextOf(n)));
        // The offset has to be taken before this file's bytes are appended below.
        putU64(entries, data.size());
        putU64(entries, f.data.size());
        putU64(entries, lzSize);
        putU64(entries, huffmanSize);
        data.insert(data.end(), stored.begin(), stored.end());
    };
    putEntry(&root);
    for (Node* dir : folders)
        for (auto& c : dir->children) putEntry(c.get());
    for (Node* dir : folders) {
        putU64(dirs, dir->entryOffset);
        // Self, parent, count, first child. The root has no parent and writes all ones; an empty
        // folder writes 0 as its first child.
        putU64(dirs, dir->parent ? dir->parent->dirRecord : ~0ull);
        putU64(dirs, dir->children.size());
        putU64(dirs, dir->children.empty() ? 0 : dir->children.front()->entryOffset);
    }

    Bytes table = names;
    uint64_t fileTableOffset = table.size();
    table.insert(table.end(), entries.begin(), entries.end());
    uint64_t dirTableOffset = table.size();
    table.insert(table.end(), dirs.begin(), dirs.end());
    const Bytes stored = storedTable(table, o);
    Bytes out = headerFor(table.size(), data.size(), fileTableOffset, dirTableOffset, o);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

namespace {

// x lists n folder entries naming n further records, which all list the same
// n entries: those folder entries, or n copies of x's file entry "s".
Bytes packShared(const std::vector<File>& files, uint64_t n, const Options& o, bool shareFiles) {
    std::vector<File> withFolder = files;
    // Makes sure that folder x exists and holds a file whose entry can be copied.
    withFolder.push_back({"x/s", toBytes("s")});
    Options raw = o;
    // A raw table can be edited in place; the caller's choice is put back when the table is stored
    // again.
    raw.tableRaw = true;
    Bytes packed = pack(withFolder, raw);
    const Layout l = layoutOf(packed);
    const Bytes key = makeKey(keptKeyText(o));
    Bytes table(packed.begin() + long(l.tableOffset), packed.end());
    if (!o.noScramble) scramble(table.data(), table.size(), 0, key);

    // Folders are numbered breadth first: the root's record, then x's.
    constexpr uint64_t entrySize = 72, recordSize = 32, xRecord = 32;
    // Record 1 is x's as long as no other top-level folder comes earlier in files, since x/s is
    // added last.
    const uint64_t records = (table.size() - l.dirTableOffset) / recordSize;
    const uint64_t shared = l.dirTableOffset - l.fileTableOffset;  // the new entries, in the file table
    const uint64_t xEntry = getU64(table, size_t(l.dirTableOffset + xRecord));
    Bytes entries(table.begin() + long(l.fileTableOffset), table.begin() + long(l.dirTableOffset));
    Bytes dirs(table.begin() + long(l.dirTableOffset), table.end());
    const Bytes xEntryBytes(entries.begin() + long(xEntry), entries.begin() + long(xEntry + entrySize));
    const uint64_t sEntry = getU64(dirs, size_t(xRecord + 24));
    const Bytes sEntryBytes(entries.begin() + long(sEntry), entries.begin() + long(sEntry + entrySize));
    for (uint64_t i = 0; i < n; ++i) {
        Bytes e = xEntryBytes;  // a folder of x's name
        // Byte 40 of an entry is the data offset slot, here the offset of the new folder's own
        // record behind the existing ones.
        for (int b = 0; b < 8; ++b) e[size_t(40 + b)] = uint8_t(((records + i) * recordSize) >> (8 * b));
        entries.insert(entries.end(), e.begin(), e.end());
        putU64(dirs, shared + i * entrySize);
        putU64(dirs, xRecord);
        putU64(dirs, n);
        // Without shareFiles the new folders list the block they stand in, so each contains
        // itself. With it they list the file copies placed right after that block.
        putU64(dirs, shareFiles ? shared + n * entrySize : shared);
    }
    if (shareFiles)
        for (uint64_t i = 0; i < n; ++i) entries.insert(entries.end(), sEntryBytes.begin(), sEntryBytes.end());
    // Points x at the new entries: its count is at byte 16 of the record and its first child at
    // byte 24.
    for (int b = 0; b < 8; ++b) {
        dirs[size_t(xRecord + 16 + b)] = uint8_t(n >> (8 * b));
        dirs[size_t(xRecord + 24 + b)] = uint8_t(shared >> (8 * b));
    }
    Bytes out(packed.begin(), packed.begin() + long(l.tableOffset));
    // Cuts the table back to the names. The file table offset in the header therefore stays valid,
    // while the table size and folder table offset are patched below.
    table.resize(size_t(l.fileTableOffset));
    const uint64_t dirTableOffset = table.size() + entries.size();
    table.insert(table.end(), entries.begin(), entries.end());
    table.insert(table.end(), dirs.begin(), dirs.end());
    for (int b = 0; b < 4; ++b) out[size_t(4 + b)] = uint8_t(table.size() >> (8 * b));
    for (int b = 0; b < 8; ++b) out[size_t(32 + b)] = uint8_t(dirTableOffset >> (8 * b));
    // pack() was told to keep the table raw and set flag 2; it is cleared when the table is coded
    // after all.
    if (!o.tableRaw) out[44] = uint8_t(out[44] & ~2u);
    const Bytes stored = storedTable(table, o);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

}  // namespace

// The folders nest without end, so a walk that follows them has to stop by a limit of its own.
Bytes packSharedFolders(const std::vector<File>& files, uint64_t n, const Options& o) {
    return packShared(files, n, o, false);
}

// A small table that lists much: with n = 1000, 2000 added entries show a million files.
Bytes packSharedFiles(const std::vector<File>& files, uint64_t n, const Options& o) {
    return packShared(files, n, o, true);
}

Bytes packZeroTable(uint64_t size, const Options& o) {
    // A zero literal, then matches that each repeat the output so far: the
    // element "escape, code, length byte" takes the previous distance plus
    // one and copies 8194 bytes.
    const uint8_t escape = 1;
    Bytes lz;
    // The size must fit in 32 bits, here as in the archive header.
    putU32(lz, uint32_t(size));
    putU32(lz, 0);
    lz.push_back(escape);
    uint64_t made = 0;
    if (size > 0) {
        lz.push_back(0);
        made = 1;
    }
    auto match = [&](uint64_t length, bool previousDistance) {
        const uint64_t l = length - 4;
        // Low bits of 3 mean that no distance bytes follow.
        const unsigned e = unsigned((l & 31) << 3) | (l >= 32 ? 4u : 0u) | (previousDistance ? 3u : 0u);
        lz.push_back(escape);
        lz.push_back(uint8_t(e >= escape ? e + 1 : e));
        if (l >= 32) lz.push_back(uint8_t(l >> 5));
        if (!previousDistance) lz.push_back(0);  // distance 1
        made += length;
    };
    // One more would give e = 255, and the step past the escape would wrap it to 0.
    constexpr uint64_t longest = 8194;
    while (size - made >= longest) match(longest, true);
    // For size 20000: one literal, two long matches up to 16389, then a match of 3611. A rest of
    // one to three bytes is too short for a match and goes out as literals.
    if (size - made >= 4) match(size - made, false);
    while (made < size) {
        lz.push_back(0);
        ++made;
    }
    setU32(lz, 4, uint32_t(lz.size()));
    Bytes stored = huffmanEncode(lz);
    if (!o.noScramble) scramble(stored.data(), stored.size(), 0, makeKey(keptKeyText(o)));
    Options compressed = o;
    // The block is LZ and Huffman coded whatever o says, so the header must not call it raw.
    compressed.tableRaw = false;
    Bytes out = headerFor(size, 0, 0, 0, compressed);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

Bytes packSharedName(uint64_t entries, uint64_t tail, const Bytes& readme, const Options& o) {
    constexpr uint64_t entrySize = 72;
    Bytes names;
    auto addName = [&](const std::string& name, bool terminated) { return putNameEntry(names, name, terminated); };
    const uint64_t rootName = addName("", true);
    const uint64_t readmeName = addName("readme.txt", true);
    const uint64_t fileTableOffset = names.size();
    // The two extra entries are the root's and the readme's.
    const uint64_t dirTableOffset = fileTableOffset + (entries + 2) * entrySize;
    // The shared name lies behind the single 32-byte folder record, outside the usual name area.
    const uint64_t sharedName = dirTableOffset + 32;

    Bytes data = readme;
    if (!o.noScramble) scramble(data.data(), data.size(), readme.size(), makeKey(keptKeyText(o) + "README.TXT"));
    Bytes table = names;
    auto putEntry = [&](uint64_t name, uint64_t attributes, uint64_t dataOffset, uint64_t size) {
        putU64(table, name);
        putU64(table, attributes);
        for (int i = 0; i < 3; ++i) putU64(table, 0);
        putU64(table, dataOffset);
        putU64(table, size);
        putU64(table, ~0ull);
        putU64(table, ~0ull);
    };
    putEntry(rootName, 0x10, 0, 0);
    for (uint64_t i = 0; i < entries; ++i) putEntry(sharedName, 0x20, 0, 0);
    putEntry(readmeName, 0x20, 0, readme.size());
    putU64(table, 0);
    putU64(table, ~0ull);
    putU64(table, entries + 1);
    putU64(table, entrySize);
    names.clear();
    // With no zero byte at its end, the name as written runs on through the tail to the end of the
    // table.
    addName("a.bin", false);
    table.insert(table.end(), names.begin(), names.end());
    table.insert(table.end(), size_t(tail), 'x');

    Bytes out = headerFor(table.size(), data.size(), fileTableOffset, dirTableOffset, o);
    out.insert(out.end(), data.begin(), data.end());
    const Bytes stored = storedTable(table, o);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

namespace {

// A table written record by record: names first (the name table starts the
// block), then the file entries, then the folder records.
struct TableWriter {
    // Offsets returned by name() and entry() count from the start of their own table, so calls may
    // be mixed; the order within one table is what counts.
    Bytes names, entries, dirs;
    uint64_t name(const std::string& text) { return putNameEntry(names, text, true); }
    // For a folder, dataOffset is the offset of its record: 0 for the first record() call, 32 for
    // the second.
    uint64_t entry(uint64_t nameOffset, bool folder, uint64_t dataOffset, uint64_t size, uint64_t lzSize = ~0ull) {
        const uint64_t at = entries.size();
        putU64(entries, nameOffset);
        putU64(entries, folder ? 0x10 : 0x20);
        for (int i = 0; i < 3; ++i) putU64(entries, 0);
        putU64(entries, dataOffset);
        putU64(entries, size);
        putU64(entries, lzSize);
        putU64(entries, ~0ull);
        return at;
    }
    void record(uint64_t self, uint64_t parent, uint64_t count, uint64_t first) {
        putU64(dirs, self);
        putU64(dirs, parent);
        putU64(dirs, count);
        putU64(dirs, first);
    }
    Bytes archive(const Bytes& data, const Options& o) const {
        Bytes table = names;
        table.insert(table.end(), entries.begin(), entries.end());
        table.insert(table.end(), dirs.begin(), dirs.end());
        Bytes out = headerFor(table.size(), data.size(), names.size(), names.size() + entries.size(), o);
        out.insert(out.end(), data.begin(), data.end());
        const Bytes stored = storedTable(table, o);
        out.insert(out.end(), stored.begin(), stored.end());
        return out;
    }
};

// Fits data stored without LZ or Huffman, as its own size serves as the key position. upperNames
// is the file's name followed by its folders, innermost first.
Bytes scrambledAs(Bytes data, const std::string& upperNames, const Options& o) {
    if (!o.noScramble) scramble(data.data(), data.size(), data.size(), makeKey(keptKeyText(o) + upperNames));
    return data;
}

}  // namespace

Bytes packSameName(uint64_t entries, const std::string& name, const Bytes& readme, const Options& o) {
    TableWriter t;
    const uint64_t rootName = t.name(""), sharedName = t.name(name), readmeName = t.name("readme.txt");
    t.entry(rootName, true, 0, 0);
    for (uint64_t i = 0; i < entries; ++i) t.entry(sharedName, false, 0, 0);
    t.entry(readmeName, false, 0, readme.size());
    // The root's own entry sits at 0, so its children start at 72: the repeated ones, then the
    // readme.
    t.record(0, ~0ull, entries + 1, 72);
    return t.archive(scrambledAs(readme, "README.TXT", o), o);
}

Bytes packFolderListingItself(uint64_t entries, const Bytes& contents, const Options& o) {
    TableWriter t;
    const uint64_t rootName = t.name(""), d = t.name("d"), x = t.name("x"), y = t.name("y.wav");
    t.entry(rootName, true, 0, 0);
    const uint64_t dEntry = t.entry(d, true, 32, 0);
    for (uint64_t i = 0; i < entries; ++i) t.entry(x, true, 32, 0);
    t.entry(y, false, 0, contents.size());
    t.entry(d, true, 32, 0);  // d once more, inside d
    t.record(0, ~0ull, 1, dEntry);
    // All folder entries here point to record 32, which is this one, so each x and the inner d
    // open onto the same list again.
    t.record(dEntry, 0, entries + 2, dEntry + 72);
    return t.archive(scrambledAs(contents, "Y.WAVD", o), o);
}

Bytes packSharedStored(const std::vector<std::string>& names, const Bytes& contents, const Bytes& lz) {
    const Bytes stored = lz.empty() ? lzEncode(contents) : lz;
    TableWriter t;
    const uint64_t rootName = t.name("");
    std::vector<uint64_t> nameOffsets;
    for (const std::string& n : names) nameOffsets.push_back(t.name(n));
    t.entry(rootName, true, 0, 0);
    // The entries share the one block at offset 0. Scrambling is turned off below because the key
    // depends on the name, and one block could not suit several.
    for (uint64_t n : nameOffsets) t.entry(n, false, 0, contents.size(), stored.size());
    t.record(0, ~0ull, names.size(), 72);
    return t.archive(stored, {.noScramble = true});
}

Bytes lzEncodeRuns(const Bytes& data) {
    const uint8_t escape = 1;
    Bytes out;
    putU32(out, uint32_t(data.size()));
    putU32(out, 0);
    out.push_back(escape);
    size_t i = 0;
    while (i < data.size()) {
        // A run needs a zero before it as the source for distance 1. 300 zeros become a literal,
        // one match of 256 and 43 more literals.
        size_t run = 0;
        while (i > 0 && data[i - 1] == 0 && i + run < data.size() && data[i + run] == 0 && run < 256) ++run;
        if (run == 256) {  // length 256 (252 past the 4): e = 252 & 31 << 3 | one more length byte | distance bytes 1
            out.push_back(escape);
            // 252 & 31 is 28, so e = 224 | 4 = 228, written as 229; the second length byte is 7,
            // and 7 * 32 + 28 = 252.
            const unsigned e = (252u & 31) << 3 | 4u;
            out.push_back(uint8_t(e >= escape ? e + 1 : e));
            out.push_back(uint8_t(252 >> 5));
            out.push_back(0);  // distance 1
            i += run;
            continue;
        }
        out.push_back(data[i]);
        if (data[i] == escape) out.push_back(escape);
        ++i;
    }
    setU32(out, 4, uint32_t(out.size()));
    return out;
}

// Reads the fields that headerFor() writes, so the archive needs at least 40 bytes.
Layout layoutOf(const Bytes& archive) {
    Layout l;
    l.tableSize =
        uint64_t(archive[4]) | uint64_t(archive[5]) << 8 | uint64_t(archive[6]) << 16 | uint64_t(archive[7]) << 24;
    l.dataStart = getU64(archive, 8);
    l.tableOffset = getU64(archive, 16);
    l.fileTableOffset = getU64(archive, 24);
    l.dirTableOffset = getU64(archive, 32);
    return l;
}

void writeFile(const std::string& path, const Bytes& data) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    // A file that cannot be opened is passed over without a sign to the caller.
    if (f == nullptr) return;
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

Bytes readFile(const std::string& path) {
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file and an empty one give the same empty result.
    if (f == nullptr) return out;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return out;
}

}  // namespace packer
