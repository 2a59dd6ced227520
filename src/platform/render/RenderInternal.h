// The renderer server behind its face: its state, shared by the state half (RenderServer.cpp) and the
// GL half (GlRenderer.cpp). Not included outside this folder and its tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/render/Render.h"

namespace shackle {

struct GlState;  // GL objects, defined in GlRenderer.cpp

struct MeshInstance {
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  Matrix4 world;
  Color color = Color::White();
  bool visible = true;
  uint64_t userData = 0;
};

struct SpriteState {
  Vector3 position;
  Vector2 size{1, 1};
  Color color = Color::White();
  TextureId texture;
  bool visible = true;
};

struct TextureState {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  unsigned glName = 0;
  // Rectangle changed by UpdateTexture since the last upload (rows top first); width 0 when clean.
  int dirtyX = 0, dirtyY = 0, dirtyWidth = 0, dirtyHeight = 0;
};

struct HighlightState {
  std::vector<MeshInstanceId> instances;
  Color color = kDefaultHighlightColor;
  float width = kDefaultHighlightWidth;
};

// Per-instance data as the vertex shader reads it: the world matrix's columns, then the colour.
struct InstanceData {
  float model[16];
  float color[4];
};

// A camera-facing quad: centre, size, colour, rotation and flags (1 soft round, 2 lying on the ground).
struct BillboardData {
  float center[3];
  float size[2];
  float color[4];
  float rotation;
  float flags;
};

// A run of consecutive instances drawn with one instanced call.
struct DrawRun {
  int key = 0;  // mesh index; 0 for billboards, which are keyed by texture
  TextureId texture;  // none: white
  int first = 0, count = 0;
};

// A world box; empty until a point is added.
struct Bounds {
  Vector3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  bool Empty() const { return min.x > max.x; }
  void Add(Vector3 p);
  void Add(const Bounds& other);
};
// The world box of a unit primitive placed by `world`.
Bounds PrimitiveWorldBounds(PrimitiveMesh mesh, const Matrix4& world);

// What the shadow map is fitted to: the camera, the sun, the casters' box and the ground's height.
struct ShadowFitInput {
  Vector3 cameraPosition;
  Quaternion cameraRotation;
  float fieldOfView = 60, aspect = 1, nearPlane = 0.3f;
  Vector3 lightDirection;
  Bounds casters;
  float groundY = 0;
  float shadowDistance = 45;
  int mapSize = 2048;
};
struct ShadowView {
  bool active = false;          // false: nothing to shadow in view (or no casters)
  Matrix4 lightViewProjection;  // world to the sun's clip space, an orthographic box (-1..1)
  float texelWorld = 0;         // world units one texel of the map covers (the larger side)
};
ShadowView FitShadowToView(const ShadowFitInput& in);

// How far one instance's shade may stray from its colour, and how much ambient a face loses where it
// meets the ground (the lit shader's uVariation and uContactShade).
constexpr float kShadeVariation = 0.12f;
constexpr float kContactShade = 0.45f;

constexpr float kBillboardSoft = 1.0f;
constexpr float kBillboardGround = 2.0f;
// The highlight mask keeps the outline width in its alpha byte as width / kMaskWidthScale.
constexpr float kMaskWidthScale = 16.0f;

// Every RenderServer is one of these (RenderServer::Create); the server's calls reach it through State().
struct RenderServerState final : RenderServer {
  ~RenderServerState() override;

  RenderDevice* device = nullptr;
  HandlePool<MeshInstanceId, MeshInstance> meshes;
  HandlePool<SpriteId, SpriteState> sprites;
  HandlePool<TextureId, TextureState> textures;
  HandlePool<HighlightId, HighlightState> highlights;
  std::unique_ptr<ParticleSystem> particles = ParticleSystem::Create();

  Vector3 cameraPosition{0, 0, -10};
  Quaternion cameraRotation;
  float fieldOfView = 60, nearPlane = 0.3f, farPlane = 1000;
  int targetWidth = 800, targetHeight = 600;

  Vector3 lightDirection = Vector3{0.3f, -1.0f, 0.5f}.Normalized();
  Color lightColor = Color::White();
  float lightIntensity = 1.0f;
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  Color clearColor{0.55f, 0.7f, 0.85f, 1};

  PictureOptions picture;
  ShadowView shadow;   // this frame's fit (PrepareFrame)
  float groundY = 0;   // the lowest top of the opaque pieces (PrepareFrame)

  float saturation = 0;
  bool dofEnabled = false;
  float focusDistance = 10, focusRange = 3, maxBlur = 6;

  // Frame lists, rebuilt by PrepareFrame; their capacity is kept so a warm frame allocates nothing.
  std::vector<InstanceData> instances;  // opaque runs, then transparent, then highlight mask
  std::vector<DrawRun> opaqueRuns, transparentRuns, maskRuns;
  std::vector<BillboardData> billboardScratch, billboards;
  std::vector<TextureId> billboardTextures, billboardTextureScratch;
  std::vector<DrawRun> billboardRuns;
  std::vector<std::pair<float, uint32_t>> sortKeys;
  std::vector<const MeshInstance*> transparentScratch;
  float maxHighlightWidth = 0;
  RenderStats stats;

  // The screen overlay as last handed over; uploaded to GL when overlayChanged.
  std::vector<OverlayVertex> overlayVertices;
  std::vector<uint32_t> overlayIndices;
  std::vector<OverlayDrawCommand> overlayCommands;
  std::optional<uint32_t> overlayCover;  // MarkOverlayCover's index, checked when drawn
  bool overlayChanged = false;

  std::string lastError;
  bool hasFrame = false;  // the final image holds the last drawn frame
  bool readBack = true;
  GlState* gl = nullptr;

  Matrix4 CameraWorld() const { return Matrix4::TRS(cameraPosition, cameraRotation, Vector3::One()); }
  Matrix4 View() const { return CameraWorld().Inverse(); }
  Matrix4 Projection() const;
  float Aspect() const { return targetHeight > 0 ? float(targetWidth) / float(targetHeight) : 1.0f; }
  // Draws the screen overlay over the frame from index `from` on (GlRenderer.cpp); false when its
  // program cannot be made.
  bool DrawOverlay(uint32_t from);
};

inline RenderServerState& State(RenderServer* server) { return static_cast<RenderServerState&>(*server); }
inline const RenderServerState& State(const RenderServer* server) {
  return static_cast<const RenderServerState&>(*server);
}

void DestroyGlState(GlState* gl);
// Releases one texture's GL name (nothing when GL was never set up).
void DestroyTextureName(GlState* gl, unsigned name);

}  // namespace shackle
