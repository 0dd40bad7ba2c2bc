/*
 * Holds the GLSL text for four programs: lit instanced meshes, a depth-only shadow pass, the sky
 * backdrop and the 2D overlay. Pieces needed twice are macros pasted in as string literals, so the
 * mesh and shadow vertex stages share one input layout, while the mesh and sky fragment stages
 * share the backdrop colour and the display curve. The shadow pass produces the depth that the
 * mesh fragment stage samples, so it has to be drawn first and with the same light matrix.
 * Attribute locations and uniform names must match what the drawing code binds.
 */
#include "runtime/render/gl/GlShaders.h"

namespace rf::gl {

// The result must come first in the source handed to the compiler, because GLSL accepts only
// blanks and comments ahead of #version. It points to a string literal, so callers must not free
// it.
const char* ShaderPrefix() {
#if defined(__EMSCRIPTEN__) || defined(RAGFIGHT_GLES)
  // ES fragment shaders have no default precision for float or sampler2DShadow, so without these
  // lines they would not compile. The highp int and sampler2D lines raise defaults that are lower.
  return "#version 300 es\n"
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n";
#else
  return "#version 330 core\n";
#endif
}

// Shared by the lit meshes and the sky: the backdrop colour in a direction, and the step from
// linear light to display values (a soft shoulder, then gamma).
#define RF_COMMON                                                                  \
  "uniform vec3 uSkyTop;\n"                                                        \
  "uniform vec3 uSkyHorizon;\n"                                                    \
  "uniform vec3 uSkyGround;\n"                                                     \
  "uniform vec3 uSunDir;\n"                                                        \
  "uniform vec3 uSunColor;\n"                                                      \
  "vec3 SkyColor(vec3 dir) {\n"                                                    \
  "  float y = dir.y;\n"                                                           \
  "  vec3 above = mix(uSkyHorizon, uSkyTop, pow(clamp(y, 0.0, 1.0), 0.55));\n"     \
  "  vec3 below = mix(uSkyHorizon, uSkyGround, smoothstep(0.0, 0.3, -y));\n"       \
  "  return y >= 0.0 ? above : below;\n"                                           \
  "}\n"                                                                            \
  "vec3 ToDisplay(vec3 c) {\n"                                                     \
  "  const float knee = 0.8;\n"                                                    \
  "  vec3 over = max(c - knee, 0.0);\n"                                            \
  "  c = min(c, knee) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));\n"       \
  "  return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));\n"                           \
  "}\n"

// Locations 0 to 2 describe the mesh vertex, 3 to 9 the instance, with the model matrix split into
// four columns. LocalPosition scales by iShape.xyz first and then slides the vertex along y by
// aCap * iShape.w, so the ends can move apart without being stretched. With iShape (0.2, 0.2, 0.2,
// 0.5), a vertex at y = 1 with aCap 1 lands at 0.2 + 0.5 = 0.7.
#define RF_INSTANCE_INPUTS                                  \
  "layout(location = 0) in vec3 aPosition;\n"               \
  "layout(location = 1) in vec3 aNormal;\n"                 \
  "layout(location = 2) in float aCap;\n"                   \
  "layout(location = 3) in vec4 iColumn0;\n"                \
  "layout(location = 4) in vec4 iColumn1;\n"                \
  "layout(location = 5) in vec4 iColumn2;\n"                \
  "layout(location = 6) in vec4 iColumn3;\n"                \
  "layout(location = 7) in vec4 iShape;\n"                  \
  "layout(location = 8) in vec4 iColor;\n"                  \
  "layout(location = 9) in vec4 iMaterial;\n"               \
  "vec3 LocalPosition() {\n"                                \
  "  return aPosition * iShape.xyz + vec3(0.0, aCap * iShape.w, 0.0);\n" \
  "}\n"

// Normals are divided by the shape scale, the inverse of what positions get, and the 1e-4 floor
// avoids dividing by zero on a flat shape. The model matrix is applied to them without an inverse
// transpose, so they stay exact only when it holds rotation and even scale. The shadow lookup
// point is pushed out along the normal to keep a surface from shadowing itself.
const char* const kMeshVertex = RF_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec4 vMaterial;
out vec4 vShadowPos;
void main() {
  mat4 model = mat4(iColumn0, iColumn1, iColumn2, iColumn3);
  vec4 world = model * vec4(LocalPosition(), 1.0);
  vec3 n = normalize(mat3(model) * normalize(aNormal / max(iShape.xyz, vec3(1e-4))));
  vWorldPos = world.xyz;
  vNormal = n;
  vColor = iColor;
  vMaterial = iMaterial;
  vShadowPos = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = RF_COMMON R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vMaterial;
in vec4 vShadowPos;
uniform vec3 uCameraPos;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uHaze;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

// A box-filtered checker: no shimmer where tiles shrink in the distance.
float Checker(vec2 p) {
  vec2 w = fwidth(p) + 1e-4;
  vec2 i = 2.0 * (abs(fract((p - 0.5 * w) * 0.5) - 0.5) - abs(fract((p + 0.5 * w) * 0.5) - 0.5)) / w;
  return 0.5 - 0.5 * i.x * i.y;
}

// 3x3 taps of the hardware-filtered shadow map: soft edges without a blur pass.
float Shadow() {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.25, p.z - 0.0005));
    }
  }
  // Fade out towards the edge of the shadowed region instead of stopping on a line.
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = smoothstep(0.0, 0.05, min(edge.x, edge.y));
  return mix(1.0, sum / 9.0, fade);
}

void main() {
  vec3 albedo = pow(vColor.rgb, vec3(2.2));
  vec3 n = normalize(vNormal);
  if (vMaterial.z > 0.0) {
    vec3 an = abs(n);
    vec2 p = an.y > 0.5 ? vWorldPos.xz : (an.x > an.z ? vWorldPos.zy : vWorldPos.xy);
    albedo *= mix(1.0, 0.82, Checker(p / vMaterial.z));
  }
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 l = uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float shadow = 1.0;
  if (uShadowStrength > 0.0 && ndl > 0.0) shadow = mix(1.0, Shadow(), uShadowStrength);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  float gloss = vMaterial.x;
  vec3 h = normalize(l + v);
  float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, gloss)) * gloss * ndl;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.35;
  vec3 color = albedo * (ambient + uLightColor * ndl * shadow) + uLightColor * highlight * shadow
             + rim * uAmbientSky * albedo;
  color = mix(color, albedo, vMaterial.y);
  float haze = smoothstep(uHaze.x, uHaze.y, length(vWorldPos - uCameraPos));
  color = mix(color, SkyColor(-v), haze);
  fragColor = vec4(ToDisplay(color), vColor.a);
}
)";

// Positions go through the same LocalPosition and model matrix as in the mesh pass, so a change to
// one must be made in both or shadows part from their casters. The normal offset is left out here;
// it belongs only to the surface receiving the shadow.
const char* const kShadowVertex = RF_INSTANCE_INPUTS R"(
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(iColumn0, iColumn1, iColumn2, iColumn3);
  gl_Position = uLightViewProj * (model * vec4(LocalPosition(), 1.0));
}
)";

// Nothing is written because the rasteriser stores depth by itself, yet ES still requires a
// program to have a fragment stage.
const char* const kShadowFragment = R"(
void main() {}
)";

// Draws one oversized triangle from gl_VertexID alone, so no vertex attributes are read: ids 0, 1
// and 2 give (-1, -1), (3, -1) and (-1, 3), which cover the whole screen. With z equal to w the
// depth is exactly 1, the far plane, so a depth test against a buffer cleared to 1 must accept
// equal values.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vNdc = p * 2.0 - 1.0;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// Unprojects the pixel at the far plane and subtracts the camera position to get a view direction;
// the division by w.w is needed because the inverse projection leaves a homogeneous point. The sun
// is a tight disc (power 900) plus a wide faint glow (power 16), both faded out just below the
// horizon. uSunDir has to be unit length and point towards the sun.
const char* const kSkyFragment = RF_COMMON R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(w.xyz / w.w - uCameraPos);
  vec3 c = SkyColor(dir);
  float sun = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * (pow(sun, 900.0) * 3.0 + pow(sun, 16.0) * 0.12) * smoothstep(-0.02, 0.02, dir.y);
  fragColor = vec4(ToDisplay(c), 1.0);
}
)";

// The meaning of aUv and aParams depends on the mode in aParams.x. For solids, aUv is the offset
// from the rectangle's centre, y the corner radius and zw the half size, all in one unit: with
// half size (50, 6) and radius 6, the point (50, 6) lies about 2.5 outside the rounded edge and is
// discarded. For pictures and text aUv is a texture coordinate, and for text y is the distance
// value at which the glyph edge sits.
const char* const kOverlayVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// Modes: 0 solid (rounded by a distance to the corner circles), 1 picture, 2 distance-field text.
// Samples and derivatives are taken outside the branches, where they are well defined.
const char* const kOverlayFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uSprite;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
  vec4 picture = texture(uSprite, vUv);
  float dist = texture(uFont, vUv).r;
  float distWidth = max(fwidth(dist), 1e-4) * 0.75;
  float r = vParams.y;
  vec2 q = abs(vUv) - (vParams.zw - vec2(r));
  float corner = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cornerWidth = max(fwidth(corner), 1e-4);
  vec4 c = vColor;
  if (vParams.x < 0.5) {
    if (r > 0.0) c.a *= 1.0 - smoothstep(-0.5 * cornerWidth, 0.5 * cornerWidth, corner);
  } else if (vParams.x < 1.5) {
    c *= picture;
  } else {
    c.a *= smoothstep(vParams.y - distWidth, vParams.y + distWidth, dist);
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

}  // namespace rf::gl
