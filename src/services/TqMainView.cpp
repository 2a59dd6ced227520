// The main view's push item, two seconds after the view appears.
#include "services/TqMainView.h"

#include "platform/core/Core.h"
#include "services/TQManager.h"

namespace shackle {

void TqMainView::OnShown() {
  TQManager* manager = TQManager::Instance(GetEngine());
  if (manager && manager->firstIntoMainView) StartRoutine(ShowPushItemLater());
}

void TqMainView::OnHidden() {
  StopAllRoutines();
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->ShowPushItem(false);
}

Routine TqMainView::ShowPushItemLater() {
  co_await Seconds(kPushItemDelay);
  if (TQManager* manager = TQManager::Instance(GetEngine())) manager->ShowPushItem(true);
}

SHACKLE_COMPONENT(TqMainView)

}  // namespace shackle
