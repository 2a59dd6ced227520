// Offscreen renders of small scenes, checked by pixels. A context must be made on the test machines
// (SDL's offscreen driver or EGL with Mesa's software rasteriser); where none can be, the tests skip
// and say why.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>

#include "OverlayQuads.h"
#include "platform/render/Render.h"

namespace shackle {
namespace {

constexpr int kWidth = 160, kHeight = 120;

class RenderGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RenderDeviceOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.headless = true;
    device_ = RenderDevice::Create(o, error_).release();
    if (device_) std::printf("render context: %s\n", device_->Description().c_str());
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    if (!device_) GTEST_SKIP() << "no OpenGL 3.3 context: " << error_;
    server_ = RenderServer::Create(device_);
    server_->SetCameraTransform({0, 0, -5}, {});
    server_->SetClearColor({0, 0, 0, 1});
    server_->SetAmbient({0.3f, 0.3f, 0.3f, 1});
    server_->SetDirectionalLight({0, 0, 1}, Color::White(), 0.7f);  // shines along +z, onto the camera-facing side
  }
  Image Render() {
    EXPECT_TRUE(server_->Draw()) << server_->LastError();
    Image image;
    EXPECT_TRUE(server_->ReadPixels(&image));
    return image;
  }
  static RenderDevice* device_;
  static std::string error_;
  std::unique_ptr<RenderServer> server_;
};
RenderDevice* RenderGl::device_ = nullptr;
std::string RenderGl::error_;

Image::Pixel Centre(const Image& image) { return image.PixelAtScreen(image.width / 2, image.height / 2); }

TEST_F(RenderGl, RedCubeIsRedAtTheCentreAndSaturationMinusOneTurnsItGrey) {
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube), Color::Red());
  Image::Pixel p = Centre(Render());
  EXPECT_GT(p.r, 200);
  EXPECT_LT(p.g, 10);
  EXPECT_LT(p.b, 10);
  server_->SetSaturation(-1);
  Image::Pixel grey = Centre(Render());
  EXPECT_GT(grey.r, 20) << "grey, not black";
  EXPECT_NEAR(grey.r, grey.g, 2);
  EXPECT_NEAR(grey.g, grey.b, 2);
  EXPECT_LT(grey.r, p.r);
}

TEST_F(RenderGl, HiddenObjectIsNotDrawnAndShowsAgain) {
  MeshInstanceId cube = server_->CreateMeshInstance(PrimitiveMesh::Sphere);
  server_->SetColor(cube, {0, 1, 0, 1});
  server_->SetVisible(cube, false);
  Image::Pixel hidden = Centre(Render());
  EXPECT_EQ(hidden.g, 0);
  server_->SetVisible(cube, true);
  EXPECT_GT(Centre(Render()).g, 200);
}

TEST_F(RenderGl, ObjectAppearsWhereWorldToScreenPointSaysBottomLeftOrigin) {
  // A small cube up and to the left: both a y flip and an x flip of the screen convention would miss it.
  Vector3 where{-1.2f, 0.8f, 0};
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS(where, {}, {0.3f, 0.3f, 0.3f})),
                    {0, 0, 1, 1});
  Image image = Render();
  Vector3 s = server_->WorldToScreenPoint(where);
  ASSERT_LT(s.x, kWidth / 2.0f);
  ASSERT_GT(s.y, kHeight / 2.0f);
  EXPECT_GT(image.PixelAtScreen(int(s.x), int(s.y)).b, 150);
  EXPECT_EQ(image.PixelAtScreen(int(s.x), kHeight - 1 - int(s.y)).b, 0) << "mirrored spot stays empty";
  // And back: the pixel's ray hits the cube's depth.
  Vector3 back = server_->ScreenToWorldPoint({s.x, s.y, s.z});
  EXPECT_TRUE(Near(back, where, 1e-3f));
}

TEST_F(RenderGl, HighlightDrawsItsColourAroundTheObjectAndGoesAway) {
  MeshInstanceId cube = server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({}, {}, {1, 1, 1}));
  server_->SetColor(cube, Color::Red());
  Image plain = Render();
  // Find the cube's right edge on the centre row.
  int y = kHeight / 2, edge = kWidth / 2;
  while (edge < kWidth && plain.PixelAtScreen(edge, y).r > 50) ++edge;
  ASSERT_LT(edge, kWidth - 5);
  MeshInstanceId list[] = {cube};
  HighlightId h = server_->CreateHighlight(list, {0, 1, 1, 1}, 3);
  Image lit = Render();
  Image::Pixel ring = lit.PixelAtScreen(edge + 1, y);
  EXPECT_GT(ring.g, 200);
  EXPECT_GT(ring.b, 200);
  EXPECT_LT(ring.r, 10);
  EXPECT_EQ(lit.PixelAtScreen(edge + 6, y).g, 0) << "outline is only as wide as asked";
  EXPECT_GT(lit.PixelAtScreen(kWidth / 2, y).r, 200) << "the object itself keeps its colour";
  server_->DestroyHighlight(h);
  EXPECT_EQ(Render().PixelAtScreen(edge + 1, y).g, 0);
}

TEST_F(RenderGl, TransparentObjectsBlendOverWhatIsBehind) {
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0, 0, 2}, {}, {3, 3, 1})),
                    Color::Red());
  MeshInstanceId glass = server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0, 0, 0}, {}, {1, 1, 0.1f}));
  server_->SetColor(glass, {0, 0, 1, 0.5f});
  Image::Pixel p = Centre(Render());
  EXPECT_GT(p.r, 60) << "the red wall shows through";
  EXPECT_GT(p.b, 60) << "the blue glass tints it";
}

TEST_F(RenderGl, DepthOfFieldBlursAwayFromFocus) {
  // A hard vertical edge between a red half and the black background.
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({2, 0, 0}, {}, {4, 4, 1})),
                    Color::Red());
  int y = kHeight / 2;
  Image sharp = Render();
  int edge = 0;
  while (edge < kWidth && sharp.PixelAtScreen(edge, y).r < 50) ++edge;
  ASSERT_GT(edge, 4);
  ASSERT_LT(edge, kWidth - 4);
  server_->SetDepthOfField(true, 0.1f, 1.0f, 6.0f);  // the lost-level picture: focus right at the lens
  Image blurred = Render();
  // Red bleeds out across the edge; in focus the outside pixel is black.
  EXPECT_EQ(sharp.PixelAtScreen(edge - 3, y).r, 0);
  EXPECT_GT(blurred.PixelAtScreen(edge - 3, y).r, 10);
  server_->SetDepthOfField(true, 4.5f, 1e5f, 6.0f);  // focused on the cube, a range deeper than the view
  EXPECT_LT(Render().PixelAtScreen(edge - 3, y).r, 10);
}

TEST_F(RenderGl, SpritesAndParticlesAreDrawnWithTheirColour) {
  SpriteId sprite = server_->CreateSprite({0, 0, 0}, {1, 1}, {1, 1, 0, 1});
  Image::Pixel p = Centre(Render());
  EXPECT_GT(p.r, 200);
  EXPECT_GT(p.g, 200);
  server_->DestroySprite(sprite);
  // A textured sprite: the texture's top row is green, bottom row blue (rows top first).
  uint8_t pixels[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  TextureId texture = server_->CreateTexture(2, 2, pixels);
  server_->CreateSprite({0, 0, 0}, {2, 2}, Color::White(), texture);
  Image image = Render();
  Vector3 top = server_->WorldToScreenPoint({0, 0.6f, 0}), bottom = server_->WorldToScreenPoint({0, -0.6f, 0});
  EXPECT_GT(image.PixelAtScreen(int(top.x), int(top.y)).g, 200);
  EXPECT_GT(image.PixelAtScreen(int(bottom.x), int(bottom.y)).b, 200);

  auto world = RenderServer::Create(device_);
  world->SetCameraTransform({0, 0, -5}, {});
  world->SetClearColor({0, 0, 0, 1});
  ParticleRecipe r;
  r.bursts = {{0, 20}};
  r.rate = 0;
  r.speedMin = r.speedMax = 0;
  r.sizeMin = r.sizeMax = 1.5f;
  r.lifetimeMin = r.lifetimeMax = 2;
  r.colorOverLife = {{0, {1, 0, 1, 1}}, {1, {1, 0, 1, 1}}};
  world->Particles().CreateEmitter(r, {0, 0, 0});
  world->Particles().Step(0.01f);
  ASSERT_TRUE(world->Draw());
  Image sparks;
  ASSERT_TRUE(world->ReadPixels(&sparks));
  Image::Pixel c = Centre(sparks);
  EXPECT_GT(c.r, 150);
  EXPECT_GT(c.b, 150);
  EXPECT_LT(c.g, 10);
}

TEST_F(RenderGl, ScreenshotPngIsWrittenAndDecodes) {
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube), Color::Red());
  Render();
  std::string path = ::testing::TempDir() + "render_shot.png";
  std::string error;
  ASSERT_TRUE(server_->SaveScreenshotPng(path, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  const unsigned char* centre = data + ((h / 2) * w + w / 2) * 4;
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[1], 10);
  stbi_image_free(data);
  std::remove(path.c_str());
  EXPECT_FALSE(server_->SaveScreenshotPng("/nonexistent-folder/x.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

// A frame under an opaque picture over the whole target skips the 3D scene, linking only the programs
// it draws with, and shows what the frame that draws the scene shows.
TEST_F(RenderGl, AFrameUnderACoverSkipsTheSceneAndShowsTheSamePixels) {
  // A red cube with every pass the scene has: shadows, smoothing, a highlight, a sprite.
  server_->SetDirectionalLight({0.3f, -1, 1}, Color::White(), 0.7f);
  MeshInstanceId cube = server_->CreateMeshInstance(PrimitiveMesh::Cube);
  server_->SetColor(cube, Color::Red());
  MeshInstanceId highlighted[] = {cube};
  server_->CreateHighlight(highlighted);
  server_->CreateSprite({0, 1, 0}, {1, 1}, {0, 1, 0, 1});
  // A panel drawn first (hidden), the cover, and a small green panel on it.
  OverlayList o;
  o.Quad(0, 0, 40, 40, {1, 1, 0, 1});
  uint32_t cover = o.Quad(0, 0, kWidth, kHeight, {0.17f, 0.23f, 0.33f, 1});
  o.Quad(60, 40, 100, 80, {0, 1, 0, 1});
  // The server's first frame is under the cover.
  o.Send(*server_);
  server_->MarkOverlayCover(cover);
  Image covered = Render();
  EXPECT_TRUE(server_->Stats().sceneCovered);
  EXPECT_EQ(server_->Stats().drawCalls, 2) << "the cover and the green panel, no 3D pass";
  // The same overlay unmarked: every pass runs, and what shows is the same.
  o.Send(*server_);
  Image drawn = Render();
  EXPECT_FALSE(server_->Stats().sceneCovered);
  EXPECT_TRUE(server_->Stats().shadowed);
  EXPECT_GT(server_->Stats().drawCalls, 5);
  ASSERT_EQ(covered.rgba.size(), drawn.rgba.size());
  EXPECT_TRUE(covered.rgba == drawn.rgba) << "a covered frame looks as the drawn one";
  EXPECT_EQ(covered.PixelAtScreen(80, 60).g, 255);
  Image::Pixel corner = covered.PixelAtScreen(10, 10);
  EXPECT_EQ(corner.b, 84) << "the cover's colour over the hidden yellow panel";
  EXPECT_EQ(corner.a, 255);
  // A mark that does not hold (the yellow panel covers a corner only) draws the scene.
  o.vertices.resize(4), o.indices.resize(6), o.commands.resize(1);
  o.Send(*server_);
  server_->MarkOverlayCover(0);
  Image scene = Render();
  EXPECT_FALSE(server_->Stats().sceneCovered);
  EXPECT_GT(Centre(scene).r, 100);
  EXPECT_LT(Centre(scene).g, 40);
}

TEST(RenderDeviceFallback, EglPathAlsoDrawsAndBadSizesAreRefused) {
  std::string error;
  RenderDeviceOptions bad;
  bad.width = 0;
  EXPECT_EQ(RenderDevice::Create(bad, error), nullptr);
  EXPECT_FALSE(error.empty());

  RenderDeviceOptions o;
  o.width = 64;
  o.height = 48;
  o.backend = RenderBackend::Egl;
  auto device = RenderDevice::Create(o, error);
  if (!device) GTEST_SKIP() << "no EGL context: " << error;
  EXPECT_EQ(device->Backend(), RenderBackend::Egl);
  std::unique_ptr<RenderServer> owned = RenderServer::Create(device.get());
  RenderServer& server = *owned;
  server.SetCameraTransform({0, 0, -5}, {});
  server.SetColor(server.CreateMeshInstance(PrimitiveMesh::Cube), Color::Red());
  ASSERT_TRUE(server.Draw()) << server.LastError();
  Image image;
  ASSERT_TRUE(server.ReadPixels(&image));
  EXPECT_EQ(image.width, 64);
  EXPECT_GT(image.PixelAtScreen(32, 24).r, 150);
}

}  // namespace
}  // namespace shackle
