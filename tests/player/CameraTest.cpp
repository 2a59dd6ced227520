// The follow camera in a small scene (a bare level hub, a prisoner the test moves by hand, the camera at
// its world-scene placement): smoothing, the escape's hold and car watching, the chase zooms, shakes,
// the development key and the wasted picture with its slow motion.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/render/Camera.h"
#include "player/Character.h"
#include "player/MainCamera.h"

namespace shackle::cameratest {
namespace {

// Drives the follow camera through whole frames and reads back its position, look, flags and lens.
// SetUp makes only the hub; each test then adds a prisoner, a camera and perhaps a car, and the
// fixture's pointers name the ones made last. Frame runs the engine and then ends the input's
// frame, and Run and PressKey are built on it. Loops destroy what they made and run one more
// frame, so the next pass cannot pick up an old prisoner or car.
constexpr float kFrame = 1.0f / 60.0f;
// No prisoner in these tests stands where this start would already equal his place plus the
// offset, so a following camera has to move.
constexpr Vector3 kCameraStart{0, 14, -14};
constexpr Vector3 kOffSet{0, 14, -13};
constexpr Vector3 kLongRopeOffSet{0, 18, -17};

// Records the camera's position after each physics step (it is made after the camera, so its step runs
// after the camera's).
class StepProbe : public Component {
 public:
  // Must be set before the first frame, because every physics step reads through it.
  ObjectRef Watched;
  std::vector<Vector3> positions;
  void OnPhysicsStep() override { positions.push_back(Watched->Position()); }
};

class CameraScene : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject& hubObject = engine.CreateObject("Hub");
    // The hub is inactive while its flag is set, so it starts with the guide flag already on.
    hubObject.SetActive(false);
    hubObject.SetTag("MainGame");
    hub = &hubObject.AddComponent<MainGame>();
    hub->SceneGuide = true;  // spawns nothing of its own
    hubObject.SetActive(true);
  }

  void TearDown() override {
    // Only UseBuild makes a folder; in the other tests the path stays empty and there is nothing
    // to remove.
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
  }

  // The outside services on a folder of our own, as a test build or a player's build.
  void UseBuild(bool testBuild) {
    // The process id and the test's name keep test processes running side by side out of each
    // other's folder.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("shacklerun-camera-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A test may call this twice under the same name, so the first build's file must go before the
    // second is written.
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Configure is given its path.
    std::ofstream(dataDir_ / "build.json") << (testBuild ? R"({"isTest": true})" : "{}");
    engine.Service<OutsideService>().Configure(dataDir_, false, [](const std::string&) { return true; },
                                               dataDir_ / "build.json");
  }

  // The figure needs no body or collider, since the tests place him by hand. Setting the hub's
  // Character is what offers him to the camera.
  SceneObject& MakePrisoner(Vector3 at) {
    SceneObject& o = engine.CreateObject("Prisoner");
    o.SetTag("Character");
    o.SetPosition(at);
    prisoner = &o.AddComponent<shackle::Character>();
    hub->Character = o;
    return o;
  }

  // The world scenes' camera: lens first, then the follow role.
  MainCamera& MakeCamera(float fieldOfView = 50.0f) {
    SceneObject& o = engine.CreateObject("Main Camera");
    // The camera stays inactive until the lens and all offsets are in place, because its role
    // looks them up when it starts.
    o.SetActive(false);
    o.SetTag("MainCamera");
    o.SetPosition(kCameraStart);
    o.SetEulerAngles({45, 0, 0});
    lens = &o.AddComponent<Camera>();
    lens->FieldOfView = fieldOfView;
    lens->DepthOfField = true;  // the role switches it off until the wasted picture
    camera = &o.AddComponent<MainCamera>();
    camera->OffSet = kOffSet;
    camera->LongRopeOffSet = kLongRopeOffSet;
    camera->OriginalFieldOfView = 50;
    camera->NewFieldOfView = 60;
    o.SetActive(true);
    return *camera;
  }

  // Nothing hands the car to the camera, which has to find it itself, even when the car is made
  // later.
  SceneObject& MakeCar(Vector3 at) {
    SceneObject& o = engine.CreateObject("Car");
    o.SetTag("Vehicle");
    o.SetPosition(at);
    return o;
  }

  // One frame as the executable runs it: this frame's key presses end with it.
  void Frame() {
    engine.Frame(kFrame);
    // Key edges are cleared only after the engine has run, so a press is seen in exactly one
    // frame.
    engine.Service<Input>().EndFrame();
  }
  void Run(double seconds) {
    // The added half rounds to the nearest frame. The float kFrame is slightly more than 1/60, so
    // 0.25 / kFrame falls just under 15 and would be cut to 14 without it.
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) Frame();
  }
  void PressKey(const std::string& name) {
    engine.Service<Input>().PressKey(name);
    Frame();
    // The release comes after the frame, so the key is down for the whole of it.
    engine.Service<Input>().ReleaseKey(name);
  }

  Vector3 CameraPosition() const { return camera->Object().Position(); }
  // Degrees between the camera's look and the direction to a point.
  float AngleTo(Vector3 point) const {
    return Angle(camera->Object().Forward(), point - camera->Object().Position());
  }

  Engine engine{5};
  MainGame* hub = nullptr;
  shackle::Character* prisoner = nullptr;
  MainCamera* camera = nullptr;
  Camera* lens = nullptr;
  std::filesystem::path dataDir_;
};

// ---- Creation and following ---------------------------------------------------------------------

TEST_F(CameraScene, CreationTakesTheHubsPrisonerTheCarAndTheLensWithTheBlurOff) {
  SceneObject& body = MakePrisoner({0, 0, -4});
  SceneObject& car = MakeCar({10, 0, 20});
  MakeCamera();
  // No frame has run since the camera was made: the references must be taken on activation.
  EXPECT_EQ(camera->MG.Get(), hub);
  EXPECT_EQ(camera->Character.Get(), &body);
  EXPECT_EQ(camera->characterCom.Get(), prisoner);
  EXPECT_EQ(camera->Vehicle.Get(), &car);
  EXPECT_EQ(camera->SL.Get(), lens);
  // One lens component holds both the field of view and the blur, so both references lead to it.
  EXPECT_EQ(camera->PPV.Get(), lens);
  EXPECT_FALSE(lens->DepthOfField);
  EXPECT_EQ(camera->SmoothValue, 4.0f);
}

TEST_F(CameraScene, EachPhysicsStepCoversTheSmoothingFractionOfTheWayToTheOffsetInUse) {
  struct Case {
    bool longRope;
    Vector3 offset;
  };
  for (const Case& c : {Case{false, kOffSet}, Case{true, kLongRopeOffSet}}) {
    SCOPED_TRACE(c.longRope ? "long rope" : "chain");
    hub->LongRope = c.longRope;
    SceneObject& body = MakePrisoner({3, 0, 2});
    MakeCamera();
    // The probe is made anew in each pass, after that pass's camera, to keep the order of steps
    // its samples rely on.
    auto& probe = engine.CreateObject("Probe").AddComponent<StepProbe>();
    probe.Watched = camera->Object();
    Run(0.5);
    const Vector3 target = body.Position() + c.offset;
    // Half a second holds about 25 steps of 0.02 s; fewer than 20 samples would make the check
    // below too weak.
    ASSERT_GE(probe.positions.size(), 20u);
    // Steps are compared in pairs, starting from the second sample, because the frame rate and the
    // step rate differ and positions per frame would not shrink evenly.
    for (size_t i = 1; i < probe.positions.size(); ++i) {
      Vector3 before = target - probe.positions[i - 1];
      Vector3 after = target - probe.positions[i];
      // 4 per second of a 0.02 s step: 8% of the remaining way, every step.
      EXPECT_NEAR(after.Length(), before.Length() * 0.92f, 1e-3f) << "step " << i;
      // Length alone would accept a curved path; an unchanged direction shows that each axis is
      // smoothed by the same fraction.
      EXPECT_NEAR(Angle(before, after), 0.0f, 0.1f) << "straight toward the target";
    }
    // About 150 more steps at 0.92 each leave only millionths of the way, so the camera should be
    // at its target.
    Run(3.0);
    EXPECT_LT(Distance(CameraPosition(), target), 0.01f);
    engine.Destroy(&body);
    engine.Destroy(&camera->Object());
    // The probe goes together with the camera it watches.
    engine.Destroy(&probe.Object());
    Frame();
  }
}

TEST_F(CameraScene, APrisonerSpawnedAfterTheCameraIsTakenWhenHeAppears) {
  // There is no prisoner yet, so these frames also check that the camera runs with an empty
  // reference.
  MakeCamera();
  Run(0.3);
  EXPECT_FALSE(camera->Character);
  EXPECT_TRUE(Near(CameraPosition(), kCameraStart)) << "nothing to follow yet";
  SceneObject& body = MakePrisoner({5, 0, 5});
  Run(3.0);
  EXPECT_EQ(camera->Character.Get(), &body);
  EXPECT_EQ(camera->characterCom.Get(), prisoner);
  EXPECT_LT(Distance(CameraPosition(), body.Position() + kOffSet), 0.05f);
}

TEST_F(CameraScene, RunningToTheCarHoldsTheCameraOnHimUnsmoothedUntilHeIsSeated) {
  SceneObject& body = MakePrisoner({0, 0, -4});
  MakeCamera();
  Run(0.2);
  prisoner->Win = true;
  // He moves about 0.36 units a frame. A smoothed camera would trail behind, so an exact match in
  // every frame, the first included, shows that it is set straight to the offset.
  for (int i = 0; i < 30; ++i) {
    body.SetPosition(body.Position() + Vector3{0.3f, 0, 0.2f});
    Frame();
    ASSERT_TRUE(Near(CameraPosition(), body.Position() + kOffSet)) << "frame " << i;
  }
  // Win is still set, so this flag must take precedence over the hold.
  camera->UnFollowCharacter = true;
  const Vector3 parked = CameraPosition();
  body.SetPosition(body.Position() + Vector3{5, 0, 5});
  Run(0.5);
  EXPECT_TRUE(Near(CameraPosition(), parked)) << "seated: the camera stays where it is";
}

// ---- Flags and operations by name ---------------------------------------------------------------

TEST_F(CameraScene, EveryFlagOthersRaiseIsAnOperationByName) {
  MakeCamera();
  // Some operations and flags have different names: ShowShake raises ActiveShake and Wasted raises
  // IsWated. The pointer to member lets one loop check them all.
  struct Case {
    const char* operation;
    bool MainCamera::*flag;
  };
  const Case cases[] = {
      {"ZoomIn", &MainCamera::ZoomIn},       {"ZoomOut", &MainCamera::ZoomOut},
      {"UnFollowCharacter", &MainCamera::UnFollowCharacter}, {"FollowVehicle", &MainCamera::FollowVehicle},
      {"ShowShake", &MainCamera::ActiveShake}, {"Wasted", &MainCamera::IsWated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // No frame runs between the cases and the flags stay raised, so this also shows that no
    // earlier operation raised a flag that was not its own.
    EXPECT_FALSE(camera->*c.flag);
    EXPECT_TRUE(CallOperation(*camera, c.operation));
    EXPECT_TRUE(camera->*c.flag);
  }
  // NormalTime raises no flag, so it is only looked up; the slow motion test covers what it does.
  EXPECT_TRUE(camera->Class().FindOperation("NormalTime"));
  for (const char* field : {"OffSet", "LongRopeOffSet", "OriginalFieldOfView", "NewFieldOfView", "SmoothValue"})
    EXPECT_TRUE(camera->Class().FindField(field)) << field;
}

TEST_F(CameraScene, ZoomOutWidensAt20PerSecondAndWinsOverAZoomInOfTheSameFrame) {
  MakeCamera();
  Frame();
  camera->StartZoomOut();
  // Both requests are pending when the frame starts, so the result depends on the camera's own
  // order and not on which was called last.
  camera->StartZoomIn();
  Frame();
  EXPECT_TRUE(camera->ZoomOut);
  EXPECT_FALSE(camera->ZoomIn) << "the widening cleared it";
  // One frame widens the view by 20 / 60, about 0.33 degrees.
  EXPECT_NEAR(lens->FieldOfView, 50.0f + 20.0f * kFrame, 1e-4f);
  Run(0.25);
  // Run(0.25) adds 15 frames to the one above, so 16 steps bring the view to about 55.33.
  EXPECT_NEAR(lens->FieldOfView, 50.0f + 20.0f * 16 * kFrame, 1e-3f);
  Run(0.5);
  // Thirty more frames would overshoot, so the exact 60 shows that the view is held at its limit.
  EXPECT_EQ(lens->FieldOfView, 60.0f);
  EXPECT_FALSE(camera->ZoomOut);

  camera->StartZoomIn();
  Run(0.25);
  // Fifteen frames at 20 per second take 5 degrees off; the tolerance allows for one frame more or
  // less.
  EXPECT_NEAR(lens->FieldOfView, 55.0f, 20.0f * kFrame);
  EXPECT_TRUE(camera->ZoomIn);
  Run(0.5);
  EXPECT_EQ(lens->FieldOfView, 50.0f);
  EXPECT_FALSE(camera->ZoomIn);

  // While widening, a zoom-in is dropped every frame until the view is wide; while narrowing, a
  // zoom-out takes over at once.
  camera->StartZoomOut();
  Run(0.1);
  camera->StartZoomIn();
  Frame();
  EXPECT_TRUE(camera->ZoomOut);
  EXPECT_FALSE(camera->ZoomIn);
  Run(1.0);
  EXPECT_EQ(lens->FieldOfView, 60.0f);
  camera->StartZoomIn();
  // Six frames bring the view to about 58, so the zoom-out catches it in mid-narrowing.
  Run(0.1);
  camera->StartZoomOut();
  Frame();
  EXPECT_FALSE(camera->ZoomIn);
  Run(1.0);
  EXPECT_EQ(lens->FieldOfView, 60.0f);
}

// ---- Shakes -------------------------------------------------------------------------------------

TEST_F(CameraScene, OverlappingShakesEndHalfASecondAfterTheEarliestCall) {
  SceneObject& body = MakePrisoner({0, 0, 0});
  MakeCamera();
  // The camera must be at rest first, so that any later distance from this place comes from the
  // shake alone.
  Run(4.0);
  const Vector3 rest = body.Position() + kOffSet;
  ASSERT_LT(Distance(CameraPosition(), rest), 0.01f);

  camera->ShowShake();
  float farthest = 0.0f;
  std::vector<Vector3> displacements;
  // Eighteen frames are 0.3 s, well inside the first shake's half second.
  for (int i = 0; i < 18; ++i) {
    Frame();
    farthest = std::max(farthest, Distance(CameraPosition(), rest));
    displacements.push_back(camera->OffSetShake);
  }
  camera->ShowShake();  // 0.3 s after the first
  Run(0.15);
  EXPECT_TRUE(camera->ActiveShake);
  Run(0.1);  // 0.55 s after the first call, 0.25 s after the second
  EXPECT_FALSE(camera->ActiveShake) << "the earliest call's stop ends it";

  EXPECT_GT(farthest, 0.1f) << "the camera shook";
  int changes = 0;
  // Eighteen samples give 17 comparisons. At least 15 must differ, which leaves room for a chance
  // repeat, and each sample stays within half a unit sideways and up or down with no depth.
  for (size_t i = 1; i < displacements.size(); ++i) {
    const Vector3 d = displacements[i];
    EXPECT_LE(std::abs(d.x), 0.5f);
    EXPECT_LE(std::abs(d.y), 0.5f);
    EXPECT_EQ(d.z, 0.0f);
    if (d != displacements[i - 1]) ++changes;
  }
  EXPECT_GE(changes, 15) << "a new displacement every frame";

  // The wait also outlasts a stop due half a second after the second call, which could otherwise
  // cut the next shake short.
  Run(3.0);
  EXPECT_LT(Distance(CameraPosition(), rest), 0.01f) << "eased back once the shake stopped";

  // A later shake runs its own full half second.
  camera->ShowShake();
  // Checking at 0.45 s and again at 0.55 s brackets the half second from both sides.
  Run(0.45);
  EXPECT_TRUE(camera->ActiveShake);
  const Vector3 shaken = camera->OffSetShake;
  Run(0.1);
  EXPECT_FALSE(camera->ActiveShake);
  EXPECT_NE(shaken, Vector3{});
}

// ---- Development key ----------------------------------------------------------------------------

TEST_F(CameraScene, TheKeyCLetsThePrisonerGoInTestBuildsAndNothingFollowsOrWatchesThen) {
  for (bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild ? "test build" : "player's build");
    // The build is set before the camera exists, so the camera meets the right kind of build from
    // its start.
    UseBuild(testBuild);
    SceneObject& body = MakePrisoner({0, 0, 0});
    SceneObject& car = MakeCar({12, 0, 10});
    MakeCamera();
    Run(3.0);
    PressKey("c");
    EXPECT_EQ(camera->Character.Get(), testBuild ? nullptr : &body);

    // The car is about 29.5 units from the camera, inside the 36 within which it is watched, so
    // only the missing prisoner can keep the camera from turning.
    camera->FollowVehicle = true;
    const Vector3 before = CameraPosition();
    const Quaternion turned = camera->Object().Rotation();
    // He moves about 8.5 units: a camera that still follows must move visibly, and one that let
    // him go must not move at all.
    body.SetPosition({6, 0, 6});
    Run(1.0);
    if (testBuild) {
      EXPECT_TRUE(Near(CameraPosition(), before)) << "frozen: no following";
      EXPECT_LT(Angle(camera->Object().Forward(), turned * Vector3::Forward()), 1e-3f) << "no car watching";
      EXPECT_FALSE(camera->Character) << "not taken back by itself";

      // Pressed again: he is taken back where he is, from where the camera stands now.
      PressKey("c");
      EXPECT_EQ(camera->Character.Get(), &body);
      // The offset is taken afresh from where both stand: with the camera near (0, 14, -13) and
      // him at (6, 0, 6) it becomes (-6, 14, -19).
      EXPECT_TRUE(Near(camera->OffSet, before - body.Position()));
      camera->FollowVehicle = false;
      body.SetPosition(body.Position() + Vector3{0, 0, 4});
      Run(3.0);
      // He went 4 units along z from (6, 0, 6), so the camera should end 4 units along z from
      // where it stood frozen.
      EXPECT_LT(Distance(CameraPosition(), body.Position() + (before - Vector3{6, 0, 6})), 0.01f);
    } else {
      EXPECT_GT(Distance(CameraPosition(), before), 1.0f) << "still following";
    }
    engine.Destroy(&body);
    engine.Destroy(&car);
    engine.Destroy(&camera->Object());
    Frame();
  }
}

// ---- Watching the car ---------------------------------------------------------------------------

TEST_F(CameraScene, TheCameraTurnsToTheCarOnlyWithin36Units) {
  struct Case {
    float distance;
    bool turns;
  };
  // The values 35.5 and 36.5 bracket the limit closely; 20 and 50 are plainly inside and outside.
  for (const Case& c : {Case{20, true}, Case{35.5f, true}, Case{36.5f, false}, Case{50, false}}) {
    SCOPED_TRACE(c.distance);
    SceneObject& body = MakePrisoner({0, 0, -4});
    MakeCamera();
    Frame();
    // With following off the camera stays in place, so the distance to the car remains the one
    // given by the case.
    camera->UnFollowCharacter = true;
    camera->FollowVehicle = true;
    // Off to the right and level with the camera, so the look must swing round.
    const Vector3 carAt = CameraPosition() + Vector3{c.distance * 0.8f, 0, c.distance * 0.6f};
    SceneObject& car = MakeCar(carAt);
    // Measured before any frame has run with the car in place, so it is the full angle still to be
    // turned.
    const float start = AngleTo(carAt);
    Frame();
    const float afterOne = AngleTo(carAt);
    Run(2.0);
    if (c.turns) {
      EXPECT_LT(afterOne, start) << "turning";
      // After one frame more than 80% of the angle must be left, so a camera that snapped to the
      // car would fail.
      EXPECT_GT(afterOne, start * 0.8f) << "smoothly, not at once";
      EXPECT_LT(AngleTo(carAt), 1.0f);
      EXPECT_NEAR(camera->Object().Up().y, 1.0f, 0.01f) << "kept upright";
    } else {
      EXPECT_NEAR(AngleTo(carAt), start, 1e-3f);
    }
    engine.Destroy(&body);
    engine.Destroy(&car);
    engine.Destroy(&camera->Object());
    Frame();
  }
}

TEST_F(CameraScene, WatchingStopsOnceTheCarIsFartherThan36Units) {
  MakePrisoner({0, 0, -4});
  MakeCamera();
  Frame();
  camera->UnFollowCharacter = true;
  camera->FollowVehicle = true;
  // The car starts on the ground about 19.9 units away, counting the camera's height of 14, well
  // within the limit.
  SceneObject& car = MakeCar(CameraPosition() + Vector3{10, -14, 10});
  Run(2.0);
  EXPECT_LT(AngleTo(car.Position()), 1.0f);
  // Driving off: the camera keeps turning after it up to 36 units, then holds.
  const Vector3 away = Vector3{1, 0, 1}.Normalized();
  float lastAngle = 0;
  Quaternion held;
  // The car covers 60 units in these frames and passes the limit after about 190 of them, which
  // leaves some 400 in which the camera must hold still.
  for (int i = 0; i < 600; ++i) {
    car.SetPosition(car.Position() + away * 0.1f);
    Frame();
    float distance = Distance(car.Position(), CameraPosition());
    // The check stops a unit short of the limit, so it does not depend on the exact frame in which
    // watching ends.
    if (distance < 35.0f) {
      EXPECT_LT(AngleTo(car.Position()), 3.0f) << "still watching at " << distance;
    }
    // A lastAngle of zero means not yet recorded, so the look is stored just once, in the first
    // frame beyond the limit.
    if (distance > 36.0f && lastAngle == 0) {
      lastAngle = AngleTo(car.Position());
      held = camera->Object().Rotation();
    }
  }
  ASSERT_GT(lastAngle, 0.0f) << "the car got beyond 36 units";
  EXPECT_LT(Angle(camera->Object().Forward(), held * Vector3::Forward()), 1e-3f) << "no more turning";
}

// ---- The wasted picture -------------------------------------------------------------------------

TEST_F(CameraScene, TheWastedClockSlowsTo035HoldsTwoGameSecondsThenClimbsBackInThirteenSteps) {
  MakePrisoner({0, 0, -4});
  MakeCamera();
  Frame();
  camera->Wasted();
  // Both clocks are kept because the fall is timed in real seconds and the later waits in game
  // seconds, which stretch as the scale drops.
  struct Change {
    double gameTime, realTime;
    float scale;
  };
  std::vector<Change> changes;
  float last = engine.TimeScale();
  const double realStart = engine.Time().unscaledTime;
  // The loop is bounded by real time, because game time nearly stalls. The whole course takes
  // about 15.6 real seconds: 0.325 down, 5.7 held and some 9.5 for the twelve gaps between rises.
  while (engine.Time().unscaledTime - realStart < 20.0) {
    Frame();
    // Only frames that change the scale are recorded, so each entry is one step of the fall or the
    // climb.
    if (engine.TimeScale() != last) {
      last = engine.TimeScale();
      changes.push_back({engine.Time().time, engine.Time().unscaledTime - realStart, last});
    }
  }
  // Down at 2 per real second: 0.65 takes 0.325 s, i.e. 20 frames.
  size_t reached = 0;
  while (reached < changes.size() && changes[reached].scale != 0.35f) ++reached;
  ASSERT_LT(reached, changes.size()) << "never reached 0.35";
  // A frame lowers the scale by 2 / 60, so 0.65 takes 19.5 frames; the twentieth is cut short to
  // land exactly on 0.35.
  EXPECT_EQ(reached + 1, 20u);
  EXPECT_NEAR(changes[reached].realTime, 0.325, kFrame);
  for (size_t i = 0; i < reached; ++i) EXPECT_LT(changes[i].scale, i ? changes[i - 1].scale : 1.0f);

  // Then thirteen rises of 0.05, the first 2 game seconds after reaching 0.35, then every 0.5.
  std::vector<Change> rises(changes.begin() + long(reached) + 1, changes.end());
  // Thirteen rises of 0.05 make up the 0.65 between 0.35 and 1.
  ASSERT_EQ(rises.size(), 13u);
  EXPECT_NEAR(rises[0].gameTime - changes[reached].gameTime, 2.0, 0.02);
  EXPECT_NEAR(rises[0].realTime - changes[reached].realTime, 2.0 / 0.35, 0.05) << "about 5.7 real seconds";
  float previous = 0.35f;
  for (size_t i = 0; i < rises.size(); ++i) {
    EXPECT_NEAR(rises[i].scale - previous, 0.05f, 1e-4f) << "rise " << i;
    if (i) {
      EXPECT_NEAR(rises[i].gameTime - rises[i - 1].gameTime, 0.5, 0.02) << "rise " << i;
    }
    previous = rises[i].scale;
  }
  EXPECT_EQ(engine.TimeScale(), 1.0f);
  EXPECT_FALSE(camera->SlowMotion);
  EXPECT_FALSE(camera->IsInvoking("NormalTime")) << "the chain stopped at 1";
}

TEST_F(CameraScene, TheWastedPictureTiltsZoomsGreysAndBlursInRealTimeToItsTargets) {
  MakePrisoner({0, 0, -4});
  // Starting at 60 gives the zoom its full 10 degrees to go back, so it takes exactly one real
  // second.
  MakeCamera(60.0f);  // caught mid-chase, wide
  Frame();
  camera->Wasted();
  EXPECT_TRUE(lens->DepthOfField) << "the blur is switched on with the picture";
  for (bool MainCamera::*flag : {&MainCamera::SlowMotion, &MainCamera::Black_White, &MainCamera::Zoom,
                                 &MainCamera::Blur, &MainCamera::IsWated})
    EXPECT_TRUE(camera->*flag);

  Run(1.0);  // one real second, mostly in slow motion
  // Saturation falls by half in this second. Had it run on the slowed game clock, it would be well
  // short of that.
  EXPECT_NEAR(lens->Saturation, -0.5f, 0.01f) << "greying runs in real time";
  EXPECT_NEAR(lens->FieldOfView, 50.0f, 0.2f) << "10 degrees per real second";
  EXPECT_NEAR(camera->Object().LocalEulerAngles().x, 50.0f, 0.2f) << "5 degrees per real second";
  EXPECT_NEAR(lens->FocusDistance, 5.0f, 0.1f) << "from the lens's 10 at 5 per real second";

  // At 2.5 s in all, the greying (2 s) and the blur (9.9 units at 5 per second, about 1.98 s) are
  // done, while the tilt from 45 to 60 degrees is not.
  Run(1.5);
  EXPECT_EQ(lens->Saturation, -1.0f);
  EXPECT_EQ(lens->FocusDistance, 0.1f);
  EXPECT_FALSE(camera->Black_White);
  EXPECT_FALSE(camera->Blur);
  EXPECT_TRUE(camera->Zoom) << "the tilt takes 3 s";
  // This brings the total to 3.1 s, just past the end of the tilt.
  Run(0.6);
  EXPECT_FALSE(camera->Zoom);
  EXPECT_EQ(lens->FieldOfView, 50.0f);
  Vector3 angles = camera->Object().LocalEulerAngles();
  EXPECT_NEAR(angles.x, 60.0f, 1e-3f);
  // The remainder folds a full turn onto zero, so an angle read back as 359.9999 passes as well as
  // 0.
  EXPECT_NEAR(std::remainder(angles.y, 360.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(std::remainder(angles.z, 360.0f), 0.0f, 1e-3f);
  EXPECT_TRUE(camera->IsWated);
  EXPECT_TRUE(lens->DepthOfField) << "kept on until the scene reloads";

  // A second call does not start the picture over.
  lens->Saturation = 0.0f;
  camera->Wasted();
  Run(0.5);
  EXPECT_EQ(lens->Saturation, 0.0f);
  EXPECT_FALSE(camera->Black_White);
}

}  // namespace
}  // namespace shackle::cameratest
