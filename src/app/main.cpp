// shacklerun: plays the game in a window, or runs it headless with fixed 1/60 s frames.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Session.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/animation/Animation.h"
#include "platform/input/Input.h"
#include "platform/nav/NavService.h"
#include "platform/outside/OutsideService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Render.h"
#include "platform/render/RenderService.h"
#include "platform/store/ProgressStore.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiService.h"

#ifndef SHACKLE_VERSION
#define SHACKLE_VERSION "0.0.0"
#endif
#ifndef SHACKLE_ASSETS_DIR
#define SHACKLE_ASSETS_DIR "assets"
#endif

namespace shackle {
namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
// Windowed frames are capped at the engine's target frame rate and never count longer than this, so a
// stall (a dragged window) does not throw the game forward.
constexpr float kLongestFrame = 0.1f;

// The run ended with saved progress that never reached the file (see --help).
constexpr int kExitUnsaved = 3;

int Fail(const std::string& message) {
  LogError("shacklerun: %s", message.c_str());
  return 2;
}

// Assets are found beside the source tree the game was built from, or installed beside the executable.
std::string FindAssets(const char* argv0) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(SHACKLE_ASSETS_DIR) / "scenes/index.json", ec))
    return SHACKLE_ASSETS_DIR;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec) {
    auto installed = exe.parent_path().parent_path() / "share/shacklerun/assets";
    if (std::filesystem::exists(installed / "scenes/index.json", ec)) return installed.string();
  }
  (void)argv0;
  return SHACKLE_ASSETS_DIR;
}

int Run(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) return Fail(error);
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("shacklerun %s\n", SHACKLE_VERSION);
    return 0;
  }
  // Scenario and trace files first, so a bad path stops the run before anything starts. The session
  // outlives the engine: the trace hears every effect up to the engine's end.
  RunSession session;
  if (!session.Open(options.scenario, options.trace, error)) return Fail(error);

  std::string dataDir = options.dataDir.empty() ? DefaultDataFolder() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return Fail("cannot create the data folder " + dataDir + ": " + ec.message());
  std::string storePath = options.store.empty() ? DefaultStorePath(dataDir) : options.store;
  std::unique_ptr<ProgressStore> store = ProgressStore::Open(storePath);
  // The store has said why in its one line (and left the file as it was).
  if (!store) return 2;

  Engine engine(options.seed);
  engine.Service<SavedProgress>().Use(std::move(store));
  // Headless runs report the pages the game opens (the trace's url lines) but start no browser.
  BrowserLauncher launcher;
  if (options.headless) launcher = [](const std::string&) { return true; };
  // What the game trusts (the addresses it opens, the test build) comes from its own assets only.
  const std::string assets = FindAssets(argv[0]);
  engine.Service<OutsideService>().Configure(dataDir, !options.headless, launcher,
                                             std::filesystem::path(assets) / "settings/build.json");
  session.Start(engine, {float(options.width), float(options.height)});
  // A scenario's "button" line presses the shown button bound to that operation, as a tap would.
  if (ScenarioRunner* runner = session.Runner())
    runner->SetButtonHook([&engine](const std::string& operation, std::string& error) {
      Button* button = engine.Service<UiService>().FindButtonBoundTo(operation);
      if (button && button->Press()) return true;
      error = "no visible, active button bound to \"" + operation + "\"";
      return false;
    });
  // The bot plays through the input only; --autoplay starts it on, a scenario's "autoplay" line
  // switches it.
  Autoplay bot(engine.Service<Input>(), SceneView(engine), options.seed);
  bot.SetEnabled(options.autoplay);
  if (ScenarioRunner* runner = session.Runner())
    runner->SetAutoplayHook([&bot](bool on, std::string&) {
      bot.SetEnabled(on);
      return true;
    });
  if (!UseAssets(engine, assets, error)) return Fail(error);
  if (engine.SceneList().empty()) return Fail(assets + "/scenes/index.json lists no scene");
  // Sound: every clip is synthesized now, before the first scene, so no first use stalls a frame. Only
  // windowed play opens the sound card; without one the game plays on silently.
  AudioService& audio = engine.Service<AudioService>();
  audio.SetClipFolder(assets + "/audio");
  audio.Clips().LoadAll();
  if (!options.headless && !audio.OpenOutput())
    LogWarning("shacklerun: playing without sound: %s", audio.OutputError().c_str());

  // Navigation and physics settings and animation controllers come from the assets folder too.
  if (!engine.Service<NavService>().LoadSettings(assets, error)) return Fail(error);
  if (!engine.Service<PhysicsService>().LoadSettings(assets, error)) return Fail(error);
  engine.Service<AnimationService>().SetFolder(assets + "/animation");

  // Drawing: a window, or offscreen for a headless screenshot; a plain headless run draws nothing.
  std::unique_ptr<RenderDevice> device;
  bool draw = !options.headless || !options.screenshot.empty();
  if (draw) {
    RenderDeviceOptions deviceOptions;
    // The window's size and full screen come from settings.json unless the command line says otherwise.
    const Settings& settings = engine.Service<OutsideService>().Services().GetSettings();
    deviceOptions.width = options.sizeGiven ? options.width : settings.windowWidth;
    deviceOptions.height = options.sizeGiven ? options.height : settings.windowHeight;
    deviceOptions.fullscreen = options.fullscreen || settings.fullScreen;
    deviceOptions.headless = options.headless;
    device = RenderDevice::Create(deviceOptions, error);
    if (!device) return Fail("no picture can be drawn: " + error);
  }
  // The scene's render components feed the service's server; the device is handed back before it goes.
  RenderService& render = engine.Service<RenderService>();
  render.SetAssetsFolder(assets);
  render.UseDevice(device.get());
  struct DeviceRelease {
    RenderService& render;
    ~DeviceRelease() { render.UseDevice(nullptr); }
  } deviceRelease{render};
  RenderServer& renderer = render.Server();
  renderer.SetClearColor({0.53f, 0.74f, 0.86f, 1.0f});
  Input& input = engine.Service<Input>();

  if (!engine.LoadSceneNow(engine.SceneList().front())) return Fail(engine.SceneError());

  auto last = std::chrono::steady_clock::now();
  for (;;) {
    if (options.seconds && engine.Time().unscaledTime + 1e-9 >= *options.seconds) break;
    float dt = kHeadlessFrame;
    // A quit asked by the game (its quit panel) or by the window ends the run, headless too.
    if (input.QuitRequested()) break;
    if (!options.headless) {
      input.PollDevice();
      if (input.QuitRequested()) break;
      if (input.KeyPressed("f11")) device->ToggleFullscreen();
      auto now = std::chrono::steady_clock::now();
      dt = std::min(std::chrono::duration<float>(now - last).count(), kLongestFrame);
      last = now;
    }
    session.BeforeFrame();
    if (session.QuitRequested()) break;
    bot.BeforeFrame();
    engine.Frame(dt);
    // Draw follows the drawable's size each frame (a resized window) and, in a window, shows the frame.
    if (draw && !renderer.Draw()) return Fail("drawing failed: " + renderer.LastError());
    input.EndFrame();
    if (!options.headless && engine.TargetFrameRate() > 0) {
      auto frameEnd = last + std::chrono::microseconds(1000000 / engine.TargetFrameRate());
      std::this_thread::sleep_until(frameEnd);
    }
  }
  engine.ApplicationQuit();
  // A last try at changes a full disk kept back, before the trace's final line; what still does not
  // reach the file is lost, and the exit status says so.
  ProgressStore& saved = Saved(engine);
  saved.Save();
  const size_t unsaved = saved.UnsavedCount();
  session.Finish();
  if (!options.screenshot.empty()) {
    if (!device) return Fail("--screenshot needs a picture");
    if (engine.Time().frameCount == 0) {
      render.PushFrame();
      if (!renderer.Draw()) return Fail("drawing failed: " + renderer.LastError());
    }
    if (!renderer.SaveScreenshotPng(options.screenshot, error)) return Fail(error);
  }
  // The store names the lost keys' count in its own line when the engine closes it.
  if (unsaved > 0) return kExitUnsaved;
  return 0;
}

}  // namespace
}  // namespace shackle

int main(int argc, char** argv) { return shackle::Run(argc, argv); }
