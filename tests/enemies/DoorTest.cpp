// Automatic doors: prisoners open them at once, officers only once they come within 3 units.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "enemies/Door.h"
#include "platform/animation/Animation.h"

namespace shackle::propstest {
namespace {

class DoorScene : public PropsScene {
 protected:
  void SetUp() override {
    PropsScene::SetUp();
    door = &MakeDoor(0);
  }

  // A door at (x, 1, 0) facing z, with its blocking collider and a trigger reaching 5 units each way.
  Door& MakeDoor(float x) {
    SceneObject& object = Cube("Door", {x, 1, 0}, nullptr, "Door");
    object.AddComponent<BoxCollider>().Size = {2, 2, 0.2f};  // blocks the way
    auto& sensor = object.AddComponent<BoxCollider>();
    sensor.IsTrigger = true;
    sensor.Size = {10, 2, 10};
    object.AddComponent<Animator>().SetEnabled(false);  // the opening plays once switched on
    return object.AddComponent<Door>();
  }

  // Someone walking: a kinematic body moved by hand.
  SceneObject& Walker(const std::string& tag, Vector3 position) {
    SceneObject& walker = Cube(tag, position, nullptr, tag);
    walker.AddComponent<Body>().Kinematic = true;
    walker.AddComponent<BoxCollider>().Size = {0.5f, 1.8f, 0.5f};
    return walker;
  }

  static int BlockingColliders(const Door* door) {
    int n = 0;
    for (BoxCollider* box : door->Object().GetComponents<BoxCollider>())
      if (!box->IsTrigger) ++n;
    return n;
  }

  Door* door = nullptr;
};

TEST_F(DoorScene, APrisonerOrThePlayerOpensTheDoorAtTheTrigger) {
  float x = 30;
  for (const char* tag : {"Prisonnier", "Character"}) {
    SCOPED_TRACE(tag);
    Door* door = &MakeDoor(x);
    SceneObject& walker = Walker(tag, {x, 1, 10});
    RunFor(0.2);
    EXPECT_FALSE(door->Open);
    walker.SetPosition({x, 1, 4.5f});  // inside the trigger, 4.5 units away
    RunFor(0.1);
    EXPECT_TRUE(door->Open);
    EXPECT_TRUE(door->Object().GetComponent<Animator>()->Enabled());
    EXPECT_EQ(BlockingColliders(door), 0);
    EXPECT_EQ(door->Object().GetComponents<BoxCollider>().size(), 1u);  // the trigger stays
    x += 30;
  }
}

TEST_F(DoorScene, AnOfficerAtTheTriggerOpensItOnlyWithinThreeUnits) {
  SceneObject& officer = Walker("Police", {0, 1, 10});
  RunFor(0.2);
  officer.SetPosition({0, 1, 4.5f});
  RunFor(0.2);
  EXPECT_EQ(door->Police.Get(), &officer);
  EXPECT_FALSE(door->Open);
  EXPECT_EQ(BlockingColliders(door), 1);
  officer.SetPosition({0, 1, 3.1f});
  RunFor(0.1);
  EXPECT_FALSE(door->Open);
  officer.SetPosition({0, 1, 2.9f});
  RunFor(0.05);
  EXPECT_TRUE(door->Open);
}

TEST_F(DoorScene, APrisonerAfterAnOfficerStillOpensItAtOnce) {
  SceneObject& officer = Walker("Police", {0, 1, 4.5f});
  RunFor(0.2);
  EXPECT_FALSE(door->Open);
  EXPECT_EQ(door->Police.Get(), &officer);
  Walker("Prisonnier", {0, 1, -4.5f});
  RunFor(0.1);
  EXPECT_TRUE(door->Open);
}

TEST_F(DoorScene, OthersAtTheTriggerDoNothing) {
  Walker("Untagged", {0, 1, 1.5f});
  RunFor(0.5);
  EXPECT_FALSE(door->Open);
  EXPECT_FALSE(door->Police);
}

}  // namespace
}  // namespace shackle::propstest
