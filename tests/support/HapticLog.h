// Records every haptic pulse the outside services report, for game tests that check them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/OutsideObserver.h"

namespace shackle::testing {

class HapticLog : public OutsideObserver {
 public:
  void OnHaptic(std::string_view type) override { pulses.emplace_back(type); }
  int Count(std::string_view type) const { return int(std::count(pulses.begin(), pulses.end(), type)); }
  std::vector<std::string> pulses;
};

}  // namespace shackle::testing
