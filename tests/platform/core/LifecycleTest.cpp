// The order of lifecycle calls, activation, destruction and weak references.
#include <gtest/gtest.h>

#include "Recorder.h"

namespace shackle {
namespace {

using testing::CallLog;
using testing::Only;
using testing::Recorder;
using Log = std::vector<std::string>;

// Shorter than the 0.02 s physics step, so such a frame may run no step; the tests that use it do
// not expect Step entries.
constexpr float kFrame = 1.0f / 60.0f;

class LifecycleTest : public ::testing::Test {
 protected:
  // Each test gets its own engine, but the call log is shared by them all, so entries from an
  // earlier test would otherwise break the exact comparisons.
  void SetUp() override { CallLog().clear(); }
  Recorder& Make(const std::string& label, SceneObject* parent = nullptr) {
    SceneObject& o = engine.CreateObject(label, parent);
    Recorder& r = o.AddComponent<Recorder>();
    r.Label = label;
    return r;
  }
  Engine engine;
};

TEST_F(LifecycleTest, OneFrameRunsHooksInTheDocumentedOrder) {
  Make("a");
  // OnCreate ran before Label was set, so it logged under the default label.
  EXPECT_EQ(CallLog(), (Log{"r:Create", "r:Shown"}));
  CallLog().clear();
  // 0.02 s: exactly one physics step.
  engine.Frame(Clock::kPhysicsStep);
  EXPECT_EQ(CallLog(), (Log{"a:Start", "a:Step", "a:Frame", "a:Late"}));
  CallLog().clear();
  // A second identical frame shows that Start is not repeated.
  engine.Frame(Clock::kPhysicsStep);
  EXPECT_EQ(CallLog(), (Log{"a:Step", "a:Frame", "a:Late"}));
}

class Spawner : public Component {
 public:
  void OnFrame() override {
    // Without this flag every frame would add another child, and the second frame's log would no
    // longer depend on one recorder alone.
    if (spawned) return;
    spawned = true;
    GetEngine().CreateObject("child").AddComponent<Recorder>().Label = "spawned";
  }
  bool spawned = false;
};

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameStartsOnTheNextOne) {
  engine.CreateObject("spawner").AddComponent<Spawner>();
  engine.Frame(kFrame);
  EXPECT_TRUE(Only("Frame").empty());
  EXPECT_TRUE(Only("Start").empty());
  engine.Frame(kFrame);
  EXPECT_EQ(Only("Start"), (Log{"spawned:Start"}));
  EXPECT_EQ(Only("Frame"), (Log{"spawned:Frame"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstShown) {
  SceneObject& panel = engine.CreateObject("panel");
  panel.SetActive(false);
  // On an inactive object AddComponent calls no hooks, so the label is in place before OnCreate
  // and the entries read "panel:" instead of the default "r:".
  panel.AddComponent<Recorder>().Label = "panel";
  engine.Frame(kFrame);
  EXPECT_TRUE(CallLog().empty());
  panel.SetActive(true);
  EXPECT_EQ(CallLog(), (Log{"panel:Create", "panel:Shown"}));
  CallLog().clear();
  // Create belongs to the first showing only; hiding and showing again logs just Hidden and Shown.
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(CallLog(), (Log{"panel:Hidden", "panel:Shown"}));
}

TEST_F(LifecycleTest, HidingAParentHidesChildrenAndStopsTheirFrames) {
  Recorder& parent = Make("p");
  Make("c", &parent.Object());
  engine.Frame(kFrame);
  CallLog().clear();
  parent.Object().SetActive(false);
  // The child's own active flag is never touched. It is hidden through its parent, and the
  // parent's hook comes first.
  EXPECT_EQ(CallLog(), (Log{"p:Hidden", "c:Hidden"}));
  CallLog().clear();
  engine.Frame(kFrame);
  EXPECT_TRUE(CallLog().empty());
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrames) {
  Recorder& r = Make("a");
  engine.Frame(kFrame);
  r.SetEnabled(false);
  // Cleared after disabling, so whatever that call itself logs is not part of this check. For the
  // same reason only Frame entries are compared once the component is enabled again.
  CallLog().clear();
  engine.Frame(kFrame);
  EXPECT_TRUE(CallLog().empty());
  r.SetEnabled(true);
  engine.Frame(kFrame);
  EXPECT_EQ(Only("Frame"), (Log{"a:Frame"}));
}

TEST_F(LifecycleTest, DestructionHappensAtTheEndOfTheFrameAndWeakReferencesGoAbsent) {
  Recorder& r = Make("a");
  Recorder& child = Make("child", &r.Object());
  ObjectRef ref(&r.Object());
  // One reference is to the object being destroyed, the other to a component on its child, so both
  // kinds are checked and destruction has to reach down the hierarchy.
  Ref<Recorder> childRef(&child);
  engine.Frame(kFrame);
  CallLog().clear();

  engine.Destroy(&r.Object());
  // Still reachable until the frame ends, but it gets no more calls.
  EXPECT_TRUE(ref);
  // A marked object still resolves, so code holding a reference must ask IsDestroying to tell it
  // from a living one.
  EXPECT_TRUE(ref->IsDestroying());
  engine.Frame(kFrame);
  // The parent finishes both its hooks before the child begins, and no Step, Frame or Late entry
  // appears for either.
  EXPECT_EQ(CallLog(), (Log{"a:Hidden", "a:Destroy", "child:Hidden", "child:Destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ref.Get(), nullptr);

  // A new object reusing the slot is not reached through the old reference.
  SceneObject& reused = engine.CreateObject("reused");
  // The dead reference keeps its old id. Equal indexes prove that the slot was reused, so it must
  // be the generation that keeps the reference absent.
  EXPECT_EQ(reused.Id().index, ref.Id().index);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsForGameTime) {
  Recorder& r = Make("a");
  ObjectRef ref(&r.Object());
  engine.Destroy(&r.Object(), 0.5);
  // 29 frames make about 0.483 s, short of the 0.5 s delay; the thirtieth reaches it.
  for (int i = 0; i < 29; ++i) engine.Frame(kFrame);
  EXPECT_TRUE(ref);
  engine.Frame(kFrame);
  EXPECT_FALSE(ref);
}

class DestroysOther : public Component {
 public:
  ObjectRef Victim;
  // Runs while the sweep is already under way, so the sweep has to take in objects that are marked
  // during its own work.
  void OnDestroy() override { GetEngine().Destroy(Victim.Get()); }
};

TEST_F(LifecycleTest, DestroyingFromOnDestroyIsCarriedOutInTheSameSweep) {
  // The victim is created before the killer, so a single pass in creation order would already have
  // gone by it when the killer's OnDestroy marks it.
  Recorder& victim = Make("victim");
  SceneObject& killer = engine.CreateObject("killer");
  killer.AddComponent<DestroysOther>().Victim = &victim.Object();
  ObjectRef victimRef(&victim.Object());
  engine.Destroy(&killer);
  engine.Frame(kFrame);
  EXPECT_FALSE(victimRef);
}

TEST_F(LifecycleTest, RemovedComponentStopsAndOthersStay) {
  Recorder& a = Make("a");
  Recorder& b = a.Object().AddComponent<Recorder>();
  b.Label = "b";
  Ref<Recorder> bRef(&b);
  engine.Frame(kFrame);
  a.Object().RemoveComponent(b);
  // Removing a component takes effect at once, unlike destroying an object, which waits for the
  // end of the frame. The plain reference b must not be used from here on.
  EXPECT_FALSE(bRef);
  CallLog().clear();
  engine.Frame(kFrame);
  EXPECT_EQ(Only("Frame"), (Log{"a:Frame"}));
  EXPECT_EQ(a.Object().GetComponents<Recorder>().size(), 1u);
}

TEST_F(LifecycleTest, FindingSkipsInactiveAndDestroyedObjects) {
  SceneObject& a = engine.CreateObject("guard");
  a.SetTag("Police");
  SceneObject& b = engine.CreateObject("guard 2");
  b.SetTag("Police");
  SceneObject& hidden = engine.CreateObject("hidden guard");
  hidden.SetTag("Police");
  hidden.SetActive(false);
  SceneObject& points = engine.CreateObject("All Point Patrol");
  engine.CreateObject("P1", &points);

  EXPECT_EQ(engine.FindWithTag("Police"), &a);
  // Three objects carry the tag, but the inactive one is left out.
  EXPECT_EQ(engine.FindAllWithTag("Police").size(), 2u);
  EXPECT_EQ(engine.FindWithTag("police"), nullptr) << "tags are case-sensitive";
  EXPECT_EQ(engine.Find("hidden guard"), nullptr);
  // A slash in the name steps down from a parent to its child.
  EXPECT_EQ(engine.Find("All Point Patrol/P1"), points.Child(0));
  EXPECT_EQ(hidden.GetEngine().Find("All Point Patrol"), &points);

  // No frame runs before the next lookup: the mark alone takes the first guard out, and the answer
  // moves on to the second.
  engine.Destroy(&a);
  EXPECT_EQ(engine.FindWithTag("Police"), &b);
}

}  // namespace
}  // namespace shackle
