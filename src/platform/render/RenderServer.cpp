// The renderer server's state: handles, camera maths and the frame's draw lists. No GL here, so a
// headless run keeps working state and camera answers without a context.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/render/RenderInternal.h"

namespace shackle {

// Matrices here are indexed m[column][row]: m[2][3] feeds z into w, and m[3][2] is the constant
// added to depth. A wider field of view makes f smaller and so shrinks the picture, and dividing
// by Aspect() keeps x and y in proportion.
Matrix4 RenderServerState::Projection() const {
  // Camera space looks along +z (the scene's forward), so w = z and the depth maps near..far to -1..1.
  float f = 1.0f / std::tan(fieldOfView * kDegToRad * 0.5f);
  Matrix4 p;
  p.m[0][0] = f / Aspect();
  p.m[1][1] = f;
  // With the default planes 0.3 and 1000 this is about 1.0006 and the constant below about
  // -0.6002. A point at z = 0.3 then gets (0.3002 - 0.6002) / 0.3 = -1, and one at z = 1000 gets
  // 1.
  p.m[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
  p.m[2][3] = 1;
  p.m[3][2] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  // w has to be z alone, so no constant may be left in this corner.
  p.m[3][3] = 0;
  return p;
}

// The device pointer is borrowed and may be null, in which case the default 800 x 600 target
// stays. Nothing is created in GL here. The destructor makes the device current again when GL
// state exists, so the device must still be alive then or have been replaced through UseDevice.
std::unique_ptr<RenderServer> RenderServer::Create(RenderDevice* device) {
  auto server = std::make_unique<RenderServerState>();
  server->device = device;
  if (device) server->SetTargetSize(device->Width(), device->Height());
  return server;
}

RenderServer::~RenderServer() = default;

RenderServerState::~RenderServerState() {
  if (gl) {
    // GL names belong to a context, so the device's context must be current before they are
    // deleted.
    if (device) device->MakeCurrent();
    DestroyGlState(gl);
  }
}

// Moves the server to another device, or to none. What lives in the old context is released first,
// while that device is still the stored one. Meshes, sprites, texture pixels and camera state are
// kept, so the scene survives the change.
void RenderServer::UseDevice(RenderDevice* device) {
  RenderServerState& s = State(this);
  if (device == s.device) return;
  if (s.gl) {
    if (s.device) s.device->MakeCurrent();
    // Texture names go before the GlState, because DestroyTextureName still needs it. The pixels
    // stay in rgba; a zero name marks the texture as not uploaded, and the pending rectangle is
    // dropped because there is no longer a GL copy for it to patch.
    s.textures.ForEach([&](TextureId, TextureState& t) {
      DestroyTextureName(s.gl, t.glName);
      t.glName = 0;
      t.dirtyWidth = 0;
    });
    DestroyGlState(s.gl);
    s.gl = nullptr;
  }
  s.device = device;
  s.hasFrame = false;
  // The overlay's GL copy went with the old state, so the lists kept here are marked for upload
  // again.
  s.overlayChanged = true;
  if (device) SetTargetSize(device->Width(), device->Height());
}
RenderDevice* RenderServer::Device() const { return State(this).device; }

// --- Meshes ------------------------------------------------------------------------------------------

MeshInstanceId RenderServer::CreateMeshInstance(PrimitiveMesh mesh, const Matrix4& world) {
  MeshInstance m;
  m.mesh = mesh;
  m.world = world;
  return State(this).meshes.Add(m);
}
void RenderServer::DestroyMeshInstance(MeshInstanceId id) { State(this).meshes.Remove(id); }
bool RenderServer::IsAlive(MeshInstanceId id) const { return State(this).meshes.Get(id) != nullptr; }
// An id that no longer resolves makes this a no-op, as in the other setters by id. The getters
// return a fallback instead (identity, clear, false or 0), which can equal a real value, so
// IsAlive is the way to tell them apart.
void RenderServer::SetWorldMatrix(MeshInstanceId id, const Matrix4& world) {
  if (auto* m = State(this).meshes.Get(id)) m->world = world;
}
Matrix4 RenderServer::WorldMatrix(MeshInstanceId id) const {
  const auto* m = State(this).meshes.Get(id);
  return m ? m->world : Matrix4::Identity();
}
void RenderServer::SetColor(MeshInstanceId id, Color color) {
  if (auto* m = State(this).meshes.Get(id)) m->color = color;
}
Color RenderServer::GetColor(MeshInstanceId id) const {
  auto* m = State(this).meshes.Get(id);
  return m ? m->color : Color::Clear();
}
void RenderServer::SetVisible(MeshInstanceId id, bool visible) {
  if (auto* m = State(this).meshes.Get(id)) m->visible = visible;
}
bool RenderServer::IsVisible(MeshInstanceId id) const {
  auto* m = State(this).meshes.Get(id);
  return m && m->visible;
}
void RenderServer::SetUserData(MeshInstanceId id, uint64_t userData) {
  if (auto* m = State(this).meshes.Get(id)) m->userData = userData;
}
uint64_t RenderServer::UserData(MeshInstanceId id) const {
  auto* m = State(this).meshes.Get(id);
  return m ? m->userData : 0;
}
int RenderServer::MeshInstanceCount() const { return State(this).meshes.Count(); }

// --- Camera ------------------------------------------------------------------------------------------

void RenderServer::SetCameraTransform(Vector3 position, Quaternion rotation) {
  State(this).cameraPosition = position;
  // CameraWorld() builds its matrix from this rotation, so it is stored at unit length.
  State(this).cameraRotation = rotation.Normalized();
}
Vector3 RenderServer::CameraPosition() const { return State(this).cameraPosition; }
Quaternion RenderServer::CameraRotation() const { return State(this).cameraRotation; }
// The limits keep tan(half angle) usable: at 0 degrees Projection() would divide by zero, and at
// 180 the tangent runs off to infinity.
void RenderServer::SetFieldOfView(float degrees) { State(this).fieldOfView = Clamp(degrees, 1.0f, 179.0f); }
float RenderServer::FieldOfView() const { return State(this).fieldOfView; }
void RenderServer::SetClipPlanes(float nearPlane, float farPlane) {
  // The pair is taken or refused as a whole, so the stored planes keep 0 < near < far, which
  // Projection() relies on when it divides by far - near.
  if (nearPlane <= 0 || farPlane <= nearPlane) return;
  State(this).nearPlane = nearPlane;
  State(this).farPlane = farPlane;
}
void RenderServer::SetTargetSize(int width, int height) {
  // A size of zero or less leaves the previous one in place, so the aspect ratio and the divisions
  // in ScreenToWorldPoint stay valid.
  if (width <= 0 || height <= 0) return;
  State(this).targetWidth = width;
  State(this).targetHeight = height;
}
int RenderServer::TargetWidth() const { return State(this).targetWidth; }
int RenderServer::TargetHeight() const { return State(this).targetHeight; }

// Returns pixels with y growing upwards, plus the distance along the camera's forward axis as z.
// With an unrotated camera at (0, 0, -10) and an 800 x 600 target, the world origin gives (400,
// 300, 10). Behind the camera z is negative and x and y come out mirrored, so callers must check z
// before using them.
Vector3 RenderServer::WorldToScreenPoint(Vector3 world) const {
  Vector3 local = State(this).View().MultiplyPoint(world);
  // Perspective divide by the distance along the forward axis; a point on the camera plane has no
  // screen position, so it is pushed to a huge value rather than dividing by zero.
  float z = std::fabs(local.z) > kEpsilon ? local.z : kEpsilon;
  float tanHalf = std::tan(State(this).fieldOfView * kDegToRad * 0.5f);
  float ndcX = local.x / (z * tanHalf * State(this).Aspect());
  float ndcY = local.y / (z * tanHalf);
  return {(ndcX * 0.5f + 0.5f) * float(State(this).targetWidth), (ndcY * 0.5f + 0.5f) * float(State(this).targetHeight),
          local.z};
}

// The inverse of WorldToScreenPoint: screen.z is the depth along the forward axis, not the
// straight distance from the eye. At 60 degrees and 800 x 600, the point (800, 300, 10) has ndcX =
// 1 and becomes camera-space x = 0.577 * 1.333 * 10, about 7.7.
Vector3 RenderServer::ScreenToWorldPoint(Vector3 screen) const {
  float tanHalf = std::tan(State(this).fieldOfView * kDegToRad * 0.5f);
  float ndcX = screen.x / float(State(this).targetWidth) * 2.0f - 1.0f;
  float ndcY = screen.y / float(State(this).targetHeight) * 2.0f - 1.0f;
  Vector3 local{ndcX * tanHalf * State(this).Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z};
  return State(this).CameraWorld().MultiplyPoint(local);
}

Ray RenderServer::ScreenPointToRay(Vector2 screen) const {
  // Another positive depth would give the same direction, since all such points lie on one line
  // through the eye. The ray starts at the camera position, not on the near plane.
  Vector3 far = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
  return {State(this).cameraPosition, (far - State(this).cameraPosition).Normalized()};
}

// --- Light and post-processing -----------------------------------------------------------------------

void RenderServer::SetDirectionalLight(Vector3 direction, Color color, float intensity) {
  Vector3 d = direction.Normalized();
  // A usable direction has length 1 after normalising. One that does not, such as a zero vector,
  // leaves the previous direction in place while the colour and intensity below still apply.
  if (d.LengthSquared() > 0.5f) State(this).lightDirection = d;
  State(this).lightColor = color;
  State(this).lightIntensity = std::max(0.0f, intensity);
}
void RenderServer::SetAmbient(Color color) { State(this).ambient = color; }
void RenderServer::SetClearColor(Color color) { State(this).clearColor = color; }
void RenderServer::SetSaturation(float saturation) { State(this).saturation = Clamp(saturation, -1.0f, 1.0f); }
float RenderServer::Saturation() const { return State(this).saturation; }
void RenderServer::SetDepthOfField(bool enabled, float focusDistance, float focusRange, float maxBlurPixels) {
  State(this).dofEnabled = enabled;
  State(this).focusDistance = std::max(0.0f, focusDistance);
  State(this).focusRange = std::max(0.01f, focusRange);
  State(this).maxBlur = Clamp(maxBlurPixels, 0.0f, 32.0f);
}
// Compares with the strings from AntiAliasingName, so parsing and printing share one spelling. The
// match is exact, including case, and *out is left alone on failure. A new mode has to be added
// both to this list and to the switch below.
bool ParseAntiAliasing(std::string_view name, AntiAliasing* out) {
  for (AntiAliasing mode : {AntiAliasing::Off, AntiAliasing::Smooth, AntiAliasing::Multisample}) {
    if (name == AntiAliasingName(mode)) {
      *out = mode;
      return true;
    }
  }
  return false;
}

const char* AntiAliasingName(AntiAliasing mode) {
  switch (mode) {
    case AntiAliasing::Off: return "off";
    case AntiAliasing::Smooth: return "smooth";
    case AntiAliasing::Multisample: return "multisample";
  }
  // Reached for a value outside the enum; ParseAntiAliasing does not accept this string back.
  return "?";
}

void RenderServer::SetPictureOptions(const PictureOptions& options) {
  PictureOptions& o = State(this).picture;
  // Copies everything, then overwrites the numeric limits with clamped values. Picture() can
  // therefore differ from what was passed in: a shadow map size of 100 reads back as 256.
  o = options;
  o.shadowMapSize = std::clamp(options.shadowMapSize, 256, 8192);
  o.shadowDistance = Clamp(options.shadowDistance, 5.0f, 1000.0f);
  o.samples = std::clamp(options.samples, 1, 16);
  o.resolutionScale = Clamp(options.resolutionScale, 0.25f, 1.0f);
}
const PictureOptions& RenderServer::Picture() const { return State(this).picture; }

bool RenderServer::DepthOfFieldEnabled() const { return State(this).dofEnabled; }
float RenderServer::FocusDistance() const { return State(this).focusDistance; }

// --- Highlight ---------------------------------------------------------------------------------------

HighlightId RenderServer::CreateHighlight(std::span<const MeshInstanceId> instances, Color color, float width) {
  HighlightState h;
  // Ids are stored rather than pointers, so an instance may be destroyed while highlighted;
  // PrepareFrame looks each id up again and skips the missing ones.
  h.instances.assign(instances.begin(), instances.end());
  h.color = color;
  // The mask stores width / 16 in its alpha, so the largest width, 15, becomes 0.9375 and stays
  // below 1.
  h.width = Clamp(width, 0.0f, kMaskWidthScale - 1.0f);
  return State(this).highlights.Add(std::move(h));
}
void RenderServer::DestroyHighlight(HighlightId id) { State(this).highlights.Remove(id); }
bool RenderServer::IsAlive(HighlightId id) const { return State(this).highlights.Get(id) != nullptr; }
void RenderServer::SetHighlightInstances(HighlightId id, std::span<const MeshInstanceId> instances) {
  if (auto* h = State(this).highlights.Get(id)) h->instances.assign(instances.begin(), instances.end());
}
void RenderServer::SetHighlightStyle(HighlightId id, Color color, float width) {
  if (auto* h = State(this).highlights.Get(id)) {
    h->color = color;
    h->width = Clamp(width, 0.0f, kMaskWidthScale - 1.0f);
  }
}

// --- Textures and sprites ----------------------------------------------------------------------------

TextureId RenderServer::CreateTexture(int width, int height, std::span<const uint8_t> rgba) {
  // The data must be exactly four bytes per pixel, so a 2 x 2 image needs 16. Widening to size_t
  // before multiplying keeps large sizes from overflowing int. A refused image gives a default
  // handle.
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return {};
  TextureState t;
  t.width = width;
  t.height = height;
  t.rgba.assign(rgba.begin(), rgba.end());
  return State(this).textures.Add(std::move(t));
}
void RenderServer::DestroyTexture(TextureId id) {
  if (auto* t = State(this).textures.Get(id)) {
    // The GL name is released before Remove, because t points into the pool. Sprites may go on
    // holding this id; PrepareFrame then draws them without a texture.
    if (t->glName) DestroyTextureName(State(this).gl, t->glName);
    State(this).textures.Remove(id);
  }
}

bool RenderServer::IsAlive(TextureId id) const { return State(this).textures.Get(id) != nullptr; }

// Patches the CPU copy and records what changed for a later upload. A rectangle that leaves the
// texture or data of the wrong size is refused before anything is written.
bool RenderServer::UpdateTexture(TextureId id, int x, int y, int width, int height, std::span<const uint8_t> rgba) {
  TextureState* t = State(this).textures.Get(id);
  if (!t || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > t->width || y + height > t->height ||
      rgba.size() != size_t(width) * size_t(height) * 4)
    return false;
  const size_t row = size_t(width) * 4;
  // Source rows are tightly packed, while destination rows are a full texture width apart. In a
  // texture 8 pixels wide, a patch at (2, 1) starts at byte (1 * 8 + 2) * 4 = 40.
  for (int r = 0; r < height; ++r)
    std::memcpy(t->rgba.data() + (size_t(y + r) * size_t(t->width) + size_t(x)) * 4, rgba.data() + size_t(r) * row,
                row);
  // Grow the pending rectangle to cover both, so several glyphs added in a frame upload once.
  if (t->dirtyWidth == 0) {
    t->dirtyX = x, t->dirtyY = y, t->dirtyWidth = width, t->dirtyHeight = height;
  } else {
    // Rectangles at (0, 0) and (10, 2), both 4 x 4, merge into one at (0, 0) of 14 x 6. The
    // unchanged pixels in between are harmless to send, as rgba holds the full current image.
    int x0 = std::min(t->dirtyX, x), y0 = std::min(t->dirtyY, y);
    int x1 = std::max(t->dirtyX + t->dirtyWidth, x + width), y1 = std::max(t->dirtyY + t->dirtyHeight, y + height);
    t->dirtyX = x0, t->dirtyY = y0, t->dirtyWidth = x1 - x0, t->dirtyHeight = y1 - y0;
  }
  return true;
}

// --- Overlay -----------------------------------------------------------------------------------------

void RenderServer::SetOverlay(std::span<const OverlayVertex> vertices, std::span<const uint32_t> indices,
                              std::span<const OverlayDrawCommand> commands) {
  RenderServerState& s = State(this);
  // assign keeps the capacity, so a steady interface costs no allocation per frame.
  s.overlayVertices.assign(vertices.begin(), vertices.end());
  s.overlayIndices.assign(indices.begin(), indices.end());
  s.overlayCommands.assign(commands.begin(), commands.end());
  // The cover is an index into the list just replaced, so it is dropped; MarkOverlayCover has to
  // be called after SetOverlay, once for each new overlay that needs it.
  s.overlayCover.reset();
  s.overlayChanged = true;
}
void RenderServer::MarkOverlayCover(uint32_t firstIndex) { State(this).overlayCover = firstIndex; }
void RenderServer::SetReadBack(bool readBack) { State(this).readBack = readBack; }
size_t RenderServer::OverlayCommandCount() const { return State(this).overlayCommands.size(); }

SpriteId RenderServer::CreateSprite(Vector3 position, Vector2 size, Color color, TextureId texture) {
  SpriteState s;
  s.position = position;
  s.size = size;
  s.color = color;
  s.texture = texture;
  return State(this).sprites.Add(s);
}
void RenderServer::DestroySprite(SpriteId id) { State(this).sprites.Remove(id); }
bool RenderServer::IsAlive(SpriteId id) const { return State(this).sprites.Get(id) != nullptr; }
void RenderServer::SetSpritePosition(SpriteId id, Vector3 position) {
  if (auto* s = State(this).sprites.Get(id)) s->position = position;
}
void RenderServer::SetSpriteSize(SpriteId id, Vector2 size) {
  if (auto* s = State(this).sprites.Get(id)) s->size = size;
}
void RenderServer::SetSpriteColor(SpriteId id, Color color) {
  if (auto* s = State(this).sprites.Get(id)) s->color = color;
}
void RenderServer::SetSpriteTexture(SpriteId id, TextureId texture) {
  if (auto* s = State(this).sprites.Get(id)) s->texture = texture;
}
void RenderServer::SetSpriteVisible(SpriteId id, bool visible) {
  if (auto* s = State(this).sprites.Get(id)) s->visible = visible;
}

ParticleSystem& RenderServer::Particles() { return *State(this).particles; }
const RenderStats& RenderServer::Stats() const { return State(this).stats; }
const std::string& RenderServer::LastError() const { return State(this).lastError; }

// --- Frame lists -------------------------------------------------------------------------------------

namespace {

void Pack(const Matrix4& world, Color color, InstanceData* out) {
  // The matrix is stored column by column, which is the layout InstanceData promises the shader,
  // so its 16 floats are copied as they are.
  std::memcpy(out->model, &world.m[0][0], sizeof(out->model));
  out->color[0] = color.r;
  out->color[1] = color.g;
  out->color[2] = color.b;
  out->color[3] = color.a;
}

// Appends runs of equal keys over instances [first, end) whose keys are given by keyOf(i).
template <class KeyOf>
void BuildRuns(int first, int end, KeyOf keyOf, std::vector<DrawRun>* runs) {
  for (int i = first; i < end; ++i) {
    int key = keyOf(i);
    // The adjacency test keeps a run from spanning a gap when the list already holds runs from
    // elsewhere. Keys 2, 2, 0 starting at instance 5 give a run of two at 5 and a run of one at 7.
    if (!runs->empty() && runs->back().key == key && runs->back().first + runs->back().count == i)
      ++runs->back().count;
    else
      runs->push_back({key, {}, i, 1});
  }
}

// An 8-bit alpha of 255 is 1.0 and counts as opaque, while 254 is about 0.996 and already goes
// through the sorted, blended path.
bool IsTransparent(const MeshInstance& m) { return m.color.a < 0.999f; }

}  // namespace

// Rebuilds the draw lists from the current state, without GL calls. Opaque, transparent and mask
// instances are appended to one array in that order, and the runs index into it, so the stages
// cannot be reordered freely. transparentScratch holds pointers into the mesh pool, valid just
// while no instance is added or removed.
void RenderServer::PrepareFrame() {
  RenderServerState& s = State(this);
  s.instances.clear();
  s.opaqueRuns.clear();
  s.transparentRuns.clear();
  s.maskRuns.clear();
  s.billboards.clear();
  s.billboardScratch.clear();
  s.billboardTextures.clear();
  s.billboardTextureScratch.clear();
  s.billboardRuns.clear();
  s.transparentScratch.clear();
  s.stats = {};

  // Opaque instances grouped by mesh with a counting pass, so each mesh is one instanced draw.
  int counts[kPrimitiveMeshCount] = {};
  // The mesh enum value indexes the arrays directly, so its values must run from 0 to
  // kPrimitiveMeshCount - 1.
  s.meshes.ForEach([&](MeshInstanceId, const MeshInstance& m) {
    if (m.visible && !IsTransparent(m)) ++counts[int(m.mesh)];
  });
  int offsets[kPrimitiveMeshCount];
  int total = 0;
  for (int i = 0; i < kPrimitiveMeshCount; ++i) {
    // Running totals give each mesh its own block. Counts of 3, 0 and 2 give offsets 0, 3 and 3,
    // with runs at 0 (three instances) and 3 (two); a mesh with no instances gets no run.
    offsets[i] = total;
    if (counts[i]) s.opaqueRuns.push_back({i, {}, total, counts[i]});
    total += counts[i];
  }
  s.instances.resize(size_t(total));
  // The opaque pieces also cast the shadows: their box bounds the shadow map, and the lowest top
  // among them is the ground the contact darkening measures from.
  Bounds casters;
  float lowestTop = std::numeric_limits<float>::infinity();
  // This pass must sort instances by the same visible and transparent tests as the counting pass,
  // or the blocks would overflow or keep unfilled slots.
  s.meshes.ForEach([&](MeshInstanceId, const MeshInstance& m) {
    if (!m.visible) return;
    if (IsTransparent(m)) {
      s.transparentScratch.push_back(&m);
      return;
    }
    // The offset doubles as the block's write cursor, moving on by one per instance. The runs were
    // recorded earlier with their own start, so they are unaffected.
    Pack(m.world, m.color, &s.instances[size_t(offsets[int(m.mesh)]++)]);
    Bounds b = PrimitiveWorldBounds(m.mesh, m.world);
    casters.Add(b);
    lowestTop = std::min(lowestTop, b.max.y);
  });
  s.stats.opaqueInstances = total;
  // With a floor whose top is at 0 and a crate whose top is at 1, the ground is 0. Without casters
  // the infinity above must not leak out, so 0 is used.
  s.groundY = casters.Empty() ? 0.0f : lowestTop;
  s.shadow = {};
  if (s.picture.shadows) {
    // The initialiser is positional and must follow the field order of ShadowFitInput. It needs
    // the finished casters box and groundY, so it comes after the instance pass.
    s.shadow = FitShadowToView({s.cameraPosition, s.cameraRotation, s.fieldOfView, s.Aspect(), s.nearPlane,
                                s.lightDirection, casters, s.groundY, s.picture.shadowDistance,
                                s.picture.shadowMapSize});
  }

  // Transparent instances far to near, so blending composes correctly; runs of equal mesh are merged.
  Vector3 eye = s.cameraPosition;
  // Squared distance to the instance's origin orders the same as true distance and saves a square
  // root.
  s.sortKeys.clear();
  for (uint32_t i = 0; i < s.transparentScratch.size(); ++i)
    s.sortKeys.push_back({(s.transparentScratch[i]->world.Translation() - eye).LengthSquared(), i});
  // The comparison must stay strict for std::sort. Instances at equal distance end up in no
  // guaranteed order.
  std::sort(s.sortKeys.begin(), s.sortKeys.end(), [](auto& a, auto& b) { return a.first > b.first; });
  int transparentFirst = int(s.instances.size());
  for (auto& key : s.sortKeys) {
    const MeshInstance& m = *s.transparentScratch[key.second];
    s.instances.emplace_back();
    Pack(m.world, m.color, &s.instances.back());
  }
  // Merging is limited to neighbours in depth order: cube, sphere, cube stays three runs, because
  // joining the cubes would break the blending order. The key lookup still reads sortKeys, so this
  // has to finish before the billboards reuse that list.
  BuildRuns(transparentFirst, int(s.instances.size()),
            [&](int i) { return int(s.transparentScratch[s.sortKeys[size_t(i - transparentFirst)].second]->mesh); },
            &s.transparentRuns);
  s.stats.transparentInstances = int(s.sortKeys.size());

  // Highlight mask: the highlighted instances again, flat in the highlight colour, width in alpha.
  s.maxHighlightWidth = 0;
  s.highlights.ForEach([&](HighlightId, const HighlightState& h) {
    for (MeshInstanceId id : h.instances) {
      const MeshInstance* m = s.meshes.Get(id);
      // Hidden or destroyed instances and zero-width highlights add nothing to the mask, nor to
      // maxHighlightWidth.
      if (!m || !m->visible || h.width <= 0) continue;
      s.maxHighlightWidth = std::max(s.maxHighlightWidth, h.width);
      s.instances.emplace_back();
      // The highlight colour's own alpha is not used, since that slot carries the width: 4 becomes
      // 4 / 16 = 0.25.
      Pack(m->world, {h.color.r, h.color.g, h.color.b, h.width / kMaskWidthScale}, &s.instances.back());
      int i = int(s.instances.size()) - 1;
      int key = int(m->mesh);
      // No adjacency test is needed here, as this loop alone appends instances and each one
      // directly follows the last.
      if (!s.maskRuns.empty() && s.maskRuns.back().key == key) ++s.maskRuns.back().count;
      else s.maskRuns.push_back({key, {}, i, 1});
      ++s.stats.highlighted;
    }
  });

  // Sprites and particles, far to near.
  s.sprites.ForEach([&](SpriteId, const SpriteState& sp) {
    if (!sp.visible) return;
    BillboardData b{{sp.position.x, sp.position.y, sp.position.z}, {sp.size.x, sp.size.y},
                    {sp.color.r, sp.color.g, sp.color.b, sp.color.a}, 0, 0};
    s.billboardScratch.push_back(b);
    // A missing or destroyed texture is replaced by the empty handle, so such sprites draw white
    // and can share runs with particles.
    s.billboardTextureScratch.push_back(s.textures.Get(sp.texture) ? sp.texture : TextureId{});
  });
  struct Collect {
    RenderServerState* s;
  } collect{&s};
  // The callback captures nothing, so the server reaches it through the context pointer; collect
  // lives on the stack and outlasts the call.
  s.particles->ForEachEmitter(
      [](const ParticleSystem::EmitterView& view, void* context) {
        RenderServerState& s = *static_cast<Collect*>(context)->s;
        // The flags are added as bits: a soft round particle lying on the ground gets 1 + 2 = 3.
        float flags = (view.softRound ? kBillboardSoft : 0) +
                      (view.alignment == ParticleAlignment::Ground ? kBillboardGround : 0);
        for (const ParticleView& p : view.particles) {
          s.billboardScratch.push_back({{p.position.x, p.position.y, p.position.z}, {p.size, p.size},
                                        {p.color.r, p.color.g, p.color.b, p.color.a}, p.rotation, flags});
          // Pushed alongside each billboard so both scratch lists keep matching indices, which the
          // sort below depends on.
          s.billboardTextureScratch.push_back({});
        }
      },
      &collect);
  // Sprites and particles are sorted together, so the two kinds blend correctly with one another.
  s.sortKeys.clear();
  for (uint32_t i = 0; i < s.billboardScratch.size(); ++i) {
    const float* c = s.billboardScratch[i].center;
    s.sortKeys.push_back({(Vector3{c[0], c[1], c[2]} - eye).LengthSquared(), i});
  }
  std::sort(s.sortKeys.begin(), s.sortKeys.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& key : s.sortKeys) {
    s.billboards.push_back(s.billboardScratch[key.second]);
    s.billboardTextures.push_back(s.billboardTextureScratch[key.second]);
  }
  for (int i = 0; i < int(s.billboards.size()); ++i) {
    TextureId texture = s.billboardTextures[size_t(i)];
    // Runs follow depth order here too: an untextured particle between two sprites of one texture
    // splits them into three runs.
    if (!s.billboardRuns.empty() && s.billboardRuns.back().texture == texture) ++s.billboardRuns.back().count;
    else s.billboardRuns.push_back({0, texture, i, 1});
  }
  s.stats.billboards = int(s.billboards.size());
}

}  // namespace shackle
