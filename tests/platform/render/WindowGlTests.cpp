// Frames drawn in a real window on an X server (Xvfb, no window manager), read back from the X server
// as a player's screen shows them. Skipped, with a message, where Xvfb is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "OverlayQuads.h"
#include "XServer.h"
#include "platform/render/Render.h"
// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace shackle {
namespace {

using shackle::testing::OnPath;
using shackle::testing::XServer;

constexpr int kWidth = 160, kHeight = 120;

// What the X server shows in the device's window, pixel by pixel (0xRRGGBB, rows top first).
class WindowPicture {
 public:
  WindowPicture() : display_(XOpenDisplay(XServer::Get().Display().c_str())) {}
  ~WindowPicture() {
    if (display_) XCloseDisplay(display_);
  }
  bool Open() const { return display_ != nullptr; }

  // The one shown top-level window of our size (the server has no window manager to wrap it).
  Window Find() {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    XQueryTree(display_, root, &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.width == kWidth &&
          a.height == kHeight)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  std::vector<uint32_t> Read(Window window) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display_, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return pixels;
  }

  // The picture once the driver's copy has reached the server: the window's centre shows `centre`.
  std::vector<uint32_t> ReadWhenCentreIs(Window window, uint32_t centre) {
    std::vector<uint32_t> pixels;
    for (int tries = 0; tries < 200; ++tries) {
      XSync(display_, False);
      pixels = Read(window);
      if (pixels.size() == size_t(kWidth) * kHeight && pixels[(kHeight / 2) * kWidth + kWidth / 2] == centre) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pixels;
  }

 private:
  Display* display_;
};

uint32_t Rgb(const Image& image, int x, int yFromTop) {
  const uint8_t* p = image.rgba.data() + (size_t(yFromTop) * image.width + x) * 4;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

class RenderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb): no window to draw in";
    ASSERT_TRUE(XServer::Get().Running()) << "Xvfb did not start";
    setenv("DISPLAY", XServer::Get().Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    RenderDeviceOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.backend = RenderBackend::Window;
    o.vsync = false;
    std::string error;
    device_ = RenderDevice::Create(o, error);
    ASSERT_NE(device_, nullptr) << error;
    server_ = RenderServer::Create(device_.get());
    server_->SetClearColor({0.53f, 0.74f, 0.86f, 1});
    ASSERT_TRUE(screen_.Open());
    window_ = screen_.Find();
    ASSERT_NE(window_, 0u) << "the device's window is not on the server";
  }
  void TearDown() override {
    server_.reset();
    device_.reset();
  }

  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<RenderServer> server_;
  WindowPicture screen_;
  Window window_ = 0;
};

// The loading screen's first frame: an opaque picture over the whole window, and on it a textured
// panel whose alpha varies and a half-transparent strip, which blend with what lies under them.
OverlayList LoadingScreen(TextureId texture, Color cover) {
  OverlayList o;
  o.Quad(0, 0, 40, 40, {1, 1, 0, 1});  // under the cover, never seen
  o.Quad(0, 0, kWidth, kHeight, cover);
  o.Quad(30, 30, 130, 90, {1, 1, 1, 1}, texture);
  o.Quad(0, 50, kWidth, 70, {0.9f, 0.2f, 0.1f, 0.5f});
  return o;
}

// Without read-back a covered frame skips the final image and its copy to the window: the window
// must show the very pixels the full path (final image, then copied) shows, and nothing is left to
// read. A frame the cover does not hold for still takes the full path.
TEST_F(RenderWindow, ACoveredFrameDrawnStraightIntoTheWindowShowsThePixelsOfTheFullPath) {
  std::vector<uint8_t> rgba(size_t(8) * 8 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = uint8_t(i * 3), rgba[i + 1] = uint8_t(255 - i), rgba[i + 2] = 90, rgba[i + 3] = uint8_t(i * 2 + 40);
  }
  const TextureId texture = server_->CreateTexture(8, 8, rgba);
  const Color cover{0.17f, 0.23f, 0.33f, 1};
  OverlayList loading = LoadingScreen(texture, cover);
  const uint32_t coverIndex = 6;

  loading.Send(*server_);
  server_->MarkOverlayCover(coverIndex);
  ASSERT_TRUE(server_->Draw()) << server_->LastError();
  EXPECT_TRUE(server_->Stats().sceneCovered);
  EXPECT_FALSE(server_->Stats().straightToWindow) << "read-back is on unless told otherwise";
  Image full;
  ASSERT_TRUE(server_->ReadPixels(&full));
  const uint32_t centre = Rgb(full, kWidth / 2, kHeight / 2);
  const std::vector<uint32_t> shownFull = screen_.ReadWhenCentreIs(window_, centre);

  // Something else in between, so the next picture cannot be this one still showing.
  OverlayList red;
  red.Quad(0, 0, kWidth, kHeight, {1, 0, 0, 1});
  red.Send(*server_);
  server_->MarkOverlayCover(0);
  ASSERT_TRUE(server_->Draw()) << server_->LastError();
  ASSERT_EQ(screen_.ReadWhenCentreIs(window_, 0xff0000u)[(kHeight / 2) * kWidth + kWidth / 2], 0xff0000u);

  server_->SetReadBack(false);
  loading.Send(*server_);
  server_->MarkOverlayCover(coverIndex);
  ASSERT_TRUE(server_->Draw()) << server_->LastError();
  EXPECT_TRUE(server_->Stats().straightToWindow);
  EXPECT_EQ(server_->Stats().drawCalls, 3) << "the cover, the panel and the strip";
  const std::vector<uint32_t> shownStraight = screen_.ReadWhenCentreIs(window_, centre);
  Image none;
  EXPECT_FALSE(server_->ReadPixels(&none)) << "no final image was made to read";

  ASSERT_EQ(shownFull.size(), size_t(kWidth) * kHeight);
  ASSERT_EQ(shownStraight.size(), shownFull.size());
  int differing = 0, notAsRead = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      differing += shownStraight[size_t(y) * kWidth + x] != shownFull[size_t(y) * kWidth + x];
      notAsRead += shownFull[size_t(y) * kWidth + x] != Rgb(full, x, y);
    }
  EXPECT_EQ(notAsRead, 0) << "the window shows the final image as read back";
  EXPECT_EQ(differing, 0) << "the straight frame shows other pixels than the full path";
  EXPECT_NE(shownFull[size_t(60) * kWidth + 80], shownFull[size_t(10) * kWidth + 10]) << "the panels show";

  // The same overlay without its mark: the scene is drawn, through the final image.
  loading.Send(*server_);
  ASSERT_TRUE(server_->Draw()) << server_->LastError();
  EXPECT_FALSE(server_->Stats().sceneCovered);
  EXPECT_FALSE(server_->Stats().straightToWindow);
  EXPECT_TRUE(server_->ReadPixels(&none));
}

// Where EGL has no driver to offer (glvnd finds no vendor), the window's context comes through GLX
// and draws as before. Its own process under CTest, so EGL has not been set up by another test.
TEST(RenderWindowFallback, WhereEglCannotMakeTheContextTheWindowGetsOneThroughGlx) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (package xvfb): no window to draw in";
  ASSERT_TRUE(XServer::Get().Running()) << "Xvfb did not start";
  setenv("DISPLAY", XServer::Get().Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_VIDEO_X11_FORCE_EGL");
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
  RenderDeviceOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.backend = RenderBackend::Window;
  std::string error;
  std::unique_ptr<RenderDevice> device = RenderDevice::Create(o, error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->Width(), kWidth);
  auto server = RenderServer::Create(device.get());
  OverlayList green;
  green.Quad(0, 0, kWidth, kHeight, {0, 1, 0, 1});
  green.Send(*server);
  server->MarkOverlayCover(0);
  ASSERT_TRUE(server->Draw()) << server->LastError();
  Image image;
  ASSERT_TRUE(server->ReadPixels(&image));
  EXPECT_EQ(Rgb(image, kWidth / 2, kHeight / 2), 0x00ff00u);
  WindowPicture screen;
  ASSERT_TRUE(screen.Open());
  const Window window = screen.Find();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(screen.ReadWhenCentreIs(window, 0x00ff00u)[(kHeight / 2) * kWidth + kWidth / 2], 0x00ff00u);
}

}  // namespace
}  // namespace shackle
