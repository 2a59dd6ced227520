// The build's channel flags: the test build (shows the debug button), the review build (no ads, every
// reward granted at once) and the distribution channel's name. Run-long; the first instance is the one
// everybody asks. Template: "services/TQChannel".
#pragma once

#include <string_view>

#include "platform/core/Core.h"

namespace shackle {

class TQChannel : public Component {
 public:
  enum class Channel { normal = 0, huawei = 1, oppo = 2, vivo = 3, common = 4, sucai = 5, opposd = 6 };

  // Both flags are taken from the build configuration (settings.json: "isTest", "isPingCe") when the
  // object is created: a scene file cannot switch a player's build into the test or review build.
  bool isTest = false;
  bool isPingCe = false;

  // The first channel object of this engine; null when none exists.
  static TQChannel* Instance(Engine& engine);
  // Review-build test that also holds without a channel object (then: the build configuration).
  static bool IsPingCe(Engine& engine);

  // The channel from the SDK's channel name, computed on first request and cached.
  Channel GetChannel();
  // "huawei" -> huawei ... "opposd" -> opposd; any other name gives normal.
  static Channel ChannelFromName(std::string_view name);

  void OnCreate() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<TQChannel>& c) {
    SHACKLE_FIELD(c, isTest);
    SHACKLE_FIELD(c, isPingCe);
  }

 private:
  bool channelKnown_ = false;
  Channel channel_ = Channel::normal;
};

}  // namespace shackle
