// The physics server's insides, shared by its .cpp files only: the handle pools, the records behind each
// handle and the Bullet world they live in. Nothing outside src/platform/physics includes this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/physics/Physics.h"

namespace shackle {

// Slots with generations. Freed slots are reused last-freed first, which keeps handle values, and so the
// order of everything sorted by handle, the same from run to run.
template <typename T>
class SlotPool {
 public:
  uint64_t Add(std::unique_ptr<T> item) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.item = std::move(item);
    ++live_;
    return (uint64_t(slot.generation) << 32) | (uint64_t(index) + 1);
  }
  T* Get(uint64_t id) const {
    uint32_t low = static_cast<uint32_t>(id & 0xffffffffu);
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (!slot.item || slot.generation != static_cast<uint32_t>(id >> 32)) return nullptr;
    return slot.item.get();
  }
  T* AtIndex(uint32_t index) const { return index < slots_.size() ? slots_[index].item.get() : nullptr; }
  static uint32_t IndexOf(uint64_t id) { return static_cast<uint32_t>(id & 0xffffffffu) - 1; }
  std::unique_ptr<T> Remove(uint64_t id) {
    if (!Get(id)) return nullptr;
    uint32_t index = IndexOf(id);
    Slot& slot = slots_[index];
    std::unique_ptr<T> item = std::move(slot.item);
    ++slot.generation;
    free_.push_back(index);
    --live_;
    return item;
  }
  size_t Capacity() const { return slots_.size(); }
  size_t Live() const { return live_; }

 private:
  struct Slot {
    std::unique_ptr<T> item;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// What a Bullet collision object stands for, kept in its user index; the slot index is in user index 2.
enum class OwnerKind : int { None = 0, Body = 1, Collider = 2, RopeLink = 3 };

struct BodyRecord {
  uint64_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  float mass = 1, linearDrag = 0, angularDrag = 0.05f;
  bool kinematic = false, useGravity = true;
  Freeze constraints = Freeze::None;
  uint64_t userData = 0;
  std::vector<uint64_t> colliders;  // every attached collider, solid or trigger, in the order attached
  std::vector<uint64_t> children;   // compound child index -> collider handle
  uint32_t layers = 0;              // layers of the enabled solid colliders
  int ropeEnds = 0;                 // rope ends tied to this body keep it awake
  btVector3 stepLinear{0, 0, 0}, stepAngular{0, 0, 0};  // velocities as the current step began
};

struct ColliderRecord {
  uint64_t id = 0;
  uint64_t body = 0;
  ColliderShape shape;
  Vector3 offsetPosition;
  Quaternion offsetRotation;
  Vector3 scale = Vector3::One();
  Vector3 objectPosition;
  Quaternion objectRotation;
  bool enabled = true, trigger = false;
  int layer = 0;
  uint64_t userData = 0;
  std::unique_ptr<btCollisionShape> btShape;
  btTransform local;  // the shape's frame within the body's object (or, static, within its own object)
  // Static and trigger colliders are collision objects of their own; solid colliders of a body are
  // children of the body's compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  mutable uint32_t queryStamp = 0;
};

class RopeTether;

struct RopeRecord {
  uint64_t id = 0;
  float length = 3, segmentLength = 0.25f;
  std::unique_ptr<btSphereShape> linkShape;
  std::vector<std::unique_ptr<btRigidBody>> links;
  std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
  // The chain's ends hang from invisible kinematic anchors that follow the bodies' anchor points, so the
  // links never tug at the bodies; the tether alone pulls.
  std::array<std::unique_ptr<btRigidBody>, 2> endAnchorsBodies;
  std::array<std::unique_ptr<btPoint2PointConstraint>, 2> endJoints;
  std::array<uint64_t, 2> endBodies{0, 0};
  std::array<Vector3, 2> endAnchors;
  std::unique_ptr<RopeTether> tether;
  // Each link is also kept within its distance along the rope from each tied end, so that the chain
  // cannot stretch however hard it is yanked (one row per link and end).
  std::array<std::vector<std::unique_ptr<RopeTether>>, 2> reach;
};

// One point of a touching collider pair found after a step; gathered, sorted by pair, then grouped.
struct Touch {
  uint64_t a = 0, b = 0;  // collider handles, a < b
  btVector3 point, normal;  // normal from b to a
  float separation = 0;
};

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// The Bullet world behind the server's face: every PhysicsWorld is one of these (PhysicsWorld::Create).
class BulletWorld final : public PhysicsWorld {
 public:
  BulletWorld();
  ~BulletWorld() override;

  // Bullet's world, in construction order (destroyed in reverse).
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  SlotPool<BodyRecord> bodies;
  SlotPool<ColliderRecord> colliders;
  SlotPool<RopeRecord> ropes;

  std::array<uint32_t, kLayerCount> layerMatrix;  // bit j of row i: layers i and j collide
  std::unordered_map<std::string, int> layerNames;

  std::vector<Touch> touches;
  std::vector<std::pair<uint64_t, uint64_t>> touchingBefore, touchingNow;
  std::vector<PhysicsEvent> events;
  size_t nextEvent = 0;
  mutable uint32_t queryStamp = 0;

  // Lookups that return null for stale handles.
  BodyRecord* Body(BodyId id) const { return bodies.Get(id.value); }
  ColliderRecord* Collider(ColliderId id) const { return colliders.Get(id.value); }
  RopeRecord* Rope(RopeId id) const { return ropes.Get(id.value); }

  // Which collider a Bullet object (and compound child index) stands for; null for rope links.
  ColliderRecord* ColliderAt(const btCollisionObject* object, int childIndex) const;
  BodyRecord* BodyOf(const btCollisionObject* object) const;
  bool LayerSetsCollide(uint32_t a, uint32_t b) const;
  bool PairMayCollide(const btCollisionObject* a, const btCollisionObject* b) const;

  // Body upkeep.
  void RebuildBody(BodyRecord& body);
  void ReaddBody(BodyRecord& body);
  void ApplyMassAndFlags(BodyRecord& body);
  void UpdateActivation(BodyRecord& body);
  void ApplyFactors(BodyRecord& body);
  void SyncTriggers(BodyRecord& body);
  void WakeTouching(const btCollisionObject* object);

  // Collider upkeep: takes a collider out of wherever it lives, and puts it back as its flags say.
  void Unplace(ColliderRecord& collider);
  void Place(ColliderRecord& collider);
  void RebuildShape(ColliderRecord& collider);
  btTransform ColliderWorldTransform(const ColliderRecord& collider) const;

  void OnPreTick();
  void CollectEvents();
  void RefreshAllPairs();

  // Ropes.
  void ReleaseRopeEnd(RopeRecord& rope, int end);
  void TieRopeEnd(RopeRecord& rope, int end, BodyRecord& body, Vector3 anchor);
  void UpdateTether(RopeRecord& rope);
  void ProjectRopes();
  void MoveRopeAnchors();
  void DestroyRopeRecord(RopeRecord& rope);
};

// The Bullet side of a server call: PhysicsWorld::Create makes only BulletWorlds.
inline BulletWorld& Bullet(PhysicsWorld* world) { return static_cast<BulletWorld&>(*world); }
inline const BulletWorld& Bullet(const PhysicsWorld* world) { return static_cast<const BulletWorld&>(*world); }

// Keeps two anchors no further apart than a length, pulling only (a rope goes slack, it never pushes).
// One solver row along the line between the anchors; while slack it still bounds the closing speed so
// that the rope cannot overshoot its length within one step.
class RopeTether : public btTypedConstraint {
 public:
  RopeTether(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB, btScalar length);
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  btVector3 pivotA_, pivotB_;
  btScalar length_;
};

}  // namespace shackle
