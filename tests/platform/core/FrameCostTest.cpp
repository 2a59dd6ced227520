// What keeps a frame cheap must not change what it does: the engine skips only the hooks a class
// inherits empty, GetComponent's remembered casts answer as dynamic_cast does, FindWithTag's remembered
// answers follow every change, and the frame profile sums every call where it was spent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/core/Core.h"

namespace shackle {
namespace {

using testing::CallLog;

// Hooks met in every way a class can have them: its own, an intermediate class's, a private override,
// none at all.
class OnlyFrame : public Component {
 public:
  void OnFrame() override { CallLog().push_back("OnlyFrame:Frame"); }
};
class FrameBelow : public OnlyFrame {};
class PrivateStep : public Component {
  void OnPhysicsStep() override { CallLog().push_back("PrivateStep:Step"); }
};
class NoHooks : public Component {};

// A face, as the game's faces are: an abstract class beside Component.
class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet() const = 0;
};
class Greeting : public Component, public Greeter {
 public:
  std::string Greet() const override { return "hello"; }
};
class LoudGreeting : public Greeting {};
class Plain final : public Component {};

// Many distinct classes, so the casts' small tables are made to hold more classes than they have slots.
template <int N>
class Filler : public Component {};

struct HookCase {
  const char* name;
  const ComponentClass& cls;
  bool frame, step, late;
};

TEST(FrameCost, ClassesKnowWhichHooksTheyHaveOfTheirOwn) {
  const HookCase cases[] = {
      {"own OnFrame", ClassOf<OnlyFrame>(), true, false, false},
      {"inherited from a class between", ClassOf<FrameBelow>(), true, false, false},
      {"private override", ClassOf<PrivateStep>(), false, true, false},
      {"none", ClassOf<NoHooks>(), false, false, false},
      {"every hook", ClassOf<testing::Recorder>(), true, true, true},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.cls.hasFrame, c.frame);
    EXPECT_EQ(c.cls.hasPhysicsStep, c.step);
    EXPECT_EQ(c.cls.hasLateFrame, c.late);
  }
}

TEST(FrameCost, HooksOfEveryKindOfClassAreStillCalled) {
  CallLog().clear();
  Engine engine;
  SceneObject& object = engine.CreateObject("o");
  object.AddComponent<NoHooks>();
  object.AddComponent<FrameBelow>();
  object.AddComponent<PrivateStep>();
  object.AddComponent<OnlyFrame>();
  engine.Frame(0.02f);  // one physics step
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"PrivateStep:Step", "OnlyFrame:Frame", "OnlyFrame:Frame"}));
}

TEST(FrameCost, GetComponentFindsWhatDynamicCastFinds) {
  Engine engine;
  SceneObject& object = engine.CreateObject("o");
  // Many classes first, asked for a face again and again, so the remembered answers are overwritten.
  object.AddComponent<Filler<1>>();
  object.AddComponent<Filler<2>>();
  object.AddComponent<Filler<3>>();
  object.AddComponent<Filler<4>>();
  object.AddComponent<Filler<5>>();
  object.AddComponent<Filler<6>>();
  object.AddComponent<Plain>();
  auto& loud = object.AddComponent<LoudGreeting>();
  auto& greeting = object.AddComponent<Greeting>();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Greeter* face = object.GetComponent<Greeter>();
    ASSERT_EQ(face, static_cast<Greeter*>(&loud));  // the first in order, through a derived class
    EXPECT_EQ(face->Greet(), "hello");
    EXPECT_EQ(object.GetComponent<Greeting>(), &loud);
    EXPECT_EQ(object.GetComponents<Greeting>(), (std::vector<Greeting*>{&loud, &greeting}));
    EXPECT_EQ(object.GetComponents<Greeter>().size(), 2u);
    EXPECT_EQ(object.GetComponent<Plain>(), object.Components()[6].get());
    EXPECT_EQ(object.GetComponent<Filler<7>>(), nullptr);
    EXPECT_EQ(object.GetComponent<OnlyFrame>(), nullptr);
  }
  // Every live component once asked for by every class it could be.
  EXPECT_EQ(object.GetComponents<Component>().size(), 9u);
}

// FindWithTag remembers its answers; each way the answer can change must be seen at once.
TEST(FrameCost, FindWithTagFollowsEveryChangeOfTheAnswer) {
  Engine engine;
  SceneObject& early = engine.CreateObject("early");
  SceneObject& hub = engine.CreateObject("hub");
  hub.SetTag("MainGame");
  SceneObject& holder = engine.CreateObject("holder");
  SceneObject& nested = engine.CreateObject("nested", &holder);
  nested.SetTag("Nested");
  EXPECT_EQ(engine.FindWithTag("MainGame"), &hub);
  EXPECT_EQ(engine.FindWithTag("Missing"), nullptr);
  EXPECT_EQ(engine.FindWithTag("Nested"), &nested);

  early.SetTag("MainGame");  // an earlier object takes the tag
  EXPECT_EQ(engine.FindWithTag("MainGame"), &early);
  early.SetActive(false);
  EXPECT_EQ(engine.FindWithTag("MainGame"), &hub);
  early.SetActive(true);
  EXPECT_EQ(engine.FindWithTag("MainGame"), &early);
  early.SetTag("Untagged");
  EXPECT_EQ(engine.FindWithTag("MainGame"), &hub);

  holder.SetActive(false);  // hidden through its parent
  EXPECT_EQ(engine.FindWithTag("Nested"), nullptr);
  holder.SetActive(true);
  SceneObject& hidden = engine.CreateObject("hidden");
  hidden.SetActive(false);
  nested.SetParent(&hidden);
  EXPECT_EQ(engine.FindWithTag("Nested"), nullptr);
  nested.SetParent(&holder);
  EXPECT_EQ(engine.FindWithTag("Nested"), &nested);

  SceneObject& late = engine.CreateObject("late");  // a new object is found where none was
  late.SetTag("Missing");
  EXPECT_EQ(engine.FindWithTag("Missing"), &late);
  SceneObject& proto = engine.CreatePrototype("proto");
  proto.SetTag("Loaded");
  EXPECT_EQ(engine.FindWithTag("Loaded"), nullptr);
  engine.BringToLife(proto);
  EXPECT_EQ(engine.FindWithTag("Loaded"), &proto);

  engine.Destroy(&hub);  // marked: no longer found, even before the sweep
  EXPECT_EQ(engine.FindWithTag("MainGame"), nullptr);
  engine.Frame(1.0f / 60);
  EXPECT_EQ(engine.FindWithTag("MainGame"), nullptr);
  // More tags than the remembered answers hold, asked in turn, all still right.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 12; ++i) {
      const std::string tag = "Tag" + std::to_string(i);
      if (round == 0) engine.CreateObject(tag).SetTag(tag);
      ASSERT_NE(engine.FindWithTag(tag), nullptr) << tag;
      EXPECT_EQ(engine.FindWithTag(tag)->Name(), tag);
    }
}

TEST(FrameCost, ProfileSumsCallsByClassServiceAndPass) {
  struct CountingService : EngineService {
    explicit CountingService(Engine&) {}
    int frames = 0;
    void OnFrame() override { ++frames; }
  };
  Engine engine;
  FrameProfile profile;
  engine.SetFrameProfile(&profile);
  engine.Service<CountingService>();
  SceneObject& object = engine.CreateObject("o");
  object.AddComponent<OnlyFrame>();
  object.AddComponent<NoHooks>();
  engine.Frame(0.02f);
  engine.Frame(0.02f);
  engine.SetFrameProfile(nullptr);
  engine.Frame(0.02f);  // detached: not counted

  auto find = [&](const std::string& name) -> const FrameProfile::Entry* {
    for (const auto& entry : profile.Entries())
      if (entry.name.find(name) != std::string::npos) return &entry;
    return nullptr;
  };
  const FrameProfile::Entry* frame = find("OnlyFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_GT(frame->seconds[int(FramePass::Frame)], 0.0);
  EXPECT_EQ(frame->seconds[int(FramePass::PhysicsStep)], 0.0);
  // Started like every component, but never called for a frame.
  const FrameProfile::Entry* none = find("NoHooks");
  EXPECT_TRUE(!none || none->seconds[int(FramePass::Frame)] == 0.0);
  const FrameProfile::Entry* service = find("CountingService");
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->service);
  EXPECT_GT(service->seconds[int(FramePass::Frame)], 0.0);
  EXPECT_NE(find("end of frame"), nullptr);

  profile.Reset();
  for (const auto& entry : profile.Entries()) EXPECT_EQ(entry.Total(), 0.0) << entry.name;
}

}  // namespace
}  // namespace shackle
