// The navigation components: surfaces the mesh is built from, agents walked by the crowd and box
// obstacles. Each hands its state to the NavService, which talks to the server.
#include <cmath>

#include "platform/nav/NavService.h"

namespace shackle {

namespace {

// Heading of an object's forward direction about y, in Euler degrees: the only turn a navigation box
// takes. Read from the forward direction so a tilted object still gives its heading.
float Heading(const SceneObject& object) {
  Vector3 forward = object.Forward();
  if (std::hypot(forward.x, forward.z) < 1e-4f) forward = object.Up() * (forward.y > 0 ? -1.0f : 1.0f);
  return std::atan2(forward.x, forward.z) * kRadToDeg;
}

NavBox BoxOf(const SceneObject& object, Vector3 center, Vector3 size) {
  Vector3 scale = object.LossyScale();
  NavBox box;
  box.center = object.TransformPoint(center);
  box.halfExtents = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                     std::fabs(size.z * scale.z) * 0.5f};
  box.yRotation = Heading(object);
  return box;
}

}  // namespace

// --- NavSurface ---

void NavSurface::AddTo(NavGeometry& geometry) const {
  const SceneObject& object = Object();
  if (!Walkable) {
    geometry.AddSolid(BoxOf(object, Center, Size));
    return;
  }
  // Ground follows the whole transform, so a tilted slab makes a ramp.
  const Vector3 h{Size.x * 0.5f, Size.y * 0.5f, Size.z * 0.5f};
  auto at = [&](float x, float y, float z) { return object.TransformPoint(Center + Vector3{x, y, z}); };
  Vector3 top[4] = {at(-h.x, h.y, -h.z), at(h.x, h.y, -h.z), at(h.x, h.y, h.z), at(-h.x, h.y, h.z)};
  geometry.AddQuad(top[0], top[1], top[2], top[3]);
  if (h.y <= 0.0f) return;
  // A raised slab's sides: too steep to walk, they keep the ground below from running under it.
  Vector3 bottom[4] = {at(-h.x, -h.y, -h.z), at(h.x, -h.y, -h.z), at(h.x, -h.y, h.z), at(-h.x, -h.y, h.z)};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    geometry.AddTriangle(bottom[i], top[j], bottom[j]);
    geometry.AddTriangle(bottom[i], top[i], top[j]);
  }
}

void NavSurface::OnShown() { GetEngine().Service<NavService>().AddSurface(*this); }

void NavSurface::OnHidden() {
  if (NavService* service = GetEngine().FindService<NavService>()) service->RemoveSurface(*this);
}

// --- NavAgent ---

void NavAgent::OnShown() { GetEngine().Service<NavService>().AddAgent(*this); }

void NavAgent::OnHidden() {
  if (link_.service) link_.service->world_->SetAgentEnabled(link_.id, false);
}

void NavAgent::OnDestroy() {
  if (link_.service) link_.service->RemoveAgent(*this);
}

bool NavAgent::SetDestination(Vector3 destination) {
  if (!link_.service || !IsActiveAndEnabled()) return false;
  NavService& service = *link_.service;
  // A layout switched on, an obstacle freed or a move by hand this frame counts for the path.
  NavWorld& world = service.World();
  service.SyncAgent(*this);
  return world.SetDestination(link_.id, destination);
}

Vector3 NavAgent::Destination() const {
  return link_.service ? link_.service->world_->Destination(link_.id) : Vector3{};
}

void NavAgent::ResetPath() {
  if (link_.service) link_.service->world_->ResetPath(link_.id);
}

void NavAgent::SetStopped(bool stopped) {
  stopped_ = stopped;
  if (link_.service) link_.service->world_->SetStopped(link_.id, stopped);
}

bool NavAgent::Warp(Vector3 position) {
  if (!link_.service || !IsActiveAndEnabled()) return false;
  NavService& service = *link_.service;
  NavWorld& world = service.World();
  if (!world.NearestPoint(position, 4.0f)) return false;
  world.Warp(link_.id, position);
  service.WriteBack(*this, 0.0f);
  return true;
}

Vector3 NavAgent::Velocity() const {
  return link_.service ? link_.service->world_->Velocity(link_.id) : Vector3{};
}

float NavAgent::RemainingDistance() const {
  return link_.service ? link_.service->world_->RemainingDistance(link_.id) : 0.0f;
}

bool NavAgent::HasPath() const { return link_.service && link_.service->world_->HasPath(link_.id); }

bool NavAgent::IsPathPending() const { return link_.service && link_.service->world_->IsPathPending(link_.id); }

bool NavAgent::IsOnMesh() const {
  if (!link_.service || !IsActiveAndEnabled()) return false;
  NavWorld& world = *link_.service->world_;
  // The server keeps an agent off the mesh where it was left; on the mesh, it stands on a mesh point.
  if (!world.HasMesh()) return false;
  std::optional<Vector3> nearest = world.NearestPoint(world.Position(link_.id), 0.05f);
  return nearest && Distance(*nearest, world.Position(link_.id)) < 0.05f;
}

// --- NavObstacle ---

NavBox NavObstacle::WorldBox() const { return BoxOf(Object(), Center, Size); }

void NavObstacle::OnShown() { GetEngine().Service<NavService>().AddObstacle(*this); }

void NavObstacle::OnHidden() {
  if (link_.service) link_.service->SyncObstacle(*this);
}

void NavObstacle::OnDestroy() {
  if (link_.service) link_.service->RemoveObstacle(*this);
}

SHACKLE_COMPONENT(NavSurface)
SHACKLE_COMPONENT(NavAgent)
SHACKLE_COMPONENT(NavObstacle)

}  // namespace shackle
