// The escape in a small fixture level stepped at 60 frames a second: walkable ground, the escape point,
// a tutorial hub (it spawns nothing), the camera role, the shipped prisoner with the shipped ball on its
// chain, the shipped car, and freed prisoners from their template behind bare prisons the test opens.
// Covered: the count over several prisons and its cries, letting go of the ball, the run, the stairs and
// the seats, the car leaving only when every runner sits, the drive, the disguise, and the daily
// mission counter with and without a revive.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "GameAssets.h"
#include "enemies/Prison.h"
#include "enemies/Prisonnier.h"
#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/nav/NavService.h"
#include "platform/outside/OutsideObserver.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Joystick.h"
#include "player/Bomb.h"
#include "player/Character.h"
#include "player/MainCamera.h"
#include "player/PlayerController.h"
#include "player/Vehicle.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Vector3 kEscapePoint{30, 0, 8};

// Counts the level completions the hub reports (one per YouWin that went through).
class CompletionLog : public OutsideObserver {
 public:
  void OnProgression(std::string_view status, std::string_view) override {
    if (status == "Complete") ++completed;
  }
  int completed = 0;
};

class EscapeScene : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }

  // A fresh level, for tables of cases that each need one.
  void Rebuild() {
    hub = nullptr;
    camera = nullptr;
    prisoner = nullptr;
    ball = nullptr;
    car = nullptr;
    seats.clear();
    inmates.clear();
    log.completed = 0;
    world.reset();
    Build();
  }

  void Build() {
    world.emplace(21);
    E().Service<OutsideService>().SetObserver(&log);
    E().Service<OutsideService>().Services().GetAnalytics().Initialize();  // as the start-up does
    ASSERT_TRUE(testing::UseGameAssets(E()));
    Saved(E()).SetInt("Sound", 1);

    testing::MakeWalkableGround(E(), 90, /*layer=*/0);
    E().CreateObject("Point Vehicle Escape").SetPosition(kEscapePoint);
    E().CreateObject("Joystick").SetTag("Joystick");

    SceneObject& hubObject = E().CreateObject("Hub");
    hubObject.SetActive(false);
    hubObject.SetTag("MainGame");
    hub = &hubObject.AddComponent<MainGame>();
    hub->SceneGuide = true;
    hubObject.SetActive(true);
    camera = &E().CreateObject("Main Camera").AddComponent<MainCamera>();
  }

  SceneObject& Make(const std::string& name, Vector3 at) {
    std::string error;
    SceneObject* root = E().FindTemplate(name, error);
    EXPECT_NE(root, nullptr) << error;
    SceneObject& copy = E().Instantiate(*root);
    copy.SetPosition(at);
    return copy;
  }

  // A bare prison holding `count` freed-prisoner copies standing in a row from `at`.
  Prison& MakePrison(Vector3 at, int count) {
    SceneObject& object = E().CreateObject("Prison");
    object.SetPosition(at);
    Prison& prison = object.AddComponent<Prison>();
    for (int i = 0; i < count; ++i) {
      SceneObject& inmate = Make("prison/Prisoner", at + Vector3{float(i) * 1.2f, 0, 0});
      inmate.SetParent(&object);
      prison.Prisonnier.emplace_back(inmate);
      inmates.push_back(inmate.GetComponent<Prisonnier>());
    }
    return prison;
  }

  // The player's prisoner with the ball behind him on its chain, then the car, both as the hub's
  // loadout makes them; the prisons must exist first (both count the prisoners at creation).
  void MakeRunners(Vector3 prisonerAt) {
    SceneObject& man = Make("level/Prisoner", prisonerAt);
    prisoner = man.GetComponent<Character>();
    hub->Character = man;
    ball = Make("level/Ball", prisonerAt + Vector3{0, 0.5f, -2.0f}).GetComponent<Bomb>();
    Make("level/ChainRope", {});
    SceneObject& carObject = Make("level/Car", {});
    car = carObject.GetComponent<Vehicle>();
    carObject.SetPosition(car->OriginalPosition);
    carObject.SetLocalEulerAngles(car->OriginalRotation);
    for (const ObjectRef& seat : car->PointSitting) seats.push_back(seat.Get());
    Run(0.3);  // the ball settles and the rope is tied
  }

  void Run(double seconds) {
    const double end = E().Time().time + seconds;
    while (E().Time().time + 1e-9 < end) E().Frame(kFrame);
  }

  // Frames until `done` holds or `seconds` of game time pass; whether it held.
  template <class Done>
  bool RunUntil(double seconds, Done done) {
    const double end = E().Time().time + seconds;
    while (E().Time().time + 1e-9 < end) {
      if (done()) return true;
      E().Frame(kFrame);
    }
    return done();
  }

  bool EveryoneSits() const {
    if (prisoner->Object().Parent() != &car->Object()) return false;
    for (const Prisonnier* inmate : inmates)
      if (inmate->Object().Parent() != &car->Object()) return false;
    return true;
  }

  int Mission() { return Saved(E()).GetInt("Length_MissionPanel01"); }

  Engine& E() { return *world; }

  std::optional<Engine> world;
  CompletionLog log;
  MainGame* hub = nullptr;
  MainCamera* camera = nullptr;
  Character* prisoner = nullptr;
  Bomb* ball = nullptr;
  Vehicle* car = nullptr;
  std::vector<SceneObject*> seats;
  std::vector<Prisonnier*> inmates;
};

// The shipped car holds every runner of a six-prison layout (two prisoners each) plus the player.
TEST_F(EscapeScene, TheShippedCarSeatsSixFullPrisonsAndThePlayer) {
  MakeRunners({0, 0, -4});
  EXPECT_GE(seats.size(), 6u * 2u + 1u);
  std::set<SceneObject*> distinct(seats.begin(), seats.end());
  EXPECT_EQ(distinct.size(), seats.size());
  EXPECT_EQ(distinct.count(nullptr), 0u);
  ASSERT_TRUE(car->Stairs);
  EXPECT_TRUE(car->Stairs->CompareTag("Stairs"));
  ASSERT_TRUE(car->PointVehicle && car->PointStairs);
  EXPECT_EQ(car->PointVehicleEscape.Get(), E().Find("Point Vehicle Escape"));
  EXPECT_TRUE(car->ClipCar && car->ClipHappyPrisonnier);
  EXPECT_EQ(prisoner->ClipEscape.size(), 3u);
  for (const AudioClipRef& cry : prisoner->ClipEscape) EXPECT_TRUE(cry) << cry.Path();
  ASSERT_NE(prisoner->NMA.Get(), nullptr);
  EXPECT_FALSE(prisoner->NMA->Enabled());  // off until the escape
}

TEST_F(EscapeScene, EachOpeningCriesAndTheEscapeWaitsForTheLastPrisoner) {
  Prison& first = MakePrison({-8, 0, 4}, 2);
  Prison& second = MakePrison({8, 0, -6}, 1);
  MakeRunners({0, 0, -4});
  ASSERT_EQ(prisoner->AllPrisonnier.size(), 3u);
  ASSERT_EQ(car->RunnersToSeat(), 4);
  EXPECT_FALSE(prisoner->AS->IsPlaying());

  first.Open();
  EXPECT_TRUE(prisoner->AS->IsPlaying()) << "a cry for the first prison";
  EXPECT_EQ(prisoner->LengthOfPrisonnier, 2);
  EXPECT_FALSE(prisoner->Win);
  EXPECT_FALSE(prisoner->RunningToVehicle);
  EXPECT_TRUE(prisoner->Object().CompareTag("Character"));
  EXPECT_FALSE(ball->UnConnect);
  EXPECT_FALSE(hub->ShowSiren);
  EXPECT_EQ(Mission(), 0);
  Run(3.0);  // the cry ends; the freed pair is on its way meanwhile
  ASSERT_FALSE(prisoner->AS->IsPlaying());
  EXPECT_TRUE(prisoner->RB) << "he still has his body";

  second.Open();
  EXPECT_TRUE(prisoner->AS->IsPlaying()) << "a cry for the second prison";
  EXPECT_EQ(prisoner->LengthOfPrisonnier, 3);
  EXPECT_TRUE(prisoner->Win);
  EXPECT_TRUE(prisoner->RunningToVehicle);
  EXPECT_TRUE(prisoner->Object().CompareTag("Prisonnier"));
  EXPECT_FALSE(PlayerController::CanMove(E()));
  EXPECT_TRUE(prisoner->InvisibleFromPolice);
  EXPECT_TRUE(prisoner->NMA->Enabled());
  EXPECT_TRUE(prisoner->AM->GetBool("IsRunning"));
  EXPECT_TRUE(hub->ShowSiren);
  EXPECT_TRUE(ball->UnConnect);
  EXPECT_EQ(Mission(), 3);
  EXPECT_FALSE(camera->UnFollowCharacter) << "not before he sits";
  Run(kFrame);
  EXPECT_EQ(prisoner->Object().GetComponent<Body>(), nullptr) << "only navigation moves him now";
}

// Letting go of the ball: it freezes where it lies while he runs off, the rope no longer holds him.
TEST_F(EscapeScene, TheBallStaysBehindWhenHeRunsToTheCar) {
  Prison& prison = MakePrison({-8, 0, 4}, 1);
  MakeRunners({0, 0, -4});
  PhysicsRope* chain = nullptr;
  for (SceneObject* o : E().LiveObjects())
    if (o)
      if (auto* r = o->GetComponent<PhysicsRope>()) chain = r;
  ASSERT_NE(chain, nullptr);
  ASSERT_TRUE(chain->IsTied());

  SceneObject* cuff = prisoner->Connect.Get();
  ASSERT_NE(cuff, nullptr) << "the rope ties to his shackle";
  EXPECT_EQ(chain->EndA.Get(), cuff);

  prison.Open();
  const Vector3 ballAt = ball->Object().Position();
  const Vector3 cuffAt = cuff->Position();
  EXPECT_TRUE(ball->RB->Kinematic);
  Run(2.0);
  EXPECT_GT(Distance(prisoner->Object().Position(), Vector3{0, 0, -4}), 3.0f) << "he ran off";
  EXPECT_LT(Distance(ball->Object().Position(), ballAt), 1e-3f) << "the ball was not dragged along";
  // The rope let go of him: its end stays on the shackle, left behind where he stood.
  EXPECT_EQ(cuff->Parent(), nullptr);
  EXPECT_LT(Distance(cuff->Position(), cuffAt), 1e-3f);
  EXPECT_TRUE(!chain->IsEndAttached(RopeEnd::A) || chain->EndA.Get() == cuff);
  EXPECT_TRUE(chain->IsEndAttached(RopeEnd::B));
}

// Whichever runner sits last, the car waits for him; then it wins once, folds its stairs, cheers and
// drives to the escape point with everyone aboard, and stops there.
TEST_F(EscapeScene, TheCarLeavesWhenTheLastRunnerSitsWhateverTheOrder) {
  struct Case {
    const char* name;
    Vector3 prisonerAt;  // near the car (he sits first) or far from it (he sits last)
    bool playerLast;
  };
  for (const Case& c : {Case{"player first", {0, 0, 4}, false}, Case{"player last", {-30, 0, -30}, true}}) {
    SCOPED_TRACE(c.name);
    Rebuild();
    Prison& prison = MakePrison({-6, 0, 10}, 2);
    MakeRunners(c.prisonerAt);
    prison.Open();

    // Until the last one sits the car stays, every time someone else sits down.
    int seated = 0;
    bool playerSatBeforeTheLast = false;
    ASSERT_TRUE(RunUntil(40.0, [&] {
      int now = car->LengthOfPrisonnier;
      if (now != seated) {
        seated = now;
        if (seated < 3) {
          EXPECT_FALSE(car->Go) << seated << " seated";
          EXPECT_EQ(log.completed, 0);
          playerSatBeforeTheLast = playerSatBeforeTheLast || prisoner->Object().Parent() == &car->Object();
        }
      }
      return seated >= 3;
    })) << "seated: " << car->LengthOfPrisonnier;
    EXPECT_EQ(playerSatBeforeTheLast, !c.playerLast) << "the case's order did not happen";
    EXPECT_TRUE(EveryoneSits());
    EXPECT_TRUE(car->Go);
    EXPECT_TRUE(hub->IsWon());
    EXPECT_EQ(log.completed, 1);
    EXPECT_TRUE(car->Stairs->GetComponent<Animator>()->Enabled()) << "the stairs fold";
    EXPECT_TRUE(car->AS->IsPlaying());
    EXPECT_TRUE(camera->FollowVehicle);
    EXPECT_TRUE(camera->UnFollowCharacter);
    EXPECT_TRUE(prisoner->AM->GetBool("Sitting"));
    EXPECT_FALSE(prisoner->AM->GetBool("IsRunning"));
    for (const Prisonnier* inmate : inmates) EXPECT_TRUE(inmate->AM->GetBool("Sitting"));

    const Vector3 seatOffset = prisoner->Object().Position() - car->Object().Position();
    const float start = Distance(car->Object().Position(), kEscapePoint);
    Run(0.5);
    EXPECT_NEAR(start - Distance(car->Object().Position(), kEscapePoint), Vehicle::kDriveSpeed * 0.5f, 0.5f);
    ASSERT_TRUE(RunUntil(5.0, [&] { return !car->Go; }));
    EXPECT_EQ(car->Object().Position(), kEscapePoint);
    Run(0.5);
    EXPECT_EQ(car->Object().Position(), kEscapePoint) << "parked";
    EXPECT_LT(Distance(prisoner->Object().Position() - car->Object().Position(), seatOffset), 1e-3f)
        << "he rode along in his seat";
    EXPECT_TRUE(EveryoneSits());

    // A late call counts but neither wins again nor restarts the drive.
    car->GoEscape();
    Run(0.1);
    EXPECT_EQ(log.completed, 1);
    EXPECT_FALSE(car->Go);
  }
}

// Two runners claiming at the stairs in the same frame get different seats, in seat order.
TEST_F(EscapeScene, TwoRunnersAtTheStairsTakeDifferentSeats) {
  MakePrison({-6, 0, 10}, 1);
  MakeRunners({0, 0, -4});
  Prisonnier& inmate = *inmates[0];
  const Vector3 foot = car->PointStairs->Position();
  prisoner->Object().SetPosition(foot);
  inmate.Object().SetParent(nullptr);
  inmate.Object().SetPosition(foot);
  prisoner->ClimbStairs = true;
  inmate.ClimbStairs = true;
  Run(kFrame);

  EXPECT_TRUE(prisoner->GoToSitting);
  EXPECT_TRUE(inmate.GoToSitting);
  EXPECT_NE(prisoner->PointSetting, inmate.PointSetting);
  const std::vector<Vector3> claimed = {prisoner->PointSetting, inmate.PointSetting};
  for (const Vector3& p : claimed) {
    const bool first = p == seats[0]->Position(), second = p == seats[1]->Position();
    EXPECT_TRUE(first || second) << "a claim outside the first two seats";
  }
  EXPECT_FALSE(car->PointSitting[0]);
  EXPECT_FALSE(car->PointSitting[1]);
  EXPECT_EQ(car->PointSitting[2].Get(), seats[2]);
  EXPECT_TRUE(prisoner->AnglePointSitting == seats[0]->EulerAngles() ||
              prisoner->AnglePointSitting == seats[1]->EulerAngles());
}

// The police disguise comes off for the run: a puff per outfit shown, and he is seen again.
TEST_F(EscapeScene, TheDisguiseComesOffForTheRun) {
  struct Case {
    bool disguise;
    bool invisibleAfter;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.disguise ? "disguised" : "plain");
    Rebuild();
    Prison& prison = MakePrison({-6, 0, 10}, 1);
    MakeRunners({0, 0, -4});
    SceneObject& self = prisoner->Object();
    SceneObject& own = E().CreateObject("Own Look", &self);
    SceneObject& outfitOn = E().CreateObject("Outfit On", &self);
    SceneObject& outfitOff = E().CreateObject("Outfit Off", &self);
    own.SetActive(false);
    outfitOff.SetActive(false);
    prisoner->ClothCharacter = own;
    prisoner->ClothPolice = {ObjectRef(outfitOn), ObjectRef(outfitOff)};
    SceneObject& puff = E().CreatePrototype("Puff");
    prisoner->FX_ModePolice = TemplateRef{ObjectRef(puff), "Puff"};
    prisoner->ModePolice = c.disguise;
    prisoner->InvisibleFromPolice = c.disguise;

    prison.Open();
    EXPECT_EQ(prisoner->InvisibleFromPolice, c.invisibleAfter);
    int puffs = 0;
    for (SceneObject* child : self.Children())
      if (child->Name() == "Puff") {
        ++puffs;
        EXPECT_NEAR(child->Position().y, 2.0f, 1e-4f);
        EXPECT_NEAR(child->Position().x, self.Position().x, 1e-4f);
      }
    EXPECT_EQ(puffs, c.disguise ? 1 : 0);
    EXPECT_EQ(outfitOn.ActiveSelf(), !c.disguise);
    EXPECT_EQ(own.ActiveSelf(), c.disguise);
  }
}

// The daily mission grows by the count when the escape starts; started by the revive, that count has
// the revive's own call in it.
TEST_F(EscapeScene, TheMissionCounterTakesTheCountAtTheStart) {
  struct Case {
    const char* name;
    bool caughtFirst;
    int mission;
  };
  for (const Case& c : {Case{"free", false, 2}, Case{"caught then revived", true, 3}}) {
    SCOPED_TRACE(c.name);
    Rebuild();
    Saved(E()).SetInt("Length_MissionPanel01", 0);
    Prison& prison = MakePrison({-6, 0, 10}, 2);
    MakeRunners({0, 0, -4});
    if (c.caughtFirst) {
      prisoner->YouLose();
      prison.Open();
      EXPECT_FALSE(prisoner->Win) << "no escape while caught";
      EXPECT_FALSE(prisoner->RunningToVehicle);
      EXPECT_EQ(Mission(), 0);
      EXPECT_FALSE(ball->UnConnect);
      Run(0.5);
      prisoner->Revived();
    } else {
      prison.Open();
    }
    EXPECT_TRUE(prisoner->Win);
    EXPECT_TRUE(prisoner->RunningToVehicle);
    EXPECT_EQ(prisoner->LengthOfPrisonnier, c.mission);
    EXPECT_EQ(Mission(), c.mission);
  }
}

TEST_F(EscapeScene, TheMissionCounterHoldsAtTheEndsOfItsRange) {
  // A saved counter at its top (a long-played or edited store) must not wrap to a negative count.
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t saved;
    int32_t expected;
  };
  for (const Case& c : {Case{kTop, kTop}, Case{kTop - 1, kTop}, Case{kBottom, kBottom + 2}}) {
    SCOPED_TRACE(c.saved);
    Rebuild();
    Saved(E()).SetInt("Length_MissionPanel01", c.saved);
    Prison& prison = MakePrison({-6, 0, 10}, 2);
    MakeRunners({0, 0, -4});
    prison.Open();
    ASSERT_EQ(prisoner->LengthOfPrisonnier, 2);
    EXPECT_EQ(Mission(), c.expected);
  }
}

// The car on its own: the sound setting each frame, and the drive at its speed to the point.
TEST_F(EscapeScene, TheCarFollowsTheSoundSettingAndDrivesAtItsSpeed) {
  MakeRunners({0, 0, -4});
  Saved(E()).SetInt("Sound", 0);
  Run(kFrame);
  EXPECT_TRUE(car->AS->Mute);
  Saved(E()).SetInt("Sound", 1);
  Run(kFrame);
  EXPECT_FALSE(car->AS->Mute);

  ASSERT_EQ(car->RunnersToSeat(), 1);  // no prisoners: the player alone
  const Vector3 from = car->Object().Position();
  car->GoEscape();
  EXPECT_TRUE(car->Go);
  Run(0.4);
  EXPECT_NEAR(Distance(car->Object().Position(), from), Vehicle::kDriveSpeed * 0.4f, Vehicle::kDriveSpeed * kFrame);
  ASSERT_TRUE(RunUntil(2.0, [&] { return !car->Go; }));
  EXPECT_EQ(car->Object().Position(), kEscapePoint);
  EXPECT_EQ(log.completed, 1);
}

}  // namespace
}  // namespace shackle
