// Images, divided images, sub-images, render targets, masks, copies and PNG
// output.
#include "platform/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/file.h"
#include "platform/impl/common/handles.h"
#include "platform/impl/gl/file_bytes.h"
#include "platform/impl/gl/loader.h"
#include "platform/impl/gl/movie_hooks.h"
#include "platform/impl/gl/readback.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;
using impl::HandleKind;

namespace {

Renderer* R() { return CurrentRenderer(); }

// Views share ownership of the store, so a sub-image keeps the pixels alive after its parent's
// handle is gone. Whole views pass no rectangle, since the size of a pending load is not known
// yet.
Handle registerView(HandleKind kind, std::shared_ptr<Store> store, bool whole, int x = 0, int y = 0, int w = 0,
                    int h = 0) {
    auto view = std::make_shared<ImageView>();
    view->store = std::move(store);
    view->whole = whole;
    view->x = x;
    view->y = y;
    view->w = w;
    view->h = h;
    return impl::RegisterHandle(kind, view);
}

// Rows round up, and a single short row needs only count columns: with nx 4, count 10 needs 4
// columns and 3 rows, count 3 needs 3 and 1. The products are 64-bit so that huge cells cannot
// overflow and pass. nx must be above 0.
bool cellsFit(int count, int nx, int w, int h, int imageWidth, int imageHeight) {
    const int rows = (count + nx - 1) / nx;
    const int columns = std::min(count, nx);
    return int64_t(columns) * w <= imageWidth && int64_t(rows) * h <= imageHeight;
}

// A ".mp4" path names a movie image.
bool isMoviePath(const char* path) {
    const size_t n = std::strlen(path);
    // The length test comes first, as path + n - 4 would point before the start of a shorter
    // string.
    return n >= 4 && strcasecmp(path + n - 4, ".mp4") == 0;
}

// Pixels read from a store are premultiplied, while PNG wants straight alpha. A failed encode
// leaves out empty, not half written.
bool encodePng(Pixels pixels, std::vector<uint8_t>* out) {
    Unpremultiply(pixels);
    if (EncodePng(pixels, *out)) return true;
    out->clear();
    return false;
}

bool writePng(Pixels pixels, const char* path) {
    Unpremultiply(pixels);
    std::vector<uint8_t> bytes;
    return EncodePng(pixels, bytes) && WriteFileBytes(path, bytes);
}

// The file opens and begins with the PNG signature.
bool startsLikePng(const char* path) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const int file = FileOpenRead(path);
    if (file == 0) return false;
    uint8_t head[8] = {};
    const bool png = FileReadBytes(head, sizeof head, file) == int64_t(sizeof head) &&
                     std::memcmp(head, signature, sizeof head) == 0;
    FileCloseRead(file);
    return png;
}

}  // namespace

Handle LoadGraph(const char* path, int) {
    if (!R() || !path) return -1;
    if (isMoviePath(path)) return CurrentMovieHooks().load ? CurrentMovieHooks().load(path) : -1;
    if (LoadsAreAsynchronous()) {
        auto store = std::make_shared<Store>();
        store->state = LoadState::Pending;
        Handle h = registerView(HandleKind::Image, store, true);
        // The load is queued only for a handle that was registered. Until it ends the store stays
        // pending, and the caller holds a handle that is not ready yet.
        if (h != -1) QueueLoad(store, path, {h}, 0, 0);
        return h;
    }
    Pixels pixels;
    if (!ReadPng(path, pixels)) {
        std::fprintf(stderr, "[Warn]\timage not loaded: %s\n", path);
        return -1;
    }
    auto store = std::make_shared<Store>();
    if (!KeepPixels(*store, pixels.width, pixels.height, std::move(pixels.rgba))) return -1;
    return registerView(HandleKind::Image, store, true);
}

// Cuts one image into count cells that share a single store, so the file is loaded once. The
// synchronous path checks that the cells fit before any handle is made; the asynchronous one
// cannot know the image size yet and hands the size the cells need to QueueLoad, 128x144 for ten
// 32x48 cells with nx 4.
int LoadDivGraph(const char* path, int count, int nx, int ny, int w, int h, Handle* out, int) {
    (void)ny;
    if (!R() || !path || !out || count <= 0 || nx <= 0 || w <= 0 || h <= 0) return -1;
    auto store = std::make_shared<Store>();
    const bool async = LoadsAreAsynchronous();
    if (async) {
        store->state = LoadState::Pending;
    } else {
        Pixels pixels;
        if (!ReadPng(path, pixels) || !cellsFit(count, nx, w, h, pixels.width, pixels.height) ||
            !KeepPixels(*store, pixels.width, pixels.height, std::move(pixels.rgba))) {
            std::fprintf(stderr, "[Warn]\timage not divided: %s\n", path);
            return -1;
        }
    }
    std::vector<Handle> cells(count);
    for (int i = 0; i < count; ++i) {
        // Cells run left to right, then down: with nx 4 and 32x48 cells, cell 5 is column 1, row
        // 1, at (32, 48).
        cells[i] = registerView(HandleKind::SubImage, store, false, (i % nx) * w, (i / nx) * h, w, h);
        if (cells[i] == -1) {
            // All or nothing: the handles made so far are released, and out is not written until
            // every cell exists.
            for (int j = 0; j < i; ++j) impl::ReleaseHandle(cells[j]);
            return -1;
        }
    }
    std::copy(cells.begin(), cells.end(), out);
    if (async) {
        const int rows = (count + nx - 1) / nx;
        QueueLoad(store, path, cells, std::min(count, nx) * w, rows * h);
    }
    return 0;
}

// x and y count from the corner of src, which may itself be a sub-image, so its own offset is
// added to get store coordinates: (5, 5) in a cell at (32, 48) becomes (37, 53).
Handle CreateSubGraph(int x, int y, int w, int h, Handle src) {
    auto view = LookupView(src);
    if (!R() || !view || w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
    if (view->store->state == LoadState::Failed) return -1;
    if (view->ready() && (x + w > view->width() || y + h > view->height())) return -1;
    // A sub-image knows its size even while its load is pending, when the test above cannot be
    // made.
    if (!view->whole && (x + w > view->w || y + h > view->h)) return -1;
    return registerView(HandleKind::SubImage, view->store, false, view->left() + x, view->top() + y, w, h);
}

Handle CreateRenderGraph(int w, int h, int alpha) {
    if (!R()) return -1;
    auto store = CreateTargetStore(w, h, alpha != 0);
    if (!store) {
        std::fprintf(stderr, "[Warn]\trender target %dx%d not created\n", w, h);
        return -1;
    }
    return registerView(HandleKind::RenderTarget, store, true);
}

int GetGraphDimensions(Handle image, int* w, int* h) {
    auto view = LookupView(image);
    if (!view) return -1;
    // The size of a pending image is unknown, so the loads are finished first and the state is
    // tested again below.
    if (view->store->state == LoadState::Pending) FinishLoads();
    if (!view->ready()) return -1;
    if (w) *w = view->width();
    if (h) *h = view->height();
    return 0;
}

int DeleteGraph(Handle handle) {
    // Drawing must not go on into a target whose handle is gone, so the back buffer takes over
    // first.
    if (Renderer* r = R(); r && handle == r->targetHandle) r->selectTarget(kBackBuffer, r->backBuffer);
    // Batched draws may still use this image and have to go out before it is released.
    if (R()) R()->flush();
    return impl::ReleaseHandle(handle);
}

int CopyDrawTargetToGraph(int x1, int y1, int x2, int y2, Handle dst) {
    auto view = LookupReadyView(dst);
    Renderer* r = R();
    if (!r || !view) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // A negative corner moves to 0 and the copy still starts at dst's top left: x1 = -10 and x2 =
    // 100 put target columns 0 to 99 at dst columns 0 to 99, if both are that wide.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    const int w = std::min({x2, r->target->width}) - x1;
    const int h = std::min({y2, r->target->height}) - y1;
    const int cw = std::min(w, view->width()), ch = std::min(h, view->height());
    // OpenGL leaves copying a texture level into itself undefined, so the target's own store is
    // refused.
    if (cw <= 0 || ch <= 0 || view->store == r->target) return -1;
    r->flush();
    // First: a render target made here binds its own framebuffer to clear it.
    const GLuint texture = EnsureTexture(*view->store);
    api.BindFramebuffer(GL_FRAMEBUFFER, EnsureFramebuffer(*r->target));
    api.BindTexture(GL_TEXTURE_2D, texture);
    // The copy may bring in texels that are not opaque, or cover only part of dst, so both flags
    // have to hold.
    view->store->opaqueTexels = view->store->opaqueTexels && r->target->opaqueTexels;
    api.CopyTexSubImage2D(GL_TEXTURE_2D, 0, view->left(), view->top(), x1, y1, cw, ch);
    return 0;
}

// A mask file must be there and be a PNG when it is asked for; its pixels
// are decoded on the loader thread, if there is one, before its first draw.
Handle LoadBlendMaskGraph(const char* path) {
    if (!R() || !path) return -1;
    auto mask = std::make_shared<MaskStore>();
    if (startsLikePng(path)) QueueMaskLoad(mask, path);
    // With a loader thread the mask now has a job; without one its levels are already filled.
    // Having neither means there is nothing to draw with.
    if (!mask->job && mask->levels.empty()) {
        if (!mask->failed) std::fprintf(stderr, "[Warn]\tmask not loaded: %s\n", path);
        return -1;
    }
    return impl::RegisterHandle(HandleKind::Mask, mask);
}

int GetPendingAsyncLoads() { return PendingLoads(); }

int SaveDrawTargetPng(int x1, int y1, int x2, int y2, const char* path) {
    Renderer* r = R();
    if (!r || !path) return -1;
    Pixels pixels;
    if (!ReadStoreRect(*r->target, x1, y1, x2 - x1, y2 - y1, pixels)) return -1;
    return writePng(std::move(pixels), path) ? 0 : -1;
}

int SaveDrawTargetPngToUserPath(int x1, int y1, int x2, int y2, const char* path) {
    Renderer* r = R();
    if (!r || !path) return -1;
    Pixels pixels;
    if (!ReadStoreRect(*r->target, x1, y1, x2 - x1, y2 - y1, pixels)) return -1;
    Unpremultiply(pixels);
    std::vector<uint8_t> bytes;
    return EncodePng(pixels, bytes) && fs::WriteUserFile(path, bytes.data(), bytes.size()) ? 0 : -1;
}

int SaveGraphPng(const char* path, int x1, int y1, int x2, int y2, Handle image) {
    auto view = LookupReadyView(image);
    if (!R() || !view || !path) return -1;
    // Clamping to the view keeps a sub-image from picking up its neighbours in the shared store: 0
    // to 100 on a 32 wide cell reads 0 to 32.
    x1 = std::clamp(x1, 0, view->width());
    x2 = std::clamp(x2, 0, view->width());
    y1 = std::clamp(y1, 0, view->height());
    y2 = std::clamp(y2, 0, view->height());
    Pixels pixels;
    if (!ReadStoreRect(*view->store, view->left() + x1, view->top() + y1, x2 - x1, y2 - y1, pixels)) return -1;
    return writePng(std::move(pixels), path) ? 0 : -1;
}

int EncodeGraphPng(int x1, int y1, int x2, int y2, Handle image, std::vector<uint8_t>* out) {
    if (!out) return -1;
    // Cleared before the other checks, so out is empty after each failure below, whatever it held
    // before.
    out->clear();
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    x1 = std::clamp(x1, 0, view->width());
    x2 = std::clamp(x2, 0, view->width());
    y1 = std::clamp(y1, 0, view->height());
    y2 = std::clamp(y2, 0, view->height());
    Pixels pixels;
    if (!ReadStoreRect(*view->store, view->left() + x1, view->top() + y1, x2 - x1, y2 - y1, pixels)) return -1;
    return encodePng(std::move(pixels), out) ? 0 : -1;
}

int EncodeDrawTargetPng(int x1, int y1, int x2, int y2, std::vector<uint8_t>* out) {
    if (!out) return -1;
    out->clear();
    Renderer* r = R();
    if (!r) return -1;
    Pixels pixels;
    if (!ReadStoreRect(*r->target, x1, y1, x2 - x1, y2 - y1, pixels)) return -1;
    return encodePng(std::move(pixels), out) ? 0 : -1;
}

// The value is ignored; the PNG writers above convert to straight alpha whatever is passed.
void SetPremultipliedAlphaLoad(int) {}

}  // namespace platform
