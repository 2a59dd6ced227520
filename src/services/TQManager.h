// The game's one entry to the channel SDK: whether a placement is ready, opening ads, rewarded videos
// with a result callback, the banner, the native ad of the win and loss panels, the main view's push
// item, the floating notice, the privacy pages, the quit panel and the Back key. Run-long: the first
// instance survives scene loads and is the one every screen calls. Template: "services/TQManager".
//
//   if (TQManager* tq = TQManager::Instance(GetEngine()))
//     tq->ShowRewardVideo(std::string(TqVideoStr::level_fail_kwpd), [this](bool ok) { if (ok) reviveGranted_ = true; });
//
// The callback only sets flags: the caller's next frame does the visible work (the reward hand-over).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"
#include "services/UIFloatText.h"

namespace shackle {


class TQManager : public Component {
 public:
  // The notice shown when a rewarded placement has no video.
  static constexpr const char* kNoVideoNotice = "暂无视频广告，请稍后重试!";
  // The notice shown when the saved progress cannot be written (a full disk): play goes on, the
  // changes are kept and written once space returns.
  static constexpr const char* kCannotSaveNotice = "无法保存进度";
  // Height of the native-ad frames as a share of their width.
  static constexpr float kNativeAdAspect = 0.56f;
  static constexpr int kTargetFrameRate = 30;

  Ref<RectTransform> pushItem;      // frame of the push-item ad on the main view
  Ref<RectTransform> load_msg;      // frame of the native ad on the win and loss panels
  Ref<RectTransform> load_msg_IOS;
  ObjectRef quitObj;                // the quit panel
  ObjectRef vivoFeedback;           // one channel's feedback panel
  ObjectRef GMButton;               // the debug button (test build only)
  ObjectRef GMPanel;                // the debug panel (TQGM)
  Ref<UIFloatText> floatText;
  bool firstIntoMainView = false;   // set by the loading screen when it has finished
  bool showBanner = false;
  bool showQuitGame = false;

  // The first manager of this engine; null when none exists.
  static TQManager* Instance(Engine& engine);

  // False in a review build; else whether the channel has an ad for the placement.
  bool IsADReady(const std::string& adName);
  // Opens the placement; nothing is awaited.
  void ShowAD(const std::string& adName);
  // Review build: onComplete(true) at once. Otherwise the native ad goes, and a ready placement opens
  // with onComplete (true when the reward was earned); one that is not ready shows the no-video notice
  // and never calls onComplete, so the caller's flags stay as they were.
  void ShowRewardVideo(const std::string& adName, std::function<void(bool)> onComplete);
  void ShowBanner();
  void HideBanner();
  void ShowNativeAd();
  void HideNativeAd();
  // Visible only when asked for and not a review build.
  void ShowPushItem(bool show);
  void ShowFloatText(const std::string& txt);
  // The quit panel: a modal state with the game paused (time scale 0) until CloseQuit.
  void ShowQuit();
  void CloseQuit();
  // Time scale 1, the run's closing analytics, then the application quits.
  void QuitGame();
  // The privacy-policy and user-agreement pages.
  void ShowYins();
  void ShowUserAgree();
  void ShowVivoFeedback();
  void HideVivoFeedback();
  void OpenGM();
  // The Back key: the quit panel, or the channel's own exit dialog where the channel has one.
  void BackKey();

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<TQManager>& c) {
    SHACKLE_FIELD(c, pushItem);
    SHACKLE_FIELD(c, load_msg);
    SHACKLE_FIELD(c, load_msg_IOS);
    SHACKLE_FIELD(c, quitObj);
    SHACKLE_FIELD(c, vivoFeedback);
    SHACKLE_FIELD(c, GMButton);
    SHACKLE_FIELD(c, GMPanel);
    SHACKLE_FIELD(c, floatText);
    SHACKLE_FIELD(c, firstIntoMainView);
    SHACKLE_OPERATION(c, ShowAD);
    SHACKLE_OPERATION(c, ShowBanner);
    SHACKLE_OPERATION(c, HideBanner);
    SHACKLE_OPERATION(c, ShowNativeAd);
    SHACKLE_OPERATION(c, HideNativeAd);
    SHACKLE_OPERATION(c, ShowPushItem);
    SHACKLE_OPERATION(c, ShowFloatText);
    SHACKLE_OPERATION(c, ShowQuit);
    SHACKLE_OPERATION(c, CloseQuit);
    SHACKLE_OPERATION(c, QuitGame);
    SHACKLE_OPERATION(c, ShowYins);
    SHACKLE_OPERATION(c, ShowUserAgree);
    SHACKLE_OPERATION(c, ShowVivoFeedback);
    SHACKLE_OPERATION(c, HideVivoFeedback);
    SHACKLE_OPERATION(c, OpenGM);
    SHACKLE_OPERATION(c, BackKey);
  }

 private:
  // The channel's exit dialog as the desktop stands it in: the quit panel, without a second ad.
  void ShowChannelExitDialog();
  void SetShown(const ObjectRef& object, bool shown);
  // While saved progress cannot be written (a full disk), shows kCannotSaveNotice once per scene.
  void TellWhenProgressCannotBeSaved();
  bool first_ = false;  // this is the run's instance (a later duplicate does nothing)
  std::optional<std::string> cannotSaveToldIn_;  // the scene the notice was last shown in
};

}  // namespace shackle
