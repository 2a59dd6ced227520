// The engine service of physics: owns the physics world and connects it to the scene. Each physics
// step (after every component's OnPhysicsStep) it
//   1. pushes the scene in: changed Body fields, kinematic bodies and static colliders whose objects
//      moved (kinematic ones travel there, pushing what is in the way), dynamic bodies moved by hand
//      (teleported), colliders' layers, scales, shapes and trigger flags, and ties new ropes;
//   2. steps the world once by 0.02 s;
//   3. writes dynamic bodies' poses to their objects (as world poses, whatever the parent);
//   4. delivers contact begins and trigger enters to the components of both objects, one at a time;
//      an event is dropped once either object is being destroyed (by an earlier handler, say).
// Queries (Physics::OverlapSphere, Physics::Raycast) see the scene as it stands when they are made.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace shackle {

class Body;
class Collider;
class PhysicsRope;

class PhysicsService : public EngineService {
 public:
  // Where the layer matrix lives under the assets folder.
  static constexpr const char* kSettingsFile = "settings/physics.json";

  explicit PhysicsService(Engine& engine);
  ~PhysicsService() override;

  // Reads assetsDir/settings/physics.json; false with the reason (the matrix in use stays).
  bool LoadSettings(const std::string& assetsDir, std::string& error);
  void SetLayersCollide(int layerA, int layerB, bool collide) { world_.SetLayersCollide(layerA, layerB, collide); }
  bool LayersCollide(int layerA, int layerB) const { return world_.LayersCollide(layerA, layerB); }

  // The server, for the debug overlay and tests; game code goes through the components.
  PhysicsWorld& World() { return world_; }
  // Pushes pending scene changes into the world (done before each step).
  void SyncScene();
  // The same before a query. When nothing was placed anywhere and no body, collider or rope came, went,
  // showed, hid or was told to move since the last sync, only the colliders' own fields are looked at: a
  // frame's officers ask one after another with nothing moved in between.
  void SyncForQuery();
  // A body was told to move to a pose before the next step (queries in between must see it there).
  void NoteMoveRequest() { changed_ = true; }
  // A query's list of found handles, reused from query to query.
  std::vector<ColliderId>& QueryScratch() { return found_; }

  // The components behind server handles; null when there is none (or it is gone).
  Collider* FindCollider(ColliderId id) const;
  Body* FindBody(BodyId id) const;

  int StepCount() const { return stepCount_; }
  size_t BodyCount() const { return bodies_.size(); }
  size_t ColliderCount() const { return colliders_.size(); }

  void OnPhysicsStep() override;

  // Bookkeeping called by the components (not by game code).
  void AddBody(Body& body);
  void RemoveBody(Body& body);
  void ShowBody(Body& body, bool shown);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddRope(PhysicsRope& rope);
  void RemoveRope(PhysicsRope& rope);

 private:
  // The nearest Body in the world on `object` or its parents, other than `except`.
  Body* NearestBody(SceneObject* object, const Body* except = nullptr) const;
  // Puts the collider on the right body (or makes it static) and pushes its placement.
  void Attach(Collider& collider, const Body* except = nullptr);
  // Re-attaches the colliders of a subtree after a body there came or went.
  void ReattachSubtree(SceneObject& root, const Body* except);
  void PushPlacement(Collider& collider);
  // A collider's trigger flag and shape, as its fields now say.
  void PushFields(Collider& collider);
  void SyncBody(Body& body);
  void SyncCollider(Collider& collider);
  void SyncRope(PhysicsRope& rope);
  void WriteBack(Body& body);
  void DeliverEvents();
  void DeliverContact(const PhysicsEvent& e, Collider& own, Collider& other);
  void DeliverTrigger(Collider& own, Collider& other);
  // Takes an item out of a list in constant time (the last one fills its place).
  template <class T>
  static void Unlist(std::vector<T*>& list, T& item);

  Engine& engine_;
  std::unique_ptr<PhysicsWorld> ownedWorld_ = PhysicsWorld::Create();
  PhysicsWorld& world_ = *ownedWorld_;
  std::vector<Body*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<PhysicsRope*> ropes_;
  std::vector<ComponentId> receivers_;  // reused while delivering an event
  std::vector<ColliderId> found_;       // reused by the queries
  int stepCount_ = 0;
  uint64_t syncedThrough_ = 0;  // the latest placement stamp when the scene was last synced
  bool changed_ = true;         // something came, went or was told to move since then
};

// Component-level queries.
namespace Physics {

// A layer mask from layer numbers: Physics::Layers({12, 13}).
constexpr uint32_t Layers(std::initializer_list<int> layers) {
  uint32_t mask = 0;
  for (int layer : layers) mask |= LayerBit(layer);
  return mask;
}
// Every layer but these.
constexpr uint32_t AllLayersBut(std::initializer_list<int> layers) { return kAllLayers & ~Layers(layers); }

// Switched-on colliders of the masked layers within `radius` of `center`, in a fixed order.
std::vector<Collider*> OverlapSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                                     bool includeTriggers = true);
// The objects of those colliders, each once.
std::vector<SceneObject*> OverlapSphereObjects(Engine& engine, Vector3 center, float radius,
                                               uint32_t layerMask = kAllLayers, bool includeTriggers = true);
// The same two into lists the caller keeps (cleared first): once they have grown to what a frame finds,
// a query allocates nothing.
void OverlapSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask, bool includeTriggers,
                   std::vector<Collider*>& out);
void OverlapSphereObjects(Engine& engine, Vector3 center, float radius, uint32_t layerMask, bool includeTriggers,
                          std::vector<SceneObject*>& out);
// Whether any switched-on collider of the masked layers lies within `radius` of `center`.
bool CheckSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask = kAllLayers,
                 bool includeTriggers = true);

struct RayHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's object
  Body* body = nullptr;           // the body it belongs to, or null when static
};

// The nearest hit along the ray within `maxDistance` (kInfinity for none); false when nothing is hit.
bool Raycast(Engine& engine, Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, RayHit& hit,
             bool hitTriggers = true);
inline bool Raycast(Engine& engine, Vector3 origin, Vector3 direction, RayHit& hit) {
  return Raycast(engine, origin, direction, kInfinity, kAllLayers, hit);
}
// A sphere swept from `origin` along `direction`: the first solid collider it meets within
// `maxDistance`, as a ray hit (distance travelled before touching, contact point and normal);
// `staticOnly` looks only at colliders without a body (ground, borders, walls).
bool SphereCast(Engine& engine, Vector3 origin, float radius, Vector3 direction, float maxDistance,
                uint32_t layerMask, RayHit& hit, bool staticOnly = false);

}  // namespace Physics
}  // namespace shackle
