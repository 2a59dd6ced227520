// Ad readiness and the two presenters.
#include "platform/outside/Ads.h"

#include <algorithm>

namespace shackle {

bool AdReadiness::IsReady(std::string_view placement) const {
  auto it = placements_.find(placement);
  return it == placements_.end() ? default_ : it->second;
}

void AdReadiness::SetAllReady(bool ready) {
  default_ = ready;
  placements_.clear();
  Changed();
}

void AdReadiness::SetReady(std::string_view placement, bool ready) {
  placements_.insert_or_assign(std::string(placement), ready);
  Changed();
}

uint32_t AdReadiness::AddChangeHook(std::function<void()> hook) {
  uint32_t id = nextHookId_++;
  changed_.emplace_back(id, std::make_shared<std::function<void()>>(std::move(hook)));
  return id;
}

void AdReadiness::RemoveChangeHook(uint32_t id) {
  std::erase_if(changed_, [id](const auto& entry) { return entry.first == id; });
}

void AdReadiness::Changed() {
  // A hook may add or remove hooks: run those present when the change began and not removed since.
  auto hooks = changed_;
  for (auto& [id, hook] : hooks) {
    bool stillThere = std::any_of(changed_.begin(), changed_.end(), [id = id](const auto& e) { return e.first == id; });
    if (stillThere) (*hook)();
  }
}

void HeadlessAdPresenter::Present(AdKind kind, std::string_view, AdFinished onFinished) {
  if (onFinished) onFinished(kind == AdKind::Rewarded && watched_);
}

void SponsorCardPresenter::Present(AdKind kind, std::string_view placement, AdFinished onFinished) {
  queue_.push_back({kind, std::string(placement), std::move(onFinished)});
  if (!card_) ShowNext();
}

void SponsorCardPresenter::ShowNext() {
  if (queue_.empty()) return;
  Request next = std::move(queue_.front());
  queue_.pop_front();
  card_ = SponsorCard{nextId_++, next.kind, std::move(next.placement), kCountdownSeconds, false};
  onFinished_ = std::move(next.onFinished);
}

void SponsorCardPresenter::Advance(float dt) {
  if (!card_ || dt <= 0) return;
  card_->secondsLeft = std::max(0.0f, card_->secondsLeft - dt);
  if (card_->secondsLeft > kEndTolerance) return;
  card_->secondsLeft = 0;
  if (card_->kind == AdKind::Rewarded) {
    Finish(true);
  } else {
    card_->closeable = true;
  }
}

bool SponsorCardPresenter::Close() {
  if (!card_) return false;
  if (card_->kind == AdKind::Interstitial && !card_->closeable) return false;
  // A rewarded card reaching here is still counting down, so it ends without its reward.
  Finish(false);
  return true;
}

void SponsorCardPresenter::Finish(bool rewarded) {
  // The callback may ask for another ad: the card is gone and the next one up before it runs.
  AdFinished done = std::move(onFinished_);
  onFinished_ = nullptr;
  card_.reset();
  ShowNext();
  if (done) done(rewarded);
}

}  // namespace shackle
