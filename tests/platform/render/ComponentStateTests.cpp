// Render components without a GL context: what they hand the server, the service's lists, cameras and
// screen maths, characters' parts, particle effects' lifetimes and recipe look-up.
#include <gtest/gtest.h>

#include <functional>

#include "platform/data/Data.h"
#include "platform/render/RenderComponents.h"

namespace shackle {
namespace {

// Google Test builds a new fixture for each test, so the engine and its render service start empty
// and tests can assert exact counts. service_ is borrowed from engine_ and must not be used after
// it.
class ComponentState : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = &engine_.Service<RenderService>();
    // SHACKLE_SOURCE_DIR must be a string literal, because the compiler joins it to "/assets". The
    // tests that look up the "dust" recipe depend on this folder being set first.
    service_->SetAssetsFolder(SHACKLE_SOURCE_DIR "/assets");
  }
  RenderServer& Server() { return service_->Server(); }
  // The returned reference belongs to the new object, so it must not be used once that object has
  // been destroyed and a frame has run.
  MeshRenderer& AddMesh(const char* name, SceneObject* parent = nullptr) {
    return engine_.CreateObject(name, parent).AddComponent<MeshRenderer>();
  }
  Engine engine_;
  RenderService* service_ = nullptr;
};

TEST_F(ComponentState, HeadlessServiceHasAPortraitTargetAndListsOnlyShownRenderers) {
  EXPECT_EQ(service_->TargetWidth(), RenderService::kHeadlessWidth);
  EXPECT_EQ(service_->TargetHeight(), RenderService::kHeadlessHeight);
  EXPECT_EQ(service_->Device(), nullptr);

  MeshRenderer& a = AddMesh("A");
  MeshRenderer& b = AddMesh("B");
  MeshRenderer& c = AddMesh("C");
  EXPECT_EQ(service_->MeshRendererCount(), 3);
  EXPECT_TRUE(Server().IsVisible(b.Handle()));
  // B leaves from the middle of A, B, C. The listed renderers then go from A and C, to C alone
  // once A is destroyed, to none once C hides; each count below checks one of these steps.
  b.Object().SetActive(false);
  EXPECT_EQ(service_->MeshRendererCount(), 2);
  EXPECT_FALSE(Server().IsVisible(b.Handle()));
  EXPECT_TRUE(Server().IsAlive(b.Handle())) << "hidden, not gone";
  // Removing the first of the list moves the last into its place; the moved one must still come off.
  engine_.Destroy(&a.Object());
  // The count is read only after a frame, so the check does not depend on whether Destroy acts at
  // once or waits for the frame.
  engine_.Frame(1.0f / 60);
  EXPECT_EQ(service_->MeshRendererCount(), 1);
  c.Object().SetActive(false);
  EXPECT_EQ(service_->MeshRendererCount(), 0);
  b.Object().SetActive(true);
  c.Object().SetActive(true);
  EXPECT_EQ(service_->MeshRendererCount(), 2);
  // B and C hold one instance each and A's went with its object. An instance leaked by hiding,
  // showing or destroying would push this above 2.
  EXPECT_EQ(Server().MeshInstanceCount(), 2);
  service_->SetHeadlessSize(300, 200);
  EXPECT_EQ(service_->TargetWidth(), 300);
}

TEST_F(ComponentState, ColourAndMeshReachTheServerAndCopiesGetTheirOwnInstances) {
  SceneObject& proto = engine_.CreatePrototype("Brick");
  auto& protoRenderer = proto.AddComponent<MeshRenderer>();
  // A prototype has no server instance to hold the colour, so the component itself must keep it
  // for Instantiate to pass on to the copies.
  protoRenderer.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
  protoRenderer.Size = {2, 1, 1};
  EXPECT_FALSE(protoRenderer.Handle()) << "a template draws nothing";
  EXPECT_EQ(Server().MeshInstanceCount(), 0);

  SceneObject& one = engine_.Instantiate(proto, {1, 0, 0}, {});
  SceneObject& two = engine_.Instantiate(proto, {2, 0, 0}, {});
  auto* r1 = one.GetComponent<MeshRenderer>();
  auto* r2 = two.GetComponent<MeshRenderer>();
  ASSERT_TRUE(r1 && r2);
  // If copies shared a handle, colouring one would recolour the other.
  EXPECT_NE(r1->Handle(), r2->Handle());
  EXPECT_EQ(Server().GetColor(r1->Handle()), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(r2->Size, (Vector3{2, 1, 1}));
  r1->SetColor(Color::Red());
  EXPECT_EQ(Server().GetColor(r1->Handle()), Color::Red());
  EXPECT_EQ(Server().GetColor(r2->Handle()), (Color{0.2f, 0.4f, 0.6f, 0.5f})) << "colours are per copy";

  // The handle is saved first because SetMesh replaces the server instance, after which Handle()
  // returns the new one. Code that keeps a handle across SetMesh is left with a dead one.
  MeshInstanceId old = r1->Handle();
  r1->SetMesh(PrimitiveMesh::Cone);
  EXPECT_FALSE(Server().IsAlive(old));
  EXPECT_TRUE(Server().IsVisible(r1->Handle()));
  EXPECT_EQ(Server().GetColor(r1->Handle()), Color::Red()) << "a new mesh keeps the colour";
  EXPECT_EQ(r1->Mesh(), PrimitiveMesh::Cone);

  engine_.Destroy(&one);
  engine_.Frame(1.0f / 60);
  EXPECT_TRUE(Server().IsAlive(r2->Handle())) << "the other copy is untouched";
  EXPECT_EQ(Server().MeshInstanceCount(), 1);
}

TEST_F(ComponentState, WorldMatrixAppliesOffsetAndSizeAfterTheObject) {
  SceneObject& o = engine_.CreateObject("Tower");
  o.SetPosition({10, 0, 0});
  o.SetEulerAngles({0, 90, 0});
  auto& r = o.AddComponent<MeshRenderer>();
  r.Offset = {0, 0, 1};
  r.Size = {2, 3, 4};
  // The mesh centre goes to the offset (0, 0, 1), the yaw turns that to (1, 0, 0), and the
  // position makes it (11, 0, 0). Were Size to scale the offset too, the 1 would become 4 and x
  // would be 14.
  Matrix4 m = r.WorldMatrix();
  // The offset turns with the object: +z local is +x world after a 90 degree yaw.
  EXPECT_TRUE(Near(m.MultiplyPoint({0, 0, 0}), {11, 0, 0}, 1e-4f));
  // Half a unit up times the height of 3 gives 1.5, and a yaw leaves y alone.
  EXPECT_TRUE(Near(m.MultiplyPoint({0, 0.5f, 0}), {11, 1.5f, 0}, 1e-4f)) << "size scales the unit mesh";
}

// Compares exactly, with no tolerance: the server should hold the very values the renderer
// computes, and even a tiny change has to count as one.
bool SameMatrix(const Matrix4& a, const Matrix4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

// The frame's push skips renderers whose placement did not change; every kind of change must still
// reach the server by the end of the next frame.
TEST_F(ComponentState, ServerMatrixFollowsEveryKindOfChangeAfterAFrame) {
  SceneObject& root = engine_.CreateObject("Prison");
  SceneObject& wall = engine_.CreateObject("Wall", &root);
  // Brick sits two levels down, under Wall and Prison, so a change to either ancestor moves it
  // without touching its own local placement. Still has no parent and acts as the control.
  MeshRenderer& brick = AddMesh("Brick", &wall);
  MeshRenderer& still = AddMesh("Still");
  SceneObject& other = engine_.CreateObject("Other");
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The rows build on each other, so their order matters. The grandparent must turn before Brick
  // leaves its tree, and "that parent moves" works only after the row that puts Brick under Other.
  // The lambdas capture locals by reference and must not outlive this test.
  const Change changes[] = {
      {"the object moves", [&] { brick.Object().SetLocalPosition({1, 2, 3}); }},
      {"a grandparent turns", [&] { root.SetEulerAngles({0, 45, 0}); }},
      {"the parent is scaled", [&] { wall.SetLocalScale({2, 1, 1}); }},
      {"the offset changes", [&] { brick.Offset = {0, 0.5f, 0}; }},
      {"the size changes", [&] { brick.Size = {1, 3, 1}; }},
      {"moved under another parent", [&] { brick.Object().SetParent(&other, false); }},
      {"that parent moves", [&] { other.SetPosition({-4, 0, 0}); }},
      {"moved while hidden", [&] {
         // The frame runs while Brick is hidden, so the move must not be marked as handled there
         // and then lost. Once shown again, the next frame has to push the new place.
         brick.Object().SetActive(false);
         brick.Object().SetPosition({7, 0, 7});
         engine_.Frame(1.0f / 60);
         brick.Object().SetActive(true);
       }},
  };
  // Pushes the starting matrices, so that the first "before" and stillBefore are real placements
  // to compare with.
  engine_.Frame(1.0f / 60);
  const Matrix4 stillBefore = Server().WorldMatrix(still.Handle());
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const Matrix4 before = Server().WorldMatrix(brick.Handle());
    change.make();
    engine_.Frame(1.0f / 60);
    const Matrix4 pushed = Server().WorldMatrix(brick.Handle());
    EXPECT_TRUE(SameMatrix(pushed, brick.WorldMatrix()));
    // Guards the test itself: a row that did not alter the matrix would pass the check above even
    // if nothing had been pushed.
    EXPECT_FALSE(SameMatrix(pushed, before));
  }
  // Still did not move during any row, so its matrix must be bit for bit the same. The move below
  // then shows that a renderer skipped for many frames is still noticed.
  EXPECT_TRUE(SameMatrix(Server().WorldMatrix(still.Handle()), stillBefore));
  still.Object().SetPosition({0, 1, 0});
  engine_.Frame(1.0f / 60);
  EXPECT_TRUE(SameMatrix(Server().WorldMatrix(still.Handle()), still.WorldMatrix()));
}

TEST_F(ComponentState, MainCameraIsTheTaggedOneAndScreenPointsRoundTrip) {
  SceneObject& other = engine_.CreateObject("Minimap");
  other.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine_), other.GetComponent<Camera>()) << "any camera when none is tagged";
  SceneObject& cam = engine_.CreateObject("Main");
  cam.SetTag("MainCamera");
  Camera& main = cam.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(engine_), &main);
  // An inactive camera does not count even when tagged, so the look-up falls back to the untagged
  // one until this object is active again.
  cam.SetActive(false);
  EXPECT_EQ(Camera::Main(engine_), other.GetComponent<Camera>());
  cam.SetActive(true);

  cam.SetPosition({2, 5, -8});
  cam.SetEulerAngles({30, -20, 0});
  main.FieldOfView = 45;
  // The centre of the target is straight ahead.
  Vector3 ahead = cam.Position() + cam.Forward() * 7;
  Vector3 s = main.WorldToScreenPoint(ahead);
  // The expected 270 and 480 are half of a 540 by 960 portrait target. The z of a screen point is
  // the distance along the camera's forward axis, here the 7 units used to build the point.
  EXPECT_NEAR(s.x, 270, 1e-2f);
  EXPECT_NEAR(s.y, 480, 1e-2f);
  EXPECT_NEAR(s.z, 7, 1e-4f);
  const Vector3 points[] = {{0, 0, 0}, {3, -1, 4}, {-6, 2, 10}};
  for (Vector3 p : points) {
    Vector3 screen = main.WorldToScreenPoint(p);
    EXPECT_TRUE(Near(main.ScreenToWorldPoint(screen), p, 1e-3f));
    Ray ray = main.ScreenPointToRay({screen.x, screen.y});
    // Measured from the ray's own origin, so the check holds wherever along the line of sight the
    // ray starts. It needs points in front of the camera; for one behind, the two directions would
    // be opposite.
    Vector3 along = p - ray.origin;
    EXPECT_TRUE(Near(ray.direction, along.Normalized(), 1e-4f)) << "the ray passes through the point";
  }
  // A point higher in the world is higher on screen (origin bottom-left), one to the right is right.
  Vector3 up = main.WorldToScreenPoint(ahead + cam.Up());
  Vector3 right = main.WorldToScreenPoint(ahead + cam.Right());
  EXPECT_GT(up.y, s.y);
  EXPECT_GT(right.x, s.x);
  EXPECT_LT(main.WorldToScreenPoint(cam.Position() - cam.Forward()).z, 0) << "behind the camera";

  // The late frame hands the main camera's values to the server, whose answers then agree.
  main.Saturation = -0.5f;
  main.DepthOfField = true;
  main.FocusDistance = 0.1f;
  // The camera's fields are plain values that reach the server during the frame, so the server's
  // answers can be compared only after it.
  engine_.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(Server().Saturation(), -0.5f);
  EXPECT_TRUE(Server().DepthOfFieldEnabled());
  EXPECT_FLOAT_EQ(Server().FocusDistance(), 0.1f);
  EXPECT_FLOAT_EQ(Server().FieldOfView(), 45);
  EXPECT_TRUE(Near(Server().WorldToScreenPoint({3, -1, 4}), main.WorldToScreenPoint({3, -1, 4}), 1e-2f));
}

TEST_F(ComponentState, CharacterPartsShowHideAndColourByName) {
  SceneObject& officer = engine_.CreateObject("Officer");
  // Added before the officer has any parts, so the component must also find renderers that are
  // created under it later.
  auto& character = officer.AddComponent<CharacterRenderer>();
  auto parts = CharacterRenderer::BuildFigure(officer, {0, 0, 0.8f, 1}, {1, 0.8f, 0.6f, 1});
  ASSERT_EQ(parts.size(), 5u);
  // Two armour plates under the body share one name and act as one part.
  SceneObject* body = officer.FindChild("Body");
  ASSERT_NE(body, nullptr);
  MeshRenderer& plateA = AddMesh("Armour", body);
  MeshRenderer& plateB = AddMesh("Armour", body);
  // Names come parent first, then children, which puts Armour between Body and Head. Seven
  // renderers give six names because the two plates are listed once.
  EXPECT_EQ(character.PartNames(), (std::vector<std::string>{"Legs", "Body", "Armour", "Head", "ArmL", "ArmR"}));

  EXPECT_TRUE(character.ShowPart("Armour", false));
  EXPECT_FALSE(character.IsPartShown("Armour"));
  EXPECT_FALSE(Server().IsVisible(plateA.Handle()));
  EXPECT_FALSE(Server().IsVisible(plateB.Handle()));
  EXPECT_TRUE(character.IsPartShown("Head"));
  EXPECT_TRUE(character.ShowPart("Armour", true));
  EXPECT_TRUE(Server().IsVisible(plateB.Handle()));

  EXPECT_TRUE(character.SetPartColor("Body", {0, 0, 0, 1}));  // a diver's black uniform
  EXPECT_EQ(character.PartColor("Body"), (Color{0, 0, 0, 1}));
  // parts[1] is the body: BuildFigure's order matters here, since the test picks parts by index.
  EXPECT_EQ(Server().GetColor(parts[1]->Handle()), (Color{0, 0, 0, 1}));
  EXPECT_EQ(character.PartColor("Head"), (Color{1, 0.8f, 0.6f, 1})) << "other parts unchanged";
  character.SetColor(Color::Red());
  // The whole-character colour replaces part colours at every depth; plateA lies one level below
  // the body.
  for (MeshRenderer* r : {parts[0], parts[2], parts[4], &plateA}) EXPECT_EQ(Server().GetColor(r->Handle()), Color::Red());

  // A name that no part has makes all four calls return false. IsPartShown alone therefore cannot
  // tell a hidden part from a missing one; HasPart can.
  for (const char* missing : {"Hat", ""}) {
    SCOPED_TRACE(missing);
    EXPECT_FALSE(character.ShowPart(missing, true));
    EXPECT_FALSE(character.IsPartShown(missing));
    EXPECT_FALSE(character.HasPart(missing));
    EXPECT_FALSE(character.SetPartColor(missing, Color::Red()));
  }
}

TEST_F(ComponentState, AnOutfitRecoloursItsNamedPartsWhenTheCharacterIsCreated) {
  // OutfitParts and OutfitColors are matched by position: Body takes the first colour, Leg the
  // second. Leg appears twice, once nested under Head, to show that each part of that name is
  // recoloured at any depth. A colour of three numbers gets alpha 1.
  const char* text = R"({"objects": [{"name": "Figure",
    "components": [{"type": "CharacterRenderer", "OutfitParts": ["Body", "Leg"], "OutfitColors": [[0.25, 0.5, 0.75], [0.125, 0.125, 0.125]]}],
    "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "Color": "#f07a1e"}]},
                 {"name": "Head", "components": [{"type": "MeshRenderer", "Color": "#e8b896"}],
                  "children": [{"name": "Leg", "components": [{"type": "MeshRenderer", "Color": "#f07a1e"}]}]},
                 {"name": "Leg", "components": [{"type": "MeshRenderer", "Color": "#f07a1e"}]}]}]})";
  DataNode file;
  std::string error;
  ASSERT_TRUE(ParseData(text, "outfit.json", file, error)) << error;
  std::vector<SceneObject*> roots;
  ASSERT_TRUE(BuildObjects(engine_, file, "outfit.json", roots, error)) << error;
  ASSERT_EQ(roots.size(), 1u);
  // The prototype keeps the figure's own colours; the outfit goes on when a copy comes to life.
  SceneObject* copy = &engine_.Instantiate(*roots[0]);
  auto* character = copy->GetComponent<CharacterRenderer>();
  ASSERT_NE(character, nullptr);
  // The outfit's numbers are sums of powers of two, which a float holds exactly, so comparing with
  // == is sound.
  EXPECT_EQ(character->PartColor("Body"), (Color{0.25f, 0.5f, 0.75f, 1}));
  // Walks the renderers one by one because asking by name gives a single colour, which would not
  // show whether both legs changed.
  for (MeshRenderer* leg : copy->GetComponentsInChildren<MeshRenderer>())
    if (leg->Object().Name() == "Leg") EXPECT_EQ(leg->Color(), (Color{0.125f, 0.125f, 0.125f, 1}));
  EXPECT_NE(character->PartColor("Head"), (Color{0.25f, 0.5f, 0.75f, 1})) << "parts the outfit does not name keep theirs";
}

TEST_F(ComponentState, HighlightFollowsTheRenderersUnderItsObject) {
  SceneObject& prisoner = engine_.CreateObject("Prisoner");
  MeshRenderer& body = AddMesh("Body", &prisoner);
  auto& highlight = prisoner.AddComponent<Highlight>();
  // The renderers already under the object are collected as soon as the component is added, with
  // no frame needed. Those added later, like the hat below, are expected after the next frame.
  EXPECT_EQ(highlight.Outlined(), (std::vector<MeshInstanceId>{body.Handle()}));
  EXPECT_TRUE(Server().IsAlive(highlight.Handle()));
  EXPECT_EQ(highlight.OutlineColor, kDefaultHighlightColor);
  EXPECT_FLOAT_EQ(highlight.Width, kDefaultHighlightWidth);

  MeshRenderer& hat = AddMesh("Hat", &prisoner);
  engine_.Frame(1.0f / 60);
  EXPECT_EQ(highlight.Outlined(), (std::vector<MeshInstanceId>{body.Handle(), hat.Handle()})) << "added later";

  // Copied out first, because the reference to the component is no longer valid once it has been
  // removed.
  HighlightId handle = highlight.Handle();
  prisoner.RemoveComponent(highlight);
  engine_.Frame(1.0f / 60);
  EXPECT_FALSE(Server().IsAlive(handle));
}

// A burst that lives 0.3 s, so finishing can be timed in frames.
ParticleRecipe ShortBurst(const char* name, bool looping) {
  ParticleRecipe r;
  r.name = name;
  r.duration = 0.2f;
  r.looping = looping;
  // With no steady rate, the five particles of the burst at time 0 are the only ones in a pass.
  // Equal lifetime limits take out the randomness, so a single pass ends after 0.3 s, or about 18
  // frames at 60 per second.
  r.rate = 0;
  r.bursts = {{0, 5}};
  r.lifetimeMin = r.lifetimeMax = 0.3f;
  return r;
}

TEST_F(ComponentState, ParticleEffectDestroysItsObjectOnlyWhenAOneShotEndsInScaledTime) {
  Server().Particles().AddRecipe(ShortBurst("burst", false));
  Server().Particles().AddRecipe(ShortBurst("loop", true));
  struct Case {
    const char* recipe;
    bool destroyWhenFinished;
    float timeScale;
    bool gone;  // after two seconds of frames
  };
  const Case cases[] = {
      {"burst", true, 1, true},
      {"burst", false, 1, false},
      {"loop", true, 1, false},
      {"burst", true, 0, false},  // a paused game holds its effects still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.recipe << " destroy " << c.destroyWhenFinished << " scale " << c.timeScale);
    engine_.SetTimeScale(c.timeScale);
    SceneObject& fx = engine_.CreateObject("Fx");
    auto& effect = fx.AddComponent<ParticleEffect>();
    effect.Recipe = c.recipe;
    effect.DestroyWhenFinished = c.destroyWhenFinished;
    ASSERT_TRUE(effect.Play()) << effect.LastError();
    // The reference turns false when the object is gone. After that fx and effect dangle, so the
    // code below must test ref before it touches either.
    ObjectRef ref(&fx);
    // 120 frames make two seconds, several times the burst's 0.3 s, so an effect still there was
    // kept on purpose and is not merely late.
    for (int i = 0; i < 120 && ref; ++i) engine_.Frame(1.0f / 60);
    EXPECT_EQ(!ref, c.gone);
    // Clears away the survivors so that cases do not affect each other and the final count can be
    // 0. In the last case the frame below runs at time scale 0, so destruction must not depend on
    // scaled time.
    if (ref) engine_.Destroy(&fx);
    engine_.Frame(1.0f / 60);
  }
  engine_.SetTimeScale(1);
  EXPECT_EQ(service_->ParticleEffectCount(), 0);
}

TEST_F(ComponentState, EffectFollowsItsObjectAndKeepsShapeSettingsAcrossPlays) {
  ParticleRecipe r = ShortBurst("trail", true);
  r.rate = 50;
  r.bursts.clear();
  // Particles that do not move stay where they were born, so their positions record where the
  // emitter was. The 5 s lifetime keeps them all alive through the ten frames.
  r.speedMin = r.speedMax = 0;
  r.lifetimeMin = r.lifetimeMax = 5;
  r.maxParticles = 1000;
  Server().Particles().AddRecipe(r);
  SceneObject& fx = engine_.CreateObject("Trail");
  auto& effect = fx.AddComponent<ParticleEffect>();
  effect.Recipe = "trail";
  effect.SetShapePosition({0, 2, 0});
  ASSERT_TRUE(effect.Play());
  // Moved after Play but before any frame, so an emitter still using its starting place would put
  // particles at (0, 2, 0) instead of (5, 2, 0).
  fx.SetPosition({5, 0, 0});
  for (int i = 0; i < 10; ++i) engine_.Frame(1.0f / 60);
  // Every particle was emitted at the moved object, raised by the shape's offset.
  struct Bounds {
    int count = 0;
    bool allThere = true;
  } bounds;
  // The lambda captures nothing; its results go through the context pointer, which it must cast
  // back to the same Bounds type that is passed in at the end.
  Server().Particles().ForEachEmitter(
      [](const ParticleSystem::EmitterView& view, void* context) {
        auto& b = *static_cast<Bounds*>(context);
        for (const ParticleView& p : view.particles) {
          ++b.count;
          if (!Near(p.position, {5, 2, 0}, 1e-3f)) b.allThere = false;
        }
      },
      &bounds);
  // Ten frames are about 0.17 s, which at 50 per second gives around 8 particles. The low limit
  // leaves room for rounding, yet stops allThere from passing on an empty list.
  EXPECT_GT(bounds.count, 3);
  EXPECT_TRUE(bounds.allThere);
  // Stop ends only the emission, so the effect counts as playing until its last particle dies.
  // Hiding the object, below, drops the particles at once without waiting for a frame.
  effect.Stop();
  EXPECT_FALSE(Server().Particles().IsEmitting(effect.Handle()));
  EXPECT_TRUE(effect.IsPlaying()) << "live particles still fading";
  fx.SetActive(false);
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(Server().Particles().TotalParticleCount(), 0) << "a hidden effect leaves nothing behind";
}

TEST_F(ComponentState, EffectWhoseRecipeIsSetAfterAddComponentPlaysFromItsFirstFrame) {
  SceneObject& fx = engine_.CreateObject("Dust");
  auto& effect = fx.AddComponent<ParticleEffect>();
  // AddComponent returns before the recipe can be set, so starting to play has to wait for the
  // first frame; otherwise the effect would start with no recipe name.
  effect.Recipe = "dust";
  EXPECT_FALSE(effect.IsPlaying());
  engine_.Frame(1.0f / 60);
  EXPECT_TRUE(effect.IsPlaying()) << effect.LastError();
  EXPECT_GT(effect.ParticleCount(), 0);

  SceneObject& quiet = engine_.CreateObject("Quiet");
  auto& held = quiet.AddComponent<ParticleEffect>();
  held.Recipe = "dust";
  held.PlayOnCreate = false;
  engine_.Frame(1.0f / 60);
  EXPECT_FALSE(held.IsPlaying()) << "waits for Play";
  // Calls Play through its name as a string, so renaming the operation would break this at run
  // time and not at compile time.
  ASSERT_TRUE(CallOperation(held, "Play"));
  EXPECT_TRUE(held.IsPlaying());
}

TEST_F(ComponentState, RecipesAreReadFromTheAssetsFolderByPlainNameOnly) {
  std::string error;
  const ParticleRecipe* dust = service_->FindRecipe("dust", error);
  ASSERT_NE(dust, nullptr) << error;
  EXPECT_EQ(dust->name, "dust");
  // Equal pointers show that the second look-up returns the stored recipe and does not load
  // another copy.
  EXPECT_EQ(service_->FindRecipe("dust", error), dust) << "read once";
  struct Case {
    const char* name;
    const char* inError;
  };
  // The first three names fail the check on their characters. The last one passes it and fails
  // only when its file is read, hence the different message.
  const Case refused[] = {{"../settings/physics", "must be letters"},
                          {"/etc/passwd", "must be letters"},
                          {"", "must be letters"},
                          {"no_such_effect", "cannot read"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(service_->FindRecipe(c.name, error), nullptr);
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  SceneObject& fx = engine_.CreateObject("Fx");
  auto& effect = fx.AddComponent<ParticleEffect>();
  effect.Recipe = "no_such_effect";
  effect.PlayOnCreate = true;
  EXPECT_FALSE(effect.Play());
  EXPECT_NE(effect.LastError().find("no_such_effect"), std::string::npos);
  EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(ComponentState, SpriteIsListedWhileShownAndGoesWithItsObject) {
  SceneObject& rocket = engine_.CreateObject("Rocket");
  auto& sign = rocket.AddComponent<SpriteRenderer>();
  sign.SetColor({1, 0, 0, 0.5f});
  // Kept as a separate value because sign is gone by the time the handle is checked at the end.
  SpriteId handle = sign.Handle();
  EXPECT_TRUE(Server().IsAlive(handle));
  EXPECT_EQ(service_->SpriteRendererCount(), 1);
  rocket.SetActive(false);
  EXPECT_EQ(service_->SpriteRendererCount(), 0);
  rocket.SetActive(true);
  EXPECT_EQ(service_->SpriteRendererCount(), 1);
  engine_.Destroy(&rocket);
  engine_.Frame(1.0f / 60);
  EXPECT_EQ(service_->SpriteRendererCount(), 0);
  EXPECT_FALSE(Server().IsAlive(handle)) << "destroyed with its object";
}

TEST_F(ComponentState, MeshNamesAreReadFromDataAndUnknownOnesRefusedWithTheLine) {
  // Casting the counter to the enum relies on the mesh values running from 0 to
  // kPrimitiveMeshCount - 1 without gaps.
  for (int i = 0; i < kPrimitiveMeshCount; ++i)
    EXPECT_EQ(PrimitiveMeshFromName(PrimitiveMeshName(PrimitiveMesh(i))), PrimitiveMesh(i));
  EXPECT_FALSE(PrimitiveMeshFromName("cube")) << "names are exact";

  std::string error;
  DataNode file;
  ASSERT_TRUE(ParseData(R"({"objects": [
    {"name": "Wall", "components": [{"type": "MeshRenderer", "Mesh": "Cylinder", "Color": [1, 0, 0, 0.5],
                                     "Size": [4, 2, 0.5]}]},
    {"name": "Bad", "components": [
      {"type": "MeshRenderer",
       "Mesh": "Donut"}]}
  ]})", "walls.json", file, error)) << error;
  std::vector<SceneObject*> roots;
  EXPECT_FALSE(BuildObjects(engine_, file, "walls.json", roots, error));
  EXPECT_NE(error.find("walls.json:6"), std::string::npos) << error;
  EXPECT_NE(error.find("Donut"), std::string::npos) << error;

  // members[0] is the "objects" list, and dropping its last item leaves only Wall. The same roots
  // vector is used again, so a size of 1 also shows that the failed build left no Wall behind in
  // it.
  file.members[0].second.items.pop_back();
  ASSERT_TRUE(BuildObjects(engine_, file, "walls.json", roots, error)) << error;
  ASSERT_EQ(roots.size(), 1u);
  auto* wall = roots[0]->GetComponent<MeshRenderer>();
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->Mesh(), PrimitiveMesh::Cylinder);
  EXPECT_EQ(wall->Color(), (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(wall->Size, (Vector3{4, 2, 0.5f}));
}

}  // namespace
}  // namespace shackle
