#pragma once
// Images, divided images, sub-images, render targets, filters, blend masks,
// asynchronous loading and PNG output. Handles are ints, -1 on failure;
// 0 and 1 are never valid.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

// A PNG through the file layer. While asynchronous loading is on the
// handle is returned at once and the picture arrives later.
Handle LoadGraph(const char* path, int unused = 0);
// Cuts count cells of w x h, row by row (cell i at column i % nx, row i / nx).
// 0 on success; on failure -1 and out is left untouched.
int LoadDivGraph(const char* path, int count, int nx, int ny, int w, int h, Handle* out, int unused = 0);
// A rectangle of src sharing its pixels; outlives src's handle.
Handle CreateSubGraph(int x, int y, int w, int h, Handle src);
// An off-screen draw target, created cleared; alpha = 0 makes it opaque.
Handle CreateRenderGraph(int w, int h, int alpha);
// -1 (sizes untouched) while the image is still loading.
int GetGraphDimensions(Handle image, int* w, int* h);
// Releases a handle of any kind, sounds included.
int DeleteGraph(Handle handle);
// Copies a rectangle of the current draw target into dst at (0, 0).
int CopyDrawTargetToGraph(int x1, int y1, int x2, int y2, Handle dst);

// Filters:
//   Gauss (width, strength): blur of radius width / 2, sigma strength / 100
//   Downscale (divisor): box average into the top-left w/d x h/d
//   Resample: scaled to the destination's size (copy only)
//   Hsb (hue degrees, saturation, brightness): -255 saturation gives grey
//   Mono (cb, cr): luma with the given chroma; (0, 0) is grey
int ApplyGraphFilter(Handle image, Filter kind, int p1 = 0, int p2 = 0, int p3 = 0);
int ApplyGraphFilterCopy(Handle src, Handle dst, Filter kind, int p1 = 0, int p2 = 0, int p3 = 0);

// A greyscale transition mask for DrawGraphWithBlendMask.
Handle LoadBlendMaskGraph(const char* path);

// Loads still to finish.
int GetPendingAsyncLoads();

// PNG output; failures are silent. From the back buffer this is the frame
// last presented.
int SaveDrawTargetPng(int x1, int y1, int x2, int y2, const char* path);
// The same to a file the user named on a command line (absolute or relative
// to the working folder; see fs::WriteUserFile).
int SaveDrawTargetPngToUserPath(int x1, int y1, int x2, int y2, const char* path);
int SaveGraphPng(const char* path, int x1, int y1, int x2, int y2, Handle image);
// The same pictures encoded as PNG bytes into `out` instead of a file, so a
// caller can add to them and write once: 0, or -1 with `out` emptied.
int EncodeGraphPng(int x1, int y1, int x2, int y2, Handle image, std::vector<uint8_t>* out);
int EncodeDrawTargetPng(int x1, int y1, int x2, int y2, std::vector<uint8_t>* out);

// Images always load premultiplied; the call is accepted and ignored.
void SetPremultipliedAlphaLoad(int on);

}  // namespace platform
