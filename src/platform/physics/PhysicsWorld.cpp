// The physics server's world and bodies: Bullet set-up, the fixed step, body state by handle, and the
// contact and trigger events gathered after each step.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace shackle {

namespace {

constexpr float kFriction = 0.6f;
// A body whose island stays below its sleeping speeds for two seconds sleeps. Debris (the breakers give
// every piece a mass of 0.01) takes Bullet's own speeds, 0.8 units/s and 1 radian/s: fallen bricks come
// to rest and sleep within seconds of landing, as a player expects, instead of creeping on the ground
// for the rest of the level. Heavier bodies keep low speeds, so a slowly sliding one is not stopped.
constexpr float kDebrisMass = 0.05f;
constexpr float kDebrisLinearSleep = 0.8f, kDebrisAngularSleep = 1.0f;
constexpr float kLinearSleep = 0.05f, kAngularSleep = 0.05f;
// Contact points Bullet keeps until they drift this far apart count as touching only within this distance.
constexpr float kTouchDistance = 0.01f;

// Drag as the editor gives it scales the velocity by (1 - drag * step) each step; Bullet scales it by
// (1 - damping) ^ step. Pick the damping that gives the same factor at our fixed step.
float DampingForDrag(float drag) {
  float perStep = 1.0f - std::max(drag, 0.0f) * kFixedStep;
  if (perStep <= 0.0f) return 1.0f;
  return Clamp(1.0f - std::pow(perStep, 1.0f / kFixedStep), 0.0f, 1.0f);
}

// Bullet calls this inside its step, after kinematic bodies have derived their velocities from their
// moves and before collision detection: the moment to sample velocities and place attached triggers.
void PreTick(btDynamicsWorld* world, btScalar) { static_cast<BulletWorld*>(world->getWorldUserInfo())->OnPreTick(); }

class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const BulletWorld& bullet) : bullet_(bullet) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return bullet_.PairMayCollide(static_cast<btCollisionObject*>(a->m_clientObject),
                                static_cast<btCollisionObject*>(b->m_clientObject));
  }

 private:
  const BulletWorld& bullet_;
};

}  // namespace

ColliderShape ColliderShape::Box(Vector3 center, Vector3 size) {
  ColliderShape s;
  s.type = ShapeType::Box;
  s.center = center;
  s.size = size;
  return s;
}
ColliderShape ColliderShape::Sphere(Vector3 center, float radius) {
  ColliderShape s;
  s.type = ShapeType::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}
ColliderShape ColliderShape::Capsule(Vector3 center, float radius, float height, Axis axis) {
  ColliderShape s;
  s.type = ShapeType::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.axis = axis;
  return s;
}
ColliderShape ColliderShape::ConvexMesh(std::vector<Vector3> points) {
  ColliderShape s;
  s.type = ShapeType::ConvexMesh;
  s.points = std::move(points);
  return s;
}

PhysicsEvent PhysicsEvent::Swapped() const {
  PhysicsEvent e = *this;
  std::swap(e.collider, e.other);
  std::swap(e.body, e.otherBody);
  std::swap(e.userData, e.otherUserData);
  e.relativeVelocity = -relativeVelocity;
  for (int i = 0; i < pointCount; ++i) e.points[i].normal = -points[i].normal;
  return e;
}

BulletWorld::BulletWorld(CompoundContacts contacts, TouchUpkeep upkeep) : touchBook(upkeep, *this) {
  layerMatrix.fill(kAllLayers);
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<TouchDispatcher>(configuration.get(), touchBook);
  if (contacts == CompoundContacts::Lean) UseOneChildCompounds();
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
  filter = std::make_unique<LayerFilter>(*this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  world->setGravity(btVector3(0, -9.81f, 0));
  world->setInternalTickCallback(PreTick, this, true);
  // Static colliders sleep and are re-bounded only when moved; with hundreds of them this matters.
  world->setForceUpdateAllAabbs(false);
  world->getSolverInfo().m_numIterations = 10;
}

BulletWorld::~BulletWorld() {
  ropes.ForEach([&](RopeId, std::unique_ptr<RopeRecord>& rope) { DestroyRopeRecord(*rope); });
  colliders.ForEach([&](ColliderId, std::unique_ptr<ColliderRecord>& c) {
    if (c->objectInWorld) world->removeCollisionObject(c->object.get());
  });
  bodies.ForEach([&](BodyId, std::unique_ptr<BodyRecord>& b) { world->removeRigidBody(b->rigid.get()); });
}

BodyRecord* BulletWorld::BodyOf(const btCollisionObject* object) const {
  switch (static_cast<OwnerKind>(object->getUserIndex())) {
    case OwnerKind::Body:
      return BodyInSlot(static_cast<uint32_t>(object->getUserIndex2()));
    case OwnerKind::Collider:
      if (ColliderRecord* c = ColliderInSlot(static_cast<uint32_t>(object->getUserIndex2())))
        return Body(c->body);
      return nullptr;
    default:
      return nullptr;
  }
}

ColliderRecord* BulletWorld::ColliderAt(const btCollisionObject* object, int childIndex) const {
  switch (static_cast<OwnerKind>(object->getUserIndex())) {
    case OwnerKind::Body: {
      BodyRecord* body = BodyInSlot(static_cast<uint32_t>(object->getUserIndex2()));
      if (body && body->direct) return Collider(body->onlyChild);  // a plain shape names no child
      if (!body || childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return nullptr;
      return Collider(body->children[childIndex]);
    }
    case OwnerKind::Collider:
      return ColliderInSlot(static_cast<uint32_t>(object->getUserIndex2()));
    default:
      return nullptr;
  }
}

bool BulletWorld::LayerSetsCollide(uint32_t a, uint32_t b) const {
  for (int i = 0; a != 0 && i < kLayerCount; ++i, a >>= 1)
    if ((a & 1u) && (layerMatrix[i] & b)) return true;
  return false;
}

// The broadphase asks this once when two bounds first overlap. Pairs are refused here rather than later
// so that Bullet never spends time on them: a body and its own triggers, two things that cannot move,
// two non-dynamic solids (Bullet would only push nothing), and layers the matrix keeps apart.
bool BulletWorld::PairMayCollide(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Side {
    const BodyRecord* body = nullptr;
    bool dynamic = false, trigger = false;
    uint32_t layers = 0;
  };
  auto describe = [this](const btCollisionObject* o, Side& s) {
    auto kind = static_cast<OwnerKind>(o->getUserIndex());
    if (kind == OwnerKind::Body) {
      s.body = BodyInSlot(static_cast<uint32_t>(o->getUserIndex2()));
      if (!s.body) return false;
      s.dynamic = !s.body->kinematic;
      s.layers = s.body->layers;
      return true;
    }
    if (kind == OwnerKind::Collider) {
      const ColliderRecord* c = ColliderInSlot(static_cast<uint32_t>(o->getUserIndex2()));
      if (!c) return false;
      s.body = Body(c->body);
      s.dynamic = s.body && !s.body->kinematic;
      s.trigger = c->trigger;
      s.layers = LayerBit(c->layer);
      return true;
    }
    return false;  // rope links and anything unknown touch nothing
  };
  Side sa, sb;
  if (!describe(a, sa) || !describe(b, sb)) return false;
  if (sa.body && sa.body == sb.body) return false;
  if (!sa.body && !sb.body) return false;
  if (!sa.dynamic && !sb.dynamic && !sa.trigger && !sb.trigger) return false;
  return LayerSetsCollide(sa.layers, sb.layers);
}

void BulletWorld::ApplyMassAndFlags(BodyRecord& body) {
  btRigidBody& rigid = *body.rigid;
  btVector3 inertia(0, 0, 0);
  const bool shaped = body.direct || body.compound->getNumChildShapes() > 0;
  btVector3 lo, hi;  // the shape's bounds in the body's frame
  if (shaped) rigid.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  if (!body.kinematic) {
    if (shaped) {
      // The inertia of the solid box filling the bounds (as Bullet gives a compound), whatever the shape:
      // a body turns the same with or without a compound around its one collider.
      btVector3 size = hi - lo;
      float x2 = size.x() * size.x(), y2 = size.y() * size.y(), z2 = size.z() * size.z();
      inertia.setValue(body.mass / 12.0f * (y2 + z2), body.mass / 12.0f * (x2 + z2), body.mass / 12.0f * (x2 + y2));
    } else {
      inertia.setValue(0.1f * body.mass, 0.1f * body.mass, 0.1f * body.mass);  // a ball of radius 0.5
    }
  }
  rigid.setMassProps(body.kinematic ? 0.0f : body.mass, inertia);
  bool debris = body.mass <= kDebrisMass;
  rigid.setSleepingThresholds(debris ? kDebrisLinearSleep : kLinearSleep, debris ? kDebrisAngularSleep : kAngularSleep);
  int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (body.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rigid.setCollisionFlags(flags);
  // Gravity is set per body by us; gyroscopic terms are off because they would turn frozen axes.
  rigid.setFlags(BT_DISABLE_WORLD_GRAVITY);
  rigid.setGravity(body.useGravity && !body.kinematic ? world->getGravity() : btVector3(0, 0, 0));
  rigid.setDamping(DampingForDrag(body.linearDrag), DampingForDrag(body.angularDrag));
  rigid.updateInertiaTensor();

  // Continuous collision for anything small and fast (flying debris), so it cannot pass through a wall
  // in one step. Bullet sweeps only plain convex shapes: a body wrapped in a compound is not swept.
  if (!body.kinematic && shaped) {
    btVector3 half = (hi - lo) * 0.5f;
    float smallest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
    rigid.setCcdMotionThreshold(smallest);
    rigid.setCcdSweptSphereRadius(smallest * 0.8f);
  } else {
    rigid.setCcdMotionThreshold(0);
  }
}

void BulletWorld::UpdateActivation(BodyRecord& body) {
  btRigidBody& rigid = *body.rigid;
  if (body.kinematic || body.ropeEnds > 0) {
    rigid.forceActivationState(DISABLE_DEACTIVATION);
  } else if (rigid.getActivationState() == DISABLE_DEACTIVATION) {
    rigid.forceActivationState(ACTIVE_TAG);
    rigid.setDeactivationTime(0);
  }
}

void BulletWorld::ApplyFactors(BodyRecord& body) {
  auto axis = [&](Freeze f) { return Has(body.constraints, f) ? 0.0f : 1.0f; };
  btVector3 linear(axis(Freeze::PositionX), axis(Freeze::PositionY), axis(Freeze::PositionZ));
  btVector3 angular(axis(Freeze::RotationX), axis(Freeze::RotationY), axis(Freeze::RotationZ));
  btRigidBody& rigid = *body.rigid;
  rigid.setLinearFactor(linear);
  rigid.setAngularFactor(angular);
  if (!body.kinematic) {
    rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
    rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
  }
}

btTransform BulletWorld::ColliderWorldTransform(const ColliderRecord& c) const {
  if (BodyRecord* body = Body(c.body)) return body->rigid->getWorldTransform() * c.local;
  return MakeTransform(c.objectPosition, c.objectRotation) * c.local;
}

void BulletWorld::SyncTriggers(BodyRecord& body) {
  for (ColliderId id : body.colliders) {
    ColliderRecord* c = Collider(id);
    if (c && c->objectInWorld) {
      c->object->setWorldTransform(ColliderWorldTransform(*c));
      world->updateSingleAabb(c->object.get());
    }
  }
}

// Something is about to vanish or change shape: whatever rests on it must not stay asleep in mid-air.
void BulletWorld::WakeTouching(const btCollisionObject* object) {
  if (InNoManifold(*object)) return;
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == object) other = m->getBody1();
    if (m->getBody1() == object) other = m->getBody0();
    if (other && !other->isStaticOrKinematicObject()) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void BulletWorld::ReaddBody(BodyRecord& body) {
  world->removeRigidBody(body.rigid.get());
  UpdateActivation(body);
  world->addRigidBody(body.rigid.get(), -1, -1);
}

// Rebuilds the body's compound from its enabled solid colliders. Removing and adding the body again makes
// the broadphase ask the layer filter afresh, so a changed layer or shape takes effect at once.
void BulletWorld::RebuildBody(BodyRecord& body) {
  WakeTouching(body.rigid.get());
  world->removeRigidBody(body.rigid.get());
  btCompoundShape& compound = *body.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  body.children.clear();
  body.layers = 0;
  for (ColliderId id : body.colliders) {
    ColliderRecord* c = Collider(id);
    if (!c || !c->enabled || c->trigger) continue;
    compound.addChildShape(c->local, c->btShape.get());
    body.children.push_back(id);
    body.layers |= LayerBit(c->layer);
  }
  compound.recalculateLocalAabb();
  body.onlyChild = body.children.size() == 1 ? body.children.front() : ColliderId{};
  const ColliderRecord* only = body.onlyChild ? Collider(body.onlyChild) : nullptr;
  body.direct = only && only->local == btTransform::getIdentity() && only->btShape->isConvex();
  body.rigid->setCollisionShape(body.direct ? only->btShape.get() : static_cast<btCollisionShape*>(&compound));
  ApplyMassAndFlags(body);
  UpdateActivation(body);
  world->addRigidBody(body.rigid.get(), -1, -1);
  body.rigid->activate(true);
  SyncTriggers(body);
}

void BulletWorld::RefreshAllPairs() {
  bodies.ForEach([&](BodyId, std::unique_ptr<BodyRecord>& b) {
    ReaddBody(*b);
    b->rigid->activate(true);
  });
  colliders.ForEach([&](ColliderId, std::unique_ptr<ColliderRecord>& c) {
    if (!c->objectInWorld) return;
    int state = c->object->getActivationState();
    world->removeCollisionObject(c->object.get());
    world->addCollisionObject(c->object.get(), -1, -1);
    c->object->forceActivationState(state);
  });
}

void BulletWorld::OnPreTick() {
  bodies.ForEach([&](BodyId, std::unique_ptr<BodyRecord>& b) {
    b->stepLinear = b->rigid->getLinearVelocity();
    b->stepAngular = b->rigid->getAngularVelocity();
    if (b->children.size() != b->colliders.size()) SyncTriggers(*b);
  });
}

// Which collider pair a manifold point stands for, ordered (a < b); false when it does not touch or its
// layers keep the pair apart. `flipped` says the point's normal must be turned to run from b to a.
bool BulletWorld::TouchingPair(const btPersistentManifold& m, const btManifoldPoint& pt, ColliderId& a,
                               ColliderId& b, bool& flipped) const {
  if (pt.getDistance() > kTouchDistance) return false;
  ColliderRecord* ca = ColliderAt(m.getBody0(), pt.m_index0);
  ColliderRecord* cb = ColliderAt(m.getBody1(), pt.m_index1);
  if (!ca || !cb || !LayerSetsCollide(LayerBit(ca->layer), LayerBit(cb->layer))) return false;
  flipped = ca->id > cb->id;
  a = flipped ? cb->id : ca->id;
  b = flipped ? ca->id : cb->id;
  return true;
}

namespace {
// The collider every point of a manifold on this object names, and its layer: a static collider or
// trigger, or a body of one solid collider. Such a manifold needs only its first touching point read,
// and the answer comes from the record the object points at, without a lookup by handle. False for a
// body of several colliders (each point names its own) and for anything else (rope links).
bool ContactSide(const btCollisionObject* o, ColliderId& id, uint32_t& layers) {
  switch (static_cast<OwnerKind>(o->getUserIndex())) {
    case OwnerKind::Body: {
      const auto* body = static_cast<const BodyRecord*>(o->getUserPointer());
      id = body->onlyChild;
      layers = body->layers;
      return bool(id);
    }
    case OwnerKind::Collider: {
      const auto* collider = static_cast<const ColliderRecord*>(o->getUserPointer());
      id = collider->id;
      layers = LayerBit(collider->layer);
      return true;
    }
    default:
      return false;
  }
}
}  // namespace

void BulletWorld::MakeRoomForTouches() {
  // A collider rarely touches more than a few others at once: a brick in a pile has six neighbours, and
  // shares each manifold and pair with one of them.
  const size_t room = 4 * liveColliders + 64;
  if (began.capacity() >= room) return;
  touchBook.Reserve(2 * room, 2 * room);
  began.reserve(2 * room);
}

// The pairs a manifold's points touch, each once: a pair touches when its layers meet and a point is
// close enough. Where one collider stands on each side, the first such point says it for the manifold.
void BulletWorld::ReadPairs(const btPersistentManifold& manifold, ManifoldPairs& pairs) const {
  const btPersistentManifold* m = &manifold;
  const int points = m->getNumContacts();
  if (points == 0) return;
  ColliderId a, b;
  uint32_t layersA = 0, layersB = 0;
  if (ContactSide(m->getBody0(), a, layersA) && ContactSide(m->getBody1(), b, layersB)) {
    if (!LayerSetsCollide(layersA, layersB)) return;
    int p = 0;
    while (p < points && m->getContactPoint(p).getDistance() > kTouchDistance) ++p;
    if (p == points) return;
    if (b < a) std::swap(a, b);
    pairs.Add({a, b});
    return;
  }
  for (int p = 0; p < points; ++p) {
    bool flipped;
    if (TouchingPair(*m, m->getContactPoint(p), a, b, flipped)) pairs.Add({a, b});
  }
}

// Turns what the step changed into one event per collider pair that touches now and did not touch after
// the previous step, in the order of the pairs' handles, so the order is the same every run. The touch
// book has read again only the manifolds whose pairs the step processed, as it processed them; the points
// themselves are read again only for the few pairs that begin to touch. Nothing here allocates once the
// lists have grown.
void BulletWorld::CollectEvents() {
  touchBook.Collect(*dispatcher, began);
  for (size_t i = 0; i < began.size();) {
    size_t end = i;
    while (end < began.size() && began[end].pair == began[i].pair) ++end;
    events.push_back(BeginEvent(began[i].pair, i, end));
    i = end;
  }
}

// The event of a pair that begins to touch, from its entries began[first, end): up to four of its points,
// manifold by manifold in the dispatcher's order.
PhysicsEvent BulletWorld::BeginEvent(ColliderPair key, size_t first, size_t end) const {
  ColliderRecord* ca = Collider(key.a);
  ColliderRecord* cb = Collider(key.b);
  PhysicsEvent e;
  e.kind = (ca->trigger || cb->trigger) ? EventKind::TriggerEnter : EventKind::ContactBegin;
  bool swap = !ca->trigger && cb->trigger;  // a trigger enter names the trigger first
  ColliderRecord* firstCollider = swap ? cb : ca;
  ColliderRecord* second = swap ? ca : cb;
  e.collider = firstCollider->id;
  e.other = second->id;
  e.body = Body(firstCollider->body) ? firstCollider->body : BodyId{};
  e.otherBody = Body(second->body) ? second->body : BodyId{};
  e.userData = firstCollider->userData;
  e.otherUserData = second->userData;
  float sign = swap ? -1.0f : 1.0f;
  btVector3 firstPoint(0, 0, 0);
  for (size_t k = first; k < end && e.pointCount < static_cast<int>(e.points.size()); ++k) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(began[k].manifold);
    for (int p = 0; p < m->getNumContacts() && e.pointCount < static_cast<int>(e.points.size()); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderId a, b;
      bool flipped;
      if (!TouchingPair(*m, pt, a, b, flipped) || a != key.a || b != key.b) continue;
      btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      btVector3 normal = flipped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;  // from body 1 towards body 0
      if (e.pointCount == 0) firstPoint = point;
      e.points[e.pointCount++] = {FromBt(point), FromBt(normal) * sign, pt.getDistance()};
    }
  }
  auto velocityAt = [&](const ColliderRecord* c, const btVector3& p) {
    BodyRecord* b = Body(c->body);
    if (!b) return btVector3(0, 0, 0);
    return b->stepLinear + b->stepAngular.cross(p - b->rigid->getCenterOfMassPosition());
  };
  e.relativeVelocity = FromBt(velocityAt(firstCollider, firstPoint) - velocityAt(second, firstPoint));
  return e;
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<PhysicsWorld> PhysicsWorld::Create(CompoundContacts contacts, TouchUpkeep upkeep) {
  return std::make_unique<BulletWorld>(contacts, upkeep);
}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float seconds) {
  assert(std::fabs(seconds - kFixedStep) < 1e-6f && "the physics world only takes fixed steps");
  (void)seconds;
  Bullet(this).events.clear();
  Bullet(this).nextEvent = 0;
  // maxSubSteps 0 makes Bullet take exactly one step of the given length, with no interpolation.
  Bullet(this).MoveRopeAnchors();
  Bullet(this).world->stepSimulation(kFixedStep, 0, kFixedStep);
  Bullet(this).world->ReleaseSpeculativeContacts();
  Bullet(this).ProjectRopes();
  Bullet(this).CollectEvents();
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
  Bullet(this).world->setGravity(ToBt(gravity));
  Bullet(this).bodies.ForEach([&](BodyId, std::unique_ptr<BodyRecord>& b) { Bullet(this).ApplyMassAndFlags(*b); });
  Bullet(this).ropes.ForEach([&](RopeId, std::unique_ptr<RopeRecord>& r) {
    for (auto& link : r->links) link->setGravity(ToBt(gravity));
  });
}

Vector3 PhysicsWorld::Gravity() const { return FromBt(Bullet(this).world->getGravity()); }

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  auto record = std::make_unique<BodyRecord>();
  BodyRecord& body = *record;
  body.mass = std::max(desc.mass, 1e-7f);
  body.linearDrag = desc.linearDrag;
  body.angularDrag = desc.angularDrag;
  body.kinematic = desc.kinematic;
  body.useGravity = desc.useGravity;
  body.constraints = desc.constraints;
  body.userData = desc.userData;
  body.compound = std::make_unique<btCompoundShape>(true, 1);
  btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, body.compound.get(), btVector3(1, 1, 1));
  info.m_friction = kFriction;
  info.m_restitution = 0;
  body.rigid = std::make_unique<btRigidBody>(info);
  btTransform pose = MakeTransform(desc.position, desc.rotation);
  body.rigid->setWorldTransform(pose);
  body.rigid->setInterpolationWorldTransform(pose);
  body.id = Bullet(this).bodies.Add(std::move(record));
  body.rigid->setUserIndex(static_cast<int>(OwnerKind::Body));
  StartManifoldCount(*body.rigid);
  body.rigid->setUserIndex2(static_cast<int>(body.id.index));
  body.rigid->setUserPointer(&body);  // the record outlives the body: read after each step (ContactSide)
  Bullet(this).ApplyMassAndFlags(body);
  Bullet(this).UpdateActivation(body);
  Bullet(this).world->addRigidBody(body.rigid.get(), -1, -1);
  Bullet(this).ApplyFactors(body);
  return body.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
  BodyRecord* body = Bullet(this).Body(id);
  if (!body) return;
  Bullet(this).ropes.ForEach([&](RopeId, std::unique_ptr<RopeRecord>& rope) {
    for (int end = 0; end < 2; ++end)
      if (rope->endBodies[end] == id) Bullet(this).ReleaseRopeEnd(*rope, end);
  });
  btTransform pose = body->rigid->getWorldTransform();
  std::vector<ColliderId> attached = std::move(body->colliders);
  body->colliders.clear();
  Bullet(this).WakeTouching(body->rigid.get());
  Bullet(this).world->removeRigidBody(body->rigid.get());
  std::unique_ptr<BodyRecord> gone = TakeRecord(Bullet(this).bodies, id);
  // Its colliders stay where the body was, now static, as they would on an object that lost its body.
  for (ColliderId cid : attached) {
    ColliderRecord* c = Bullet(this).Collider(cid);
    if (!c) continue;
    Bullet(this).Unplace(*c);
    btTransform objectPose = pose * MakeTransform(c->offsetPosition, c->offsetRotation);
    c->body = {};
    c->objectPosition = FromBt(objectPose.getOrigin());
    c->objectRotation = FromBt(objectPose.getRotation());
    c->offsetPosition = {};
    c->offsetRotation = {};
    Bullet(this).RebuildShape(*c);
    Bullet(this).Place(*c);
  }
}

bool PhysicsWorld::IsAlive(BodyId id) const { return Bullet(this).Body(id) != nullptr; }

void PhysicsWorld::SetMass(BodyId id, float mass) {
  if (BodyRecord* b = Bullet(this).Body(id)) {
    b->mass = std::max(mass, 1e-7f);
    Bullet(this).ApplyMassAndFlags(*b);
  }
}
float PhysicsWorld::Mass(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float linearDrag, float angularDrag) {
  if (BodyRecord* b = Bullet(this).Body(id)) {
    b->linearDrag = linearDrag;
    b->angularDrag = angularDrag;
    b->rigid->setDamping(DampingForDrag(linearDrag), DampingForDrag(angularDrag));
  }
}
float PhysicsWorld::LinearDrag(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? b->linearDrag : 0.0f;
}
float PhysicsWorld::AngularDrag(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b || b->kinematic == kinematic) return;
  Bullet(this).world->removeRigidBody(b->rigid.get());
  b->kinematic = kinematic;
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  b->rigid->setInterpolationWorldTransform(b->rigid->getWorldTransform());
  Bullet(this).ApplyMassAndFlags(*b);
  Bullet(this).UpdateActivation(*b);
  Bullet(this).world->addRigidBody(b->rigid.get(), -1, -1);
  Bullet(this).ApplyFactors(*b);
  b->rigid->activate(true);
}
bool PhysicsWorld::IsKinematic(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b && b->kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
  if (BodyRecord* b = Bullet(this).Body(id)) {
    b->useGravity = useGravity;
    Bullet(this).ApplyMassAndFlags(*b);
    b->rigid->activate(true);
  }
}
bool PhysicsWorld::UsesGravity(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b && b->useGravity;
}

void PhysicsWorld::SetConstraints(BodyId id, Freeze constraints) {
  if (BodyRecord* b = Bullet(this).Body(id)) {
    b->constraints = constraints;
    Bullet(this).ApplyFactors(*b);
  }
}
Freeze PhysicsWorld::Constraints(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? b->constraints : Freeze::None;
}

void PhysicsWorld::SetPose(BodyId id, Vector3 position, Quaternion rotation) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b) return;
  btTransform pose = MakeTransform(position, rotation);
  b->rigid->setWorldTransform(pose);
  b->rigid->setInterpolationWorldTransform(pose);
  Bullet(this).world->updateSingleAabb(b->rigid.get());
  if (!b->kinematic) b->rigid->activate(true);
  Bullet(this).SyncTriggers(*b);
}

void PhysicsWorld::MoveKinematic(BodyId id, Vector3 position, Quaternion rotation) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b) return;
  if (!b->kinematic) return SetPose(id, position, rotation);
  // Only the target is set: Bullet derives the velocity from the last step's pose, so what the body
  // sweeps through is pushed, and the rope sees it move.
  b->rigid->setWorldTransform(MakeTransform(position, rotation));
  Bullet(this).world->updateSingleAabb(b->rigid.get());
  Bullet(this).SyncTriggers(*b);
}

Vector3 PhysicsWorld::Position(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? FromBt(b->rigid->getWorldTransform().getOrigin()) : Vector3{};
}
Quaternion PhysicsWorld::Rotation(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? FromBt(b->rigid->getWorldTransform().getRotation()) : Quaternion{};
}

void PhysicsWorld::SetVelocity(BodyId id, Vector3 velocity) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b || b->kinematic) return;
  b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
  b->rigid->activate(true);
}
Vector3 PhysicsWorld::Velocity(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? FromBt(b->rigid->getLinearVelocity()) : Vector3{};
}
void PhysicsWorld::SetAngularVelocity(BodyId id, Vector3 w) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b || b->kinematic) return;
  b->rigid->setAngularVelocity(ToBt(w) * b->rigid->getAngularFactor());
  b->rigid->activate(true);
}
Vector3 PhysicsWorld::AngularVelocity(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? FromBt(b->rigid->getAngularVelocity()) : Vector3{};
}

namespace {
void ApplyAt(btRigidBody& rigid, float mass, const btVector3& force, const btVector3& relative, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: rigid.applyForce(force, relative); break;
    case ForceMode::Acceleration: rigid.applyForce(force * mass, relative); break;
    case ForceMode::Impulse: rigid.applyImpulse(force, relative); break;
    case ForceMode::VelocityChange: rigid.applyImpulse(force * mass, relative); break;
  }
  rigid.activate(true);
}
}  // namespace

void PhysicsWorld::AddForce(BodyId id, Vector3 force, ForceMode mode) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b || b->kinematic) return;
  ApplyAt(*b->rigid, b->mass, ToBt(force), btVector3(0, 0, 0), mode);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float strength, Vector3 center, float radius,
                                     float upwardsModifier, ForceMode mode) {
  BodyRecord* b = Bullet(this).Body(id);
  if (!b || b->kinematic) return;
  btRigidBody& rigid = *b->rigid;
  btVector3 lo, hi;
  rigid.getAabb(lo, hi);
  btVector3 c = ToBt(center);
  btVector3 closest(Clamp(c.x(), lo.x(), hi.x()), Clamp(c.y(), lo.y(), hi.y()), Clamp(c.z(), lo.z(), hi.z()));
  float falloff = 1.0f;
  if (radius > 0.0f) {
    float distance = (closest - c).length();
    if (distance >= radius) return;
    falloff = 1.0f - distance / radius;
  }
  btVector3 origin = rigid.getCenterOfMassPosition();
  btVector3 from = c - btVector3(0, upwardsModifier, 0);
  btVector3 direction = origin - from;
  direction = direction.length2() > 1e-12f ? direction.normalized() : btVector3(0, 1, 0);
  // Applied where the body is nearest the blast, so pieces also start to tumble.
  ApplyAt(rigid, b->mass, direction * (strength * falloff), closest - origin, mode);
}

void PhysicsWorld::SetBodyUserData(BodyId id, uint64_t userData) {
  if (BodyRecord* b = Bullet(this).Body(id)) b->userData = userData;
}
uint64_t PhysicsWorld::BodyUserData(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b ? b->userData : 0;
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
  BodyRecord* b = Bullet(this).Body(id);
  return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

bool PhysicsWorld::NextEvent(PhysicsEvent& out) {
  auto& events = Bullet(this).events;
  while (Bullet(this).nextEvent < events.size()) {
    const PhysicsEvent& e = events[Bullet(this).nextEvent++];
    if (!Bullet(this).Collider(e.collider) || !Bullet(this).Collider(e.other)) continue;
    if ((e.body && !Bullet(this).Body(e.body)) || (e.otherBody && !Bullet(this).Body(e.otherBody))) continue;
    out = e;
    return true;
  }
  return false;
}
size_t PhysicsWorld::PendingEventCount() const { return Bullet(this).events.size() - Bullet(this).nextEvent; }

size_t PhysicsWorld::BodyCount() const { return Bullet(this).bodies.Count(); }
size_t PhysicsWorld::ColliderCount() const { return Bullet(this).colliders.Count(); }

}  // namespace shackle
