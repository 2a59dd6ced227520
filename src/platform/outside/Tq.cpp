// The channel SDK's managers.
#include "platform/outside/Tq.h"

#include <algorithm>

#include "platform/outside/Diagnostics.h"
#include "platform/outside/JsonText.h"

namespace shackle::Tq {

ADManager::ADManager(const Settings& settings, AdReadiness& readiness, AdPresenter& presenter)
    : settings_(settings), readiness_(readiness), presenter_(presenter) {
  // The hook captures this manager's address, so the destructor has to take it out again. It runs
  // on a readiness change and gives waiting requests their panel.
  readinessHook_ = readiness_.AddChangeHook([this] { OpenWaiting(); });
}

ADManager::~ADManager() {
  readiness_.RemoveChangeHook(readinessHook_);
}

bool ADManager::IsListed(const std::vector<std::string>& names, std::string_view adName) const {
  return std::find(names.begin(), names.end(), adName) != names.end();
}

bool ADManager::IsAdReady(std::string_view adName) const {
  return readiness_.IsReady(adName);
}

bool ADManager::IsInlineOpen(std::string_view adName) const {
  return std::any_of(inline_.begin(), inline_.end(), [&](const InlineAd& ad) { return ad.placement == adName; });
}

void ADManager::OpenAd(std::string_view adName) {
  OpenAd(adName, nullptr);
}

void ADManager::OpenAd(std::string_view adName, std::function<void(bool)> callback) {
  // Reported before the readiness check, so a refused request is seen too.
  observer_->OnAd("Tq", "OpenAd", adName);
  if (!IsAdReady(adName)) {
    if (callback) callback(false);
    return;
  }
  // Tested before the rewarded list, so a name in both opens as a banner. A banner pays nothing:
  // the callback gets false at once, while the panel stays until CloseAd.
  if (IsListed(settings_.bannerPlacements, adName)) {
    ShowInline(adName, std::nullopt);
    if (callback) callback(false);
    return;
  }
  AdKind kind = IsListed(settings_.rewardedPlacements, adName) ? AdKind::Rewarded : AdKind::Interstitial;
  // The wrapper gives the presenter something to call even when the caller passed nullptr.
  presenter_.Present(kind, adName, [callback = std::move(callback)](bool rewarded) {
    if (callback) callback(rewarded);
  });
}

void ADManager::CloseAd(std::string_view adName) {
  observer_->OnAd("Tq", "CloseAd", adName);
  std::erase_if(inline_, [&](const InlineAd& ad) { return ad.placement == adName; });
  // Dropping the waiting request as well keeps a closed ad from opening at a later readiness
  // change.
  if (auto it = waiting_.find(adName); it != waiting_.end()) waiting_.erase(it);
}

void ADManager::ShowInline(std::string_view adName, std::optional<AdRect> rect) {
  // One entry per placement: a second open only replaces the rectangle and keeps the entry's place
  // in the opening order.
  for (InlineAd& ad : inline_) {
    if (ad.placement == adName) {
      ad.rect = rect;
      return;
    }
  }
  inline_.push_back({std::string(adName), rect});
}

void ADManager::OpenYsAd(const AdRect& rect, std::string_view adName) {
  observer_->OnAd("Tq", "OpenYsAd", adName);
  if (IsAdReady(adName)) ShowInline(adName, rect);
}

void ADManager::OpenYsAdWhenReady(const AdRect& rect, std::string_view adName) {
  observer_->OnAd("Tq", "OpenYsAdWhenReady", adName);
  if (IsAdReady(adName)) {
    // An older request for this placement would otherwise put its old rectangle back at the next
    // readiness change.
    waiting_.erase(std::string(adName));
    ShowInline(adName, rect);
  } else {
    waiting_.insert_or_assign(std::string(adName), rect);
  }
}

void ADManager::OpenWaiting() {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (IsAdReady(it->first)) {
      // ShowInline changes inline_ and not waiting_, so the iterator stays valid, and it copies
      // the name before the erase destroys the key.
      ShowInline(it->first, it->second);
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
}

void PayManager::OpenExitGame() {
  if (showExitDialog_) {
    showExitDialog_();
  } else {
    outside_detail::Warn("the exit dialog was asked for, but the game set no dialog to show");
  }
}

TjManager::TjManager(std::filesystem::path logFile)
    : log_(std::make_unique<outside_detail::JsonLinesLog>(std::move(logFile))) {}

// Defaulted here, where JsonLinesLog is a complete type, as unique_ptr needs for deleting it.
TjManager::~TjManager() = default;

void TjManager::StartLevel(std::string_view level) {
  Record("StartLevel", level, "");
}

void TjManager::FinishLevel(std::string_view level, std::string_view score) {
  Record("FinishLevel", level, score);
}

void TjManager::FailLevel(std::string_view level, std::string_view score) {
  Record("FailLevel", level, score);
}

void TjManager::Record(std::string_view op, std::string_view level, std::string_view score) {
  // The score field is written for a started level too, as an empty text, so the three operations
  // share one record shape.
  log_->Append(
      outside_detail::DumpJson({{"time", outside_detail::UtcTimestamp()}, {"op", op}, {"level", level}, {"score", score}}));
  observer_->OnStats(op, level, score);
}

}  // namespace shackle::Tq
