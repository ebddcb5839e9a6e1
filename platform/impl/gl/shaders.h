#pragma once
// GLSL sources of the renderer's programs. All share one vertex shader; the
// fragment shaders are the draw program, its plain form and one per filter
// pass.
namespace platform::impl::gl::shaders {

inline constexpr const char* vertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aRect;
layout(location = 4) in vec3 aExtra;
uniform mat4 uTransform;
out vec2 vTexel;
out vec4 vColour;
flat out vec4 vRect;
out vec3 vExtra;
void main() {
    gl_Position = uTransform * vec4(aPosition, 1.0);
    vTexel = aTexel;
    vColour = aColour;
    vRect = aRect;
    vExtra = aExtra;
}
)";

// Shared head of every fragment shader: texel lookups clamped into the
// source rectangle inset by half a texel, so neighbours in an atlas never
// bleed in under bilinear sampling.
inline constexpr const char* fragmentHead = R"(#version 330 core
in vec2 vTexel;
in vec4 vColour;
flat in vec4 vRect;
in vec3 vExtra;
uniform sampler2D uTexture;
uniform vec2 uTextureSize;
uniform vec4 uParams;
out vec4 oColour;
vec4 sampleAt(vec2 texel) {
    vec2 p = clamp(texel, vRect.xy + 0.5, vRect.zw - 0.5);
    return texture(uTexture, p / uTextureSize);
}
vec3 straight(vec4 c) { return c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0); }
const vec3 luma = vec3(0.299, 0.587, 0.114);
)";

inline constexpr const char* drawFragment = R"(
uniform sampler2D uMask;
uniform int uMultiply;
uniform int uUseMask;
uniform vec2 uMaskEdge;
void main() {
    vec4 s = sampleAt(vTexel);
    if (vExtra.x > 0.5) s.a = 1.0;
    vec4 o = s * vColour;
    if (uUseMask != 0) {
        float m = texture(uMask, vExtra.yz).r * 255.0;
        o *= clamp((m - uMaskEdge.x) / uMaskEdge.y, 0.0, 1.0);
    }
    if (uMultiply != 0) o = vec4(o.rgb + (1.0 - o.a), 1.0);
    oColour = o;
}
)";

// The draw program without the rectangle clamp, the opaque flag, the mask
// and the multiply output, for batches where none of them can change a
// pixel: every vertex samples a whole texture (clamping into it inset by
// half a texel is what the samplers' clamp to edge does anyway).
inline constexpr const char* plainDrawFragment = R"(
void main() {
    oColour = texture(uTexture, vTexel / uTextureSize) * vColour;
}
)";

// The plain program's form for shapes: their texture is one white texel,
// so the texel times the vertex colour is the vertex colour.
inline constexpr const char* solidFragment = R"(
void main() {
    oColour = vColour;
}
)";

// One pass of the blur along uParams.xy, texel for texel. The program is
// built once per tap count (tapCount, set in front of this text), so the loop
// has a fixed length; fetching whole texels clamped into the source
// rectangle reads what nearest sampling at the texel centres would.
inline constexpr const char* gauss = R"(
uniform float uWeights[65];
void main() {
    ivec2 lo = ivec2(vRect.xy), hi = ivec2(vRect.zw) - 1;
    ivec2 at = ivec2(vTexel), step = ivec2(uParams.xy);
    vec4 sum = texelFetch(uTexture, at, 0) * uWeights[0];
    for (int i = 1; i <= tapCount; ++i) {
        ivec2 o = step * i;
        sum += (texelFetch(uTexture, min(at + o, hi), 0) + texelFetch(uTexture, max(at - o, lo), 0)) * uWeights[i];
    }
    oColour = sum;
}
)";

inline constexpr const char* downscale = R"(
void main() {
    int d = int(uParams.x);
    ivec2 base = ivec2(vRect.xy) + (ivec2(gl_FragCoord.xy) - ivec2(uParams.zw)) * d;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) sum += texelFetch(uTexture, base + ivec2(i, j), 0);
    oColour = sum / float(d * d);
}
)";

inline constexpr const char* resample = R"(
void main() {
    vec2 scale = uParams.xy;
    if (scale.x < 2.0 && scale.y < 2.0) {
        oColour = sampleAt(vTexel);
        return;
    }
    // Shrinking by two or more: average the texels whose centres fall in
    // the destination pixel's footprint.
    vec2 lo = vTexel - 0.5 * max(scale, vec2(1.0));
    vec2 hi = vTexel + 0.5 * max(scale, vec2(1.0));
    ivec2 first = ivec2(ceil(lo - 0.5));
    ivec2 last = ivec2(ceil(hi - 0.5)) - 1;
    first = max(first, ivec2(vRect.xy));
    last = min(last, ivec2(vRect.zw) - 1);
    vec4 sum = vec4(0.0);
    float n = 0.0;
    for (int y = first.y; y <= last.y && y < first.y + 32; ++y)
        for (int x = first.x; x <= last.x && x < first.x + 32; ++x) {
            sum += texelFetch(uTexture, ivec2(x, y), 0);
            n += 1.0;
        }
    oColour = n > 0.0 ? sum / n : sampleAt(vTexel);
}
)";

inline constexpr const char* hsb = R"(
void main() {
    vec4 c = sampleAt(vTexel);
    vec3 rgb = straight(c);
    float a = radians(uParams.x);
    float cs = cos(a), sn = sin(a);
    mat3 hue = mat3(
        0.299 + 0.701 * cs + 0.168 * sn, 0.299 - 0.299 * cs - 0.328 * sn, 0.299 - 0.300 * cs + 1.250 * sn,
        0.587 - 0.587 * cs + 0.330 * sn, 0.587 + 0.413 * cs + 0.035 * sn, 0.587 - 0.588 * cs - 1.050 * sn,
        0.114 - 0.114 * cs - 0.497 * sn, 0.114 - 0.114 * cs + 0.292 * sn, 0.114 + 0.886 * cs - 0.203 * sn);
    rgb = hue * rgb;
    float y = dot(rgb, luma);
    rgb = mix(vec3(y), rgb, 1.0 + uParams.y / 255.0);
    rgb = clamp(rgb + uParams.z / 255.0, 0.0, 1.0);
    oColour = vec4(rgb * c.a, c.a);
}
)";

inline constexpr const char* mono = R"(
void main() {
    vec4 c = sampleAt(vTexel);
    float y = dot(straight(c), luma);
    float cb = uParams.x / 255.0, cr = uParams.y / 255.0;
    vec3 rgb = vec3(y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb);
    oColour = vec4(clamp(rgb, 0.0, 1.0) * c.a, c.a);
}
)";

}  // namespace platform::impl::gl::shaders
