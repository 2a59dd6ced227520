// The rating prompt: choosing stars, submitting (the store page for high ratings, thanks for all) and
// putting it off.
#include "screens/MainReview.h"

#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

SHACKLE_COMPONENT(MainReview)

namespace {

void Show(const ObjectRef& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void MainReview::OnShown() {
  if (!MG) MG = MainGame::Find(GetEngine());
  LengthStars = 0;
  for (const ObjectRef& star : Button_Etoile)
    if (auto* picture = star ? star->GetComponent<UiImage>() : nullptr) picture->SetSprite(Etoile_Disabled);
  if (Button_Submit) Button_Submit->SetInteractable(false);
  Show(PanelReview, true);
  Show(Panel_ThankYou, false);
}

void MainReview::Etoile(int k) {
  if (k < 1 || k > int(Button_Etoile.size())) return;
  for (size_t i = 0; i < Button_Etoile.size(); ++i)
    if (auto* picture = Button_Etoile[i] ? Button_Etoile[i]->GetComponent<UiImage>() : nullptr)
      picture->SetSprite(int(i) < k ? Etoile_Enabled : Etoile_Disabled);
  if (MG) MG->Haptic("Light");
  LengthStars = k;
  if (Button_Submit) Button_Submit->SetInteractable(true);
}

// Only the address the game ships is opened: the store host and package come from build.json, and the
// opener refuses any host that is not on the allowed list.
void MainReview::OpenStorePage() {
  OutsideServices& services = GetEngine().Service<OutsideService>().Services();
  services.WebAddresses().Open(StorePageAddress(services.GetSettings()));
}

void MainReview::Submit() {
  // Submit cannot be pressed before a star is chosen; a call by name before that changes nothing.
  if (LengthStars < 1) return;
  if (LengthStars >= kStoreStars) {
    OpenStorePage();
    Show(PanelReview, false);
    After(kThanksDelay, [this] {
      Show(Panel_ThankYou, true);
      After(kCloseDelay, [this] { Show(PanelRate, false); });
    });
  } else {
    Show(PanelReview, false);
    Show(Panel_ThankYou, true);
    After(kCloseDelay, [this] { Show(PanelRate, false); });
  }
  Saved(GetEngine()).SetInt(keys::kCloseReview, 1);
  LengthStars = 0;
  if (Button_Submit) Button_Submit->SetInteractable(false);
}

void MainReview::Later() { Show(PanelRate, false); }

void MainReview::Describe(ClassBuilder<MainReview>& c) {
  SHACKLE_FIELD(c, PanelRate);
  SHACKLE_FIELD(c, PanelReview);
  SHACKLE_FIELD(c, Panel_ThankYou);
  SHACKLE_FIELD(c, Button_Etoile);
  SHACKLE_FIELD(c, Etoile_Enabled);
  SHACKLE_FIELD(c, Etoile_Disabled);
  SHACKLE_FIELD(c, Button_Submit);
  SHACKLE_OPERATION(c, Etoile);
  SHACKLE_OPERATION(c, Submit);
  SHACKLE_OPERATION(c, Later);
}

}  // namespace shackle
