#include "platform/impl/gl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>
#include <string>

#include "platform/impl/gl/draw_profile.h"
#include "platform/impl/gl/shaders.h"

namespace platform::impl::gl {
namespace {

Renderer* current = nullptr;

GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = api.CreateShader(type);
    const char* text = source.c_str();
    api.ShaderSource(shader, 1, &text, nullptr);
    api.CompileShader(shader);
    GLint ok = 0;
    api.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        api.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader compile failed: %s\n", log);
        api.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const char* fragmentBody) {
    GLuint vs = compile(GL_VERTEX_SHADER, shaders::vertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(shaders::fragmentHead) + fragmentBody);
    if (!vs || !fs) return 0;
    GLuint program = api.CreateProgram();
    api.AttachShader(program, vs);
    api.AttachShader(program, fs);
    api.LinkProgram(program);
    api.DeleteShader(vs);
    api.DeleteShader(fs);
    GLint ok = 0;
    api.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        api.GetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader link failed: %s\n", log);
        api.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Pixel rectangle -> NDC of a framebuffer of the given size, row 0 at the
// bottom of GL's space (= top of the picture), so no flip anywhere but the
// window.
void screenTransform(int width, int height, bool flipY, float out[16]) {
    std::fill(out, out + 16, 0.0f);
    out[0] = 2.0f / float(width);
    out[5] = (flipY ? -2.0f : 2.0f) / float(height);
    out[12] = -1.0f;
    out[13] = flipY ? 1.0f : -1.0f;
    out[15] = 1.0f;
}

void multiply(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::copy(r, r + 16, out);
}

}  // namespace

Renderer* CurrentRenderer() { return current; }

float CameraDistance() { return screenCentreY / std::tan(cameraHalfFieldOfView * std::numbers::pi_v<float> / 180.0f); }

Camera DefaultCamera() {
    Camera c;
    c.position = {screenCentreX, screenCentreY, -CameraDistance()};
    return c;
}
void SetCurrentRenderer(Renderer* renderer) { current = renderer; }

// Camera: world y points up, the camera looks along +z. A camera-space
// point maps to the 1280x720 screen at (640 + x*D/z, 360 - y*D/z) with
// D = 360 / tan 30deg, then to the target's pixels like any 2-D draw.
void CameraMatrix(const Camera& camera, const Mat4* world, int targetWidth, int targetHeight, float out[16]) {
    const float d = CameraDistance();
    const float n = camera.nearZ, f = camera.farZ;
    float projection[16] = {};
    projection[0] = 2.0f * d / float(targetWidth);
    projection[8] = screenWidth / float(targetWidth) - 1.0f;
    projection[5] = -2.0f * d / float(targetHeight);
    projection[9] = screenHeight / float(targetHeight) - 1.0f;
    projection[10] = (f + n) / (f - n);
    projection[14] = -2.0f * f * n / (f - n);
    projection[11] = 1.0f;

    // View: inverse of the camera's rotation (roll, then pitch, then yaw)
    // after moving the camera to the origin.
    const float cp = std::cos(camera.angles.x), sp = std::sin(camera.angles.x);
    const float cy = std::cos(camera.angles.y), sy = std::sin(camera.angles.y);
    const float cr = std::cos(camera.angles.z), sr = std::sin(camera.angles.z);
    float ry[16] = {cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1};  // yaw^-1
    float rx[16] = {1, 0, 0, 0, 0, cp, -sp, 0, 0, sp, cp, 0, 0, 0, 0, 1};  // pitch^-1
    float rz[16] = {cr, -sr, 0, 0, sr, cr, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // roll^-1
    float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -camera.position.x, -camera.position.y, -camera.position.z,
                      1};
    float view[16];
    multiply(rz, rx, view);
    multiply(view, ry, view);
    multiply(view, move, view);
    multiply(projection, view, out);
    if (world) {
        float w[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) w[c * 4 + r] = world->m[r][c];
        multiply(out, w, out);
    }
}

bool Renderer::start() {
    if (!buildPrograms()) return false;
    api.GenVertexArrays(1, &vao_);
    api.GenBuffers(1, &vbo_);
    api.BindVertexArray(vao_);
    api.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    api.EnableVertexAttribArray(0);
    api.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, x));
    api.EnableVertexAttribArray(1);
    api.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, u));
    api.EnableVertexAttribArray(2);
    api.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(Vertex, r));
    api.EnableVertexAttribArray(3);
    api.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, rect));
    api.EnableVertexAttribArray(4);
    api.VertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, opaque));

    api.GenSamplers(2, samplers_);
    for (int i = 0; i < 2; ++i) {
        GLint filter = i ? GL_LINEAR : GL_NEAREST;
        api.SamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, filter);
        api.SamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, filter);
        api.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.SamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const unsigned char whitePixel[4] = {255, 255, 255, 255};
    api.GenTextures(1, &white_);
    api.BindTexture(GL_TEXTURE_2D, white_);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api.PixelStorei(GL_PACK_ALIGNMENT, 1);

    backBuffer = CreateTargetStore(kScreenWidth, kScreenHeight, false);
    if (!backBuffer || !EnsureFramebuffer(*backBuffer)) return false;
    selectTarget(kBackBuffer, backBuffer);
    camera = DefaultCamera();
    for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
    return true;
}

void Renderer::stop() {
    vertices_.clear();
    target.reset();
    backBuffer.reset();
    for (Program& p : programs_) {
        if (p.id) api.DeleteProgram(p.id);
        p = Program{};
    }
    std::fill(std::begin(programFailed_), std::end(programFailed_), false);
    for (Scratch& s : scratch_) {
        if (s.framebuffer) api.DeleteFramebuffers(1, &s.framebuffer);
        if (s.texture) api.DeleteTextures(1, &s.texture);
        s = Scratch{};
    }
    if (copySource_) api.DeleteFramebuffers(1, &copySource_);
    copySource_ = 0;
    api.DeleteSamplers(2, samplers_);
    api.DeleteTextures(1, &white_);
    api.DeleteBuffers(1, &vbo_);
    api.DeleteVertexArrays(1, &vao_);
}

bool Renderer::buildPrograms() { return passProgram(int(Pass::Draw)) && passProgram(plainProgram); }

const Renderer::Program* Renderer::passProgram(int index) {
    static const char* const bodies[gaussProgram] = {
        shaders::drawFragment, nullptr,       shaders::downscale,         shaders::resample,
        shaders::hsb,          shaders::mono, shaders::plainDrawFragment, shaders::solidFragment};
    Program& p = programs_[index];
    if (p.id) return &p;
    if (programFailed_[index]) return nullptr;
    if (index >= gaussProgram)
        p.id =
            link(("const int tapCount = " + std::to_string(index - gaussProgram + 1) + ";\n" + shaders::gauss).c_str());
    else if (bodies[index])
        p.id = link(bodies[index]);
    if (!p.id) {
        programFailed_[index] = true;
        return nullptr;
    }
    p.transform = api.GetUniformLocation(p.id, "uTransform");
    p.texture = api.GetUniformLocation(p.id, "uTexture");
    p.mask = api.GetUniformLocation(p.id, "uMask");
    p.textureSize = api.GetUniformLocation(p.id, "uTextureSize");
    p.multiply = api.GetUniformLocation(p.id, "uMultiply");
    p.useMask = api.GetUniformLocation(p.id, "uUseMask");
    p.maskEdge = api.GetUniformLocation(p.id, "uMaskEdge");
    p.params = api.GetUniformLocation(p.id, "uParams");
    p.weights = api.GetUniformLocation(p.id, "uWeights");
    api.UseProgram(p.id);
    api.Uniform1i(p.texture, 0);
    if (p.mask >= 0) api.Uniform1i(p.mask, 1);
    return &p;
}

void Renderer::selectTarget(Handle handle, std::shared_ptr<Store> store) {
    // A clear waiting on the target selected again may wait on.
    if (store == target)
        submitBatch();
    else
        flush();
    targetHandle = handle;
    target = std::move(store);
    EnsureFramebuffer(*target);
    clip = {0, 0, target->width, target->height};
}

void Renderer::setClip(Rect area) {
    Rect c{std::max(0, std::min(area.x1, area.x2)), std::max(0, std::min(area.y1, area.y2)),
           std::min(target->width, std::max(area.x1, area.x2)), std::min(target->height, std::max(area.y1, area.y2))};
    if (c.x2 < c.x1) c.x2 = c.x1;
    if (c.y2 < c.y1) c.y2 = c.y1;
    if (c.x1 == clip.x1 && c.y1 == clip.y1 && c.x2 == clip.x2 && c.y2 == clip.y2) return;
    submitBatch();  // a clear of the whole target may wait on
    clip = c;
}

void Renderer::clearTarget() {
    pendClear(0, 0, 0, target->alpha ? 0.0f : 1.0f);
    target->opaqueTexels = !target->alpha;
}

// A clear of the whole target waits until something else touches the
// target: a later clear replaces it, and an opaque draw over the whole
// target overwrites every pixel it would write.
void Renderer::pendClear(float r, float g, float b, float a) {
    submitBatch();
    pendingClear_ = {true, {r, g, b, a}};
}

void Renderer::realiseClear() {
    if (!pendingClear_.on) return;
    pendingClear_.on = false;
    DrawProfileScope profile;
    profile.beginTarget(*this, "clear", double(target->width) * target->height);
    api.BindFramebuffer(GL_FRAMEBUFFER, EnsureFramebuffer(*target));
    api.Disable(GL_SCISSOR_TEST);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float* c = pendingClear_.colour;
    api.ClearColor(c[0], c[1], c[2], c[3]);
    api.Clear(GL_COLOR_BUFFER_BIT);
}

bool Renderer::wholeClip() const {
    return clip.x1 == 0 && clip.y1 == 0 && clip.x2 == target->width && clip.y2 == target->height;
}

void Renderer::imageColour(uint8_t out[4]) const {
    const int p = std::clamp(param, 0, 255);
    for (int i = 0; i < 3; ++i) out[i] = uint8_t((std::clamp(tint[i], 0, 255) * p + 127) / 255);
    out[3] = uint8_t(p);
}

void Renderer::shapeColour(int packed, float alpha, uint8_t out[4]) const {
    const float p = float(std::clamp(param, 0, 255)) / 255.0f * alpha;
    const int channel[3] = {(packed >> 16) & 255, (packed >> 8) & 255, packed & 255};
    for (int i = 0; i < 3; ++i) out[i] = uint8_t(std::lround(channel[i] * p));
    out[3] = uint8_t(std::lround(255.0f * p));
}

BatchKey Renderer::imageKey(Store& store) const {
    BatchKey key;
    key.texture = EnsureTexture(store);
    key.textureWidth = store.width;
    key.textureHeight = store.height;
    key.opaqueTexels = store.opaqueTexels;
    key.blend = blend;
    key.linear = linear;
    return key;
}

BatchKey Renderer::shapeKey() const {
    BatchKey key;
    key.texture = white_;
    key.blend = blend;
    key.linear = false;
    return key;
}

void Renderer::emit(BatchKey key, const Vertex* vertices, size_t count) {
    if (count == 0) return;
    // Every blend but none leaves the target as it was where the source is
    // zero, whatever the texel: nothing to draw.
    if (!forceGeneral && key.blend != 0 &&
        std::all_of(vertices, vertices + count, [](const Vertex& v) { return (v.r | v.g | v.b | v.a) == 0; })) {
        programUse.dropped++;
        return;
    }
    // One opaque colour over the whole target writes what a clear writes,
    // without shading a pixel.
    if (!forceGeneral && fillsTargetOpaque(key, vertices, count)) {
        programUse.clears++;
        clearClipTo(vertices[0]);
        return;
    }
    // An opaque source under the normal blend writes itself as it is: drawn
    // without blending, the target is never read.
    if (!forceGeneral && key.blend == 17 && opaqueSource(key, vertices, count)) {
        programUse.unblended++;
        key.blend = 0;
        key.opaqueOutput = true;
    }
    noteTargetAlpha(key, vertices, count);
    if (pendingClear_.on) {
        // An opaque draw over the whole target, unclipped, writes every
        // channel of every pixel (unless it reads the target itself).
        if (!forceGeneral && key.opaqueOutput && key.texture != target->texture && wholeClip() &&
            coversTarget(key, vertices, count)) {
            programUse.coveredClears++;
            pendingClear_.on = false;
        } else {
            realiseClear();
        }
    }
    // An opaque, untinted picture placed one texel to one pixel is copied:
    // the same texels, without a fragment shaded.
    if (!forceGeneral && copiesTexels(key, vertices, count)) {
        programUse.copies++;
        copyTexels(key, vertices[0], vertices[2]);
        return;
    }
    if (!(key == key_)) {
        flush();
        key_ = key;
    }
    // Drawing a target into itself: sample a copy taken before the draw.
    const bool feedback = key.texture == target->texture;
    if (feedback) {
        flush();
        GLuint copy = scratchTexture(0, target->width, target->height);
        DrawProfileScope profile;
        profile.beginTarget(*this, "copy before drawing into itself", double(target->width) * target->height);
        api.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        api.BindTexture(GL_TEXTURE_2D, copy);
        api.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target->width, target->height);
        key_.texture = copy;
        key_.textureWidth = scratch_[0].width;
        key_.textureHeight = scratch_[0].height;
    }
    for (size_t i = 0; i < count && batchPlain_; ++i)
        batchPlain_ = wholeTextureDraw(vertices[i], key.textureWidth, key.textureHeight);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    if (feedback) flush();
}

// Two flat triangles of an unturned rectangle drawn in screen space (the
// way a filled rectangle or an unturned picture is built: a, b, c then a,
// c, d, with a and c opposite corners).
bool Renderer::isScreenRectangle(const BatchKey& key, const Vertex* v, size_t count) {
    if (count != 6 || key.transform != Transform::Screen) return false;
    for (size_t i = 0; i < count; ++i)
        if (v[i].z != 0.0f) return false;
    const auto same = [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; };
    if (!same(v[0], v[3]) || !same(v[2], v[4])) return false;
    // b and d are the other two corners, one on each side of the diagonal.
    const bool bRight = v[1].x == v[2].x && v[1].y == v[0].y, bLeft = v[1].x == v[0].x && v[1].y == v[2].y;
    const bool dRight = v[5].x == v[2].x && v[5].y == v[0].y, dLeft = v[5].x == v[0].x && v[5].y == v[2].y;
    return (bRight && dLeft) || (bLeft && dRight);
}

// Such a rectangle over the whole target.
bool Renderer::coversTarget(const BatchKey& key, const Vertex* v, size_t count) const {
    if (!isScreenRectangle(key, v, count)) return false;
    const float x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
    const float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
    return x0 <= 0.0f && y0 <= 0.0f && x1 >= float(target->width) && y1 >= float(target->height);
}

// One opaque colour from the white texture, drawn with the normal blend or
// none, over the whole target.
bool Renderer::fillsTargetOpaque(const BatchKey& key, const Vertex* v, size_t count) const {
    if (key.texture != white_ || key.mask || (key.blend != 17 && key.blend != 0)) return false;
    for (size_t i = 0; i < count; ++i)
        if (v[i].a != 255 || v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b) return false;
    return coversTarget(key, v, count);
}

// Keeps the target's opaque-texels flag, which lets a later draw of the
// target go unblended. An alpha of 1 stays 1 under the normal, additive
// and multiply blends (their alpha is a + 1 - a, or the target's own), and
// in a target without alpha, whose alpha only opaque draws write; a draw
// that writes its own alpha into a target with alpha may lower it; an
// opaque draw over the whole target, unclipped, makes every texel opaque.
void Renderer::noteTargetAlpha(const BatchKey& key, const Vertex* v, size_t count) {
    const bool writesAlpha = key.blend == 0 || key.opaqueOutput;
    if (!writesAlpha) return;
    if (opaqueSource(key, v, count)) {
        if (wholeClip() && coversTarget(key, v, count)) target->opaqueTexels = true;
    } else if (target->alpha) {
        target->opaqueTexels = false;
    }
}

// Every pixel of the draw comes out with alpha 1: full vertex alpha over
// opaque texels (or texels whose alpha the draw ignores), and no mask.
bool Renderer::opaqueSource(const BatchKey& key, const Vertex* v, size_t count) const {
    if (key.mask) return false;
    const bool texels = key.texture == white_ || key.opaqueTexels;
    for (size_t i = 0; i < count; ++i)
        if (v[i].a != 255 || (!texels && v[i].opaque == 0.0f)) return false;
    return true;
}

void Renderer::clearClipTo(const Vertex& colour) {
    const float r = float(colour.r) / 255.0f, g = float(colour.g) / 255.0f, b = float(colour.b) / 255.0f;
    if (wholeClip()) {
        pendClear(r, g, b, 1.0f);
        target->opaqueTexels = true;
        return;
    }
    flush();
    DrawProfileScope profile;
    profile.beginTarget(*this, "fill as a clear", double(clip.x2 - clip.x1) * (clip.y2 - clip.y1));
    api.BindFramebuffer(GL_FRAMEBUFFER, EnsureFramebuffer(*target));
    api.Enable(GL_SCISSOR_TEST);
    api.Scissor(clip.x1, clip.y1, clip.x2 - clip.x1, clip.y2 - clip.y1);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.ClearColor(r, g, b, 1.0f);
    api.Clear(GL_COLOR_BUFFER_BIT);
}

// Two triangles of an unturned rectangle whose corners and texels are whole
// numbers, one texel to one pixel, unmirrored, from an opaque texture,
// drawn unblended with a white opaque colour and no mask: each pixel gets
// its texel as it is. Linear sampling at texel centres gives the texel
// itself, and the source rectangle's clamp, inset by half a texel, never
// moves a centre inside it.
bool Renderer::copiesTexels(const BatchKey& key, const Vertex* v, size_t count) const {
    if (!key.opaqueOutput || !key.opaqueTexels || key.mask || key.texture == target->texture ||
        !isScreenRectangle(key, v, count))
        return false;
    for (size_t i = 0; i < count; ++i)
        if ((v[i].r & v[i].g & v[i].b & v[i].a) != 255) return false;
    const Vertex &a = v[0], &c = v[2];
    // Every corner's texel moves with it: same offset at a, b, c and d.
    const float dx = a.u - a.x, dy = a.v - a.y;
    for (size_t i = 0; i < count; ++i)
        if (v[i].u - v[i].x != dx || v[i].v - v[i].y != dy) return false;
    const auto whole = [](float f) { return f == std::floor(f) && std::fabs(f) < 1e6f; };
    if (!whole(a.x) || !whole(a.y) || !whole(c.x) || !whole(c.y) || !whole(dx) || !whole(dy)) return false;
    // The texels lie inside the source rectangle and the texture.
    const float u0 = std::min(a.u, c.u), u1 = std::max(a.u, c.u), v0 = std::min(a.v, c.v), v1 = std::max(a.v, c.v);
    return u0 >= a.rect[0] && v0 >= a.rect[1] && u1 <= a.rect[2] && v1 <= a.rect[3] && u0 >= 0.0f && v0 >= 0.0f &&
           u1 <= float(key.textureWidth) && v1 <= float(key.textureHeight);
}

void Renderer::copyTexels(const BatchKey& key, const Vertex& corner, const Vertex& opposite) {
    int x0 = int(std::min(corner.x, opposite.x)), x1 = int(std::max(corner.x, opposite.x));
    int y0 = int(std::min(corner.y, opposite.y)), y1 = int(std::max(corner.y, opposite.y));
    const int dx = int(corner.u - corner.x), dy = int(corner.v - corner.y);
    x0 = std::max(x0, clip.x1);
    y0 = std::max(y0, clip.y1);
    x1 = std::min(x1, clip.x2);
    y1 = std::min(y1, clip.y2);
    if (x1 <= x0 || y1 <= y0) return;
    flush();
    DrawProfileScope profile;
    profile.beginTarget(*this, "copy", double(x1 - x0) * (y1 - y0));
    // The source texture read through a framebuffer of its own.
    if (!copySource_) api.GenFramebuffers(1, &copySource_);
    api.BindFramebuffer(GL_FRAMEBUFFER, copySource_);
    api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, key.texture, 0);
    api.ActiveTexture(GL_TEXTURE0);
    api.BindTexture(GL_TEXTURE_2D, EnsureTexture(*target));
    api.CopyTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x0 + dx, y0 + dy, x1 - x0, y1 - y0);
    // Let go of the texture, so that deleting it never leaves it attached.
    api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

// A vertex that samples its whole texture and keeps the texel's alpha: the
// clamp into its rectangle inset by half a texel then only ever moves a
// lookup to where clamp to edge puts it anyway.
bool Renderer::wholeTextureDraw(const Vertex& v, int width, int height) const {
    return v.opaque == 0.0f && v.rect[0] == 0.0f && v.rect[1] == 0.0f && v.rect[2] == float(width) &&
           v.rect[3] == float(height);
}

const Renderer::Program& Renderer::batchProgram() {
    const bool plain = batchPlain_ && !forceGeneral && !key_.mask && key_.blend != 11;
    (plain ? programUse.plain : programUse.general)++;
    if (!plain) return programs_[0];
    // Shapes need no texel fetched; a program that fails to build leaves
    // them to the plain one.
    const Program* solid = key_.texture == white_ ? passProgram(solidProgram) : nullptr;
    return solid ? *solid : programs_[plainProgram];
}

void Renderer::applyBlend(int mode) {
    if (mode == 0) {
        api.Disable(GL_BLEND);
        return;
    }
    api.Enable(GL_BLEND);
    api.BlendEquation(GL_FUNC_ADD);
    switch (mode) {
    case 18:
        api.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case 11:
        api.BlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
        break;
    default:
        api.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void Renderer::transformFor(Transform t, int width, int height, float out[16]) const {
    switch (t) {
    case Transform::Screen:
        screenTransform(width, height, false, out);
        break;
    case Transform::World:
        CameraMatrix(camera, &world, width, height, out);
        break;
    case Transform::Camera: {
        Camera straight = camera;
        straight.position = Vec3{};
        straight.angles = Vec3{};
        CameraMatrix(straight, nullptr, width, height, out);
        break;
    }
    }
}

void Renderer::bindGeometry(const Vertex* vertices, size_t count) {
    api.BindVertexArray(vao_);
    api.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    api.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    api.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Vertex)), vertices);
}

void Renderer::flush() {
    realiseClear();
    submitBatch();
}

void Renderer::submitBatch() {
    if (vertices_.empty()) return;
    const Program& p = batchProgram();
    DrawProfileScope profile;
    profile.beginBatch(*this, key_, &p != &programs_[0], vertices_);
    api.BindFramebuffer(GL_FRAMEBUFFER, EnsureFramebuffer(*target));
    api.Viewport(0, 0, target->width, target->height);
    api.Enable(GL_SCISSOR_TEST);
    api.Scissor(clip.x1, clip.y1, clip.x2 - clip.x1, clip.y2 - clip.y1);
    // An opaque target's alpha stays 1; an opaque draw writes that 1 again,
    // and a draw that writes every channel lets the rasteriser drop what it
    // covers.
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, target->alpha || key_.opaqueOutput ? GL_TRUE : GL_FALSE);
    applyBlend(key_.blend);
    api.UseProgram(p.id);
    float transform[16];
    transformFor(key_.transform, target->width, target->height, transform);
    api.UniformMatrix4fv(p.transform, 1, GL_FALSE, transform);
    api.Uniform2f(p.textureSize, float(key_.textureWidth), float(key_.textureHeight));
    if (p.multiply >= 0) api.Uniform1i(p.multiply, key_.blend == 11 ? 1 : 0);
    if (p.useMask >= 0) api.Uniform1i(p.useMask, key_.mask ? 1 : 0);
    if (p.maskEdge >= 0) api.Uniform2f(p.maskEdge, key_.maskBorder, key_.maskRange);
    api.ActiveTexture(GL_TEXTURE1);
    api.BindTexture(GL_TEXTURE_2D, key_.mask);
    api.BindSampler(1, samplers_[1]);
    api.ActiveTexture(GL_TEXTURE0);
    api.BindTexture(GL_TEXTURE_2D, key_.texture);
    api.BindSampler(0, samplers_[key_.linear ? 1 : 0]);
    bindGeometry(vertices_.data(), vertices_.size());
    api.DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    vertices_.clear();
    batchPlain_ = true;
}

void Renderer::runPass(const PassParams& pp) {
    flush();
    // A draw pass from a whole texture needs no clamp either.
    const bool plain = pp.pass == Pass::Draw && !forceGeneral && pp.srcRect[0] == 0.0f && pp.srcRect[1] == 0.0f &&
                       pp.srcRect[2] == float(pp.sourceWidth) && pp.srcRect[3] == float(pp.sourceHeight);
    const int taps = std::min(int(pp.weights.size()) - 1, maxGaussTaps);
    const Program* built = passProgram(plain                    ? plainProgram
                                       : pp.pass == Pass::Gauss ? gaussProgram + std::max(taps, 1) - 1
                                                                : int(pp.pass));
    if (!built) return;
    if (pp.pass == Pass::Draw) (plain ? programUse.plain : programUse.general)++;
    const Program& p = *built;
    DrawProfileScope profile;
    profile.beginPass(pp, plain);
    api.BindFramebuffer(GL_FRAMEBUFFER, pp.framebuffer);
    api.Viewport(0, 0, pp.targetWidth, pp.targetHeight);
    api.Disable(GL_SCISSOR_TEST);
    api.Disable(GL_BLEND);
    api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.UseProgram(p.id);
    float transform[16];
    screenTransform(pp.targetWidth, pp.targetHeight, pp.flipY, transform);
    api.UniformMatrix4fv(p.transform, 1, GL_FALSE, transform);
    api.Uniform2f(p.textureSize, float(pp.sourceWidth), float(pp.sourceHeight));
    api.Uniform4f(p.params, pp.params[0], pp.params[1], pp.params[2], pp.params[3]);
    if (p.multiply >= 0) api.Uniform1i(p.multiply, 0);
    if (p.useMask >= 0) api.Uniform1i(p.useMask, 0);
    if (!pp.weights.empty()) {
        api.Uniform1fv(p.weights, GLsizei(std::min(int(pp.weights.size()), maxGaussTaps + 1)), pp.weights.data());
    }
    api.ActiveTexture(GL_TEXTURE0);
    api.BindTexture(GL_TEXTURE_2D, pp.sourceTexture);
    api.BindSampler(0, samplers_[pp.linear ? 1 : 0]);

    const float* s = pp.srcRect;
    const float* d = pp.dstRect;
    Vertex corner{};
    corner.r = corner.g = corner.b = corner.a = 255;
    std::copy(s, s + 4, corner.rect);
    Vertex quad[6];
    const float pos[4][4] = {
        {d[0], d[1], s[0], s[1]}, {d[2], d[1], s[2], s[1]}, {d[2], d[3], s[2], s[3]}, {d[0], d[3], s[0], s[3]}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        quad[i] = corner;
        quad[i].x = pos[order[i]][0];
        quad[i].y = pos[order[i]][1];
        quad[i].u = pos[order[i]][2];
        quad[i].v = pos[order[i]][3];
    }
    bindGeometry(quad, 6);
    api.DrawArrays(GL_TRIANGLES, 0, 6);
}

GLuint Renderer::scratchTexture(int slot, int width, int height) {
    Scratch& s = scratch_[slot];
    if (s.texture && s.width == width && s.height == height) return s.texture;
    if (!s.texture) api.GenTextures(1, &s.texture);
    api.BindTexture(GL_TEXTURE_2D, s.texture);
    api.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    s.width = width;
    s.height = height;
    if (s.framebuffer) {
        api.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    }
    return s.texture;
}

GLuint Renderer::scratchFramebuffer(int slot) {
    Scratch& s = scratch_[slot];
    if (!s.framebuffer) {
        api.GenFramebuffers(1, &s.framebuffer);
        api.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    }
    return s.framebuffer;
}

}  // namespace platform::impl::gl
