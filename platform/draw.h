#pragma once
// Drawing: colours, draw state, shapes, image draws, masked draws, the
// 3-D path and the debug text overlay. Every draw goes into the current
// draw target (the 1280x720 back buffer unless another is selected).
//
// Pixels are premultiplied. Blend modes: 17 premultiplied alpha, 18
// premultiplied additive, 11 multiply, 0 no blending; the parameter 0..255
// is the opacity (clamped). The draw tint multiplies every image draw.
#include "platform/types.h"

namespace platform {

// Colours
int GetColor(int r, int g, int b);  // (r << 16) | (g << 8) | b; works before init
FloatColor MakeFloatColor(float r, float g, float b, float a);

// Draw state
struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
int SelectDrawTarget(Handle target);                // kBackBuffer or a render target; resets the clip
int ClearDrawTarget(const Rect* unused = nullptr);  // the whole target, ignoring the clip
int SetClipRect(Rect area);
int SetBlendMode(int mode, int param);
int GetBlendMode(int* mode, int* param);
int SetDrawTint(int r, int g, int b);
int GetDrawTint(int* r, int* g, int* b);
int SetSamplingFilter(int linear);  // 0 nearest, 1 bilinear

// Shapes (the blend applies; the tint does not)
int DrawRect(int x1, int y1, int x2, int y2, int colour, int fill);
int DrawRectAA(float x1, float y1, float x2, float y2, int colour, int fill, float thickness = 1.0f);
int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness = 1);
int DrawLineSegmentAA(float x1, float y1, float x2, float y2, int colour, float thickness = 1.0f);
int DrawCircleSmooth(float x, float y, float radius, int segments, int colour, int fill, float thickness = 1.0f);
int DrawQuadShape(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour, int fill);
int DrawQuadShapeAA(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int colour,
                    int fill, float thickness = 1.0f);

// Image draws. trans = 0 draws the picture opaque. Angles are radians,
// positive turning clockwise on screen.
int DrawGraphAt(int x, int y, Handle image, int trans);
int DrawGraphRotated(int x, int y, double scale, double angle, Handle image, int trans, int flipX = 0, int flipY = 0);
int DrawGraphRotatedF(float x, float y, double scale, double angle, Handle image, int trans, int flipX = 0,
                      int flipY = 0);
int DrawGraphRotatedPivot(int x, int y, int cx, int cy, double scale, double angle, Handle image, int trans,
                          int flipX = 0, int flipY = 0);
int DrawGraphRotatedPivotF(float x, float y, float cx, float cy, double scale, double angle, Handle image, int trans,
                           int flipX = 0, int flipY = 0);
int DrawSubGraphRotatedPivot(int x, int y, int srcX, int srcY, int w, int h, int cx, int cy, double scale, double angle,
                             Handle image, int trans, int flipX = 0, int flipY = 0);
int DrawSubGraphRotated(int x, int y, int srcX, int srcY, int w, int h, double scale, double angle, Handle image,
                        int trans, int flipX = 0, int flipY = 0);
int DrawGraphStretchedF(float x1, float y1, float x2, float y2, Handle image, int trans);
// Corners in the order top-left, top-right, bottom-right, bottom-left.
int DrawGraphQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Handle image, int trans);

// The image at (x, y), shown where the mask is above the border: border 0
// shows the whole picture, 256 hides it; range widens the soft edge.
int DrawGraphWithBlendMask(int x, int y, Handle image, int trans, Handle mask, int border, int range = 255);

// 3-D. World y points up. Matrices transform column vectors: m[row][col],
// translation in m[0][3], m[1][3], m[2][3].
int SetCullMode(int mode);
int SetDepthTest(int on);
int SetDepthWrite(int on);
int SetModelDrawPasses(int passes);
void MakeTranslationMatrix(Mat4* m, float x, float y, float z);
void IdentityMatrix(Mat4* m);
int SetWorldMatrix(const Mat4& m);
int DrawTexturedTriangles(const Vertex3D* vertices, int triangles, Handle image, int trans);
Vec3 WorldToScreen(float x, float y, float z);
int SetCameraPose(Vec3 position, Vec3 angles);  // pitch, yaw, roll in radians
int SetCameraClip(float nearZ, float farZ);
void ResetCamera();  // back to the default camera
int DrawGraphBillboard(float x, float y, float z, float cx, float cy, float size, float angle, Handle image, int trans);

// Developer text over the back buffer, drawn at every present until cleared.
void DebugPrintClear();
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
