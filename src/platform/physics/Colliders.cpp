// Colliders by handle: building Bullet shapes from the editor's box, sphere, capsule and convex mesh, and
// keeping each collider where its flags say it lives (a child of its body's compound, or an object of its
// own when static or a trigger).
#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

namespace {

// Builds each collider's Bullet shape and decides how it enters the world: an enabled solid
// collider of a body goes in through RebuildBody, while a static one or a trigger gets a collision
// object of its own from Place. ColliderRecord holds the settings, the shape and that object.
// Changes follow one order: take the object out with Unplace, edit the record, rebuild the shape
// if needed, rebuild the body if its solid parts are affected, then call Place. Handles are looked
// up on every call, and an unknown one is ignored or answered with a default.
constexpr float kMinExtent = 0.001f;

// Sizes and scales lose their sign, because a mirrored object still needs positive extents.
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape, Vector3 scale) {
  Vector3 s = Abs(scale);
  switch (shape.type) {
    case ShapeType::Box: {
      // Size (2, 0.1, 1) at scale 1 gives half extents (1, 0.05, 0.5) and a margin of min(0.04,
      // 0.25 * 0.05) = 0.0125. A zero size is raised to kMinExtent.
      Vector3 half = Scale(Abs(shape.size), s) * 0.5f;
      btVector3 h(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent));
      auto box = std::make_unique<btBoxShape>(h);
      // Bullet keeps the margin inside a box; a thin brick needs a thinner margin than the default.
      box->setMargin(std::min(0.04f, 0.25f * std::min({h.x(), h.y(), h.z()})));
      return box;
    }
    case ShapeType::Sphere: {
      // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 2, 3) becomes
      // 1.5.
      float r = std::max(shape.radius * std::max({s.x, s.y, s.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case ShapeType::Capsule: {
      // Length follows the scale along the axis, radius the larger of the other two. For an
      // upright capsule of radius 0.5 and height 2, scale (1, 2, 1) gives r = 0.5 and straight = 4
      // - 1 = 3; scale (2, 1, 1) gives r = 1 and straight = 0, which is a ball.
      float along = shape.axis == Axis::X ? s.x : shape.axis == Axis::Y ? s.y : s.z;
      float across = shape.axis == Axis::X ? std::max(s.y, s.z) : shape.axis == Axis::Y ? std::max(s.x, s.z)
                                                                                         : std::max(s.x, s.y);
      float r = std::max(shape.radius * across, kMinExtent);
      // The editor's height runs end to end; Bullet's is the straight part between the caps.
      float straight = std::max(shape.height * along - 2.0f * r, 0.0f);
      if (shape.axis == Axis::X) return std::make_unique<btCapsuleShapeX>(r, straight);
      if (shape.axis == Axis::Z) return std::make_unique<btCapsuleShapeZ>(r, straight);
      return std::make_unique<btCapsuleShape>(r, straight);
    }
    case ShapeType::ConvexMesh: {
      if (shape.points.empty()) return std::make_unique<btSphereShape>(kMinExtent);
      auto hull = std::make_unique<btConvexHullShape>();
      // Points use the signed scale, so a negative one mirrors the hull. Passing false puts off
      // the bounds update until all points are in, which makes the recalcLocalAabb call necessary.
      for (const Vector3& p : shape.points) hull->addPoint(ToBt(Scale(p, scale)), false);
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      return hull;
    }
  }
  // An unlisted type value still yields a tiny shape, so callers never receive null.
  return std::make_unique<btSphereShape>(kMinExtent);
}

}  // namespace

// Replacing btShape frees the old shape. For a solid collider of a body, the caller must rebuild
// the body afterwards, since its compound was made with the old one.
void BulletWorld::RebuildShape(ColliderRecord& c) {
  c.btShape = BuildShape(c.shape, c.scale);
  // The centre scales with the object: (0, 1, 0) at scale 2 lies 2 units up, then turns with the
  // offset rotation. A convex mesh ignores the centre.
  Vector3 center = c.shape.type == ShapeType::ConvexMesh ? Vector3{} : Scale(c.shape.center, c.scale);
  c.local = MakeTransform(c.offsetPosition, c.offsetRotation) * btTransform(btQuaternion::getIdentity(), ToBt(center));
  if (c.object) c.object->setCollisionShape(c.btShape.get());
}

// Touching bodies are woken before the removal, while their contacts still exist. The object
// itself is kept for Place to reuse, and a second call does nothing.
void BulletWorld::Unplace(ColliderRecord& c) {
  if (c.object && c.objectInWorld) {
    WakeTouching(c.object.get());
    world->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }
}

// Puts an enabled collider into the world as its flags say. Solid colliders of a body are placed by
// rebuilding the body; the caller does that.
void BulletWorld::Place(ColliderRecord& c) {
  if (!c.enabled) return;
  BodyRecord* body = Body(c.body);
  if (body && !c.trigger) return;
  // Made on first use and kept through later removals. Place does not check objectInWorld, so a
  // collider already in the world must go through Unplace first.
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserIndex(static_cast<int>(OwnerKind::Collider));
    StartManifoldCount(*c.object);
    c.object->setUserIndex2(static_cast<int>(c.id.index));
    c.object->setUserPointer(&c);  // the record outlives the object: read after each step (ContactSide)
    c.object->setFriction(0.6f);
  }
  // Needed for a new object too, because RebuildShape ran before it existed.
  c.object->setCollisionShape(c.btShape.get());
  int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  // A trigger on a body rides along with it, moved before each step like a kinematic body.
  flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  c.object->setCollisionFlags(flags);
  c.object->setWorldTransform(ColliderWorldTransform(c));
  // A reused object would otherwise keep the interpolation pose of its former place.
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  // All group and mask bits are set, so Bullet's own group test turns no pair away here.
  world->addCollisionObject(c.object.get(), -1, -1);
  // The forced call matters when a trigger leaves its body: setActivationState would not replace
  // DISABLE_DEACTIVATION.
  c.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c.objectInWorld = true;
}

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
  BodyRecord* body = nullptr;
  if (desc.body) {
    body = Bullet(this).Body(desc.body);
    if (!body) return {};  // a stale body: refuse rather than guess where the collider belongs
  }
  auto record = std::make_unique<ColliderRecord>();
  ColliderRecord& c = *record;
  c.shape = desc.shape;
  c.offsetPosition = desc.offsetPosition;
  c.offsetRotation = desc.offsetRotation;
  c.scale = desc.scale;
  c.objectPosition = desc.objectPosition;
  c.objectRotation = desc.objectRotation;
  c.enabled = desc.enabled;
  c.trigger = desc.trigger;
  c.layer = Clamp(desc.layer, 0, kLayerCount - 1);
  c.userData = desc.userData;
  // The record is held by pointer, so c stays valid after the move. The id must be set before the
  // body's list and Place use it.
  c.id = Bullet(this).colliders.Add(std::move(record));
  ++Bullet(this).liveColliders;
  Bullet(this).MakeRoomForTouches();
  Bullet(this).RebuildShape(c);
  if (body) {
    c.body = body->id;
    body->colliders.push_back(c.id);
    if (!c.trigger && c.enabled) Bullet(this).RebuildBody(*body);
  }
  // Does nothing for a solid collider of a body, which RebuildBody has handled; statics and
  // triggers enter the world here.
  Bullet(this).Place(c);
  return c.id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (!c) return;
  Bullet(this).Unplace(*c);
  BodyRecord* body = Bullet(this).Body(c->body);
  // Worked out while the record still exists, since its flags decide whether the body's compound
  // loses a part.
  bool wasChild = body && c->enabled && !c->trigger;
  if (body) body->colliders.erase(std::remove(body->colliders.begin(), body->colliders.end(), id), body->colliders.end());
  // Holds the record, and with it the shape, until the function ends, so the shape outlives the
  // rebuild that drops it from the compound.
  std::unique_ptr<ColliderRecord> gone = TakeRecord(Bullet(this).colliders, id);
  --Bullet(this).liveColliders;
  if (wasChild) Bullet(this).RebuildBody(*body);
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return Bullet(this).Collider(id) != nullptr; }

// An empty bodyId detaches the collider and makes it static; a stale one changes nothing.
void PhysicsWorld::AttachCollider(ColliderId id, BodyId bodyId) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (!c || c->body == bodyId) return;
  BodyRecord* next = Bullet(this).Body(bodyId);
  if (bodyId && !next) return;
  // Keep the collider where it is in the world: its offset is re-expressed relative to the new owner.
  btTransform objectWorld = Bullet(this).ColliderWorldTransform(*c) * c->local.inverse() *
                            MakeTransform(c->offsetPosition, c->offsetRotation);
  Bullet(this).Unplace(*c);
  if (BodyRecord* old = Bullet(this).Body(c->body)) {
    old->colliders.erase(std::remove(old->colliders.begin(), old->colliders.end(), id), old->colliders.end());
    if (c->enabled && !c->trigger) Bullet(this).RebuildBody(*old);
  }
  // With no rotation, an object at x = 5 joining a body at x = 3 gets offset x = 2. When detached,
  // it gets an identity offset and x = 5 becomes its own pose.
  btTransform offset = next ? next->rigid->getWorldTransform().inverse() * objectWorld : btTransform::getIdentity();
  if (!next) {
    c->objectPosition = FromBt(objectWorld.getOrigin());
    c->objectRotation = FromBt(objectWorld.getRotation());
  }
  c->offsetPosition = FromBt(offset.getOrigin());
  c->offsetRotation = FromBt(offset.getRotation());
  c->body = next ? next->id : BodyId{};
  Bullet(this).RebuildShape(*c);
  if (next) {
    next->colliders.push_back(c->id);
    if (c->enabled && !c->trigger) Bullet(this).RebuildBody(*next);
  }
  Bullet(this).Place(*c);
}

// The record may still name a body that is gone, so the body is looked up before its id is
// returned.
BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c && Bullet(this).Body(c->body) ? c->body : BodyId{};
}

namespace {
// Applies a change to a collider and puts it back in the world accordingly.
template <typename Change>
void Rework(BulletWorld& bullet, ColliderRecord& c, bool reshape, Change change) {
  // Membership is tested before and after the change because either can require a rebuild:
  // disabling a solid part makes wasChild true and isChild false, and the body must still drop it.
  // The change must leave c.body alone, as the rebuild looks the body up again.
  bool wasChild = bullet.Body(c.body) && c.enabled && !c.trigger;
  bullet.Unplace(c);
  change();
  if (reshape) bullet.RebuildShape(c);
  bool isChild = bullet.Body(c.body) && c.enabled && !c.trigger;
  if (wasChild || isChild) bullet.RebuildBody(*bullet.Body(c.body));
  bullet.Place(c);
}
}  // namespace

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (c && c->enabled != enabled) Rework(Bullet(this), *c, false, [&] { c->enabled = enabled; });
}
bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c && c->enabled;
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool trigger) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (c && c->trigger != trigger) Rework(Bullet(this), *c, false, [&] { c->trigger = trigger; });
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c && c->trigger;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
  ColliderRecord* c = Bullet(this).Collider(id);
  // Clamped before the comparison, so an out-of-range layer that lands on the current one causes
  // no rework.
  layer = Clamp(layer, 0, kLayerCount - 1);
  if (c && c->layer != layer) Rework(Bullet(this), *c, false, [&] { c->layer = layer; });
}
int PhysicsWorld::ColliderLayer(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c ? c->layer : 0;
}

// There is no equality test, so each call rebuilds the shape, and the body too for an enabled
// solid part.
void PhysicsWorld::SetColliderShape(ColliderId id, const ColliderShape& shape) {
  if (ColliderRecord* c = Bullet(this).Collider(id)) Rework(Bullet(this), *c, true, [&] { c->shape = shape; });
}
// Points into the record: a later SetColliderShape changes what it shows, and destroying the
// collider ends its life.
const ColliderShape* PhysicsWorld::Shape(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c ? &c->shape : nullptr;
}

void PhysicsWorld::SetColliderScale(ColliderId id, Vector3 scale) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (c && !(c->scale == scale)) Rework(Bullet(this), *c, true, [&] { c->scale = scale; });
}

void PhysicsWorld::SetColliderOffset(ColliderId id, Vector3 position, Quaternion rotation) {
  if (ColliderRecord* c = Bullet(this).Collider(id))
    Rework(Bullet(this), *c, true, [&] {
      c->offsetPosition = position;
      c->offsetRotation = rotation;
    });
}

// Colliders on a living body are skipped, since their place comes from the body. A disabled static
// collider still stores the pose for when it is placed again.
void PhysicsWorld::SetStaticPose(ColliderId id, Vector3 position, Quaternion rotation) {
  ColliderRecord* c = Bullet(this).Collider(id);
  if (!c || Bullet(this).Body(c->body)) return;
  c->objectPosition = position;
  c->objectRotation = rotation;
  if (c->objectInWorld) {
    // Wakes what rests on the old spot before the move. The bounds are then refreshed at once, so
    // a query made before the next step can find the collider in its new place.
    Bullet(this).WakeTouching(c->object.get());
    c->object->setWorldTransform(Bullet(this).ColliderWorldTransform(*c));
    Bullet(this).world->updateSingleAabb(c->object.get());
  }
}

void PhysicsWorld::SetColliderUserData(ColliderId id, uint64_t userData) {
  if (ColliderRecord* c = Bullet(this).Collider(id)) c->userData = userData;
}
// An unknown handle gives 0, which looks the same as user data of 0.
uint64_t PhysicsWorld::ColliderUserData(ColliderId id) const {
  ColliderRecord* c = Bullet(this).Collider(id);
  return c ? c->userData : 0;
}

}  // namespace shackle
