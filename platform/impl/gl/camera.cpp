// The 3-D side: world matrices, textured triangles, billboards and the camera.
#include "platform/draw.h"

#include <cmath>
#include <vector>

#include "platform/impl/common/handles.h"
#include "platform/impl/gl/draw_log.h"
#include "platform/impl/gl/draw_support.h"
#include "platform/impl/gl/renderer.h"

namespace platform {
using namespace impl::gl;

namespace {

// Serves as the focal length in pixels: in WorldToScreen a point at exactly this depth is drawn at
// one pixel per unit.
const float cameraDistance = CameraDistance();
Camera defaultCamera() { return DefaultCamera(); }

// World point -> camera space (no world matrix).
Vec3 toCamera(const Camera& cam, float x, float y, float z) {
    // Moves the point relative to the camera, then undoes yaw, pitch and roll in that order;
    // another order gives a different view. With a yaw of 90 degrees, a point one unit along +x
    // from the camera gets x 0 and z 1, straight ahead.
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

// ---- 3-D --------------------------------------------------------------------

int SetCullMode(int) { return 0; }
int SetDepthTest(int) { return 0; }
int SetDepthWrite(int) { return 0; }
int SetModelDrawPasses(int) { return 0; }

// The offset goes in the fourth column, so the matrix is meant for column vectors. Whatever m held
// before is overwritten.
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
    // World triangles are batched untransformed, so those already queued must be drawn before
    // their matrix is replaced.
    R()->flush();
    R()->world = m;
    return 0;
}

// Expects three vertices per triangle in one run, with no sharing, so the array must hold
// triangles * 3 entries.
int DrawTexturedTriangles(const Vertex3D* vertices, int triangles, Handle image, int trans) {
    // Called ahead of the checks, so refused draws are reported too.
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
        // Texture coordinates are fractions of the view, turned into pixels of its store: with
        // left 64 and width 32, u 0.5 becomes 80.
        v.u = left + in.u * w;
        v.v = top + in.v * h;
        const unsigned a = in.argb >> 24;
        const unsigned rgb[3] = {(in.argb >> 16) & 255, (in.argb >> 8) & 255, in.argb & 255};
        // The vertex colour is multiplied by its own alpha before the draw colour is applied. For
        // 0x80FF0000 and a draw colour of 255s, red and alpha both come out as 128.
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
    // Avoids dividing by zero; the depth of 0 returned here is the same as for a point on the near
    // plane.
    if (c.z == 0) return {screenCentreX, screenCentreY, 0.0f};
    const float sx = screenCentreX + c.x * cameraDistance / c.z;
    // Camera y points up and screen y down, hence the minus.
    const float sy = screenCentreY - c.y * cameraDistance / c.z;
    // Linear in z: with the planes at 100 and 1100, z 600 gives 0.5. Points behind the camera
    // still get a screen position, so callers must look for a depth below 0.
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
    // Written as a negated comparison so that NaN is refused as well. The rule keeps the divisor
    // in WorldToScreen above zero.
    if (!R() || !(farZ > nearZ) || nearZ <= 0) return -1;
    R()->flush();
    R()->camera.nearZ = nearZ;
    R()->camera.farZ = farZ;
    return 0;
}

void ResetCamera() {
    if (!R()) return;
    R()->flush();
    // Replaces the clip planes as well as the pose.
    R()->camera = defaultCamera();
}

int DrawGraphBillboard(float x, float y, float z, float cx, float cy, float size, float angle, Handle image,
                       int trans) {
    RecordDraw("DrawGraphBillboard", {x, y, z, cx, cy, size, angle, double(trans)}, image);
    auto view = LookupReadyView(image);
    // The width is a divisor below, so an empty view is refused.
    if (!R() || !view || view->width() <= 0) return -1;
    // Only the anchor point is transformed; the corners are laid out around it in camera space, so
    // the picture faces the camera whatever its angles.
    Vec3 centre = toCamera(R()->camera, x, y, z);
    const float w = size, h = size * float(view->height()) / float(view->width());
    // Camera space has y up; a positive angle still turns clockwise on screen.
    const float c = std::cos(-angle), s = std::sin(-angle);
    // cx and cy are fractions of the picture, with cy 0 at its top edge. Size 2 with a 64 by 32
    // image gives a height of 1, and a pivot of 0.5, 0.5 puts the corners at x -1 and 1, y 0.5 and
    // -0.5.
    const float local[4][2] = {
        {-cx * w, cy * h}, {(1 - cx) * w, cy * h}, {(1 - cx) * w, (cy - 1) * h}, {-cx * w, (cy - 1) * h}};
    Point corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = {centre.x + local[i][0] * c - local[i][1] * s, centre.y + local[i][0] * s + local[i][1] * c};
    BatchKey key = R()->imageKey(*view->store);
    // The corners are already in camera space, so the world matrix must not be applied to them.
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
