// The drawing operations: state, shapes, image draws, masked draws and 3-D.
#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/impl/common/handles.h"
#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

struct Point {
    float x, y;
};

Renderer* R() { return CurrentRenderer(); }

Vertex shapeVertex(Point p, const uint8_t colour[4]) {
    Vertex v{};
    v.x = p.x;
    v.y = p.y;
    v.u = v.v = 0.5f;
    v.r = colour[0];
    v.g = colour[1];
    v.b = colour[2];
    v.a = colour[3];
    v.rect[2] = v.rect[3] = 1.0f;
    return v;
}

// Triangles of one shape draw, each vertex with its coverage (1 inside,
// 0 on the outer edge of an antialiasing feather).
class ShapeBuilder {
public:
    explicit ShapeBuilder(int colour) {
        R()->shapeColour(colour, 1.0f, solid_);
        R()->shapeColour(colour, 0.0f, clear_);
    }
    void triangle(Point a, Point b, Point c, float ca = 1, float cb = 1, float cc = 1) {
        out_.push_back(shapeVertex(a, ca > 0 ? solid_ : clear_));
        out_.push_back(shapeVertex(b, cb > 0 ? solid_ : clear_));
        out_.push_back(shapeVertex(c, cc > 0 ? solid_ : clear_));
    }
    void quad(Point a, Point b, Point c, Point d, float ca = 1, float cb = 1, float cc = 1, float cd = 1) {
        triangle(a, b, c, ca, cb, cc);
        triangle(a, c, d, ca, cc, cd);
    }
    void rect(float x1, float y1, float x2, float y2) {
        if (x2 <= x1 || y2 <= y1) return;
        quad({x1, y1}, {x2, y1}, {x2, y2}, {x1, y2});
    }
    // A band between two rings of the same length, closed.
    void band(const std::vector<Point>& a, const std::vector<Point>& b, float ca, float cb) {
        const size_t n = a.size();
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            quad(a[i], a[j], b[j], b[i], ca, ca, cb, cb);
        }
    }
    void submit() { R()->emit(R()->shapeKey(), out_.data(), out_.size()); }

private:
    uint8_t solid_[4], clear_[4];
    std::vector<Vertex> out_;
};

// The polygon's vertices moved along their mitred outward normals.
std::vector<Point> offsetRing(const std::vector<Point>& poly, float distance) {
    const size_t n = poly.size();
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area < 0 ? -1.0f : 1.0f;
    auto normal = [&](const Point& a, const Point& b) {
        float dx = b.x - a.x, dy = b.y - a.y;
        float len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) return Point{0, 0};
        return Point{sign * dy / len, -sign * dx / len};
    };
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        Point n0 = normal(poly[(i + n - 1) % n], poly[i]);
        Point n1 = normal(poly[i], poly[(i + 1) % n]);
        float denom = 1.0f + n0.x * n1.x + n0.y * n1.y;
        Point m = denom > 1e-3f ? Point{(n0.x + n1.x) / denom, (n0.y + n1.y) / denom} : n1;
        out[i] = {poly[i].x + m.x * distance, poly[i].y + m.y * distance};
    }
    return out;
}

void fillConvex(ShapeBuilder& s, const std::vector<Point>& poly, bool feather) {
    for (size_t i = 1; i + 1 < poly.size(); ++i) s.triangle(poly[0], poly[i], poly[i + 1]);
    if (feather) s.band(poly, offsetRing(poly, 1.0f), 1, 0);
}

void strokeClosed(ShapeBuilder& s, const std::vector<Point>& poly, float thickness, bool feather) {
    auto outer = offsetRing(poly, thickness / 2);
    auto inner = offsetRing(poly, -thickness / 2);
    s.band(inner, outer, 1, 1);
    if (feather) {
        s.band(outer, offsetRing(poly, thickness / 2 + 1), 1, 0);
        s.band(inner, offsetRing(poly, -thickness / 2 - 1), 1, 0);
    }
}

std::vector<Point> segmentQuad(Point a, Point b, float thickness) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    float h = thickness / 2;
    if (len == 0) return {{a.x - h, a.y - h}, {a.x + h, a.y - h}, {a.x + h, a.y + h}, {a.x - h, a.y + h}};
    float nx = -dy / len * h, ny = dx / len * h;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

// One image quad: corners on screen (top-left, top-right, bottom-right,
// bottom-left of the picture) and the source rectangle in the view's pixels.
struct Source {
    float x, y, w, h;
};

int drawImageQuad(const ImageView& view, const Point corner[4], Source src, bool flipX, bool flipY, int trans,
                  const Point* maskUv = nullptr, BatchKey* keyOverride = nullptr) {
    Renderer* r = R();
    const float left = float(view.left()), top = float(view.top());
    float x0 = left + src.x, x1 = left + src.x + src.w;
    float y0 = top + src.y, y1 = top + src.y + src.h;
    float rect[4] = {std::max(x0, left), std::max(y0, top), std::min(x1, left + float(view.width())),
                     std::min(y1, top + float(view.height()))};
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
    r->emit(keyOverride ? *keyOverride : r->imageKey(*view.store), tris, 6);
    return 0;
}

// Image point (cx, cy) placed at (x, y), scaled and turned about it.
void placeAbout(float x, float y, float cx, float cy, float w, float h, double scale, double angle, Point out[4]) {
    const double c = std::cos(angle), s = std::sin(angle);
    const float local[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        double dx = (local[i][0] - cx) * scale, dy = (local[i][1] - cy) * scale;
        out[i] = {float(x + dx * c - dy * s), float(y + dx * s + dy * c)};
    }
}

int drawAbout(Handle image, float x, float y, float cx, float cy, Source src, double scale, double angle, int trans,
              int flipX, int flipY) {
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    Point corner[4];
    placeAbout(x, y, cx, cy, src.w, src.h, scale, angle, corner);
    return drawImageQuad(*view, corner, src, flipX, flipY, trans);
}

Source whole(const ImageView& view) { return {0, 0, float(view.width()), float(view.height())}; }

int knownBlend(int mode) {
    static std::set<int> warned;
    if (mode == 0 || mode == 11 || mode == 17 || mode == 18) return mode;
    if (warned.insert(mode).second) std::fprintf(stderr, "[Warn]\tunknown blend mode %d drawn as 17\n", mode);
    return 17;
}

const float kCameraDistance = CameraDistance();
Camera defaultCamera() { return DefaultCamera(); }

// World point -> camera space (no world matrix).
Vec3 toCamera(const Camera& cam, float x, float y, float z) {
    const float cp = std::cos(cam.angles.x), sp = std::sin(cam.angles.x);
    const float cy = std::cos(cam.angles.y), sy = std::sin(cam.angles.y);
    const float cr = std::cos(cam.angles.z), sr = std::sin(cam.angles.z);
    float px = x - cam.position.x, py = y - cam.position.y, pz = z - cam.position.z;
    // yaw^-1
    float x1 = cy * px - sy * pz, z1 = sy * px + cy * pz, y1 = py;
    // pitch^-1
    float y2 = cp * y1 + sp * z1, z2 = -sp * y1 + cp * z1, x2 = x1;
    // roll^-1
    float x3 = cr * x2 + sr * y2, y3 = -sr * x2 + cr * y2;
    return {x3, y3, z2};
}

}  // namespace

// ---- colours ---------------------------------------------------------------

int GetColor(int r, int g, int b) { return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255); }

FloatColor MakeFloatColor(float r, float g, float b, float a) { return {r, g, b, a}; }

// ---- draw state --------------------------------------------------------------

int SelectDrawTarget(Handle target) {
    Renderer* r = R();
    if (!r) return -1;
    if (target == kBackBuffer) {
        r->selectTarget(kBackBuffer, r->backBuffer);
        return 0;
    }
    if (impl::KindOfHandle(target) != int(impl::HandleKind::RenderTarget)) return -1;
    auto view = LookupReadyView(target);
    if (!view) return -1;
    r->selectTarget(target, view->store);
    return 0;
}

int ClearDrawTarget(const Rect*) {
    if (!R()) return -1;
    R()->clearTarget();
    return 0;
}

int SetClipRect(Rect area) {
    if (!R()) return -1;
    R()->setClip(area);
    return 0;
}

int SetBlendMode(int mode, int param) {
    if (!R()) return -1;
    R()->blend = knownBlend(mode);
    R()->reportedBlend = mode;
    R()->param = std::clamp(param, 0, 255);
    return 0;
}

int GetBlendMode(int* mode, int* param) {
    if (!R()) return -1;
    if (mode) *mode = R()->reportedBlend;
    if (param) *param = R()->param;
    return 0;
}

int SetDrawTint(int r, int g, int b) {
    if (!R()) return -1;
    R()->tint[0] = std::clamp(r, 0, 255);
    R()->tint[1] = std::clamp(g, 0, 255);
    R()->tint[2] = std::clamp(b, 0, 255);
    return 0;
}

int GetDrawTint(int* r, int* g, int* b) {
    if (!R()) return -1;
    if (r) *r = R()->tint[0];
    if (g) *g = R()->tint[1];
    if (b) *b = R()->tint[2];
    return 0;
}

int SetSamplingFilter(int linear) {
    if (!R()) return -1;
    R()->linear = linear != 0;
    return 0;
}

// ---- shapes -----------------------------------------------------------------

int DrawRect(int x1, int y1, int x2, int y2, int colour, int fill) {
    RecordDraw("DrawRect", {double(x1), double(y1), double(x2), double(y2), double(colour), double(fill)});
    if (!R()) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    ShapeBuilder s(colour);
    if (fill) {
        s.rect(x1, y1, x2, y2);
    } else {
        s.rect(x1, y1, x2, std::min(y1 + 1, y2));
        if (y2 - 1 > y1) s.rect(x1, y2 - 1, x2, y2);
        s.rect(x1, y1 + 1, std::min(x1 + 1, x2), y2 - 1);
        if (x2 - 1 > x1) s.rect(x2 - 1, y1 + 1, x2, y2 - 1);
    }
    s.submit();
    return 0;
}

int DrawRectAA(float x1, float y1, float x2, float y2, int colour, int fill, float thickness) {
    RecordDraw("DrawRectAA", {x1, y1, x2, y2, double(colour), double(fill), thickness});
    if (!R()) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    ShapeBuilder s(colour);
    if (fill) {
        fillConvex(s, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, true);
    } else {
        float h = thickness / 2;
        strokeClosed(s, {{x1 + h, y1 + h}, {x2 - h, y1 + h}, {x2 - h, y2 - h}, {x1 + h, y2 - h}}, thickness, true);
    }
    s.submit();
    return 0;
}

int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness) {
    RecordDraw("DrawLineSegment", {double(x1), double(y1), double(x2), double(y2), double(colour), double(thickness)});
    if (!R()) return -1;
    ShapeBuilder s(colour);
    fillConvex(s, segmentQuad({x1 + 0.5f, y1 + 0.5f}, {x2 + 0.5f, y2 + 0.5f}, float(std::max(thickness, 1))), false);
    s.submit();
    return 0;
}

int DrawLineSegmentAA(float x1, float y1, float x2, float y2, int colour, float thickness) {
    RecordDraw("DrawLineSegmentAA", {x1, y1, x2, y2, double(colour), thickness});
    if (!R()) return -1;
    ShapeBuilder s(colour);
    fillConvex(s, segmentQuad({x1, y1}, {x2, y2}, std::max(thickness, 0.0f)), true);
    s.submit();
    return 0;
}

int DrawCircleSmooth(float x, float y, float radius, int segments, int colour, int fill, float thickness) {
    RecordDraw("DrawCircleSmooth", {x, y, radius, double(segments), double(colour), double(fill), thickness});
    if (!R() || radius <= 0) return -1;
    segments = std::clamp(segments, 3, 1024);
    std::vector<Point> ring(segments);
    for (int i = 0; i < segments; ++i) {
        double a = 2 * 3.14159265358979 * i / segments;
        ring[i] = {float(x + radius * std::cos(a)), float(y + radius * std::sin(a))};
    }
    ShapeBuilder s(colour);
    if (fill)
        fillConvex(s, ring, true);
    else
        strokeClosed(s, ring, thickness, true);
    s.submit();
    return 0;
}

int DrawQuadShape(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour, int fill) {
    RecordDraw("DrawQuadShape", {double(x1), double(y1), double(x2), double(y2), double(x3), double(y3), double(x4),
                                 double(y4), double(colour), double(fill)});
    if (!R()) return -1;
    std::vector<Point> quad{
        {float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}, {float(x4), float(y4)}};
    ShapeBuilder s(colour);
    if (fill)
        fillConvex(s, quad, false);
    else
        strokeClosed(s, quad, 1.0f, false);
    s.submit();
    return 0;
}

int DrawQuadShapeAA(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int colour,
                    int fill, float thickness) {
    RecordDraw("DrawQuadShapeAA", {x1, y1, x2, y2, x3, y3, x4, y4, double(colour), double(fill), thickness});
    if (!R()) return -1;
    std::vector<Point> quad{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    ShapeBuilder s(colour);
    if (fill)
        fillConvex(s, quad, true);
    else
        strokeClosed(s, quad, thickness, true);
    s.submit();
    return 0;
}

// ---- image draws ------------------------------------------------------------

int DrawGraphAt(int x, int y, Handle image, int trans) {
    RecordDraw("DrawGraphAt", {double(x), double(y), double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
    return drawAbout(image, float(x), float(y), 0, 0, whole(*view), 1.0, 0.0, trans, 0, 0);
}

int DrawGraphRotated(int x, int y, double scale, double angle, Handle image, int trans, int flipX, int flipY) {
    RecordDraw("DrawGraphRotated", {double(x), double(y), scale, angle, double(trans), double(flipX), double(flipY)},
               image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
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
    return drawAbout(image, float(x), float(y), float(w / 2), float(h / 2),
                     {float(srcX), float(srcY), float(w), float(h)}, scale, angle, trans, flipX, flipY);
}

int DrawGraphStretchedF(float x1, float y1, float x2, float y2, Handle image, int trans) {
    RecordDraw("DrawGraphStretchedF", {x1, y1, x2, y2, double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view) return -1;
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
    const float rangeF = float(std::max(range, 1));
    BatchKey key = R()->imageKey(*view->store);
    key.mask = maskStore->texture;
    key.maskRange = rangeF;
    key.maskBorder = float(border) * (255.0f + rangeF) / 256.0f - rangeF;
    const float w = float(view->width()), h = float(view->height());
    const Point corner[4] = {{float(x), float(y)}, {x + w, float(y)}, {x + w, y + h}, {float(x), y + h}};
    const Point uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return drawImageQuad(*view, corner, whole(*view), false, false, trans, uv, &key);
}

// ---- 3-D --------------------------------------------------------------------

int SetCullMode(int) { return 0; }
int SetDepthTest(int) { return 0; }
int SetDepthWrite(int) { return 0; }
int SetModelDrawPasses(int) { return 0; }

void MakeTranslationMatrix(Mat4* m, float x, float y, float z) {
    if (!m) return;
    IdentityMatrix(m);
    m->m[0][3] = x;
    m->m[1][3] = y;
    m->m[2][3] = z;
}

void IdentityMatrix(Mat4* m) {
    if (!m) return;
    *m = Mat4{};
    for (int i = 0; i < 4; ++i) m->m[i][i] = 1.0f;
}

int SetWorldMatrix(const Mat4& m) {
    if (!R()) return -1;
    R()->flush();
    R()->world = m;
    return 0;
}

int DrawTexturedTriangles(const Vertex3D* vertices, int triangles, Handle image, int trans) {
    RecordDraw("DrawTexturedTriangles", {double(triangles), double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view || !vertices || triangles <= 0) return -1;
    Renderer* r = R();
    uint8_t colour[4];
    r->imageColour(colour);
    const float left = float(view->left()), top = float(view->top());
    const float w = float(view->width()), h = float(view->height());
    std::vector<Vertex> out(size_t(triangles) * 3);
    for (size_t i = 0; i < out.size(); ++i) {
        const Vertex3D& in = vertices[i];
        Vertex& v = out[i];
        v = Vertex{};
        v.x = in.x;
        v.y = in.y;
        v.z = in.z;
        v.u = left + in.u * w;
        v.v = top + in.v * h;
        const unsigned a = in.argb >> 24;
        const unsigned rgb[3] = {(in.argb >> 16) & 255, (in.argb >> 8) & 255, in.argb & 255};
        v.r = uint8_t(rgb[0] * a / 255 * colour[0] / 255);
        v.g = uint8_t(rgb[1] * a / 255 * colour[1] / 255);
        v.b = uint8_t(rgb[2] * a / 255 * colour[2] / 255);
        v.a = uint8_t(a * colour[3] / 255);
        v.rect[0] = left;
        v.rect[1] = top;
        v.rect[2] = left + w;
        v.rect[3] = top + h;
        v.opaque = trans ? 0.0f : 1.0f;
    }
    BatchKey key = r->imageKey(*view->store);
    key.transform = Transform::World;
    r->emit(key, out.data(), out.size());
    return 0;
}

Vec3 WorldToScreen(float x, float y, float z) {
    Camera cam = R() ? R()->camera : defaultCamera();
    Vec3 c = toCamera(cam, x, y, z);
    if (c.z == 0) return {640.0f, 360.0f, 0.0f};
    const float sx = 640.0f + c.x * kCameraDistance / c.z;
    const float sy = 360.0f - c.y * kCameraDistance / c.z;
    const float depth = (c.z - cam.nearZ) / (cam.farZ - cam.nearZ);
    return {sx, sy, depth};
}

int SetCameraPose(Vec3 position, Vec3 angles) {
    if (!R()) return -1;
    R()->flush();
    R()->camera.position = position;
    R()->camera.angles = angles;
    return 0;
}

int SetCameraClip(float nearZ, float farZ) {
    if (!R() || !(farZ > nearZ) || nearZ <= 0) return -1;
    R()->flush();
    R()->camera.nearZ = nearZ;
    R()->camera.farZ = farZ;
    return 0;
}

void ResetCamera() {
    if (!R()) return;
    R()->flush();
    R()->camera = defaultCamera();
}

int DrawGraphBillboard(float x, float y, float z, float cx, float cy, float size, float angle, Handle image,
                       int trans) {
    RecordDraw("DrawGraphBillboard", {x, y, z, cx, cy, size, angle, double(trans)}, image);
    auto view = LookupReadyView(image);
    if (!R() || !view || view->width() <= 0) return -1;
    Vec3 centre = toCamera(R()->camera, x, y, z);
    const float w = size, h = size * float(view->height()) / float(view->width());
    // Camera space has y up; a positive angle still turns clockwise on screen.
    const float c = std::cos(-angle), s = std::sin(-angle);
    const float local[4][2] = {
        {-cx * w, cy * h}, {(1 - cx) * w, cy * h}, {(1 - cx) * w, (cy - 1) * h}, {-cx * w, (cy - 1) * h}};
    Point corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = {centre.x + local[i][0] * c - local[i][1] * s, centre.y + local[i][0] * s + local[i][1] * c};
    BatchKey key = R()->imageKey(*view->store);
    key.transform = Transform::Camera;
    // The quad lies at the point's depth in camera space.
    const float left = float(view->left()), top = float(view->top());
    uint8_t colour[4];
    R()->imageColour(colour);
    const Point texel[4] = {{left, top},
                            {left + view->width(), top},
                            {left + view->width(), top + view->height()},
                            {left, top + view->height()}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Vertex& v = quad[i];
        v = Vertex{};
        v.x = corner[i].x;
        v.y = corner[i].y;
        v.z = centre.z;
        v.u = texel[i].x;
        v.v = texel[i].y;
        v.r = colour[0];
        v.g = colour[1];
        v.b = colour[2];
        v.a = colour[3];
        v.rect[0] = left;
        v.rect[1] = top;
        v.rect[2] = left + view->width();
        v.rect[3] = top + view->height();
        v.opaque = trans ? 0.0f : 1.0f;
    }
    const Vertex tris[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    R()->emit(key, tris, 6);
    return 0;
}

}  // namespace platform
