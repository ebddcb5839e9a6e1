/*
 * Serves one archive entry as a readable, seekable byte stream. open finds the entry and settles
 * where its bytes come from: the decoded copy in contents_, or the archive itself, asked again at
 * each read. Both routes share position_, which seek keeps within the file's size. The archive is
 * only borrowed, so it must outlive the stream's use of it.
 */
#include "archive/stream.h"

#include <cstring>
#include <new>

namespace archive {

int DatStream::open(const DatArchive* archive, const char* pathInside, bool forSize) {
    close();
    DatFileRef ref;
    if (archive == nullptr || !archive->findFileEntry(pathInside, &ref)) {
        status_ = DatStatus::NotFound;
        return -1;
    }
    archive_ = archive;
    ref_ = ref;
    entry_ = ref.entry;
    noUnscramble_ = archive->plainStored();
    if (!noUnscramble_) archive->makeFileKey(ref.dirRecord, ref.entry, key_);
    if (entry_.size == 0) {
        status_ = DatStatus::Ok;  // nothing to decode, whatever is stored
    } else if (entry_.lzCompressed() || entry_.huffmanCoded()) {
        decodeLater_ = forSize;
        status_ = decodeLater_ ? archive->checkStored(ref) : decode();
    } else {
        // The stored bytes must lie inside the archive: probe the last one.
        uint8_t probe;
        // The size is above 0 here, so the sum exceeds the offset unless it wraps past the
        // integer's range. That comparison has to come first, or a wrapped sum would probe the
        // wrong place.
        bool inside = entry_.dataOffset + entry_.size > entry_.dataOffset &&
                      archive->readStored(entry_.dataOffset + entry_.size - 1, &probe, 1, nullptr, 0);
        status_ = inside && !archive->pastExpansionBudget(ref.entryOffset) ? DatStatus::Ok : DatStatus::Damaged;
    }
    if (status_ != DatStatus::Ok) {
        // close sets status_ back to NotFound, so the real reason is kept aside and put back for
        // the caller.
        DatStatus failed = status_;
        close();
        status_ = failed;
        return -1;
    }
    return 0;
}

DatStatus DatStream::decode() {
    DatStatus status;
    try {
        status = archive_->decodeContents(ref_, noUnscramble_ ? nullptr : key_, contents_);
    } catch (const std::bad_alloc&) {
        status = DatStatus::Damaged;  // more than memory allows: treated as a damaged entry
    }
    decoded_ = status == DatStatus::Ok;
    decodeLater_ = false;
    return status;
}

int64_t DatStream::read(void* buffer, uint64_t count) {
    if (archive_ == nullptr) return -1;
    if (decodeLater_ && decode() != DatStatus::Ok) return -1;
    if (endOfFile_) return 0;
    // Only a read that starts at the end sets the flag: with 10 bytes, a read of 10 returns 10 and
    // leaves it clear, and the next returns 0 and sets it.
    if (position_ >= entry_.size) {
        endOfFile_ = true;
        return 0;
    }
    if (count > entry_.size - position_) count = entry_.size - position_;
    if (decoded_) {
        std::memcpy(buffer, contents_.data() + position_, count);
    } else if (!archive_->readStored(entry_.dataOffset + position_, static_cast<uint8_t*>(buffer), count,
                                     noUnscramble_ ? nullptr : key_, entry_.size + position_)) {
        return -1;
    }
    position_ += count;
    endOfFile_ = false;
    return int64_t(count);
}

int DatStream::seek(int64_t offset, int origin) {
    if (archive_ == nullptr) return -1;
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = int64_t(position_);
        break;
    case 2:
        base = int64_t(entry_.size);
        break;
    default:
        return -1;
    }
    int64_t target;
    // Targets outside the file are clamped, not refused: with size 100, offset 5 from the end
    // gives 100, and offset -20 from position 10 gives 0.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
    if (target < 0) target = 0;
    position_ = uint64_t(target) > entry_.size ? entry_.size : uint64_t(target);
    endOfFile_ = false;
    return 0;
}

int DatStream::close() {
    archive_ = nullptr;
    ref_ = DatFileRef{};
    decodeLater_ = false;
    entry_ = DatFileEntry{};
    contents_.clear();
    contents_.shrink_to_fit();
    decoded_ = false;
    noUnscramble_ = true;
    std::memset(key_, 0, sizeof(key_));
    endOfFile_ = false;
    position_ = 0;
    status_ = DatStatus::NotFound;
    return 0;
}

}  // namespace archive
