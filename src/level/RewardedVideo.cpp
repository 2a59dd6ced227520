// Rewarded videos for the screens: one reward per watched video, a notice for one that was not.
#include "level/RewardedVideo.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/core/Core.h"
#include "services/UIFloatText.h"  // complete before TQManager.h: its field table needs the type
#include "services/TQManager.h"

namespace shackle {

std::function<void(bool)> RewardOnce(Component& asker, std::function<void()> granted) {
  Ref<Component> self(&asker);
  auto answered = std::make_shared<bool>(false);
  return [self, answered, granted = std::move(granted)](bool watched) {
    Component* owner = self.Get();
    if (*answered || !owner) return;
    *answered = true;
    if (watched) {
      if (granted) granted();
      return;
    }
    if (TQManager* tq = TQManager::Instance(owner->GetEngine())) tq->ShowFloatText(TQManager::kNoVideoNotice);
  };
}

void WhenRewarded(Component& asker, std::string_view placement, std::function<void()> granted) {
  TQManager* tq = TQManager::Instance(asker.GetEngine());
  if (!tq) return;
  tq->ShowRewardVideo(std::string(placement), RewardOnce(asker, std::move(granted)));
}

}  // namespace shackle
