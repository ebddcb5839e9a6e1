#include "archive/decode.h"

#include <algorithm>
#include <cstring>

#include "archive/format.h"

namespace archive {

bool datReadBits(const uint8_t* data, size_t size, size_t& byte, int& bit, int count, uint64_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (byte >= size) return false;
        value = (value << 1) | ((data[byte] >> bit) & 1);
        if (--bit < 0) {
            bit = 7;
            ++byte;
        }
    }
    return true;
}

// ---- LZ ----------------------------------------------------------------
//
// Header: u32 decoded size, u32 encoded size (header included), escape byte E.
// A byte other than E is a literal; E E is the literal E; E c is a match whose
// element e (c, less one above E) holds the length in bits 3..7 (bit 2: one
// more length byte follows) and the count of distance bytes in bits 0..1
// (3: no bytes, the previous distance plus one).

namespace {

// Copies a match inside the output; an overlapping one repeats the last
// `distance` bytes. The copy runs in doubling chunks from the match's start:
// each chunk ends where the next begins, so no chunk overlaps itself, and
// every chunk starts a whole number of periods in.
inline void copyMatch(uint8_t* out, size_t distance, size_t length) {
    const uint8_t* from = out - distance;
    if (distance >= length) {
        std::memcpy(out, from, length);
        return;
    }
    size_t done = 0;
    while (done < length) {
        size_t n = done + distance < length - done ? done + distance : length - done;
        std::memcpy(out + done, from, n);
        done += n;
    }
}

}  // namespace

int64_t datMeasureLz(const uint8_t* src, size_t srcSize) {
    if (src == nullptr || srcSize < lzHeaderSize) return -1;
    uint64_t decodedSize = readU32(src);
    uint64_t encodedSize = readU32(src + 4);
    if (encodedSize < lzHeaderSize || encodedSize > srcSize) return -1;
    if (decodedSize > (encodedSize - lzHeaderSize) * lzMaxRatio) return -1;
    if (encodedSize == lzHeaderSize) return int64_t(decodedSize);

    const uint8_t escape = src[8];
    const uint8_t* in = src + lzHeaderSize;
    const uint8_t* end = src + encodedSize;
    uint64_t produced = 0;
    uint64_t lastDistance = 0;
    while (in < end) {
        uint8_t b = *in++;
        if (b != escape) {
            ++produced;
            continue;
        }
        if (in == end) return -1;
        uint8_t code = *in++;
        if (code == escape) {
            ++produced;
            continue;
        }
        unsigned e = code > escape ? code - 1u : code;
        uint64_t length = e >> 3;
        if (e & 4) {
            if (in == end) return -1;
            length |= uint64_t(*in++) << 5;
        }
        length += 4;
        unsigned selector = e & 3;
        uint64_t distance;
        if (selector == 3) {
            distance = lastDistance + 1;
        } else {
            if (size_t(end - in) < selector + 1) return -1;
            uint64_t d = 0;
            for (unsigned i = 0; i <= selector; ++i) d |= uint64_t(in[i]) << (8 * i);
            in += selector + 1;
            distance = d + 1;
        }
        lastDistance = distance;
        if (distance > produced) return -1;
        produced += length;
        if (produced > decodedSize) return -1;
    }
    return produced == decodedSize ? int64_t(decodedSize) : -1;
}

int64_t datDecodeLz(const uint8_t* src, size_t srcSize, uint8_t* dest, size_t destCapacity) {
    if (src == nullptr || srcSize < lzHeaderSize) return -1;
    uint64_t decodedSize = readU32(src);
    uint64_t encodedSize = readU32(src + 4);
    if (encodedSize < lzHeaderSize || encodedSize > srcSize) return -1;
    if (decodedSize > (encodedSize - lzHeaderSize) * lzMaxRatio) return -1;
    if (dest == nullptr || encodedSize == lzHeaderSize) return int64_t(decodedSize);
    if (decodedSize > destCapacity) return -1;

    const uint8_t escape = src[8];
    const uint8_t* in = src + lzHeaderSize;
    const uint8_t* end = src + encodedSize;
    uint8_t* out = dest;
    uint8_t* outEnd = dest + decodedSize;
    size_t lastDistance = 0;
    while (in < end) {
        uint8_t b = *in++;
        if (b != escape) {
            if (out == outEnd) return -1;
            *out++ = b;
            continue;
        }
        if (in == end) return -1;
        uint8_t code = *in++;
        if (code == escape) {
            if (out == outEnd) return -1;
            *out++ = escape;
            continue;
        }
        unsigned e = code > escape ? code - 1u : code;
        size_t length = e >> 3;
        if (e & 4) {
            if (in == end) return -1;
            length |= size_t(*in++) << 5;
        }
        length += 4;
        unsigned selector = e & 3;
        size_t distance;
        if (selector == 3) {
            distance = lastDistance + 1;
        } else {
            if (size_t(end - in) < selector + 1) return -1;
            size_t d = 0;
            for (unsigned i = 0; i <= selector; ++i) d |= size_t(in[i]) << (8 * i);
            in += selector + 1;
            distance = d + 1;
        }
        lastDistance = distance;
        if (distance > size_t(out - dest) || length > size_t(outEnd - out)) return -1;
        copyMatch(out, distance, length);
        out += length;
    }
    if (out != outEnd) return -1;
    return int64_t(decodedSize);
}

// ---- Huffman -----------------------------------------------------------
//
// The header (bits read most significant first) holds the decoded size and
// 256 symbol weights, the first whole and the rest as signed deltas. The code
// tree is rebuilt from the weights; the coded bits follow from the next whole
// byte and are read least significant first.

namespace {

constexpr int leaves = 256;
constexpr int nodes = 511;
constexpr int rootNode = 510;
constexpr int lookBits = 9;

struct HuffmanTree {
    uint64_t weight[nodes];
    int16_t parent[nodes];
    int16_t child[nodes][2];
};

struct HuffmanHeader {
    uint64_t decodedSize = 0;
    uint16_t weights[leaves] = {};
    size_t codeStart = 0;  // first byte of the coded bits
};

bool readHuffmanHeader(const uint8_t* src, size_t size, HuffmanHeader& h) {
    size_t byte = 0;
    int bit = 7;
    uint64_t v = 0;
    auto read = [&](int count) { return datReadBits(src, size, byte, bit, count, v); };
    if (!read(6)) return false;
    if (!read(int(v) + 1)) return false;
    h.decodedSize = v;
    if (!read(6) || !read(int(v) + 1)) return false;  // a second size, unused
    if (!read(3)) return false;
    int w0 = int(v);
    if (!read(1) || !read((w0 + 1) * 2)) return false;
    h.weights[0] = uint16_t(v);
    for (int s = 1; s < leaves; ++s) {
        if (!read(3)) return false;
        int w = int(v);
        if (!read(1)) return false;
        bool minus = v != 0;
        if (!read((w + 1) * 2)) return false;
        h.weights[s] = uint16_t(minus ? h.weights[s - 1] - v : h.weights[s - 1] + v);
    }
    h.codeStart = byte + (bit != 7 ? 1 : 0);
    return true;
}

void buildTree(const uint16_t* weights, HuffmanTree& t) {
    for (int i = 0; i < nodes; ++i) {
        t.weight[i] = i < leaves ? weights[i] : 0;
        t.parent[i] = -1;
        t.child[i][0] = t.child[i][1] = -1;
    }
    for (int made = leaves; made < nodes; ++made) {
        int a = -1, b = -1;
        for (int i = 0; i < made; ++i) {
            if (t.parent[i] >= 0) continue;
            if (a < 0 || t.weight[i] < t.weight[a]) {
                b = a;
                a = i;
            } else if (b < 0 || t.weight[i] < t.weight[b]) {
                b = i;
            }
        }
        t.weight[made] = t.weight[a] + t.weight[b];
        t.child[made][0] = int16_t(a);
        t.child[made][1] = int16_t(b);
        t.parent[a] = t.parent[b] = int16_t(made);
    }
}

struct LookupEntry {
    int16_t node;
    uint8_t length;
};

// Entry v: the node reached from the root by the low 9 bits of v in stream
// order, stopping early at a leaf.
void buildLookup(const HuffmanTree& t, LookupEntry* table) {
    for (int v = 0; v < (1 << lookBits); ++v) {
        int node = rootNode;
        int length = 0;
        while (node >= leaves && length < lookBits) {
            node = t.child[node][(v >> length) & 1];
            ++length;
        }
        table[v] = {int16_t(node), uint8_t(length)};
    }
}

inline uint64_t loadLe64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

}  // namespace

int64_t datDecodeHuffman(const uint8_t* src, size_t srcSize, uint8_t* dest, size_t destCapacity, uint64_t* used) {
    if (src == nullptr) return -1;
    HuffmanHeader h;
    if (!readHuffmanHeader(src, srcSize, h)) return -1;
    if (h.decodedSize > INT64_MAX) return -1;
    if (dest == nullptr) return int64_t(h.decodedSize);
    if (h.decodedSize > destCapacity) return -1;
    if (used != nullptr) *used = std::min<uint64_t>(h.codeStart, srcSize);
    if (h.decodedSize == 0) return 0;
    const uint8_t* code = src + h.codeStart;
    size_t codeBytes = srcSize > h.codeStart ? srcSize - h.codeStart : 0;
    uint64_t totalBits = uint64_t(codeBytes) * 8;
    if (h.decodedSize > totalBits) return -1;  // every byte takes at least one bit

    HuffmanTree tree;
    buildTree(h.weights, tree);
    LookupEntry table[1 << lookBits];
    buildLookup(tree, table);

    uint64_t pos = 0;
    uint64_t out = 0;
    const uint64_t count = h.decodedSize;
    // Fast steps while eight whole bytes can be loaded at the read position.
    while (out < count && (pos >> 3) + 8 <= codeBytes) {
        uint64_t word = loadLe64(code + (pos >> 3)) >> (pos & 7);
        const LookupEntry& e = table[word & ((1u << lookBits) - 1)];
        int node = e.node;
        pos += e.length;
        while (node >= leaves) {
            if (pos >= totalBits) return -1;
            node = tree.child[node][(code[pos >> 3] >> (pos & 7)) & 1];
            ++pos;
        }
        dest[out++] = uint8_t(node);
    }
    // The last bytes bit by bit from the root, never looking past the end.
    while (out < count) {
        int node = rootNode;
        while (node >= leaves) {
            if (pos >= totalBits) return -1;
            node = tree.child[node][(code[pos >> 3] >> (pos & 7)) & 1];
            ++pos;
        }
        dest[out++] = uint8_t(node);
    }
    if (used != nullptr) *used = h.codeStart + (pos + 7) / 8;
    return int64_t(count);
}

}  // namespace archive
