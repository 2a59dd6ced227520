// Building the tiled navigation mesh from a level's geometry (Recast), and the tile cache that lets
// box obstacles cut holes in it and close them again at run time (DetourTileCache).
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

#include "platform/nav/NavInternal.h"

namespace shackle {

namespace nav {

// Stores tile layers as they are: the bytes are copied unchanged, and decompress below is the
// matching copy back. compressedSize is written only when the data fits, so a caller must test the
// status before using it.
dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                         unsigned char* compressed, const int maxCompressedSize,
                                         int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

// Mirror of compress: the stored size is the real size, so the bounds check against the target
// buffer is the only way this can fail.
dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

// The tile cache calls this for each tile it turns into polygons, including tiles rebuilt after an
// obstacle changes. Polygons of another area keep the flags they came with.
void WalkableFlags::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                            unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyFlags[i] = kWalkFlag;
  }
}

// Gives the footprint corners in perimeter order: without rotation (-x,-z), (+x,-z), (+x,+z),
// (-x,+z). AddBoxTriangles indexes its faces by this order, and the marking of solids needs a
// polygon whose edges do not cross, so the order must stay.
void BoxCorners(const NavBox& box, Vector3 corners[4]) {
  Quaternion rotation = Quaternion::AngleAxis(box.yRotation, Vector3::Up());
  const float sx[4] = {-1, 1, 1, -1};
  const float sz[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vector3 local{sx[i] * box.halfExtents.x, 0, sz[i] * box.halfExtents.z};
    corners[i] = box.center + rotation * local;
    // Turning about the up axis should leave the height alone; setting it removes any rounding
    // left by the quaternion.
    corners[i].y = box.center.y;
  }
}

namespace {

// Used twice, and both uses must agree: BuildTileLayers stores at most this many layers for a
// tile, and Build sizes the tile tables for this many per grid cell.
constexpr int kMaxLayersPerTile = 8;

// Smallest power of two that is not below v: 72 gives 128, 64 stays 64, and anything up to 1 gives
// 1.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Number of bits needed to count v values, rounded up: 128 gives 7. Build passes it a power of
// two, for which the result is exact.
int Log2(int v) {
  int bits = 0;
  while ((1 << bits) < v) ++bits;
  return bits;
}

// Appends a box's twelve triangles, wound so that their fronts face out.
void AddBoxTriangles(const NavBox& box, BuildInput& input) {
  Vector3 foot[4];
  BoxCorners(box, foot);
  // Taken before the corners are appended, so the face indices below are offsets from this box's
  // first vertex in the shared array.
  int base = static_cast<int>(input.vertices.size() / 3);
  for (int level = 0; level < 2; ++level) {
    float y = box.center.y + (level == 0 ? -box.halfExtents.y : box.halfExtents.y);
    for (const Vector3& c : foot) {
      input.vertices.insert(input.vertices.end(), {c.x, y, c.z});
    }
  }
  // Bottom 0..3, top 4..7. Faces listed as quads, split into two triangles each.
  const int quads[6][4] = {{4, 7, 6, 5}, {0, 1, 2, 3}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  // Both halves start at the quad's first corner and keep its direction, so the winding of the
  // table carries over. The top face {4, 7, 6, 5} runs so that its normal points up.
  for (const auto& q : quads) {
    input.triangles.insert(input.triangles.end(), {base + q[0], base + q[1], base + q[2]});
    input.triangles.insert(input.triangles.end(), {base + q[0], base + q[2], base + q[3]});
  }
}

// Returns false so that a caller can record the message and leave in one return statement.
bool Fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

// Rasterises one tile of the level and stores its height layers in the tile cache.
bool BuildTileLayers(const NavSettings& s, dtTileCacheCompressor& compressor, dtTileCache& tileCache,
                     const BuildInput& input, int tx, int ty) {
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // World sizes become whole cells, rounded to the cautious side: height and radius up, climb
  // down. With cells 0.25 high, an agent 1.8 tall needs 8 cells (7.2 rounded up), while a climb of
  // 0.4 allows 1 (1.6 rounded down).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // The tile is rasterised with a margin wider than the agent radius, so that filtering and
  // erosion at its edge see the neighbouring ground. With a tile of 48 cells and a radius of 3,
  // the border is 6 and the field is 60 cells wide. The layer step cuts the border off again.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  const float tileWorld = s.tileSize * s.cellSize;
  rcVcopy(cfg.bmin, input.bmin);
  rcVcopy(cfg.bmax, input.bmax);
  // Tiles are laid out from the level's minimum corner, the same origin Build gives the tile cache
  // and the mesh. Only x and z are narrowed to the tile; the height range stays that of the whole
  // level.
  cfg.bmin[0] = input.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmin[2] = input.bmin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = input.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
  cfg.bmax[2] = input.bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;

  // Only the triangles that overlap this tile are rasterised.
  std::vector<int> tris;
  // One entry per kept triangle, in step with tris; both are filled together below.
  std::vector<unsigned char> areas;
  const int triCount = static_cast<int>(input.triangles.size() / 3);
  for (int t = 0; t < triCount; ++t) {
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &input.vertices[input.triangles[t * 3 + k] * 3];
      minX = std::min(minX, v[0]); maxX = std::max(maxX, v[0]);
      minZ = std::min(minZ, v[2]); maxZ = std::max(maxZ, v[2]);
    }
    // Compares bounding rectangles in the ground plane, border included, so a triangle may be kept
    // though it only passes near the tile. That costs a little work but loses no ground.
    if (maxX < cfg.bmin[0] || minX > cfg.bmax[0] || maxZ < cfg.bmin[2] || minZ > cfg.bmax[2]) continue;
    // The indices still refer to the full vertex array, which is why the whole array is handed to
    // the rasteriser.
    tris.insert(tris.end(), &input.triangles[t * 3], &input.triangles[t * 3] + 3);
    areas.push_back(input.areas[t]);
  }
  // A tile without geometry is a success with nothing stored, so gaps in a level do not fail the
  // build.
  if (tris.empty()) return true;

  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcHeightfieldLayerSet* layers = rcAllocHeightfieldLayerSet();
  // The chain stops at the first failure, so the fields are dereferenced only once all three
  // allocations have succeeded.
  bool ok = hf && chf && layers &&
            rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
            rcRasterizeTriangles(&ctx, input.vertices.data(), static_cast<int>(input.vertices.size() / 3),
                                 tris.data(), areas.data(), static_cast<int>(areas.size()), *hf,
                                 cfg.walkableClimb);
  if (ok) {
    // These filters work on the solid spans and so must run before the compact field is built. The
    // first can make the top of a low obstacle walkable again, one reason the solids are marked
    // explicitly further down.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
  }
  if (ok) {
    // Static solids are not walked on, even when low; marking them before the erosion keeps agents
    // a radius away from their sides.
    for (const NavBox& box : input.solids) {
      Vector3 foot[4];
      BoxCorners(box, foot);
      float verts[12];
      for (int i = 0; i < 4; ++i) {
        verts[i * 3] = foot[i].x;
        verts[i * 3 + 1] = foot[i].y;
        verts[i * 3 + 2] = foot[i].z;
      }
      // The marked band reaches one climb below the box and two cells above it, so that a top
      // surface rounded up to the cell grid is still caught. For a centre at 1, half height 0.5,
      // climb 0.4 and cells 0.2 high, it runs from 0.1 to 1.9.
      float bottom = box.center.y - box.halfExtents.y - s.agentMaxClimb;
      float top = box.center.y + box.halfExtents.y + 2 * s.cellHeight;
      rcMarkConvexPolyArea(&ctx, verts, 4, bottom, top, RC_NULL_AREA, *chf);
    }
    ok = rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
         rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *layers);
  }
  if (ok) {
    for (int i = 0; i < std::min(layers->nlayers, kMaxLayersPerTile); ++i) {
      const rcHeightfieldLayer& layer = layers->layers[i];
      dtTileCacheLayerHeader header{};
      header.magic = DT_TILECACHE_MAGIC;
      header.version = DT_TILECACHE_VERSION;
      header.tx = tx;
      header.ty = ty;
      // Layers share tx and ty when surfaces lie above one another; the layer number is what tells
      // them apart in the cache.
      header.tlayer = i;
      rcVcopy(header.bmin, layer.bmin);
      rcVcopy(header.bmax, layer.bmax);
      // These sizes are stored in single bytes. Build's limit of 200 cells per tile keeps them in
      // range, since the border is no longer part of the layer.
      header.width = static_cast<unsigned char>(layer.width);
      header.height = static_cast<unsigned char>(layer.height);
      header.minx = static_cast<unsigned char>(layer.minx);
      header.maxx = static_cast<unsigned char>(layer.maxx);
      header.miny = static_cast<unsigned char>(layer.miny);
      header.maxy = static_cast<unsigned char>(layer.maxy);
      header.hmin = static_cast<unsigned short>(layer.hmin);
      header.hmax = static_cast<unsigned short>(layer.hmax);
      unsigned char* data = nullptr;
      int dataSize = 0;
      if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                               layer.cons, &data, &dataSize))) {
        ok = false;
        break;
      }
      // With the free-data flag the tile cache takes ownership of the buffer when the call
      // succeeds. When it fails the buffer is still ours, hence the dtFree.
      if (dtStatusFailed(tileCache.addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
        dtFree(data);
        ok = false;
        break;
      }
    }
  }
  // Failures above only clear ok or break out of the loop, so every path after the allocations
  // reaches these releases.
  rcFreeHeightfieldLayerSet(layers);
  rcFreeCompactHeightfield(chf);
  rcFreeHeightField(hf);
  return ok;
}

}  // namespace
}  // namespace nav

// Each triangle brings its own three vertices; none are shared with earlier ones. The winding
// matters, because Build treats a triangle as ground only if its normal points up within the slope
// limit.
void NavGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
  uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Corners must go round the edge, in either direction. If the normal points down, swapping b and d
// reverses the winding: (0,0,0), (1,0,0), (1,0,1) gives a normal with y = -1 and is turned over. A
// vertical quad has y = 0 and is left as given.
void NavGeometry::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  if (Cross(b - a, c - a).y < 0) std::swap(b, d);
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// Lists the corners in an order whose normal points down and relies on AddQuad to turn them face
// up.
void NavGeometry::AddGround(Vector3 center, float halfX, float halfZ) {
  AddQuad(center + Vector3{-halfX, 0, -halfZ}, center + Vector3{halfX, 0, -halfZ},
          center + Vector3{halfX, 0, halfZ}, center + Vector3{-halfX, 0, halfZ});
}

// Works in stages: check the input, add the solids' triangles, store each tile's layers, lay the
// enabled obstacles, then make polygons. The old mesh is dropped before any check, so a false
// return leaves no mesh at all, while agent and obstacle records stay.
bool NavWorld::Build(const NavGeometry& geometry, std::string& error) {
  DetourWorld& detour = Detour(this);
  const NavSettings& s = detour.settings;
  Clear();
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.tileSize < 8 || s.tileSize > 200 || s.agentRadius < 0 ||
      s.agentHeight <= 0) {
    return nav::Fail(error, "navigation settings out of range");
  }
  if (geometry.indices.empty() || geometry.indices.size() % 3 != 0) {
    return nav::Fail(error, "navigation geometry needs whole triangles");
  }
  nav::BuildInput input;
  input.vertices.reserve(geometry.vertices.size() * 3);
  for (const Vector3& v : geometry.vertices) input.vertices.insert(input.vertices.end(), {v.x, v.y, v.z});
  for (uint32_t index : geometry.indices) {
    // Checked here because the tile code and Recast index the vertex array directly.
    if (index >= geometry.vertices.size()) {
      return nav::Fail(error, "navigation geometry index " + std::to_string(index) + " out of range");
    }
    input.triangles.push_back(static_cast<int>(index));
  }
  for (const NavBox& box : geometry.solids) {
    if (box.halfExtents.x < 0 || box.halfExtents.y < 0 || box.halfExtents.z < 0) {
      return nav::Fail(error, "navigation solid with negative half extents");
    }
    input.solids.push_back(box);
  }
  // Counted before the solids are appended, because the walkable marking below covers just this
  // leading part of the list. The solids' triangles keep area 0, so they take up space without
  // becoming ground.
  const int groundTriangles = static_cast<int>(input.triangles.size() / 3);
  for (const NavBox& box : input.solids) nav::AddBoxTriangles(box, input);

  const int vertexCount = static_cast<int>(input.vertices.size() / 3);
  const int triCount = static_cast<int>(input.triangles.size() / 3);
  rcCalcBounds(input.vertices.data(), vertexCount, input.bmin, input.bmax);
  // Leaves a margin under the lowest surface and room for a standing agent above the highest.
  input.bmin[1] -= 1.0f;
  input.bmax[1] += s.agentHeight;
  input.areas.assign(static_cast<size_t>(triCount), 0);
  rcContext ctx(false);
  rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, input.vertices.data(), vertexCount, input.triangles.data(),
                          groundTriangles, input.areas.data());

  int gridW = 0, gridH = 0;
  rcCalcGridSize(input.bmin, input.bmax, s.cellSize, &gridW, &gridH);
  // Rounds up so that a partly filled last tile is kept: 100 cells with tiles of 48 give (100 +
  // 47) / 48 = 3.
  const int tilesX = (gridW + s.tileSize - 1) / s.tileSize;
  const int tilesZ = (gridH + s.tileSize - 1) / s.tileSize;
  // Polygon references share 22 bits between tile and polygon numbers. A 3 x 3 grid with 8 layers
  // has 72 possible tiles, rounded to 128, so 7 bits go to tiles and 15 are left, or 32768
  // polygons per tile. The limit of 14 leaves at least 8 bits, or 256 polygons.
  const int tileBits = nav::Log2(nav::NextPowerOfTwo(tilesX * tilesZ * nav::kMaxLayersPerTile));
  if (tileBits > 14) return nav::Fail(error, "navigation geometry too large for its tile size");

  dtTileCacheParams cacheParams{};
  rcVcopy(cacheParams.orig, input.bmin);
  cacheParams.cs = s.cellSize;
  cacheParams.ch = s.cellHeight;
  cacheParams.width = s.tileSize;
  cacheParams.height = s.tileSize;
  // Unlike the rcConfig fields in BuildTileLayers, these three are in world units, not cells.
  cacheParams.walkableHeight = s.agentHeight;
  cacheParams.walkableRadius = s.agentRadius;
  cacheParams.walkableClimb = s.agentMaxClimb;
  cacheParams.maxSimplificationError = 1.3f;
  cacheParams.maxTiles = tilesX * tilesZ * nav::kMaxLayersPerTile;
  cacheParams.maxObstacles = s.maxObstacles;

  dtNavMeshParams meshParams{};
  rcVcopy(meshParams.orig, input.bmin);
  meshParams.tileWidth = s.tileSize * s.cellSize;
  meshParams.tileHeight = s.tileSize * s.cellSize;
  meshParams.maxTiles = 1 << tileBits;
  meshParams.maxPolys = 1 << (22 - tileBits);

  detour.tileCache.reset(dtAllocTileCache());
  detour.navMesh.reset(dtAllocNavMesh());
  detour.query.reset(dtAllocNavMeshQuery());
  // The tile cache keeps pointers to the allocator, compressor and mesh process, so those must
  // outlive it. The query is tied to this mesh in the same way.
  if (!detour.tileCache || !detour.navMesh || !detour.query ||
      dtStatusFailed(detour.tileCache->init(&cacheParams, &detour.allocator, &detour.compressor, &detour.meshProcess)) ||
      dtStatusFailed(detour.navMesh->init(&meshParams)) || dtStatusFailed(detour.query->init(detour.navMesh.get(), 4096))) {
    Clear();
    return nav::Fail(error, "navigation mesh could not be set up");
  }
  // This pass stores layers only; no polygons exist until the second loop. All tiles must be in
  // the cache before obstacles are laid, as an obstacle looks up the tiles it touches.
  for (int ty = 0; ty < tilesZ; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      if (!nav::BuildTileLayers(s, detour.compressor, *detour.tileCache, input, tx, ty)) {
        Clear();
        return nav::Fail(error, "navigation tile " + std::to_string(tx) + "," + std::to_string(ty) +
                                    " could not be built");
      }
    }
  }
  // Obstacles switched on before the build (or kept from the last one) are laid before the tiles
  // become polygons, so the first mesh already has their holes.
  detour.obstacles.ForEach([&](auto, nav::ObstacleRecord& obstacle) {
    // Clear emptied every record's refs, without which LayObstacle would take the obstacle for
    // already laid.
    if (obstacle.enabled) detour.LayObstacle(obstacle);
  });
  detour.FlushObstacles();
  for (int ty = 0; ty < tilesZ; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) detour.tileCache->buildNavMeshTilesAt(tx, ty, detour.navMesh.get());
  }
  // Comes last because Clear dropped the crowd along with the old mesh, and the new mesh is
  // complete only now.
  detour.RebuildCrowd();
  return true;
}

// True after a successful Build, even if no polygon came out of it, and false again after Clear or
// a failed Build.
bool NavWorld::HasMesh() const { return Detour(this).navMesh != nullptr; }

// Drops the mesh but keeps the agent and obstacle records, so their handles stay valid and a later
// Build can use them again. Crowd indices and obstacle refs belong to the objects being released
// and are reset with them.
void NavWorld::Clear() {
  DetourWorld& detour = Detour(this);
  detour.agents.ForEach([&](auto, nav::AgentRecord& agent) {
    agent.crowdIndex = -1;
    agent.retarget = false;
  });
  detour.obstacles.ForEach([](auto, nav::ObstacleRecord& obstacle) { obstacle.refs.clear(); });
  // The crowd and the query work on the mesh, so they go before it.
  detour.crowd.reset();
  detour.query.reset();
  detour.tileCache.reset();
  detour.navMesh.reset();
  detour.pendingObstacleRequests = 0;
}

// Called once for each add or remove the tile cache accepts. With DT_MAX_TOUCHED_TILES at 8, the
// eighth request triggers the flush, which sets the counter back to zero.
void DetourWorld::CountRequest() {
  // Each obstacle touches at most DT_MAX_TOUCHED_TILES tiles and the tile cache rebuilds at most 64
  // tiles per batch, so requests are flushed in groups small enough that no tile is left out.
  if (++pendingObstacleRequests >= 64 / DT_MAX_TOUCHED_TILES) FlushObstacles();
}

// Non-empty refs mean the box is already laid. Without a tile cache nothing happens here; the
// record stays enabled and the next Build lays it.
void DetourWorld::LayObstacle(nav::ObstacleRecord& obstacle) {
  if (!tileCache || !obstacle.refs.empty()) return;
  // The tile cache does not erode obstacles by the agent radius, so the box is widened by it; it
  // reaches a step below its base so that the ground it stands on is always covered.
  const NavBox& box = obstacle.box;
  float bottom = box.center.y - box.halfExtents.y - settings.agentMaxClimb;
  float top = box.center.y + box.halfExtents.y;
  const float halfX = box.halfExtents.x + settings.agentRadius;
  const float halfZ = box.halfExtents.z + settings.agentRadius;
  const float halfY = (top - bottom) * 0.5f;
  const float centerY = (bottom + top) * 0.5f;
  // The tile cache rebuilds at most DT_MAX_TOUCHED_TILES tiles for one obstacle and silently leaves
  // the rest open, and it bounds a turned box by a square 1.41 times its longer half side. So a box
  // is laid in pieces small enough to touch at most 2 x 2 tiles each: a wall right across a level
  // blocks along its whole length. A box turned by a quarter multiple is laid square to the axes.
  const float turn = std::fmod(std::fabs(box.yRotation), 90.0f);
  // The remainder is near 0 just past a quarter turn and near 90 just before one, so both ends
  // count as square.
  const bool square = turn < 0.01f || turn > 89.99f;
  const float tileWorld = settings.tileSize * settings.cellSize;
  const float yRadians = box.yRotation * kDegToRad;
  const float c = std::cos(yRadians), sn = std::sin(yRadians);
  int piecesX = 1, piecesZ = 1;
  if (square) {
    // Each piece is at most one tile wide, so it can straddle only one tile border per axis. With
    // tiles 9.6 wide and halfX 12.5, 25 / 9.6 rounds up to 3 pieces.
    piecesX = std::max(1, static_cast<int>(std::ceil(2.0f * halfX / tileWorld)));
    piecesZ = std::max(1, static_cast<int>(std::ceil(2.0f * halfZ / tileWorld)));
  } else {
    // Longest half side whose 1.41 times larger bounding square still fits in one tile's width.
    // For tiles of 9.6 that is about 3.4, so a halfX of 12.5 needs 4 pieces.
    const float reach = tileWorld / (2.0f * 1.41f);
    piecesX = std::max(1, static_cast<int>(std::ceil(halfX / reach)));
    piecesZ = std::max(1, static_cast<int>(std::ceil(halfZ / reach)));
  }
  // Half sizes of one piece. With halfX 12 and 3 pieces, pieceX is 4 and the centres below fall at
  // -8, 0 and 8.
  const float pieceX = halfX / piecesX, pieceZ = halfZ / piecesZ;
  for (int i = 0; i < piecesX; ++i) {
    for (int k = 0; k < piecesZ; ++k) {
      // The piece's centre in the box's own frame, turned like the box (same convention as BoxCorners).
      const float lx = -halfX + pieceX * (2 * i + 1), lz = -halfZ + pieceZ * (2 * k + 1);
      Vector3 offset = Quaternion::AngleAxis(box.yRotation, Vector3::Up()) * Vector3{lx, 0, lz};
      const float center[3] = {box.center.x + offset.x, centerY, box.center.z + offset.z};
      dtObstacleRef ref = 0;
      // Captures by reference so that the same request can be repeated after a flush, writing to
      // the same ref.
      auto add = [&] {
        if (!square) {
          const float half[3] = {pieceX, halfY, pieceZ};
          return tileCache->addBoxObstacle(center, half, yRadians, &ref);
        }
        // Square to the axes: a quarter turn swaps the sides.
        const bool swapped = std::fabs(sn) > std::fabs(c);
        // At 90 degrees the sine is 1 and the cosine about 0, so the box's x side lies along world
        // z. At 180 degrees the sides keep their axes.
        const float hx = swapped ? pieceZ : pieceX, hz = swapped ? pieceX : pieceZ;
        const float bmin[3] = {center[0] - hx, center[1] - halfY, center[2] - hz};
        const float bmax[3] = {center[0] + hx, center[1] + halfY, center[2] + hz};
        return tileCache->addBoxObstacle(bmin, bmax, &ref);
      };
      dtStatus status = add();
      if (dtStatusFailed(status)) {
        // Request queue or obstacle slots full: finish what is queued, then try once more.
        FlushObstacles();
        status = add();
      }
      // Only accepted pieces are recorded, so LiftObstacle later removes just what the tile cache
      // really holds.
      if (dtStatusSucceed(status)) {
        obstacle.refs.push_back(ref);
        CountRequest();
      }
    }
  }
}

// Undoes LayObstacle piece by piece. A refused removal is tried once more after a flush has
// emptied the request queue. Clearing refs at the end is what lets the obstacle be laid again.
void DetourWorld::LiftObstacle(nav::ObstacleRecord& obstacle) {
  if (!tileCache) return;
  for (dtObstacleRef ref : obstacle.refs) {
    dtStatus status = tileCache->removeObstacle(ref);
    if (dtStatusFailed(status)) {
      FlushObstacles();
      status = tileCache->removeObstacle(ref);
    }
    if (dtStatusSucceed(status)) CountRequest();
  }
  obstacle.refs.clear();
}

// Runs the queued requests to completion and returns whether there were any. The counter is the
// only sign of waiting work, so a request that bypasses CountRequest would not be noticed here.
bool DetourWorld::FlushObstacles() {
  if (!tileCache || pendingObstacleRequests == 0) return false;
  pendingObstacleRequests = 0;
  bool upToDate = false;
  // One tile is rebuilt per call; the count bound only guards against a tile cache that never settles.
  for (int i = 0; i < 100000 && !upToDate; ++i) tileCache->update(0.0f, navMesh.get(), &upToDate);
  // One more pass retires removed obstacles, freeing their slots.
  tileCache->update(0.0f, navMesh.get(), &upToDate);
  // Left until all tiles have settled, so the follow-up work sees the final mesh and runs once per
  // flush.
  AfterMeshChange();
  return true;
}

// Obstacles through the public interface.

ObstacleId NavWorld::AddObstacle(const NavBox& box, bool enabled, uint64_t userData) {
  // The record is stored whether or not a mesh exists. When the pool is full the id is 0, Get
  // finds nothing and no box is laid.
  nav::ObstacleRecord record;
  record.box = box;
  record.enabled = enabled;
  record.userData = userData;
  ObstacleId id = Detour(this).obstacles.Add(record);
  // Looks the record up again because the refs must be written to the pool's own copy, not to the
  // local one.
  if (nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id); obstacle && enabled) {
    Detour(this).LayObstacle(*obstacle);
  }
  return id;
}

void NavWorld::RemoveObstacle(ObstacleId id) {
  if (nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id)) {
    // Must come before the pool's Remove, which resets the record and with it the refs needed to
    // take the box out of the tile cache.
    Detour(this).LiftObstacle(*obstacle);
    Detour(this).obstacles.Remove(id);
  }
}

bool NavWorld::IsValid(ObstacleId id) const { return Detour(this).obstacles.Get(id) != nullptr; }

void NavWorld::SetObstacleEnabled(ObstacleId id, bool enabled) {
  nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id);
  // An unchanged state returns early, which spares rebuilding tiles for nothing. A stale id is
  // ignored.
  if (!obstacle || obstacle->enabled == enabled) return;
  obstacle->enabled = enabled;
  if (enabled) {
    Detour(this).LayObstacle(*obstacle);
  } else {
    Detour(this).LiftObstacle(*obstacle);
  }
}

// Reports the requested state, which can be true while no mesh exists. A stale id gives false.
bool NavWorld::IsObstacleEnabled(ObstacleId id) const {
  const nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id);
  return obstacle && obstacle->enabled;
}

void NavWorld::SetObstacleBox(ObstacleId id, const NavBox& box) {
  nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id);
  if (!obstacle) return;
  // The old pieces have to go first: LayObstacle does nothing while refs remain, so the old hole
  // would stay in place. A disabled obstacle just stores the new box for later.
  Detour(this).LiftObstacle(*obstacle);
  obstacle->box = box;
  if (obstacle->enabled) Detour(this).LayObstacle(*obstacle);
}

// A stale id yields a default box, so callers that must tell the two apart need IsValid.
NavBox NavWorld::ObstacleBox(ObstacleId id) const {
  const nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id);
  return obstacle ? obstacle->box : NavBox{};
}

void NavWorld::SetObstacleUserData(ObstacleId id, uint64_t userData) {
  if (nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id)) obstacle->userData = userData;
}

// Returns 0 for a stale id too, the same as for an obstacle whose data is 0.
uint64_t NavWorld::ObstacleUserData(ObstacleId id) const {
  const nav::ObstacleRecord* obstacle = Detour(this).obstacles.Get(id);
  return obstacle ? obstacle->userData : 0;
}

// Counts disabled obstacles as well, since they keep their slots.
int NavWorld::ObstacleCount() const { return Detour(this).obstacles.Count(); }

}  // namespace shackle
