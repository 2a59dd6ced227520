// Inside of the navigation server: the Recast/Detour objects it owns and the records behind the
// handles. Only the .cpp files of this folder include it.
#pragma once

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/nav/Navigation.h"

namespace shackle {

namespace nav {

// Tile layers are small and few, so they are stored as they are; the tile cache still needs an
// object that copies them in and out.
struct PassThroughCompressor final : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override;
};

// Every polygon the tile cache builds is ground an agent may walk: give it the flag the query
// filters include.
constexpr unsigned short kWalkFlag = 1;
struct WalkableFlags final : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct NavMeshDeleter { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };
struct TileCacheDeleter { void operator()(dtTileCache* p) const { dtFreeTileCache(p); } };
struct QueryDeleter { void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); } };
struct CrowdDeleter { void operator()(dtCrowd* p) const { dtFreeCrowd(p); } };

struct AgentRecord {
  NavAgentParams params;
  Vector3 position;  // last known: the crowd's after each update, or where the caller left it when off
  bool enabled = true;
  bool stopped = false;
  int crowdIndex = -1;  // -1: not in the crowd (off, or no mesh to stand on)
  bool hasDestination = false;
  bool arrived = false;
  bool retarget = false;  // a new destination waits for the running path search to finish
  Vector3 requested;      // the point the caller asked for
  Vector3 destination;    // the reachable mesh point the agent walks to
};

struct ObstacleRecord {
  NavBox box;
  bool enabled = true;
  uint64_t userData = 0;
  // The tile cache's pieces of the box (a long wall is laid in pieces: see LayObstacle); empty while
  // off or while there is no mesh.
  std::vector<dtObstacleRef> refs;
};

// Mesh geometry in Recast's layout, with the static solids turned into triangles.
struct BuildInput {
  std::vector<float> vertices;
  std::vector<int> triangles;
  std::vector<unsigned char> areas;
  std::vector<NavBox> solids;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
};

// Footprint corners of a box rotated about y, in the scene's rotation convention.
void BoxCorners(const NavBox& box, Vector3 corners[4]);

}  // namespace nav

// The Detour crowd and tile cache behind the navigation face: every NavWorld is one (NavWorld::Create).
struct DetourWorld final : NavWorld {
  NavSettings settings;

  nav::PassThroughCompressor compressor;
  dtTileCacheAlloc allocator;
  nav::WalkableFlags meshProcess;
  std::unique_ptr<dtNavMesh, nav::NavMeshDeleter> navMesh;
  std::unique_ptr<dtTileCache, nav::TileCacheDeleter> tileCache;
  std::unique_ptr<dtNavMeshQuery, nav::QueryDeleter> query;
  std::unique_ptr<dtCrowd, nav::CrowdDeleter> crowd;
  dtQueryFilter filter;

  HandlePool<AgentId, nav::AgentRecord> agents;
  HandlePool<ObstacleId, nav::ObstacleRecord> obstacles;
  std::vector<NavEvent> events;
  int pendingObstacleRequests = 0;

  // Obstacles: lay one on the tile cache or lift it off; both queue a request.
  void LayObstacle(nav::ObstacleRecord& obstacle);
  void LiftObstacle(nav::ObstacleRecord& obstacle);
  // Rebuilds the tiles touched by queued obstacle requests; true when the mesh changed.
  bool FlushObstacles();
  void CountRequest();

  // Agents.
  dtCrowdAgentParams CrowdParams(const nav::AgentRecord& agent) const;
  void PushParams(nav::AgentRecord& agent);
  bool FindNearest(Vector3 point, const float halfExtents[3], dtPolyRef* ref, Vector3* nearest) const;
  void PlaceInCrowd(nav::AgentRecord& agent);
  void RemoveFromCrowd(nav::AgentRecord& agent);
  void PlaceCrowdAgent(dtCrowdAgent& agent, dtPolyRef ref, Vector3 position);
  void RequestDestination(nav::AgentRecord& agent, bool keepSteadyPath);
  // Moves the end of a running path to a nearby point instead of searching again (a chased
  // target moves a little every frame); false when the end cannot slide there.
  bool SlideDestination(nav::AgentRecord& agent, Vector3 nearest);
  float RemainingDistanceOf(nav::AgentRecord& agent);
  // After tiles change: put agents whose ground vanished back on the mesh and search their paths
  // again, so that a way just opened is taken at once.
  void AfterMeshChange();
  void RebuildCrowd();
};

// The Detour side of a navigation call: NavWorld::Create makes only DetourWorlds.
inline DetourWorld& Detour(NavWorld* world) { return static_cast<DetourWorld&>(*world); }
inline const DetourWorld& Detour(const NavWorld* world) { return static_cast<const DetourWorld&>(*world); }

}  // namespace shackle
