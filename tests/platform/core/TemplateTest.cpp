// Copies from templates: references inside the copy point into the copy, the others stay.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace shackle {
namespace {

// Builds template trees in code, copies them with Instantiate and checks where the references in
// the copy lead. This component holds the kinds of field that matter: references to its own
// object, to a child, to a component of a child and to an outsider, a list that mixes them, and a
// plain number. Its fields are listed in Describe, and the tests fill them on the original before
// copying, then compare the copy's values with the copy's own children.
class Wiring : public Component {
 public:
  ObjectRef Self;
  ObjectRef Baton;
  ObjectRef Outside;
  Ref<testing::Recorder> BatonRecorder;
  std::vector<ObjectRef> AllParts;
  int Speed = 3;
  static void Describe(ClassBuilder<Wiring>& c) {
    SHACKLE_FIELD(c, Self);
    SHACKLE_FIELD(c, Baton);
    SHACKLE_FIELD(c, Outside);
    SHACKLE_FIELD(c, BatonRecorder);
    SHACKLE_FIELD(c, AllParts);
    SHACKLE_FIELD(c, Speed);
  }
};

TEST(TemplateTest, CopyRemapsReferencesIntoTheCopy) {
  // The log is shared by the whole process, and the whole of it is compared further down.
  testing::CallLog().clear();
  Engine engine;
  SceneObject& outside = engine.CreateObject("Point Vehicle Escape");

  SceneObject& root = engine.CreatePrototype("Police");
  root.SetTag("Police");
  SceneObject& baton = engine.CreatePrototype("Baton", &root);
  baton.SetLocalPosition({0.5f, 1, 0});
  SceneObject& cone = engine.CreatePrototype("Cone", &root);
  auto& recorder = baton.AddComponent<testing::Recorder>();
  recorder.Label = "baton";
  Wiring& w = root.AddComponent<Wiring>();
  w.Self = &root;
  w.Baton = &baton;
  w.Outside = &outside;
  w.BatonRecorder = &recorder;
  // Inner and outer objects are mixed so that each element has to be remapped or left alone on its
  // own.
  w.AllParts = {&baton, &cone, &outside};
  w.Speed = 7;
  engine.AddTemplate("police", root);
  EXPECT_TRUE(testing::CallLog().empty()) << "templates get no lifecycle calls";
  EXPECT_EQ(engine.FindWithTag("Police"), nullptr) << "templates are not part of the scene";

  SceneObject* copyPtr = engine.Instantiate(TemplateRef{&root, "police"}, {10, 0, 5}, Quaternion::Euler(0, 90, 0));
  ASSERT_NE(copyPtr, nullptr);
  SceneObject& copy = *copyPtr;
  Wiring* cw = copy.GetComponent<Wiring>();
  ASSERT_NE(cw, nullptr);
  SceneObject* copyBaton = copy.FindChild("Baton");
  ASSERT_NE(copyBaton, nullptr);
  EXPECT_NE(copyBaton, &baton);

  EXPECT_EQ(cw->Self.Get(), &copy);
  EXPECT_EQ(cw->Baton.Get(), copyBaton);
  EXPECT_EQ(cw->Outside.Get(), &outside);
  EXPECT_EQ(cw->BatonRecorder.Get(), copyBaton->GetComponent<testing::Recorder>());
  ASSERT_EQ(cw->AllParts.size(), 3u);
  EXPECT_EQ(cw->AllParts[0].Get(), copyBaton);
  EXPECT_EQ(cw->AllParts[1].Get(), copy.FindChild("Cone"));
  EXPECT_EQ(cw->AllParts[2].Get(), &outside);
  EXPECT_EQ(cw->Speed, 7);
  EXPECT_EQ(copyBaton->GetComponent<testing::Recorder>()->Label, "baton");

  // The copy stands where it was placed, its children with it.
  EXPECT_TRUE(Near(copy.Position(), {10, 0, 5}));
  // Turned a quarter to the right, the baton's local +x points along world -z.
  EXPECT_TRUE(Near(copyBaton->Position(), {10, 1, 4.5f}, 1e-4f));
  EXPECT_EQ(engine.FindWithTag("Police"), &copy);
  // The label is "baton" and not the default "r", so the fields were copied before OnCreate ran.
  // There is no Start because no frame has run yet.
  EXPECT_EQ(testing::CallLog(), (std::vector<std::string>{"baton:Create", "baton:Shown"}));

  // The template itself is untouched and can be copied again.
  EXPECT_EQ(w.Baton.Get(), &baton);
  // The second copy must point to its own baton, not to that of the first.
  SceneObject& second = engine.Instantiate(root);
  EXPECT_EQ(second.GetComponent<Wiring>()->Baton.Get(), second.FindChild("Baton"));
  EXPECT_EQ(engine.FindAllWithTag("Police").size(), 2u);
}

TEST(TemplateTest, CopyOfALiveObjectIsIndependent) {
  Engine engine;
  SceneObject& live = engine.CreateObject("Coin");
  SceneObject& child = engine.CreateObject("Sparkle", &live);
  Wiring& w = live.AddComponent<Wiring>();
  w.Baton = &child;
  SceneObject& copy = engine.Instantiate(live);
  // Read before the original goes: its component is freed with it.
  const auto originalBaton = w.Baton.Id();
  engine.Destroy(&live);
  // A frame is run so that the original is gone before the copy is looked at.
  engine.Frame(1.0f / 60);
  Wiring* cw = copy.GetComponent<Wiring>();
  ASSERT_NE(cw, nullptr);
  EXPECT_EQ(cw->Baton.Get(), copy.FindChild("Sparkle"));
  // Ids are compared because the original child no longer exists at this point.
  EXPECT_FALSE(originalBaton == cw->Baton.Id());
}

}  // namespace
}  // namespace shackle
