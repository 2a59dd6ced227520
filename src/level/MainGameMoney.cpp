// The hub's own part of the money display: the secondary money logos that fly into the money logo
// during a coins reward. The counter and the coin burst are the shared MoneyFamily's.
#include <string>

#include "level/MainGame.h"
#include "platform/core/Core.h"

namespace shackle {

namespace {
constexpr float kLogoSpeed = 4000.0f;  // interface units per second
}  // namespace

void MainGame::AddLengthAnimationCountMoney() {
  AnimationCountMoney = true;
  StartRoutine(AddLengthAnimationRoutine());
}

Routine MainGame::AddLengthAnimationRoutine() {
  co_await Seconds(0.125);
  if (LengthAnimationMoney < int(ListLogoMoneyCount.size()) - 1) {
    LengthAnimationMoney += 1;
    StartRoutine(AddLengthAnimationRoutine());
  }
}

// Runs each frame from the coins reward until every released logo has landed. A logo vibrates once,
// on the frame it lands; one already there is left alone, so a finished animation does not keep
// vibrating the phone.
void MainGame::ManageAnimationCountMoney() {
  if (!LogoMoney) return;
  Vector3 target = LogoMoney->Position();
  bool allLanded = true;
  for (int i = 0; i < LengthAnimationMoney && i < int(ListLogoMoneyCount.size()); ++i) {
    SceneObject* logo = ListLogoMoneyCount[i].Get();
    if (!logo || logo->Position() == target) continue;
    logo->SetPosition(MoveTowards(logo->Position(), target, kLogoSpeed * DeltaTime()));
    if (logo->Position() == target) {
      logo->SetLocalScale({1, 1, 1});
      Haptic("Vibrate");
    } else {
      allLanded = false;
    }
  }
  bool allReleased = LengthAnimationMoney >= int(ListLogoMoneyCount.size()) - 1;
  if (allLanded && allReleased) AnimationCountMoney = false;
}

}  // namespace shackle
