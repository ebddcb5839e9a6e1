#pragma once
// Zorel::Sprite: a kit image handle shared by every copy, with the picture's
// size, and the engine's small drawing functions around it.
#include <memory>

#include "engine/string.h"
#include "platform/types.h"

namespace Zorel {

class Sprite {
public:
    Sprite() = default;
    // Loads a picture (pending while the kit loads asynchronously; its size
    // is then 0 x 0).
    explicit Sprite(const String& path);
    // A render target, always created synchronously; asynchronous loading is
    // on afterwards.
    Sprite(int w, int h, bool alpha);
    // A rectangle of src sharing its pixels.
    Sprite(Sprite src, int x, int y, int w, int h);
    // Wraps a handle made elsewhere (divided cells); the Sprite releases it.
    Sprite(int handleValue, int w, int h);

    Sprite(const Sprite&) = default;
    Sprite& operator=(const Sprite&) = default;  // shares first, then releases: self-safe
    virtual ~Sprite() = default;

    // The kit handle, or -1 for an empty Sprite.
    int getHandle() const { return handle ? *handle : -1; }
    bool empty() const { return !handle; }

    // Top-left at (x, y), scaled and turned about that corner. The flip flag
    // of the top-left forms is accepted but never mirrors.
    void draw(int x, int y, float scale, float angle, bool flip) const;
    void drawF(float x, float y, float scale, float angle, bool flip) const;
    void drawRect(int x, int y, int srcX, int srcY, int w, int h, float scale, float angle, bool flip) const;
    // Centred on (x, y); flip mirrors left-right.
    void drawRota(int x, int y, float scale, float angle, bool flip) const;
    void drawRotaF(float x, float y, float scale, float angle, bool flip) const;

    // The one place an image handle made by a Sprite is released.
    static void deleteHandle(int* handle);

    std::shared_ptr<int> handle;
    int width = 0;
    int height = 0;
};

// Cuts count cells of w x h from one picture, row by row (cell i at column
// i % nx, row i / nx); each cell gets its own handle.
void loadDivSprites(const String& path, int count, int nx, int ny, int w, int h, Sprite* out);
void loadDivSpritesInto(const String& path, int count, int nx, int ny, int w, int h, std::vector<Sprite>& out);

void setDrawTarget(Sprite target);
void setDrawArea(int x1, int y1, int x2, int y2);
// Mode 0 is the engine's normal drawing: premultiplied alpha (17) at 255.
void setDrawBlend(int mode, int param);

// A frame of w x h from nine pieces in row order (corners, edges, centre);
// the corner size is the width of piece 0.
void drawNineSlice(const Sprite pieces[9], int x, int y, int w, int h);

// Two textured triangles moved to (x, y, z); the world transform is the
// identity again afterwards.
void drawPolygonsAt(const platform::Vertex3D vertices[6], int handle, float x, float y, float z, bool transparent);
// The picture as a square of half-size s lying on the floor plane at (x, y, z).
void drawFloorQuad(int handle, float x, float y, float z, float s);
platform::Vec3 worldToScreen(float x, float y, float z);

int getWindowCenterX();
int getWindowCenterY();

}  // namespace Zorel
