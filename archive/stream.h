#pragma once
// One file opened inside an archive. Compressed or Huffman-coded files are
// decoded whole when opened; stored files are read from the archive as asked.
#include <cstdint>
#include <vector>

#include "archive/archive.h"

namespace archive {

class DatStream {
public:
    // 0, or -1 with status() telling not found from damaged. A compressed or
    // coded file is decoded whole here, unless it is opened only for its size
    // (`forSize`): then its stored bytes are only checked against the
    // archive's bounds, and it is decoded at the first read, if one comes.
    int open(const DatArchive* archive, const char* pathInside, bool forSize = false);
    // Bytes read: up to the end, then 0 once with the end-of-file flag set.
    int64_t read(void* buffer, uint64_t count);
    int seek(int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
    int64_t tell() const { return int64_t(position_); }
    int close();
    int idleCheck() const { return 1; }  // reads complete at once
    bool endOfFile() const { return endOfFile_; }
    uint64_t size() const { return entry_.size; }
    DatStatus status() const { return status_; }

private:
    DatStatus decode();

    const DatArchive* archive_ = nullptr;
    DatFileRef ref_;
    bool decodeLater_ = false;
    DatFileEntry entry_;
    std::vector<uint8_t> contents_;
    bool decoded_ = false;
    bool noUnscramble_ = true;
    DatKey key_ = {};
    bool endOfFile_ = false;
    uint64_t position_ = 0;
    DatStatus status_ = DatStatus::NotFound;
};

}  // namespace archive
