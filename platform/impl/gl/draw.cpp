// Image draws: placed, turned, stretched, on four corners and through a blend
// mask.
#include "platform/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/impl/common/handles.h"
#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/draw_support.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

// The source rectangle of a draw in the view's pixels.
struct Source {
    // Relative to the view's top left corner, and allowed to reach past its edges; drawImageQuad
    // limits only the sampling bounds.
    float x, y, w, h;
};

// Every corner takes the texel at its own position, moved by whole texels
// and mirrored or not along each axis: each pixel centre then lands on a
// texel centre, where linear sampling gives the texel itself.
bool pixelPerTexel(const Point corner[4], const Point texel[4]) {
    // The limit keeps sums of these values exact in a float, and infinities and NaN fail the test
    // too.
    const auto whole = [](float f) { return f == std::floor(f) && std::fabs(f) < 1e6f; };
    // A guess that the loop then proves. For texels 0 to 32 on corners 100 to 132 the sign is 1
    // and dx is -100. Mirrored texels 32 to 0 give -1 and 132, which also fits the other corner.
    // At double size, corners 100 to 164 give -1 and 100, but the second corner yields 196, so the
    // test fails.
    const float signX = texel[1].x - texel[0].x == corner[1].x - corner[0].x ? 1.0f : -1.0f;
    const float signY = texel[3].y - texel[0].y == corner[3].y - corner[0].y ? 1.0f : -1.0f;
    const float dx = texel[0].x - signX * corner[0].x, dy = texel[0].y - signY * corner[0].y;
    for (int i = 0; i < 4; ++i) {
        if (!whole(corner[i].x) || !whole(corner[i].y) || !whole(texel[i].x) || !whole(texel[i].y)) return false;
        if (texel[i].x - signX * corner[i].x != dx || texel[i].y - signY * corner[i].y != dy) return false;
    }
    return true;
}

// Shared end of the image draws here. Corners run top left, top right, bottom right, bottom left,
// matching the texels below. Callers must already have checked that a renderer exists.
int drawImageQuad(const ImageView& view, const Point corner[4], Source src, bool flipX, bool flipY, int trans,
                  const Point* maskUv = nullptr, BatchKey* keyOverride = nullptr) {
    Renderer* r = R();
    const float left = float(view.left()), top = float(view.top());
    float x0 = left + src.x, x1 = left + src.x + src.w;
    float y0 = top + src.y, y1 = top + src.y + src.h;
    // Taken before the flips, while x0 and y0 are still the smaller ends. It stops at the view's
    // edge so that neighbours in the same store are left out: for a view at 64 of width 32, a
    // source at 16 of width 32 spans 80 to 112, but the bound is 96.
    float rect[4] = {std::max(x0, left), std::max(y0, top), std::min(x1, left + float(view.width())),
                     std::min(y1, top + float(view.height()))};
    // Swapping texels instead of corners mirrors the picture in place, without changing where it
    // lies or which way it turns.
    if (flipX) std::swap(x0, x1);
    if (flipY) std::swap(y0, y1);
    const Point texel[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    uint8_t colour[4];
    r->imageColour(colour);
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Vertex& v = quad[i];
        v = Vertex{};
        v.x = corner[i].x;
        v.y = corner[i].y;
        v.u = texel[i].x;
        v.v = texel[i].y;
        v.r = colour[0];
        v.g = colour[1];
        v.b = colour[2];
        v.a = colour[3];
        std::copy(rect, rect + 4, v.rect);
        v.opaque = trans ? 0.0f : 1.0f;
        if (maskUv) {
            v.maskU = maskUv[i].x;
            v.maskV = maskUv[i].y;
        }
    }
    const Vertex tris[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    BatchKey key = keyOverride ? *keyOverride : r->imageKey(*view.store);
    // Sampling is switched to nearest only where the result is the same; forceGeneral turns this
    // shortcut off.
    if (key.linear && !r->forceGeneral && pixelPerTexel(corner, texel)) {
        r->programUse.nearest++;
        key.linear = false;
    }
    r->emit(key, tris, 6);
    return 0;
}

// Image point (cx, cy) placed at (x, y), scaled and turned about it.
void placeAbout(float x, float y, float cx, float cy, float w, float h, double scale, double angle, Point out[4]) {
    // Screen y points down, so a positive angle turns clockwise. A 32 by 32 image with pivot 16,
    // 16 placed at 100, 100 with scale 2 and no turn spans 68 to 132 on both axes. The work is
    // done in double and rounded to float once at the end.
    const double c = std::cos(angle), s = std::sin(angle);
    const float local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        double dx = (local[i][0] - cx) * scale, dy = (local[i][1] - cy) * scale;
        out[i] = {float(x + dx * c - dy * s), float(y + dx * s + dy * c)};
    }
}

int drawAbout(Handle image, float x, float y, float cx, float cy, Source src, double scale, double angle, int trans,
              int flipX, int flipY) {
    // The sub-rectangle draws check only their sizes and rely on this for the renderer and the
    // handle.
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    Point corner[4];
    placeAbout(x, y, cx, cy, src.w, src.h, scale, angle, corner);
    return drawImageQuad(*view, corner, src, flipX, flipY, trans);
}

Source whole(const ImageView& view) { return {0, 0, float(view.width()), float(view.height())}; }

}  // namespace

// ---- image draws ------------------------------------------------------------

int DrawGraphAt(int x, int y, Handle image, int trans) {
    RecordDraw("DrawGraphAt", {double(x), double(y), double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    // With no turn and a scale of 1 the corners stay whole numbers, so this draw can pass
    // pixelPerTexel.
    return drawAbout(image, float(x), float(y), 0, 0, whole(*view), 1.0, 0.0, trans, 0, 0);
}

int DrawGraphRotated(int x, int y, double scale, double angle, Handle image, int trans, int flipX, int flipY) {
    RecordDraw("DrawGraphRotated", {double(x), double(y), scale, angle, double(trans), double(flipX), double(flipY)},
               image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    // Integer halves on purpose of whole corners: a 33 wide image at x 100 has its pivot at 16 and
    // starts at 84, where DrawGraphRotatedF uses 16.5 and starts at 83.5.
    return drawAbout(image, float(x), float(y), float(view->width() / 2), float(view->height() / 2), whole(*view),
                     scale, angle, trans, flipX, flipY);
}

int DrawGraphRotatedF(float x, float y, double scale, double angle, Handle image, int trans, int flipX, int flipY) {
    RecordDraw("DrawGraphRotatedF", {x, y, scale, angle, double(trans), double(flipX), double(flipY)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    return drawAbout(image, x, y, view->width() / 2.0f, view->height() / 2.0f, whole(*view), scale, angle, trans, flipX,
                     flipY);
}

int DrawGraphRotatedPivot(int x, int y, int cx, int cy, double scale, double angle, Handle image, int trans, int flipX,
                          int flipY) {
    RecordDraw(
        "DrawGraphRotatedPivot",
        {double(x), double(y), double(cx), double(cy), scale, angle, double(trans), double(flipX), double(flipY)},
        image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    // The pivot is in image pixels before scaling, and is the point that lands on x, y.
    return drawAbout(image, float(x), float(y), float(cx), float(cy), whole(*view), scale, angle, trans, flipX, flipY);
}

int DrawGraphRotatedPivotF(float x, float y, float cx, float cy, double scale, double angle, Handle image, int trans,
                           int flipX, int flipY) {
    RecordDraw("DrawGraphRotatedPivotF", {x, y, cx, cy, scale, angle, double(trans), double(flipX), double(flipY)},
               image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    return drawAbout(image, x, y, cx, cy, whole(*view), scale, angle, trans, flipX, flipY);
}

int DrawSubGraphRotatedPivot(int x, int y, int srcX, int srcY, int w, int h, int cx, int cy, double scale, double angle,
                             Handle image, int trans, int flipX, int flipY) {
    RecordDraw("DrawSubGraphRotatedPivot",
               {double(x), double(y), double(srcX), double(srcY), double(w), double(h), double(cx), double(cy), scale,
                angle, double(trans), double(flipX), double(flipY)},
               image);
    if (w <= 0 || h <= 0) return -1;
    // The pivot counts from the corner of the sub-rectangle, not of the whole image, so moving
    // srcX does not shift the picture on screen.
    return drawAbout(image, float(x), float(y), float(cx), float(cy), {float(srcX), float(srcY), float(w), float(h)},
                     scale, angle, trans, flipX, flipY);
}

int DrawSubGraphRotated(int x, int y, int srcX, int srcY, int w, int h, double scale, double angle, Handle image,
                        int trans, int flipX, int flipY) {
    RecordDraw("DrawSubGraphRotated",
               {double(x), double(y), double(srcX), double(srcY), double(w), double(h), scale, angle, double(trans),
                double(flipX), double(flipY)},
               image);
    if (w <= 0 || h <= 0) return -1;
    // Pivot at the middle of the sub-rectangle, rounded down for odd sizes as in DrawGraphRotated.
    return drawAbout(image, float(x), float(y), float(w / 2), float(h / 2),
                     {float(srcX), float(srcY), float(w), float(h)}, scale, angle, trans, flipX, flipY);
}

int DrawGraphStretchedF(float x1, float y1, float x2, float y2, Handle image, int trans) {
    RecordDraw("DrawGraphStretchedF", {x1, y1, x2, y2, double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    // x2 and y2 are outer edges: 100 to 132 shows 32 pixels. Passing x2 below x1, or y2 below y1,
    // mirrors the picture.
    const Point corner[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    return drawImageQuad(*view, corner, whole(*view), false, false, trans);
}

int DrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Handle image, int trans) {
    RecordDraw(
        "DrawGraphQuad",
        {double(x1), double(y1), double(x2), double(y2), double(x3), double(y3), double(x4), double(y4), double(trans)},
        image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    // The points must go round in the order of the image's corners from its top left. The two
    // triangles meet on the line from the first point to the third, so a crossed order folds the
    // picture.
    const Point corner[4] = {
        {float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}, {float(x4), float(y4)}};
    return drawImageQuad(*view, corner, whole(*view), false, false, trans);
}

int DrawGraphWithBlendMask(int x, int y, Handle image, int trans, Handle mask, int border, int range) {
    RecordDraw("DrawGraphWithBlendMask",
               {double(x), double(y), double(trans), double(mask), double(border), double(range)}, image);
    auto view = LookupReadyView(image);
    auto maskStore = impl::LookupAs<MaskStore>(mask, impl::HandleKind::Mask);
    if (!R() || !view || !maskStore) return -1;
    // At least 1, so that maskRange is never zero or negative.
    const float rangeF = float(std::max(range, 1));
    // The key is built here because the one drawImageQuad makes for itself carries no mask.
    BatchKey key = R()->imageKey(*view->store);
    key.mask = EnsureMaskTexture(*maskStore);
    if (!key.mask) return -1;
    key.maskRange = rangeF;
    // Stretches border 0 to 256 so that a span of the range's width, starting here, slides from
    // just below the mask values 0 to 255 up to their top. With range 64, border 0 gives -64, 128
    // gives 95.5 and 256 gives 255.
    key.maskBorder = float(border) * (255.0f + rangeF) / 256.0f - rangeF;
    const float w = float(view->width()), h = float(view->height());
    const Point corner[4] = {{float(x), float(y)}, {x + w, float(y)}, {x + w, y + h}, {float(x), y + h}};
    // The mask is stretched over the whole image, whatever its own size.
    const Point uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return drawImageQuad(*view, corner, whole(*view), false, false, trans, uv, &key);
}

}  // namespace platform
