// The channel SDK, local: ads by placement name, the privacy and agreement pages, the channel's name
// and exit dialog, and level statistics appended to a JSON-lines log.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/outside/Ads.h"
#include "platform/outside/OutsideObserver.h"
#include "platform/outside/Settings.h"
#include "platform/outside/WebAddress.h"

namespace shackle::outside_detail {
class JsonLinesLog;
}

namespace shackle::Tq {

// An interface rectangle an inline ad is drawn in: target pixels from the bottom-left corner, as the
// interface reports an element's rectangle (RectTransform::PixelRect).
struct AdRect {
  Vector2 position;
  Vector2 size;
  bool operator==(const AdRect&) const = default;
};

// An ad drawn inside the game's own screen: a banner (no rectangle) or a native ad in its rectangle.
struct InlineAd {
  std::string placement;
  std::optional<AdRect> rect;
};

class ADManager {
 public:
  // settings, readiness and presenter must outlive the manager.
  ADManager(const Settings& settings, AdReadiness& readiness, AdPresenter& presenter);
  ~ADManager();
  ADManager(const ADManager&) = delete;
  ADManager& operator=(const ADManager&) = delete;

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  // Opens a placement. A banner placement goes on screen inline; any other is shown full screen by the
  // presenter. A given callback is called exactly once: true when a rewarded placement was watched to
  // the end, false otherwise (not ready, closed early, or a placement that pays no reward).
  void OpenAd(std::string_view adName);
  void OpenAd(std::string_view adName, std::function<void(bool)> callback);
  // Takes an inline ad off screen and forgets a pending OpenYsAdWhenReady. Full-screen ads are closed
  // by the player, not by this call.
  void CloseAd(std::string_view adName);
  bool IsAdReady(std::string_view adName) const;
  // A native ad inside the rectangle, if the placement is ready; again with the same name moves it.
  void OpenYsAd(const AdRect& rect, std::string_view adName);
  // The same, but a placement that is not ready yet opens as soon as it becomes ready.
  void OpenYsAdWhenReady(const AdRect& rect, std::string_view adName);

  // What the interface draws over its screens, in opening order.
  const std::vector<InlineAd>& InlineAds() const { return inline_; }
  bool IsInlineOpen(std::string_view adName) const;
  bool IsWaitingForReady(std::string_view adName) const { return waiting_.count(adName) != 0; }

 private:
  bool IsListed(const std::vector<std::string>& names, std::string_view adName) const;
  void ShowInline(std::string_view adName, std::optional<AdRect> rect);
  void OpenWaiting();

  const Settings& settings_;
  AdReadiness& readiness_;
  AdPresenter& presenter_;
  OutsideObserver* observer_ = &NullOutsideObserver();
  std::vector<InlineAd> inline_;
  std::map<std::string, AdRect, std::less<>> waiting_;
  uint32_t readinessHook_ = 0;
};

class CoreManager {
 public:
  CoreManager(const Settings& settings, WebAddressOpener& opener) : settings_(settings), opener_(opener) {}

  // Open the settings' privacy and agreement addresses in the player's browser.
  void OpenPrivacyPolicy() { opener_.Open(settings_.privacyPolicyUrl); }
  void OpenUserAgreementByWeb() { opener_.Open(settings_.userAgreementUrl); }
  // The distribution channel's name, "common" unless the settings say otherwise.
  const std::string& GetChannel() const { return settings_.channel; }

 private:
  const Settings& settings_;
  WebAddressOpener& opener_;
};

class PayManager {
 public:
  explicit PayManager(const Settings& settings) : settings_(settings) {}

  // Whether the channel has its own exit dialog.
  bool IsSupportExit() const { return settings_.exitSupported; }
  // The desktop has no channel dialog of its own, so the game shows its confirm dialog: the hook it set.
  void SetExitDialog(std::function<void()> showDialog) { showExitDialog_ = std::move(showDialog); }
  void OpenExitGame();

 private:
  const Settings& settings_;
  std::function<void()> showExitDialog_;
};

class TjManager {
 public:
  // Statistics are appended to logFile, one JSON object per line.
  explicit TjManager(std::filesystem::path logFile);
  ~TjManager();
  TjManager(const TjManager&) = delete;
  TjManager& operator=(const TjManager&) = delete;

  void SetObserver(OutsideObserver* observer) { observer_ = observer ? observer : &NullOutsideObserver(); }

  void StartLevel(std::string_view level);
  void FinishLevel(std::string_view level, std::string_view score);
  void FailLevel(std::string_view level, std::string_view score);

 private:
  void Record(std::string_view op, std::string_view level, std::string_view score);

  std::unique_ptr<outside_detail::JsonLinesLog> log_;
  OutsideObserver* observer_ = &NullOutsideObserver();
};

}  // namespace shackle::Tq
