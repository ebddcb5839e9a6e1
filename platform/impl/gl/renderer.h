#pragma once
// The one batcher every 2-D and 3-D draw goes through, with the draw state
// it applies. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "platform/window.h"
#include "platform/impl/gl/gl_api.h"
#include "platform/impl/gl/store.h"

namespace platform::impl::gl {

struct Vertex {
    float x, y, z;
    float u, v;          // texels of the store
    uint8_t r, g, b, a;  // premultiplied modulation
    float rect[4];       // source rectangle in texels: x0, y0, x1, y1
    float opaque;        // 1: take the texel's alpha as 1
    float maskU, maskV;
};

enum class Transform { Screen, World, Camera };

// Everything that forces a flush when it changes between two draws.
struct BatchKey {
    GLuint texture = 0;
    int textureWidth = 1, textureHeight = 1;
    int blend = 17;
    bool linear = true;
    Transform transform = Transform::Screen;
    GLuint mask = 0;
    float maskBorder = 0, maskRange = 1;
    bool opaqueTexels = false;  // the texture's every texel is opaque
    bool opaqueOutput = false;  // every pixel drawn has alpha 1 (drawn without blending)
    bool operator==(const BatchKey&) const = default;
};

struct Camera {
    Vec3 position;
    Vec3 angles;
    float nearZ = 10.0f, farZ = 10000.0f;
};

// The full-screen passes of the filters, drawn by the renderer's programs.
enum class Pass { Draw, Gauss, Downscale, Resample, Hsb, Mono };

class Renderer {
public:
    bool start();
    void stop();

    // Draw state
    Handle targetHandle = kBackBuffer;
    std::shared_ptr<Store> target;  // never null while running
    std::shared_ptr<Store> backBuffer;
    int blend = 17, param = 255;
    int reportedBlend = 17;  // the mode last set, even an unknown one
    int tint[3] = {255, 255, 255};
    Rect clip;  // always inside the target
    bool linear = true;
    Camera camera;
    Mat4 world;

    void selectTarget(Handle handle, std::shared_ptr<Store> store);
    void setClip(Rect area);
    void clearTarget();

    // Vertex colours of the current state: images take tint and opacity,
    // shapes the packed colour and opacity.
    void imageColour(uint8_t out[4]) const;
    void shapeColour(int packed, float alpha, uint8_t out[4]) const;

    // Appends vertices drawn with key; flushes when the key changes.
    // flush() draws what waits: a clear, then the pending batch. Whoever
    // touches a target's GL objects outside the renderer flushes first.
    // Image draws whose texels land one to one on pixel centres pass their
    // quad's corners first (see OneToOne).
    void emit(BatchKey key, const Vertex* vertices, size_t count);
    BatchKey imageKey(Store& store) const;  // gives a loaded picture its texture
    BatchKey shapeKey() const;
    void flush();

    // A filter or present pass: draws a quad from src texels into the
    // given framebuffer rectangle with one of the pass programs.
    struct PassParams {
        Pass pass = Pass::Draw;
        GLuint sourceTexture = 0;
        int sourceWidth = 1, sourceHeight = 1;
        float srcRect[4] = {0, 0, 1, 1};  // texels x0, y0, x1, y1
        GLuint framebuffer = 0;
        int targetWidth = 1, targetHeight = 1;  // framebuffer size
        float dstRect[4] = {0, 0, 1, 1};        // pixels x0, y0, x1, y1
        bool flipY = false;                     // window framebuffer
        bool linear = false;
        float params[4] = {0, 0, 0, 0};
        std::vector<float> weights;  // Gauss kernel, centre first
    };
    void runPass(const PassParams& p);

    // A scratch texture of at least this size, reused between passes.
    GLuint scratchTexture(int slot, int width, int height);
    GLuint scratchFramebuffer(int slot);

    GLuint whiteTexture() const { return white_; }

    // Test hooks: draw every batch and pass with the general program and
    // as asked (no shortcut), and count the batches and passes drawn by each
    // program and the draws that took a shortcut.
    bool forceGeneral = false;
    struct ProgramUse {
        int plain = 0, general = 0;
        int dropped = 0, clears = 0, unblended = 0, copies = 0, nearest = 0, coveredClears = 0;
    };
    ProgramUse programUse;

private:
    struct Program {
        GLuint id = 0;
        GLint transform = -1, texture = -1, mask = -1, textureSize = -1, multiply = -1, useMask = -1, maskEdge = -1,
              params = -1, weights = -1;
    };
    bool buildPrograms();
    // The program of a filter pass (or either draw program), linked on its
    // first use; null when it cannot be built.
    const Program* passProgram(int index);
    // The program that draws the pending batch: the plain one when no
    // vertex needs the rectangle clamp or the opaque flag and the batch has
    // no mask and no multiply blend.
    const Program& batchProgram();
    bool wholeTextureDraw(const Vertex& v, int width, int height) const;
    static bool isScreenRectangle(const BatchKey& key, const Vertex* vertices, size_t count);
    bool coversTarget(const BatchKey& key, const Vertex* vertices, size_t count) const;
    bool fillsTargetOpaque(const BatchKey& key, const Vertex* vertices, size_t count) const;
    void noteTargetAlpha(const BatchKey& key, const Vertex* vertices, size_t count);
    bool copiesTexels(const BatchKey& key, const Vertex* vertices, size_t count) const;
    void copyTexels(const BatchKey& key, const Vertex& corner, const Vertex& opposite);
    bool opaqueSource(const BatchKey& key, const Vertex* vertices, size_t count) const;
    void clearClipTo(const Vertex& colour);
    void pendClear(float r, float g, float b, float a);
    void realiseClear();
    bool wholeClip() const;
    void submitBatch();
    void applyBlend(int mode);
    void transformFor(Transform t, int width, int height, float out[16]) const;
    void bindGeometry(const Vertex* vertices, size_t count);

    std::vector<Vertex> vertices_;
    BatchKey key_;
    // A clear of the whole current target not yet made (see pendClear).
    struct PendingClear {
        bool on = false;
        float colour[4] = {0, 0, 0, 0};
    };
    PendingClear pendingClear_;
    bool batchPlain_ = true;  // every vertex of the pending batch allows the plain program
    // One program per Pass (the blur's slot stays empty: its programs are
    // the ones per tap count below), then the plain draw program and its
    // form for shapes. The two draw programs are built at start, the rest on
    // first use.
    static constexpr int plainProgram = 6, solidProgram = 7;
    // The blur programs follow, one per tap count from 1 to maxGaussTaps.
    static constexpr int gaussProgram = 8, maxGaussTaps = 64;
    static constexpr int programCount = gaussProgram + maxGaussTaps;
    Program programs_[programCount];
    bool programFailed_[programCount] = {};
    GLuint vao_ = 0, vbo_ = 0, white_ = 0;
    GLuint copySource_ = 0;  // reads the source texture of a copy
    GLuint samplers_[2] = {0, 0};
    struct Scratch {
        GLuint texture = 0, framebuffer = 0;
        int width = 0, height = 0;
    };
    Scratch scratch_[3];
};

// The running renderer, or null before init and after shutdown.
Renderer* CurrentRenderer();
void SetCurrentRenderer(Renderer* renderer);

// The logical screen in floats, for the camera maths, and its centre, where
// the default camera looks.
constexpr float screenWidth = float(kScreenWidth);
constexpr float screenHeight = float(kScreenHeight);
constexpr float screenCentreX = screenWidth / 2;
constexpr float screenCentreY = screenHeight / 2;
// Half the default camera's vertical field of view, in degrees.
constexpr float cameraHalfFieldOfView = 30.0f;

// The default camera: at (640, 360, -D) looking along +z, D = 360 / tan 30deg,
// so the plane z = 0 maps 1:1 onto the 1280x720 screen.
float CameraDistance();
Camera DefaultCamera();

// Camera maths shared by the draws and WorldToScreen.
struct Projection {
    float m[16];  // column-major clip transform
};
void CameraMatrix(const Camera& camera, const Mat4* world, int targetWidth, int targetHeight, float out[16]);

}  // namespace platform::impl::gl
