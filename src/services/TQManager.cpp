// The channel glue: ads, the banner, the native ad, the push item, notices, privacy pages, the quit
// panel and the Back key, over the local channel SDK.
#include "services/TQManager.h"

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/GAEvent.h"
#include "services/ServiceInstances.h"
#include "services/TQAudioManager.h"
#include "services/TQChannel.h"
#include "services/TqMainView.h"
#include "services/TqVideoStr.h"
#include "services/UIFloatText.h"

#ifndef SHACKLE_GAME_VERSION
#define SHACKLE_GAME_VERSION "0.0.0"
#endif

namespace shackle {
namespace {

OutsideServices& Outside(Engine& engine) { return engine.Service<OutsideService>().Services(); }

Tq::AdRect FrameOf(const RectTransform& rect) {
  UiRect pixels = rect.PixelRect();
  return {{pixels.x, pixels.y}, {pixels.width, pixels.height}};
}

// Keeps the width; the height follows it.
void ShapeNativeFrame(RectTransform* frame) {
  if (!frame) return;
  if (frame->IsLaidOut()) {
    float width = frame->Rect().width;
    frame->SetSize({width, width * TQManager::kNativeAdAspect});
  } else {
    // Not laid out yet (the manager is made with the first scene): with fixed anchors the size is the
    // size delta itself.
    frame->SizeDelta.y = frame->SizeDelta.x * TQManager::kNativeAdAspect;
  }
  frame->Object().SetActive(false);
}

}  // namespace

TQManager* TQManager::Instance(Engine& engine) { return engine.Service<ServiceInstances>().manager.Get(); }

void TQManager::SetShown(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

void TQManager::OnCreate() {
  Engine& engine = GetEngine();
  if (!KeepRunLong(engine, Object())) return;
  first_ = ClaimFirst(engine.Service<ServiceInstances>().manager, this);
  if (!first_) return;
  OutsideService& outside = engine.Service<OutsideService>();
  // The crash reporter writes into the data folder; tests and tools that never configured the outside
  // services would install it on a scratch folder, so only a configured run starts it.
  if (outside.IsConfigured()) outside.Services().StartCrashReporter(SHACKLE_GAME_VERSION);
  // On channels with their own exit dialog the SDK shows it; the desktop stands in with the quit panel.
  Ref<TQManager> self(this);
  outside.Services().TqPay().SetExitDialog([self] {
    if (TQManager* manager = self.Get()) manager->ShowChannelExitDialog();
  });
  if (pushItem) pushItem->Object().SetActive(false);
  ShapeNativeFrame(load_msg.Get());
  ShapeNativeFrame(load_msg_IOS.Get());
  SetShown(quitObj, false);
  SetShown(vivoFeedback, false);
  engine.SetTargetFrameRate(kTargetFrameRate);
}

void TQManager::OnStart() {
  if (!first_) return;
  TQChannel* channel = TQChannel::Instance(GetEngine());
  SetShown(GMButton, channel && channel->isTest);
  SetShown(GMPanel, false);
}

void TQManager::OnFrame() {
  if (!first_) return;
  TellWhenProgressCannotBeSaved();
  Input& input = GetEngine().Service<Input>();
  if (input.KeyPressed("escape")) BackKey();
  if (TQAudioManager* audio = TQAudioManager::Instance(GetEngine())) {
    if (input.FocusGained()) audio->ResumeAllAudio();
    if (input.FocusLost()) audio->PauseAllAudio();
  }
}

void TQManager::TellWhenProgressCannotBeSaved() {
  Engine& engine = GetEngine();
  if (Saved(engine).UnsavedCount() == 0) {
    cannotSaveToldIn_.reset();
    return;
  }
  // Once in each scene while it lasts, and not before the loading screen is gone: a notice shown
  // under it is never seen.
  if (!firstIntoMainView || cannotSaveToldIn_ == engine.ActiveScene()) return;
  cannotSaveToldIn_ = engine.ActiveScene();
  ShowFloatText(kCannotSaveNotice);
}

void TQManager::OnDestroy() {
  if (!first_) return;
  Outside(GetEngine()).TqPay().SetExitDialog({});
}

bool TQManager::IsADReady(const std::string& adName) {
  if (TQChannel::IsPingCe(GetEngine())) return false;
  return Outside(GetEngine()).TqAds().IsAdReady(adName);
}

void TQManager::ShowAD(const std::string& adName) {
  Outside(GetEngine()).TqAds().OpenAd(adName, [](bool) {});
}

void TQManager::ShowRewardVideo(const std::string& adName, std::function<void(bool)> onComplete) {
  if (TQChannel::IsPingCe(GetEngine())) {
    if (onComplete) onComplete(true);
    return;
  }
  HideNativeAd();
  Tq::ADManager& ads = Outside(GetEngine()).TqAds();
  if (ads.IsAdReady(adName)) {
    // The SDK's answer goes to the caller unchanged; the ADManager calls it exactly once.
    if (onComplete)
      ads.OpenAd(adName, std::move(onComplete));
    else
      ads.OpenAd(adName, [](bool) {});
  } else {
    ShowFloatText(kNoVideoNotice);
  }
}

void TQManager::ShowBanner() {
  if (showBanner) return;
  Outside(GetEngine()).TqAds().OpenAd(TqVideoStr::banner);
  showBanner = true;
}

void TQManager::HideBanner() {
  if (!showBanner) return;
  Outside(GetEngine()).TqAds().CloseAd(TqVideoStr::banner);
  showBanner = false;
}

void TQManager::ShowNativeAd() {
  HideBanner();
  if (showQuitGame) return;
  if (!load_msg) return;
  load_msg->Object().SetActive(true);
  Outside(GetEngine()).TqAds().OpenYsAd(FrameOf(*load_msg), TqVideoStr::load_msg);
}

void TQManager::HideNativeAd() {
  if (load_msg) load_msg->Object().SetActive(false);
  if (load_msg_IOS) load_msg_IOS->Object().SetActive(false);
  Outside(GetEngine()).TqAds().CloseAd(TqVideoStr::load_msg);
}

void TQManager::ShowPushItem(bool show) {
  bool visible = show && !TQChannel::IsPingCe(GetEngine());
  if (pushItem) pushItem->Object().SetActive(visible);
  Tq::ADManager& ads = Outside(GetEngine()).TqAds();
  if (visible) {
    Tq::AdRect frame = pushItem ? FrameOf(*pushItem) : Tq::AdRect{};
    ads.OpenYsAdWhenReady(frame, TqVideoStr::mini_video);
  } else {
    ads.CloseAd(TqVideoStr::mini_video);
  }
}

void TQManager::ShowFloatText(const std::string& txt) {
  if (floatText)
    floatText->ShowFloatTxt(txt);
  else
    GetEngine().Service<OutsideService>().Notice(txt);  // no line on screen: the notice is still told
}

void TQManager::ShowQuit() {
  if (showQuitGame) return;
  Outside(GetEngine()).TqAds().CloseAd(TqVideoStr::load_msg);
  ShowAD(std::string(TqVideoStr::exit_game));
  ShowPushItem(false);
  ShowChannelExitDialog();
}

void TQManager::ShowChannelExitDialog() {
  showQuitGame = true;
  SetShown(quitObj, true);
  GetEngine().SetTimeScale(0.0f);
}

void TQManager::CloseQuit() {
  GetEngine().SetTimeScale(1.0f);
  ShowPushItem(GetEngine().FindComponent<TqMainView>() != nullptr);
  SetShown(quitObj, false);
  showQuitGame = false;
}

void TQManager::QuitGame() {
  GetEngine().SetTimeScale(1.0f);
  if (GAEvent* analytics = GAEvent::Instance(GetEngine())) analytics->ApplicationQuit();
  GetEngine().Service<Input>().RequestQuit();
}

void TQManager::ShowYins() { Outside(GetEngine()).TqCore().OpenPrivacyPolicy(); }

void TQManager::ShowUserAgree() { Outside(GetEngine()).TqCore().OpenUserAgreementByWeb(); }

void TQManager::ShowVivoFeedback() { SetShown(vivoFeedback, true); }

void TQManager::HideVivoFeedback() { SetShown(vivoFeedback, false); }

void TQManager::OpenGM() {
  // The debug panel hands out money: only a test build may open it, whatever a button says.
  TQChannel* channel = TQChannel::Instance(GetEngine());
  if (!channel || !channel->isTest) return;
  SetShown(GMPanel, true);
}

void TQManager::BackKey() {
  Tq::PayManager& pay = Outside(GetEngine()).TqPay();
  if (!pay.IsSupportExit()) {
    ShowQuit();
    return;
  }
  Outside(GetEngine()).TqAds().CloseAd(TqVideoStr::load_msg);
  pay.OpenExitGame();
  ShowAD(std::string(TqVideoStr::exit_game));
}

SHACKLE_COMPONENT(TQManager)

}  // namespace shackle
