// The navigation server's agents (a Detour crowd), its per-frame update and its path queries.
#include <cmath>

#include "platform/nav/NavInternal.h"

namespace shackle {

namespace {

// How far from a point an agent, a destination or a query end is looked for on the mesh.
constexpr float kPlaceHalfExtents[3] = {4.0f, 4.0f, 4.0f};
// An agent counts as arrived this close to its destination even with no stopping distance: the crowd
// slows down towards the end of a path and would otherwise creep on for a long time.
constexpr float kArrivalTolerance = 0.05f;
// A new destination this close to the current one slides the path's end instead of a new search.
constexpr float kSlideDistance = 1.0f;
// Longest polygon path FindPath can hold. A longer one is cut off before the end polygon and so
// comes back as not complete.
constexpr int kMaxPathPolys = 512;
// Sizes the corner buffers on the stack, both for FindPath and for measuring an agent's remaining
// corridor.
constexpr int kMaxCorners = 256;

Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Detour takes its random source as a plain function pointer with no user data, so the caller's
// function reaches DrawRandom through this pointer. It is set only while RandomPointInRadius
// draws, and is per thread so that threads do not see each other's source.
thread_local const std::function<float()>* gRandom01 = nullptr;
float DrawRandom() {
  float r = (*gRandom01)();
  // Keeps the draw in [0, 1): a negative value becomes 0, and 1 or more becomes the largest float
  // below 1.
  return r < 0.0f ? 0.0f : (r >= 1.0f ? 0.99999994f : r);
}

}  // namespace

// The new world holds only settings and a filter. It has no query and no crowd yet, which is why
// the methods below test for a null crowd and a crowdIndex of -1.
std::unique_ptr<NavWorld> NavWorld::Create(const NavSettings& settings) {
  auto world = std::make_unique<DetourWorld>();
  world->settings = settings;
  world->filter.setIncludeFlags(nav::kWalkFlag);
  world->filter.setExcludeFlags(0);
  return world;
}

NavWorld::~NavWorld() = default;

const NavSettings& NavWorld::Settings() const { return Detour(this).settings; }

// --- crowd plumbing ---

dtCrowdAgentParams DetourWorld::CrowdParams(const nav::AgentRecord& agent) const {
  // Built afresh from the record each time, so the record stays the one source of an agent's
  // settings. A stop is sent as a top speed of 0 while the record keeps the real speed for the
  // resume.
  dtCrowdAgentParams p{};
  p.radius = settings.agentRadius;
  p.height = settings.agentHeight;
  p.maxAcceleration = agent.params.acceleration;
  p.maxSpeed = agent.stopped ? 0.0f : agent.params.speed;
  // Both ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 units and
  // shortens the path over 15.
  p.collisionQueryRange = settings.agentRadius * 12.0f;
  p.pathOptimizationRange = settings.agentRadius * 30.0f;
  p.separationWeight = 2.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  // Filter 0 of the crowd, whose flags RebuildCrowd sets.
  p.queryFilterType = 0;
  p.userData = nullptr;
  return p;
}

// Finds the mesh point nearest to `point` inside a box reaching halfExtents each way. `nearest` is
// written only on success.
bool DetourWorld::FindNearest(Vector3 point, const float halfExtents[3], dtPolyRef* ref,
                                 Vector3* nearest) const {
  if (!query) return false;
  const float p[3] = {point.x, point.y, point.z};
  float out[3];
  *ref = 0;
  // Detour reports success with a zero reference when the box holds no polygon, so both have to be
  // tested.
  if (dtStatusFailed(query->findNearestPoly(p, halfExtents, &filter, ref, out)) || *ref == 0) return false;
  *nearest = ToVector(out);
  return true;
}

// Puts an agent down at a mesh point as if it had just arrived there: its corridor shrinks to the
// one polygon, and cached neighbours, corners and velocities from the old place are dropped. The
// move target is not touched, so a caller whose agent is still under way must request the
// destination again.
void DetourWorld::PlaceCrowdAgent(dtCrowdAgent& ag, dtPolyRef ref, Vector3 position) {
  const float p[3] = {position.x, position.y, position.z};
  ag.corridor.reset(ref, p);
  ag.boundary.reset();
  ag.partial = false;
  ag.topologyOptTime = 0;
  ag.targetReplanTime = 0;
  ag.nneis = 0;
  ag.ncorners = 0;
  ag.desiredSpeed = 0;
  dtVcopy(ag.npos, p);
  dtVset(ag.disp, 0, 0, 0);
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  // The crowd moves only agents in the walking state, and addAgent leaves an agent invalid if its
  // own search found no polygon.
  ag.state = DT_CROWDAGENT_STATE_WALKING;
}

// Does nothing for an agent that is off or already placed. When no mesh lies near or the crowd is
// full, crowdIndex stays -1 and the position stays as the caller gave it, so a later Warp or
// RebuildCrowd can try again.
void DetourWorld::PlaceInCrowd(nav::AgentRecord& agent) {
  if (!crowd || agent.crowdIndex >= 0 || !agent.enabled) return;
  dtPolyRef ref;
  Vector3 nearest;
  if (!FindNearest(agent.position, kPlaceHalfExtents, &ref, &nearest)) return;
  dtCrowdAgentParams params = CrowdParams(agent);
  const float p[3] = {nearest.x, nearest.y, nearest.z};
  int index = crowd->addAgent(p, &params);
  if (index < 0) return;
  // The crowd looks for the nearest polygon again in a small box; place on the one found here.
  PlaceCrowdAgent(*crowd->getEditableAgent(index), ref, nearest);
  agent.crowdIndex = index;
  agent.position = nearest;
}

// The index is cleared even without a crowd, because the slot may later belong to another agent.
void DetourWorld::RemoveFromCrowd(nav::AgentRecord& agent) {
  if (crowd && agent.crowdIndex >= 0) crowd->removeAgent(agent.crowdIndex);
  agent.crowdIndex = -1;
}

// Starts from the point the caller asked for, not from the mesh point found last time. If an
// obstacle had pushed the destination aside, a search after the obstacle is gone can thus reach
// the wanted point again.
void DetourWorld::RequestDestination(nav::AgentRecord& agent, bool keepSteadyPath) {
  agent.retarget = false;
  if (!crowd || agent.crowdIndex < 0) return;
  dtPolyRef ref;
  Vector3 nearest;
  // With no mesh near the wanted point the agent loses its target, but hasDestination stays set,
  // so AfterMeshChange will try once more.
  if (!FindNearest(agent.requested, kPlaceHalfExtents, &ref, &nearest)) {
    crowd->resetMoveTarget(agent.crowdIndex);
    return;
  }
  agent.destination = nearest;
  const float p[3] = {nearest.x, nearest.y, nearest.z};
  crowd->requestMoveTarget(agent.crowdIndex, ref, p);
  // A replan keeps walking the old path where it is still good while the new one is searched.
  if (keepSteadyPath) crowd->getEditableAgent(agent.crowdIndex)->targetReplan = true;
}

// The agent must be in the crowd. On false the corridor's end may already have moved part of the
// way, so the caller has to follow up with a new request.
bool DetourWorld::SlideDestination(nav::AgentRecord& agent, Vector3 nearest) {
  dtCrowdAgent* ag = crowd->getEditableAgent(agent.crowdIndex);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
  const float p[3] = {nearest.x, nearest.y, nearest.z};
  if (!ag->corridor.moveTargetPosition(p, query.get(), &filter)) return false;
  Vector3 end = ToVector(ag->corridor.getTarget());
  // The end slides along the surface and stops at a wall. If it halts 0.3 units short of the
  // wanted point, or ends on another level, the corridor does not lead there and a real search is
  // needed.
  if (FlatDistance(end, nearest) > 0.05f || std::fabs(end.y - nearest.y) > settings.agentMaxClimb) {
    return false;
  }
  // The crowd keeps its own copy of the target and uses it when it replans; without this it would
  // head back to the old end.
  ag->targetRef = ag->corridor.getLastPoly();
  dtVcopy(ag->targetPos, ag->corridor.getTarget());
  agent.destination = end;
  return true;
}

// Measures along the path, not through walls. Gives 0 without a destination, after arrival and
// outside the crowd.
float DetourWorld::RemainingDistanceOf(nav::AgentRecord& agent) {
  if (!agent.hasDestination || agent.arrived || !crowd || agent.crowdIndex < 0) return 0.0f;
  dtCrowdAgent* ag = crowd->getEditableAgent(agent.crowdIndex);
  Vector3 position = ToVector(ag->npos);
  // The corridor does not lead to this destination yet, so the straight line stands in for it; the
  // real way can only be as long or longer.
  if (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || agent.retarget) {
    return Distance(position, agent.destination);
  }
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef polys[kMaxCorners];
  // From (0,0,0) with corners (3,0,0) and (3,0,4) the sum is 3 + 4 = 7. If the corridor so far
  // ends at the first corner, the 4 units left to the destination are added as a straight line
  // below.
  int count = ag->corridor.findCorners(corners, flags, polys, kMaxCorners, query.get(), &filter);
  float total = 0.0f;
  Vector3 previous = position;
  for (int i = 0; i < count; ++i) {
    Vector3 corner = ToVector(&corners[i * 3]);
    total += Distance(previous, corner);
    previous = corner;
  }
  // While the full path is still searched the corridor may end short of the destination.
  if (count == 0 || !(flags[count - 1] & DT_STRAIGHTPATH_END)) total += Distance(previous, agent.destination);
  return total;
}

void DetourWorld::AfterMeshChange() {
  if (!crowd) return;
  agents.ForEach([&](AgentId, nav::AgentRecord& agent) {
    if (agent.crowdIndex < 0) return;
    dtCrowdAgent* ag = crowd->getEditableAgent(agent.crowdIndex);
    // A rebuilt tile gives its polygons new references, so this also fails for an agent whose
    // ground looks the same as before. The search then finds the spot where it already stands, and
    // the corridor starts again from a valid polygon.
    if (!navMesh->isValidPolyRef(ag->corridor.getFirstPoly())) {
      // An obstacle now covers the ground the agent stood on: step out to the nearest free point.
      dtPolyRef ref;
      Vector3 nearest;
      if (FindNearest(ToVector(ag->npos), kPlaceHalfExtents, &ref, &nearest)) PlaceCrowdAgent(*ag, ref, nearest);
    }
    // Agents whose own polygon is untouched search again too, since the change may lie further
    // along their way. One that has arrived is left in peace.
    if (agent.hasDestination && !agent.arrived) RequestDestination(agent, true);
  });
}

// Makes a new crowd on the present mesh and fills it from the records, which hold all that is
// needed to carry the agents over.
void DetourWorld::RebuildCrowd() {
  crowd.reset(dtAllocCrowd());
  if (!crowd || !crowd->init(std::max(1, settings.maxAgents), settings.agentRadius, navMesh.get())) {
    crowd.reset();
    return;
  }
  // The crowd searches with its own filter, separate from the world's `filter`; both must admit
  // the same polygons, or agents and path queries would disagree on where one can walk.
  crowd->getEditableFilter(0)->setIncludeFlags(nav::kWalkFlag);
  crowd->getEditableFilter(0)->setExcludeFlags(0);
  agents.ForEach([&](AgentId, nav::AgentRecord& agent) {
    // Indices into the old crowd mean nothing now, and PlaceInCrowd skips an agent that still has
    // one.
    agent.crowdIndex = -1;
    PlaceInCrowd(agent);
    if (agent.hasDestination && !agent.arrived) RequestDestination(agent, false);
  });
}

// --- agents ---

AgentId NavWorld::AddAgent(Vector3 position, const NavAgentParams& params) {
  nav::AgentRecord record;
  record.params = params;
  record.position = position;
  AgentId id = Detour(this).agents.Add(record);
  // Placing has to change the record in the pool, not the local copy. Queued obstacles are laid
  // first, so the agent is not put on ground about to be blocked. Without a mesh it simply waits
  // in the pool for RebuildCrowd.
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) {
    Detour(this).FlushObstacles();
    Detour(this).PlaceInCrowd(*agent);
  }
  return id;
}

void NavWorld::RemoveAgent(AgentId id) {
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) {
    // Leave the crowd first: the slot to free is known only from the record.
    Detour(this).RemoveFromCrowd(*agent);
    Detour(this).agents.Remove(id);
  }
}

bool NavWorld::IsValid(AgentId id) const { return Detour(this).agents.Get(id) != nullptr; }

void NavWorld::SetAgentEnabled(AgentId id, bool enabled) {
  nav::AgentRecord* agent = Detour(this).agents.Get(id);
  if (!agent || agent->enabled == enabled) return;
  // The stopped flag and the parameters outlive the time off, since CrowdParams reads them from
  // the record, but the destination does not: the agent stands until it is given a new one.
  if (enabled) {
    agent->enabled = true;
    Detour(this).FlushObstacles();
    Detour(this).PlaceInCrowd(*agent);
  } else {
    // Read while the agent is still in the crowd, which holds its latest position.
    agent->position = Position(id);
    Detour(this).RemoveFromCrowd(*agent);
    agent->enabled = false;
    agent->hasDestination = false;
    agent->arrived = false;
    agent->retarget = false;
  }
}

bool NavWorld::IsAgentEnabled(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  return agent && agent->enabled;
}

bool NavWorld::SetDestination(AgentId id, Vector3 destination) {
  // Takes one of three ways: slide the end of the running path, note the new point until a running
  // search lands, or start a new search. False, with any earlier destination kept, when the agent
  // is not in the crowd or no mesh lies within the search box.
  DetourWorld& detour = Detour(this);
  nav::AgentRecord* agent = detour.agents.Get(id);
  if (!agent || !agent->enabled || agent->crowdIndex < 0) return false;
  detour.FlushObstacles();
  dtPolyRef ref;
  Vector3 nearest;
  if (!detour.FindNearest(destination, kPlaceHalfExtents, &ref, &nearest)) return false;
  agent->requested = destination;
  const bool following = agent->hasDestination && !agent->arrived;
  // A chased target moving from x = 10 to 10.3 is 0.3 away and tries the slide; a jump to x = 12
  // goes straight to a new search.
  if (following && Distance(nearest, agent->destination) < kSlideDistance) {
    const unsigned char state = detour.crowd->getAgent(agent->crowdIndex)->targetState;
    if (!agent->retarget && detour.SlideDestination(*agent, nearest)) return true;
    // Requesting anew on each small move would restart the search every time, and a steadily
    // chasing agent might never get its full path.
    if (state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
      // A search is under way: let it land, then slide its end (see Update).
      agent->destination = nearest;
      agent->retarget = true;
      return true;
    }
  }
  agent->hasDestination = true;
  agent->arrived = false;
  detour.RequestDestination(*agent, false);
  return true;
}

Vector3 NavWorld::Destination(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  // Arrival leaves hasDestination set, so the point is still reported afterwards, until ResetPath
  // or switching off.
  return agent && agent->hasDestination ? agent->destination : Vector3{};
}

void NavWorld::ResetPath(AgentId id) {
  nav::AgentRecord* agent = Detour(this).agents.Get(id);
  if (!agent) return;
  agent->hasDestination = false;
  agent->arrived = false;
  agent->retarget = false;
  // The velocity is left alone, so the agent brakes at its acceleration, unlike the instant halt
  // of SetStopped.
  if (Detour(this).crowd && agent->crowdIndex >= 0) Detour(this).crowd->resetMoveTarget(agent->crowdIndex);
}

void DetourWorld::PushParams(nav::AgentRecord& agent) {
  // An agent outside the crowd needs no push: PlaceInCrowd reads the record when it enters.
  if (!crowd || agent.crowdIndex < 0) return;
  dtCrowdAgentParams params = CrowdParams(agent);
  crowd->updateAgentParameters(agent.crowdIndex, &params);
}

void NavWorld::SetSpeed(AgentId id, float speed) {
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) {
    // Negative input counts as 0. For a stopped agent the value is stored, but the crowd keeps
    // getting 0 until the resume.
    agent->params.speed = std::max(0.0f, speed);
    Detour(this).PushParams(*agent);
  }
}

float NavWorld::Speed(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  // The limit that was set, not how fast the agent moves now; Velocity tells that.
  return agent ? agent->params.speed : 0.0f;
}

void NavWorld::SetAcceleration(AgentId id, float acceleration) {
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) {
    agent->params.acceleration = std::max(0.0f, acceleration);
    Detour(this).PushParams(*agent);
  }
}

float NavWorld::Acceleration(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  return agent ? agent->params.acceleration : 0.0f;
}

void NavWorld::SetStoppingDistance(AgentId id, float distance) {
  // Not pushed to the crowd, which has no such parameter; Update compares it with the remaining
  // distance itself.
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) agent->params.stoppingDistance = std::max(0.0f, distance);
}

float NavWorld::StoppingDistance(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  return agent ? agent->params.stoppingDistance : 0.0f;
}

void NavWorld::SetStopped(AgentId id, bool stopped) {
  nav::AgentRecord* agent = Detour(this).agents.Get(id);
  // The flag is kept for agents that are off as well. The destination is not touched, so a resumed
  // agent walks on along its path.
  if (!agent || agent->stopped == stopped) return;
  agent->stopped = stopped;
  Detour(this).PushParams(*agent);
  if (stopped && Detour(this).crowd && agent->crowdIndex >= 0) {
    // A stop is immediate, as when an officer freezes to swing his baton.
    dtCrowdAgent* ag = Detour(this).crowd->getEditableAgent(agent->crowdIndex);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
}

bool NavWorld::IsStopped(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  return agent && agent->stopped;
}

void NavWorld::Warp(AgentId id, Vector3 position) {
  DetourWorld& detour = Detour(this);
  nav::AgentRecord* agent = detour.agents.Get(id);
  if (!agent) return;
  // An agent that is off takes the position as given and is moved onto the mesh only when it is
  // switched on.
  agent->position = position;
  if (!agent->enabled) return;
  detour.FlushObstacles();
  // Enabled but not placed, for want of mesh or room earlier: the new position gives it another
  // chance.
  if (agent->crowdIndex < 0) {
    detour.PlaceInCrowd(*agent);
    return;
  }
  dtPolyRef ref;
  Vector3 nearest;
  if (!detour.FindNearest(position, kPlaceHalfExtents, &ref, &nearest)) return;
  detour.PlaceCrowdAgent(*detour.crowd->getEditableAgent(agent->crowdIndex), ref, nearest);
  agent->position = nearest;
  // Placing cut the corridor down to one polygon, so a walk under way needs a new search from
  // here.
  if (agent->hasDestination && !agent->arrived) detour.RequestDestination(*agent, false);
}

Vector3 NavWorld::Position(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  if (!agent) return {};
  // In the crowd the live position counts; the record is only refreshed by Update and the placing
  // calls.
  if (Detour(this).crowd && agent->crowdIndex >= 0) return ToVector(Detour(this).crowd->getAgent(agent->crowdIndex)->npos);
  return agent->position;
}

Vector3 NavWorld::Velocity(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  if (!agent || !Detour(this).crowd || agent->crowdIndex < 0) return {};
  return ToVector(Detour(this).crowd->getAgent(agent->crowdIndex)->vel);
}

float NavWorld::RemainingDistance(AgentId id) const {
  // A read, but Detour's corner search on the agent's corridor is not declared const.
  DetourWorld& detour = const_cast<DetourWorld&>(Detour(this));
  nav::AgentRecord* agent = detour.agents.Get(id);
  return agent ? detour.RemainingDistanceOf(*agent) : 0.0f;
}

bool NavWorld::HasPath(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  // Asks the record, not the corridor, so this is already true while the path is still being
  // searched.
  return agent && agent->crowdIndex >= 0 && agent->hasDestination && !agent->arrived;
}

bool NavWorld::IsPathPending(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  if (!agent || !Detour(this).crowd || agent->crowdIndex < 0 || !agent->hasDestination || agent->arrived) return false;
  const unsigned char state = Detour(this).crowd->getAgent(agent->crowdIndex)->targetState;
  // A waiting retarget counts as pending even if the search has landed, because that path leads to
  // the former point.
  return agent->retarget || state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavWorld::SetAgentUserData(AgentId id, uint64_t userData) {
  if (nav::AgentRecord* agent = Detour(this).agents.Get(id)) agent->params.userData = userData;
}

uint64_t NavWorld::AgentUserData(AgentId id) const {
  const nav::AgentRecord* agent = Detour(this).agents.Get(id);
  return agent ? agent->params.userData : 0;
}

int NavWorld::AgentCount() const { return Detour(this).agents.Count(); }

// --- the frame ---

void NavWorld::Update(float dt) {
  DetourWorld& detour = Detour(this);
  // Events last until the next update. They are cleared before the crowd is tested, so a world
  // without a crowd does not repeat old arrivals.
  detour.events.clear();
  detour.FlushObstacles();
  if (!detour.crowd) return;
  // With a zero step, as in a paused game, nobody moves, but the pass below still refreshes
  // positions and tests for arrival.
  if (dt > 0.0f) detour.crowd->update(dt, nullptr);
  detour.agents.ForEach([&](auto id, nav::AgentRecord& agent) {
    if (agent.crowdIndex < 0) return;
    dtCrowdAgent* ag = detour.crowd->getEditableAgent(agent.crowdIndex);
    agent.position = ToVector(ag->npos);
    // Until the search has landed, the corridor may end anywhere along the way, and reaching that
    // end must not count as arrival.
    if (!agent.hasDestination || agent.arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    if (agent.retarget) {
      // The search for the former point has landed: slide its end to the newer one, or search
      // again if it cannot get there. Arrival is left to a later update.
      agent.retarget = false;
      if (!detour.SlideDestination(agent, agent.destination)) detour.RequestDestination(agent, false);
      return;
    }
    // A destination off the reachable mesh ends the path at the closest reachable point.
    agent.destination = ToVector(ag->corridor.getTarget());
    // With a stopping distance of 1.5 the agent arrives at 1.4 units of path left; with 0 the
    // tolerance of 0.05 applies.
    if (detour.RemainingDistanceOf(agent) <= std::max(agent.params.stoppingDistance, kArrivalTolerance)) {
      // Halt on the stop line rather than braking past it.
      agent.arrived = true;
      detour.crowd->resetMoveTarget(agent.crowdIndex);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      detour.events.push_back({NavEventType::Arrived, id, agent.params.userData});
    }
  });
}

const std::vector<NavEvent>& NavWorld::Events() const { return Detour(this).events; }

// --- queries ---

std::optional<Vector3> NavWorld::NearestPoint(Vector3 point, float maxDistance) {
  Detour(this).FlushObstacles();
  // The box is at least an agent's height tall each way, so a tiny maxDistance still finds ground
  // a little above or below the point. Only the flat distance is held to maxDistance.
  const float extents[3] = {maxDistance, std::max(maxDistance, Detour(this).settings.agentHeight), maxDistance};
  dtPolyRef ref;
  Vector3 nearest;
  if (!Detour(this).FindNearest(point, extents, &ref, &nearest)) return std::nullopt;
  // The box reaches further at its corners: with maxDistance 4, a point 3 units off along both x
  // and z is inside it but 4.24 away.
  if (FlatDistance(nearest, point) > maxDistance) return std::nullopt;
  return nearest;
}

NavPath NavWorld::FindPath(Vector3 from, Vector3 to) {
  DetourWorld& detour = Detour(this);
  detour.FlushObstacles();
  NavPath path;
  dtPolyRef startRef, endRef;
  Vector3 start, end;
  // Both ends are first moved onto the mesh; if either has none near, the path comes back empty.
  if (!detour.FindNearest(from, kPlaceHalfExtents, &startRef, &start) ||
      !detour.FindNearest(to, kPlaceHalfExtents, &endRef, &end)) {
    return path;
  }
  const float s[3] = {start.x, start.y, start.z};
  float e[3] = {end.x, end.y, end.z};
  dtPolyRef polys[kMaxPathPolys];
  int polyCount = 0;
  dtStatus status = detour.query->findPath(startRef, endRef, s, e, &detour.filter, polys, &polyCount, kMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return path;
  // Detour also succeeds when it can only get close, so the last polygon must be the one asked
  // for.
  path.complete = polys[polyCount - 1] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
  // Aim at the point of the last polygon nearest the goal, since the corner search needs an end
  // that lies within the polygons found.
  if (!path.complete) {
    float closest[3];
    detour.query->closestPointOnPoly(polys[polyCount - 1], e, closest, nullptr);
    dtVcopy(e, closest);
  }
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef cornerPolys[kMaxCorners];
  int cornerCount = 0;
  detour.query->findStraightPath(s, e, polys, polyCount, corners, flags, cornerPolys, &cornerCount, kMaxCorners);
  path.corners.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) path.corners.push_back(ToVector(&corners[i * 3]));
  return path;
}

// Both points may be shifted onto the mesh first, so a point slightly off it can still count as
// reachable. Costs a full path search.
bool NavWorld::IsReachable(Vector3 from, Vector3 to) { return FindPath(from, to).complete; }

std::optional<Vector3> NavWorld::RandomPointInRadius(Vector3 center, float radius,
                                                     const std::function<float()>& random01) {
  DetourWorld& detour = Detour(this);
  detour.FlushObstacles();
  const float extents[3] = {2.0f, detour.settings.agentHeight, 2.0f};
  dtPolyRef startRef;
  Vector3 start;
  // The centre itself must have mesh close by, as Detour spreads its search outwards from that
  // polygon.
  if (radius <= 0.0f || !random01 || !detour.FindNearest(center, extents, &startRef, &start)) return std::nullopt;
  // Detour draws from the polygons the circle touches, so a point may fall just outside it: draw again.
  const float c[3] = {start.x, start.y, start.z};
  // Put back at the end, so that a nested draw made by random01 itself does not take away the
  // outer call's source.
  const std::function<float()>* previous = gRandom01;
  gRandom01 = &random01;
  std::optional<Vector3> result;
  // Gives up after 32 draws, so a circle holding hardly any mesh yields nothing instead of looping
  // on. The distance is taken from the caller's centre, not from the mesh point the draw started
  // at.
  for (int attempt = 0; attempt < 32 && !result; ++attempt) {
    dtPolyRef ref = 0;
    float point[3];
    dtStatus status = detour.query->findRandomPointAroundCircle(startRef, c, radius, &detour.filter, DrawRandom, &ref, point);
    if (dtStatusSucceed(status) && ref && FlatDistance(ToVector(point), center) <= radius) result = ToVector(point);
  }
  gRandom01 = previous;
  return result;
}

std::optional<Vector3> NavWorld::RandomPointInRadius(Vector3 center, float radius, uint64_t seed) {
  // splitmix64: small, and the same on every platform, unlike the standard distributions.
  uint64_t state = seed;
  // Captures the local state by reference, which holds because the function is used only during
  // the call below. The same seed on the same mesh gives the same point.
  std::function<float()> random01 = [&state]() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, as many as a float holds exactly: the largest result is 16777215 /
    // 16777216, still below 1.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
  };
  return RandomPointInRadius(center, radius, random01);
}

float NavPath::Length() const {
  float total = 0.0f;
  // Starts at the second corner, so an empty path or a single corner gives 0. For an incomplete
  // path this is the length up to where it ends.
  for (size_t i = 1; i < corners.size(); ++i) total += Distance(corners[i - 1], corners[i]);
  return total;
}

}  // namespace shackle
