// The native ad while the panel is on screen.
#include "services/TqWinsettle.h"

#include "platform/core/Core.h"
#include "services/TQManager.h"

namespace shackle {

void TqWinsettle::OnShown() {
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->ShowNativeAd();
}

void TqWinsettle::OnHidden() {
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->HideNativeAd();
}

SHACKLE_COMPONENT(TqWinsettle)

}  // namespace shackle
