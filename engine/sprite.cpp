/*
 * Wraps kit image handles in reference-counted Sprites and draws them, along with tiles,
 * nine-piece frames and textured quads in 3D. Each constructor gets a handle from the kit and
 * passes it through share, so copies of a Sprite use one handle and the last copy to go releases
 * it. Blend mode, clip area, draw target and world matrix are kit-wide state: what a caller sets
 * stays in force for later draws. Only the polygon drawing puts its matrix back by itself.
 */
#include "engine/sprite.h"

#include <vector>

#include "engine/file.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/window.h"

namespace Zorel {
namespace {

std::shared_ptr<int> share(int handleValue) { return std::shared_ptr<int>(new int(handleValue), Sprite::deleteHandle); }

}  // namespace

// Runs as the shared_ptr deleter, so it must free both the kit image and the heap int that carries
// its number.
void Sprite::deleteHandle(int* handle) {
    platform::DeleteGraph(*handle);
    delete handle;
}

Sprite::Sprite(const String& path) : handle(share(platform::LoadGraph(path.c_str(), 0))) {
    // When the size can't be read, both fields go to 0 together, so no half-filled size remains.
    if (platform::GetGraphDimensions(*handle, &width, &height) != 0) width = height = 0;
}

Sprite::Sprite(int w, int h, bool alpha) : width(w), height(h) {
    // The engine's flag and the kit's setting are switched as a pair, off before the target is
    // created and on after it, so that the two agree.
    loaderOptions().asyncLoadMirror = false;
    platform::SetAsyncLoading(0);
    handle = share(platform::CreateRenderGraph(w, h, alpha ? 1 : 0));
    loaderOptions().asyncLoadMirror = true;
    platform::SetAsyncLoading(1);
}

Sprite::Sprite(Sprite src, int x, int y, int w, int h)
    : handle(share(platform::CreateSubGraph(x, y, w, h, src.getHandle()))), width(w), height(h) {}

Sprite::Sprite(int handleValue, int w, int h) : handle(share(handleValue)), width(w), height(h) {}

void Sprite::draw(int x, int y, float scale, float angle, bool) const {
    if (handle) platform::DrawGraphRotatedPivot(x, y, 0, 0, scale, angle, *handle, 1, 0, 0);
}

void Sprite::drawF(float x, float y, float scale, float angle, bool) const {
    if (handle) platform::DrawGraphRotatedPivotF(x, y, 0, 0, scale, angle, *handle, 1, 0, 0);
}

void Sprite::drawRect(int x, int y, int srcX, int srcY, int w, int h, float scale, float angle, bool) const {
    if (handle) platform::DrawSubGraphRotatedPivot(x, y, srcX, srcY, w, h, 0, 0, scale, angle, *handle, 1, 0, 0);
}

void Sprite::drawRota(int x, int y, float scale, float angle, bool flip) const {
    if (handle) platform::DrawGraphRotated(x, y, scale, angle, *handle, 1, flip ? 1 : 0, 0);
}

void Sprite::drawRotaF(float x, float y, float scale, float angle, bool flip) const {
    if (handle) platform::DrawGraphRotatedF(x, y, scale, angle, *handle, 1, flip ? 1 : 0, 0);
}

void loadDivSprites(const String& path, int count, int nx, int ny, int w, int h, Sprite* out) {
    if (count <= 0 || !out) return;
    std::vector<int> handles(count, 0);
    platform::LoadDivGraph(path.c_str(), count, nx, ny, w, h, handles.data(), 0);
    // Assigning over a slot drops the Sprite it held, which releases that old handle if no other
    // copy uses it.
    for (int i = 0; i < count; ++i) out[i] = Sprite(handles[i], w, h);
}

void loadDivSpritesInto(const String& path, int count, int nx, int ny, int w, int h, std::vector<Sprite>& out) {
    // Cells beyond the vector are not loaded: with count 12 and 8 slots, 8 are cut. An empty
    // vector gives count 0, and loadDivSprites returns at once.
    if (count > static_cast<int>(out.size())) count = static_cast<int>(out.size());
    loadDivSprites(path, count, nx, ny, w, h, out.data());
}

void setDrawTarget(Sprite target) { platform::SelectDrawTarget(target.getHandle()); }

void setDrawArea(int x1, int y1, int x2, int y2) { platform::SetClipRect({x1, y1, x2, y2}); }

// In mode 0 param is ignored, so (0, 128) still draws at 255.
void setDrawBlend(int mode, int param) {
    if (mode == 0)
        platform::SetBlendMode(17, 255);
    else
        platform::SetBlendMode(mode, param);
}

void drawNineSlice(const Sprite pieces[9], int x, int y, int w, int h) {
    const int c = pieces[0].width;
    // Left and top of the far corners. With x 10, w 100 and c 16, r is 94, so the middle column
    // runs from 26 to 94. w and h should be at least 2 * c, or the corners overlap.
    const int r = x + w - c, b = y + h - c;
    auto corner = [](const Sprite& piece, int px, int py) {
        platform::DrawGraphRotatedPivot(px, py, 0, 0, 1.0, 0.0, piece.getHandle(), 1);
    };
    // Corner points go clockwise from the top left, matching the order of the picture's own
    // corners.
    auto stretch = [](const Sprite& piece, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        platform::DrawGraphQuad(x1, y1, x2, y2, x3, y3, x4, y4, piece.getHandle(), 1);
    };
    corner(pieces[0], x, y);
    corner(pieces[2], r, y);
    corner(pieces[6], x, b);
    corner(pieces[8], r, b);
    stretch(pieces[1], x + c, y, r, y, r, y + c, x + c, y + c);
    stretch(pieces[3], x, y + c, x + c, y + c, x + c, b, x, b);
    stretch(pieces[5], r, y + c, x + w, y + c, x + w, b, r, b);
    stretch(pieces[7], x + c, b, r, b, r, y + h, x + c, y + h);
    stretch(pieces[4], x + c, y + c, r, y + c, r, b, x + c, b);
}

void drawPolygonsAt(const platform::Vertex3D vertices[6], int handle, float x, float y, float z, bool transparent) {
    platform::Mat4 m;
    platform::MakeTranslationMatrix(&m, x, y, z);
    platform::SetWorldMatrix(m);
    platform::DrawTexturedTriangles(vertices, 2, handle, transparent ? 1 : 0);
    // The world matrix applies to later 3D drawing too, so leaving the translation in place would
    // shift whatever is drawn next.
    platform::IdentityMatrix(&m);
    platform::SetWorldMatrix(m);
}

void drawFloorQuad(int handle, float x, float y, float z, float s) {
    constexpr uint32_t white = 0xFFFFFFFF;
    // Both triangles share the diagonal from (-s, -s) to (s, s). The top edge of the picture (v =
    // 0) lies towards +z.
    const platform::Vertex3D vertices[6] = {
        {-s, 0, s, white, 0, 0}, {s, 0, s, white, 1, 0},   {-s, 0, -s, white, 0, 1},
        {s, 0, -s, white, 1, 1}, {-s, 0, -s, white, 0, 1}, {s, 0, s, white, 1, 0},
    };
    drawPolygonsAt(vertices, handle, x, y, z, false);
}

platform::Vec3 worldToScreen(float x, float y, float z) { return platform::WorldToScreen(x, y, z); }

int getWindowCenterX() {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    return w / 2;
}

int getWindowCenterY() {
    int w = 0, h = 0;
    platform::GetClientAreaSize(&w, &h);
    return h / 2;
}

}  // namespace Zorel
