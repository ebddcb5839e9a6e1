#pragma once
// Image loading: synchronous, on the loader thread, or stepped by tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/impl/gl/png.h"
#include "platform/impl/gl/store.h"

namespace platform::impl::gl {

// Reads and decodes a PNG (premultiplied). False on a missing or corrupt file.
bool ReadPng(const char* path, Pixels& out);

// True when a load should return a pending handle now.
bool LoadsAreAsynchronous();

// Queues a load into a pending store. When it fails, the handles (the image
// or the divided cells) turn stale. cellsNeeded: the width and height the
// picture must reach (divided images), else 0.
void QueueLoad(std::shared_ptr<Store> store, std::string path, std::vector<Handle> handles, int neededWidth,
               int neededHeight);

// Decodes a mask's levels on the loader thread when there is one (after
// every queued picture, so the pictures a screen waits for come first),
// else at once. A mask's decode never counts as a pending load.
void QueueMaskLoad(const std::shared_ptr<MaskStore>& mask, std::string path);
// Main thread: the mask's levels (or its failure), decoding them here if
// the loader thread has not started on them, waiting if it has.
void FinishMaskLoad(MaskStore& mask);

// Main thread: uploads finished loads.
void FinishLoads();
int PendingLoads();

void StartLoader(bool syncLoads);
void StopLoader();

// Tests: synchronous loads on or off (off = pending loads stepped by hand).
void SetManualLoads(bool syncLoads);
bool RunOneLoad();

}  // namespace platform::impl::gl
