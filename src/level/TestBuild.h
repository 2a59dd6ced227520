// Internal: whether this is a test build (settings.json "isTest"). The development aids that hand out
// money or move the player between levels work only then, so they can never reach players.
#pragma once

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"

namespace shackle {

inline bool IsTestBuild(Engine& engine) { return engine.Service<OutsideService>().Services().GetSettings().isTest; }

}  // namespace shackle
