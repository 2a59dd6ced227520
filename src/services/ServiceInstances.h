// Internal: the run's first instance of each service component, per engine (tests run several engines
// side by side, so a process-wide static would mix them up). Weak references: an instance that is
// destroyed reads as none and the next one created takes its place.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class GAEvent;
class TQAudioManager;
class TQChannel;
class TQManager;

class ServiceInstances : public EngineService {
 public:
  explicit ServiceInstances(Engine&) {}
  Ref<TQManager> manager;
  Ref<TQChannel> channel;
  Ref<GAEvent> analytics;
  Ref<TQAudioManager> audio;
};

// Claims `slot` for `self` when it is empty; true when `self` holds it afterwards.
template <class T>
bool ClaimFirst(Ref<T>& slot, T* self) {
  if (!slot) slot = self;
  return slot.Get() == self;
}

// Keeps the object's root across scene loads; false when it is a later duplicate (then destroyed).
inline bool KeepRunLong(Engine& engine, SceneObject& object) { return engine.KeepAcrossScenes(object.Root()); }

}  // namespace shackle
