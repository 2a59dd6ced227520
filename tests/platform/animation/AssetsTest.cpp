// The shipped animation data: every controller loads and has the parameters the game sets, every
// state has a pose, every pose the characters need exists, and the character templates are rigs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "AnimationTestUtil.h"

namespace shackle {
namespace {

namespace fs = std::filesystem;

// Looks only at the folder itself, not at subfolders, and leaves out "poses", which holds the pose
// library and is no controller.
std::vector<fs::path> ControllerFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(testing::AnimationFolder()))
    if (entry.path().extension() == ".json" && entry.path().stem() != "poses") files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the order of checks and messages the same on
  // every machine.
  std::sort(files.begin(), files.end());
  return files;
}

// Uses EXPECT because the fatal ASSERT form cannot be used in a function that returns a value.
// After a failed load the library is still returned, and the missing poses then show up as further
// failures.
PoseLibrary ShippedPoses() {
  PoseLibrary poses;
  std::string error;
  EXPECT_TRUE(poses.Load(testing::AnimationFolder() + "/poses.json", error)) << error;
  return poses;
}

TEST(ShippedAnimation, EveryControllerLoadsAndEveryStateHasItsPose) {
  PoseLibrary poses = ShippedPoses();
  std::vector<fs::path> files = ControllerFiles();
  // Keeps the test from passing on a nearly empty folder, where the loop below would have little
  // or nothing to check.
  EXPECT_GE(files.size(), 6u);
  for (const fs::path& file : files) {
    ControllerDefinition d;
    std::string error;
    // Fatal, because everything after it reads the definition that this call fills.
    ASSERT_TRUE(LoadControllerDefinition(file.string(), d, error)) << error;
    // The definition's name has to equal the file name without its extension.
    EXPECT_EQ(d.name, file.stem().string());
    for (const AnimatorState& s : d.states)
      EXPECT_NE(poses.Find(s.pose), nullptr) << d.name << " state \"" << s.name << "\" has no pose \"" << s.pose << "\"";
    // A parameter no transition reads is one the game would set for nothing.
    std::set<int> usedBools, usedTriggers;
    // Transitions refer to parameters by index into d.bools and d.triggers. Collecting the indexes
    // in sets lets the two loops below find each declared parameter that no transition mentions.
    for (const AnimatorTransition& t : d.transitions) {
      for (const auto& [index, value] : t.bools) usedBools.insert(index);
      usedTriggers.insert(t.triggers.begin(), t.triggers.end());
    }
    // Index i counts as used if some transition tests it for either value, true or false.
    for (size_t i = 0; i < d.bools.size(); ++i)
      EXPECT_TRUE(usedBools.count(int(i))) << d.name << ": bool \"" << d.bools[i] << "\" drives nothing";
    for (size_t i = 0; i < d.triggers.size(); ++i)
      EXPECT_TRUE(usedTriggers.count(int(i))) << d.name << ": trigger \"" << d.triggers[i] << "\" drives nothing";
  }
}

TEST(ShippedAnimation, ControllersHaveTheParametersTheGameSets) {
  // An empty list means that kind is not checked for the controller. It does not claim that the
  // controller has none.
  struct Case {
    const char* controller;
    std::vector<std::string> bools, triggers, states;
  };
  // The names must match the data letter for letter, including case and spaces: "Getting Up" for
  // the officer but "Ghost Getting UP" for the ghost.
  const Case cases[] = {
      {"prisoner",
       {"IsRunning", "Idle Cyclops", "Sitting", "Wasted", "Wasted With Trawl"},
       {"Throw"},
       {}},
      {"officer",
       {"Walking", "IsRunning", "Walking With RPG", "Running With RPG", "Running ARC", "Sitting"},
       {"Matraque", "Victory", "Confused", "RagDoll", "Getting Up", "Hit Swat 1", "Hit Swat 2", "Dive", "Big Jump",
        "RPG Shot", "Summons", "Smoking"},
       {}},
      {"ghost", {"Ghost Walking", "Walking", "IsRunning"}, {"Ghost Getting UP", "Matraque", "Confused"}, {}},
      {"door", {}, {}, {"Open"}},
      {"stairs", {}, {}, {"Fold"}},
      {"station_icon", {}, {}, {"Spin"}},
      {"button", {}, {"Button Invalid"}, {"Button Invalid"}},
  };
  for (const Case& c : cases) {
    ControllerDefinition d;
    std::string error;
    ASSERT_TRUE(LoadControllerDefinition(testing::AnimationFolder() + "/" + c.controller + ".json", d, error)) << error;
    // The Find functions return an index, where 0 is a valid hit, so the check is for 0 or more
    // and not for a nonzero result.
    for (const std::string& b : c.bools) EXPECT_GE(d.FindBool(b), 0) << c.controller << " lacks bool \"" << b << "\"";
    for (const std::string& t : c.triggers)
      EXPECT_GE(d.FindTrigger(t), 0) << c.controller << " lacks trigger \"" << t << "\"";
    for (const std::string& s : c.states) EXPECT_GE(d.FindState(s), 0) << c.controller << " lacks state \"" << s << "\"";
  }
}

TEST(ShippedAnimation, EveryCharacterPoseExists) {
  PoseLibrary poses = ShippedPoses();
  const char* needed[] = {"Idle", "Walk", "Run", "Sitting", "Wasted", "Wasted With Trawl", "Matraque", "Victory",
                          "Confused", "RagDoll", "Getting Up", "Hit Swat 1", "Hit Swat 2", "Dive", "Big Jump",
                          "Walk RPG", "Run RPG", "RPG Shot", "Summons", "Smoking", "Ghost Rise", "Ghost Float",
                          "Ghost Walk", "Throw", "Idle Cyclops", "Run ARC", "DoorOpen", "StairsFold", "IconSpin"};
  for (const char* name : needed) {
    const Pose* pose = poses.Find(name);
    // Fatal, because the next check reads through the pointer. The first missing pose therefore
    // ends the test and later names are not looked at.
    ASSERT_NE(pose, nullptr) << "no pose \"" << name << "\"";
    EXPECT_FALSE(pose->tracks.empty()) << "pose \"" << name << "\" moves nothing";
  }
}

// Rises when its lying state ends, as the game's officer does.
class RisingOfficer : public Component {
 public:
  // Counts ends of the lying state, so the test can tell one rise from a repeated one.
  int risen = 0;
  // Called by name at the end of the lying state, so the name has to match the one in the shipped
  // officer data.
  void GettingUp() {
    ++risen;
    // Only sets the trigger. The shipped controller decides which state follows, which is what the
    // test checks.
    Object().GetComponent<Animator>()->SetTrigger("Getting Up");
  }
  static void Describe(ClassBuilder<RisingOfficer>& c) { SHACKLE_OPERATION(c, GettingUp); }
};
SHACKLE_COMPONENT(RisingOfficer)

// Shipped one-shot states end, and those that call operations call the ones the game has.
TEST(ShippedAnimation, TheOfficersLyingStateRaisesThemAtItsEnd) {
  Engine engine;
  engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
  SceneObject& police = engine.CreateObject("Police");
  Animator& am = police.AddComponent<Animator>();
  am.Controller = "officer";
  RisingOfficer& officer = police.AddComponent<RisingOfficer>();
  am.SetTrigger("RagDoll");
  testing::RunSeconds(engine, 0.1);
  // The shipped lying state is called "RagDoll". It must be current here, because the next line
  // uses the current index to fetch its data.
  ASSERT_EQ(am.CurrentState(), "RagDoll");
  // The length comes from the loaded definition, so the test keeps working when the animation is
  // retimed.
  const AnimatorState& lying = am.Definition()->states[size_t(am.StateIndex())];
  EXPECT_FALSE(lying.loop);
  // Together with the 0.1 seconds already run, this stops 0.1 before the end. A length of 2.0
  // would give 0.1 + 1.8 = 1.9.
  testing::RunSeconds(engine, lying.length - 0.2);
  EXPECT_EQ(officer.risen, 0);
  // Crosses the end by about 0.2 seconds, which leaves time both for the call and for the
  // transition that its trigger starts.
  testing::RunSeconds(engine, 0.3);
  EXPECT_EQ(officer.risen, 1);
  EXPECT_EQ(am.CurrentState(), "Getting Up");
  // Allows time for the rise to finish and return to "Idle". The count staying at 1 shows that the
  // lying state was not passed a second time.
  testing::RunSeconds(engine, 3.0);
  EXPECT_EQ(am.CurrentState(), "Idle");
  EXPECT_EQ(officer.risen, 1);
}

// The character templates are trees of the named parts, each drawn by a primitive, with an Animator
// whose controller exists. Read as data: the renderer's component is not needed to check the shape.
TEST(ShippedAnimation, CharacterTemplatesAreRigsOfNamedParts) {
  std::string folder = std::string(SHACKLE_SOURCE_DIR) + "/assets/templates/characters";
  // The mesh names a template may use. A part with any other mesh name fails the check in the walk
  // below.
  const char* primitives[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Cone"};
  for (const char* name : {"prisoner", "officer"}) {
    DataNode file;
    std::string error;
    ASSERT_TRUE(ReadDataFile(folder + "/" + name + ".json", file, error)) << error;
    const DataNode* objects = file.Member("objects");
    // A template file must hold exactly one root object, which is the character itself.
    ASSERT_TRUE(objects && objects->IsArray() && objects->items.size() == 1u) << name;
    std::set<std::string> parts;
    std::string controller;
    bool hasPose = false;
    // A std::function gives the lambda a name it can call for its children. A failed ASSERT inside
    // it returns only from the current call, so that object's subtree is cut short while its
    // siblings are still visited.
    std::function<void(const DataNode&, bool)> walk = [&](const DataNode& o, bool isRoot) {
      const DataNode* n = o.Member("name");
      ASSERT_TRUE(n && n->IsString());
      // The root's name is left out, so a root that happened to be called "Body" could not stand
      // in for a missing part.
      if (!isRoot) parts.insert(n->text);
      if (const DataNode* comps = o.Member("components"))
        for (const DataNode& c : comps->items) {
          std::string type = c.Member("type")->text;
          // Kept for the load check after the walk. If several objects had an Animator, the last
          // one visited would count.
          if (type == "Animator") controller = c.Member("Controller")->text;
          if (type == "CharacterPose") hasPose = true;
          if (type == "MeshRenderer") {
            const DataNode* mesh = c.Member("Mesh");
            ASSERT_TRUE(mesh && mesh->IsString()) << n->text;
            EXPECT_TRUE(std::find_if(std::begin(primitives), std::end(primitives), [&](const char* p) {
                          return mesh->text == p;
                        }) != std::end(primitives))
                << n->text << ": " << mesh->text;
          }
        }
      // Parts may sit at any depth, such as a head below a body, because the set of names ignores
      // the nesting.
      if (const DataNode* children = o.Member("children"))
        for (const DataNode& child : children->items) walk(child, false);
    };
    walk(objects->items[0], true);
    for (const char* part : {"Hips", "Body", "Head", "ArmL", "ArmR", "LegL", "LegR"})
      EXPECT_TRUE(parts.count(part)) << name << " lacks " << part;
    EXPECT_TRUE(hasPose) << name;
    ControllerDefinition d;
    // If no Animator was found, controller is still empty and this load has no proper file to
    // open, so the check covers that case as well.
    EXPECT_TRUE(LoadControllerDefinition(testing::AnimationFolder() + "/" + controller + ".json", d, error))
        << name << ": " << error;
  }
}

}  // namespace
}  // namespace shackle

namespace shackle {
namespace {

// Doors, the car's stairs and station icons: their controllers are off until the game switches them
// on, and then their pose plays on the named part.
TEST(ShippedAnimation, PropsStandStillUntilSwitchedOn) {
  struct Case {
    const char* controller;
    const char* part;  // "." is the animated object itself
    float seconds;
  };
  const Case cases[] = {{"door", "Hinge", 1.2f}, {"stairs", "Steps", 1.5f}, {"station_icon", ".", 0.5f}};
  for (const Case& c : cases) {
    // A new engine for each case, so no object or clock carries over from the prop before.
    Engine engine;
    engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
    SceneObject& prop = engine.CreateObject("Prop");
    // The pose finds its target by name, so the child is named after the part it should move. For
    // the station icon the animated object is its own target.
    SceneObject& part = std::string(c.part) == "." ? prop : engine.CreateObject(c.part, &prop);
    // A rest rotation other than zero makes a reset visible: a prop put back to no rotation while
    // off would be 30 degrees from where it was placed.
    part.SetLocalEulerAngles({0, 30, 0});
    Animator& am = prop.AddComponent<Animator>();
    am.Controller = c.controller;
    // Switched off before the first frame, so the state has had no time to advance.
    am.SetEnabled(false);
    prop.AddComponent<CharacterPose>();
    // Read before any frame runs. Both comparisons below are made against this placement.
    Quaternion rest = part.LocalRotation();
    testing::RunSeconds(engine, 1.0);
    EXPECT_TRUE(Near(part.LocalRotation(), rest, 0.01f)) << c.controller << " moved while off";
    am.SetEnabled(true);
    testing::RunSeconds(engine, c.seconds);
    // The prop has to be turned more than 60 degrees away at this moment, so retiming or reshaping
    // a pose may call for other seconds in the table.
    EXPECT_GT(Angle(part.LocalRotation(), rest), 60.0f) << c.controller << " did not play once on";
  }
}

TEST(ShippedAnimation, AGhostRisesThenFloatsOrDrifts) {
  Engine engine;
  engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
  Animator& am = engine.CreateObject("Ghost").AddComponent<Animator>();
  am.Controller = "ghost";
  am.SetTrigger("Ghost Getting UP");
  engine.Frame(testing::kFrame);
  EXPECT_EQ(am.CurrentState(), "Ghost Rise");
  // Set while the rise is still playing. The ghost has to finish rising first, and the bool then
  // leads it to "Ghost Walk".
  am.SetBool("Ghost Walking", true);
  testing::RunSeconds(engine, 1.6);
  EXPECT_EQ(am.CurrentState(), "Ghost Walk");
  am.SetBool("Ghost Walking", false);
  engine.Frame(testing::kFrame);
  EXPECT_EQ(am.CurrentState(), "Ghost Float");
}

// The character templates are read by the real loader with the real render components.
TEST(ShippedAnimation, CharacterTemplatesLoadAndRun) {
  // Checks that the render component is registered before any template that uses it is read, so a
  // build without it fails here with a plain cause.
  ASSERT_NE(ComponentRegistry::Instance().Find("MeshRenderer"), nullptr);
  Engine engine;
  engine.Service<AnimationService>().SetFolder(testing::AnimationFolder());
  std::string error;
  UseAssets(engine, std::string(SHACKLE_SOURCE_DIR) + "/assets", error);  // the scene index does not matter here
  for (const char* name : {"characters/prisoner", "characters/officer"}) {
    SceneObject* proto = engine.FindTemplate(name, error);
    ASSERT_NE(proto, nullptr) << error;
    SceneObject& character = engine.Instantiate(*proto);
    Animator* am = character.GetComponent<Animator>();
    ASSERT_NE(am, nullptr) << name;
    CharacterPose* pose = character.GetComponent<CharacterPose>();
    ASSERT_NE(pose, nullptr) << name;
    // The parts are counted after one frame has run, not straight after the template is copied.
    engine.Frame(testing::kFrame);
    // Seven is the number of named parts that the rig test requires, from "Hips" to "LegR".
    // Further parts are allowed.
    EXPECT_GE(pose->BoundParts(), 7) << name;
    EXPECT_EQ(am->Error(), "") << name;
    am->SetBool("IsRunning", true);
    testing::RunSeconds(engine, 0.5);
    EXPECT_EQ(am->CurrentState(), "Run") << name;
    SceneObject* legL = pose->Part("LegL");
    SceneObject* legR = pose->Part("LegR");
    ASSERT_TRUE(legL && legR) << name;
    // Both legs are read at the same moment of the run. The sign tells forward from backward, so a
    // negative product means that they swing opposite ways.
    float left = testing::SwingForward(*legL), right = testing::SwingForward(*legR);
    // Needs a clear swing of the left leg, so a character standing with tiny offsets does not
    // pass. A retimed run could have its legs crossing at this moment.
    EXPECT_GT(std::fabs(left), 5.0f) << name;
    EXPECT_LT(left * right, 0.0f) << name;
  }
}

}  // namespace
}  // namespace shackle
