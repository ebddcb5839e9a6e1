#pragma once
// The one handle table of the kit. Images, render targets, sub-images,
// masks, movies, sounds and find searches share it:
//   handle = kind << 28 | generation << 20 | index
// Every handle is positive and at least 0x10000000, so 0, 1 and -1 are never
// valid. Freed slots are reused first-in first-out and bump the generation,
// so a stale handle is refused for at least 256 reuses of its slot.
// Thread-safe; the table itself is never destroyed, so it outlives statics.
#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace platform::impl {

enum class HandleKind : int {
    Image = 1,
    RenderTarget = 2,
    SubImage = 3,
    Mask = 4,
    Movie = 5,
    Sound = 6,
    Find = 7,
};

// Stores the object behind a new handle; -1 when the table is full or has
// been closed by the kit's shutdown.
Handle RegisterHandle(HandleKind kind, std::shared_ptr<void> object);

// The object behind a live handle of that kind, or null.
std::shared_ptr<void> LookupHandle(Handle handle, HandleKind kind);

template <class T>
std::shared_ptr<T> LookupAs(Handle handle, HandleKind kind) {
    return std::static_pointer_cast<T>(LookupHandle(handle, kind));
}

// Kind of a live handle, or 0.
int KindOfHandle(Handle handle);

// Releases a live handle of any kind; the object dies with its last owner.
// Returns 0, or -1 for a handle that is not live.
int ReleaseHandle(Handle handle);

// Releases every handle of one kind (the kit's shutdown, per area).
void ReleaseAllHandles(HandleKind kind);

// After the kit has shut down every registration fails and every lookup
// answers null; OpenHandleTable undoes it when the kit starts again.
void CloseHandleTable();
void OpenHandleTable();

}  // namespace platform::impl
