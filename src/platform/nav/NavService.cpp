// The navigation service: keeps the server in step with the scene (surfaces, obstacles, agents), builds
// the mesh when a scene loads or its layout changed, and runs the crowd once a frame.
#include "platform/nav/NavService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace shackle {

namespace {

// An object moved by less than this since the crowd put it there has not been moved by anyone else.
constexpr float kMovedTolerance = 1e-3f;
// Below this flat speed an agent is standing, and keeps facing where it faced.
constexpr float kTurnMinSpeed = 0.05f;
// A box that changed by less than this (units or degrees) is left alone: re-laying an obstacle
// rebuilds the tiles under it.
constexpr float kBoxTolerance = 1e-3f;

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

bool SameBox(const NavBox& a, const NavBox& b) {
  return Near(a.center, b.center, kBoxTolerance) && Near(a.halfExtents, b.halfExtents, kBoxTolerance) &&
         std::fabs(DeltaAngle(a.yRotation, b.yRotation)) <= kBoxTolerance;
}

}  // namespace

NavService::NavService(Engine& engine) : engine_(engine), world_(NavWorld::Create()) {}

// Components outliving the service (they go before it, but a test may end oddly) must not call back.
NavService::~NavService() {
  for (NavAgent* agent : agents_) agent->link_.Reset();
  for (NavObstacle* obstacle : obstacles_) obstacle->link_.Reset();
}

void NavService::UseSettings(const NavSettings& settings) {
  world_ = NavWorld::Create(settings);
  // The old handles died with the old server; make new ones from the components' own state.
  for (NavObstacle* obstacle : obstacles_) {
    obstacle->link_.id = {};
    Register(*obstacle);
  }
  for (NavAgent* agent : agents_) {
    agent->link_.id = {};
    Register(*agent);
  }
  dirty_ = true;
}

bool NavService::LoadSettings(const std::string& assetsDir, std::string& error) {
  NavSettings settings = world_->Settings();
  if (!LoadNavSettings(assetsDir + "/" + kSettingsFile, settings, error)) return false;
  UseSettings(settings);
  return true;
}

NavWorld& NavService::World() {
  ApplyPending();
  return *world_;
}

NavGeometry NavService::CollectGeometry() const {
  NavGeometry geometry;
  for (const NavSurface* surface : surfaces_) surface->AddTo(geometry);
  return geometry;
}

bool NavService::Rebuild() {
  dirty_ = false;
  ++buildCount_;
  buildError_.clear();
  NavGeometry geometry = CollectGeometry();
  bool built = false;
  if (geometry.indices.empty()) {
    // No ground shown (a scene without navigation, or between layouts): nothing to walk on.
    world_->Clear();
  } else if (!(built = world_->Build(geometry, buildError_))) {
    LogError("navigation mesh: %s", buildError_.c_str());
  }
  // The server placed every agent on the new mesh: their objects stand where it put them.
  for (NavAgent* agent : agents_) WriteBack(*agent, 0.0f);
  return built;
}

void NavService::ApplyPending() {
  // Obstacle and agent hooks fired from inside this pass must not start another.
  if (applying_) return;
  applying_ = true;
  if (dirty_) Rebuild();
  for (NavObstacle* obstacle : obstacles_) SyncObstacle(*obstacle);
  applying_ = false;
}

void NavService::OnSceneLoaded(const std::string&) { Rebuild(); }

void NavService::OnFrame() {
  ApplyPending();
  for (NavAgent* agent : agents_) SyncAgent(*agent);
  float dt = engine_.Time().deltaTime;
  world_->Update(dt);
  for (NavAgent* agent : agents_) WriteBack(*agent, dt);
}

// --- surfaces ---

void NavService::AddSurface(NavSurface& surface) {
  if (std::find(surfaces_.begin(), surfaces_.end(), &surface) != surfaces_.end()) return;
  surfaces_.push_back(&surface);
  dirty_ = true;
}

void NavService::RemoveSurface(NavSurface& surface) {
  auto it = std::find(surfaces_.begin(), surfaces_.end(), &surface);
  if (it == surfaces_.end()) return;
  // Keep the order the surfaces came in, so the same scene always builds the same mesh.
  surfaces_.erase(it);
  dirty_ = true;
}

// --- obstacles ---

void NavService::Register(NavObstacle& obstacle) {
  NavObstacle::Link& link = obstacle.link_;
  link.service = this;
  link.box = obstacle.WorldBox();
  link.on = obstacle.IsActiveAndEnabled();
  link.id = world_->AddObstacle(link.box, link.on);
}

void NavService::AddObstacle(NavObstacle& obstacle) {
  if (std::find(obstacles_.begin(), obstacles_.end(), &obstacle) == obstacles_.end()) {
    obstacles_.push_back(&obstacle);
    Register(obstacle);
  }
  SyncObstacle(obstacle);
}

void NavService::RemoveObstacle(NavObstacle& obstacle) {
  world_->RemoveObstacle(obstacle.link_.id);
  obstacle.link_.Reset();
  Erase(obstacles_, &obstacle);
}

void NavService::SyncObstacle(NavObstacle& obstacle) {
  NavObstacle::Link& link = obstacle.link_;
  // An object being destroyed still stands until the end of the frame; its way is free already.
  bool on = obstacle.IsActiveAndEnabled();
  if (on != link.on) {
    link.on = on;
    world_->SetObstacleEnabled(link.id, on);
  }
  if (!on) return;
  NavBox box = obstacle.WorldBox();
  if (!SameBox(box, link.box)) {
    link.box = box;
    world_->SetObstacleBox(link.id, box);
  }
}

// --- agents ---

void NavService::Register(NavAgent& agent) {
  NavAgent::Link& link = agent.link_;
  link.service = this;
  NavAgentParams params;
  params.speed = link.speed = agent.Speed;
  params.acceleration = link.acceleration = agent.Acceleration;
  params.stoppingDistance = link.stoppingDistance = agent.StoppingDistance;
  link.id = world_->AddAgent(agent.Object().Position(), params);
  world_->SetStopped(link.id, agent.stopped_);
  if (!agent.IsActiveAndEnabled()) world_->SetAgentEnabled(link.id, false);
  WriteBack(agent, 0.0f);
}

void NavService::AddAgent(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) {
    agents_.push_back(&agent);
    Register(agent);
    return;
  }
  // Switched on again: stand on the mesh where the object was left.
  world_->Warp(agent.link_.id, agent.Object().Position());
  world_->SetAgentEnabled(agent.link_.id, true);
  SyncAgent(agent);
  WriteBack(agent, 0.0f);
}

void NavService::RemoveAgent(NavAgent& agent) {
  world_->RemoveAgent(agent.link_.id);
  agent.link_.Reset();
  Erase(agents_, &agent);
}

void NavService::SyncAgent(NavAgent& agent) {
  NavAgent::Link& link = agent.link_;
  if (agent.Speed != link.speed) world_->SetSpeed(link.id, link.speed = agent.Speed);
  if (agent.Acceleration != link.acceleration) world_->SetAcceleration(link.id, link.acceleration = agent.Acceleration);
  if (agent.StoppingDistance != link.stoppingDistance)
    world_->SetStoppingDistance(link.id, link.stoppingDistance = agent.StoppingDistance);
  if (!world_->IsAgentEnabled(link.id)) return;
  Vector3 position = agent.Object().Position();
  if (!Near(position, link.written, kMovedTolerance)) {
    world_->Warp(link.id, position);
    WriteBack(agent, 0.0f);
  }
}

void NavService::WriteBack(NavAgent& agent, float dt) {
  NavAgent::Link& link = agent.link_;
  if (!world_->IsAgentEnabled(link.id)) return;
  SceneObject& object = agent.Object();
  Vector3 position = world_->Position(link.id);
  object.SetPosition(position);
  // Read back: a parent's transform may round the placement a little.
  link.written = object.Position();
  if (!agent.UpdateRotation || dt <= 0.0f) return;
  Vector3 velocity = world_->Velocity(link.id);
  if (std::hypot(velocity.x, velocity.z) < kTurnMinSpeed) return;
  // Walking officers face where they go, turning at their angular speed; only the heading changes.
  Vector3 euler = object.EulerAngles();
  float heading = std::atan2(velocity.x, velocity.z) * kRadToDeg;
  euler.y = MoveTowardsAngle(euler.y, heading, std::max(0.0f, agent.AngularSpeed) * dt);
  object.SetEulerAngles(euler);
}

}  // namespace shackle
