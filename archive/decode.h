#pragma once
// The two decoders of stored archive data. Both take the encoded bytes with
// their length and a destination with its capacity; without a destination
// they only report the decoded size from the stream's header. A stream that
// would read past its bytes or write past the decoded size is refused with -1.
#include <cstddef>
#include <cstdint>

namespace archive {

constexpr size_t lzHeaderSize = 9;
// Each code element of at least three bytes yields at most 8195 bytes.
constexpr uint64_t lzMaxRatio = 2732;

// Reads the next count (0..64) bits most significant first, starting at bit
// `bit` (7 = top) of byte `byte`; false when the data ends first.
bool datReadBits(const uint8_t* data, size_t size, size_t& byte, int& bit, int count, uint64_t& value);

// Walks an LZ stream without writing anything: the decoded size when every
// code is valid and they add up to the size the header declares, else -1.
// Lets a caller refuse a stream before allocating what its header claims.
int64_t datMeasureLz(const uint8_t* src, size_t srcSize);
int64_t datDecodeLz(const uint8_t* src, size_t srcSize, uint8_t* dest, size_t destCapacity);
// With `used`, a successful decode also tells how many bytes of the stream
// it read: the header and the coded bits up to the whole byte the last one
// lies in. Whatever follows is no part of the stream.
int64_t datDecodeHuffman(const uint8_t* src, size_t srcSize, uint8_t* dest, size_t destCapacity,
                         uint64_t* used = nullptr);

}  // namespace archive
