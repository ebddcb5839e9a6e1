// Shapes: rectangles, lines, circles and quads, filled or outlined, with or
// without feathered edges.
#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/draw_support.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

// Each vertex gets the same texture coordinate, so only position and colour differ across a shape.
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
    // Looks the colour up once at coverage 1 and once at 0, which needs a renderer; the draw
    // functions test R() before they construct a builder.
    explicit ShapeBuilder(int colour) {
        R()->shapeColour(colour, 1.0f, solid_);
        R()->shapeColour(colour, 0.0f, clear_);
    }
    // Coverage only chooses between the two colours: 0.5 would count as solid. A feather's fade
    // comes from blending a solid and a clear vertex across the triangle.
    void triangle(Point a, Point b, Point c, float ca = 1, float cb = 1, float cc = 1) {
        out_.push_back(shapeVertex(a, ca > 0 ? solid_ : clear_));
        out_.push_back(shapeVertex(b, cb > 0 ? solid_ : clear_));
        out_.push_back(shapeVertex(c, cc > 0 ? solid_ : clear_));
    }
    // Split along the diagonal from a to c, so the corners must come in order round the outline.
    void quad(Point a, Point b, Point c, Point d, float ca = 1, float cb = 1, float cc = 1, float cd = 1) {
        triangle(a, b, c, ca, cb, cc);
        triangle(a, c, d, ca, cc, cd);
    }
    // Empty or reversed spans add nothing, which DrawRect's outline relies on when the rectangle
    // is too low to have sides.
    void rect(float x1, float y1, float x2, float y2) {
        if (x2 <= x1 || y2 <= y1) return;
        quad({x1, y1}, {x2, y1}, {x2, y2}, {x1, y2});
    }
    // A band between two rings of the same length, closed.
    void band(const std::vector<Point>& a, const std::vector<Point>& b, float ca, float cb) {
        // b is indexed by a's length, so it needs at least as many points. The index j wraps to 0
        // and joins the last point to the first.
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
    // The sum is twice the signed area, and its sign makes the normals point outwards whichever
    // way the points run. The square (0,0), (2,0), (2,2), (0,2) sums to 8, so sign is 1 and its
    // first edge has the normal (0,-1).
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
        // Two equal points have no direction; the zero normal leaves the neighbouring edge to
        // decide the corner.
        if (len == 0) return Point{0, 0};
        return Point{sign * dy / len, -sign * dx / len};
    };
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        Point n0 = normal(poly[(i + n - 1) % n], poly[i]);
        Point n1 = normal(poly[i], poly[(i + 1) % n]);
        // Dividing by 1 plus the dot product moves both edges by the full distance: normals (-1,0)
        // and (0,-1) give denom 1 and the mitre (-1,-1). Where the outline doubles back, denom
        // nears 0 and the mitre would grow without limit, so n1 is used instead.
        float denom = 1.0f + n0.x * n1.x + n0.y * n1.y;
        Point m = denom > 1e-3f ? Point{(n0.x + n1.x) / denom, (n0.y + n1.y) / denom} : n1;
        out[i] = {poly[i].x + m.x * distance, poly[i].y + m.y * distance};
    }
    return out;
}

// A fan from the first point, which matches the outline only if that is convex; four points give
// two triangles. The feather lies outside the outline and fades over one unit.
void fillConvex(ShapeBuilder& s, const std::vector<Point>& poly, bool feather) {
    for (size_t i = 1; i + 1 < poly.size(); ++i) s.triangle(poly[0], poly[i], poly[i + 1]);
    if (feather) s.band(poly, offsetRing(poly, 1.0f), 1, 0);
}

// The stroke is centred on the outline. With thickness 2 the solid band runs from -1 to 1 and the
// feathers fade out at -2 and 2.
void strokeClosed(ShapeBuilder& s, const std::vector<Point>& poly, float thickness, bool feather) {
    auto outer = offsetRing(poly, thickness / 2);
    auto inner = offsetRing(poly, -thickness / 2);
    s.band(inner, outer, 1, 1);
    if (feather) {
        s.band(outer, offsetRing(poly, thickness / 2 + 1), 1, 0);
        s.band(inner, offsetRing(poly, -thickness / 2 - 1), 1, 0);
    }
}

// The ends are flat at a and b. From (0,0) to (4,0) with thickness 2 the offset is (0,1), giving
// (0,1), (4,1), (4,-1), (0,-1).
std::vector<Point> segmentQuad(Point a, Point b, float thickness) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    float h = thickness / 2;
    // A single point becomes an upright square with sides of the given thickness, which also
    // avoids dividing by zero.
    if (len == 0) return {{a.x - h, a.y - h}, {a.x + h, a.y - h}, {a.x + h, a.y + h}, {a.x - h, a.y + h}};
    float nx = -dy / len * h, ny = dx / len * h;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

}  // namespace

// ---- shapes -----------------------------------------------------------------

int DrawRect(int x1, int y1, int x2, int y2, int colour, int fill) {
    // Logged before the renderer test, so a call is recorded even when it then returns -1.
    RecordDraw("DrawRect", {double(x1), double(y1), double(x2), double(y2), double(colour), double(fill)});
    if (!R()) return -1;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    ShapeBuilder s(colour);
    if (fill) {
        s.rect(x1, y1, x2, y2);
    } else {
        // The four strips never overlap, so a translucent colour is not blended twice at the
        // corners. For (0,0) to (4,3) the top is row 0, the bottom row 2, and the sides fill row 1
        // at columns 0 and 3.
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
        // The centre line is inset by half the thickness so that the solid stroke ends on the
        // given rectangle: from 0 to 10 with thickness 2 it runs from 1 to 9.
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
    // The added half moves the ends to pixel centres: a level line at y 3 with thickness 1 covers
    // 3 to 4.
    fillConvex(s, segmentQuad({x1 + 0.5f, y1 + 0.5f}, {x2 + 0.5f, y2 + 0.5f}, float(std::max(thickness, 1))), false);
    s.submit();
    return 0;
}

int DrawLineSegmentAA(float x1, float y1, float x2, float y2, int colour, float thickness) {
    RecordDraw("DrawLineSegmentAA", {x1, y1, x2, y2, double(colour), thickness});
    if (!R()) return -1;
    ShapeBuilder s(colour);
    // A negative thickness becomes 0, which leaves just the feather on each side of the line.
    fillConvex(s, segmentQuad({x1, y1}, {x2, y2}, std::max(thickness, 0.0f)), true);
    s.submit();
    return 0;
}

int DrawCircleSmooth(float x, float y, float radius, int segments, int colour, int fill, float thickness) {
    RecordDraw("DrawCircleSmooth", {x, y, radius, double(segments), double(colour), double(fill), thickness});
    if (!R() || radius <= 0) return -1;
    // Three corners are the fewest that enclose an area; the upper limit bounds the vertex count.
    segments = std::clamp(segments, 3, 1024);
    std::vector<Point> ring(segments);
    for (int i = 0; i < segments; ++i) {
        // The first point is not repeated at the end, since band and offsetRing wrap round by
        // themselves.
        double a = 2 * std::numbers::pi * i / segments;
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
    // The corners are joined in the order given, the fourth back to the first.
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
    // An outline straddles these edges, while DrawRectAA keeps its solid stroke inside the
    // rectangle.
    std::vector<Point> quad{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    ShapeBuilder s(colour);
    if (fill)
        fillConvex(s, quad, true);
    else
        strokeClosed(s, quad, thickness, true);
    s.submit();
    return 0;
}

}  // namespace platform
