// The hub's money display: the counter that runs towards the saved "Money" at 500 a second, and the
// reward burst of ten coin icons that fly one after another into the money logo.
#include <cmath>
#include <string>

#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

namespace {
constexpr float kCounterRate = 500.0f;   // money per second
constexpr float kCoinSpeed = 2000.0f;    // units per second
constexpr float kLogoSpeed = 4000.0f;
constexpr int kCoinsPerBurst = 10;

// A float in its default print form: a whole number without decimals.
std::string MoneyText(float amount) {
  if (amount == std::floor(amount)) return std::to_string(static_cast<long long>(amount));
  std::string text = std::to_string(amount);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}
}  // namespace

void MainGame::ManageMoney(bool Counter) {
  float saved = float(Saved(GetEngine()).GetInt(keys::kMoney));
  if (!Counter) {
    CurrentMoney = saved;
    if (Money) Money->SetText(MoneyText(CurrentMoney));
    return;
  }
  // The hub's counter restarts each step from the whole amount shown.
  CurrentMoney = MoveTowards(std::trunc(CurrentMoney), saved, kCounterRate * DeltaTime());
  if (Money) Money->SetText(std::to_string(static_cast<long long>(CurrentMoney)));
  if (CurrentMoney == saved) CountMoney = false;
}

void MainGame::ManageFX_Money() {
  ListFX_Money.clear();
  if (FX_Money && PointFX_Money) {
    SceneObject& origin = *PointFX_Money;
    for (int i = 0; i < kCoinsPerBurst; ++i) {
      SceneObject* coin = GetEngine().Instantiate(FX_Money, origin.Position(), Quaternion::Identity(), &origin);
      if (!coin) break;
      float x = float(Rand().Range(-120, 120));
      float y = float(Rand().Range(-90, 90));
      coin->SetLocalPosition({x, y, 0});
      ListFX_Money.emplace_back(coin);
      coin->SetParent(origin.Parent(), true);
    }
  }
  CountMoney = true;
  PlayOnce(ClipMoney);
  Invoke("ManageCountFX_Money", 0.5);
  StartRoutine(AddNewLengthFX_Money(0.5f));
  Haptic("Medium");
}

Routine MainGame::AddNewLengthFX_Money(float Timer) {
  co_await Seconds(Timer);
  if (LengthFX_Money < int(ListFX_Money.size())) {
    LengthFX_Money += 1;
    PlayOnce(ClipMoney);
    StartRoutine(AddNewLengthFX_Money(0.05f));
  }
}

void MainGame::ManageCountFX_Money() {
  CountFX_Money = true;
  if (!LogoMoney) return;
  Vector3 target = LogoMoney->Position();
  for (int i = 0; i < LengthFX_Money && i < int(ListFX_Money.size()); ++i) {
    SceneObject* coin = ListFX_Money[i].Get();
    if (!coin) continue;
    coin->SetPosition(MoveTowards(coin->Position(), target, kCoinSpeed * DeltaTime()));
    if (coin->Position() == target) {
      GetEngine().Destroy(coin);
      if (i == LengthFX_Money - 1) {
        LengthFX_Money = 0;
        CountFX_Money = false;
        ListFX_Money.clear();
        Haptic("Light");
        return;
      }
    }
  }
}

void MainGame::AddLengthAnimationCountMoney() { StartRoutine(AddLengthAnimationRoutine()); }

Routine MainGame::AddLengthAnimationRoutine() {
  co_await Seconds(0.125);
  if (LengthAnimationMoney < int(ListLogoMoneyCount.size()) - 1) {
    LengthAnimationMoney += 1;
    StartRoutine(AddLengthAnimationRoutine());
  }
}

void MainGame::ManageAnimationCountMoney() {
  if (!LogoMoney) return;
  Vector3 target = LogoMoney->Position();
  for (int i = 0; i < LengthAnimationMoney && i < int(ListLogoMoneyCount.size()); ++i) {
    SceneObject* logo = ListLogoMoneyCount[i].Get();
    if (!logo) continue;
    logo->SetPosition(MoveTowards(logo->Position(), target, kLogoSpeed * DeltaTime()));
    if (logo->Position() == target) {
      logo->SetLocalScale({1, 1, 1});
      Haptic("Vibrate");
    }
  }
}

}  // namespace shackle
