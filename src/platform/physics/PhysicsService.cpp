// The physics service: keeps the world in step with the scene (push, step, write back), delivers the
// step's contact and trigger events to components, and answers the component-level queries.
#include "platform/physics/PhysicsService.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRope.h"

namespace shackle {

namespace {

// Poses read back from a transform carry rounding from the parent chain; closer than this is "unmoved".
constexpr float kSamePosition = 1e-5f;
constexpr float kSameRotation = 1e-6f;

bool Same(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) <= kSamePosition && std::fabs(a.y - b.y) <= kSamePosition &&
         std::fabs(a.z - b.z) <= kSamePosition;
}
bool Same(Quaternion a, Quaternion b) { return std::fabs(Dot(a, b)) >= 1.0f - kSameRotation; }

// `object`'s pose relative to `holder`'s (position and rotation, no scale).
void RelativePose(const SceneObject& holder, const SceneObject& object, Vector3& position, Quaternion& rotation) {
  Quaternion inverse = holder.Rotation().Inverse();
  position = inverse * (object.Position() - holder.Position());
  rotation = (inverse * object.Rotation()).Normalized();
}

// Where a point of `object`'s own space sits in `body`'s space.
Vector3 AnchorOnBody(const Body& body, const SceneObject& object, Vector3 anchor) {
  const SceneObject& holder = body.Object();
  return holder.Rotation().Inverse() * (object.TransformPoint(anchor) - holder.Position());
}

}  // namespace

template <class T>
void PhysicsService::Unlist(std::vector<T*>& list, T& item) {
  size_t& index = item.link_.index;
  if (index >= list.size() || list[index] != &item) return;
  list[index] = list.back();
  list[index]->link_.index = index;
  list.pop_back();
  index = SIZE_MAX;
}

PhysicsService::PhysicsService(Engine& engine) : engine_(engine) {}
PhysicsService::~PhysicsService() = default;

bool PhysicsService::LoadSettings(const std::string& assetsDir, std::string& error) {
  return world_.LoadLayerSettings(assetsDir + "/" + kSettingsFile, error);
}

// Components are found from the world through their ids, packed into the handles' user values.
Collider* PhysicsService::FindCollider(ColliderId id) const {
  if (!id) return nullptr;
  auto* c = dynamic_cast<Collider*>(engine_.Resolve(Unpack<ComponentId>(world_.ColliderUserData(id))));
  return c && c->link_.id == id ? c : nullptr;
}

Body* PhysicsService::FindBody(BodyId id) const {
  if (!id) return nullptr;
  auto* b = dynamic_cast<Body*>(engine_.Resolve(Unpack<ComponentId>(world_.BodyUserData(id))));
  return b && b->link_.id == id ? b : nullptr;
}

Body* PhysicsService::NearestBody(SceneObject* object, const Body* except) const {
  for (SceneObject* o = object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* b = dynamic_cast<Body*>(c.get()); b && b != except && b->link_.id && b->link_.service == this)
        return b;
  return nullptr;
}

// ---- Bodies -----------------------------------------------------------------------------------

void PhysicsService::AddBody(Body& body) {
  changed_ = true;
  Body::Link& link = body.link_;
  if (link.id) return;
  SceneObject& object = body.Object();
  BodyDesc desc;
  desc.mass = body.Mass;
  desc.linearDrag = body.Drag;
  desc.angularDrag = body.AngularDrag;
  desc.kinematic = body.Kinematic;
  desc.useGravity = body.UseGravity;
  desc.constraints = body.Constraints;
  desc.position = object.Position();
  desc.rotation = object.Rotation();
  desc.userData = Pack(body.Id());
  link.service = this;
  link.id = world_.CreateBody(desc);
  link.mass = body.Mass;
  link.drag = body.Drag;
  link.angularDrag = body.AngularDrag;
  link.kinematic = body.Kinematic;
  link.useGravity = body.UseGravity;
  link.constraints = body.Constraints;
  link.position = desc.position;
  link.rotation = desc.rotation;
  link.index = bodies_.size();
  bodies_.push_back(&body);
  // Colliders already on the object or its children now belong to this body.
  ReattachSubtree(object, nullptr);
}

void PhysicsService::RemoveBody(Body& body) {
  changed_ = true;
  Body::Link& link = body.link_;
  if (!link.id) return;
  world_.DestroyBody(link.id);  // its colliders stay, static, where it was
  link.id = {};
  Unlist(bodies_, body);
  // A body further up may take them over; a whole object going needs no such care.
  if (!body.Object().IsDestroying()) ReattachSubtree(body.Object(), &body);
}

void PhysicsService::ShowBody(Body& body, bool shown) {
  changed_ = true;
  Body::Link& link = body.link_;
  if (!link.id || link.shown == shown) return;
  link.shown = shown;
  if (!shown) return;
  // A hidden body is left out of the scene's upkeep; shown again it starts afresh where its object is.
  SceneObject& object = body.Object();
  link.position = object.Position();
  link.rotation = object.Rotation();
  link.syncedAt = 0;
  world_.SetPose(link.id, link.position, link.rotation);
  world_.SetVelocity(link.id, {});
  world_.SetAngularVelocity(link.id, {});
}

void PhysicsService::SyncBody(Body& body) {
  Body::Link& link = body.link_;
  if (!link.id || !link.shown) return;
  body.Sync();
  SceneObject& object = body.Object();
  // Nothing moved it since its pose was last taken from it: it stands where the world has it.
  bool fromObject = !link.movePosition && !link.moveRotation;
  if (fromObject && link.syncedAt != 0 && object.PlacementStamp() <= link.syncedAt) return;
  Vector3 position = link.movePosition ? link.targetPosition : object.Position();
  Quaternion rotation = link.moveRotation ? link.targetRotation : object.Rotation();
  bool moved = !Same(position, link.position) || !Same(rotation, link.rotation);
  if (body.Kinematic) {
    if (moved) world_.MoveKinematic(link.id, position, rotation);
  } else if (moved) {
    // Moved by hand: a teleport, keeping the velocity.
    world_.SetPose(link.id, position, rotation);
    if (link.movePosition || link.moveRotation) object.SetPositionAndRotation(position, rotation);
    link.movePosition = link.moveRotation = false;
  }
  link.position = position;
  link.rotation = rotation;
  link.syncedAt = fromObject ? SceneObject::LatestPlacementStamp() : 0;
}

void PhysicsService::WriteBack(Body& body) {
  Body::Link& link = body.link_;
  if (!link.id || !link.shown) return;
  SceneObject& object = body.Object();
  if (body.Kinematic) {
    if (link.movePosition || link.moveRotation) {
      object.SetPositionAndRotation(link.position, link.rotation);
      link.movePosition = link.moveRotation = false;
    }
  } else {
    // Asleep, it stands where a step found it before: nothing moved it since (a move wakes it).
    if (world_.IsSleeping(link.id)) return;
    Vector3 position = world_.Position(link.id);
    Quaternion rotation = world_.Rotation(link.id);
    if (Same(position, link.position) && Same(rotation, link.rotation)) return;  // resting: leave it be
    object.SetPositionAndRotation(position, rotation);
  }
  // Remembered as the object reads it back, so that the parent chain's rounding is not taken for a move.
  link.position = object.Position();
  link.rotation = object.Rotation();
  link.syncedAt = SceneObject::LatestPlacementStamp();
}

// ---- Colliders --------------------------------------------------------------------------------

void PhysicsService::AddCollider(Collider& collider) {
  changed_ = true;
  Collider::Link& link = collider.link_;
  if (link.id) return;
  SceneObject& object = collider.Object();
  ColliderDesc desc;
  desc.shape = collider.Shape();
  collider.TakeShapeChange();
  desc.scale = object.LossyScale();
  desc.trigger = collider.IsTrigger;
  desc.layer = object.Layer();
  desc.enabled = false;  // OnShown switches it on
  desc.userData = Pack(collider.Id());
  Body* body = NearestBody(&object);
  if (body) {
    desc.body = body->link_.id;
    RelativePose(body->Object(), object, desc.offsetPosition, desc.offsetRotation);
    link.position = desc.offsetPosition;
    link.rotation = desc.offsetRotation;
  } else {
    desc.objectPosition = object.Position();
    desc.objectRotation = object.Rotation();
    link.position = desc.objectPosition;
    link.rotation = desc.objectRotation;
  }
  link.service = this;
  link.id = world_.CreateCollider(desc);
  link.body = desc.body;
  link.bodyObject = body ? &body->Object() : nullptr;
  link.parent = object.Parent() ? object.Parent()->Id() : ObjectId{};
  link.scale = desc.scale;
  link.layer = desc.layer;
  link.trigger = desc.trigger;
  link.index = colliders_.size();
  colliders_.push_back(&collider);
  // A query finds each collider at most once: room for all of them keeps play's queries from growing it.
  if (found_.capacity() < colliders_.size()) found_.reserve(2 * colliders_.size());
}

void PhysicsService::RemoveCollider(Collider& collider) {
  changed_ = true;
  Collider::Link& link = collider.link_;
  if (!link.id) return;
  world_.DestroyCollider(link.id);
  link.id = {};
  link.body = {};
  Unlist(colliders_, collider);
}

void PhysicsService::Attach(Collider& collider, const Body* except) {
  Collider::Link& link = collider.link_;
  if (!link.id) return;
  SceneObject& object = collider.Object();
  Body* body = NearestBody(&object, except);
  BodyId id = body ? body->link_.id : BodyId{};
  link.parent = object.Parent() ? object.Parent()->Id() : ObjectId{};
  if (id == link.body && world_.ColliderBody(link.id) == id) return;
  // The world keeps the collider where it is and works out its new offset; remember what it used.
  world_.AttachCollider(link.id, id);
  link.body = id;
  link.bodyObject = body ? &body->Object() : nullptr;
  link.syncedAt = 0;
  if (body) {
    RelativePose(body->Object(), object, link.position, link.rotation);
  } else {
    link.position = object.Position();
    link.rotation = object.Rotation();
  }
}

void PhysicsService::ReattachSubtree(SceneObject& root, const Body* except) {
  for (Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (c->link_.service == this && !c->Object().IsDestroying()) Attach(*c, except);
}

void PhysicsService::PushFields(Collider& collider) {
  Collider::Link& link = collider.link_;
  if (collider.IsTrigger != link.trigger) {
    world_.SetColliderTrigger(link.id, collider.IsTrigger);
    link.trigger = collider.IsTrigger;
  }
  if (collider.TakeShapeChange()) world_.SetColliderShape(link.id, collider.Shape());
}

void PhysicsService::PushPlacement(Collider& collider) {
  Collider::Link& link = collider.link_;
  SceneObject& object = collider.Object();
  PushFields(collider);
  SceneObject* holder = link.bodyObject.Get();
  // Neither it nor its body's object was moved, scaled, put on another layer or under another parent since
  // its placement was last pushed: all of it still holds.
  if (link.syncedAt != 0 && object.PlacementStamp() <= link.syncedAt &&
      (!holder || holder->PlacementStamp() <= link.syncedAt))
    return;
  link.syncedAt = SceneObject::LatestPlacementStamp();
  Vector3 scale = object.LossyScale();
  if (!(scale == link.scale)) {
    world_.SetColliderScale(link.id, scale);
    link.scale = scale;
  }
  if (object.Layer() != link.layer) {
    world_.SetColliderLayer(link.id, object.Layer());
    link.layer = object.Layer();
  }
  if (holder == &object) return;  // rides on its own object's body
  Vector3 position;
  Quaternion rotation;
  if (link.body && holder) {
    RelativePose(*holder, object, position, rotation);
  } else {
    position = object.Position();
    rotation = object.Rotation();
  }
  if (Same(position, link.position) && Same(rotation, link.rotation)) return;
  if (link.body)
    world_.SetColliderOffset(link.id, position, rotation);
  else
    world_.SetStaticPose(link.id, position, rotation);
  link.position = position;
  link.rotation = rotation;
}

void PhysicsService::SyncCollider(Collider& collider) {
  Collider::Link& link = collider.link_;
  if (!link.id) return;
  SceneObject& object = collider.Object();
  bool onOwnBody = link.body && link.bodyObject.Get() == &object;
  ObjectId parent = object.Parent() ? object.Parent()->Id() : ObjectId{};
  // Its body went, or the object was moved under another parent: work out where it belongs again.
  if ((link.body && !world_.IsAlive(link.body)) || (!onOwnBody && !(parent == link.parent))) Attach(collider);
  PushPlacement(collider);
}

// ---- Ropes ------------------------------------------------------------------------------------

void PhysicsService::AddRope(PhysicsRope& rope) {
  changed_ = true;
  if (rope.link_.service) return;
  rope.link_.service = this;
  rope.link_.index = ropes_.size();
  ropes_.push_back(&rope);
}

void PhysicsService::RemoveRope(PhysicsRope& rope) {
  changed_ = true;
  if (rope.link_.id) world_.DestroyRope(rope.link_.id);
  rope.link_.id = {};
  rope.link_.points.clear();
  Unlist(ropes_, rope);
}

void PhysicsService::SyncRope(PhysicsRope& rope) {
  PhysicsRope::Link& link = rope.link_;
  SceneObject* ends[2] = {rope.EndA.Get(), rope.EndB.Get()};
  const Vector3 anchors[2] = {rope.AnchorA, rope.AnchorB};
  if (!link.id) {
    if (!ends[0] || !ends[1]) return;
    Body* a = NearestBody(ends[0]);
    Body* b = NearestBody(ends[1]);
    if (!a || !b) return;  // tied at the first step both ends have a body
    RopeDesc desc;
    desc.bodyA = a->link_.id;
    desc.bodyB = b->link_.id;
    desc.anchorA = AnchorOnBody(*a, *ends[0], anchors[0]);
    desc.anchorB = AnchorOnBody(*b, *ends[1], anchors[1]);
    desc.length = std::max(rope.Length, 0.01f);
    desc.segments = std::max(rope.Segments, 1);
    desc.thickness = rope.Thickness;
    link.id = world_.CreateRope(desc);
    link.tiedTo[0] = desc.bodyA;
    link.tiedTo[1] = desc.bodyB;
    for (int i = 0; i < 2; ++i)
      if (link.released[i]) world_.ReleaseEnd(link.id, i == 0 ? RopeEnd::A : RopeEnd::B);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (link.released[i]) continue;
    RopeEnd end = i == 0 ? RopeEnd::A : RopeEnd::B;
    Body* holder = ends[i] ? NearestBody(ends[i]) : nullptr;
    BodyId id = holder ? holder->link_.id : BodyId{};
    if (id == link.tiedTo[i]) continue;
    // The end's object got a body of its own (or lost the one holding it): the end goes with it.
    if (holder)
      world_.AttachEnd(link.id, end, id, AnchorOnBody(*holder, *ends[i], anchors[i]));
    else
      world_.ReleaseEnd(link.id, end);
    link.tiedTo[i] = id;
  }
}

// ---- The step ---------------------------------------------------------------------------------

void PhysicsService::SyncScene() {
  for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  for (size_t i = 0; i < ropes_.size(); ++i) SyncRope(*ropes_[i]);
  syncedThrough_ = SceneObject::LatestPlacementStamp();
  changed_ = false;
}

void PhysicsService::SyncForQuery() {
  if (changed_ || SceneObject::LatestPlacementStamp() != syncedThrough_) {
    SyncScene();
    return;
  }
  // Nothing was placed: only a collider's own fields (its size, its trigger flag) can have changed.
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (colliders_[i]->link_.id) PushFields(*colliders_[i]);
}

void PhysicsService::OnPhysicsStep() {
  SyncScene();
  world_.Step(kFixedStep);
  ++stepCount_;
  for (size_t i = 0; i < bodies_.size(); ++i) WriteBack(*bodies_[i]);
  for (PhysicsRope* rope : ropes_)
    if (rope->link_.id) world_.RopePoints(rope->link_.id, rope->link_.points);
  DeliverEvents();
}

namespace {
// The object an event names as "the other": the body's object for a part of a compound, else the
// collider's own.
SceneObject& EventObject(const Collider& collider) {
  Body* body = collider.AttachedBody();
  return body ? body->Object() : collider.Object();
}
bool Gone(const Collider* collider) {
  if (!collider || collider->Object().IsDestroying()) return true;
  Body* body = collider->AttachedBody();
  return body && body->Object().IsDestroying();
}
}  // namespace

void PhysicsService::DeliverEvents() {
  PhysicsEvent e;
  while (world_.NextEvent(e)) {
    Collider* first = FindCollider(e.collider);
    Collider* second = FindCollider(e.other);
    if (Gone(first) || Gone(second)) continue;
    if (e.kind == EventKind::ContactBegin) {
      DeliverContact(e, *first, *second);
      first = FindCollider(e.collider);
      second = FindCollider(e.other);
      if (Gone(first) || Gone(second)) continue;
      DeliverContact(e.Swapped(), *second, *first);
    } else {
      DeliverTrigger(*first, *second);
      first = FindCollider(e.collider);
      second = FindCollider(e.other);
      if (Gone(first) || Gone(second)) continue;
      DeliverTrigger(*second, *first);
    }
  }
}

namespace {
// Every component of the collider's object, then of its body's object when that is another one.
void CollectReceivers(const Collider& own, std::vector<ComponentId>& out) {
  out.clear();
  SceneObject& object = own.Object();
  for (const auto& c : object.Components()) out.push_back(c->Id());
  Body* body = own.AttachedBody();
  if (body && &body->Object() != &object)
    for (const auto& c : body->Object().Components()) out.push_back(c->Id());
}
}  // namespace

void PhysicsService::DeliverContact(const PhysicsEvent& e, Collider& own, Collider& other) {
  ContactEvent contact;
  contact.other = &EventObject(other);
  contact.otherCollider = &other;
  contact.ownCollider = &own;
  contact.pointCount = std::min(e.pointCount, ContactEvent::kMaxPoints);
  for (int i = 0; i < contact.pointCount; ++i) contact.points[size_t(i)] = e.points[size_t(i)].point;
  if (e.pointCount > 0) contact.normal = e.points[0].normal;
  contact.relativeVelocity = e.relativeVelocity;
  ColliderId ownId = own.link_.id, otherId = other.link_.id;
  CollectReceivers(own, receivers_);
  for (ComponentId id : receivers_) {
    // An earlier handler may have destroyed either side, or this receiver.
    if (Gone(FindCollider(ownId)) || Gone(FindCollider(otherId))) return;
    Component* c = engine_.Resolve(id);
    if (c && c->IsCreated()) c->OnContactBegin(contact);
  }
}

void PhysicsService::DeliverTrigger(Collider& own, Collider& other) {
  TriggerEvent trigger;
  trigger.other = &EventObject(other);
  trigger.otherCollider = &other;
  trigger.ownCollider = &own;
  ColliderId ownId = own.link_.id, otherId = other.link_.id;
  CollectReceivers(own, receivers_);
  for (ComponentId id : receivers_) {
    if (Gone(FindCollider(ownId)) || Gone(FindCollider(otherId))) return;
    Component* c = engine_.Resolve(id);
    if (c && c->IsCreated()) c->OnTriggerEnter(trigger);
  }
}

// ---- Queries ----------------------------------------------------------------------------------

namespace Physics {

namespace {
// The handles of what a sphere finds, in the service's list reused from query to query.
const std::vector<ColliderId>& Found(PhysicsService& physics, Vector3 center, float radius, uint32_t layerMask,
                                     bool includeTriggers) {
  physics.SyncForQuery();
  std::vector<ColliderId>& found = physics.QueryScratch();
  physics.World().OverlapSphere(center, radius, layerMask, found, includeTriggers);
  return found;
}
}  // namespace

void OverlapSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask, bool includeTriggers,
                   std::vector<Collider*>& out) {
  out.clear();
  PhysicsService& physics = engine.Service<PhysicsService>();
  for (ColliderId id : Found(physics, center, radius, layerMask, includeTriggers))
    if (Collider* c = physics.FindCollider(id)) out.push_back(c);
}

void OverlapSphereObjects(Engine& engine, Vector3 center, float radius, uint32_t layerMask, bool includeTriggers,
                          std::vector<SceneObject*>& out) {
  out.clear();
  PhysicsService& physics = engine.Service<PhysicsService>();
  for (ColliderId id : Found(physics, center, radius, layerMask, includeTriggers))
    if (Collider* c = physics.FindCollider(id))
      if (std::find(out.begin(), out.end(), &c->Object()) == out.end()) out.push_back(&c->Object());
}

bool CheckSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask, bool includeTriggers) {
  PhysicsService& physics = engine.Service<PhysicsService>();
  for (ColliderId id : Found(physics, center, radius, layerMask, includeTriggers))
    if (physics.FindCollider(id)) return true;
  return false;
}

std::vector<Collider*> OverlapSphere(Engine& engine, Vector3 center, float radius, uint32_t layerMask,
                                     bool includeTriggers) {
  std::vector<Collider*> found;
  OverlapSphere(engine, center, radius, layerMask, includeTriggers, found);
  return found;
}

std::vector<SceneObject*> OverlapSphereObjects(Engine& engine, Vector3 center, float radius, uint32_t layerMask,
                                               bool includeTriggers) {
  std::vector<SceneObject*> objects;
  OverlapSphereObjects(engine, center, radius, layerMask, includeTriggers, objects);
  return objects;
}

namespace {
// A server hit as the game sees it; false when its collider is no longer known.
bool ToRayHit(PhysicsService& physics, const RaycastHit& found, RayHit& hit) {
  Collider* collider = physics.FindCollider(found.collider);
  if (!collider) return false;
  hit.point = found.point;
  hit.normal = found.normal;
  hit.distance = found.distance;
  hit.collider = collider;
  hit.object = &collider->Object();
  hit.body = physics.FindBody(found.body);
  return true;
}
}  // namespace

bool SphereCast(Engine& engine, Vector3 origin, float radius, Vector3 direction, float maxDistance,
                uint32_t layerMask, RayHit& hit, bool staticOnly) {
  PhysicsService& physics = engine.Service<PhysicsService>();
  physics.SyncForQuery();
  std::optional<RaycastHit> found = physics.World().SphereCast(origin, radius, direction, maxDistance, layerMask, staticOnly);
  return found && ToRayHit(physics, *found, hit);
}

bool Raycast(Engine& engine, Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask, RayHit& hit,
             bool hitTriggers) {
  PhysicsService& physics = engine.Service<PhysicsService>();
  physics.SyncForQuery();
  std::optional<RaycastHit> found = physics.World().Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
  return found && ToRayHit(physics, *found, hit);
}

}  // namespace Physics
}  // namespace shackle
