// The revive offer's countdown ring and seconds.
#include "level/ReviveCountdown.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace shackle {

// Each frame works out the time left afresh from the moment the panel was shown, so no error
// builds up between frames.
SHACKLE_COMPONENT(ReviveCountdown)

double ReviveCountdown::Remaining(double length, double elapsed) { return std::max(0.0, length - elapsed); }

void ReviveCountdown::OnShown() {
  shownAt_ = Time().time;
  Show(Length);
}

void ReviveCountdown::OnFrame() { Show(Remaining(Length, Time().time - shownAt_)); }

void ReviveCountdown::Show(double remaining) {
  // A Length of 0 leaves the ring empty instead of dividing by zero. With Length 10 and 2.5
  // remaining, the fill is 0.25 and the text "3".
  if (Ring) Ring->SetFillAmount(Length > 0.0 ? float(remaining / Length) : 0.0f);
  if (Seconds) Seconds->SetText(std::to_string(static_cast<int>(std::ceil(remaining))));
}

}  // namespace shackle
