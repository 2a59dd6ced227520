// The 3D scene's GLSL sources: lit meshes with the sun's shadow, the shadow map's depth pass, the
// highlight mask and the post-processing pass (edge smoothing, depth of field, grading, outline).
#include "platform/render/Shaders.h"

namespace shackle {

// Places one instance of a mesh and passes on what kLitFragment and kMaskFragment read. Normals go
// through the inverse transpose, so they stay perpendicular under uneven scale. The shade hash
// rounds the instance's origin to quarter units: x from 0.875 up to 1.125 falls in one cell, so
// tiny jitter there keeps the shade. A uVariation of 0.1 scales the colour by 0.95 to 1.05. 0
// leaves it exact, which packed mask colours need, and alpha is never varied. vLocal and vScale,
// the lengths of the model's axes, let Joint() measure edge distances in world units. aModel fills
// locations 2 to 5, so aColor starts at 6.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;  // one column a location: 2 to 5
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uVariation;  // how far one instance's shade may stray from its colour (0: none)
out vec3 vNormal;
out vec4 vColor;
out vec3 vWorld;
out vec3 vLocal;
flat out vec3 vScale;
void main() {
  mat4 model = aModel;
  vec4 world = model * vec4(aPosition, 1.0);
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  // A steady shade per instance, hashed from where it stands: bricks of one colour laid side by side
  // read as separate bricks, and a piece keeps its shade while it stays put.
  float h = fract(sin(dot(floor(model[3].xyz * 4.0 + 0.5), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  vColor = vec4(aColor.rgb * (1.0 + (h - 0.5) * uVariation), aColor.a);
  vWorld = world.xyz;
  vLocal = aPosition;
  vScale = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  gl_Position = uViewProjection * world;
})";

// Sun with a filtered shadow map, a sky-and-ground ambient, darkening where walls and bodies meet the
// ground, and darkened cube edges so stacked bricks and crates show their joints.
const char* const kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vWorld;
in vec3 vLocal;
flat in vec3 vScale;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uBevel;         // 1 while cubes are drawn
uniform float uGroundY;       // height of the ground the contact darkening measures from
uniform float uContactShade;  // 0: none; else how much ambient a face loses right at the ground
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;   // world to shadow-map coordinates and depth, all 0..1
uniform float uShadowTexel;   // one shadow-map texel in map coordinates
uniform float uNormalOffset;  // world units the lookup steps off the surface, against self-shadowing
out vec4 fragColor;

// 0 in full shadow .. 1 in full sun: four hardware-compared lookups a texel apart, each itself a
// 2 x 2 blend, so a shadow's edge fades over some four texels at the cost of four lookups.
float Sunlit(vec3 n) {
  vec3 p = (uShadowMatrix * vec4(vWorld + n * uNormalOffset, 1.0)).xyz;
  if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2) sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z));
  return sum * 0.25;
}

// A cube's faces darken over a few centimetres towards their edges: the joints between bricks.
float Joint() {
  vec3 d = (0.5 - abs(vLocal)) * vScale;
  // The smallest distance is to the face being drawn; the middle one is to that face's nearest edge.
  float lo = min(d.x, min(d.y, d.z)), hi = max(d.x, max(d.y, d.z));
  float edge = d.x + d.y + d.z - lo - hi;
  float width = min(0.05, 0.2 * min(vScale.x, min(vScale.y, vScale.z)));
  return mix(0.7, 1.0, smoothstep(0.0, width, edge));
}

void main() {
  vec3 n = normalize(vNormal);
  float facing = dot(n, uToLight);
  float diffuse = max(facing, 0.0);
  if (uShadows != 0 && diffuse > 0.0) diffuse *= Sunlit(n);
  float up = max(n.y, 0.0);
  // Only above the ground: what lies below it (a lone test piece is its own ground) is not darkened.
  float height = vWorld.y - uGroundY;
  float nearGround = height < -0.05 ? 0.0 : 1.0 - smoothstep(0.0, 0.9, height);
  float contact = 1.0 - uContactShade * nearGround * (1.0 - up);
  vec3 ambient = uAmbient * mix(0.6, 1.15, n.y * 0.5 + 0.5) * contact;
  float joint = uBevel > 0.5 ? Joint() : 1.0;
  fragColor = vec4(vColor.rgb * (ambient + uLightColor * diffuse) * joint, vColor.a);
})";

// The shadow map keeps depth only.
const char* const kDepthFragment = R"(#version 330 core
void main() {})";

// The mask keeps the highlight colour and its width exactly as packed, unlit.
const char* const kMaskFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

// Covers the screen with one triangle built from gl_VertexID alone, so no vertex attribute is
// read; the draw must supply three vertices numbered from 0. Ids 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3). Clipping cuts away what sticks out,
// and across the visible part vUv runs from 0 to 1. A single triangle has no diagonal seam through
// the middle of the picture, as two would.
const char* const kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// The order matters: smoothing, blur, saturation, then the outline, which replaces the finished
// colour. Blur is a radius in uTexel steps: focus 20, range 10, maximum 6 and depth 25 give 3; up
// to 0.5 the gather is skipped. uFocusRange must be above 0. The square root spreads the samples
// evenly over the disc. Saturation -1 gives grey, 0 no change; above 0 a channel can go negative,
// hence the max. Mask alpha 0 means no object, otherwise it scales to a width: width 2 accepts
// offset (2,0), as 4 <= 4.5, but not (2,1). uOutlineRadius must reach the largest width, and
// fetches grow with its square.
const char* const kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uDepth;
uniform sampler2D uMask;
uniform vec2 uTexel;
uniform float uSaturation;
uniform int uDof;
uniform float uFocus;
uniform float uFocusRange;
uniform float uMaxBlur;
uniform float uNear;
uniform float uFar;
uniform int uOutlineRadius;
uniform float uMaskWidthScale;
uniform int uSmooth;        // edge smoothing of the scene (where it was not multisampled)
uniform vec2 uSceneTexel;   // one pixel of the scene image, which may be smaller than the target
out vec4 fragColor;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Edge smoothing on the finished scene: where the luma changes across a pixel, blend along the edge
// (perpendicular to the luma gradient), and keep the wider blend only while it stays in the
// neighbourhood's range, so thin lines are not washed out.
vec3 Smoothed(vec2 uv) {
  vec3 centre = texture(uScene, uv).rgb;
  float nw = Luma(texture(uScene, uv + vec2(-1.0, -1.0) * uSceneTexel).rgb);
  float ne = Luma(texture(uScene, uv + vec2(1.0, -1.0) * uSceneTexel).rgb);
  float sw = Luma(texture(uScene, uv + vec2(-1.0, 1.0) * uSceneTexel).rgb);
  float se = Luma(texture(uScene, uv + vec2(1.0, 1.0) * uSceneTexel).rgb);
  float m = Luma(centre);
  float lo = min(m, min(min(nw, ne), min(sw, se)));
  float hi = max(m, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.03, hi * 0.125)) return centre;
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uSceneTexel;
  vec3 narrow = 0.5 * (texture(uScene, uv - dir / 6.0).rgb + texture(uScene, uv + dir / 6.0).rgb);
  vec3 wide = 0.5 * narrow + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
  float wideLuma = Luma(wide);
  return (wideLuma < lo || wideLuma > hi) ? narrow : wide;
}

float LinearDepth(vec2 uv) {
  float z = texture(uDepth, uv).r * 2.0 - 1.0;
  return 2.0 * uNear * uFar / (uFar + uNear - z * (uFar - uNear));
}

void main() {
  vec3 color = uSmooth != 0 ? Smoothed(vUv) : texture(uScene, vUv).rgb;
  if (uDof != 0) {
    // Gather on a golden-angle spiral whose radius grows with the distance from the focus plane.
    float blur = clamp(abs(LinearDepth(vUv) - uFocus) / uFocusRange, 0.0, 1.0) * uMaxBlur;
    if (blur > 0.5) {
      vec3 sum = color;
      float weight = 1.0;
      for (int i = 1; i < 24; ++i) {
        float r = sqrt(float(i) / 23.0) * blur;
        float a = float(i) * 2.39996;
        sum += texture(uScene, vUv + vec2(cos(a), sin(a)) * r * uTexel).rgb;
        weight += 1.0;
      }
      color = sum / weight;
    }
  }
  float luma = dot(color, vec3(0.2126, 0.7152, 0.0722));
  color = max(mix(vec3(luma), color, 1.0 + uSaturation), 0.0);

  // Outline: a pixel outside every highlighted object takes the colour of a masked pixel within that
  // object's width; the outline is left unaffected by the grading so it stays readable.
  if (uOutlineRadius > 0) {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (texelFetch(uMask, p, 0).a == 0.0) {
      float best = 1e9;
      vec3 outline = vec3(0.0);
      for (int dy = -uOutlineRadius; dy <= uOutlineRadius; ++dy)
        for (int dx = -uOutlineRadius; dx <= uOutlineRadius; ++dx) {
          vec4 m = texelFetch(uMask, p + ivec2(dx, dy), 0);
          float d2 = float(dx * dx + dy * dy);
          float w = m.a * uMaskWidthScale;
          if (m.a > 0.0 && d2 <= w * w + 0.5 && d2 < best) { best = d2; outline = m.rgb; }
        }
      if (best < 1e9) color = outline;
    }
  }
  fragColor = vec4(color, 1.0);
})";

}  // namespace shackle
