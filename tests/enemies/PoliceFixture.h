// The police fixture scene shared by the officers' tests: a walkable ground, the shared patrol points,
// the prisoner and a hub that counts losses, with officers made from the real templates and stepped at
// 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "enemies/Police.h"
#include "level/faces/PrisonerHub.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/physics/PhysicsComponents.h"
#include "player/Character.h"

namespace shackle {

// The hub's side of a catch: the prisoner's YouLose reaches the "MainGame" object through its face. The
// level never starts here: the officers are driven directly.
class LossCounter : public Component, public PrisonerHub {
 public:
  int losses = 0;
  bool LevelStarted() const override { return false; }
  bool LevelLost() const override { return false; }
  void PlayGame() override {}
  void YouLose() override { ++losses; }
  void EnabledSiren() override {}
  void Haptic(const std::string&) override {}
  void CountPickedUpMoney() override {}
};
namespace testing {


constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPrisonerLayer = 8;

class PoliceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.emplace(11);
    ASSERT_TRUE(testing::UseGameAssets(*engine_));
    // Walkable ground the lying officers land on, off the layer the officers sense.
    testing::MakeWalkableGround(*engine_, 60);

    SceneObject& hub = engine_->CreateObject("Hub");
    hub.SetTag("MainGame");
    losses_ = &hub.AddComponent<LossCounter>();
  }

  // A fresh scene for the next case of a table.
  void Reset() {
    prisoner_ = nullptr;
    losses_ = nullptr;
    engine_.reset();
    SetUp();
  }

  void PatrolPoints(const std::vector<Vector3>& points) {
    SceneObject& root = engine_->CreateObject("All Point Patrol");
    for (size_t i = 0; i < points.size(); ++i) {
      SceneObject& p = engine_->CreateObject("Point" + std::to_string(i), &root);
      p.SetPosition(points[i]);
    }
  }

  Character& Prisoner(Vector3 position) {
    SceneObject& o = engine_->CreateObject("Prisoner");
    o.SetTag("Character");
    o.SetLayer(kPrisonerLayer);  // the layer the officers sense, as in the prisoner's template
    o.SetPosition(position);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.3f;
    capsule.Height = 1.6f;
    capsule.Center = {0, 0.8f, 0};
    Body& body = o.AddComponent<Body>();
    body.UseGravity = false;
    body.Constraints = Freeze::All;
    prisoner_ = &o.AddComponent<Character>();
    return *prisoner_;
  }

  // An officer of the named template ("police/PoliceDiver", say).
  Police& Officer(Vector3 position, float yaw = 0.0f, const char* name = "police/Police") {
    std::string error;
    SceneObject* tpl = engine_->FindTemplate(name, error);
    EXPECT_NE(tpl, nullptr) << error;
    SceneObject& o = engine_->Instantiate(*tpl, position, Quaternion::Euler({0, yaw, 0}));
    return *o.GetComponent<Police>();
  }

  // What the hub does for every officer when play begins, through the face it knows officers by.
  void Play(Police& officer) {
    OfficerDuty& duty = officer;
    duty.BeginPatrol(ObjectRef(&prisoner_->Object()));
  }

  void Run(double seconds) {
    int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) engine_->Frame(kFrame);
  }

  // Runs until `done` holds or `seconds` pass; true when it held.
  template <class F>
  bool RunUntil(double seconds, F done) {
    int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      engine_->Frame(kFrame);
      if (done()) return true;
    }
    return false;
  }

  static float Flat(Vector3 a, Vector3 b) { return Distance(Vector3{a.x, 0, a.z}, Vector3{b.x, 0, b.z}); }
  static bool Active(const ObjectRef& o) { return o && o->ActiveInHierarchy(); }
  static bool AllEnabled(const std::vector<Ref<Collider>>& colliders, bool on) {
    for (const auto& c : colliders)
      if (!c || c->Enabled() != on) return false;
    return !colliders.empty();
  }

  std::optional<Engine> engine_;
  LossCounter* losses_ = nullptr;
  Character* prisoner_ = nullptr;
};

}  // namespace testing
}  // namespace shackle
