// The engine service owning the outside services: building them, forwarding the observer, moving them
// on each frame, and making and taking down their visible parts (the card view, the consent dialog).
#include "platform/outside/OutsideService.h"

#include "platform/outside/ConsentDialog.h"
#include "platform/outside/Diagnostics.h"
#include "platform/outside/SponsorCardView.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

OutsideService::OutsideService(Engine& engine) : engine_(engine) {}

OutsideService::~OutsideService() = default;

void OutsideService::Configure(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher,
                               std::filesystem::path shippedSettings) {
  Configure(std::move(dataFolder), windowed, std::move(launcher), std::move(shippedSettings), windowed);
}

void OutsideService::Configure(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher,
                               std::filesystem::path shippedSettings, bool drawn) {
  Build(std::move(dataFolder), windowed, std::move(launcher), std::move(shippedSettings));
  configured_ = true;
  // The view reads the presenter through this service each frame, so a rebuild keeps the one view.
  if (drawn && !view_) view_ = ObjectRef(&SponsorCardView::Create(engine_));
  if (!drawn && view_) {
    engine_.Destroy(view_.Get());
    view_ = ObjectRef();
  }
}

void OutsideService::Build(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher,
                           std::filesystem::path shippedSettings) {
  OutsideOptions options;
  options.dataFolder = std::move(dataFolder);
  options.shippedSettings = std::move(shippedSettings);
  options.adjustSettings = adjustSettings_;
  options.windowed = windowed;
  options.launcher = std::move(launcher);
  // The consent manager reads the dialog's choices when it is asked, so it sees the store as it is then.
  Engine& engine = engine_;
  options.readSavedKey = [&engine](std::string_view key) { return Saved(engine).GetInt(std::string(key)); };
  // Drop the old services first: their logs close before the new ones open the same files.
  services_.reset();
  services_ = std::make_unique<OutsideServices>(std::move(options));
  services_->SetObserver(observer_);
  ConsentManager& consent = services_->Consent();
  consent.SetShowDialog([this] { OpenConsentDialog(); });
  consent.SetHideDialog([this] { CloseConsentDialog(); });
}

void OutsideService::OpenConsentDialog() {
  std::string error;
  if (SceneObject* dialog = ConsentDialog::Open(engine_, error)) {
    consentDialog_ = ObjectRef(dialog);
    return;
  }
  outside_detail::Warn("the consent dialog cannot be shown: " + error);
  // Nothing is on screen to dismiss later: close at once, so the stored choices still reach the
  // mediation service and a later Show can try again.
  services_->Consent().Dismiss();
}

void OutsideService::CloseConsentDialog() {
  if (SceneObject* dialog = consentDialog_.Get(); dialog && !dialog->IsDestroying()) engine_.Destroy(dialog);
  consentDialog_ = ObjectRef();
}

OutsideServices& OutsideService::Services() {
  if (!services_) {
    std::error_code ec;
    std::filesystem::path scratch = std::filesystem::temp_directory_path(ec) / "shacklerun-outside";
    std::filesystem::create_directories(scratch, ec);
    Build(scratch, false, {}, {});
  }
  return *services_;
}

void OutsideService::SetObserver(OutsideObserver* observer) {
  observer_ = observer;
  if (services_) services_->SetObserver(observer);
}

void OutsideService::Notice(std::string_view text) {
  if (noticeListener_) noticeListener_(text);
}

void OutsideService::OnFrame() {
  if (services_) services_->Advance(engine_.Time().unscaledDeltaTime);
}

}  // namespace shackle
