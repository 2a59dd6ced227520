// The designer's level check: boots each world scene with one layout shown and reads it on the
// navigation mesh and with the physics rays, naming the file and line of whatever keeps it from a win.
#include "app/LevelCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/GameAssets.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "player/Vehicle.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle {
namespace {

// The fixed points every layout of a world shares (assets/layouts/README.md).
constexpr Vector3 kPrisonerStart{0, 0, -4};
constexpr Vector3 kCarSpot{6, 0, 8};
// The car's road: from just behind its nose (its own body is not in the way) to the escape point,
// along its middle and both sides.
constexpr float kRoadBehindSpot = 3.5f;
constexpr float kRoadSides[] = {-1.2f, 0.0f, 1.2f};
// How near a wall the prisoner must get to break it with the ball he drags (units from the wall's
// middle line: its half thickness, his radius and some of the rope).
constexpr float kWallReach = 2.0f;
// A point stands on the mesh when the mesh lies this close below or beside it.
constexpr float kOnMesh = 0.5f;
constexpr int kWorlds = 8;
constexpr int kLayouts = 6;
// Frames the start-up gets to bring up the level hub (the loading screen, then the world scene).
constexpr int kBootFrames = 600;

bool Inside(const SceneObject& object, const SceneObject& root) {
  for (const SceneObject* at = &object; at; at = at->Parent())
    if (at == &root) return true;
  return false;
}

void Descendants(SceneObject& root, std::vector<SceneObject*>& out) {
  for (SceneObject* child : root.Children()) {
    out.push_back(child);
    Descendants(*child, out);
  }
}

// Distance across the ground from `point` to a wall's middle line (the wall runs along its own x).
float DistanceToWall(Vector3 point, const SceneObject& wall) {
  float half = 0.0f;
  if (const auto* box = wall.GetComponent<BoxCollider>()) half = 0.5f * box->Size.x * wall.LocalScale().x;
  Vector3 along = wall.TransformDirection({1, 0, 0});
  along.y = 0;
  along = along.Normalized();
  Vector3 offset = point - wall.Position();
  offset.y = 0;
  const float t = std::clamp(Dot(offset, along), -half, half);
  Vector3 rest = offset - along * t;
  return rest.Length();
}

std::string Where(const ObjectSources& sources, const SceneObject& object, const std::string& fallback) {
  if (const ObjectSources::Source* source = sources.Find(object))
    return source->file + ":" + std::to_string(source->line);
  return fallback;
}

std::string Format(Vector3 v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%g, %g, %g)", std::round(v.x * 10) / 10, std::round(v.y * 10) / 10,
                std::round(v.z * 10) / 10);
  return text;
}

class LayoutReader {
 public:
  LayoutReader(Engine& engine, LayoutReport& report)
      : engine_(engine), sources_(engine.Service<ObjectSources>()), report_(report) {}

  void Read(SceneObject& layout) {
    layoutWhere_ = LayoutFileLine(layout);
    std::vector<SceneObject*> placed;
    Descendants(layout, placed);
    NavService& nav = engine_.Service<NavService>();
    NavWorld& mesh = nav.World();
    if (!nav.HasMesh()) {
      Fault(layoutWhere_, "no navigation mesh: " + nav.BuildError());
      return;
    }
    ReadGround();
    ReadPrisons(placed, mesh);
    ReadOfficers(layout);
    ReadPoints(mesh);
    ReadRoad();
  }

 private:
  void Fault(const std::string& where, const std::string& message) { report_.faults.push_back(where + ": " + message); }

  // The layout's own file, line 1, for what no single object is at fault for; its holder's line in the
  // scene when it places nothing.
  std::string LayoutFileLine(SceneObject& layout) {
    for (SceneObject* child : layout.Children())
      if (const ObjectSources::Source* source = sources_.Find(*child); source && sources_.Find(layout) != source)
        return source->file + ":1";
    return Where(sources_, layout, layout.Name());
  }

  void ReadGround() {
    // The prisoner stands there already: the ray looks through his layer.
    uint32_t mask = kAllLayers;
    if (const SceneObject* prisoner = engine_.FindWithTag("Character")) mask &= ~LayerBit(prisoner->Layer());
    Physics::RayHit down;
    const bool ground = Physics::Raycast(engine_, kPrisonerStart + Vector3{0, 5, 0}, {0, -1, 0}, 10, mask, down, false) &&
                        down.object && down.object->CompareTag("Step");
    if (!ground)
      Fault(down.object ? Where(sources_, *down.object, layoutWhere_) : layoutWhere_,
            "no ground tagged \"Step\" under the prisoner's start " + Format(kPrisonerStart) +
                (down.object ? " (" + down.object->Name() + " stands there)" : ""));
  }

  void ReadPrisons(const std::vector<SceneObject*>& placed, NavWorld& mesh) {
    for (SceneObject* o : placed) {
      Prison* prison = o->GetComponent<Prison>();
      if (!prison) continue;
      ++report_.prisons;
      const std::string where = Where(sources_, *o, layoutWhere_);
      int inmates = 0;
      for (const ObjectRef& p : prison->Prisonnier) inmates += (p && p->CompareTag("Prisonnier")) ? 1 : 0;
      report_.prisoners += inmates;
      if (inmates == 0) Fault(where, o->Name() + " holds no prisoner");
      std::vector<SceneObject*> walls;
      for (SceneObject* child : o->Children())
        if (child->CompareTag("Bricks") && child->ActiveInHierarchy()) walls.push_back(child);
      if (walls.empty()) {
        Fault(where, o->Name() + " has no brick wall to break");
        continue;
      }
      // The nearest the prisoner gets to any of its walls, walking from his start.
      std::optional<Vector3> approach;
      float nearest = 1e9f;
      for (SceneObject* wall : walls) {
        NavPath path = mesh.FindPath(kPrisonerStart, wall->Position());
        if (path.corners.empty()) continue;
        const float gap = DistanceToWall(path.corners.back(), *wall);
        nearest = std::min(nearest, gap);
        if (gap <= kWallReach) {
          approach = path.corners.back();
          break;
        }
      }
      if (!approach) {
        Fault(where, "the walls of " + o->Name() + " cannot be reached from the prisoner's start" +
                         (nearest < 1e9f ? " (he gets " + std::to_string(int(std::round(nearest))) + " units near)" : ""));
        continue;
      }
      // Freed, its prisoners walk out through the broken wall to the car.
      NavPath out = mesh.FindPath(*approach, kCarSpot);
      if (!out.complete) {
        Fault(where, "prisoners freed from " + o->Name() + " cannot reach the car at " + Format(kCarSpot));
        continue;
      }
      report_.reachable += inmates;
    }
    if (report_.prisons == 0) Fault(layoutWhere_, "no prison: the level is won by freeing prisoners");
    // Every freed prisoner and the prisoner himself take a seat in the car, which leaves once all of them
    // sit: a runner left without a seat keeps it waiting, and the level can never be won.
    if (const Vehicle* car = engine_.FindComponent<Vehicle>()) {
      const int seats = int(car->PointSitting.size());
      if (report_.prisoners + 1 > seats)
        Fault(layoutWhere_, std::to_string(report_.prisoners) + " prisoners and the prisoner need " +
                                std::to_string(report_.prisoners + 1) + " seats; the car has " +
                                std::to_string(seats));
    }
  }

  void ReadOfficers(SceneObject& layout) {
    for (Police* officer : engine_.FindComponents<Police>()) {
      SceneObject& o = officer->Object();
      if (!o.ActiveInHierarchy()) continue;
      if (Inside(o, layout)) ++report_.officers;
      else ++report_.bossOfficers;
    }
    if (report_.officers + report_.bossOfficers == 0) Fault(layoutWhere_, "no officer (police/Police) in the level");
  }

  // The patrol points and the boss points: on the mesh and within the prisoner's reach (officers walk
  // there; an officer who cannot is stuck out of play). The car's escape point too.
  void ReadPoints(NavWorld& mesh) {
    std::vector<SceneObject*> points;
    SceneObject* patrol = engine_.Find("All Point Patrol");
    if (!patrol || patrol->Children().empty()) Fault(layoutWhere_, "no \"All Point Patrol\" with points is shown");
    else points = patrol->Children();
    if (SceneObject* bosses = engine_.FindWithTag("AllPointBosses"))
      for (SceneObject* p : bosses->Children()) points.push_back(p);
    else
      Fault(layoutWhere_, "no object tagged \"AllPointBosses\" is shown");
    report_.points = int(points.size());
    if (SceneObject* escape = engine_.Find("Point Vehicle Escape")) points.push_back(escape);
    else Fault(layoutWhere_, "no \"Point Vehicle Escape\" is shown");
    for (size_t i = 0; i < points.size(); ++i) {
      SceneObject& p = *points[i];
      const std::string where = Where(sources_, p, layoutWhere_);
      std::optional<Vector3> on = mesh.NearestPoint(p.Position(), 1.0f);
      if (!on || Distance(*on, p.Position()) > kOnMesh) {
        Fault(where, p.Name() + " at " + Format(p.Position()) + " is off the navigation mesh" + Covering(p.Position()));
        continue;
      }
      if (!mesh.FindPath(kPrisonerStart, p.Position()).complete) {
        Fault(where, p.Name() + " at " + Format(p.Position()) + " cannot be reached from the prisoner's start");
        continue;
      }
      if (int(i) < report_.points) ++report_.pointsOnMesh;
    }
  }

  // What stands over a point, with where it is written: the object a designer moves to free the point.
  std::string Covering(Vector3 point) {
    Physics::RayHit down;
    if (!Physics::Raycast(engine_, point + Vector3{0, 5, 0}, {0, -1, 0}, 6, kAllLayers, down, false) || !down.object ||
        down.object->CompareTag("Step"))
      return "";
    return " (under " + down.object->Name() + ", " + Where(sources_, *down.object, "?") + ")";
  }

  // The car drives straight from its spot to the escape point: nothing solid may stand on the way.
  void ReadRoad() {
    SceneObject* escape = engine_.Find("Point Vehicle Escape");
    if (!escape) return;
    const Vector3 from = kCarSpot + Vector3{-kRoadBehindSpot, 0.5f, 0};
    const Vector3 to = escape->Position() + Vector3{0, 0.5f, 0};
    std::vector<const SceneObject*> named;
    for (float side : kRoadSides) {
      Physics::RayHit hit;
      const Vector3 start = from + Vector3{0, 0, side};
      if (!Physics::Raycast(engine_, start, (to - from).Normalized(), Distance(from, to), kAllLayers, hit, false))
        continue;
      report_.roadClear = false;
      const SceneObject* blocker = hit.object;
      if (!blocker || std::find(named.begin(), named.end(), blocker) != named.end()) continue;
      named.push_back(blocker);
      Fault(Where(sources_, *blocker, layoutWhere_),
            blocker->Name() + " stands on the car's road at " + Format(hit.point) + " (keep x -16..10, z 5..11 clear)");
    }
  }

  Engine& engine_;
  ObjectSources& sources_;
  LayoutReport& report_;
  std::string layoutWhere_;
};

// The game's assets, and the interface's sprites from them: a check has no renderer to find them by.
bool UseCheckAssets(Engine& engine, const std::string& assetsDir, std::string& error) {
  if (!LoadGameAssets(engine, assetsDir, error)) return false;
  engine.Service<UiService>().SetAssetsFolder(assetsDir);
  return true;
}

}  // namespace

std::string LayoutReport::Summary() const {
  char text[320];
  std::snprintf(text, sizeof text,
                "World %d/Level %d  prisons %d (prisoners %d, reachable %d)  officers %d + %d at boss points  "
                "patrol %d/%d on mesh  car road %s  %s",
                world, level + 1, prisons, prisoners, reachable, officers, bossOfficers, pointsOnMesh, points,
                roadClear ? "clear" : "blocked", Winnable() ? "ok" : "CANNOT BE WON");
  return text;
}

void CheckShownLayout(Engine& engine, int world, int level, LayoutReport& report) {
  report = LayoutReport{};
  report.world = world;
  report.level = level;
  SceneObject* manage = engine.FindWithTag("Manage Level");
  if (!manage || int(manage->Children().size()) <= level) {
    report.faults.push_back("World " + std::to_string(world) + ": no \"Manage Level\" with a layout " +
                            std::to_string(level + 1));
    return;
  }
  LayoutReader(engine, report).Read(*manage->Children()[size_t(level)]);
}

bool CheckLayout(const std::string& assetsDir, int world, int level, LayoutReport& report, std::string& error) {
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                        ("shacklerun-check-" + std::to_string(::getpid()));
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } cleanup{scratch};
  {
    Engine engine(1);
    engine.Service<ObjectSources>().SetRecording(true);
    engine.Service<OutsideService>().Configure(
        scratch, false, [](const std::string&) { return true; }, std::filesystem::path(assetsDir) / "settings/build.json");
    // A player who has reached this level: past the tutorial, the consent answered, the counters as the
    // level hub leaves them when the level before is won (first pass through the worlds).
    ProgressStore& store = Saved(engine);
    for (const char* key : {keys::kFirstLoading, keys::kGdprAboveRequiredAge, keys::kGdprTermsAndConditions,
                            keys::kGdprAnalyticsTracking, keys::kGdprTailoredAds})
      store.SetInt(key, 1);
    store.SetInt(keys::kWorld, world);
    store.SetInt(keys::kLevel, level);
    store.SetInt(keys::kLengthDataPolice, kLayouts * (world - 1) + level);
    store.SetInt(keys::kProgressLevel, kLayouts * (world - 1) + level + 1);
    if (!UseCheckAssets(engine, assetsDir, error)) return false;
    if (!engine.LoadSceneNow(engine.SceneList().front())) {
      error = engine.SceneError();
      return false;
    }
    for (int i = 0; i < kBootFrames && !MainGame::Find(engine); ++i) engine.Frame(1.0f / 60.0f);
    if (!MainGame::Find(engine)) {
      error = "World " + std::to_string(world) + " brought up no level hub" +
              (engine.SceneError().empty() ? "" : ": " + engine.SceneError());
      return false;
    }
    CheckShownLayout(engine, world, level, report);
  }
  return true;
}

int RunLevelCheck(const std::string& assetsDir, std::FILE* out) {
  // A fault in any data file is the usual start-up refusal, reported once before any layout is booted.
  {
    Engine engine(1);
    std::string error;
    if (!UseCheckAssets(engine, assetsDir, error) || !CheckScenes(engine, error)) {
      LogError("shacklerun: %s", error.c_str());
      return 2;
    }
  }
  int checked = 0, failing = 0;
  for (int world = 1; world <= kWorlds; ++world)
    for (int level = 0; level < kLayouts; ++level) {
      LayoutReport report;
      std::string error;
      if (!CheckLayout(assetsDir, world, level, report, error)) {
        LogError("shacklerun: %s", error.c_str());
        return 2;
      }
      ++checked;
      if (!report.Winnable()) ++failing;
      std::fprintf(out, "%s\n", report.Summary().c_str());
      for (const std::string& fault : report.faults) std::fprintf(out, "%s\n", fault.c_str());
      std::fflush(out);
    }
  std::fprintf(out, "%d layouts checked: %d can be won, %d cannot\n", checked, checked - failing, failing);
  return failing == 0 ? 0 : 1;
}

}  // namespace shackle
