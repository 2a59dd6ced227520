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

#include "platform/core/Handle.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TouchBook.h"

namespace shackle {

// Records sit behind unique pointers, so that a pointer to one stays good while its pool grows.
template <class Id, class T>
using RecordPool = HandlePool<Id, std::unique_ptr<T>>;

template <class T>
T* RecordIn(const std::unique_ptr<T>* slot) {
  return slot ? slot->get() : nullptr;
}

// Takes a record out of its pool (null for a stale id), so that the caller can undo its Bullet side
// after the id has stopped resolving.
template <class Id, class T>
std::unique_ptr<T> TakeRecord(RecordPool<Id, T>& pool, Id id) {
  std::unique_ptr<T>* slot = pool.Get(id);
  if (!slot) return nullptr;
  std::unique_ptr<T> record = std::move(*slot);
  pool.Remove(id);
  return record;
}

// What a Bullet collision object stands for, kept in its user index; the slot index is in user index 2.
enum class OwnerKind : int { None = 0, Body = 1, Collider = 2, RopeLink = 3 };

// User index 3 of each body's and collider's collision object counts the manifolds it is in (the touch
// dispatcher keeps it), so that waking what touches an object costs nothing when nothing can: a piece of
// debris made this frame has been through no step yet.
inline void StartManifoldCount(btCollisionObject& o) { o.setUserIndex3(0); }
inline bool InNoManifold(const btCollisionObject& o) { return o.getUserIndex3() == 0; }

struct BodyRecord {
  BodyId id;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  float mass = 1, linearDrag = 0, angularDrag = 0.05f;
  bool kinematic = false, useGravity = true;
  Freeze constraints = Freeze::None;
  uint64_t userData = 0;
  std::vector<ColliderId> colliders;  // every attached collider, solid or trigger, in the order attached
  std::vector<ColliderId> children;   // compound child index -> collider handle
  uint32_t layers = 0;              // layers of the enabled solid colliders
  ColliderId onlyChild;             // the one enabled solid collider, when there is exactly one
  // That one collider sits at the body's origin, unturned: its shape is the body's own, with no compound
  // around it (most bodies: bricks, debris, balls), so Bullet meets it with its plain shape-on-shape tests.
  bool direct = false;
  int ropeEnds = 0;                 // rope ends tied to this body keep it awake
  btVector3 stepLinear{0, 0, 0}, stepAngular{0, 0, 0};  // velocities as the current step began
};

struct ColliderRecord {
  ColliderId id;
  BodyId body;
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
  RopeId id;
  float length = 3, segmentLength = 0.25f;
  std::unique_ptr<btSphereShape> linkShape;
  std::vector<std::unique_ptr<btRigidBody>> links;
  std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
  // The chain's ends hang from invisible kinematic anchors that follow the bodies' anchor points, so the
  // links never tug at the bodies; the tether alone pulls.
  std::array<std::unique_ptr<btRigidBody>, 2> endAnchorsBodies;
  std::array<std::unique_ptr<btPoint2PointConstraint>, 2> endJoints;
  std::array<BodyId, 2> endBodies;
  std::array<Vector3, 2> endAnchors;
  std::unique_ptr<RopeTether> tether;
  // Each link is also kept within its distance along the rope from each tied end, so that the chain
  // cannot stretch however hard it is yanked (one row per link and end).
  std::array<std::vector<std::unique_ptr<RopeTether>>, 2> reach;
};

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

// Bullet's world, letting go of the speculative contacts it makes for fast convex bodies once a step is
// over. It keeps them until the next step begins, but they name their bodies, and any object destroyed in
// between would leave them pointing at freed memory; nor are they contacts the game should hear about.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void ReleaseSpeculativeContacts() { releasePredictiveContacts(); }
};

// The Bullet world behind the server's face: every PhysicsWorld is one of these (PhysicsWorld::Create).
class BulletWorld final : public PhysicsWorld, public PairReader {
 public:
  explicit BulletWorld(CompoundContacts contacts = CompoundContacts::Lean,
                       TouchUpkeep upkeep = TouchUpkeep::ChangedManifolds);
  ~BulletWorld() override;

  // Bullet's world, in construction order (destroyed in reverse); the dispatcher uses the compound
  // algorithms' makers (UseOneChildCompounds) and tells the touch book of its manifolds, so they outlive it.
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> compoundFuncs;
  TouchBook touchBook;
  std::unique_ptr<TouchDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  RecordPool<BodyId, BodyRecord> bodies;
  RecordPool<ColliderId, ColliderRecord> colliders;
  RecordPool<RopeId, RopeRecord> ropes;

  std::array<uint32_t, kLayerCount> layerMatrix;  // bit j of row i: layers i and j collide
  std::unordered_map<std::string, int> layerNames;

  std::vector<Touch> began;  // the touches of pairs that began to touch in the last step
  size_t liveColliders = 0;
  // Room in the touch book for what the colliders now in the world can make, set aside as colliders come,
  // so that a step of steady play never grows it (an officer walking into something new would).
  void MakeRoomForTouches();
  std::vector<PhysicsEvent> events;
  size_t nextEvent = 0;
  mutable uint32_t queryStamp = 0;

  // Lookups that return null for stale handles, and for free slots (a Bullet object's user index 2).
  BodyRecord* Body(BodyId id) const { return RecordIn(bodies.Get(id)); }
  ColliderRecord* Collider(ColliderId id) const { return RecordIn(colliders.Get(id)); }
  RopeRecord* Rope(RopeId id) const { return RecordIn(ropes.Get(id)); }
  BodyRecord* BodyInSlot(uint32_t slot) const { return RecordIn(bodies.AtIndex(slot)); }
  ColliderRecord* ColliderInSlot(uint32_t slot) const { return RecordIn(colliders.AtIndex(slot)); }

  // Which collider a Bullet object (and compound child index) stands for; null for rope links.
  ColliderRecord* ColliderAt(const btCollisionObject* object, int childIndex) const;
  BodyRecord* BodyOf(const btCollisionObject* object) const;
  bool LayerSetsCollide(uint32_t a, uint32_t b) const;
  bool PairMayCollide(const btCollisionObject* a, const btCollisionObject* b) const;

  // Hands compounds of one child (a body whose one collider sits off its origin: officers, the prisoner)
  // to the lean algorithms of OneChildCompounds.cpp.
  void UseOneChildCompounds();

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
  bool TouchingPair(const btPersistentManifold& m, const btManifoldPoint& pt, ColliderId& a, ColliderId& b,
                    bool& flipped) const;
  void ReadPairs(const btPersistentManifold& manifold, ManifoldPairs& pairs) const override;
  PhysicsEvent BeginEvent(ColliderPair key, size_t first, size_t end) const;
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
