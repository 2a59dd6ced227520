// The native ad while the panel is on screen.
#include "services/TqLoseSettle.h"

#include "platform/core/Core.h"
#include "services/TQManager.h"

namespace shackle {

void TqLoseSettle::OnShown() {
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->ShowNativeAd();
}

void TqLoseSettle::OnHidden() {
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->HideNativeAd();
}

SHACKLE_COMPONENT(TqLoseSettle)

}  // namespace shackle
