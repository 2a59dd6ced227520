// Offscreen renders of scenes built from render components, checked by pixels: the path the game takes
// (components -> RenderService -> server -> GL), and the screen overlay the interface draws with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/data/Data.h"
#include "OverlayQuads.h"
#include "platform/render/RenderComponents.h"

namespace shackle {
namespace {

// Builds small scenes from components, runs an engine frame, draws offscreen and reads the picture
// back to check single pixels. One render device is shared by the whole suite, while each test
// gets its own engine and render service, so objects do not carry over between tests. The helpers
// add a camera, a light and meshes; Frame then pushes component state to the server, draws and
// returns the image. Overlay tests hand their vertices to the server before calling Frame. Without
// a device the tests are skipped.
constexpr int kWidth = 160, kHeight = 120;
constexpr Color kBackground{0, 0, 0, 1};

// Leaves a little room for rounding; a pixel with even one brighter channel counts as drawn.
bool IsBackground(Image::Pixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }

class ComponentGl : public ::testing::Test {
 protected:
  // A failed creation leaves device_ null and the reason in error_, which SetUp turns into a skip.
  // The release hands ownership to the static pointer, so TearDownTestSuite has to delete it.
  static void SetUpTestSuite() {
    RenderDeviceOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.headless = true;
    device_ = RenderDevice::Create(o, error_).release();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    // The skip returns from SetUp at once and the test body does not run, so engine_ and service_
    // stay null. TearDown still runs, and resetting an empty pointer does nothing.
    if (!device_) GTEST_SKIP() << "no OpenGL 3.3 context: " << error_;
    engine_ = std::make_unique<Engine>();
    service_ = &engine_->Service<RenderService>();
    service_->UseDevice(device_);
    service_->SetAssetsFolder(SHACKLE_SOURCE_DIR "/assets");
  }
  // The engine and its service must go before the suite deletes the device they were given.
  void TearDown() override { engine_.reset(); }

  // Camera five units back looking along +z, lit from behind it, black background.
  Camera& AddCameraAndLight() {
    SceneObject& cam = engine_->CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -5});
    Camera& camera = cam.AddComponent<Camera>();
    camera.Background = kBackground;
    SceneObject& sun = engine_->CreateObject("Sun");  // forward +z: onto the faces the camera sees
    auto& light = sun.AddComponent<DirectionalLight>();
    // Together with the 0.3 of ambient light this adds up to 1, so a face square to the light
    // shows close to its full colour and the tests can ask for bright channels.
    light.Intensity = 0.7f;
    light.Ambient = {0.3f, 0.3f, 0.3f, 1};
    return camera;
  }
  // Position and scale are local, so with a parent they are relative to it. Callers reach the new
  // object through the returned renderer.
  MeshRenderer& AddMesh(const char* name, PrimitiveMesh mesh, Vector3 position, Vector3 scale, Color color,
                        SceneObject* parent = nullptr) {
    SceneObject& o = engine_->CreateObject(name, parent);
    o.SetLocalPosition(position);
    o.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetColor(color);
    return r;
  }
  // One frame of the engine (the service pushes in its late frame), then the picture.
  Image Frame() {
    engine_->Frame(1.0f / 60.0f);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void and
    // this one returns the image.
    EXPECT_TRUE(service_->Server().Draw()) << service_->Server().LastError();
    Image image;
    EXPECT_TRUE(service_->Server().ReadPixels(&image));
    return image;
  }
  // With the default camera at x = y = 0 looking along +z, this is where the world origin lands.
  static Image::Pixel Centre(const Image& image) { return image.PixelAtScreen(image.width / 2, image.height / 2); }

  static RenderDevice* device_;
  static std::string error_;
  std::unique_ptr<Engine> engine_;
  RenderService* service_ = nullptr;
};
RenderDevice* ComponentGl::device_ = nullptr;
std::string ComponentGl::error_;

TEST_F(ComponentGl, RedCubeSceneIsRedAtTheCentreAndCameraSaturationTurnsItGrey) {
  Camera& camera = AddCameraAndLight();
  AddMesh("Cube", PrimitiveMesh::Cube, {}, Vector3::One(), Color::Red());
  Image::Pixel red = Centre(Frame());
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 10);
  EXPECT_LT(red.b, 10);
  // The field is changed on a live camera, so the second frame also shows that the service picks
  // up later edits.
  camera.Saturation = -1;
  Image::Pixel grey = Centre(Frame());
  // Equal channels alone would also pass for a black pixel, hence the lower bound.
  EXPECT_GT(grey.r, 20) << "grey, not black";
  EXPECT_NEAR(grey.r, grey.g, 2);
  EXPECT_NEAR(grey.g, grey.b, 2);
}

TEST_F(ComponentGl, HiddenObjectsAndSwitchedOffRenderersAreNotDrawn) {
  // Plain function pointers, so the lambdas below cannot capture and get the renderer and its
  // parent as arguments.
  struct Case {
    const char* name;
    void (*hide)(MeshRenderer&, SceneObject& parent);
    void (*show)(MeshRenderer&, SceneObject& parent);
  };
  // Covers the object's own switch, one inherited from its parent, and the component's switch.
  // Each is undone again, to show that hiding does not lose the drawing for good.
  const Case cases[] = {
      {"object inactive", [](MeshRenderer& r, SceneObject&) { r.Object().SetActive(false); },
       [](MeshRenderer& r, SceneObject&) { r.Object().SetActive(true); }},
      {"parent inactive", [](MeshRenderer&, SceneObject& p) { p.SetActive(false); },
       [](MeshRenderer&, SceneObject& p) { p.SetActive(true); }},
      {"renderer disabled", [](MeshRenderer& r, SceneObject&) { r.SetEnabled(false); },
       [](MeshRenderer& r, SceneObject&) { r.SetEnabled(true); }},
  };
  AddCameraAndLight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = engine_->CreateObject("Parent");
    MeshRenderer& r = AddMesh("Cube", PrimitiveMesh::Sphere, {}, Vector3::One(), {0, 1, 0, 1}, &parent);
    ASSERT_GT(Centre(Frame()).g, 150);
    c.hide(r, parent);
    EXPECT_TRUE(IsBackground(Centre(Frame())));
    c.show(r, parent);
    EXPECT_GT(Centre(Frame()).g, 150);
    // Destroying the parent takes the child mesh with it, so the next case starts from an empty
    // view.
    engine_->Destroy(&parent);
    EXPECT_TRUE(IsBackground(Centre(Frame()))) << "destroyed with its object";
  }
  // Pixels cannot tell a hidden instance from a released one; the count shows that the server kept
  // none of the three renderers' instances.
  EXPECT_EQ(service_->Server().MeshInstanceCount(), 0);
}

TEST_F(ComponentGl, HighlightComponentOutlinesChildRenderersAndRemovingItTakesTheOutlineAway) {
  AddCameraAndLight();
  SceneObject& prisoner = engine_->CreateObject("Prisoner");
  AddMesh("Body", PrimitiveMesh::Cube, {}, Vector3::One(), Color::Red(), &prisoner);
  Image plain = Frame();
  // Walks right from the centre until the red runs out, so edge is the first pixel beyond the cube
  // and the ring checks need no projection maths.
  int y = kHeight / 2, edge = kWidth / 2;
  while (edge < kWidth && plain.PixelAtScreen(edge, y).r > 50) ++edge;
  // Leaves room for the sample at edge + 6 further down.
  ASSERT_LT(edge, kWidth - 8);

  // Fields set after AddComponent, as game code does, are taken at the highlight's next late frame.
  Highlight& h = prisoner.AddComponent<Highlight>();
  h.OutlineColor = {0, 1, 1, 1};
  // With edge at 100, say, a ring three pixels wide covers about 100 to 102: the sample at 101
  // falls inside it and the one at 106 well outside.
  h.Width = 3;
  Image lit = Frame();
  Image::Pixel ring = lit.PixelAtScreen(edge + 1, y);
  EXPECT_GT(ring.g, 200);
  EXPECT_GT(ring.b, 200);
  EXPECT_LT(ring.r, 10);
  EXPECT_TRUE(IsBackground(lit.PixelAtScreen(edge + 6, y))) << "only as wide as asked";
  EXPECT_GT(Centre(lit).r, 200) << "the object keeps its colour";

  prisoner.RemoveComponent(h);
  Frame();  // the removal takes effect at the end of this frame
  EXPECT_TRUE(IsBackground(Frame().PixelAtScreen(edge + 1, y)));
}

TEST_F(ComponentGl, WorldToScreenPointOfTheCameraComponentMatchesWhereCubesLandAndFollowsMoves) {
  AddCameraAndLight();
  SceneObject& cam = *engine_->FindWithTag("MainCamera");
  // A turned, raised camera so rotation and aspect both matter.
  cam.SetPosition({1.5f, 2, -6});
  cam.LookAt({0, 0, 0});
  Camera& camera = *Camera::Main(*engine_);
  // All the spots lie off the centre of the view, so a flipped axis would put the cube on a
  // clearly different pixel.
  const Vector3 spots[] = {{-1.2f, 0.8f, 0}, {1.0f, -0.6f, 0.5f}, {-1.5f, 1.2f, -1.0f}};
  for (Vector3 spot : spots) {
    SCOPED_TRACE(::testing::Message() << "cube at " << spot.x << ", " << spot.y << ", " << spot.z);
    MeshRenderer& cube = AddMesh("Small", PrimitiveMesh::Cube, spot, {0.25f, 0.25f, 0.25f}, {0, 0, 1, 1});
    Image image = Frame();
    Vector3 s = camera.WorldToScreenPoint(spot);
    // A point behind the camera has no useful screen position, so the depth is checked before x
    // and y are used as a pixel.
    ASSERT_GT(s.z, 0);
    EXPECT_GT(image.PixelAtScreen(int(s.x), int(s.y)).b, 120);
    // Looks at the mirrored row: a cube at row 30 of 120 would show at row 89 if y were upside
    // down. The next check does the same for columns.
    EXPECT_TRUE(IsBackground(image.PixelAtScreen(int(s.x), kHeight - 1 - int(s.y)))) << "not y-flipped";
    EXPECT_TRUE(IsBackground(image.PixelAtScreen(kWidth - 1 - int(s.x), int(s.y)))) << "not x-flipped";

    // Moving the object moves the drawing: the service pushes the new matrix in its late frame.
    Vector3 moved = spot + Vector3{0, -1.0f, 0};
    // The move of one unit is four times the cube's size, so the old pixel must be uncovered
    // afterwards.
    cube.Object().SetPosition(moved);
    Image after = Frame();
    Vector3 m = camera.WorldToScreenPoint(moved);
    EXPECT_GT(after.PixelAtScreen(int(m.x), int(m.y)).b, 120);
    EXPECT_TRUE(IsBackground(after.PixelAtScreen(int(s.x), int(s.y))));
    // Removed before the next spot, whose background checks would otherwise meet this cube.
    engine_->Destroy(&cube.Object());
  }
}

TEST_F(ComponentGl, ParticleEffectIsDrawnAndDestroysItsObjectWhenFinished) {
  AddCameraAndLight();
  ParticleRecipe r;
  r.name = "test_flash";
  // Shorter than the particles' 0.3 s life, so it is the last particle, not the emitter, that
  // decides when the effect is over.
  r.duration = 0.2f;
  r.rate = 0;
  // One burst of 20 at time 0 and a rate of 0 mean that all particles are born together. Equal
  // minimum and maximum values take the chance out of speed, size and lifetime, and zero speed
  // keeps the particles over the centre pixel.
  r.bursts = {{0, 20}};
  r.speedMin = r.speedMax = 0;
  r.sizeMin = r.sizeMax = 1.5f;
  r.lifetimeMin = r.lifetimeMax = 0.3f;
  // The same magenta at both ends, so the colour check does not depend on the particles' age.
  r.colorOverLife = {{0, {1, 0, 1, 1}}, {1, {1, 0, 1, 1}}};
  // The recipe has to be registered before Play, since the effect refers to it by name.
  service_->Server().Particles().AddRecipe(r);
  SceneObject& fx = engine_->CreateObject("Flash");
  auto& effect = fx.AddComponent<ParticleEffect>();
  effect.Recipe = "test_flash";
  effect.DestroyWhenFinished = true;
  ASSERT_TRUE(effect.Play()) << effect.LastError();
  // Turns false when the object is destroyed, so the loop can watch for that without touching fx
  // or effect, which are dangling references from then on.
  ObjectRef ref(&fx);
  Image::Pixel c = Centre(Frame());
  EXPECT_GT(c.r, 150);
  EXPECT_GT(c.b, 150);
  EXPECT_LT(c.g, 10);
  int frames = 1;
  // The cap of 120 frames, two seconds, makes an effect that does not end fail the test rather
  // than hang it.
  while (ref && frames < 120) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(ref) << "the object goes once the effect is over";
  // 0.3 s of particle life at 1/60 s frames: gone after about 18 frames, not at once.
  EXPECT_GE(frames, 17);
  EXPECT_LE(frames, 22);
  EXPECT_TRUE(IsBackground(Centre(Frame())));
  EXPECT_EQ(service_->Server().Particles().TotalParticleCount(), 0);
}

// --- The overlay ---------------------------------------------------------------------------------------

TEST_F(ComponentGl, OverlayQuadDrawsOnTopOfTheSceneUngradedAndClippedWhereAsked) {
  Camera& camera = AddCameraAndLight();
  AddMesh("Cube", PrimitiveMesh::Cube, {}, {3, 3, 1}, Color::Red());
  camera.Saturation = -1;  // the lost-level picture: the interface keeps its colours
  OverlayList overlay;
  // A blue panel over the middle, then a green one over the whole target clipped to its left quarter.
  overlay.Quad(60, 40, 100, 80, {0, 0, 1, 1});
  // The clip rectangle is 40 pixels wide, so x = 10 is inside and x = 150 outside. The centre at x
  // = 80 is outside too, which is why the panel stays blue although green is drawn after it.
  overlay.Quad(0, 0, kWidth, kHeight, {0, 1, 0, 1}, {}, true, 0, 0, kWidth / 4, kHeight);
  overlay.Send(service_->Server());
  Image image = Frame();
  Image::Pixel panel = Centre(image);
  EXPECT_GT(panel.b, 240);
  EXPECT_LT(panel.r, 5);
  EXPECT_LT(panel.g, 5);
  Image::Pixel left = image.PixelAtScreen(10, 60), right = image.PixelAtScreen(kWidth - 10, 60);
  EXPECT_GT(left.g, 240);
  EXPECT_LT(left.r, 5);
  EXPECT_EQ(right.g, 0) << "clipped away";
  EXPECT_TRUE(IsBackground(right));
  Image::Pixel scene = image.PixelAtScreen(kWidth / 2, 30);  // below the panel, on the cube
  EXPECT_GT(scene.r, 20);
  EXPECT_NEAR(scene.r, scene.g, 2) << "the scene under the overlay is graded";

  // Half-transparent white blends over what is below; commands draw in order (later on top).
  OverlayList blend;
  blend.Quad(60, 40, 100, 80, {0, 0, 1, 1});
  blend.Quad(60, 40, 100, 80, {1, 1, 1, 0.5f});
  blend.Send(service_->Server());
  Image::Pixel mixed = Centre(Frame());
  // Half of white's 255 plus half of the blue panel's red, which is 0, gives about 128. Blue is
  // 255 in both layers and so stays 255.
  EXPECT_NEAR(mixed.r, 128, 3);
  EXPECT_NEAR(mixed.b, 255, 3);
  EXPECT_EQ(mixed.a, 255) << "the target stays opaque";

  service_->Server().ClearOverlay();
  EXPECT_GT(Centre(Frame()).r, 20) << "no overlay any more";
}

TEST_F(ComponentGl, TextureRectangleRewrittenByUpdateTextureShowsInTheOverlay) {
  AddCameraAndLight();
  RenderServer& server = service_->Server();
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  TextureId atlas = server.CreateTexture(4, 4, white);
  OverlayList overlay;
  // Stretches the 4 x 4 texture over 160 x 120 pixels, so a texel covers 40 x 30. The top-left 2 x
  // 2 texels fill x below 80 in the upper half; screen y counts upwards, so the sample at (20,
  // 105) lies in them.
  overlay.Quad(0, 0, kWidth, kHeight, Color::White(), atlas);
  overlay.Send(server);
  Image before = Frame();
  EXPECT_GT(before.PixelAtScreen(20, kHeight - 15).g, 240) << "white before the update";

  // The atlas's top-left 2 x 2 texels become magenta (rows top first, as glyphs are written).
  std::vector<uint8_t> magenta;
  for (int i = 0; i < 4; ++i) magenta.insert(magenta.end(), {255, 0, 255, 255});
  ASSERT_TRUE(server.UpdateTexture(atlas, 0, 0, 2, 2, magenta));
  Image after = Frame();
  Image::Pixel topLeft = after.PixelAtScreen(20, kHeight - 15);
  EXPECT_GT(topLeft.r, 240);
  EXPECT_LT(topLeft.g, 10);
  EXPECT_GT(topLeft.b, 240);
  EXPECT_GT(after.PixelAtScreen(kWidth - 20, 15).g, 240) << "the rest of the atlas is untouched";
  EXPECT_GT(after.PixelAtScreen(kWidth - 20, kHeight - 15).g, 240);

  // Rectangles outside the texture or with the wrong pixel count change nothing.
  EXPECT_FALSE(server.UpdateTexture(atlas, 3, 3, 2, 2, magenta));
  // A 2 x 1 rectangle takes 8 bytes, but the buffer holds 16.
  EXPECT_FALSE(server.UpdateTexture(atlas, 0, 0, 2, 1, magenta));
  // An empty id names no texture to write to.
  EXPECT_FALSE(server.UpdateTexture({}, 0, 0, 2, 2, magenta));
}

TEST_F(ComponentGl, OverlayCommandsPointingPastTheirDataAreSkipped) {
  AddCameraAndLight();
  std::vector<OverlayVertex> vertices = {{{0, 0}, {}, Color::Red()}, {{160, 0}, {}, Color::Red()},
                                         {{160, 120}, {}, Color::Red()}};
  // The second triple is in range as indices, but its 7 points past the three vertices.
  std::vector<uint32_t> indices = {0, 1, 2, 0, 1, 7};
  // Starts at index 3 and asks for 6, which would read up to 9 in a list of 6.
  OverlayDrawCommand pastIndices{{}, 3, 6};
  // Its range of indices fits, so the fault shows only when the index values are compared with the
  // vertex count.
  OverlayDrawCommand pastVertices{{}, 3, 3};
  OverlayDrawCommand good{{}, 0, 3};
  std::vector<OverlayDrawCommand> bad = {pastIndices, pastVertices};
  service_->Server().SetOverlay(vertices, indices, bad);
  EXPECT_TRUE(IsBackground(Frame().PixelAtScreen(150, 10)));
  std::vector<OverlayDrawCommand> fine = {good};
  // The same vertices and indices with a valid command do paint pixel (150, 10), so the black seen
  // there before came from skipping and not from a badly chosen sample.
  service_->Server().SetOverlay(vertices, indices, fine);
  EXPECT_GT(Frame().PixelAtScreen(150, 10).r, 240);
}

// --- A scene from data -----------------------------------------------------------------------------------

TEST_F(ComponentGl, SceneFileWithRenderComponentsLoadsAndDraws) {
  std::string error;
  // Camera, light and objects all come from the file here; the fixture's helpers are not used, and
  // a failed load ends the test before anything is looked up.
  ASSERT_TRUE(LoadSceneFile(*engine_, SHACKLE_TEST_DIR "/scenes/render_scene.json", error)) << error;
  Camera* camera = Camera::Main(*engine_);
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->FieldOfView, 50);
  Image image = Frame();
  Image::Pixel centre = Centre(image);
  EXPECT_GT(centre.b, 150) << "the blue sphere";
  EXPECT_LT(centre.r, 10);
  // The sign sprite sits up and to the right of it, in its own colour.
  Vector3 sign = camera->WorldToScreenPoint({1.5f, 1.0f, 0});
  Image::Pixel s = image.PixelAtScreen(int(sign.x), int(sign.y));
  EXPECT_GT(s.r, 200);
  EXPECT_GT(s.g, 200);
  EXPECT_LT(s.b, 10);
  auto effects = engine_->FindComponents<ParticleEffect>();
  ASSERT_EQ(effects.size(), 1u);
  // Checked after one frame has run; if the effect did not start, its own error text is printed.
  EXPECT_TRUE(effects[0]->IsPlaying()) << effects[0]->LastError();
}

}  // namespace
}  // namespace shackle
