// The build's channel flags and the channel name, read from the build configuration.
#include "services/TQChannel.h"

#include <array>
#include <utility>

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "services/ServiceInstances.h"

namespace shackle {

TQChannel* TQChannel::Instance(Engine& engine) { return engine.Service<ServiceInstances>().channel.Get(); }

// The flag is read from the object when there is one, so a later change to its field counts here;
// the settings answer only while none is registered.
bool TQChannel::IsPingCe(Engine& engine) {
  if (TQChannel* channel = Instance(engine)) return channel->isPingCe;
  return engine.Service<OutsideService>().Services().GetSettings().isPingCe;
}

// The match is exact and case-sensitive: "oppo" gives oppo, while "Oppo" or "oppo " falls through
// the table to normal.
TQChannel::Channel TQChannel::ChannelFromName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Channel>, 6> kNames = {{
      {"huawei", Channel::huawei},
      {"oppo", Channel::oppo},
      {"vivo", Channel::vivo},
      {"common", Channel::common},
      {"sucai", Channel::sucai},
      {"opposd", Channel::opposd},
  }};
  for (const auto& [text, channel] : kNames)
    if (text == name) return channel;
  return Channel::normal;
}

TQChannel::Channel TQChannel::GetChannel() {
  // A separate flag is needed because normal is also a real answer, so channel_ alone cannot tell
  // an unknown name from one not yet looked up.
  if (!channelKnown_) {
    channel_ = ChannelFromName(GetEngine().Service<OutsideService>().Services().TqCore().GetChannel());
    channelKnown_ = true;
  }
  return channel_;
}

void TQChannel::OnCreate() {
  Engine& engine = GetEngine();
  // On false the object stops here, unregistered and with its flags not read from the settings.
  if (!KeepRunLong(engine, Object())) return;
  ClaimFirst(engine.Service<ServiceInstances>().channel, this);
  const Settings& settings = engine.Service<OutsideService>().Services().GetSettings();
  isTest = settings.isTest;
  isPingCe = settings.isPingCe;
}

void TQChannel::OnDestroy() {}

SHACKLE_COMPONENT(TQChannel)

}  // namespace shackle
