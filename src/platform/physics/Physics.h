// The face of src/platform/physics's server, for the physics components, other platform folders and
// benches; the game includes PhysicsComponents.h.
// The physics server: rigid bodies, colliders, layers, forces, queries, contact and trigger events and the
// ball's rope, all keyed by handles. The component layer holds handles, pushes its objects' state in
// before each fixed step and pulls the results out after it; no Bullet type ever appears here.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace shackle {

// Generation-checked handles (core's Handle): one to something destroyed never reaches its slot's next
// occupant. A default-made handle is none.
using BodyId = Handle<struct BodyTag>;
using ColliderId = Handle<struct ColliderTag>;
using RopeId = Handle<struct RopeTag>;

// The only step length the world accepts: the engine's physics clock ticks at 50 Hz.
constexpr float kFixedStep = 0.02f;
constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t LayerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }

// How AddForce treats its vector: a force or an acceleration acts over the next step; an impulse or a
// velocity change acts at once. Force and impulse are divided by the mass, the other two are not.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Axes a body may not move along or turn about, in world space. Combine with |.
enum class Freeze : uint32_t {
  None = 0,
  PositionX = 1u << 0,
  PositionY = 1u << 1,
  PositionZ = 1u << 2,
  RotationX = 1u << 3,
  RotationY = 1u << 4,
  RotationZ = 1u << 5,
  Position = 0x7,
  Rotation = 0x38,
  All = 0x3f,
};
constexpr Freeze operator|(Freeze a, Freeze b) { return Freeze(uint32_t(a) | uint32_t(b)); }
constexpr Freeze operator&(Freeze a, Freeze b) { return Freeze(uint32_t(a) & uint32_t(b)); }
constexpr bool Has(Freeze set, Freeze axes) { return (uint32_t(set) & uint32_t(axes)) == uint32_t(axes); }

struct BodyDesc {
  float mass = 1.0f;
  // Drags as the editor gives them: each step scales the velocity by (1 - drag * step), never below zero.
  float linearDrag = 0.0f;
  float angularDrag = 0.05f;
  bool kinematic = false;
  bool useGravity = true;
  Freeze constraints = Freeze::None;
  Vector3 position;
  Quaternion rotation;
  uint64_t userData = 0;
};

enum class ShapeType { Box, Sphere, Capsule, ConvexMesh };
enum class Axis { X, Y, Z };

// A collider's shape in its object's local space, before the object's scale.
struct ColliderShape {
  ShapeType type = ShapeType::Box;
  Vector3 center;
  Vector3 size = Vector3::One();  // box
  float radius = 0.5f;            // sphere, capsule
  float height = 2.0f;            // capsule, end to end including the caps
  Axis axis = Axis::Y;            // capsule
  std::vector<Vector3> points;    // convex mesh: the hull of these points

  static ColliderShape Box(Vector3 center, Vector3 size);
  static ColliderShape Sphere(Vector3 center, float radius);
  static ColliderShape Capsule(Vector3 center, float radius, float height, Axis axis = Axis::Y);
  static ColliderShape ConvexMesh(std::vector<Vector3> points);
};

struct ColliderDesc {
  ColliderShape shape;
  // The body it belongs to; none makes a static collider placed at `objectPosition`/`objectRotation`.
  BodyId body;
  // The collider's object's pose relative to the body (identity when the collider sits on the body's own
  // object), and that object's world scale.
  Vector3 offsetPosition;
  Quaternion offsetRotation;
  Vector3 scale = Vector3::One();
  // Static colliders only: the pose of the object carrying the collider.
  Vector3 objectPosition;
  Quaternion objectRotation;
  bool enabled = true;
  bool trigger = false;
  int layer = 0;
  uint64_t userData = 0;
};

// Up to four points of a contact, in world space; the normal points from the second collider to the first.
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  float separation = 0;
};

enum class EventKind { ContactBegin, TriggerEnter };

// One newly touching pair. For a trigger enter, `collider` is the trigger and `other` what entered it.
// `relativeVelocity` is the velocity of `collider` minus that of `other` at the first contact point, taken
// as the step began (before the hit changed it), so its length tells a gentle touch from a hard hit.
struct PhysicsEvent {
  EventKind kind = EventKind::ContactBegin;
  ColliderId collider, other;
  BodyId body, otherBody;  // none for a static collider
  uint64_t userData = 0, otherUserData = 0;  // the colliders' user values
  Vector3 relativeVelocity;
  int pointCount = 0;
  std::array<ContactPoint, 4> points{};

  // The same event seen from the other collider.
  PhysicsEvent Swapped() const;
};

struct RaycastHit {
  ColliderId collider;
  BodyId body;
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  uint64_t userData = 0;  // the collider's
};

struct RopeDesc {
  BodyId bodyA, bodyB;
  Vector3 anchorA, anchorB;  // attachment points in each body's local space
  float length = 3.0f;       // the anchors never get further apart than this
  int segments = 12;         // number of links
  float thickness = 0.08f;   // link diameter, for drawing and link inertia
  // Links are kept very light so that their own weight and swing hardly tug at the ball; the load is
  // carried between the two anchors.
  float linkMass = 0.005f;
};

enum class RopeEnd { A, B };

// The server's face. Create() makes the Bullet world, a class of src/platform/physics that derives from
// this one, so each call below reaches Bullet's state with a static cast: no pointer to follow and no
// virtual call per body per step.
class PhysicsWorld {
 public:
  // How contacts are found for bodies of one collider: the lean algorithms the game plays with, or
  // Bullet's own compound algorithms, which find the same contacts step for step (kept to show it).
  enum class CompoundContacts { Lean, Bullet };
  // Which manifolds each step reads to find the pairs that begin to touch: only those the step may have
  // changed, as the game plays, or every one of them, which gives the same events (kept to show it).
  enum class TouchUpkeep { ChangedManifolds, EveryManifold };
  static std::unique_ptr<PhysicsWorld> Create(CompoundContacts contacts = CompoundContacts::Lean,
                                              TouchUpkeep upkeep = TouchUpkeep::ChangedManifolds);
  virtual ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances the world by one fixed step. `seconds` must be kFixedStep: Bullet never sees another length.
  // Events of the previous step that were not read are dropped.
  void Step(float seconds = kFixedStep);
  void SetGravity(Vector3 gravity);
  Vector3 Gravity() const;

  // Bodies.
  BodyId CreateBody(const BodyDesc& desc);
  // Destroys the body and any rope end on it; its colliders stay, as static colliders where it last was.
  void DestroyBody(BodyId body);
  bool IsAlive(BodyId body) const;
  void SetMass(BodyId body, float mass);
  float Mass(BodyId body) const;
  void SetDrag(BodyId body, float linearDrag, float angularDrag);
  float LinearDrag(BodyId body) const;
  float AngularDrag(BodyId body) const;
  void SetKinematic(BodyId body, bool kinematic);
  bool IsKinematic(BodyId body) const;
  void SetUseGravity(BodyId body, bool useGravity);
  bool UsesGravity(BodyId body) const;
  void SetConstraints(BodyId body, Freeze constraints);
  Freeze Constraints(BodyId body) const;
  // Teleports: no velocity is derived from the jump.
  void SetPose(BodyId body, Vector3 position, Quaternion rotation);
  // Kinematic bodies: where the body must be at the end of the next step; it travels there and pushes
  // what is in the way. Dynamic bodies are teleported.
  void MoveKinematic(BodyId body, Vector3 position, Quaternion rotation);
  Vector3 Position(BodyId body) const;
  Quaternion Rotation(BodyId body) const;
  void SetVelocity(BodyId body, Vector3 velocity);  // frozen position axes stay at zero
  Vector3 Velocity(BodyId body) const;
  float Speed(BodyId body) const { return Velocity(body).Length(); }
  void SetAngularVelocity(BodyId body, Vector3 radiansPerSecond);
  Vector3 AngularVelocity(BodyId body) const;
  void AddForce(BodyId body, Vector3 force, ForceMode mode = ForceMode::Force);
  // Pushes away from `center`; the strength falls off linearly to zero at `radius` measured to the body's
  // bounds, except that a radius of 0 gives the full strength at any distance. The direction is taken from
  // `center` lowered by `upwardsModifier`, which lifts what is pushed.
  void AddExplosionForce(BodyId body, float strength, Vector3 center, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
  void SetBodyUserData(BodyId body, uint64_t userData);
  uint64_t BodyUserData(BodyId body) const;
  bool IsSleeping(BodyId body) const;

  // Colliders.
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId collider);
  bool IsAlive(ColliderId collider) const;
  // Moves the collider onto another body, or makes it static where it is now when `body` is none.
  void AttachCollider(ColliderId collider, BodyId body);
  BodyId ColliderBody(ColliderId collider) const;
  void SetColliderEnabled(ColliderId collider, bool enabled);
  bool IsColliderEnabled(ColliderId collider) const;
  void SetColliderTrigger(ColliderId collider, bool trigger);
  bool IsTrigger(ColliderId collider) const;
  // Queries and events honour each collider's own layer. Bullet moves a body as one piece, so a body
  // collides by the layers of all its solid colliders together: give a body's colliders one layer (the
  // object's), as the game does.
  void SetColliderLayer(ColliderId collider, int layer);
  int ColliderLayer(ColliderId collider) const;
  void SetColliderShape(ColliderId collider, const ColliderShape& shape);
  const ColliderShape* Shape(ColliderId collider) const;
  void SetColliderScale(ColliderId collider, Vector3 scale);
  void SetColliderOffset(ColliderId collider, Vector3 position, Quaternion rotation);
  // Static colliders: moves the object that carries the collider.
  void SetStaticPose(ColliderId collider, Vector3 position, Quaternion rotation);
  void SetColliderUserData(ColliderId collider, uint64_t userData);
  uint64_t ColliderUserData(ColliderId collider) const;

  // Layers: which pairs of layers collide (symmetric). Everything collides until told otherwise.
  void SetLayersCollide(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;
  // Reads the matrix from a settings file (see assets/settings/physics.json). On failure the matrix is
  // left as it was and `error` says what is wrong and where.
  bool LoadLayerSettings(const std::string& path, std::string& error);
  bool LoadLayerSettingsText(const std::string& text, const std::string& sourceName, std::string& error);
  // The layer index for a name the settings file gave, or -1.
  int LayerByName(const std::string& name) const;

  // Queries. Triggers are found unless `includeTriggers` is false. Results are sorted by handle.
  void OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::vector<ColliderId>& out,
                     bool includeTriggers = true) const;
  std::vector<ColliderId> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                                        bool includeTriggers = true) const;
  // The nearest hit along the ray, ignoring colliders that contain the origin. `maxDistance` may be
  // kInfinity; it is clamped to kMaxRayLength.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                    uint32_t layerMask = kAllLayers, bool hitTriggers = true) const;
  static constexpr float kMaxRayLength = 100000.0f;
  // The first solid collider a sphere of `radius` meets moving from `origin` along `direction`
  // within `maxDistance` (triggers never); `staticOnly` skips every collider of a body. A sphere that
  // starts touching a collider hits it at distance 0. The point and normal are where they touch.
  std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                       uint32_t layerMask = kAllLayers, bool staticOnly = false) const;

  // Events of the last step, in a fixed order. Reads the next one into `out`, skipping any whose collider
  // or body has been destroyed since (by an earlier handler, say); false when none is left.
  bool NextEvent(PhysicsEvent& out);
  size_t PendingEventCount() const;

  // Ropes.
  RopeId CreateRope(const RopeDesc& desc);
  void DestroyRope(RopeId rope);
  bool IsAlive(RopeId rope) const;
  // Lets go of one end where it is; the rope then hangs from the other end only.
  void ReleaseEnd(RopeId rope, RopeEnd end);
  // Ties a released end to a body at a local anchor.
  void AttachEnd(RopeId rope, RopeEnd end, BodyId body, Vector3 anchor);
  bool IsEndAttached(RopeId rope, RopeEnd end) const;
  float RopeLength(RopeId rope) const;
  // segments + 1 points from end A to end B, for drawing.
  void RopePoints(RopeId rope, std::vector<Vector3>& out) const;

  // Counts, for tests and the debug overlay.
  size_t BodyCount() const;
  size_t ColliderCount() const;

 protected:
  PhysicsWorld() = default;
};

}  // namespace shackle
