// Physics components read from a scene file through the data loader, and refused with the line when
// their fields are wrong.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/data/Data.h"
#include "platform/physics/PhysicsComponents.h"

namespace shackle {
namespace {

// Feeds JSON text through the data loader and checks the objects that come out. Build parses the
// text into a DataNode and then makes objects from it, with "level.json" as a mere label for error
// messages. The first test brings the loaded roots to life, compares fields, then steps frames
// before looking at the rope, the barrel and a ray hit. The second gives Build faulty constraints
// and reads the error text.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "Size": [100, 1, 100]}]},
  {"name": "Prisoner", "position": [0, 1, 0], "tag": "Character",
   "components": [{"type": "CapsuleCollider", "Radius": 0.3, "Height": 2, "Direction": 1},
                  {"type": "Body", "Kinematic": true, "Constraints": "FreezeRotation"}],
   "children": [{"name": "Connect", "position": [0, 0.5, 0]}]},
  {"name": "Ball", "position": [0, 0.5, -2], "tag": "Bomb",
   "components": [{"type": "SphereCollider", "Radius": 0.5},
                  {"type": "Body", "Mass": 2, "Drag": 0.5,
                   "Constraints": ["FreezePositionY", "FreezeRotationX", "FreezeRotationZ"]}]},
  {"name": "Barrel", "position": [4, 3, 0],
   "components": [{"type": "MeshCollider", "Primitive": "Cylinder"}, {"type": "Body", "Mass": 1}]},
  {"name": "Zone", "position": [8, 0, 0], "layer": 13,
   "components": [{"type": "BoxCollider", "IsTrigger": true, "Center": [0, 1, 0]}]},
  {"name": "Rope", "components": [{"type": "PhysicsRope", "EndA": "Prisoner/Connect", "EndB": "Ball",
                                   "Length": 3, "Segments": 10}]}
]})";

// Stops at the first stage that fails, so the error comes from either the parser or the object
// builder.
bool Build(Engine& engine, const std::string& text, std::vector<SceneObject*>& roots, std::string& error) {
  DataNode file;
  if (!ParseData(text, "level.json", file, error)) return false;
  return BuildObjects(engine, file, "level.json", roots, error);
}

TEST(PhysicsSceneFile, LoadsAndRuns) {
  Engine engine;
  std::vector<SceneObject*> roots;
  std::string error;
  ASSERT_TRUE(Build(engine, kScene, roots, error)) << error;
  for (SceneObject* root : roots) engine.BringToLife(*root);

  SceneObject* ball = engine.Find("Ball");
  ASSERT_NE(ball, nullptr);
  Body* body = ball->GetComponent<Body>();
  EXPECT_EQ(body->Mass, 2.0f);
  EXPECT_EQ(body->Drag, 0.5f);
  // A list of names is joined into one set of flags; the Prisoner's single string goes through the
  // same field.
  EXPECT_EQ(body->Constraints, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
  EXPECT_EQ(engine.Find("Prisoner")->GetComponent<Body>()->Constraints, Freeze::Rotation);
  EXPECT_TRUE(engine.Find("Zone")->GetComponent<BoxCollider>()->IsTrigger);
  auto* rope = engine.Find("Rope")->GetComponent<PhysicsRope>();
  EXPECT_EQ(rope->EndA.Get(), engine.Find("Prisoner/Connect"));
  EXPECT_EQ(rope->Segments, 10);

  // The barrel starts with its centre at y = 3 and must fall 2 units, so it needs these steps
  // before its height is checked.
  for (int i = 0; i < 100; ++i) engine.Frame(kFixedStep);
  EXPECT_TRUE(rope->IsTied());
  // Ten segments have eleven points, both ends counted.
  EXPECT_EQ(rope->Points().size(), 11u);
  // The barrel's hull (height 2) came to rest standing on the ground.
  EXPECT_NEAR(engine.Find("Barrel")->Position().y, 1.0f, 0.05f);
  Physics::RayHit hit;
  // The zone sits at y = 0 with its box centre raised by 1 and half a unit of box above that, so
  // the ray meets its top at 1.5. It is a trigger, which this query must still report.
  ASSERT_TRUE(Physics::Raycast(engine, {8, 5, 0}, {0, -1, 0}, kInfinity, Physics::Layers({13}), hit));
  EXPECT_EQ(hit.object->Name(), "Zone");
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
}

TEST(PhysicsSceneFile, RefusesBadConstraintsWithTheLine) {
  struct Case {
    const char* value;
    const char* mentions;
  };
  const Case cases[] = {{R"(["FreezePositionY", "FreezeWobble"])", "FreezeWobble"},
                        {"64", "out of range"},
                        {"true", "constraints"}};
  for (const Case& c : cases) {
    Engine engine;
    // The line breaks inside the raw string count: Constraints stands on the third line of the
    // text, which is the 3 expected in the error.
    std::string text = std::string(R"({"objects": [
  {"name": "Ball",
   "components": [{"type": "Body", "Constraints": )") + c.value + "}]}]}";
    std::vector<SceneObject*> roots;
    std::string error;
    EXPECT_FALSE(Build(engine, text, roots, error)) << c.value;
    EXPECT_NE(error.find("level.json:3"), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace shackle
