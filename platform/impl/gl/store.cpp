#include "platform/impl/gl/store.h"

#include "platform/impl/common/handles.h"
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
    GLint limit = 0;
    api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

std::shared_ptr<Store> CreateTargetStore(int width, int height, bool alpha) {
    if (!contextAlive || !fitsTexture(width, height)) return nullptr;
    auto store = std::make_shared<Store>();
    store->alpha = alpha;
    allocateTexture(*store, width, height, nullptr);
    if (!EnsureFramebuffer(*store)) return nullptr;
    api.BindFramebuffer(GL_FRAMEBUFFER, store->framebuffer);
    api.Disable(GL_SCISSOR_TEST);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.ClearColor(0, 0, 0, alpha ? 0.0f : 1.0f);
    api.Clear(GL_COLOR_BUFFER_BIT);
    return store;
}

bool UploadPixels(Store& store, int width, int height, const unsigned char* rgba) {
    if (!contextAlive || !fitsTexture(width, height)) return false;
    allocateTexture(store, width, height, rgba);
    return true;
}

bool KeepPixels(Store& store, int width, int height, std::vector<uint8_t>&& rgba) {
    if (!contextAlive || !fitsTexture(width, height) || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    store.width = width;
    store.height = height;
    store.rows = std::move(rgba);
    return true;
}

GLuint EnsureTexture(Store& store) {
    if (store.texture || store.rows.empty() || !contextAlive) return store.texture;
    store.opaqueTexels = true;
    for (size_t i = 3; i < store.rows.size() && store.opaqueTexels; i += 4) store.opaqueTexels = store.rows[i] == 255;
    allocateTexture(store, store.width, store.height, store.rows.data());
    std::vector<uint8_t>().swap(store.rows);
    return store.texture;
}

GLuint EnsureFramebuffer(Store& store) {
    if (store.framebuffer || !EnsureTexture(store)) return store.framebuffer;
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

}  // namespace platform::impl::gl
