#pragma once

// GLSL 3.30 core sources of the scene renderer. Colours are lit in linear light, then exposed,
// tone-mapped (a fitted filmic curve) and written sRGB-encoded; `uShown` fades the picture from
// black. The same output curve is mirrored on the CPU for the clear colour (SceneRenderer).
// Two lean programs rather than one with branches: Mesa's software renderer pays for every
// instruction of a fragment shader, taken or not.
namespace SceneShaders {

// The output curve both surface programs end with (placed after their "#version" line).
inline constexpr const char* output = R"(
uniform float uExposure;
uniform float uShown;
vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(max(c, 0.0), vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
vec3 display(vec3 linear) {
    vec3 x = linear * uExposure;
    return encode(clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0)) * uShown;
}
)";

// Every source below follows a "#version 330 core" line; the fragment programs follow `output`.

// Constant surfaces: colour, vertex colours and texture as they are, with fog; also lines and
// round points. A backdrop is drawn at the far plane (behind whatever was drawn before it).
inline constexpr const char* constantVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform bool uVertexColours;
uniform bool uBackdrop;
uniform float uPointSize;
uniform vec2 uPointRadius;
uniform float uPixelsPerUnit;
out vec2 vUv;
out vec4 vColour;
out float vDistance;
vec3 decode(vec3 c) {
    return mix(c / 12.92, pow((max(c, 0.0) + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vUv = aUv;
    vColour = uVertexColours ? vec4(decode(aColour.rgb), aColour.a) : vec4(1.0);
    vDistance = distance(world.xyz, uEye);
    gl_Position = uViewProjection * world;
    if (uBackdrop) gl_Position.z = gl_Position.w;
    float radius = 0.5 * uPointSize * uPixelsPerUnit / max(vDistance, 1e-4);
    gl_PointSize = 2.0 * clamp(radius, uPointRadius.x, uPointRadius.y);
}
)";

inline constexpr const char* constantFragment = R"(
in vec2 vUv;
in vec4 vColour;
in float vDistance;
out vec4 fragColour;
uniform vec4 uDiffuse;  // linear rgb, alpha
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform float uOpacity;
uniform bool uAdditive;
uniform bool uRoundPoints;
uniform vec3 uFogColour;
uniform vec2 uFog;  // start, end; no fog when end <= start
void main() {
    if (uRoundPoints && length(gl_PointCoord - vec2(0.5)) > 0.5) discard;
    vec4 base = uDiffuse * vColour;
    if (uTextured) base *= texture(uTexture, vUv * uTextureScale);
    float fog = uFog.y > uFog.x ? clamp((vDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
    float alpha = base.a * uOpacity;
    if (uAdditive) fragColour = vec4(display(base.rgb) * alpha * (1.0 - fog), 0.0);
    else fragColour = vec4(display(mix(base.rgb, uFogColour, fog)), alpha);
}
)";

// Physically based surfaces: directional lights (one with a shadow map), ambient light, the
// lighting image, emission, fog.
inline constexpr const char* litVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vLight = uLightMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* litFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColour;

uniform vec4 uDiffuse;  // linear rgb, alpha
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform float uMetalness;
uniform float uRoughness;
uniform vec3 uEmission;  // linear, intensity applied
uniform bool uDoubleSided;
uniform float uOpacity;
uniform bool uAdditive;

uniform vec3 uEye;
uniform int uLightCount;
uniform vec3 uLightDirection[4];  // towards the light
uniform vec3 uLightColour[4];     // linear, intensity applied
uniform int uShadowLight;         // index of the light with a shadow map, -1 none
uniform vec3 uAmbient;
uniform bool uHasEnvironment;
uniform samplerCube uEnvironment;
uniform float uEnvironmentIntensity;
uniform float uEnvironmentLevels;
uniform sampler2D uShadowMap;  // exp(uShadowExponent x occluder depth), blurred
uniform float uShadowExponent;
uniform float uShadowStrength;
uniform vec3 uFogColour;
uniform vec2 uFog;

const float PI = 3.14159265;

vec3 environment(vec3 d, float lod) { return textureLod(uEnvironment, d, lod).rgb; }
// An exponential shadow map: one filtered lookup gives a soft edge.
float lightVisible() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return clamp(texture(uShadowMap, p.xy).r * exp(-uShadowExponent * (p.z - 0.001)), 0.0, 1.0);
}

void main() {
    vec4 base = uDiffuse;
    if (uTextured) base *= texture(uTexture, vUv * uTextureScale);
    vec3 n = normalize(vNormal);
    if (uDoubleSided && !gl_FrontFacing) n = -n;
    vec3 v = normalize(uEye - vWorld);
    float nv = max(dot(n, v), 1e-4);
    float metal = clamp(uMetalness, 0.0, 1.0);
    float rough = clamp(uRoughness, 0.05, 1.0);
    float a2 = rough * rough * rough * rough;
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    vec3 f0 = mix(vec3(0.04), base.rgb, metal);
    vec3 kd = base.rgb * (1.0 - metal);
    vec3 colour = uAmbient * kd + uEmission;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = uLightDirection[i];
        float nl = dot(n, l);
        if (nl <= 0.0) continue;
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        float q = nh * nh * (a2 - 1.0) + 1.0;
        float d = a2 / (PI * q * q);
        float g = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
        float fh = 1.0 - max(dot(h, v), 0.0);
        vec3 f = f0 + (1.0 - f0) * (fh * fh * fh * fh * fh);
        vec3 lit = ((1.0 - f) * kd + PI * d * g * f / (4.0 * nv * nl + 1e-4)) * uLightColour[i] * nl;
        if (i == uShadowLight) lit *= 1.0 - uShadowStrength * (1.0 - lightVisible());
        colour += lit;
    }
    if (uHasEnvironment) {
        float fv = 1.0 - nv;
        vec3 fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * (fv * fv * fv * fv * fv);
        colour += uEnvironmentIntensity * (environment(n, uEnvironmentLevels) * kd * (1.0 - fr)
                                           + environment(reflect(-v, n), rough * uEnvironmentLevels) * fr);
    }
    float fog = uFog.y > uFog.x ? clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
    float alpha = base.a * uOpacity;
    if (uAdditive) fragColour = vec4(display(colour) * alpha * (1.0 - fog), 0.0);
    else fragColour = vec4(display(mix(colour, uFogColour, fog)), alpha);
}
)";

inline constexpr const char* depthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uMatrix;
void main() { gl_Position = uMatrix * vec4(aPosition, 1.0); }
)";

inline constexpr const char* depthFragment = R"(
void main() {}
)";

// Prefiltering the shadow map: a triangle over the whole target, the exponential of the depth,
// then a Gaussian blur along one axis per pass.
inline constexpr const char* fullVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* exponentFragment = R"(
in vec2 vUv;
out float value;
uniform sampler2D uDepth;
uniform float uShadowExponent;
void main() { value = exp(uShadowExponent * texture(uDepth, vUv).r); }
)";

inline constexpr const char* blurFragment = R"(
in vec2 vUv;
out float value;
uniform sampler2D uSource;
uniform vec2 uStep;   // one texel along the blurred axis
uniform int uRadius;  // taps either side
void main() {
    float sigma = max(float(uRadius) / 2.0, 0.5), sum = 0.0, weights = 0.0;
    for (int i = -uRadius; i <= uRadius; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += w * texture(uSource, vUv + float(i) * uStep).r;
        weights += w;
    }
    value = sum / weights;
}
)";

}  // namespace SceneShaders
