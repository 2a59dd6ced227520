// The face of src/platform/nav's server, for the navigation components, tests and benches; the game
// includes NavService.h.
// The navigation server: a tiled navigation mesh built from a level's ground and static solids, box
// obstacles switched on and off at run time, and agents moved by a crowd (officers, freed prisoners, the
// prisoner's run to the car). The game holds only handles; components push and pull state by handle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace shackle {

// Handles of an agent and of a box obstacle (core's Handle): a default-made one is none; a removed
// agent's or obstacle's handle reads as stale.
using AgentId = Handle<struct AgentTag>;
using ObstacleId = Handle<struct ObstacleTag>;

// Project settings of the navigation mesh. Distances in scene units, angles in degrees.
struct NavSettings {
  float agentRadius = 0.5f;    // the mesh keeps this far from walls and obstacles
  float agentHeight = 2.0f;    // headroom an agent needs
  float agentMaxClimb = 0.4f;  // highest step walked up
  float agentMaxSlope = 45.0f;  // steepest walkable ground
  float cellSize = 0.2f;       // horizontal voxel size; smaller is finer and slower to build
  float cellHeight = 0.1f;     // vertical voxel size
  int tileSize = 48;           // tile width in cells; an obstacle change rebuilds only the tiles it touches
  int maxAgents = 128;
  int maxObstacles = 1024;
};

// Reads settings from a JSON object (assets/settings/navigation.json); absent keys keep their defaults.
// On a missing file, bad JSON, an unknown key or a value of the wrong type it returns false, leaves
// `settings` unchanged and puts "path: what is wrong" in `error`.
bool LoadNavSettings(const std::string& path, NavSettings& settings, std::string& error);

// A box: centre, half extents, and a rotation about y in Euler degrees (as the scene's transforms read).
struct NavBox {
  Vector3 center;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  float yRotation = 0.0f;
};

// What a level gives the mesh builder when it loads: triangles of the ground and static geometry, and
// boxes for static solids (walls that never break, buildings). Triangles are walkable from the side
// where (b - a) x (c - a) points; AddQuad takes its corners in either order and faces the quad up.
struct NavGeometry {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<NavBox> solids;

  void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);
  // A flat rectangle of ground at height y.
  void AddGround(Vector3 center, float halfX, float halfZ);
  void AddSolid(const NavBox& box) { solids.push_back(box); }
};

// Per-agent movement settings (units per second, per second squared, units).
struct NavAgentParams {
  float speed = 3.5f;
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;  // the agent brakes and counts as arrived this close to its destination
  uint64_t userData = 0;
};

// Corners of a straight path; complete is false when the end could not be reached and the path stops
// at the closest reachable point.
struct NavPath {
  bool complete = false;
  std::vector<Vector3> corners;
  float Length() const;
};

enum class NavEventType {
  Arrived,  // the agent came within its stopping distance of its destination
};

// Collected during Update and valid until the next Update; carries the agent's user value so the
// component layer finds its object.
struct NavEvent {
  NavEventType type = NavEventType::Arrived;
  AgentId agent;
  uint64_t userData = 0;
};

// The navigation server's face: Create() makes the Detour world of src/platform/nav that derives from
// it, and each call reaches that world with a static cast (no pointer to follow, no virtual call).
class NavWorld {
 public:
  static std::unique_ptr<NavWorld> Create(const NavSettings& settings = {});
  virtual ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  const NavSettings& Settings() const;

  // Builds the mesh from a level's geometry, replacing any mesh built before (a layout switched on at
  // creation rebuilds it). Obstacles and agents survive a rebuild with their handles: obstacles are
  // laid on the new mesh, agents placed on its nearest point and their destinations asked again.
  // Returns false with a message on bad input (indices out of range, no triangles) and keeps no mesh.
  bool Build(const NavGeometry& geometry, std::string& error);
  bool HasMesh() const;
  void Clear();  // drops the mesh; handles and destinations stay for the next Build

  // Obstacles. Changes take effect before the next query or Update, so a wall switched off or
  // removed frees the way in the same frame.
  ObstacleId AddObstacle(const NavBox& box, bool enabled = true, uint64_t userData = 0);
  void RemoveObstacle(ObstacleId id);
  bool IsValid(ObstacleId id) const;
  void SetObstacleEnabled(ObstacleId id, bool enabled);
  bool IsObstacleEnabled(ObstacleId id) const;
  void SetObstacleBox(ObstacleId id, const NavBox& box);
  NavBox ObstacleBox(ObstacleId id) const;
  void SetObstacleUserData(ObstacleId id, uint64_t userData);
  uint64_t ObstacleUserData(ObstacleId id) const;
  int ObstacleCount() const;

  // Agents. A stale handle is ignored by setters and reads as zero/false by getters.
  AgentId AddAgent(Vector3 position, const NavAgentParams& params = {});
  void RemoveAgent(AgentId id);
  bool IsValid(AgentId id) const;
  // Off: the agent neither moves nor blocks others and its destination is dropped; the caller moves
  // the object and tells where with Warp. On again: placed on the mesh point nearest where it was left.
  void SetAgentEnabled(AgentId id, bool enabled);
  bool IsAgentEnabled(AgentId id) const;
  // Walks to the reachable mesh point nearest `destination`; false when the agent is off or no mesh
  // lies near the point.
  bool SetDestination(AgentId id, Vector3 destination);
  Vector3 Destination(AgentId id) const;
  void ResetPath(AgentId id);  // forgets the destination; the agent brakes
  void SetSpeed(AgentId id, float speed);
  float Speed(AgentId id) const;
  void SetAcceleration(AgentId id, float acceleration);
  float Acceleration(AgentId id) const;
  void SetStoppingDistance(AgentId id, float distance);
  float StoppingDistance(AgentId id) const;
  // Stopped: the agent halts where it is but keeps its destination; resumed, it walks on.
  void SetStopped(AgentId id, bool stopped);
  bool IsStopped(AgentId id) const;
  // Places the agent on the mesh point nearest `position` at once (velocity cleared, destination
  // kept). On an agent that is off it only records where the caller left it.
  void Warp(AgentId id, Vector3 position);
  Vector3 Position(AgentId id) const;
  Vector3 Velocity(AgentId id) const;
  // Length of the path still to walk, 0 once arrived or without a destination.
  float RemainingDistance(AgentId id) const;
  bool HasPath(AgentId id) const;       // has a destination it has not reached yet
  bool IsPathPending(AgentId id) const;  // the full path is still being searched
  void SetAgentUserData(AgentId id, uint64_t userData);
  uint64_t AgentUserData(AgentId id) const;
  int AgentCount() const;

  // Applies obstacle changes and moves every agent by dt seconds (called once per frame).
  void Update(float dt);
  const std::vector<NavEvent>& Events() const;

  // Queries. Each applies pending obstacle changes first.
  // Mesh point nearest `point` within maxDistance horizontally (and an agent height vertically).
  std::optional<Vector3> NearestPoint(Vector3 point, float maxDistance = 2.0f);
  NavPath FindPath(Vector3 from, Vector3 to);
  bool IsReachable(Vector3 from, Vector3 to);
  // A mesh point within `radius` of `center` reachable from it; random01 returns floats in [0, 1).
  std::optional<Vector3> RandomPointInRadius(Vector3 center, float radius,
                                             const std::function<float()>& random01);
  // The same with a seed: the same seed gives the same point.
  std::optional<Vector3> RandomPointInRadius(Vector3 center, float radius, uint64_t seed);

 protected:
  NavWorld() = default;
};

}  // namespace shackle
