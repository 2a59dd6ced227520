// The face of src/platform/render's server and device, for the render components, the interface and
// benches; the game includes RenderComponents.h.
// The renderer of the engine layer: the window or offscreen GL context (RenderDevice), the renderer server
// keyed by handles (meshes, camera, light, post-processing, highlight, sprites) and the CPU particle system.
// No SDL, GL or EGL type appears here; the game holds only handles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace shackle {

// Generation-checked handles (core's Handle): a default-made one is none; one whose slot was freed (or
// reused) is stale and is refused.
template <class Tag>
using RenderId = Handle<Tag>;
using MeshInstanceId = RenderId<struct MeshInstanceTag>;
using SpriteId = RenderId<struct SpriteTag>;
using TextureId = RenderId<struct TextureTag>;
using HighlightId = RenderId<struct HighlightTag>;
using EmitterId = RenderId<struct EmitterTag>;

// ---------------------------------------------------------------------------------------------------------
// Device: window or offscreen context.

enum class RenderBackend {
  Auto,          // a window when a display is there and headless is not asked, else offscreen
  Window,        // an SDL window (X11 or Wayland)
  SdlOffscreen,  // SDL's "offscreen" video driver, which makes its context through EGL
  Egl,           // EGL directly: surfaceless (Mesa), else a small pbuffer; llvmpipe when no GPU
};

struct RenderDeviceOptions {
  int width = 800;    // window size in screen units, or the offscreen target in pixels
  int height = 600;
  std::string title = "Shackle Run";
  bool headless = false;  // never open a window, even with a display
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  bool highDpi = true;  // the drawable may have more pixels than the window has screen units
  RenderBackend backend = RenderBackend::Auto;
};

// Owns SDL video (or EGL) and one OpenGL 3.3 core context. Everything GL happens on the thread that
// created it. The renderer always draws into its own framebuffer of Width() x Height() pixels; in a
// window that image is then copied to the screen by Present().
class RenderDevice {
 public:
  // Null, with a one-paragraph reason in `error`, when no GL 3.3 context can be made by any path tried.
  static std::unique_ptr<RenderDevice> Create(const RenderDeviceOptions& options, std::string& error);
  virtual ~RenderDevice() = default;

  // Which path made the context (never Auto), and a line naming the GL version and renderer.
  virtual RenderBackend Backend() const = 0;
  virtual std::string Description() const = 0;
  bool IsOffscreen() const { return Backend() != RenderBackend::Window; }

  // Drawable size in pixels (HiDPI: may be larger than the window size); read anew each frame, so a
  // resized window is followed without an event.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Window: its size in screen units; offscreen: the target size in pixels.
  virtual void SetSize(int width, int height) = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;
  void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
  virtual void SetVsync(bool vsync) = 0;
  virtual void SetTitle(const std::string& title) = 0;

  virtual void MakeCurrent() = 0;
  // Shows the back buffer (window); nothing offscreen.
  virtual void SwapBuffers() = 0;
};

const char* BackendName(RenderBackend backend);

// ---------------------------------------------------------------------------------------------------------
// Particles: a CPU simulation drawn as camera-facing (or ground-lying) quads.

enum class EmissionShape { Point, Sphere, Box, Cone, Circle };
enum class ParticleAlignment { Camera, Ground };  // ground: flat on the xz plane, turned by the rotation

struct ColorKey {
  float time = 0;  // 0..1 of the particle's life
  Color color;
};

struct ParticleBurst {
  float time = 0;  // seconds after the emitter starts a cycle
  int count = 0;
};

// One effect as a designer tunes it; read from assets/particles/<name>.json.
struct ParticleRecipe {
  std::string name;
  float duration = 1;      // one cycle, seconds
  bool looping = false;    // false: one cycle, then the emitter finishes once its particles are gone
  int maxParticles = 100;  // the pool, allocated when the emitter is created
  float rate = 10;         // particles per second over the cycle
  std::vector<ParticleBurst> bursts;
  float lifetimeMin = 1, lifetimeMax = 1;
  float speedMin = 1, speedMax = 1;    // along the shape's emission direction
  float sizeMin = 0.2f, sizeMax = 0.2f;
  float sizeEnd = 1;                   // size multiplier at the end of life (linear from 1)
  float rotationMin = 0, rotationMax = 0;  // start rotation, radians
  float angularSpeed = 0;              // radians per second
  float gravity = 0;                   // multiples of 9.81 downwards
  float drag = 0;                      // fraction of speed lost per second
  float orbitSpeed = 0;                // degrees per second about the emitter's up axis (a funnel)
  std::vector<ColorKey> colorOverLife{{0, Color::White()}, {1, Color::White()}};
  EmissionShape shape = EmissionShape::Point;
  float coneAngle = 25;                // degrees, for Cone
  Vector3 shapePosition;               // offset of the shape in the emitter's space
  Vector3 shapeScale = Vector3::One(); // box size, sphere/circle/cone radius per axis
  ParticleAlignment alignment = ParticleAlignment::Camera;
  bool softRound = true;               // round soft-edged quads; false: hard squares (confetti)
};

// Reads one recipe from JSON text; false with "file:line: what is wrong" in `error` (unknown key,
// wrong type...).
bool ParseParticleRecipe(const std::string& json, const std::string& fileName, ParticleRecipe* out,
                         std::string& error);
// Colour of a gradient at t in 0..1 (linear between keys, held beyond the ends).
Color EvaluateGradient(std::span<const ColorKey> keys, float t);

struct ParticleFinished {
  EmitterId emitter;
  uint64_t userData = 0;
};

// One particle as drawn: the renderer reads these.
struct ParticleView {
  Vector3 position;
  float size;
  float rotation;
  Color color;
};

// Made by Create(); the emitter pools live in a class of Particles.cpp that derives from this face.
class ParticleSystem {
 public:
  static std::unique_ptr<ParticleSystem> Create(uint32_t seed = 1);
  virtual ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // Reads every *.json in a folder (assets/particles); the file name without extension is the recipe's
  // name. Returns the number read; a bad file is skipped and its message appended to `errors`.
  int LoadRecipes(const std::string& folder, std::vector<std::string>& errors);
  void AddRecipe(ParticleRecipe recipe);
  const ParticleRecipe* FindRecipe(const std::string& name) const;

  // An emitter plays at once (Play is implied); the recipe is copied, so shape and start rotation can be
  // changed per emitter. None when the recipe name is unknown.
  EmitterId CreateEmitter(const ParticleRecipe& recipe, Vector3 position, Quaternion rotation = {});
  EmitterId CreateEmitter(const std::string& recipeName, Vector3 position, Quaternion rotation = {});
  void DestroyEmitter(EmitterId id);
  bool IsAlive(EmitterId id) const;

  void SetTransform(EmitterId id, Vector3 position, Quaternion rotation);
  void SetShapePosition(EmitterId id, Vector3 position);  // a tower's collider centre
  void SetShapeScale(EmitterId id, Vector3 scale);        // a wall's scale
  void SetStartRotation(EmitterId id, float radians);     // fixed start rotation (footprints)
  void SetUserData(EmitterId id, uint64_t userData);
  uint64_t UserData(EmitterId id) const;
  // Play restarts the cycle; Stop ends emission and lets live particles fade; Clear removes them too.
  void Play(EmitterId id);
  void Stop(EmitterId id);
  void Clear(EmitterId id);
  bool IsEmitting(EmitterId id) const;
  int ParticleCount(EmitterId id) const;
  int TotalParticleCount() const;

  // Advances every emitter by dt seconds. One-shot emitters whose cycle is over and whose particles are
  // all gone are reported once in Finished() (they stay alive until destroyed).
  void Step(float dt);
  const std::vector<ParticleFinished>& Finished() const;

  // Calls fn(const ParticleView&) for every live particle; alignment and shape for the whole emitter.
  struct EmitterView {
    ParticleAlignment alignment;
    bool softRound;
    std::span<const ParticleView> particles;
  };
  void ForEachEmitter(void (*fn)(const EmitterView&, void*), void* context) const;

 protected:
  ParticleSystem() = default;
};

// ---------------------------------------------------------------------------------------------------------
// Renderer server.

enum class PrimitiveMesh : uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Cone };
constexpr int kPrimitiveMeshCount = 6;

// Sizes follow the usual unit primitives: cube 1 x 1 x 1, sphere diameter 1, capsule 1 wide and 2 tall,
// cylinder 1 wide and 2 tall, plane 10 x 10 on xz facing up, cone 1 wide and 1 tall on its base.
struct MeshData {
  std::vector<float> vertices;  // x, y, z, nx, ny, nz per vertex
  std::vector<uint32_t> indices;
};
MeshData GeneratePrimitive(PrimitiveMesh mesh);

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
};

// The last frame as RGBA8. Rows are stored top row first (as in an image file); PixelAtScreen reads with
// the screen convention of the renderer (origin at the bottom-left).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  struct Pixel {
    uint8_t r, g, b, a;
  };
  Pixel PixelAtScreen(int x, int y) const;
};

// A vertex of the screen overlay: pixels of the render target, origin bottom-left, y up.
struct OverlayVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
};
// Triangles indices [firstIndex, firstIndex + indexCount) drawn with a texture (none: plain white),
// optionally clipped to a pixel rectangle (bottom-left origin).
struct OverlayDrawCommand {
  TextureId texture;
  uint32_t firstIndex = 0, indexCount = 0;
  bool clip = false;
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

constexpr Color kDefaultHighlightColor{1.0f, 0.85f, 0.1f, 1.0f};
constexpr float kDefaultHighlightWidth = 3.0f;  // pixels

struct RenderStats {
  int opaqueInstances = 0, transparentInstances = 0, billboards = 0, highlighted = 0, drawCalls = 0;
  // How the last frame was drawn: samples per pixel of the scene (1: not multisampled), whether the
  // edge-smoothing pass ran, whether the sun's shadow map was used, and the scene's own size in pixels.
  int samples = 0;
  bool smoothed = false, shadowed = false;
  // An opaque overlay picture covered the whole target (MarkOverlayCover): no 3D pass ran.
  bool sceneCovered = false;
  // That covered frame was drawn straight into the window (SetReadBack(false)): no final image.
  bool straightToWindow = false;
  int sceneWidth = 0, sceneHeight = 0;
};

// `candidate`, when the two overlay triangles from that index are an opaque picture over every pixel
// of a width x height target: an axis-aligned rectangle split in two, in an untextured, unclipped
// command, every vertex of alpha 1. Blended over anything, such a picture leaves only its own colour.
std::optional<uint32_t> FindOverlayCover(std::span<const OverlayVertex> vertices, std::span<const uint32_t> indices,
                                         std::span<const OverlayDrawCommand> commands,
                                         std::optional<uint32_t> candidate, int width, int height);

// Smoothing of the 3D scene's edges.
enum class AntiAliasing : uint8_t {
  Off,
  Smooth,       // a pass over the finished scene that blends across edges (cheap)
  Multisample,  // several samples a pixel; Smooth instead where the context offers no multisampling
};
// "off", "smooth", "multisample": the names the settings file uses. False for any other text.
bool ParseAntiAliasing(std::string_view name, AntiAliasing* out);
const char* AntiAliasingName(AntiAliasing mode);

// How the picture is made. The interface overlay is always drawn at the target's full size.
struct PictureOptions {
  bool shadows = true;           // the sun's shadow map, fitted to the camera's view
  int shadowMapSize = 2048;      // texels a side, 256..8192
  float shadowDistance = 45;     // units from the camera that shadows reach, 5..1000
  AntiAliasing antiAliasing = AntiAliasing::Multisample;
  int samples = 4;               // a pixel, for Multisample (1..16; capped by the context)
  float resolutionScale = 1;     // 0.25..1: the 3D scene's pixels along each side per target pixel
  bool ambientOcclusion = true;  // faces darken where they meet the ground
};

// State of what is drawn, keyed by handles, plus the drawing itself. Without a device it keeps state and
// answers camera questions (for headless runs that draw nothing); Draw needs the device's context.
// Screen coordinates are pixels of the render target with the origin at the BOTTOM-LEFT, y up, so a
// point's screen y grows as it rises on screen (the prisoner markers are placed in these units).
// The server's face: Create() makes the state and GL class of src/platform/render that derives from
// it, and each call reaches that state with a static cast (no pointer to follow, no virtual call).
class RenderServer {
 public:
  // device may be null (no drawing); when given it must outlive the server.
  static std::unique_ptr<RenderServer> Create(RenderDevice* device = nullptr);
  virtual ~RenderServer();
  // Hands the server a device after it was made (or takes it away with null). Every handle stays valid:
  // GL resources of the previous device are released and made anew on the next Draw.
  void UseDevice(RenderDevice* device);
  RenderDevice* Device() const;
  RenderServer(const RenderServer&) = delete;
  RenderServer& operator=(const RenderServer&) = delete;

  // Meshes. A new instance is visible, white and opaque, at the identity.
  MeshInstanceId CreateMeshInstance(PrimitiveMesh mesh, const Matrix4& world = Matrix4::Identity());
  void DestroyMeshInstance(MeshInstanceId id);
  bool IsAlive(MeshInstanceId id) const;
  void SetWorldMatrix(MeshInstanceId id, const Matrix4& world);
  Matrix4 WorldMatrix(MeshInstanceId id) const;  // the identity for an id that is gone
  void SetColor(MeshInstanceId id, Color color);  // alpha below 1: sorted and blended
  Color GetColor(MeshInstanceId id) const;
  void SetVisible(MeshInstanceId id, bool visible);
  bool IsVisible(MeshInstanceId id) const;
  void SetUserData(MeshInstanceId id, uint64_t userData);
  uint64_t UserData(MeshInstanceId id) const;
  int MeshInstanceCount() const;

  // Camera: looks along its local +z with y up. Field of view is vertical, degrees.
  void SetCameraTransform(Vector3 position, Quaternion rotation);
  Vector3 CameraPosition() const;
  Quaternion CameraRotation() const;
  void SetFieldOfView(float degrees);
  float FieldOfView() const;
  void SetClipPlanes(float nearPlane, float farPlane);
  // Target size used for the aspect and screen coordinates; follows the device at each Draw, settable
  // by hand when there is no device.
  void SetTargetSize(int width, int height);
  int TargetWidth() const;
  int TargetHeight() const;
  // (x, y) in pixels from the bottom-left; z = distance in front of the camera along its forward axis
  // (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Inverse: screen (x, y) pixels and z = distance along the camera's forward axis.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const;

  // Light: one directional light (direction it shines towards) and ambient.
  void SetDirectionalLight(Vector3 direction, Color color, float intensity = 1.0f);
  void SetAmbient(Color color);
  void SetClearColor(Color color);

  // Post-processing: saturation -1 (grey) .. 0 (normal) .. 1 (doubled); depth of field blurs what lies
  // away from the focus distance, the more the farther, up to maxBlurPixels at focusRange units away.
  void SetSaturation(float saturation);
  float Saturation() const;
  void SetDepthOfField(bool enabled, float focusDistance, float focusRange = 3.0f, float maxBlurPixels = 6.0f);
  bool DepthOfFieldEnabled() const;
  float FocusDistance() const;

  // Shadows, smooth edges and the scene's resolution; values out of range are clamped. Takes effect
  // at the next Draw (render targets are made anew when their size or samples change).
  void SetPictureOptions(const PictureOptions& options);
  const PictureOptions& Picture() const;

  // Silhouette highlight: a coloured outline of `width` pixels drawn around the given instances, seen
  // through whatever stands in front of them. An instance destroyed later simply drops out.
  HighlightId CreateHighlight(std::span<const MeshInstanceId> instances, Color color = kDefaultHighlightColor,
                              float widthPixels = kDefaultHighlightWidth);
  void DestroyHighlight(HighlightId id);
  bool IsAlive(HighlightId id) const;
  void SetHighlightInstances(HighlightId id, std::span<const MeshInstanceId> instances);
  void SetHighlightStyle(HighlightId id, Color color, float widthPixels);

  // Textures (RGBA8, rows top first), for sprites and the overlay.
  TextureId CreateTexture(int width, int height, std::span<const uint8_t> rgba);
  void DestroyTexture(TextureId id);
  bool IsAlive(TextureId id) const;
  // Rewrites a rectangle of an existing texture (RGBA8, rows top first): glyph atlases. False (nothing
  // changed) for a stale texture, a rectangle outside it or a pixel count that does not match.
  bool UpdateTexture(TextureId id, int x, int y, int width, int height, std::span<const uint8_t> rgba);

  // Screen overlay (the interface): replaces the overlay drawn on top of every following frame, in
  // command order, alpha-blended, not affected by saturation, depth of field or the highlight. Copies
  // the data. Commands whose index range runs past the indices, or indices past the vertices, are
  // skipped when drawn. UV (0, 0) is the top-left of a texture (rows are stored top first).
  void SetOverlay(std::span<const OverlayVertex> vertices, std::span<const uint32_t> indices,
                  std::span<const OverlayDrawCommand> commands);
  void ClearOverlay() { SetOverlay({}, {}, {}); }
  size_t OverlayCommandCount() const;
  // Tells that the overlay just set has, from index `firstIndex` on, an opaque picture over the whole
  // target (see FindOverlayCover): the frames drawn with it skip the 3D scene and the overlay's
  // triangles before it, none of which can show. Checked when drawn, against the target's size then:
  // a mark that does not hold draws everything. SetOverlay takes the mark away.
  void MarkOverlayCover(uint32_t firstIndex);

  // World-space sprites: a quad of `size` units facing the camera, tinted by colour (alpha blends).
  SpriteId CreateSprite(Vector3 position, Vector2 size, Color color = Color::White(), TextureId texture = {});
  void DestroySprite(SpriteId id);
  bool IsAlive(SpriteId id) const;
  void SetSpritePosition(SpriteId id, Vector3 position);
  void SetSpriteSize(SpriteId id, Vector2 size);
  void SetSpriteColor(SpriteId id, Color color);
  void SetSpriteTexture(SpriteId id, TextureId texture);
  void SetSpriteVisible(SpriteId id, bool visible);

  // The particle system whose particles are drawn with the scene.
  ParticleSystem& Particles();

  // Builds the frame's draw lists (visibility, sorting, instance data) without touching GL. Draw calls it;
  // it is public so a headless run or a benchmark can measure it alone. Allocates nothing once warm.
  void PrepareFrame();
  // Draws the frame into the device's target (and, in a window, copies it to the back buffer).
  // False when there is no device or GL resources could not be made (the reason in LastError()).
  bool Draw();
  const RenderStats& Stats() const;
  const std::string& LastError() const;

  // Whether each frame's finished image is kept to be read back (ReadPixels, screenshots): on unless
  // told otherwise. Off, a frame in a window under an opaque picture over all of it (the loading
  // screen, see MarkOverlayCover) draws the interface straight into the window, with one program and
  // one full-window pass fewer and the same pixels on screen, and leaves nothing to read back.
  void SetReadBack(bool readBack);

  // The last drawn frame. ReadPixels reuses out's buffer; false before the first Draw, and after a
  // frame drawn straight into the window.
  bool ReadPixels(Image* out);
  bool SaveScreenshotPng(const std::string& path, std::string& error);

 protected:
  RenderServer() = default;
};

// Writes RGBA8 (rows top first) as PNG; false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace shackle
