// shacklerun: plays the game in a window, or runs it headless with fixed 1/60 s frames.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/ButtonAim.h"
#include "app/GamePreparation.h"
#include "app/LevelCheck.h"
#include "app/Options.h"
#include "app/Recorder.h"
#include "app/Session.h"
#include "app/StartClock.h"
#include "app/StopSignals.h"
#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/render/RenderComponents.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

#ifndef SHACKLE_VERSION
#define SHACKLE_VERSION "0.0.0"
#endif
#ifndef SHACKLE_ASSETS_DIR
#define SHACKLE_ASSETS_DIR "assets"
#endif

namespace shackle {
namespace {

// Every run, windowed too, plays in frames of exactly this much game time, so a windowed run and its
// recording replayed headless see the same frames. A window draws the latest frame; when the display
// is slower than the game, several frames run before one is drawn.
constexpr float kFrame = 1.0f / 60.0f;
// Real time a window catches up at most at once, so a stall (a dragged window) does not throw the game
// forward: the rest is dropped.
constexpr double kLongestCatchUp = 0.1;

// The exit code of a bad flag or a bad file.
constexpr int kDataError = 2;
// The run ended with saved progress that never reached the file (see --help).
constexpr int kExitUnsaved = 3;

int Fail(const std::string& message) {
  LogError("shacklerun: %s", message.c_str());
  return kDataError;
}

// A picture file is checked before the run as the trace is, so a folder that cannot be written stops the
// run at once rather than after it. A file this makes is taken away again; the end of the run writes it.
bool CanWritePicture(const std::string& path, std::string& error) {
  std::error_code ec;
  bool existed = std::filesystem::exists(path, ec);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) {
    error = "cannot write the screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  if (!existed) std::filesystem::remove(path, ec);
  return true;
}

// A --store file goes in a folder that is already there: a typo must not make folders. The data folder
// is the exception, as the game makes that one itself.
bool StoreFolderExists(const std::string& storePath, std::string& error) {
  if (storePath == ":memory:") return true;
  std::filesystem::path folder = std::filesystem::path(storePath).parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
  error = "the folder of --store " + storePath + " does not exist: " + folder.string();
  return false;
}

// Assets are found installed beside the executable (PREFIX/bin and PREFIX/share/shacklerun/assets), so
// an installed copy plays its own even where the source tree is still there; else in the source tree
// the game was built from.
std::string FindAssets() {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec) {
    auto installed = exe.parent_path().parent_path() / "share/shacklerun/assets";
    if (std::filesystem::exists(installed / "scenes/index.json", ec)) return installed.string();
  }
  return SHACKLE_ASSETS_DIR;
}

// The one line a headless run ends with: game seconds, the level reached and how it stands, and where
// the trace is.
std::string Summary(Engine& engine, const RunSession& session, int stopSignal) {
  ProgressStore& saved = Saved(engine);
  const MainGame* hub = engine.FindComponent<MainGame>();
  const char* result = !hub                 ? "not started"
                       : hub->IsWon()        ? "won"
                       : hub->LevelLost()    ? "lost"
                       : hub->LevelStarted() ? "playing"
                                             : "not started";
  char head[200];
  std::snprintf(head, sizeof head, "shacklerun: %s%.1f s of game time, level %d (world %d) %s; trace: ",
                stopSignal == SIGINT    ? "stopped by SIGINT after "
                : stopSignal == SIGTERM ? "stopped by SIGTERM after "
                                        : "",
                engine.Time().unscaledTime, saved.GetInt(keys::kProgressLevel), saved.GetInt(keys::kWorld), result);
  return head + (session.TracePath().empty() ? std::string("none") : session.TracePath());
}

int Run(int argc, char** argv) {
  StartClock startClock;
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) return Fail(error);
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("shacklerun %s\nassets: %s\n", SHACKLE_VERSION, FindAssets().c_str());
    return 0;
  }
  // The designer's check plays nothing: it boots every layout headless in memory and reports.
  if (options.checkLevels) return RunLevelCheck(options.assetsDir.empty() ? FindAssets() : options.assetsDir, stdout);
  // Scenario and trace files first, so a bad path stops the run before anything starts. The session
  // outlives the engine: the trace hears every effect up to the engine's end.
  RunSession session;
  if (!session.Open(options.scenario, options.trace, error)) return Fail(error);
  if (!options.screenshot.empty() && !CanWritePicture(options.screenshot, error)) return Fail(error);
  std::unique_ptr<Recorder> recorder;
  if (!options.record.empty() && !(recorder = Recorder::Open(options.record, error))) return Fail(error);
  // A recording says how it was made: its seed (unless --seed says otherwise), its saved progress (kept
  // in memory unless --store names a store, so a replay never touches a player's own) and its ads.
  const Scenario* scenario = session.OpenedScenario();
  uint64_t seed = options.seed;
  if (std::optional<uint64_t> recorded = scenario ? scenario->RecordedSeed() : std::nullopt) {
    if (!options.seedGiven) seed = *recorded;
    else if (*recorded != seed)
      LogWarning("shacklerun: the scenario was recorded with seed %llu; --seed %llu plays it differently",
                 (unsigned long long)*recorded, (unsigned long long)seed);
  }
  if (scenario && scenario->HoldsSavedProgress() && options.store.empty()) options.store = ":memory:";
  // Ads show as the recording saw them, so a headless recording watched in a window plays the same.
  const std::optional<bool> recordedCards = scenario ? scenario->AdCards() : std::nullopt;
  const bool adCards = recordedCards.value_or(!options.headless);
  // And on the screen it was made on, unless --size says otherwise: the interface lays out as it did.
  const std::optional<Vector2> recordedScreen =
      scenario && !options.sizeGiven ? scenario->RecordedScreen() : std::nullopt;

  std::string dataDir = options.dataDir.empty() ? DefaultDataFolder() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return Fail("cannot create the data folder " + dataDir + ": " + ec.message());
  std::string storePath = options.store.empty() ? DefaultStorePath(dataDir) : options.store;
  if (!StoreFolderExists(storePath, error)) return Fail(error);
  std::unique_ptr<ProgressStore> store = ProgressStore::Open(storePath);
  // The store has said why in its one line (and left the file as it was).
  if (!store) return 2;

  Engine engine(seed);
  engine.Service<SavedProgress>().Use(std::move(store));
  // Headless runs report the pages the game opens (the trace's url lines) but start no browser.
  BrowserLauncher launcher;
  if (options.headless) launcher = [](const std::string&) { return true; };
  // Drawing: a window, or offscreen for a screenshot; a plain headless run draws nothing.
  bool draw = !options.headless || !options.screenshot.empty();
  // What the game trusts (the addresses it opens, the test build) comes from its own assets only.
  const std::string assets = options.assetsDir.empty() ? FindAssets() : options.assetsDir;
  OutsideService& outside = engine.Service<OutsideService>();
  if (std::optional<PlaySettings> recorded = scenario ? scenario->RecordedSettings() : std::nullopt)
    outside.AdjustSettings([play = *recorded](Settings& settings) { ApplyPlaySettings(play, settings); });
  outside.Configure(dataDir, adCards, launcher, std::filesystem::path(assets) / "settings/build.json", draw || adCards);

  if (options.timeStart) startClock.Mark("set-up");
  // The game is read on a thread of its own while this one opens the window (SDL's video calls stay
  // on the main thread, and the GL context with them); nothing else touches the engine until the
  // thread is joined. A run that draws nothing reads it here and now, in the same order.
  std::optional<BesideClock> besideClock;
  std::string prepareError;
  bool prepared = false;
  auto prepare = [&] {
    besideClock.emplace();
    prepared = PrepareGame(engine, assets, dataDir, *besideClock, prepareError);
  };
  // The picture comes before sound and assets, so a run that cannot have one says so first and alone.
  std::unique_ptr<RenderDevice> device;
  if (draw) {
    RenderDeviceOptions deviceOptions;
    // The window's size and full screen come from settings.json unless the command line says otherwise.
    const Settings& settings = outside.Services().GetSettings();
    deviceOptions.width = options.sizeGiven ? options.width : settings.windowWidth;
    deviceOptions.height = options.sizeGiven ? options.height : settings.windowHeight;
    if (recordedScreen) {
      deviceOptions.width = int(recordedScreen->x);
      deviceOptions.height = int(recordedScreen->y);
    }
    deviceOptions.fullscreen = options.fullscreen || settings.fullScreen;
    deviceOptions.headless = options.headless;
    // Play is in a window or not at all: drawing offscreen where nobody sees it is for --headless and
    // --screenshot only.
    if (options.screenshot.empty()) deviceOptions.backend = RenderBackend::Window;
    std::jthread beside(prepare);
    device = RenderDevice::Create(deviceOptions, error);
    beside.join();
    if (!device && deviceOptions.backend == RenderBackend::Window)
      return Fail("no window can be opened: " + error + "; to run without one, add --headless");
    if (!device) return Fail("no picture can be drawn: " + error);
  } else {
    prepare();
  }
  if (options.timeStart) startClock.Mark("window", *besideClock);
  if (!prepared) return Fail(prepareError);
  // The pixels the interface is laid out in: presses land, and recordings count, in these.
  const Vector2 headless{float(RenderService::kHeadlessWidth), float(RenderService::kHeadlessHeight)};
  const Vector2 screen =
      device ? Vector2{float(device->Width()), float(device->Height())} : recordedScreen.value_or(headless);
  // What the run found in the world is written before any scenario line changes it.
  if (recorder) recorder->Start(engine, seed, screen, adCards);
  session.Start(engine, screen);
  // A scenario's "button" line presses the shown button bound to that operation, as a tap would.
  if (ScenarioRunner* runner = session.Runner())
    runner->SetButtonHook([&engine](const std::string& operation, const OperationArgument& argument,
                                    std::string& error) {
      Button* button = engine.Service<UiService>().FindButtonBoundTo(operation, argument);
      if (button && button->Press()) return true;
      error = "no visible, active button bound to " + DescribeButton(operation, argument);
      return false;
    });
  // A recorded press on a button lands on that button, wherever it is on this screen.
  if (ScenarioRunner* runner = session.Runner())
    runner->SetAimHook([&engine](const std::string& operation, std::optional<Vector2> at) -> std::optional<Vector2> {
      return AimAtButton(engine.Service<UiService>(), operation, at);
    });
  // The bot plays through the input only; --autoplay starts it on, a scenario's "autoplay" line
  // switches it.
  Autoplay bot(engine.Service<Input>(), SceneView(engine), seed);
  bot.SetEnabled(options.autoplay);
  if (ScenarioRunner* runner = session.Runner())
    runner->SetAutoplayHook([&bot](bool on, std::string&) {
      bot.SetEnabled(on);
      return true;
    });
  // Sound: every clip is synthesized (or read back) right behind the first picture, the loading screen,
  // so no first use in play stalls a frame; a clip the first frame asks for is made when it does. Only
  // windowed play opens the sound card, behind the first picture too (a sound system can take a tenth
  // of a second to answer, and nothing sounds before the loading bar is full); without one the game
  // plays on silently.
  AudioService& audio = engine.Service<AudioService>();
  bool clipsLoaded = false;

  // The scene's render components feed the service's server; the device is handed back before it goes.
  RenderService& render = engine.Service<RenderService>();
  if (!device) render.SetHeadlessSize(int(screen.x), int(screen.y));
  render.UseDevice(device.get());
  render.SetNothingDrawn(!draw);
  struct DeviceRelease {
    RenderService& render;
    ~DeviceRelease() { render.UseDevice(nullptr); }
  } deviceRelease{render};
  RenderServer& renderer = render.Server();
  renderer.SetClearColor({0.53f, 0.74f, 0.86f, 1.0f});
  // Shadows, smooth edges and the scene's resolution: the shipped defaults, lowered by a player's settings.
  renderer.SetPictureOptions(outside.Services().GetSettings().picture);
  // Only --screenshot reads a frame back; without it the loading screen goes straight to the window.
  renderer.SetReadBack(!options.screenshot.empty());
  Input& input = engine.Service<Input>();

  if (options.timeStart) startClock.Mark("session");
  // A scene that fails to load has been logged by the engine already: the run only stops.
  if (!engine.LoadSceneNow(engine.SceneList().front())) return kDataError;
  if (options.timeStart) startClock.Mark("scene");

  // One frame of play: the scenario's due lines, then the bot, then what the recording writes down, so
  // the recording holds the input exactly as the frame gets it. False when the run is to end.
  int sceneFault = 0;
  auto playFrame = [&]() {
    if (options.seconds && engine.Time().unscaledTime + 1e-9 >= *options.seconds) return false;
    session.BeforeFrame();
    if (session.QuitRequested()) return false;
    bot.BeforeFrame();
    if (recorder) recorder->BeforeFrame();
    engine.Frame(kFrame);
    // A scene that fails to load during play (its file changed since start-up) leaves nothing to play.
    if (!engine.SceneError().empty()) {
      sceneFault = kDataError;
      return false;
    }
    input.EndFrame();
    return true;
  };
  auto last = std::chrono::steady_clock::now();
  // Real seconds the game has still to play, windowed: the first frame is due at once.
  double behind = kFrame;
  for (bool playing = true; playing;) {
    if (StopSignal()) break;
    // A quit asked by the game (its quit panel) or by the window ends the run, headless too.
    if (input.QuitRequested()) break;
    int frames = 1;
    if (!options.headless) {
      input.PollDevice();
      if (input.QuitRequested()) break;
      if (input.KeyPressed("f11")) device->ToggleFullscreen();
      auto now = std::chrono::steady_clock::now();
      behind += std::min(std::chrono::duration<double>(now - last).count(), kLongestCatchUp);
      last = now;
      frames = int(behind / kFrame);
      behind -= frames * double(kFrame);
    }
    for (int i = 0; i < frames && playing; ++i) playing = playFrame();
    if (sceneFault) {
      if (recorder) recorder->Finish();
      session.Finish();
      return sceneFault;
    }
    if (!playing) break;
    const bool timeThisFrame = options.timeStart && frames > 0;
    if (timeThisFrame) startClock.Mark("frame");
    // Draw follows the drawable's size each frame (a resized window) and, in a window, shows the frame.
    if (draw && frames > 0 && !renderer.Draw()) return Fail("drawing failed: " + renderer.LastError());
    // --time-start: the first frame is on screen (or drawn offscreen); the run ends as a quit does.
    if (timeThisFrame) {
      startClock.Mark(draw ? "draw" : "no draw");
      std::printf("%s\n", startClock.Report().c_str());
      std::fflush(stdout);
      break;
    }
    if (!clipsLoaded && engine.Time().frameCount > 0) {
      audio.Clips().LoadAll();
      clipsLoaded = true;
      if (!options.headless && !audio.OpenOutput())
        LogWarning("shacklerun: playing without sound: %s", audio.OutputError().c_str());
    }
    if (!options.headless) {
      // The display waits for the engine's target frame rate, or for the next game frame when the
      // game has none or runs faster than the display.
      int rate = engine.TargetFrameRate() > 0 ? std::min(engine.TargetFrameRate(), 60) : 60;
      std::this_thread::sleep_until(last + std::chrono::microseconds(1000000 / rate));
    }
  }
  engine.ApplicationQuit();
  // A last try at changes a full disk kept back, before the trace's final line; what still does not
  // reach the file is lost, and the exit status says so.
  ProgressStore& saved = Saved(engine);
  saved.Save();
  const size_t unsaved = saved.UnsavedCount();
  if (recorder) recorder->Finish();
  session.Finish();
  if (!options.screenshot.empty()) {
    if (!device) return Fail("--screenshot needs a picture");
    if (engine.Time().frameCount == 0) {
      render.PushFrame();
      if (!renderer.Draw()) return Fail("drawing failed: " + renderer.LastError());
    }
    if (!renderer.SaveScreenshotPng(options.screenshot, error)) return Fail(error);
  }
  if (options.headless) LogInfo("%s", Summary(engine, session, StopSignal()).c_str());
  // The store names the lost keys' count in its own line when the engine closes it.
  if (unsaved > 0) return kExitUnsaved;
  return StopSignal() ? StopStatus(StopSignal()) : 0;
}

}  // namespace
}  // namespace shackle

int main(int argc, char** argv) {
  // Before anything starts SDL, so SDL leaves the stop signals to the run.
  shackle::TakeStopSignals();
  return shackle::Run(argc, argv);
}
