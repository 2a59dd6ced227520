// Internal: the run's first instance of each run-long start-up component, per engine (tests run
// several engines side by side, so a process-wide static would mix them up). Weak references: an
// instance that is destroyed reads as none.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class TimerAds;
class LoadingScreen;
namespace level {
class Clock;
}

class LevelInstances : public EngineService {
 public:
  explicit LevelInstances(Engine&) {}
  Ref<TimerAds> timerAds;
  Ref<level::Clock> clock;
  Ref<LoadingScreen> loadingScreen;

  // Keeps `object`'s root across scene loads and claims `slot` for `self` when it is empty; false for
  // a later duplicate (its object is then destroyed by the engine).
  template <class T>
  static bool KeepFirst(Engine& engine, SceneObject& object, Ref<T>& slot, T* self) {
    if (!engine.KeepAcrossScenes(object.Root())) return false;
    if (!slot) slot = self;
    return slot.Get() == self;
  }
};

}  // namespace shackle
