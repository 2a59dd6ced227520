// The prisoner in small fixture scenes stepped at 60 frames a second: running under the joystick and
// facing it, stopping when it is let go, the screen press switching the body, coins and the magnet,
// footprints, the catch with its poses and electric flash, and the revive with its short invisibility.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Joystick.h"
#include "player/Character.h"
#include "player/PlayerController.h"
#include "level/faces/PrisonerHub.h"

namespace shackle {

// A stand-in level hub that answers the prisoner and records what it is told.
class AnsweringHub : public Component, public PrisonerHub {
 public:
  bool StartGame = false, Lose = false, CountMoney = false;
  int playGames = 0, losses = 0, sirens = 0;
  std::vector<std::string> haptics;
  bool LevelStarted() const override { return StartGame; }
  bool LevelLost() const override { return Lose; }
  void PlayGame() override {
    ++playGames;
    StartGame = true;
  }
  void YouLose() override {
    ++losses;
    Lose = true;
  }
  void EnabledSiren() override { ++sirens; }
  void Haptic(const std::string& type) override { haptics.push_back(type); }
  void CountPickedUpMoney() override { CountMoney = true; }
};
SHACKLE_COMPONENT(AnsweringHub)

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PrisonerScene : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }

  void Build() {
    prisoner_ = nullptr;
    hub_ = nullptr;
    engine_.reset();
    engine_.emplace(5);
    std::string error;
    ASSERT_TRUE(UseAssets(*engine_, assets_, error)) << error;
    engine_->Service<AnimationService>().SetFolder(assets_ + "/animation");
    Saved(*engine_).SetInt("Sound", 1);

    ground_ = &engine_->CreateObject("Ground");
    auto& slab = ground_->AddComponent<BoxCollider>();
    slab.Size = {200, 1, 200};
    slab.Center = {0, -0.5f, 0};

    SceneObject& stick = engine_->CreateObject("Joystick");
    stick.SetTag("Joystick");
    stick.AddComponent<Joystick>();

    SceneObject& hub = engine_->CreateObject("Hub");
    hub.SetTag("MainGame");
    hub_ = &hub.AddComponent<AnsweringHub>();
  }

  SceneObject& Prisoner(Vector3 at = {}) {
    SceneObject& o = engine_->CreateObject("Prisoner");
    o.SetTag("Character");
    o.SetPosition(at);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.3f;
    capsule.Height = 1.6f;
    capsule.Center = {0, 0.8f, 0};
    Body& body = o.AddComponent<Body>();
    body.UseGravity = false;
    body.Constraints = Freeze::Rotation | Freeze::PositionY;
    o.AddComponent<Animator>().Controller = "prisoner";
    prisoner_ = &o.AddComponent<Character>();
    controller_ = &o.AddComponent<PlayerController>();
    return o;
  }

  SceneObject& Coin(Vector3 at) {
    SceneObject& coin = engine_->CreateObject("Coin");
    coin.SetTag("Money");
    coin.SetPosition(at);
    auto& sphere = coin.AddComponent<SphereCollider>();
    sphere.IsTrigger = true;
    sphere.Radius = 0.4f;
    return coin;
  }

  TemplateRef Template(const std::string& name) {
    SceneObject& root = engine_->CreatePrototype(name);
    return TemplateRef{ObjectRef(root), name};
  }

  Input& In() { return engine_->Service<Input>(); }
  void Stick(Vector2 axes) { In().SetStick(axes); }
  void Press(bool held) { In().SetPointer({10, 10}, held); }

  void Step(float seconds) {
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) {
      engine_->Frame(kFrame);
      In().EndFrame();
    }
  }

  // Held press and a first deflection: play starts, the body is free to move.
  void StartRunning(Vector2 axes) {
    Press(true);
    Stick(axes);
    Step(kFrame);
  }

  std::string assets_ = std::string(SHACKLE_SOURCE_DIR) + "/assets";
  std::optional<Engine> engine_;
  SceneObject* ground_ = nullptr;
  AnsweringHub* hub_ = nullptr;
  Character* prisoner_ = nullptr;
  PlayerController* controller_ = nullptr;
};

TEST_F(PrisonerScene, RunsAtHisSpeedTowardTheJoystickAndFacesIt) {
  struct Case {
    Vector2 axes;
    float moveSpeed;
    bool keysOnly;  // no screen press held: the body is kinematic
  };
  const Case cases[] = {
      {{1, 0}, 500, false},       {{0, 1}, 600, false},  {{-0.6f, 0.8f}, 700, false},
      {{0.5f, -0.5f}, 500, false}, {{0, -1}, 600, false}, {{-1, 0}, 500, true},
  };
  for (const Case& c : cases) {
    Build();
    SceneObject& o = Prisoner();
    controller_->moveSpeed = c.moveSpeed;
    if (c.keysOnly) {
      Press(true);
      Step(kFrame);
      Press(false);
      Step(kFrame);
      ASSERT_TRUE(prisoner_->RB->Kinematic);
      Stick(c.axes);
      Step(kFrame);
    } else {
      StartRunning(c.axes);
    }
    // The deflection that starts the level does not turn him yet.
    EXPECT_TRUE(Approximately(Dot(o.Forward(), {0, 0, 1}), 1.0f)) << c.axes.x << "," << c.axes.y;
    EXPECT_EQ(hub_->playGames, 1);

    Step(0.2f);
    Vector3 start = o.Position();
    Step(1.0f);
    Vector3 expected = Vector3{c.axes.x, 0, c.axes.y} * (c.moveSpeed * Clock::kPhysicsStep);
    if (!c.keysOnly) {
      Vector3 velocity = prisoner_->RB->Velocity();
      // Set each step; ground friction within the step takes off a hair.
      EXPECT_NEAR(velocity.x, expected.x, 0.005f * expected.Length());
      EXPECT_NEAR(velocity.z, expected.z, 0.005f * expected.Length());
    }
    Vector3 travelled = o.Position() - start;
    EXPECT_NEAR(travelled.x, expected.x, 0.05f * expected.Length() + 0.05f);
    EXPECT_NEAR(travelled.z, expected.z, 0.05f * expected.Length() + 0.05f);
    EXPECT_NEAR(o.Position().y, 0.0f, 1e-3f);
    Vector3 facing = Vector3{c.axes.x, 0, c.axes.y}.Normalized();
    EXPECT_GT(Dot(o.Forward(), facing), 0.999f) << c.axes.x << "," << c.axes.y;
    // Further deflections do not start the level again.
    EXPECT_EQ(hub_->playGames, 1);
    EXPECT_TRUE(prisoner_->AM->GetBool("IsRunning"));
  }
}

TEST_F(PrisonerScene, WithoutInputHeStandsStill) {
  SceneObject& o = Prisoner({2, 0, 3});
  Press(true);
  Step(0.5f);
  // No deflection: the level does not start and nothing moves.
  EXPECT_FALSE(hub_->StartGame);
  EXPECT_EQ(hub_->playGames, 0);
  EXPECT_NEAR((o.Position() - Vector3{2, 0, 3}).Length(), 0.0f, 1e-4f);

  StartRunning({1, 0});
  Step(0.5f);
  ASSERT_GT(prisoner_->RB->Speed(), 5.0f);
  ASSERT_FALSE(prisoner_->RB->Kinematic) << "the press is held: a free body that would glide on";
  // Letting go stops him within one physics step: no gliding.
  Stick({0, 0});
  Step(2 * kFrame);
  EXPECT_FALSE(controller_->move);
  EXPECT_NEAR(prisoner_->RB->Speed(), 0.0f, 1e-4f);
  Vector3 stopped = o.Position();
  Step(1.0f);
  EXPECT_NEAR((o.Position() - stopped).Length(), 0.0f, 1e-3f);
  EXPECT_FALSE(prisoner_->AM->GetBool("IsRunning"));
}

TEST_F(PrisonerScene, TheScreenPressFreesTheBodyAndReleaseHoldsIt) {
  Prisoner();
  Step(kFrame);
  Press(true);
  Step(kFrame);
  EXPECT_TRUE(prisoner_->IsDrag);
  EXPECT_FALSE(prisoner_->RB->Kinematic);
  EXPECT_EQ(prisoner_->RB->Constraints, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
  Press(false);
  Step(kFrame);
  EXPECT_FALSE(prisoner_->IsDrag);
  EXPECT_TRUE(prisoner_->RB->Kinematic);
  EXPECT_EQ(prisoner_->RB->Constraints, Freeze::Rotation);

  // Once caught the press no longer changes anything.
  prisoner_->YouLose();
  Press(true);
  Step(kFrame);
  EXPECT_FALSE(prisoner_->IsDrag);
  EXPECT_TRUE(prisoner_->RB->Kinematic);
}

TEST_F(PrisonerScene, ACoinIsPickedUpOnceAndTheMoneyIsSavedAtOnce) {
  Saved(*engine_).SetInt("Money", 41);
  prisoner_ = nullptr;
  SceneObject& o = Prisoner();
  SceneObject& burst = *Template("CoinBurst").root;
  prisoner_->EffectMoney = TemplateRef{ObjectRef(burst), "CoinBurst"};
  ObjectRef coin = Coin({0, 0.5f, 1.0f});
  Step(0.5f);
  EXPECT_FALSE(coin);
  EXPECT_EQ(Saved(*engine_).GetInt("Money"), 42);
  EXPECT_TRUE(hub_->CountMoney);
  EXPECT_EQ(hub_->haptics, std::vector<std::string>{"Light"});
  int bursts = 0;
  for (SceneObject* live : engine_->LiveObjects())
    if (live->Name() == "CoinBurst") ++bursts;
  EXPECT_EQ(bursts, 1);
  // Nothing more to pick up: the count stays.
  Step(1.0f);
  EXPECT_EQ(Saved(*engine_).GetInt("Money"), 42);
  (void)o;
}

TEST_F(PrisonerScene, TheMagnetPullsOnlyCoinsWithinItsReach) {
  struct Case {
    Vector3 at;
    bool tagged;
    bool pulled;
  };
  const Case cases[] = {
      {{0, 0.5f, 3.0f}, true, true},
      {{-2.5f, 0.5f, 2.5f}, true, true},
      {{0, 0.5f, 5.5f}, true, false},
      {{3.0f, 0.5f, 0}, false, false},  // near, but not a coin
  };
  for (const Case& c : cases) {
    Build();
    Prisoner();
    SceneObject& coin = Coin(c.at);
    if (!c.tagged) coin.SetTag("Untagged");
    Step(kFrame);
    Vector3 before = coin.Position();
    Step(0.1f);  // five or six physics steps
    float moved = (coin.Position() - before).Length();
    if (c.pulled) {
      float toward = (before - Vector3{0, 0, 0}).Length() - coin.Position().Length();
      EXPECT_GT(toward, 0.0f) << c.at.x << "," << c.at.z;
      // At most 20 units a second: six steps of 0.02 s move it no more than 2.4 units.
      EXPECT_LE(moved, 20.0f * 6 * Clock::kPhysicsStep + 1e-3f);
      EXPECT_GE(moved, 20.0f * 5 * Clock::kPhysicsStep - 1e-3f);
    } else {
      EXPECT_NEAR(moved, 0.0f, 1e-5f) << c.at.x << "," << c.at.z;
    }
  }
}

TEST_F(PrisonerScene, FootprintsAlternateFeetOnStepGroundOnly) {
  for (bool stepGround : {true, false}) {
    Build();
    if (stepGround) ground_->SetTag("Step");
    SceneObject& o = Prisoner();
    prisoner_->FX_FootSteps = Template("Print");
    prisoner_->Timer = 0.25f;
    for (int f = 0; f < 2; ++f) {
      SceneObject& foot = engine_->CreateObject("Foot" + std::to_string(f), &o);
      foot.SetLocalPosition({f == 0 ? -0.15f : 0.15f, 0.1f, 0});
      prisoner_->Foot.push_back(ObjectRef(foot));
    }
    StartRunning({0, 1});
    Step(1.0f);  // 10 units a second, above the footprint speed
    std::vector<float> printXs;
    for (SceneObject* live : engine_->LiveObjects())
      if (live->Name() == "Print") {
        printXs.push_back(live->Position().x);
        EXPECT_NEAR(live->Position().y, 0.25f, 1e-4f);
      }
    EXPECT_EQ(prisoner_->ActiveFootStep, stepGround);
    if (!stepGround) {
      EXPECT_TRUE(printXs.empty());
      continue;
    }
    // One print each 0.25 s, feet taking turns (he faces +z, so foot 0 is at -x).
    ASSERT_GE(printXs.size(), 3u);
    ASSERT_LE(printXs.size(), 5u);
    for (size_t i = 0; i < printXs.size(); ++i)
      EXPECT_NEAR(printXs[i], i % 2 == 0 ? -0.15f : 0.15f, 0.02f) << i;
  }
}

TEST_F(PrisonerScene, ACatchTellsTheHubOnceAndStopsHim) {
  Prisoner();
  StartRunning({1, 0});
  Step(0.3f);
  prisoner_->YouLose();
  prisoner_->YouLose();
  EXPECT_EQ(hub_->losses, 1);
  EXPECT_TRUE(prisoner_->IsWasted);
  EXPECT_FALSE(PlayerController::CanMove(*engine_));
  EXPECT_FALSE(controller_->move);
  EXPECT_TRUE(prisoner_->RB->Kinematic);
  Vector3 caughtAt = prisoner_->Object().Position();
  Step(1.0f);
  EXPECT_NEAR((prisoner_->Object().Position() - caughtAt).Length(), 0.0f, 1e-3f);
  EXPECT_EQ(hub_->losses, 1);
  // Reached by name too, as officers in other folders do: still one loss.
  EXPECT_TRUE(CallOperation(*prisoner_, "YouLose"));
  EXPECT_EQ(hub_->losses, 1);
}

TEST_F(PrisonerScene, TheCatchPicksThePoseAndTheCage) {
  struct Case {
    bool matraque, cage;
    bool wastedNow, trawl, cageShown, wastedLater;
  };
  const Case cases[] = {
      {false, false, true, false, false, true},
      {false, true, false, true, true, false},
      {true, false, false, false, false, true},
      {true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    Build();
    SceneObject& o = Prisoner();
    SceneObject& cage = engine_->CreateObject("Cage", &o);
    cage.SetActive(false);
    prisoner_->CageCharacter = ObjectRef(cage);
    Step(kFrame);
    prisoner_->YouLose(c.matraque, c.cage);
    Animator& am = *prisoner_->AM;
    EXPECT_EQ(am.GetBool("Wasted"), c.wastedNow) << c.matraque << c.cage;
    EXPECT_EQ(am.GetBool("Wasted With Trawl"), c.trawl) << c.matraque << c.cage;
    EXPECT_EQ(cage.ActiveSelf(), c.cageShown) << c.matraque << c.cage;
    Step(0.45f);
    EXPECT_EQ(am.GetBool("Wasted"), c.wastedNow) << c.matraque << c.cage;
    Step(0.1f);
    EXPECT_EQ(am.GetBool("Wasted"), c.wastedLater) << c.matraque << c.cage;
    EXPECT_EQ(hub_->losses, 1);
  }
}

TEST_F(PrisonerScene, TheBatonFlashStepsThroughTheKeysAndHoldsTheLast) {
  const std::vector<Color> keys{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  Prisoner();
  prisoner_->Color_Electricity = keys;
  Step(kFrame);
  prisoner_->YouLose(true, false);
  Step(0.5f);
  // Sample just after each 0.05 s step.
  std::vector<Color> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(prisoner_->BodyColor());
    Step(3 * kFrame);
  }
  auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  // The pose begins with key 0 and the body colour moves on one key per step, never back.
  size_t last = 0;
  for (const Color& c : seen) {
    size_t index = keys.size();
    for (size_t k = 0; k < keys.size(); ++k)
      if (same(keys[k], c)) index = k;
    ASSERT_LT(index, keys.size());
    EXPECT_GE(index, last);
    last = index;
  }
  EXPECT_TRUE(same(seen.back(), keys.back()));
  Step(1.0f);
  EXPECT_TRUE(same(prisoner_->BodyColor(), keys.back()));
}

// The flash tints his figure; the revive's white gives every part its own colour back, not white paint.
TEST_F(PrisonerScene, AReviveGivesTheFigureItsOwnColoursBack) {
  SceneObject& o = Prisoner();
  std::vector<MeshRenderer*> parts = CharacterRenderer::BuildFigure(o, {0.94f, 0.48f, 0.12f, 1}, {0.9f, 0.72f, 0.59f, 1});
  auto& figure = o.AddComponent<CharacterRenderer>();
  prisoner_->Body = Ref<CharacterRenderer>(&figure);
  prisoner_->Color_Electricity = {{0.3f, 0.5f, 1, 1}};
  Step(kFrame);
  prisoner_->YouLose(true, false);
  Step(1.0f);
  ASSERT_FALSE(parts.empty());
  for (MeshRenderer* part : parts) EXPECT_NE(part->DrawnColor(), part->Color()) << "the flash shows on every part";
  prisoner_->Revived();
  for (MeshRenderer* part : parts) {
    EXPECT_EQ(part->DrawnColor(), part->Color());
    EXPECT_NE(part->DrawnColor(), Color::White());
  }
}

// Caught by a baton, he is flashed and caged: the flash stays on his figure, the cage keeps its colour.
TEST_F(PrisonerScene, TheBatonFlashLeavesTheCageInItsOwnColour) {
  SceneObject& o = Prisoner();
  std::vector<MeshRenderer*> parts = CharacterRenderer::BuildFigure(o, {0.94f, 0.48f, 0.12f, 1}, {0.9f, 0.72f, 0.59f, 1});
  SceneObject& cage = engine_->CreateObject("Cage", &o);
  cage.SetActive(false);
  SceneObject& bar = engine_->CreateObject("Bar", &cage);
  auto& steel = bar.AddComponent<MeshRenderer>();
  steel.SetColor({0.23f, 0.25f, 0.27f, 1});
  auto& figure = o.AddComponent<CharacterRenderer>();
  prisoner_->Body = Ref<CharacterRenderer>(&figure);
  prisoner_->CageCharacter = ObjectRef(cage);
  prisoner_->Color_Electricity = {{0.3f, 0.5f, 1, 1}, {0.1f, 0.2f, 1, 1}};
  Step(kFrame);
  prisoner_->YouLose(true, true);
  Step(1.5f);
  ASSERT_TRUE(cage.ActiveInHierarchy());
  for (MeshRenderer* part : parts) EXPECT_NE(part->DrawnColor(), part->Color()) << "the flash stays on him";
  EXPECT_EQ(steel.DrawnColor(), steel.Color()) << "the cage is drawn in its own colour";
}

TEST_F(PrisonerScene, AfterARevivePoliceIgnoreHimForTwoSeconds) {
  for (bool disguise : {false, true}) {
    Build();
    // One prisoner still locked up, so the revive does not start the escape.
    engine_->CreateObject("Inmate").SetTag("Prisonnier");
    Prisoner();
    prisoner_->ModePolice = disguise;
    StartRunning({0, 1});
    prisoner_->YouLose();
    Step(1.0f);
    hub_->Lose = false;
    prisoner_->Revived();
    EXPECT_FALSE(prisoner_->IsWasted);
    EXPECT_TRUE(PlayerController::CanMove(*engine_));
    EXPECT_FALSE(prisoner_->RB->Kinematic);
    EXPECT_TRUE(prisoner_->InvisibleFromPolice);
    Step(1.9f);
    EXPECT_TRUE(prisoner_->InvisibleFromPolice) << disguise;
    Step(0.15f);
    // The disguise keeps him hidden; otherwise the officers see him again.
    EXPECT_EQ(prisoner_->InvisibleFromPolice, disguise);
    // He runs again under the joystick.
    Vector3 before = prisoner_->Object().Position();
    Step(0.5f);
    EXPECT_GT((prisoner_->Object().Position() - before).Length(), 2.0f);
  }
}

TEST_F(PrisonerScene, CaughtAndRevivedChangesTheBallsDrag) {
  SceneObject& ball = engine_->CreateObject("Ball");
  ball.SetTag("Bomb");
  ball.SetPosition({0, 0.5f, -2});
  ball.AddComponent<SphereCollider>().Radius = 0.5f;
  Body& ballBody = ball.AddComponent<Body>();
  Prisoner();
  Step(kFrame);
  prisoner_->YouLose();
  EXPECT_FLOAT_EQ(ballBody.Drag, 5.0f);
  prisoner_->Revived();
  EXPECT_FLOAT_EQ(ballBody.Drag, 0.05f);
  // A ball gone meanwhile is skipped.
  engine_->Destroy(&ball);
  Step(kFrame);
  prisoner_->YouLose();
  prisoner_->Revived();
  EXPECT_FALSE(prisoner_->IsWasted);
}

}  // namespace
}  // namespace shackle
