// The debug panel: jump to a level and set the money. It only opens in a test build (the debug button
// is hidden and OpenGM refuses otherwise), since it hands out money no player should get.
// When the panel closes it writes the keys and reloads the saved world.
#pragma once

#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class TQGM : public Component {
 public:
  Ref<InputField> lvInput;
  Ref<InputField> moneyInput;

  // Applies the fields as the panel closes: "ProgressLevel", "World", "LengthDataPolice", "Level" from
  // the level field, "Money" from the money field, then loads "World " + "World". A field that is not a
  // number stops there: keys already written stay written and no scene is loaded.
  void ApplyFields();
  // The panel's close button.
  void Close();

  void OnHidden() override;

  static void Describe(ClassBuilder<TQGM>& c) {
    SHACKLE_FIELD(c, lvInput);
    SHACKLE_FIELD(c, moneyInput);
    SHACKLE_OPERATION(c, Close);
  }
};

}  // namespace shackle
