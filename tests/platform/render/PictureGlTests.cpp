// Offscreen renders that show each part of the picture: the sun's shadow where a raised box blocks it
// and nowhere else, edges with in-between colours when smoothing is on, light that varies across a
// sphere and joints between bricks, and a scene drawn at a lower resolution under a full-size image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/render/Render.h"

namespace shackle {
namespace {

constexpr int kWidth = 200, kHeight = 200;

// One offscreen context for every case of this file, made on first use; null (with the reason) when
// none can be made here.
RenderDevice* PictureDevice(std::string* reason) {
  static std::string why;
  static const std::unique_ptr<RenderDevice> made = [] {
    RenderDeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.headless = true;
    return RenderDevice::Create(options, why);
  }();
  *reason = why;
  return made.get();
}

class Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    RenderDevice* device = PictureDevice(&reason);
    if (!device) GTEST_SKIP() << "no OpenGL 3.3 context: " << reason;
    server_ = RenderServer::Create(device);
    server_->SetClearColor({0, 0, 0, 1});
  }
  Image Render() {
    EXPECT_TRUE(server_->Draw()) << server_->LastError();
    Image image;
    EXPECT_TRUE(server_->ReadPixels(&image));
    return image;
  }
  void SetPicture(bool shadows, AntiAliasing antiAliasing, float scale = 1) {
    PictureOptions o;
    o.shadows = shadows;
    o.antiAliasing = antiAliasing;
    o.resolutionScale = scale;
    server_->SetPictureOptions(o);
  }
  std::unique_ptr<RenderServer> server_;
};

int Brightness(Image::Pixel p) { return int(p.r) + int(p.g) + int(p.b); }

// Whether the ray from p towards the sun (against `direction`) passes through the box.
bool SunBlocked(Vector3 p, Vector3 direction, Vector3 boxMin, Vector3 boxMax) {
  float enter = 0, leave = 1e9f;
  const float origin[3] = {p.x, p.y, p.z}, toSun[3] = {-direction.x, -direction.y, -direction.z};
  const float lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(toSun[a]) < 1e-6f) {
      if (origin[a] < lo[a] || origin[a] > hi[a]) return false;
      continue;
    }
    float t0 = (lo[a] - origin[a]) / toSun[a], t1 = (hi[a] - origin[a]) / toSun[a];
    enter = std::max(enter, std::min(t0, t1));
    leave = std::min(leave, std::max(t0, t1));
  }
  return enter <= leave;
}

TEST_F(Picture, RaisedBoxShadowsThePlaneUnderTheSunAndNowhereElse) {
  // Camera straight down on a grey plane; a box floats 1.5 units up; the sun comes in at 45 degrees
  // from -x, so the shadow falls beside the box, where the camera sees it.
  server_->SetCameraTransform({0, 12, 0}, Quaternion::Euler(90, 0, 0));
  server_->SetFieldOfView(50);
  const Vector3 sun = Vector3{1, -1, 0.3f}.Normalized();
  server_->SetDirectionalLight(sun, Color::White(), 0.8f);
  server_->SetAmbient({0.3f, 0.3f, 0.3f, 1});
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Plane), {0.8f, 0.8f, 0.8f, 1});
  const Vector3 boxMin{-0.75f, 1.5f, -0.75f}, boxMax{0.75f, 3.0f, 0.75f};
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube,
                                                Matrix4::TRS((boxMin + boxMax) * 0.5f, {}, boxMax - boxMin)),
                    {0.2f, 0.3f, 0.9f, 1});
  SetPicture(true, AntiAliasing::Off);
  Image shadowed = Render();
  EXPECT_TRUE(server_->Stats().shadowed);
  SetPicture(false, AntiAliasing::Off);
  Image plain = Render();
  EXPECT_FALSE(server_->Stats().shadowed);

  // The box's own pixels on screen (its top face, seen from above, with a margin) are not the plane.
  Vector3 a = server_->WorldToScreenPoint({boxMin.x, boxMax.y, boxMin.z});
  Vector3 b = server_->WorldToScreenPoint({boxMax.x, boxMax.y, boxMax.z});
  auto onBox = [&](Vector3 s) {
    return s.x > std::min(a.x, b.x) - 4 && s.x < std::max(a.x, b.x) + 4 && s.y > std::min(a.y, b.y) - 4 &&
           s.y < std::max(a.y, b.y) + 4;
  };
  int shadowedSeen = 0, litSeen = 0;
  for (float x = -4.0f; x <= 4.0f; x += 0.25f) {
    for (float z = -4.0f; z <= 4.0f; z += 0.25f) {
      Vector3 p{x, 0, z};
      Vector3 s = server_->WorldToScreenPoint(p);
      if (onBox(s) || s.x < 1 || s.y < 1 || s.x > kWidth - 2 || s.y > kHeight - 2) continue;
      // Points close to the shadow's outline may be half lit: only clear cases are judged.
      bool blocked = SunBlocked(p, sun, boxMin, boxMax);
      bool clear = true;
      for (Vector3 d : {Vector3{0.2f, 0, 0}, Vector3{-0.2f, 0, 0}, Vector3{0, 0, 0.2f}, Vector3{0, 0, -0.2f}})
        clear = clear && SunBlocked(p + d, sun, boxMin, boxMax) == blocked;
      if (!clear) continue;
      int lit = Brightness(plain.PixelAtScreen(int(s.x), int(s.y)));
      int seen = Brightness(shadowed.PixelAtScreen(int(s.x), int(s.y)));
      if (blocked) {
        ++shadowedSeen;
        EXPECT_LT(seen, lit * 6 / 10) << "no shadow at (" << x << ", " << z << ")";
      } else {
        ++litSeen;
        EXPECT_NEAR(seen, lit, 6) << "shadow where the sun reaches (" << x << ", " << z << ")";
      }
    }
  }
  EXPECT_GT(shadowedSeen, 8) << "the scene must show some of the shadow";
  EXPECT_GT(litSeen, 100);
}

TEST_F(Picture, EdgesGetInBetweenColoursOnlyWhenSmoothed) {
  // A white square (a plane stood up to face the camera) turned 20 degrees on black: every pixel its
  // border crosses is partly covered.
  server_->SetCameraTransform({0, 0, -5}, {});
  server_->SetDirectionalLight({0, 0, 1}, Color::White(), 0.0f);
  server_->SetAmbient({1, 1, 1, 1});
  Quaternion facing = Quaternion::Euler(0, 0, 20) * Quaternion::Euler(-90, 0, 0);
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Plane, Matrix4::TRS({}, facing, {0.2f, 1, 0.2f})),
                    Color::White());
  struct Case {
    AntiAliasing mode;
    bool smoothed;
  } cases[] = {{AntiAliasing::Off, false}, {AntiAliasing::Smooth, true}, {AntiAliasing::Multisample, true}};
  for (const Case& c : cases) {
    SetPicture(false, c.mode);
    Image image = Render();
    const int inside = Image::Pixel(image.PixelAtScreen(kWidth / 2, kHeight / 2)).r;
    ASSERT_GT(inside, 150);
    int between = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int v = image.PixelAtScreen(x, y).r;
        if (v > 25 && v < inside - 25) ++between;
      }
    // The border runs about 4 x 2 units = some 300 pixels: smoothing blends most of them.
    if (c.smoothed) {
      EXPECT_GT(between, 150) << AntiAliasingName(c.mode);
    } else {
      EXPECT_LT(between, 10) << AntiAliasingName(c.mode);
    }
    const RenderStats& stats = server_->Stats();
    if (c.mode == AntiAliasing::Multisample) {
      EXPECT_TRUE(stats.samples > 1 || stats.smoothed) << "no multisampling: the smoothing pass stands in";
    } else {
      EXPECT_EQ(stats.samples, 1);
      EXPECT_EQ(stats.smoothed, c.mode == AntiAliasing::Smooth);
    }
  }
}

TEST_F(Picture, LightVariesAcrossALitSphere) {
  // The sun from the upper left and in front: brightest towards it, darkest on the lower right.
  server_->SetCameraTransform({0, 0, -4}, {});
  server_->SetDirectionalLight(Vector3{1, -1, 1}.Normalized(), Color::White(), 0.8f);
  server_->SetAmbient({0.3f, 0.3f, 0.3f, 1});
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Sphere, Matrix4::TRS({}, {}, {2, 2, 2})),
                    {0.8f, 0.8f, 0.8f, 1});
  SetPicture(true, AntiAliasing::Off);
  Image image = Render();
  // Points on the sphere's camera-facing surface (radius 1).
  auto at = [&](float x, float y) {
    Vector3 s = server_->WorldToScreenPoint({x, y, -std::sqrt(std::max(0.0f, 1 - x * x - y * y))});
    return Brightness(image.PixelAtScreen(int(s.x), int(s.y)));
  };
  int towardSun = at(-0.55f, 0.55f), centre = at(0, 0), away = at(0.55f, -0.55f);
  EXPECT_GT(towardSun, centre + 20);
  EXPECT_GT(centre, away + 20);
  // Brightness changes step by step across the sphere: many distinct values on the diagonal.
  int distinct = 0, last = -1;
  for (float t = -0.65f; t <= 0.65f; t += 0.05f) {
    int v = at(t, -t);
    if (std::abs(v - last) >= 3) ++distinct;
    last = v;
  }
  EXPECT_GT(distinct, 15);
}

TEST_F(Picture, BricksOfOneColourShowTheirJoint) {
  // Two bricks of the same colour side by side, lit straight on: the line where they meet is darker
  // than both brick faces, so a wall reads as bricks and not as one slab.
  server_->SetCameraTransform({0, 0, -3}, {});
  server_->SetDirectionalLight({0, 0, 1}, Color::White(), 0.7f);
  server_->SetAmbient({0.3f, 0.3f, 0.3f, 1});
  const Color brick{0.7f, 0.3f, 0.2f, 1};
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({-0.5f, 0, 0}, {}, {1, 0.5f, 0.4f})),
                    brick);
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube, Matrix4::TRS({0.5f, 0, 0}, {}, {1, 0.5f, 0.4f})),
                    brick);
  SetPicture(false, AntiAliasing::Off);
  Image image = Render();
  auto at = [&](Vector3 world) {
    Vector3 s = server_->WorldToScreenPoint(world);
    return int(image.PixelAtScreen(int(std::lround(s.x)), int(s.y)).r);
  };
  int left = at({-0.5f, 0, -0.2f}), right = at({0.5f, 0, -0.2f}), joint = at({0, 0, -0.2f});
  ASSERT_GT(left, 100);
  ASSERT_GT(right, 100);
  EXPECT_LT(joint, std::min(left, right) - 30);
}

TEST_F(Picture, LowerSceneResolutionStillFillsTheFullImage) {
  server_->SetCameraTransform({0, 0, -5}, {});
  server_->SetDirectionalLight({0, 0, 1}, Color::White(), 0.7f);
  server_->SetAmbient({0.3f, 0.3f, 0.3f, 1});
  server_->SetColor(server_->CreateMeshInstance(PrimitiveMesh::Cube), Color::Red());
  SetPicture(true, AntiAliasing::Multisample, 0.5f);
  Image image = Render();
  EXPECT_EQ(server_->Stats().sceneWidth, kWidth / 2);
  EXPECT_EQ(server_->Stats().sceneHeight, kHeight / 2);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  EXPECT_GT(image.PixelAtScreen(kWidth / 2, kHeight / 2).r, 150);
  EXPECT_EQ(image.PixelAtScreen(5, 5).r, 0);
  // The lost-level grading works on the smaller scene too.
  server_->SetSaturation(-1);
  Image::Pixel grey = Render().PixelAtScreen(kWidth / 2, kHeight / 2);
  EXPECT_NEAR(grey.r, grey.g, 2);
  EXPECT_GT(grey.r, 20);
}

}  // namespace
}  // namespace shackle
