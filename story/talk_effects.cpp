// The talk's background effects (camera paths over a large background,
// compositions of effect pictures, particle bursts) and its foreground
// effects (spinning swords, the title logo). Both are drawn in place of the
// still background; the particles move once per drawn frame.
#include <algorithm>
#include <cmath>

#include "database/sound_effects.h"
#include "engine/sound_playback.h"
#include "platform/draw.h"
#include "story/talk.h"

namespace {

constexpr float pi = 3.1415927f;

// The fades below run past their ends, for instance 4 * (b - start) long after a phase has begun,
// and rely on this clamp.
void blend(int opacity) { platform::SetBlendMode(17, std::clamp(opacity, 0, 255)); }

struct Point {
    float x;
    float y;
};

// A pan from a to b in n frames, b' frames after its start.
Point pan(Point a, Point b, int frames, int n, bool cubicIn) {
    // After n frames t stays 1, so the picture rests at b. Halfway from -1280 to 0 the pan stands
    // at -640, or at -1120 with cubicIn, which starts slowly and ends fast.
    float t = static_cast<float>(std::min(frames, n)) / static_cast<float>(n);
    if (cubicIn) t = t * t * t;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// One phase of a camera path: a pan (or a still picture when from == to).
struct PathPhase {
    // Counted from the start of the effect, not from the end of the previous phase. Phases must be
    // listed in rising order, because drawCameraPath stops at the first one that has not begun.
    int start;  // frame the phase begins
    Point from;
    Point to;
    int frames;
    bool cubicIn;
};

// A camera path: up to two pans, then the zoom-out at `zoomAt` (-1 none).
struct CameraPath {
    PathPhase phases[2];
    int phaseCount;
    int zoomAt;
    int zoomFrames = 300;
    // Moves the centre of the zoomed-out picture down from the middle of the screen.
    float zoomYOffset = 0;
    // Cuts the pan's position to whole pixels.
    bool truncate = false;
};

// The table is indexed by effect number minus one, so its order must not change. The null result
// for other numbers sends drawBackgroundEffect on to its remaining branches.
const CameraPath* cameraPath(int n) {
    static const CameraPath paths[] = {
        /* 1 */ {{}, 0, 0, 120},
        /* 2 */ {{{0, {-1280, 0}, {0, 0}, 300, false}}, 1, 480},
        /* 3 */ {{{0, {0, -720}, {0, -120}, 300, false}, {480, {-640, -720}, {-640, -80}, 300, false}}, 2, 960},
        /* 4 */ {{{0, {-1280, -480}, {0, -480}, 600, false}}, 1, 780},
        /* 5 */ {{{0, {-1280, 0}, {-1280, -720}, 300, false}, {480, {0, -720}, {0, 0}, 300, false}}, 2, 960},
        /* 6 */ {{{0, {-1280, -160}, {-320, -160}, 300, true}}, 1, 480},
        /* 7 */ {{{0, {0, -720}, {0, 0}, 300, false}, {480, {-1280, -720}, {-1280, -120}, 300, false}}, 2, 960},
        /* 8 */ {{{0, {-960, -720}, {-960, -240}, 300, false}}, 1, 480},
        /* 9 */ {{{0, {-720, -720}, {-720, -160}, 300, false}}, 1, 480},
        /* 10 */ {{{0, {-640, -2160}, {-640, -360}, 600, false}}, 1, 660, 300, 190},
        /* 11 */ {{{0, {-1280, -160}, {-160, -160}, 300, true}}, 1, 480},
        /* 12 */ {{{0, {-640, -720}, {-640, -160}, 300, false}}, 1, 480},
        /* 13 */ {{{0, {-1280, -720}, {-1280, 0}, 300, false}}, 1, 360},
        /* 14 */ {{{0, {-1280, -640}, {0, -640}, 300, false}}, 1, 480, 300, 0, true},
        /* 15 */ {{{0, {-1280, 0}, {0, -720}, 300, true}}, 1, 480},
        /* 16 */ {{{0, {-1280, -320}, {0, -320}, 300, false}}, 1, 480},
        /* 17 */ {{{0, {0, -320}, {-1280, -320}, 300, false}}, 1, 360},
    };
    if (n < 1 || n > 17) return nullptr;
    return &paths[n - 1];
}

void drawAt(const Zorel::Sprite& picture, Point p, float scale) { picture.drawF(p.x, p.y, scale, 0.0f, false); }

// Effects 1 to 17: the path's pans over the background, b frames in, then
// its zoom-out.
void drawCameraPath(const Zorel::Sprite& background, const CameraPath& path, int b, int effectOpacity, int W, int H) {
    Point lastEnd{0, 0};
    bool drewPan = false;
    for (int k = 0; k < path.phaseCount; ++k) {
        const PathPhase& phase = path.phases[k];
        if (b < phase.start) break;
        if (k > 0 && b >= phase.start) {
            // The finished pan's end stays under the new phase fading in.
            blend(effectOpacity);
            drawAt(background, lastEnd, 1.0f);
            // In path 3 the second pan begins at frame 480: it is invisible then, at 128 by frame
            // 512 and full after 64 frames. It never exceeds the opacity of the effect itself.
            blend(std::min(effectOpacity, 4 * (b - phase.start)));
        }
        Point p = pan(phase.from, phase.to, b - phase.start, phase.frames, phase.cubicIn);
        if (path.truncate) p = {std::trunc(p.x), std::trunc(p.y)};
        // Once the zoom-out has begun the pan is no longer drawn here, but lastEnd is still
        // recorded because the zoom-out needs it as its underlay.
        if (path.zoomAt < 0 || b < path.zoomAt) drawAt(background, p, 1.0f);
        lastEnd = phase.to;
        drewPan = true;
    }
    if (b >= path.zoomAt) {
        // The last pan's end stays beneath while the zoomed picture fades in over 64 frames. A
        // path without pans has no underlay and keeps the blend its caller set.
        if (drewPan) {
            blend(effectOpacity);
            drawAt(background, lastEnd, 1.0f);
            blend(std::min(effectOpacity, path.zoomAt == 0 ? 255 : 4 * (b - path.zoomAt)));
        }
        const float s =
            static_cast<float>(std::min(b - path.zoomAt, path.zoomFrames)) / static_cast<float>(path.zoomFrames) - 1.0f;
        // An ease-out from 0 to 1: after 150 of 300 frames s is -0.5 and e is 0.875, so the scale
        // has already gone from 1 to 0.5625 on its way to 0.5.
        const float e = s * s * s + 1.0f;
        background.drawRotaF(static_cast<float>(W) / 2.0f, static_cast<float>(H) / 2.0f + path.zoomYOffset,
                             1.0f - 0.5f * e, 0.0f, false);
    }
}

// Effects 18 to 20: paths without a zoom-out.
void drawPathWithoutZoom(const Zorel::Sprite& background, int n, int b) {
    if (n == 18) {
        drawAt(background, pan({0, 0}, {0, -720}, b, 300, false), 0.5f);
    } else if (n == 19) {
        drawAt(background, {0, -720}, 1.0f);
    } else if (n == 20) {
        // Three stages: a pan of 600 frames, a rest of 120, then a zoom-in of 300.
        if (b < 600) {
            drawAt(background, pan({0, -720}, {0, 0}, b, 600, false), 0.5f);
        } else if (b < 720) {
            drawAt(background, {0, 0}, 0.5f);
        } else {
            const float t = static_cast<float>(std::min(b - 720, 300)) / 300.0f;
            // Shift and scale share t, which keeps the right edge of a picture 2560 wide at x
            // 1280: at t 0.5 it starts at -640 and is 1920 wide.
            drawAt(background, {-1280.0f * t, 0}, 0.5f + 0.5f * t);
        }
    }
}

}  // namespace

void CTalk::drawBackgroundEffect(int W, int H) {
    const int b = backgroundEffectFrames;
    const int n = backgroundEffect;
    // The effect fades in over the previous background with the cross-fade.
    const int effectOpacity = backgroundFade < 64 ? 255 - 4 * backgroundFade : 0;
    blend(effectOpacity);
    if (const CameraPath* path = cameraPath(n)) {
        drawCameraPath(background, *path, b, effectOpacity, W, H);
    } else if (n >= 18 && n <= 20) {
        drawPathWithoutZoom(background, n, b);
    } else if (n == 97 || n == 98) {
        // The old picture is held opaque in the position where effect 18 (for 97) or path 10 (for
        // 98) comes to rest, and the new one fades in over it, so there is no jump from those
        // effects.
        blend(255);
        if (n == 97)
            previousBackground.drawF(0, -720, 0.5f, 0.0f, false);
        else
            previousBackground.drawRotaF(static_cast<float>(W) / 2.0f, static_cast<float>(H) / 2.0f + 190.0f, 0.5f,
                                         0.0f, false);
        blend(effectOpacity);
        background.drawRotaF(static_cast<float>(W) / 2.0f, static_cast<float>(H) / 2.0f, 0.5f, 0.0f, false);
    } else if (n == 99) {
        background.drawRotaF(static_cast<float>(W) / 2.0f, static_cast<float>(H) / 2.0f, 0.5f, 0.0f, false);
    } else if (n == 100) {
        // The pictures stand where effect 101 begins to move them. Picture 1 is drawn last and so
        // lies in front.
        effectImages[0].draw(-1040, -700, 1.0f, 0.0f, false);
        effectImages[2].draw(646, -40, 1.0f, 0.0f, false);
        effectImages[1].draw(-210, 0, 1.0f, 0.0f, false);
    } else if (n == 101) {
        // u runs from 0 to 2 in 320 frames and c eases in and out: 0.0625 at frame 80, 0.5 at 160,
        // 1 at 320. Pictures 0 and 2 sink by 160 pixels while picture 1 rises by 480.
        const float u = static_cast<float>(std::min(b, 320)) / 160.0f;
        const float c = u < 1.0f ? 0.5f * u * u * u : 0.5f * ((u - 2.0f) * (u - 2.0f) * (u - 2.0f) + 2.0f);
        effectImages[0].drawF(-1040.0f, 160.0f * c - 700.0f, 1.0f, 0.0f, false);
        effectImages[2].drawF(646.0f, 160.0f * c - 40.0f, 1.0f, 0.0f, false);
        effectImages[1].drawF(-210.0f, -480.0f * c, 1.0f, 0.0f, false);
    } else if (n >= 102 && n <= 104) {
        // Spawning comes before moving, so a new particle has already grown by one step when first
        // drawn; before that its scale is 0.
        spawnParticles(n);
        moveParticles(n);
        for (const TalkParticle& particle : particles)
            if (particle.active)
                effectImages[0].drawRotaF(particle.x, particle.y, particle.scale, particle.angle / 180.0f * pi, false);
    } else if (n == 105) {
        // An ease-out over 900 frames: picture 0 goes from y -980 to -80, and picture 1 from 620
        // above the middle of the screen to 580 below it.
        const float t = static_cast<float>(std::min(b, 900)) / 900.0f - 1.0f;
        const float e = t * t * t + 1.0f;
        effectImages[0].drawF(0.0f, 900.0f * e - 980.0f, 1.0f, 0.0f, false);
        effectImages[1].drawRotaF(640.0f, static_cast<float>(H) / 2.0f - 620.0f + 1200.0f * e, 1.0f, 0.0f, false);
    }
    // The foreground effect sets its own opacities, so it starts from the full one and does not
    // inherit the fade of the background effect.
    blend(255);
    if (foregroundEffect > 0) drawForegroundEffect(W, H);
    blend(255);
}

void CTalk::spawnParticles(int kind) {
    // Kind 103 releases one particle every tenth frame, the other kinds three a frame.
    const int count = kind == 103 ? (backgroundEffectFrames % 10 == 0 ? 1 : 0) : 3;
    for (int k = 0; k < count; ++k) {
        auto slot = std::find_if(particles.begin(), particles.end(), [](const TalkParticle& p) { return !p.active; });
        // Slots of expired particles are used again; when none is free, the rest of this frame's
        // particles are dropped without notice.
        if (slot == particles.end()) return;
        TalkParticle& p = *slot;
        p.active = true;
        p.x = 640.0f;
        p.y = 360.0f;
        // A direction from 0.0 to 360.0 degrees in tenths.
        p.angle = static_cast<float>(random.step() % 3601) / 10.0f;
        p.life = 0;
        p.speed = 0;
        p.scale = 0;
        // Drawn before the kinds part, so each particle takes two random numbers whatever its
        // kind. The accelerations run from 0.30 to 0.80 for 102, 0.10 to 0.20 for 103 and 0.60 to
        // 1.60 for the rest.
        const uint32_t r = random.step();
        if (kind == 102)
            p.acceleration = static_cast<float>(30 + r % 51) / 100.0f;
        else if (kind == 103)
            p.acceleration = static_cast<float>(10 + r % 11) / 100.0f;
        else
            p.acceleration = static_cast<float>(60 + r % 101) / 100.0f;
    }
}

void CTalk::moveParticles(int kind) {
    const float growth = kind == 102 ? 0.05f : (kind == 103 ? 0.025f : 0.075f);
    const int lifetime = kind == 103 ? 240 : 80;
    for (TalkParticle& p : particles) {
        if (!p.active) continue;
        const float radians = p.angle / 180.0f * pi;
        // The position uses the speed from before this frame's acceleration, so a new particle
        // spends its first step at the centre.
        p.x += std::cos(radians) * p.speed;
        p.y += std::sin(radians) * p.speed;
        p.scale += growth;
        p.speed += p.acceleration;
        // An expired particle is not drawn any more in the frame it ends. At three a frame and 80
        // steps of life, up to 240 slots are in use at once; kind 103 needs only 24.
        if (++p.life >= lifetime) p.active = false;
    }
}

void CTalk::drawForegroundEffect(int W, int H) {
    const int f = foregroundEffectFrames;
    const float cx = static_cast<float>(W) / 2.0f;
    const float cy = static_cast<float>(H) / 2.0f;
    // Rises from 0 at m = 0 to 1 at m = d, fast at first. Past d it would go on above 1, so
    // callers limit m.
    auto ease = [](int m, int d) {
        const float t = static_cast<float>(m) / static_cast<float>(d) - 1.0f;
        return t * t * t + 1.0f;
    };
    auto white = [W, H](int opacity) {
        blend(opacity);
        platform::DrawRect(0, 0, W, H, platform::GetColor(255, 255, 255), 1);
    };
    switch (foregroundEffect) {
    case 1:
    case 2: {
        const int m = std::min(f, 128);
        const float e = ease(m, 128);
        blend(f < 128 ? 2 * f : 255);
        // Over 128 frames the sword turns by 384 degrees, a full turn and 24 more: effect 1 goes
        // from 21 to 405, resting at 45, and effect 2 from 291 to 675, resting at 315.
        const float degrees =
            foregroundEffect == 1 ? 3.0f * static_cast<float>(m + 7) : 3.0f * static_cast<float>(m) + 291.0f;
        effectImages[static_cast<size_t>(foregroundEffect)].drawRotaF(cx, cy, 1.0f - 0.66f * e, degrees / 180.0f * pi,
                                                                      foregroundEffect == 1);
        break;
    }
    case 3:
        if (f < 256) {
            // Picture 2 fades in until frame 64 and out from 192, reaching 0 at 255, just before
            // picture 3 takes over.
            blend(f < 64 ? 4 * f : (f < 192 ? 255 : 4 * (255 - f)));
            effectImages[2].drawRotaF(cx, cy, 1.0f - 0.5f * ease(std::min(f, 128), 128), 0.0f, false);
        } else {
            // 4 * f - 1024 is 4 * (f - 256), a fade-in over 64 frames from the start of this part.
            blend(f < 320 ? 4 * f - 1024 : 255);
            effectImages[3].drawRotaF(cx, cy, 1.0f - 0.6f * ease(std::min(f - 256, 256), 256), 0.0f, false);
        }
        break;
    case 4:
        // The white ground rises until frame 128, stays, and fades from 416 to 0 at 480; later
        // frames give negative values, which the clamp makes invisible.
        white(f < 128 ? 2 * f : (f < 416 ? 255 : 4 * (480 - f)));
        if (f < 256) {
            blend(f < 64 ? 4 * f : 255);
            effectImages[2].drawRotaF(cx, cy, 1.0f, 0.0f, false);
        } else {
            blend(f >= 416 ? 4 * (480 - f) : 255);
            effectImages[3].drawRotaF(cx, cy, 1.0f, 0.0f, false);
            // Drawn after picture 3, this white starts at 128 on frame 256 and is gone by 288,
            // which softens the switch between the two pictures.
            if (f < 288) white(4 * (288 - f));
        }
        if (f == 288) Zorel::playSe(numberOf(SoundEffect::Fdl));
        break;
    default:
        break;
    }
    blend(255);
}
