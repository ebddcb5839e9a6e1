/*
 * Puts off GL work until a picture is needed: a store can begin with just a size and either kept
 * rows or the blankTarget mark, and EnsureTexture or EnsureFramebuffer turns that into GL objects
 * on first use. Masks go the same way from levels to texture, while UploadPixels makes its texture
 * at once. Handle lookups lead to views of these stores, with movies answered through installed
 * hooks. The shared contextAlive flag gates both creation and deletion, so it must be set before
 * stores are made and stay set until they are released.
 */
#include "platform/impl/gl/store.h"

#include <algorithm>
#include <cstdio>

#include "platform/impl/common/handles.h"
#include "platform/impl/gl/loader.h"
#include "platform/impl/gl/movie_hooks.h"

namespace platform::impl::gl {
namespace {
bool contextAlive = false;
MovieHooks movieHooks;
}  // namespace

void SetMovieHooks(const MovieHooks& hooks) { movieHooks = hooks; }
const MovieHooks& CurrentMovieHooks() { return movieHooks; }

bool ContextAlive() { return contextAlive; }
void SetContextAlive(bool alive) { contextAlive = alive; }

Store::~Store() {
    if (!contextAlive) return;
    if (framebuffer) api.DeleteFramebuffers(1, &framebuffer);
    if (texture) api.DeleteTextures(1, &texture);
}

MaskStore::~MaskStore() {
    if (contextAlive && texture) api.DeleteTextures(1, &texture);
}

std::shared_ptr<ImageView> LookupView(Handle handle) {
    switch (KindOfHandle(handle)) {
    case int(HandleKind::Image):
        return LookupAs<ImageView>(handle, HandleKind::Image);
    case int(HandleKind::RenderTarget):
        return LookupAs<ImageView>(handle, HandleKind::RenderTarget);
    case int(HandleKind::SubImage):
        return LookupAs<ImageView>(handle, HandleKind::SubImage);
    case int(HandleKind::Movie):
        // Until a view hook is installed, a movie handle finds nothing.
        return CurrentMovieHooks().view ? CurrentMovieHooks().view(handle) : nullptr;
    default:
        return nullptr;
    }
}

std::shared_ptr<ImageView> LookupReadyView(Handle handle) {
    auto view = LookupView(handle);
    if (!view || !view->ready()) return nullptr;
    return view;
}

// Only level 0 is filled, so the maximum level is set to 0 to keep the texture complete. A null
// rgba leaves the texels undefined, which is why makeTarget clears them afterwards.
static void allocateTexture(Store& store, int width, int height, const unsigned char* rgba) {
    api.GenTextures(1, &store.texture);
    api.BindTexture(GL_TEXTURE_2D, store.texture);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    store.width = width;
    store.height = height;
}

static bool fitsTexture(int width, int height) {
    // Starting from 0 means that a query which sets nothing refuses every size. Callers test
    // contextAlive first, because the query needs a context.
    GLint limit = 0;
    api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

std::shared_ptr<Store> CreateTargetStore(int width, int height, bool alpha) {
    if (!contextAlive || !fitsTexture(width, height)) return nullptr;
    auto store = std::make_shared<Store>();
    store->alpha = alpha;
    // The size is stored now so that views can report it before the texture exists.
    store->width = width;
    store->height = height;
    store->blankTarget = true;
    return store;
}

// The texture and framebuffer of a render target on its first use, cleared
// to transparent black (opaque black without alpha). A framebuffer that
// cannot be made leaves the target failed: it draws and takes nothing.
static void makeTarget(Store& store) {
    // With the mark gone, a target that fails below is not tried again: EnsureTexture finds no
    // rows and returns 0.
    store.blankTarget = false;
    // The texture must come first, since EnsureFramebuffer asks EnsureTexture for it and gets this
    // one straight back.
    allocateTexture(store, store.width, store.height, nullptr);
    if (!EnsureFramebuffer(store)) {
        std::fprintf(stderr, "[Warn]\trender target %dx%d not created\n", store.width, store.height);
        api.DeleteTextures(1, &store.texture);
        store.texture = 0;
        store.state = LoadState::Failed;
        return;
    }
    api.BindFramebuffer(GL_FRAMEBUFFER, store.framebuffer);
    // Scissor and colour mask also limit a clear, and could leave undefined texels behind.
    api.Disable(GL_SCISSOR_TEST);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.ClearColor(0, 0, 0, store.alpha ? 0.0f : 1.0f);
    api.Clear(GL_COLOR_BUFFER_BIT);
    // Set last, because EnsureFramebuffer resets it to false.
    store.opaqueTexels = !store.alpha;
}

bool UploadPixels(Store& store, int width, int height, const unsigned char* rgba) {
    // Meant for a store without a texture, as allocateTexture overwrites the name held there.
    if (!contextAlive || !fitsTexture(width, height)) return false;
    allocateTexture(store, width, height, rgba);
    return true;
}

bool KeepPixels(Store& store, int width, int height, std::vector<uint8_t>&& rgba) {
    // The upload reads four bytes per pixel, so 2 by 3 needs 24. The size_t casts keep the product
    // from overflowing int, and a refusal leaves the caller's vector unmoved.
    if (!contextAlive || !fitsTexture(width, height) || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    store.width = width;
    store.height = height;
    store.rows = std::move(rgba);
    return true;
}

GLuint EnsureTexture(Store& store) {
    if (store.texture || !contextAlive) return store.texture;
    if (store.blankTarget) {
        makeTarget(store);
        return store.texture;
    }
    if (store.rows.empty()) return 0;
    store.opaqueTexels = true;
    // Looks at each fourth byte, the alpha, and stops at the first that is not 255. This has to
    // happen before the rows are released.
    for (size_t i = 3; i < store.rows.size() && store.opaqueTexels; i += 4) store.opaqueTexels = store.rows[i] == 255;
    allocateTexture(store, store.width, store.height, store.rows.data());
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(store.rows);
    return store.texture;
}

// The framebuffer is tested again after EnsureTexture because makeTarget calls this function in
// turn; without the second test another framebuffer would replace that one.
GLuint EnsureFramebuffer(Store& store) {
    // A blank target makes its framebuffer with its texture.
    if (store.framebuffer || !EnsureTexture(store) || store.framebuffer) return store.framebuffer;
    // From here on draws can change the texels, so the result of the alpha scan no longer holds.
    store.opaqueTexels = false;
    api.GenFramebuffers(1, &store.framebuffer);
    api.BindFramebuffer(GL_FRAMEBUFFER, store.framebuffer);
    api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, store.texture, 0);
    if (api.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        api.DeleteFramebuffers(1, &store.framebuffer);
        store.framebuffer = 0;
    }
    return store.framebuffer;
}

std::vector<uint8_t> MaskLevels(const Pixels& pixels) {
    std::vector<uint8_t> grey(size_t(pixels.width) * pixels.height);
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint8_t* p = &pixels.rgba[i * 4];
        // The weights add up to 1 and the 0.5 rounds: pure red gives 76.745, stored as 76. White
        // reaches 255.5 and is capped at 255. Alpha is ignored.
        grey[i] = uint8_t(std::min(255.0, 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 0.5));
    }
    return grey;
}

GLuint EnsureMaskTexture(MaskStore& mask) {
    if (mask.texture || !contextAlive) return mask.texture;
    // Comes before the test of failed and levels, which a pending job has yet to settle.
    if (mask.job) FinishMaskLoad(mask);
    if (mask.failed || mask.levels.empty()) return 0;
    api.GenTextures(1, &mask.texture);
    api.BindTexture(GL_TEXTURE_2D, mask.texture);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, mask.width, mask.height, 0, GL_RED, GL_UNSIGNED_BYTE, mask.levels.data());
    api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    std::vector<uint8_t>().swap(mask.levels);
    return mask.texture;
}

}  // namespace platform::impl::gl
