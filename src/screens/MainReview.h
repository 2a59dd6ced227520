// The rating prompt: five stars, Submit and Later. Three stars or more open the game's page in the
// app store (the shipped store address, through the allowed-address rules); any submitted rating
// thanks the player and ends the prompt for good ("CloseReview" 1). Later closes it and changes
// nothing, so the hub offers it again at its next point.
//
// Lives on the hub's "PanelRate"; each showing starts with no star chosen.
#pragma once

#include <string>
#include <vector>

#include "level/MainGame.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

class MainReview : public Component {
 public:
  static constexpr int kStoreStars = 3;       // this many stars or more go to the store page
  static constexpr double kThanksDelay = 1.0; // seconds from the store page to the thank-you page
  static constexpr double kCloseDelay = 1.0;  // seconds the thank-you page stays

  // ---- Set in the editor ----
  ObjectRef PanelRate, PanelReview, Panel_ThankYou;
  std::vector<ObjectRef> Button_Etoile;  // star buttons in order, each with an Image
  std::string Etoile_Enabled, Etoile_Disabled;  // sprite names: lit and unlit star
  Ref<Button> Button_Submit;

  // ---- Run time ----
  int LengthStars = 0;
  Ref<MainGame> MG;

  // ---- Buttons ----
  void Etoile(int k);  // k = 1 to the number of stars
  void Submit();
  void Later();

  void OnShown() override;

  static void Describe(ClassBuilder<MainReview>& c);

 private:
  void OpenStorePage();
};

}  // namespace shackle
