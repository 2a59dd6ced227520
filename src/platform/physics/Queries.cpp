// Overlap spheres, ray casts and sphere sweeps with layer masks. All filter per collider, so a body whose colliders sit
// on different layers is matched collider by collider.
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

namespace {

// Whether anything on this Bullet object may match: a cheap test before the exact shape test.
bool ObjectMayMatch(const BulletWorld& bullet, const btCollisionObject* o, uint32_t mask, bool triggers) {
  // The user index says what kind of owner the Bullet object has, and the second user index is
  // that owner's slot. A body passes if its layer bits share at least one bit with the mask:
  // layers 0b0110 against mask 0b0100 gives 0b0100. Triggers are not tested for a body here, so
  // each callback must still check the collider it hit.
  switch (static_cast<OwnerKind>(o->getUserIndex())) {
    case OwnerKind::Body: {
      const BodyRecord* b = bullet.BodyInSlot(static_cast<uint32_t>(o->getUserIndex2()));
      return b && (b->layers & mask) != 0;
    }
    case OwnerKind::Collider: {
      const ColliderRecord* c = bullet.ColliderInSlot(static_cast<uint32_t>(o->getUserIndex2()));
      return c && (LayerBit(c->layer) & mask) != 0 && (triggers || !c->trigger);
    }
    default:
      return false;
  }
}

// The exact test, run once the collider is known. A null record counts as no match, so callers can
// pass on the result of ColliderAt directly.
bool ColliderMatches(const ColliderRecord* c, uint32_t mask, bool triggers) {
  return c && (LayerBit(c->layer) & mask) != 0 && (triggers || !c->trigger);
}

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const BulletWorld& bullet, const btCollisionObject& probe, uint32_t mask, bool triggers,
                  uint32_t stamp, std::vector<ColliderId>& out)
      : bullet_(bullet), probe_(probe), mask_(mask), triggers_(triggers), stamp_(stamp), out_(out) {}

  // Replaces Bullet's own group and mask test without calling it, so the query's layer mask
  // decides here.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ObjectMayMatch(bullet_, static_cast<btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
  }

  // Bullet reports contact points, so one collider can arrive several times, and the probe may be
  // on either side of the pair. The child index must come from the same side as the other object,
  // or the wrong collider would be looked up.
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    bool firstIsProbe = w0->getCollisionObject() == &probe_;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    const ColliderRecord* c = bullet_.ColliderAt(other, firstIsProbe ? index1 : index0);
    if (ColliderMatches(c, mask_, triggers_) && c->queryStamp != stamp_) {
      // Marks the collider as already listed for this query. The mark lives in the shared record,
      // so overlap queries on one world must not run at the same time.
      c->queryStamp = stamp_;
      out_.push_back({c->id});
    }
    return 0;
  }

 private:
  const BulletWorld& bullet_;
  const btCollisionObject& probe_;
  uint32_t mask_;
  bool triggers_;
  uint32_t stamp_;
  std::vector<ColliderId>& out_;
};

class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const BulletWorld& bullet, uint32_t mask, bool triggers, float length)
      : bullet_(bullet), mask_(mask), triggers_(triggers), length_(length) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ObjectMayMatch(bullet_, static_cast<btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
  }

  // Bullet may report hits in any order. A rejected hit returns the old closest fraction, so the
  // ray is not shortened and colliders behind it can still be found.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRecord* c = bullet_.ColliderAt(r.m_collisionObject, child);
    // A ray starting inside a collider does not hit it (the prisoner's probe starts inside himself).
    if (!ColliderMatches(c, mask_, triggers_) || r.m_hitFraction * length_ < 1e-4f) return m_closestHitFraction;
    // Lowering the closest fraction makes Bullet drop hits farther away, so the last one accepted
    // is the nearest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    // A normal given in the object's local space is turned by its rotation; translation has no
    // part in a direction.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  const ColliderRecord* hit = nullptr;
  btVector3 normal{0, 1, 0};

 private:
  const BulletWorld& bullet_;
  uint32_t mask_;
  bool triggers_;
  float length_;
};

class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  SweepCallback(const BulletWorld& bullet, uint32_t mask, bool staticOnly, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), bullet_(bullet), mask_(mask), staticOnly_(staticOnly) {}

  // With staticOnly set, objects owned by a body are skipped and only those owned directly by a
  // collider remain. Triggers never match a sweep.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (staticOnly_ && static_cast<OwnerKind>(o->getUserIndex()) != OwnerKind::Collider) return false;
    return ObjectMayMatch(bullet_, o, mask_, false);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderRecord* c = bullet_.ColliderAt(r.m_hitCollisionObject, child);
    if (!ColliderMatches(c, mask_, false)) return m_closestHitFraction;
    hit = c;
    // The base class stores the fraction, contact point and world normal that SphereCast reads
    // afterwards.
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  const ColliderRecord* hit = nullptr;

 private:
  const BulletWorld& bullet_;
  uint32_t mask_;
  bool staticOnly_;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction,
                                                   float maxDistance, uint32_t layerMask, bool staticOnly) const {
  Vector3 dir = direction.Normalized();
  // The negated comparisons also reject NaN, which would slip through a plain "<= 0" test.
  if (dir.LengthSquared() == 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
  float length = std::min(maxDistance, kMaxRayLength);
  btSphereShape sphere(radius);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  SweepCallback callback(Bullet(this), layerMask, staticOnly, from, to);
  Bullet(this).world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), callback);
  if (!callback.hasHit() || !callback.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = {callback.hit->id};
  hit.body = ColliderBody(hit.collider);
  // The fraction is relative to the clamped length, not to maxDistance. This is how far the
  // sphere's centre travels: with length 10, radius 0.5 and a wall 3 ahead, the fraction is about
  // 0.25 and the distance 2.5, while the hit point lies at 3.
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = FromBt(callback.m_hitPointWorld);
  hit.normal = FromBt(callback.m_hitNormalWorld.normalized());
  hit.userData = callback.hit->userData;
  return hit;
}

void PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, std::vector<ColliderId>& out,
                                 bool includeTriggers) const {
  // Cleared before the radius check, so a negative or NaN radius leaves an empty list, not old
  // results.
  out.clear();
  if (!(radius >= 0.0f)) return;
  // A zero radius is allowed and acts almost as a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe lives only for this call and is never added to the world. It keeps a pointer to the
  // sphere, which must outlive it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // A new stamp makes the marks of earlier queries stale without a pass over the colliders to
  // reset them.
  uint32_t stamp = ++Bullet(this).queryStamp;
  OverlapCallback callback(Bullet(this), probe, layerMask, includeTriggers, stamp, out);
  Bullet(this).world->contactTest(&probe, callback);
  // Sorting by id makes the result independent of the order in which Bullet visits objects.
  std::sort(out.begin(), out.end());
}

// Builds a new vector on each call; the overload above lets a frequent caller reuse its storage.
std::vector<ColliderId> PhysicsWorld::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                                    bool includeTriggers) const {
  std::vector<ColliderId> out;
  OverlapSphere(center, radius, layerMask, out, includeTriggers);
  return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                uint32_t layerMask, bool hitTriggers) const {
  Vector3 dir = direction.Normalized();
  if (dir.LengthSquared() == 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  // The callback needs the clamped length to turn hit fractions into distances for its minimum
  // distance test.
  RayCallback callback(Bullet(this), layerMask, hitTriggers, length);
  Bullet(this).world->rayTest(from, to, callback);
  if (!callback.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = {callback.hit->id};
  hit.body = ColliderBody(hit.collider);
  hit.distance = callback.m_closestHitFraction * length;
  // Computed from the distance so that the point lies on the ray: a fraction of 0.5 over length 8
  // puts it 4 along dir.
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(callback.normal.normalized());
  hit.userData = callback.hit->userData;
  return hit;
}

}  // namespace shackle
