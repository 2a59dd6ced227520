// The channel's ad placement names, one constant per placement, so screens never spell them by hand.
#pragma once

#include <string_view>

namespace shackle {

struct TqVideoStr {
  static constexpr std::string_view banner = "banner";              // banner show and hide
  static constexpr std::string_view load_msg = "load_msg";          // native ad on the win and loss panels
  static constexpr std::string_view mini_video = "mini_video";      // push item of the main view
  static constexpr std::string_view level_win = "level_win";        // next level
  static constexpr std::string_view level_fail = "level_fail";      // restart after a loss
  static constexpr std::string_view restart_game = "restart_game";  // restart from the pause menu
  static constexpr std::string_view exit_game = "exit_game";        // the Back key and the quit panel
  static constexpr std::string_view extra_kwpd = "extra_kwpd";      // re-spin of the equipment cards
  static constexpr std::string_view dj_kwpd = "dj_kwpd";            // extra equipment card
  static constexpr std::string_view gold_kwpd = "gold_kwpd";        // bonus shop coins
  static constexpr std::string_view mission_kwpd = "mission_kwpd";  // skip a daily mission
  static constexpr std::string_view level_fail_kwpd = "level_fail_kwpd";  // revive after capture
  static constexpr std::string_view gift_kwpd = "gift_kwpd";        // reserved: no screen uses it
  static constexpr std::string_view box_kwpd = "box_kwpd";          // reserved: no screen uses it
  static constexpr std::string_view home_kwpd = "home_kwpd";        // store coins
  static constexpr std::string_view sign_kwpd = "sign_kwpd";        // skip a daily-reward day
  static constexpr std::string_view level_win_kwpd = "level_win_kwpd";  // rewarded coins after a win
};

}  // namespace shackle
