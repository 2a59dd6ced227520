// The face of src/platform/nav for the game.
// Navigation as the scene sees it: NavSurface marks the ground and the static solids the mesh is built
// from, NavAgent walks an object over it (the game's `NMA`), NavObstacle blocks the way with a box
// while it is on, and NavService, the engine service, owns the navigation server and runs the crowd.
//
//   class Police : public Component {
//    public:
//     float WalkingSpeed = 2.0f;
//     void OnCreate() override { NMA = Object().GetComponent<NavAgent>(); }
//     void RandomPoint() {
//       NMA->Speed = WalkingSpeed;
//       NMA->Resume();
//       NMA->SetDestination(CurrentPoint);
//     }
//     NavAgent* NMA = nullptr;
//   };
//
// The mesh is built when a scene load takes effect and again, once, before the next crowd update or
// query after a surface was shown or hidden (a level layout switched on at creation). Each frame,
// after the components' frame work, the crowd advances by the scaled frame time (a paused game stands
// still) and the agents' objects are moved to where it put them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/nav/Navigation.h"

namespace shackle {

class NavAgent;
class NavObstacle;
class NavSurface;

// The engine service of navigation. Made by engine.Service<NavService>(); every nav component reaches it.
class NavService : public EngineService {
 public:
  // Where the settings live under the assets folder.
  static constexpr const char* kSettingsFile = "settings/navigation.json";

  explicit NavService(Engine& engine);
  ~NavService() override;

  // Replaces the project settings (agent radius, height, climb...). The server is made anew with them:
  // agents and obstacles are carried over and the mesh is rebuilt before its next use. Meant for
  // start-up, before a scene is loaded.
  void UseSettings(const NavSettings& settings);
  // Reads assetsDir/settings/navigation.json and uses it; false with the reason in `error` (the
  // settings in use stay) when the file is missing or wrong.
  bool LoadSettings(const std::string& assetsDir, std::string& error);
  const NavSettings& Settings() const { return world_->Settings(); }

  // The server, with the scene's pending changes applied first (a rebuild after surfaces changed,
  // obstacles whose objects were switched off, moved or destroyed), so queries see the scene as it is.
  NavWorld& World();

  // Asks for a rebuild before the next crowd update or query (a surface was moved by hand).
  void MarkDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  // Builds the mesh now from every shown NavSurface; false when no ground is shown or the build failed
  // (then the agents stand still until a later build succeeds, and BuildError says why).
  bool Rebuild();
  bool HasMesh() const { return world_->HasMesh(); }
  const std::string& BuildError() const { return buildError_; }
  // Builds done so far (a layout switched on must cost one, however many surfaces it shows).
  int BuildCount() const { return buildCount_; }

  // The geometry the shown surfaces give the builder (what Rebuild builds from).
  NavGeometry CollectGeometry() const;

  int AgentCount() const { return int(agents_.size()); }
  int ObstacleCount() const { return int(obstacles_.size()); }

  void OnFrame() override;
  void OnSceneLoaded(const std::string& sceneName) override;

  // Bookkeeping called by the components (not by game code).
  void AddSurface(NavSurface& surface);
  void RemoveSurface(NavSurface& surface);
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  void AddObstacle(NavObstacle& obstacle);
  void RemoveObstacle(NavObstacle& obstacle);

 private:
  friend class NavAgent;
  friend class NavObstacle;
  // Rebuild if asked for, then push every obstacle's state and box to the server.
  void ApplyPending();
  void SyncObstacle(NavObstacle& obstacle);
  // Pushes an agent's fields and takes over a move made by others while it was on.
  void SyncAgent(NavAgent& agent);
  void WriteBack(NavAgent& agent, float dt);
  void Register(NavAgent& agent);
  void Register(NavObstacle& obstacle);

  Engine& engine_;
  std::unique_ptr<NavWorld> world_;
  bool dirty_ = false;
  bool applying_ = false;
  int buildCount_ = 0;
  std::string buildError_;
  std::vector<NavSurface*> surfaces_;
  std::vector<NavAgent*> agents_;
  std::vector<NavObstacle*> obstacles_;
};

// A piece of level geometry the mesh is built from, placed by its object's transform (position,
// rotation, scale) around Center with Size in the object's own units.
//   Walkable (ground): the top face of the box is walked on; Size.y 0 makes it a flat plane.
//   Not walkable (a static solid: buildings, walls that never break): agents keep clear of it.
// Only shown surfaces count. Showing or hiding one asks for a rebuild; moving one does not (the mesh
// is static geometry: call NavService::MarkDirty after moving one by hand).
class NavSurface : public Component {
 public:
  bool Walkable = true;
  Vector3 Center;
  Vector3 Size{1, 0, 1};

  // Adds this surface's triangles (ground) or box (solid) to `geometry`.
  void AddTo(NavGeometry& geometry) const;

  void OnShown() override;
  void OnHidden() override;

  static void Describe(ClassBuilder<NavSurface>& c) {
    SHACKLE_FIELD(c, Walkable);
    SHACKLE_FIELD(c, Center);
    SHACKLE_FIELD(c, Size);
  }
};

// An object walked over the mesh by the crowd (officers, freed prisoners, the prisoner's run to the
// car). On and off is the component's enabled flag (and its object's activity): off, the crowd lets go
// and others move the object; on again, the agent is placed on the mesh point nearest where its object
// stands. While on, the crowd moves the object each frame; a move made by others in between is taken
// as a Warp. Editor fields are plain members; changes reach the crowd at the next operation on the
// agent or the frame's update, whichever is first.
class NavAgent : public Component {
 public:
  float Speed = 3.5f;           // units per second
  float Acceleration = 8.0f;    // units per second squared
  float StoppingDistance = 0;   // brakes and counts as arrived this close to the destination
  float AngularSpeed = 120.0f;  // degrees per second the object turns to face where it walks
  bool UpdateRotation = true;   // false: the crowd moves the object but never turns it

  // Walks to the reachable mesh point nearest `destination`; false when the agent is off or no mesh
  // lies near the point.
  bool SetDestination(Vector3 destination);
  // The mesh point walked to (the last one set; zero without one).
  Vector3 Destination() const;
  // Forgets the destination; the agent brakes.
  void ResetPath();
  // Stopped, the agent halts where it is and keeps its destination; resumed, it walks on. The flag is
  // the agent's own and holds while it is off.
  void Stop() { SetStopped(true); }
  void Resume() { SetStopped(false); }
  void SetStopped(bool stopped);
  bool IsStopped() const { return stopped_; }
  // Places the agent, and its object, on the mesh point nearest `position` (velocity cleared,
  // destination kept); false when the agent is off or no mesh lies near.
  bool Warp(Vector3 position);
  Vector3 Velocity() const;
  // Length of the path still to walk; 0 once arrived or without a destination.
  float RemainingDistance() const;
  bool HasPath() const;
  bool IsPathPending() const;
  // On and standing on the mesh.
  bool IsOnMesh() const;

  AgentId Handle() const { return link_.id; }

  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<NavAgent>& c) {
    SHACKLE_FIELD(c, Speed);
    SHACKLE_FIELD(c, Acceleration);
    SHACKLE_FIELD(c, StoppingDistance);
    SHACKLE_FIELD(c, AngularSpeed);
    SHACKLE_FIELD(c, UpdateRotation);
    SHACKLE_OPERATION(c, Stop);
    SHACKLE_OPERATION(c, Resume);
    SHACKLE_OPERATION(c, ResetPath);
  }

 private:
  friend class NavService;
  // Engine-side state: never copied with the fields (a template copy gets its own agent).
  struct Link {
    NavService* service = nullptr;
    AgentId id;
    Vector3 written;  // where the crowd last put the object
    float speed = -1, acceleration = -1, stoppingDistance = -1;  // last pushed to the server
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
    void Reset() { service = nullptr, id = {}, written = {}, speed = acceleration = stoppingDistance = -1; }
  };
  bool stopped_ = false;
  Link link_;
};

// A box that blocks agents while the component is enabled and its object active (walls, towers,
// furniture, cages, the ball after the escape). Center and Size are in the object's own units, placed
// by its transform; only the turn about y counts. Switching it off, hiding or destroying its object
// frees the way before the next crowd update or query of the same frame. It follows its object when
// moved (checked each frame).
class NavObstacle : public Component {
 public:
  Vector3 Center;
  Vector3 Size{1, 1, 1};

  // The box as it stands in the scene now.
  NavBox WorldBox() const;
  ObstacleId Handle() const { return link_.id; }

  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<NavObstacle>& c) {
    SHACKLE_FIELD(c, Center);
    SHACKLE_FIELD(c, Size);
  }

 private:
  friend class NavService;
  struct Link {
    NavService* service = nullptr;
    ObstacleId id;
    NavBox box;         // last pushed to the server
    bool on = false;    // last pushed to the server
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) = delete;
    void Reset() { service = nullptr, id = {}, box = {}, on = false; }
  };
  Link link_;
};

}  // namespace shackle
