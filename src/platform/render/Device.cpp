// The GL 3.3 core context: an SDL window, SDL's offscreen driver (EGL underneath), or EGL directly
// (surfaceless, else a pbuffer) so the renderer also runs with no display, as on CI.
#include <SDL2/SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstdlib>
#include <cstring>

#include "platform/render/Render.h"

namespace shackle {

const char* BackendName(RenderBackend backend) {
  switch (backend) {
    case RenderBackend::Auto: return "auto";
    case RenderBackend::Window: return "window";
    case RenderBackend::SdlOffscreen: return "SDL offscreen (EGL)";
    case RenderBackend::Egl: return "EGL";
  }
  return "?";
}

namespace {

std::string DescribeContext(RenderBackend backend) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(BackendName(backend)) + ": OpenGL " + (version ? version : "?") + " on " +
         (renderer ? renderer : "?");
}

bool HasGl33() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major > 3 || (major == 3 && minor >= 3);
}

// SDL window, on screen or through the offscreen driver.
class SdlDevice final : public RenderDevice {
 public:
  ~SdlDevice() override {
    if (watching_) SDL_DelEventWatch(&SdlDevice::WatchSize, this);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (offscreen_) SDL_VideoQuit();
    else SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static std::unique_ptr<RenderDevice> Open(const RenderDeviceOptions& o, bool offscreen, std::string& error) {
    auto device = std::unique_ptr<SdlDevice>(new SdlDevice());
    device->offscreen_ = offscreen;
    // The offscreen driver is picked by name so SDL_VIDEODRIVER in the environment cannot redirect it.
    int rc = offscreen ? SDL_VideoInit("offscreen") : SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (rc != 0) {
      error = std::string(offscreen ? "SDL offscreen video: " : "SDL video: ") + SDL_GetError();
      return nullptr;
    }
    // SDL_VIDEODRIVER=offscreen (or dummy) makes windows nobody can see: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!offscreen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      error = std::string("SDL's \"") + driver + "\" video driver shows nothing on screen (SDL_VIDEODRIVER)";
      return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!offscreen) {
      if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
      if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
      if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    device->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       o.width, o.height, flags);
    if (!device->window_) {
      error = std::string("SDL window: ") + SDL_GetError();
      return nullptr;
    }
    device->context_ = SDL_GL_CreateContext(device->window_);
    if (!device->context_) {
      error = std::string("SDL GL 3.3 core context: ") + SDL_GetError();
      return nullptr;
    }
    if (!HasGl33()) {
      error = "SDL context is older than OpenGL 3.3";
      return nullptr;
    }
    device->backend_ = offscreen ? RenderBackend::SdlOffscreen : RenderBackend::Window;
    if (!offscreen) {
      device->onX11_ = driver && std::strcmp(driver, "x11") == 0;
      SDL_AddEventWatch(&SdlDevice::WatchSize, device.get());
      device->watching_ = true;
    }
    device->fullscreen_ = o.fullscreen;
    if (o.fullscreen && !offscreen) device->fullscreenAskedAt_ = SDL_GetTicks64();
    device->targetWidth_ = o.width;
    device->targetHeight_ = o.height;
    device->SetVsync(o.vsync);
    return device;
  }

  RenderBackend Backend() const override { return backend_; }
  std::string Description() const override { return DescribeContext(backend_); }
  int Width() const override {
    if (offscreen_) return targetWidth_;
    MeasureIfChanged();
    return drawableWidth_;
  }
  int Height() const override {
    if (offscreen_) return targetHeight_;
    MeasureIfChanged();
    return drawableHeight_;
  }
  void SetSize(int width, int height) override {
    if (width <= 0 || height <= 0) return;
    targetWidth_ = width;
    targetHeight_ = height;
    if (!offscreen_) SDL_SetWindowSize(window_, width, height);
  }
  void SetFullscreen(bool fullscreen) override {
    if (offscreen_ || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
      fullscreen_ = fullscreen;
    // Granted or not, the window may now have another size: measure again.
    sizeChanged_ = true;
    fullscreenAskedAt_ = SDL_GetTicks64();
  }
  bool IsFullscreen() const override { return fullscreen_; }
  void SetVsync(bool vsync) override {
    // Adaptive vsync first where the driver has it, then plain.
    if (vsync && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  }
  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  void SwapBuffers() override {
    if (offscreen_) return;
    SDL_GL_SwapWindow(window_);
    SettleFullscreenRequest();
  }

 private:
  SdlDevice() = default;

  // SDL tells of every size change of the window, its own full-screen switch included.
  static int WatchSize(void* self, SDL_Event* e) {
    auto* device = static_cast<SdlDevice*>(self);
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        e->window.windowID == SDL_GetWindowID(device->window_))
      device->sizeChanged_ = true;
    return 0;
  }

  // The drawable's size in pixels as the window system has it, read again after each size change.
  // SDL's own figure is the size it asked for: a full-screen request that no window manager grants
  // (or one refuses) leaves SDL reporting the screen's size while the window keeps its own, and a
  // picture drawn for the screen would show only its corner. On X the drawable itself says.
  void MeasureIfChanged() const {
    if (!sizeChanged_) return;
    sizeChanged_ = false;
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    if (!onX11_) return;
    EGLint w = 0, h = 0;
    if (EGLDisplay egl = eglGetCurrentDisplay(); egl != EGL_NO_DISPLAY) {
      // Mesa asks the X server for an X window surface's size.
      EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
      if (surface == EGL_NO_SURFACE || !eglQuerySurface(egl, surface, EGL_WIDTH, &w) ||
          !eglQuerySurface(egl, surface, EGL_HEIGHT, &h))
        return;
    } else {
      Display* display = glXGetCurrentDisplay();
      GLXDrawable drawable = glXGetCurrentDrawable();
      if (!display || !drawable) return;
      unsigned int gw = 0, gh = 0;
      glXQueryDrawable(display, drawable, GLX_WIDTH, &gw);
      glXQueryDrawable(display, drawable, GLX_HEIGHT, &gh);
      w = EGLint(gw), h = EGLint(gh);
    }
    if (w > 0 && h > 0) drawableWidth_ = int(w), drawableHeight_ = int(h);
  }

  // Half a second after a full-screen request (either way) the window system has answered: where SDL
  // still counts a size the drawable does not have, nobody acted on it (no window manager, or one that
  // refused). SDL is put back in step: out of full screen if it thinks it is in, and told the window's
  // own size, so its sizes (and with them the mouse's pixels) are the window's again and the next F11
  // asks anew. On X a screen unit is a pixel.
  void SettleFullscreenRequest() {
    if (fullscreenAskedAt_ == 0 || SDL_GetTicks64() - fullscreenAskedAt_ < 500) return;
    fullscreenAskedAt_ = 0;
    sizeChanged_ = true;
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GL_GetDrawableSize(window_, &sdlWidth, &sdlHeight);
    int width = Width(), height = Height();
    if (width == sdlWidth && height == sdlHeight) return;
    if (fullscreen_) SDL_SetWindowFullscreen(window_, 0);
    fullscreen_ = false;
    SDL_SetWindowSize(window_, width, height);
    sizeChanged_ = true;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  int targetWidth_ = 0, targetHeight_ = 0;
  RenderBackend backend_ = RenderBackend::Window;
  bool onX11_ = false;
  bool watching_ = false;
  Uint64 fullscreenAskedAt_ = 0;  // SDL ticks of the last full-screen request not yet settled
  mutable bool sizeChanged_ = true;
  mutable int drawableWidth_ = 0, drawableHeight_ = 0;
};

// EGL without SDL: Mesa's surfaceless platform, else the default display with a 1 x 1 pbuffer. The
// renderer draws into its own framebuffer, so the surface only has to make the context current.
class EglDevice final : public RenderDevice {
 public:
  ~EglDevice() override {
    if (display_ != EGL_NO_DISPLAY) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
      if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
      eglTerminate(display_);
    }
  }

  static std::unique_ptr<RenderDevice> Open(const RenderDeviceOptions& o, std::string& error) {
    auto device = std::unique_ptr<EglDevice>(new EglDevice());
    device->width_ = o.width;
    device->height_ = o.height;
    std::string surfacelessError;
    if (device->Try(true, surfacelessError)) return device;
    device->Reset();
    std::string pbufferError;
    if (device->Try(false, pbufferError)) return device;
    error = "EGL surfaceless: " + surfacelessError + "; EGL pbuffer: " + pbufferError;
    return nullptr;
  }

  RenderBackend Backend() const override { return RenderBackend::Egl; }
  std::string Description() const override { return DescribeContext(RenderBackend::Egl); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height) override {
    if (width > 0 && height > 0) width_ = width, height_ = height;
  }
  void SetFullscreen(bool) override {}
  bool IsFullscreen() const override { return false; }
  void SetVsync(bool) override {}
  void SetTitle(const std::string&) override {}
  void MakeCurrent() override { eglMakeCurrent(display_, surface_, surface_, context_); }
  void SwapBuffers() override {}

 private:
  EglDevice() = default;

  void Reset() {
    if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
    display_ = EGL_NO_DISPLAY;
    context_ = EGL_NO_CONTEXT;
    surface_ = EGL_NO_SURFACE;
  }

  bool Try(bool surfaceless, std::string& error) {
    if (surfaceless) {
      if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL_MESA_platform_surfaceless missing";
        return false;
      }
      // Through the client extension: epoxy only resolves the EGL 1.5 core call once a display is
      // current, which is exactly what is missing here.
      if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base")) {
        error = "EGL_EXT_platform_base missing";
        return false;
      }
      display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    } else {
      display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
      error = "no EGL display";
      display_ = EGL_NO_DISPLAY;
      return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      error = "desktop OpenGL not offered through EGL";
      return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) {
      error = "no EGL config for desktop OpenGL";
      return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) {
      error = "eglCreateContext for OpenGL 3.3 core failed";
      return false;
    }
    if (!surfaceless) {
      const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surface_ = eglCreatePbufferSurface(display_, config, pbufferAttribs);
      if (surface_ == EGL_NO_SURFACE) {
        error = "eglCreatePbufferSurface failed";
        return false;
      }
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
      error = "eglMakeCurrent failed";
      return false;
    }
    if (!HasGl33()) {
      error = "EGL context is older than OpenGL 3.3";
      return false;
    }
    return true;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_ = 0, height_ = 0;
};

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

std::unique_ptr<RenderDevice> RenderDevice::Create(const RenderDeviceOptions& options, std::string& error) {
  if (options.width <= 0 || options.height <= 0) {
    error = "render target size must be positive";
    return nullptr;
  }
  RenderBackend backend = options.backend;
  if (backend == RenderBackend::Auto)
    backend = options.headless || !HasDisplay() ? RenderBackend::SdlOffscreen : RenderBackend::Window;
  std::string reasons;
  if (backend == RenderBackend::Window) {
    if (!HasDisplay()) {
      error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return nullptr;
    }
    // On X the context comes through EGL where it can: SDL then makes no GLX probe context and
    // searches no GLX visual, which with a software driver is about a fifth of opening the window.
    // The same window, events and swap interval; where EGL cannot make the context, through GLX. An
    // SDL_VIDEO_X11_FORCE_EGL in the environment still decides.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (auto device = SdlDevice::Open(options, false, error)) return device;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    if (auto device = SdlDevice::Open(options, false, error)) return device;
    return nullptr;
  }
  if (backend == RenderBackend::SdlOffscreen) {
    if (auto device = SdlDevice::Open(options, true, error)) return device;
    reasons = error;
    if (options.backend == RenderBackend::SdlOffscreen) return nullptr;
  }
  // Auto falls through to EGL when SDL's offscreen driver could not make the context.
  if (auto device = EglDevice::Open(options, error)) return device;
  error = "no OpenGL 3.3 core context could be made (" + (reasons.empty() ? "" : reasons + "; ") + error + ")";
  return nullptr;
}

}  // namespace shackle
