// The GL half of the renderer server: the sun's shadow map, instanced mesh draws (multisampled when
// asked), billboards, the highlight mask and the post-processing pass (edge smoothing, depth of field,
// saturation, outline), then read-back and PNG output.
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "platform/render/RenderInternal.h"
#include "platform/render/Shaders.h"

namespace shackle {

namespace {

const char* kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCenter;
layout(location = 2) in vec2 aSize;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aRotationFlags;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
flat out float vSoft;
void main() {
  vec2 c = aCorner * aSize;
  float s = sin(aRotationFlags.x), k = cos(aRotationFlags.x);
  vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
  float flags = aRotationFlags.y;
  bool ground = flags >= 2.0;
  vec3 world = ground ? aCenter + vec3(r.x, 0.0, r.y) : aCenter + uCameraRight * r.x + uCameraUp * r.y;
  vUv = aCorner + 0.5;
  vColor = aColor;
  vSoft = mod(flags, 2.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
})";

const char* kBillboardFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in float vSoft;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  // Texture rows are stored top first, so v runs downwards in the image.
  vec4 c = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
  if (vSoft > 0.5) c.a *= 1.0 - smoothstep(0.2, 0.5, length(vUv - 0.5));
  if (c.a <= 0.003) discard;
  fragColor = c;
})";

// The overlay works in pixels of the target, origin bottom-left; uv (0, 0) is a texture's top-left,
// which is where its first stored row lands, so uv passes through unchanged.
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uTargetSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
})";

const char* kOverlayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; })";

// The finished image copied to the window pixel for pixel, drawn with kPostVertex's triangle. A draw
// of our own rather than a framebuffer blit: a software driver builds its blit shaders anew in every
// process, while this one comes from the driver's shader cache.
const char* kPresentFragment = R"(#version 330 core
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = texelFetch(uImage, ivec2(gl_FragCoord.xy), 0); })";

}  // namespace

// The shader programs, each linked the first time a frame needs it: the loading screen's first frame
// under its opaque panel needs only the interface's.
enum class GlProgram { Mesh, Mask, Billboard, Post, Overlay, Depth, Present };

struct GlState {
  GLuint meshProgram = 0, maskProgram = 0, billboardProgram = 0, postProgram = 0, depthProgram = 0;
  GLuint presentProgram = 0;
  GLuint meshVao[kPrimitiveMeshCount] = {}, meshVbo[kPrimitiveMeshCount] = {}, meshEbo[kPrimitiveMeshCount] = {};
  GLsizei indexCount[kPrimitiveMeshCount] = {};
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint billboardVao = 0, cornerVbo = 0, billboardVbo = 0;
  size_t billboardCapacity = 0;
  GLuint postVao = 0, whiteTexture = 0;
  GLuint overlayProgram = 0, overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
  size_t overlayVertexCapacity = 0, overlayIndexCapacity = 0;
  GLint overlayTargetSize = -1, overlayTexture = -1;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, maskFbo = 0, maskColor = 0, finalFbo = 0, finalColor = 0;
  int width = 0, height = 0;
  // The 3D scene may be drawn smaller than the target (the resolution scale) and with several samples a
  // pixel: then into msaaFbo, resolved into sceneColor and sceneDepth before post-processing.
  int sceneWidth = 0, sceneHeight = 0, samples = 1;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  int maxSamples = 0;  // what the context offers; below 2 multisampling falls back to edge smoothing
  // The sun's shadow map: depth only, compared in the lookup.
  GLuint shadowFbo = 0, shadowMap = 0;
  int shadowSize = 0;
  // Uniform locations.
  GLint meshViewProjection = -1, toLight = -1, lightColor = -1, ambient = -1, maskViewProjection = -1;
  GLint variation = -1, bevel = -1, groundY = -1, contactShade = -1, shadows = -1, shadowMapUnit = -1,
        shadowMatrix = -1, shadowTexel = -1, normalOffset = -1, depthViewProjection = -1;
  GLint bbViewProjection = -1, bbRight = -1, bbUp = -1, bbTexture = -1;
  GLint postScene = -1, postDepth = -1, postMask = -1, postTexel = -1, postSaturation = -1, postDof = -1,
        postFocus = -1, postFocusRange = -1, postMaxBlur = -1, postNear = -1, postFar = -1,
        postOutlineRadius = -1, postMaskScale = -1, postSmooth = -1, postSceneTexel = -1;
};

namespace {

GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLuint MakeTexture(GLint internalFormat, GLenum format, GLenum type, int w, int h, const void* pixels,
                   GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, type, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// The 3D scene's targets: its image and depth, the highlight mask, the multisampled scene.
void DeleteSceneTargets(GlState& g) {
  GLuint fbos[] = {g.sceneFbo, g.maskFbo, g.msaaFbo};
  glDeleteFramebuffers(3, fbos);
  GLuint textures[] = {g.sceneColor, g.sceneDepth, g.maskColor};
  glDeleteTextures(3, textures);
  GLuint renderbuffers[] = {g.msaaColor, g.msaaDepth};
  glDeleteRenderbuffers(2, renderbuffers);
  g.sceneFbo = g.maskFbo = g.sceneColor = g.sceneDepth = g.maskColor = 0;
  g.msaaFbo = g.msaaColor = g.msaaDepth = 0;
  g.sceneWidth = g.sceneHeight = 0;
}

void DeleteTargets(GlState& g) {
  DeleteSceneTargets(g);
  glDeleteFramebuffers(1, &g.finalFbo);
  glDeleteTextures(1, &g.finalColor);
  g.finalFbo = g.finalColor = 0;
}

// The multisampled scene: colour and depth renderbuffers of `samples` samples, at the scene's size.
bool MakeMultisampleTarget(GlState& g, std::string& error) {
  glGenRenderbuffers(1, &g.msaaColor);
  glBindRenderbuffer(GL_RENDERBUFFER, g.msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_RGBA8, g.sceneWidth, g.sceneHeight);
  glGenRenderbuffers(1, &g.msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, g.msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_DEPTH_COMPONENT24, g.sceneWidth, g.sceneHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &g.msaaFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.msaaDepth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) error = "multisampled render target framebuffer incomplete";
  return complete;
}

// A framebuffer drawing into `color` (and `depth`, when given).
bool MakeFramebuffer(GLuint* fbo, GLuint color, GLuint depth, std::string& error) {
  glGenFramebuffers(1, fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) error = "render target framebuffer incomplete";
  return complete;
}

// The final image, w x h: the target. The scene's targets are made again for it when next drawn.
bool MakeFinalTarget(GlState& g, int w, int h, std::string& error) {
  DeleteTargets(g);
  g.width = w;
  g.height = h;
  g.finalColor = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h, nullptr, GL_NEAREST);
  return MakeFramebuffer(&g.finalFbo, g.finalColor, 0, error);
}

// The 3D scene, sceneW x sceneH with `samples` samples, and the highlight mask at the target's size:
// made when a frame first draws a scene (the loading screen's first frame under its panel draws none).
bool MakeSceneTargets(GlState& g, int sceneW, int sceneH, int samples, std::string& error) {
  DeleteSceneTargets(g);
  g.sceneWidth = sceneW;
  g.sceneHeight = sceneH;
  g.samples = samples;
  g.sceneColor = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, sceneW, sceneH, nullptr, GL_LINEAR);
  g.sceneDepth =
      MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, sceneW, sceneH, nullptr, GL_NEAREST);
  g.maskColor = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, g.width, g.height, nullptr, GL_NEAREST);
  if (!MakeFramebuffer(&g.sceneFbo, g.sceneColor, g.sceneDepth, error) ||
      !MakeFramebuffer(&g.maskFbo, g.maskColor, 0, error))
    return false;
  return samples < 2 || MakeMultisampleTarget(g, error);
}

void DeleteShadowTarget(GlState& g) {
  glDeleteFramebuffers(1, &g.shadowFbo);
  glDeleteTextures(1, &g.shadowMap);
  g.shadowFbo = g.shadowMap = 0;
  g.shadowSize = 0;
}

// A square depth texture the lit shader compares against (linear filtering blends four comparisons).
bool MakeShadowTarget(GlState& g, int size, std::string& error) {
  DeleteShadowTarget(g);
  g.shadowMap = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, size, size, nullptr, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &g.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowMap, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "shadow map framebuffer incomplete";
    DeleteShadowTarget(g);
    return false;
  }
  g.shadowSize = size;
  return true;
}

// Points the instance attributes (2..6) of the bound VAO at instance `first` of the instance buffer.
void PointInstanceAttributes(int first) {
  const GLsizei stride = sizeof(InstanceData);
  const size_t base = size_t(first) * sizeof(InstanceData);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + size_t(c) * 16));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 64));
}

void PointBillboardAttributes(int first) {
  const GLsizei stride = sizeof(BillboardData);
  const size_t base = size_t(first) * sizeof(BillboardData);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 12));
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 20));
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 36));
}

// Where a program's uniforms are, read once it is linked: each name's location goes to its slot.
struct UniformSlot {
  GLint GlState::*slot;
  const char* name;
};
void FindUniforms(GlState& g, GLuint program, std::initializer_list<UniformSlot> uniforms) {
  for (const UniformSlot& u : uniforms) g.*u.slot = glGetUniformLocation(program, u.name);
}

void FindUniforms(GlState& g, GlProgram program) {
  using G = GlState;
  switch (program) {
    case GlProgram::Mesh:
      FindUniforms(g, g.meshProgram, {{&G::meshViewProjection, "uViewProjection"}, {&G::toLight, "uToLight"},
                                      {&G::lightColor, "uLightColor"}, {&G::ambient, "uAmbient"},
                                      {&G::variation, "uVariation"}, {&G::bevel, "uBevel"}, {&G::groundY, "uGroundY"},
                                      {&G::contactShade, "uContactShade"}, {&G::shadows, "uShadows"},
                                      {&G::shadowMapUnit, "uShadowMap"}, {&G::shadowMatrix, "uShadowMatrix"},
                                      {&G::shadowTexel, "uShadowTexel"}, {&G::normalOffset, "uNormalOffset"}});
      break;
    case GlProgram::Depth: FindUniforms(g, g.depthProgram, {{&G::depthViewProjection, "uViewProjection"}}); break;
    case GlProgram::Mask: FindUniforms(g, g.maskProgram, {{&G::maskViewProjection, "uViewProjection"}}); break;
    case GlProgram::Billboard:
      FindUniforms(g, g.billboardProgram, {{&G::bbViewProjection, "uViewProjection"}, {&G::bbRight, "uCameraRight"},
                                           {&G::bbUp, "uCameraUp"}, {&G::bbTexture, "uTexture"}});
      break;
    case GlProgram::Post:
      FindUniforms(g, g.postProgram, {{&G::postScene, "uScene"}, {&G::postDepth, "uDepth"}, {&G::postMask, "uMask"},
                                      {&G::postTexel, "uTexel"}, {&G::postSaturation, "uSaturation"},
                                      {&G::postDof, "uDof"}, {&G::postFocus, "uFocus"},
                                      {&G::postFocusRange, "uFocusRange"}, {&G::postMaxBlur, "uMaxBlur"},
                                      {&G::postNear, "uNear"}, {&G::postFar, "uFar"},
                                      {&G::postOutlineRadius, "uOutlineRadius"},
                                      {&G::postMaskScale, "uMaskWidthScale"}, {&G::postSmooth, "uSmooth"},
                                      {&G::postSceneTexel, "uSceneTexel"}});
      break;
    case GlProgram::Overlay:
      FindUniforms(g, g.overlayProgram, {{&G::overlayTargetSize, "uTargetSize"}, {&G::overlayTexture, "uTexture"}});
      break;
    case GlProgram::Present: break;  // its one sampler reads unit 0, the default
  }
}

// Makes the program current, linking it first if no frame has used it yet; false with the reason
// when it does not compile or link.
bool UseProgram(GlState& g, GlProgram program, std::string& error) {
  struct Source {
    GLuint* name;
    const char *vertex, *fragment;
  };
  const Source source = [&]() -> Source {
    switch (program) {
      case GlProgram::Mesh: return {&g.meshProgram, kMeshVertex, kLitFragment};
      case GlProgram::Mask: return {&g.maskProgram, kMeshVertex, kMaskFragment};
      case GlProgram::Billboard: return {&g.billboardProgram, kBillboardVertex, kBillboardFragment};
      case GlProgram::Post: return {&g.postProgram, kPostVertex, kPostFragment};
      case GlProgram::Overlay: return {&g.overlayProgram, kOverlayVertex, kOverlayFragment};
      case GlProgram::Depth: return {&g.depthProgram, kMeshVertex, kDepthFragment};
      case GlProgram::Present: return {&g.presentProgram, kPostVertex, kPresentFragment};
    }
    return {nullptr, nullptr, nullptr};
  }();
  if (!*source.name) {
    *source.name = Link(source.vertex, source.fragment, error);
    if (!*source.name) return false;
    FindUniforms(g, program);
  }
  glUseProgram(*source.name);
  return true;
}

GlState* CreateGlState() {
  auto* g = new GlState();
  glGetIntegerv(GL_MAX_SAMPLES, &g->maxSamples);

  glGenBuffers(1, &g->instanceVbo);
  for (int i = 0; i < kPrimitiveMeshCount; ++i) {
    MeshData mesh = GeneratePrimitive(PrimitiveMesh(i));
    g->indexCount[i] = GLsizei(mesh.indices.size());
    glGenVertexArrays(1, &g->meshVao[i]);
    glBindVertexArray(g->meshVao[i]);
    glGenBuffers(1, &g->meshVbo[i]);
    glBindBuffer(GL_ARRAY_BUFFER, g->meshVbo[i]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glGenBuffers(1, &g->meshEbo[i]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->meshEbo[i]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g->instanceVbo);
    for (GLuint a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &g->billboardVao);
  glBindVertexArray(g->billboardVao);
  glGenBuffers(1, &g->cornerVbo);
  glBindBuffer(GL_ARRAY_BUFFER, g->cornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glGenBuffers(1, &g->billboardVbo);
  for (GLuint a = 1; a <= 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenVertexArrays(1, &g->postVao);

  glGenVertexArrays(1, &g->overlayVao);
  glBindVertexArray(g->overlayVao);
  glGenBuffers(1, &g->overlayVbo);
  glGenBuffers(1, &g->overlayEbo);
  glBindBuffer(GL_ARRAY_BUFFER, g->overlayVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->overlayEbo);
  static_assert(sizeof(OverlayVertex) == 32, "overlay vertex layout: position, uv, colour as floats");
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<const void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<const void*>(16));

  const uint8_t white[4] = {255, 255, 255, 255};
  g->whiteTexture = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, 1, white, GL_NEAREST);
  glBindVertexArray(0);
  return g;
}

// Grows a streaming buffer geometrically (never shrinks) and uploads `bytes` into it.
void Upload(GLuint buffer, size_t* capacity, const void* data, size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > *capacity) {
    size_t grown = *capacity ? *capacity : 4096;
    while (grown < bytes) grown *= 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grown), nullptr, GL_STREAM_DRAW);
    *capacity = grown;
  } else {
    // Orphan the old contents so the driver need not wait for the previous frame.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(*capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

// Like Upload, for any buffer target (the overlay's element buffer is bound to its VAO).
void UploadTo(GLenum target, GLuint buffer, size_t* capacity, const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > *capacity) {
    size_t grown = *capacity ? *capacity : 4096;
    while (grown < bytes) grown *= 2;
    glBufferData(target, GLsizeiptr(grown), nullptr, GL_DYNAMIC_DRAW);
    *capacity = grown;
  }
  if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Makes the texture's GL copy on first use and sends the rectangle UpdateTexture changed since.
GLuint PrepareTexture(TextureState& t) {
  if (!t.glName) {
    t.glName = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, t.width, t.height, t.rgba.data(), GL_LINEAR);
    t.dirtyWidth = 0;
  } else if (t.dirtyWidth > 0) {
    glBindTexture(GL_TEXTURE_2D, t.glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width);
    const uint8_t* first = t.rgba.data() + (size_t(t.dirtyY) * size_t(t.width) + size_t(t.dirtyX)) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, t.dirtyX, t.dirtyY, t.dirtyWidth, t.dirtyHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    t.dirtyWidth = 0;
  }
  return t.glName;
}

// bevelUniform (-1: none) is told, run by run, whether cubes are being drawn.
void DrawRuns(GlState& g, const std::vector<DrawRun>& runs, RenderStats* stats, GLint bevelUniform = -1) {
  for (const DrawRun& run : runs) {
    if (bevelUniform >= 0) glUniform1f(bevelUniform, run.key == int(PrimitiveMesh::Cube) ? 1.0f : 0.0f);
    glBindVertexArray(g.meshVao[run.key]);
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    PointInstanceAttributes(run.first);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount[run.key], GL_UNSIGNED_INT, nullptr, run.count);
    ++stats->drawCalls;
  }
}

}  // namespace

void DestroyGlState(GlState* g) {
  if (!g) return;
  DeleteTargets(*g);
  DeleteShadowTarget(*g);
  glDeleteProgram(g->depthProgram);
  glDeleteProgram(g->meshProgram);
  glDeleteProgram(g->maskProgram);
  glDeleteProgram(g->billboardProgram);
  glDeleteProgram(g->postProgram);
  glDeleteProgram(g->overlayProgram);
  glDeleteProgram(g->presentProgram);
  GLuint overlayBuffers[] = {g->overlayVbo, g->overlayEbo};
  glDeleteBuffers(2, overlayBuffers);
  glDeleteVertexArrays(1, &g->overlayVao);
  glDeleteVertexArrays(kPrimitiveMeshCount, g->meshVao);
  glDeleteBuffers(kPrimitiveMeshCount, g->meshVbo);
  glDeleteBuffers(kPrimitiveMeshCount, g->meshEbo);
  GLuint buffers[] = {g->instanceVbo, g->cornerVbo, g->billboardVbo};
  glDeleteBuffers(3, buffers);
  glDeleteVertexArrays(1, &g->billboardVao);
  glDeleteVertexArrays(1, &g->postVao);
  glDeleteTextures(1, &g->whiteTexture);
  delete g;
}

void DestroyTextureName(GlState* gl, unsigned name) {
  if (gl && name) glDeleteTextures(1, &name);
}

namespace {

// The scene's size and samples the options ask for, as this context can give them.
void ChooseSceneTarget(const RenderServerState& s, const GlState& g, int* w, int* h, int* samples, bool* smooth) {
  const PictureOptions& o = s.picture;
  *w = std::max(1, int(std::lround(float(s.targetWidth) * o.resolutionScale)));
  *h = std::max(1, int(std::lround(float(s.targetHeight) * o.resolutionScale)));
  bool multisample = o.antiAliasing == AntiAliasing::Multisample && g.maxSamples >= 2 && o.samples >= 2;
  *samples = multisample ? std::min(o.samples, g.maxSamples) : 1;
  *smooth = o.antiAliasing == AntiAliasing::Smooth || (o.antiAliasing == AntiAliasing::Multisample && !multisample);
}

// Depth of every opaque instance as the sun sees it, into the shadow map.
bool DrawShadowMap(RenderServerState& s, GlState& g) {
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glViewport(0, 0, g.shadowSize, g.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Pushed back by the slope as well as a constant, so a lit face does not shade itself in stripes.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  if (!UseProgram(g, GlProgram::Depth, s.lastError)) return false;
  glUniformMatrix4fv(g.depthViewProjection, 1, GL_FALSE, &s.shadow.lightViewProjection.m[0][0]);
  DrawRuns(g, s.opaqueRuns, &s.stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

// The lit mesh shader's light, shade and shadow values for this frame.
void SetLighting(const RenderServerState& s, const GlState& g, bool shadowed) {
  Vector3 toLight = -s.lightDirection;
  glUniform3f(g.toLight, toLight.x, toLight.y, toLight.z);
  glUniform3f(g.lightColor, s.lightColor.r * s.lightIntensity, s.lightColor.g * s.lightIntensity,
              s.lightColor.b * s.lightIntensity);
  glUniform3f(g.ambient, s.ambient.r, s.ambient.g, s.ambient.b);
  glUniform1f(g.variation, kShadeVariation);
  glUniform1f(g.groundY, s.groundY);
  glUniform1f(g.contactShade, s.picture.ambientOcclusion ? kContactShade : 0.0f);
  glUniform1i(g.shadows, shadowed ? 1 : 0);
  glUniform1i(g.shadowMapUnit, 3);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowed ? g.shadowMap : 0);
  glActiveTexture(GL_TEXTURE0);
  if (!shadowed) return;
  // Light clip space (-1..1) to the map's coordinates and depth (0..1).
  Matrix4 toMap;
  toMap.m[0][0] = toMap.m[1][1] = toMap.m[2][2] = 0.5f;
  toMap.m[3][0] = toMap.m[3][1] = toMap.m[3][2] = 0.5f;
  Matrix4 shadowMatrix = toMap * s.shadow.lightViewProjection;
  glUniformMatrix4fv(g.shadowMatrix, 1, GL_FALSE, &shadowMatrix.m[0][0]);
  glUniform1f(g.shadowTexel, 1.0f / float(g.shadowSize));
  glUniform1f(g.normalOffset, s.shadow.texelWorld * 1.5f);
}

// The 3D scene: shadow map, meshes, billboards, the highlight mask and the post-processing pass into
// the final image.
bool DrawScene(RenderServerState& s, GlState& g, int sceneW, int sceneH, int samples, bool smooth) {
  if ((g.sceneWidth != sceneW || g.sceneHeight != sceneH || g.samples != samples) &&
      !MakeSceneTargets(g, sceneW, sceneH, samples, s.lastError))
    return false;
  // Textures used by sprites are uploaded the first time they are drawn.
  for (const DrawRun& run : s.billboardRuns) {
    TextureState* t = run.texture ? s.textures.Get(run.texture) : nullptr;
    if (t) PrepareTexture(*t);
  }

  Matrix4 viewProjection = s.Projection() * s.View();
  Upload(g.instanceVbo, &g.instanceCapacity, s.instances.data(), s.instances.size() * sizeof(InstanceData));

  // The shadow map is made when a frame first casts shadows.
  if (s.picture.shadows && s.shadow.active && g.shadowSize != s.picture.shadowMapSize &&
      !MakeShadowTarget(g, s.picture.shadowMapSize, s.lastError))
    return false;
  const bool shadowed = s.picture.shadows && s.shadow.active && g.shadowSize > 0;
  if (shadowed && !DrawShadowMap(s, g)) return false;
  s.stats.shadowed = shadowed;

  // Scene.
  glBindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? g.msaaFbo : g.sceneFbo);
  glViewport(0, 0, sceneW, sceneH);
  glClearColor(s.clearColor.r, s.clearColor.g, s.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Culling stays off: mirrored (negative-scale) pieces and open planes must show from both sides.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (!UseProgram(g, GlProgram::Mesh, s.lastError)) return false;
  glUniformMatrix4fv(g.meshViewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
  SetLighting(s, g, shadowed);
  DrawRuns(g, s.opaqueRuns, &s.stats, g.bevel);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawRuns(g, s.transparentRuns, &s.stats, g.bevel);

  if (!s.billboards.empty()) {
    Upload(g.billboardVbo, &g.billboardCapacity, s.billboards.data(), s.billboards.size() * sizeof(BillboardData));
    if (!UseProgram(g, GlProgram::Billboard, s.lastError)) return false;
    glUniformMatrix4fv(g.bbViewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
    Vector3 right = s.cameraRotation * Vector3::Right(), up = s.cameraRotation * Vector3::Up();
    glUniform3f(g.bbRight, right.x, right.y, right.z);
    glUniform3f(g.bbUp, up.x, up.y, up.z);
    glUniform1i(g.bbTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.billboardVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.billboardVbo);
    for (const DrawRun& run : s.billboardRuns) {
      TextureState* t = run.texture ? s.textures.Get(run.texture) : nullptr;
      glBindTexture(GL_TEXTURE_2D, t ? t->glName : g.whiteTexture);
      PointBillboardAttributes(run.first);
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, run.count);
      ++s.stats.drawCalls;
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  // The samples of each pixel are blended into the scene image; depth keeps one sample, which is all
  // the depth of field needs.
  if (samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.sceneFbo);
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }

  // Highlight mask: no depth test, so an outline shows through walls and cage bars.
  glBindFramebuffer(GL_FRAMEBUFFER, g.maskFbo);
  glViewport(0, 0, g.width, g.height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!s.maskRuns.empty()) {
    glDisable(GL_DEPTH_TEST);
    if (!UseProgram(g, GlProgram::Mask, s.lastError)) return false;
    glUniformMatrix4fv(g.maskViewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
    DrawRuns(g, s.maskRuns, &s.stats);
  }

  // Post-processing into the final image, at the target's size.
  glBindFramebuffer(GL_FRAMEBUFFER, g.finalFbo);
  glDisable(GL_DEPTH_TEST);
  if (!UseProgram(g, GlProgram::Post, s.lastError)) return false;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.sceneColor);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.sceneDepth);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, g.maskColor);
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(g.postScene, 0);
  glUniform1i(g.postDepth, 1);
  glUniform1i(g.postMask, 2);
  // The depth of field's blur is in pixels of the target, whatever the scene's own resolution.
  glUniform2f(g.postTexel, 1.0f / float(g.width), 1.0f / float(g.height));
  glUniform2f(g.postSceneTexel, 1.0f / float(sceneW), 1.0f / float(sceneH));
  glUniform1i(g.postSmooth, smooth ? 1 : 0);
  glUniform1f(g.postSaturation, s.saturation);
  glUniform1i(g.postDof, s.dofEnabled ? 1 : 0);
  glUniform1f(g.postFocus, s.focusDistance);
  glUniform1f(g.postFocusRange, s.focusRange);
  glUniform1f(g.postMaxBlur, s.maxBlur);
  glUniform1f(g.postNear, s.nearPlane);
  glUniform1f(g.postFar, s.farPlane);
  glUniform1i(g.postOutlineRadius, s.maskRuns.empty() ? 0 : int(std::ceil(s.maxHighlightWidth)));
  glUniform1f(g.postMaskScale, kMaskWidthScale);
  glBindVertexArray(g.postVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++s.stats.drawCalls;
  return true;
}

// The final image into the window's back buffer, then shown.
bool Present(RenderServerState& s, GlState& g) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, g.width, g.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  if (!UseProgram(g, GlProgram::Present, s.lastError)) return false;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.finalColor);
  glBindVertexArray(g.postVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  s.device->SwapBuffers();
  return true;
}

}  // namespace

bool RenderServer::Draw() {
  RenderServerState& s = State(this);
  if (!s.device) {
    s.lastError = "no render device: the server keeps state only";
    return false;
  }
  s.device->MakeCurrent();
  SetTargetSize(s.device->Width(), s.device->Height());
  if (!s.gl) s.gl = CreateGlState();
  GlState& g = *s.gl;
  int sceneW = 0, sceneH = 0, samples = 1;
  bool smooth = false;
  ChooseSceneTarget(s, g, &sceneW, &sceneH, &samples, &smooth);
  if ((g.width != s.targetWidth || g.height != s.targetHeight) &&
      !MakeFinalTarget(g, s.targetWidth, s.targetHeight, s.lastError))
    return false;
  PrepareFrame();
  s.stats.samples = samples;
  s.stats.smoothed = smooth;
  s.stats.sceneWidth = sceneW;
  s.stats.sceneHeight = sceneH;

  // Under an opaque interface picture over the whole target (the loading screen) nothing of the scene
  // can show: the final image starts from that picture instead.
  const std::optional<uint32_t> cover = FindOverlayCover(s.overlayVertices, s.overlayIndices, s.overlayCommands,
                                                         s.overlayCover, g.width, g.height);
  s.stats.sceneCovered = cover.has_value();
  // A covered frame nobody reads back goes into the window's back buffer instead: the same triangles
  // blended the same way as into the final image, which the present pass would copy pixel for pixel.
  const bool straight = cover && !s.readBack && !s.device->IsOffscreen();
  s.stats.straightToWindow = straight;
  if (cover) {
    s.stats.smoothed = false;
    glBindFramebuffer(GL_FRAMEBUFFER, straight ? 0 : g.finalFbo);
    glViewport(0, 0, g.width, g.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  } else if (!DrawScene(s, g, sceneW, sceneH, samples, smooth)) {
    return false;
  }
  if (!s.DrawOverlay(cover.value_or(0))) return false;
  glBindVertexArray(0);

  if (straight) {
    s.device->SwapBuffers();
  } else if (!s.device->IsOffscreen() && !Present(s, g)) {
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.hasFrame = !straight;
  return true;
}

// The overlay goes on the final image, after grading and outline, so the interface keeps its colours.
// Triangles before index `from` are hidden under an opaque picture and left out.
bool RenderServerState::DrawOverlay(uint32_t from) {
  RenderServerState& s = *this;
  GlState& g = *s.gl;
  if (s.overlayCommands.empty()) return true;
  glBindVertexArray(g.overlayVao);
  if (s.overlayChanged) {
    UploadTo(GL_ARRAY_BUFFER, g.overlayVbo, &g.overlayVertexCapacity, s.overlayVertices.data(),
             s.overlayVertices.size() * sizeof(OverlayVertex));
    UploadTo(GL_ELEMENT_ARRAY_BUFFER, g.overlayEbo, &g.overlayIndexCapacity, s.overlayIndices.data(),
             s.overlayIndices.size() * sizeof(uint32_t));
    s.overlayChanged = false;
  }
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Colour blends over the scene; the target's alpha stays opaque for screenshots.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  if (!UseProgram(g, GlProgram::Overlay, s.lastError)) return false;
  glUniform2f(g.overlayTargetSize, float(g.width), float(g.height));
  glUniform1i(g.overlayTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  const size_t indexCount = s.overlayIndices.size();
  const uint32_t vertexCount = uint32_t(s.overlayVertices.size());
  for (OverlayDrawCommand c : s.overlayCommands) {
    if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > indexCount) continue;
    if (c.firstIndex + c.indexCount <= from) continue;
    if (c.firstIndex < from) c.indexCount -= from - c.firstIndex, c.firstIndex = from;
    // An index past the vertices would read outside the buffer; such a command is dropped whole.
    bool inRange = true;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount && inRange; ++i)
      inRange = s.overlayIndices[i] < vertexCount;
    if (!inRange) continue;
    if (c.clip) {
      if (c.clipWidth <= 0 || c.clipHeight <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      glScissor(c.clipX, c.clipY, c.clipWidth, c.clipHeight);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    TextureState* t = c.texture ? s.textures.Get(c.texture) : nullptr;
    glBindTexture(GL_TEXTURE_2D, t ? PrepareTexture(*t) : g.whiteTexture);
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
    ++s.stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return true;
}

bool RenderServer::ReadPixels(Image* out) {
  RenderServerState& s = State(this);
  if (!s.hasFrame || !s.gl) return false;
  s.device->MakeCurrent();
  GlState& g = *s.gl;
  out->width = g.width;
  out->height = g.height;
  out->rgba.resize(size_t(g.width) * size_t(g.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.finalFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL returns the bottom row first; flip in place to the top-first order of image files.
  size_t row = size_t(g.width) * 4;
  uint8_t* data = out->rgba.data();
  for (int y = 0; y < g.height / 2; ++y) {
    uint8_t* a = data + size_t(y) * row;
    uint8_t* b = data + size_t(g.height - 1 - y) * row;
    for (size_t i = 0; i < row; ++i) std::swap(a[i], b[i]);
  }
  return true;
}

bool RenderServer::SaveScreenshotPng(const std::string& path, std::string& error) {
  Image image;
  if (!ReadPixels(&image)) {
    error = "no frame has been drawn yet";
    return false;
  }
  return WritePng(path, image, error);
}

Image::Pixel Image::PixelAtScreen(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = rgba.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    error = "image is empty or its size does not match its pixels";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write PNG file " + path;
    return false;
  }
  return true;
}

}  // namespace shackle
