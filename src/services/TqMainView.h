// Sits on a level's main view (the menu): two seconds after the view appears, once the loading screen
// has finished, the push-item ad shows; leaving the view cancels the wait and hides it.
#pragma once

#include "platform/core/Core.h"

namespace shackle {

class TqMainView : public Component {
 public:
  static constexpr double kPushItemDelay = 2.0;
  void OnShown() override;
  void OnHidden() override;
  static void Describe(ClassBuilder<TqMainView>&) {}

 private:
  Routine ShowPushItemLater();
};

}  // namespace shackle
