// The first level's guide in a small fixture scene stepped at 60 frames a second: the shipped guard,
// wall and prison, a prisoner steered by the joystick, plain objects standing for the guide texts and
// hands, and the tutorial hub. Checks what shows at each step, the frozen pause, the flash timing and
// colours, and the end of the flashing when the prison opens. Last, the real tutorial of World 1 is
// played through the executable from a fresh install with a scripted joystick, and its trace read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "enemies/Police.h"
#include "enemies/Prison.h"
#include "level/MainGame.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/nav/NavService.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Joystick.h"
#include "player/Character.h"
#include "player/MainGuide.h"
#include "player/PlayerController.h"

namespace shackle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const Color kFirst{1, 1, 0, 1};   // yellow
const Color kSecond{1, 0, 1, 1};  // magenta

bool Same(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f;
}

class GuideScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.emplace(7);
    ASSERT_TRUE(testing::UseGameAssets(*engine_));
    // Walkable ground, off the layer the guard senses.
    testing::MakeWalkableGround(*engine_, 40);

    SceneObject& stick = engine_->CreateObject("Joystick");
    stick.SetTag("Joystick");
    stick.AddComponent<Joystick>();

    // The tutorial hub with nothing to spawn; play is under way from the first frame.
    SceneObject& hubObject = engine_->CreateObject("Hub");
    hubObject.SetActive(false);
    hubObject.SetTag("MainGame");
    hub_ = &hubObject.AddComponent<MainGame>();
    hub_->SceneGuide = true;
    hubObject.SetActive(true);
    hub_->StartGame = true;

    prisoner_ = &MakePrisoner({0, 0, -4});
    guard_ = &Make("police/Police", {0, 0, 2})->GetComponent<Police>()->Object();
    wall_ = Make("props/Wall", {0, 1, 6});
    prison_ = Make("prison/Prison", {0, 0, 10});
    for (SceneObject* wall : prison_->Children())
      if (wall->Tag() == "Bricks")
        for (SceneObject* brick : wall->Children()) bricks_.push_back(brick);

    for (int i = 0; i < 3; ++i) texts_.push_back(&engine_->CreateObject("Text " + std::to_string(i)));
    for (int i = 0; i < 2; ++i) hands_.push_back(&engine_->CreateObject("Hand " + std::to_string(i)));
    // The scene's first step: its text and hand on, the others off.
    texts_[1]->SetActive(false);
    texts_[2]->SetActive(false);
    hands_[1]->SetActive(false);
  }

  SceneObject& MakePrisoner(Vector3 at) {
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
    character_ = &o.AddComponent<Character>();
    controller_ = &o.AddComponent<PlayerController>();
    return o;
  }

  SceneObject* Make(const std::string& name, Vector3 at) {
    std::string error;
    SceneObject* tpl = engine_->FindTemplate(name, error);
    EXPECT_NE(tpl, nullptr) << name << ": " << error;
    return tpl ? &engine_->Instantiate(*tpl, at, Quaternion::Identity()) : nullptr;
  }

  // The guide wired to the fixture, as the tutorial scene wires it.
  MainGuide& MakeGuide(bool withGuidance = true) {
    SceneObject& o = engine_->CreateObject("Guide");
    o.SetActive(false);
    guide_ = &o.AddComponent<MainGuide>();
    guide_->Prison = prison_;
    guide_->Police = guard_;
    if (withGuidance) {
      guide_->Wall = wall_;
      for (SceneObject* t : texts_) guide_->TextGuide.emplace_back(t);
      for (SceneObject* h : hands_) guide_->Hand.emplace_back(h);
    }
    for (SceneObject* b : bricks_) guide_->AllBrickPrison.emplace_back(b);
    guide_->SignalColors = {kFirst, kSecond};
    o.SetActive(true);
    return *guide_;
  }

  Input& In() { return engine_->Service<Input>(); }

  void Step(double seconds) {
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) Frame();
  }
  void Frame() {
    engine_->Frame(kFrame);
    In().EndFrame();
    elapsed_ += kFrame;
  }

  // Knocks the guard down and runs the frame in which the guide sees it; game time restarts there.
  void KnockOutGuard() {
    guard_->GetComponent<Police>()->Death(prisoner_);
    Frame();
    elapsed_ = 0.0;
  }

  Color BrickColor(size_t i) const { return bricks_[i]->GetComponent<MeshRenderer>()->Color(); }
  // True when every brick shows `color`.
  bool AllBricks(Color color) const {
    for (size_t i = 0; i < bricks_.size(); ++i)
      if (!Same(BrickColor(i), color)) return false;
    return !bricks_.empty();
  }

  // Which of text 0, 1, 2, hand 0, 1 and the wall are shown, as a string of 0s and 1s.
  std::string Shown() const {
    std::string s;
    for (SceneObject* t : texts_) s += t->ActiveSelf() ? '1' : '0';
    s += ' ';
    for (SceneObject* h : hands_) s += h->ActiveSelf() ? '1' : '0';
    s += ' ';
    s += wall_->ActiveSelf() ? '1' : '0';
    return s;
  }

  std::optional<Engine> engine_;
  MainGame* hub_ = nullptr;
  SceneObject* prisoner_ = nullptr;
  SceneObject* guard_ = nullptr;
  SceneObject* wall_ = nullptr;
  SceneObject* prison_ = nullptr;
  std::vector<SceneObject*> bricks_, texts_, hands_;
  Character* character_ = nullptr;
  PlayerController* controller_ = nullptr;
  MainGuide* guide_ = nullptr;
  double elapsed_ = 0.0;
};

TEST_F(GuideScene, FindsThePrisonerAndWaitsWhileTheGuardStands) {
  ASSERT_EQ(bricks_.size(), 96u);  // four walls of 24 bricks
  std::vector<Color> before;
  for (size_t i = 0; i < bricks_.size(); ++i) before.push_back(BrickColor(i));

  MainGuide& guide = MakeGuide();
  EXPECT_EQ(guide.Character.Get(), prisoner_);
  Step(3.0);
  EXPECT_FALSE(guide.DisabledWall);
  EXPECT_FALSE(guide.ActiveSignalColors);
  EXPECT_EQ(Shown(), "100 10 1");
  EXPECT_TRUE(PlayerController::CanMove(*engine_));
  for (size_t i = 0; i < bricks_.size(); ++i) EXPECT_TRUE(Same(BrickColor(i), before[i])) << i;
}

TEST_F(GuideScene, ShowsEachStepsTextsAndHands) {
  MakeGuide();
  KnockOutGuard();
  // The guard is down: the pause text, no hand, the wall gone.
  EXPECT_TRUE(guide_->DisabledWall);
  EXPECT_EQ(Shown(), "001 00 0");
  EXPECT_FALSE(guide_->ActiveSignalColors);

  Step(1.4);
  EXPECT_EQ(Shown(), "001 00 0");
  Step(0.2);
  // Second step: its text and hand.
  EXPECT_EQ(Shown(), "010 01 0");
  EXPECT_TRUE(guide_->ActiveSignalColors);

  // Later flashes change nothing of the guidance, and the guard getting up brings nothing back.
  Step(8.0);
  EXPECT_EQ(Shown(), "010 01 0");

  prison_->GetComponent<Prison>()->Open();
  Step(0.55);
  EXPECT_EQ(Shown(), "000 00 0");
}

TEST_F(GuideScene, PrisonerStaysFrozenThroughThePauseWithTheJoystickHeld) {
  MakeGuide();
  // He runs towards the guard with the finger down.
  In().SetPointer({10, 10}, true);
  In().SetStick({1, 0});
  Step(0.5);
  ASSERT_TRUE(controller_->move);
  Vector3 running = prisoner_->Position();
  Step(0.2);
  ASSERT_GT(prisoner_->Position().x - running.x, 0.5f);

  KnockOutGuard();
  EXPECT_FALSE(PlayerController::CanMove(*engine_));
  EXPECT_FALSE(controller_->move);
  EXPECT_FALSE(character_->AM->GetBool("IsRunning"));
  EXPECT_TRUE(character_->RB->Kinematic);

  // Lifting and pressing the finger again mid-pause frees the body for the drag; he still stays put.
  Vector3 frozen = prisoner_->Position();
  Step(0.5);
  In().SetPointer({10, 10}, false);
  Frame();
  In().SetPointer({10, 10}, true);
  Frame();
  while (elapsed_ < MainGuide::kPauseSeconds - 2 * kFrame) {
    Frame();
    EXPECT_LT(Distance(prisoner_->Position(), frozen), 1e-3f) << "at " << elapsed_;
    EXPECT_FALSE(controller_->move);
  }

  // Right as the pause ends he runs again.
  Step(0.1);
  EXPECT_TRUE(PlayerController::CanMove(*engine_));
  EXPECT_FALSE(character_->RB->Kinematic);
  Vector3 released = prisoner_->Position();
  Step(0.2);
  EXPECT_GT(prisoner_->Position().x - released.x, 0.5f);
  EXPECT_TRUE(character_->AM->GetBool("IsRunning"));
}

TEST_F(GuideScene, BricksFlashEveryHalfSecondStartingWithTheFirstColour) {
  MakeGuide();
  KnockOutGuard();
  // Record the moment each colour change is first seen.
  struct Change {
    double at;
    bool first;
  };
  std::vector<Change> changes;
  Color last = BrickColor(0);
  while (elapsed_ < 4.05) {
    Frame();
    Color now = BrickColor(0);
    if (!Same(now, last)) {
      ASSERT_TRUE(AllBricks(now)) << "every brick flashes together";
      changes.push_back({elapsed_, Same(now, kFirst)});
      last = now;
    }
  }
  // Pause 1.5 s, then flashes at 2.0, 2.5, 3.0, 3.5 and 4.0 s.
  ASSERT_EQ(changes.size(), 5u);
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_NEAR(changes[i].at, 2.0 + 0.5 * double(i), 1.5 * kFrame) << i;
    EXPECT_EQ(changes[i].first, i % 2 == 0) << i;
  }
}

TEST_F(GuideScene, OpeningThePrisonEndsTheFlashingAtTheNextStep) {
  // When the prison opens, counted from the guard going down; what the bricks show for good.
  struct Case {
    double openAt;
    std::optional<Color> kept;  // none: the bricks never flashed
  };
  const Case cases[] = {
      {1.0, std::nullopt},  // during the pause: the first step already finds it open
      {2.2, kFirst},        // after one flash
      {2.7, kSecond},       // after two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openAt);
    bricks_.clear();
    texts_.clear();
    hands_.clear();
    SetUp();
    std::vector<Color> original;
    for (size_t i = 0; i < bricks_.size(); ++i) original.push_back(BrickColor(i));
    MakeGuide();
    KnockOutGuard();
    Step(c.openAt);
    prison_->GetComponent<Prison>()->Open();
    Step(3.0);
    if (c.kept) {
      EXPECT_TRUE(AllBricks(*c.kept));
    } else {
      for (size_t i = 0; i < bricks_.size(); ++i) EXPECT_TRUE(Same(BrickColor(i), original[i])) << i;
    }
    EXPECT_EQ(Shown(), "000 00 0");
  }
}

TEST_F(GuideScene, RunsWithoutTextsHandsOrWall) {
  MakeGuide(/*withGuidance=*/false);
  KnockOutGuard();
  EXPECT_FALSE(PlayerController::CanMove(*engine_));
  Step(2.05);
  EXPECT_TRUE(PlayerController::CanMove(*engine_));
  EXPECT_TRUE(AllBricks(kFirst));
  // Left as the scene had them.
  EXPECT_EQ(Shown(), "100 10 1");
}

// A fresh install plays the tutorial: the scripted joystick swings the ball into the guard, waits out
// the pause, then drags it round the prison; the prisoners run to the car and the tutorial is won.
TEST(GuideTutorial, FreshInstallKnocksOutTheGuardBreaksThePrisonAndWins) {
  using nlohmann::json;
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("shacklerun-guide-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path trace = dir / "trace.jsonl";
  std::string command = std::string(SHACKLERUN) + " --headless --store :memory: --data '" + dir.string() +
                        "' --seconds 12 --scenario '" + SHACKLE_TEST_DIR + "/scenarios/tutorial_guide.jsonl'" +
                        " --trace '" + trace.string() + "' 2>'" + (dir / "err.txt").string() + "'";
  int status = std::system(command.c_str());
  std::ifstream err(dir / "err.txt");
  std::string errors{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << errors;
  std::vector<json> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  fs::remove_all(dir);
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back()["kind"], "final");

  // The moment of the first line with these fields, or -1.
  auto firstAt = [&](const json& pattern) {
    for (const json& line : lines) {
      bool all = true;
      for (const auto& [key, value] : pattern.items()) all = all && line.contains(key) && line[key] == value;
      if (all) return line["t"].get<double>();
    }
    return -1.0;
  };
  for (const json& line : lines) {
    EXPECT_NE(line["kind"], "scenario-error") << line.dump();
    EXPECT_FALSE(line["kind"] == "progression" && line.value("status", "") == "Fail") << line.dump();
  }
  double started = firstAt({{"kind", "progression"}, {"status", "Start"}, {"name", "Tutorial Level"}});
  double guardDown = firstAt({{"kind", "store"}, {"key", "Length_MissionPanel02"}, {"value", 1}});
  double freed = firstAt({{"kind", "store"}, {"key", "Length_MissionPanel01"}});
  double won = firstAt({{"kind", "progression"}, {"status", "Complete"}, {"name", "Tutorial Level"}});
  ASSERT_GE(started, 0.0);
  ASSERT_GT(guardDown, started);
  // The prison breaks only after the pause that follows the knock-out.
  ASSERT_GT(freed, guardDown + MainGuide::kPauseSeconds);
  ASSERT_GT(won, freed);

  const json& store = lines.back()["store"];
  EXPECT_EQ(store.value("FirstLoading", 0), 1);
  EXPECT_EQ(store.value("Length_MissionPanel01", 0), 2);  // both prisoners of the prison
  // The tutorial win advances no level counter.
  EXPECT_EQ(store.value("ProgressLevel", 0), 1);
  EXPECT_EQ(store.value("World", 0), 1);
}

}  // namespace
}  // namespace shackle
