// The hand-over of a rewarded video to the screen that asked for it. The channel's video (TQManager)
// or the mediation service's (TimerAds) answers once with whether it was watched to the end; this
// turns that answer into exactly one reward: `granted` runs once, only for a watched video and only
// while the asking component still exists. A failed or skipped view pays nothing and shows the
// channel's "no video" notice, so the player knows and may press again.
//
//   WhenRewarded(*this, TqVideoStr::home_kwpd, [this] { VideoWatched = true; });  // OnFrame pays
//
// `granted` should only set flags: the asker's next frame does the visible work and clears them.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Core.h"

namespace shackle {

// Shows the channel's rewarded video of `placement` for `asker` (nothing when there is no TQManager).
void WhenRewarded(Component& asker, std::string_view placement, std::function<void()> granted);

// The same answer handling for any video service: the callback to hand it. A second answer is ignored.
std::function<void(bool watched)> RewardOnce(Component& asker, std::function<void()> granted);

}  // namespace shackle
