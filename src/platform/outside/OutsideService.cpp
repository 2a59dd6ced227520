// The engine service owning the outside services: building them, forwarding the observer, and moving
// them on each frame.
#include "platform/outside/OutsideService.h"

#include "platform/store/SavedProgress.h"

namespace shackle {

OutsideService::OutsideService(Engine& engine) : engine_(engine) {}

OutsideService::~OutsideService() = default;

void OutsideService::Configure(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher) {
  Build(std::move(dataFolder), windowed, std::move(launcher));
  configured_ = true;
}

void OutsideService::Build(std::filesystem::path dataFolder, bool windowed, BrowserLauncher launcher) {
  OutsideOptions options;
  options.dataFolder = std::move(dataFolder);
  options.windowed = windowed;
  options.launcher = std::move(launcher);
  // The consent manager reads the dialog's choices when it is asked, so it sees the store as it is then.
  Engine& engine = engine_;
  options.readSavedKey = [&engine](std::string_view key) { return Saved(engine).GetInt(std::string(key)); };
  // Drop the old services first: their logs close before the new ones open the same files.
  services_.reset();
  services_ = std::make_unique<OutsideServices>(std::move(options));
  services_->SetObserver(observer_);
}

OutsideServices& OutsideService::Services() {
  if (!services_) {
    std::error_code ec;
    std::filesystem::path scratch = std::filesystem::temp_directory_path(ec) / "shacklerun-outside";
    std::filesystem::create_directories(scratch, ec);
    Build(scratch, false, {});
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
