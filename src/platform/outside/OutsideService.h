// The face of src/platform/outside for the game (it brings Outside.h and every service's header).
// The outside services as the scene reaches them: one OutsideServices per engine, made from the data
// folder the executable gives, moved on every frame by the unscaled frame time (ads and haptic
// patterns run while the game is paused), and reading saved keys through the engine's store.
// It also owns what the player sees of them: in windowed play the sponsor card view (SponsorCardView),
// and in every run the consent dialog the consent manager opens (ConsentDialog, from its template).
//
//   engine.Service<OutsideService>().Services().GetAnalytics().DesignEvent("Levels:Start:3");
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Refs.h"
#include "platform/outside/ConsentDialog.h"
#include "platform/outside/Outside.h"

namespace shackle {

class OutsideService : public EngineService {
 public:
  explicit OutsideService(Engine& engine);
  ~OutsideService() override;

  // Builds the services on the data folder (settings.json, remote-config.json, the logs and crashes/)
  // and the game's shipped settings (assets/settings/build.json; empty for none). The executable calls
  // it once, before the first scene; calling it again rebuilds the services (the observer and notice
  // listener stay). A launcher left empty opens addresses with xdg-open.
  // Windowed, it also makes the run-long sponsor card view (once); headless, ads answer at once and
  // there is no view.
  void Configure(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher = {},
                 std::filesystem::path shippedSettings = {});
  // The same, with the view made whenever the run draws a picture (drawn): a headless screenshot shows
  // the banners and inline ads a window would, while its ads still answer at once.
  void Configure(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher,
                 std::filesystem::path shippedSettings, bool drawn);
  bool IsConfigured() const { return services_ != nullptr && configured_; }
  // Settings applied over the files' whenever the services are built from here on (a replay takes the
  // recorded run's channel settings this way); call it before Configure.
  void AdjustSettings(std::function<void(Settings&)> adjust) { adjustSettings_ = std::move(adjust); }

  // The services. Used before Configure (tests, tools), they are built headless on a scratch folder in
  // the system's temporary directory, so nothing lands in the player's data folder.
  OutsideServices& Services();

  // Every service reports here (not owned; null for none). Kept across Configure.
  void SetObserver(OutsideObserver* observer);

  // The floating notice line the channel glue shows; reported to the notice listener (the trace).
  void Notice(std::string_view text);
  void SetNoticeListener(std::function<void(std::string_view text)> listener) { noticeListener_ = std::move(listener); }

  // The sponsor card view's object, null when nothing is drawn.
  SceneObject* CardView() const { return view_.Get(); }
  // The consent dialog the manager has up, null when none.
  SceneObject* ConsentDialogObject() const { return consentDialog_.Get(); }

  void OnFrame() override;

 private:
  void Build(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher,
             std::filesystem::path shippedSettings);
  void OpenConsentDialog();
  void CloseConsentDialog();

  Engine& engine_;
  ObjectRef view_;
  ObjectRef consentDialog_;
  std::unique_ptr<OutsideServices> services_;
  bool configured_ = false;
  std::function<void(Settings&)> adjustSettings_;
  OutsideObserver* observer_ = nullptr;
  std::function<void(std::string_view)> noticeListener_;
};

}  // namespace shackle
