// What both ad services share: which placements are ready, and the presenter that shows a full-screen
// ad. Headless runs answer at once; windowed play shows a sponsor card with a countdown, whose state is
// kept here and drawn by the interface layer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shackle {

// Whether a placement has an ad to show. Every placement reads the default unless it has its own value;
// setting the default clears the per-placement values, as a scenario's "ads: {ready: false}" means
// "nothing is ready now".
class AdReadiness {
 public:
  explicit AdReadiness(bool defaultReady = true) : default_(defaultReady) {}

  bool IsReady(std::string_view placement) const;
  void SetAllReady(bool ready);
  void SetReady(std::string_view placement, bool ready);

  // Called after any change, so a request waiting for a ready placement can go ahead.
  // The id removes the hook again.
  uint32_t AddChangeHook(std::function<void()> hook);
  void RemoveChangeHook(uint32_t id);

 private:
  bool default_;
  std::map<std::string, bool, std::less<>> placements_;
  // Shared so a hook keeps its own state while a change runs over a snapshot of the hooks.
  std::vector<std::pair<uint32_t, std::shared_ptr<std::function<void()>>>> changed_;
  uint32_t nextHookId_ = 1;
  void Changed();
};

enum class AdKind { Interstitial, Rewarded };

// Called once when a shown ad closes; true when the reward was earned (always false for interstitials).
using AdFinished = std::function<void(bool rewarded)>;

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  // Shows a full-screen ad; onFinished runs when it closes, possibly before Present returns.
  virtual void Present(AdKind kind, std::string_view placement, AdFinished onFinished) = 0;
  // Moves countdowns on; dt in seconds of unscaled time (ads run while the game is paused).
  virtual void Advance(float dt) {}
};

// Headless play: every ad closes at once, a rewarded one with its reward unless the views are set
// to be skipped (a player closing the video early, as a scenario asks).
class HeadlessAdPresenter : public AdPresenter {
 public:
  void Present(AdKind kind, std::string_view placement, AdFinished onFinished) override;
  void SetWatchedToTheEnd(bool watched) { watched_ = watched; }

 private:
  bool watched_ = true;
};

// What the interface draws for the ad on screen.
struct SponsorCard {
  uint32_t id = 0;  // new for every card, so the drawing side notices a change
  AdKind kind = AdKind::Interstitial;
  std::string placement;
  float secondsLeft = 0;   // countdown shown on the card
  bool closeable = false;  // an interstitial's close button works once the countdown is over
};

// Windowed play: one sponsor card at a time over the game, later requests queued behind it.
// A rewarded card counts down and closes itself with the reward; its close button, pressed before the
// end, closes it without. An interstitial counts down, then waits for its close button.
class SponsorCardPresenter : public AdPresenter {
 public:
  static constexpr float kCountdownSeconds = 3.0f;
  // Frame times summed in floats fall a hair short of the countdown; this much counts as the end.
  static constexpr float kEndTolerance = 1e-4f;

  void Present(AdKind kind, std::string_view placement, AdFinished onFinished) override;
  void Advance(float dt) override;

  // The card's close button. False when there is no card or an interstitial is still counting down.
  bool Close();

  const std::optional<SponsorCard>& Card() const { return card_; }
  size_t QueuedCount() const { return queue_.size(); }

 private:
  struct Request {
    AdKind kind;
    std::string placement;
    AdFinished onFinished;
  };
  void ShowNext();
  void Finish(bool rewarded);

  std::optional<SponsorCard> card_;
  AdFinished onFinished_;
  std::deque<Request> queue_;
  uint32_t nextId_ = 1;
};

}  // namespace shackle
