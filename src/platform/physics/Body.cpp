// The Body component: fields pushed to the physics world on demand, operations passed through to it.
#include "platform/physics/Body.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsService.h"

namespace shackle {

namespace {

// Turns constraint data into a Freeze bit set and forwards a Body's lifecycle and operations to
// the physics service and its world. All of it goes through link_, which holds the service, the
// world handle and the field values last pushed. Operations that change velocity or add force run
// Sync first, so field edits land before them, while the getters read the world directly and push
// nothing. MovePosition and MoveRotation only leave a request in link_.
struct FreezeName {
  const char* name;
  Freeze axes;
};
constexpr FreezeName kFreezeNames[] = {
    {"None", Freeze::None},
    {"FreezePositionX", Freeze::PositionX},
    {"FreezePositionY", Freeze::PositionY},
    {"FreezePositionZ", Freeze::PositionZ},
    {"FreezeRotationX", Freeze::RotationX},
    {"FreezeRotationY", Freeze::RotationY},
    {"FreezeRotationZ", Freeze::RotationZ},
    {"FreezePosition", Freeze::Position},
    {"FreezeRotation", Freeze::Rotation},
    {"FreezeAll", Freeze::All},
};

}  // namespace

// The match is exact and case-sensitive; out keeps its old value when no name fits.
bool FreezeFromName(const std::string& name, Freeze& out) {
  for (const FreezeName& n : kFreezeNames)
    if (name == n.name) {
      out = n.axes;
      return true;
    }
  return false;
}

// Every failure path returns before v is assigned, so a rejected value leaves the field as it was.
bool FieldCodec<Freeze>::Read(const DataNode& n, Freeze& v, LoadContext& ctx, std::string& e) {
  if (n.kind == DataNode::Kind::Number) {
    int bits = 0;
    if (!FieldCodec<int>::Read(n, bits, ctx, e)) return false;
    if (bits < 0 || bits > int(Freeze::All)) {
      e = "constraints " + std::to_string(bits) + " out of range 0.." + std::to_string(int(Freeze::All));
      return false;
    }
    v = Freeze(uint32_t(bits));
    return true;
  }
  // A lone string is handled as a list of one name.
  std::vector<std::string> names;
  if (n.kind == DataNode::Kind::String) {
    names.push_back(n.text);
  } else if (!FieldCodec<std::vector<std::string>>::Read(n, names, ctx, e)) {
    e = "constraints are a number or a list of names: " + e;
    return false;
  }
  // Names add up: "FreezePositionY" with "FreezeRotationX" freezes both axes, and an empty list
  // gives Freeze::None.
  Freeze all = Freeze::None;
  for (const std::string& name : names) {
    Freeze one;
    if (!FreezeFromName(name, one)) {
      e = "unknown constraint \"" + name + "\" (FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
          "FreezeRotation, FreezeAll, None)";
      return false;
    }
    all = all | one;
  }
  v = all;
  return true;
}

SHACKLE_COMPONENT(Body)

void Body::OnCreate() { GetEngine().Service<PhysicsService>().AddBody(*this); }
void Body::OnShown() {
  if (link_.service) link_.service->ShowBody(*this, true);
}
void Body::OnHidden() {
  if (link_.service) link_.service->ShowBody(*this, false);
}
void Body::OnDestroy() {
  if (link_.service) link_.service->RemoveBody(*this);
}

// Returns true whenever the body exists, even if nothing changed, because callers use the result
// as permission to touch the world. After Kinematic goes from true to false, an AddForce call
// first sends SetKinematic(false) here and only then the force.
bool Body::Sync() {
  if (!link_.id) return false;
  PhysicsWorld& world = link_.service->World();
  if (Kinematic != link_.kinematic) {
    world.SetKinematic(link_.id, Kinematic);
    link_.kinematic = Kinematic;
  }
  if (Mass != link_.mass) {
    world.SetMass(link_.id, Mass);
    link_.mass = Mass;
  }
  // The world takes both drags in one call, so a change to either sends the pair.
  if (Drag != link_.drag || AngularDrag != link_.angularDrag) {
    world.SetDrag(link_.id, Drag, AngularDrag);
    link_.drag = Drag;
    link_.angularDrag = AngularDrag;
  }
  if (UseGravity != link_.useGravity) {
    world.SetUseGravity(link_.id, UseGravity);
    link_.useGravity = UseGravity;
  }
  if (Constraints != link_.constraints) {
    world.SetConstraints(link_.id, Constraints);
    link_.constraints = Constraints;
  }
  return true;
}

Vector3 Body::Velocity() const { return link_.id ? link_.service->World().Velocity(link_.id) : Vector3{}; }
Vector3 Body::AngularVelocity() const {
  return link_.id ? link_.service->World().AngularVelocity(link_.id) : Vector3{};
}
bool Body::IsSleeping() const { return link_.id && link_.service->World().IsSleeping(link_.id); }

void Body::SetVelocity(Vector3 velocity) {
  if (Sync()) link_.service->World().SetVelocity(link_.id, velocity);
}
void Body::SetAngularVelocity(Vector3 radiansPerSecond) {
  if (Sync()) link_.service->World().SetAngularVelocity(link_.id, radiansPerSecond);
}
void Body::AddForce(Vector3 force, ForceMode mode) {
  if (Sync()) link_.service->World().AddForce(link_.id, force, mode);
}
void Body::AddExplosionForce(float strength, Vector3 center, float radius, float upwardsModifier, ForceMode mode) {
  if (Sync()) link_.service->World().AddExplosionForce(link_.id, strength, center, radius, upwardsModifier, mode);
}
// The target is stored even without a service, and a second call before the request is used
// replaces the first target.
void Body::MovePosition(Vector3 position) {
  if (link_.service) link_.service->NoteMoveRequest();
  link_.movePosition = true;
  link_.targetPosition = position;
}
// Kept apart from the position request, so either can be pending alone; the rotation is normalised
// before it is stored.
void Body::MoveRotation(Quaternion rotation) {
  if (link_.service) link_.service->NoteMoveRequest();
  link_.moveRotation = true;
  link_.targetRotation = rotation.Normalized();
}

}  // namespace shackle
