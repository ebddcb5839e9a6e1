#pragma once
// Pixel stores behind image, render-target, sub-image and mask handles.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/impl/gl/gl_api.h"
#include "platform/impl/gl/png.h"
#include "platform/types.h"

namespace platform::impl::gl {

enum class LoadState { Pending, Ready, Failed };

// A GL texture (RGBA8 premultiplied, row 0 = top of the picture) with an
// optional framebuffer. Images, targets and their sub-images share one.
// A loaded picture keeps its decoded rows until it is first drawn, read
// or drawn into; only then does it get its texture (see EnsureTexture). A
// new render target likewise gets its cleared texture and framebuffer on
// first use.
struct Store {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0, height = 0;
    bool alpha = true;  // false: opaque target, alpha stays 1
    // Every texel's alpha is 255: a picture that nothing has drawn into, or
    // a target whose draws have kept it so (see Renderer::noteTargetAlpha).
    bool opaqueTexels = false;
    LoadState state = LoadState::Ready;
    std::vector<uint8_t> rows;  // the pixels of a picture without its texture yet
    bool blankTarget = false;   // a render target not used yet: cleared when made

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();
};

// What an image, render-target or sub-image handle points at: a rectangle
// of a store. A whole view follows the store's size (known only once an
// asynchronous load has finished).
struct ImageView {
    std::shared_ptr<Store> store;
    bool whole = true;
    int x = 0, y = 0, w = 0, h = 0;

    bool ready() const {
        return store && store->state == LoadState::Ready &&
               (store->texture || !store->rows.empty() || store->blankTarget);
    }
    int left() const { return whole ? 0 : x; }
    int top() const { return whole ? 0 : y; }
    int width() const { return whole ? store->width : w; }
    int height() const { return whole ? store->height : h; }
};

struct MaskJob;

// A greyscale transition mask (R8 texture). Its levels are decoded on the
// loader thread when there is one (job), and become the texture on the
// mask's first draw (see EnsureMaskTexture).
struct MaskStore {
    GLuint texture = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> levels;   // decoded, not uploaded yet
    std::shared_ptr<MaskJob> job;  // decode still queued or running
    bool failed = false;           // the decode failed: the mask draws nothing
    ~MaskStore();
};

// The view behind an image, render-target or sub-image handle, or null.
std::shared_ptr<ImageView> LookupView(Handle handle);
// A ready view, or null (pending, failed, unknown).
std::shared_ptr<ImageView> LookupReadyView(Handle handle);

// A render target of the given size; its texture and framebuffer are made,
// cleared, on first use (EnsureTexture or EnsureFramebuffer). Null when the
// size is no texture's.
std::shared_ptr<Store> CreateTargetStore(int width, int height, bool alpha);
// Uploads premultiplied RGBA rows into a new texture of the store.
bool UploadPixels(Store& store, int width, int height, const unsigned char* rgba);
// Gives a loaded picture its size and keeps its premultiplied RGBA rows for
// the texture made on first use. False, keeping nothing, when the picture
// is larger than a texture may be.
bool KeepPixels(Store& store, int width, int height, std::vector<uint8_t>&& rgba);
// The store's texture, made from the kept rows (or cleared, for a render
// target) on first use; 0 if none.
GLuint EnsureTexture(Store& store);
// Attaches a framebuffer to a store that has none yet; 0 if it cannot.
GLuint EnsureFramebuffer(Store& store);
// A mask's texture, made on its first draw once its levels are decoded
// (waiting for the loader thread if it is still at them); 0 when the mask
// could not be decoded.
GLuint EnsureMaskTexture(MaskStore& mask);
// Greyscale levels of straight RGBA rows, the way masks read them.
std::vector<uint8_t> MaskLevels(const Pixels& pixels);
// False once the context is gone: stores then free nothing.
bool ContextAlive();
void SetContextAlive(bool alive);

}  // namespace platform::impl::gl
