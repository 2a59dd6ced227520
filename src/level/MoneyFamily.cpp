// The shared money counter and coin-fly effect: counting the display towards the saved "Money",
// bursting ten coins, releasing them one by one and flying them into the owner's money logo.
#include "level/MoneyFamily.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/MainGame.h"
#include "level/SavedKeys.h"
#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

std::string MoneyText(float amount) {
  if (amount == std::floor(amount)) return std::to_string(static_cast<long long>(amount));
  std::string text = std::to_string(amount);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

void MoneyFamily::StepMoneyCounter(bool counter) {
  Component& owner = MoneyOwner();
  float saved = float(Saved(owner.GetEngine()).GetInt(keys::kMoney));
  if (!counter) {
    CurrentMoney = saved;
    if (Money) Money->SetText(MoneyText(CurrentMoney));
    return;
  }
  float from = Rules.CountFromWholeAmount ? std::trunc(CurrentMoney) : CurrentMoney;
  CurrentMoney = MoveTowards(from, saved, Rules.CounterRate * owner.DeltaTime());
  if (Money) Money->SetText(std::to_string(static_cast<long long>(CurrentMoney)));
  if (CurrentMoney == saved) CountMoney = false;
}

bool MoneyFamily::MayBurst() {
  if (!Rules.OneBurstPerScreen) return true;
  if (IsActiveFX_Money) {
    CountMoney = true;  // a later claim still counts the money up
    return false;
  }
  IsActiveFX_Money = true;
  return true;
}

void MoneyFamily::StartMoneyBurst() {
  if (!MayBurst()) return;
  ListFX_Money.clear();
  if (PointFX_Money) PlaceCoins(*PointFX_Money, PointFX_Money->Parent());
  FinishBurst();
}

void MoneyFamily::StartMoneyBurstFrom(SceneObject& panel) {
  if (!MayBurst()) return;
  ListFX_Money.clear();
  Engine& engine = MoneyOwner().GetEngine();
  SceneObject& origin = engine.CreateObject("FX_Money Origin", panel.Parent());
  RectTransform& rect = origin.AddComponent<RectTransform>();
  rect.SetSize({256, 256});
  origin.SetLocalPosition({0, 0, 0});
  SceneObject* home = origin.Parent() ? origin.Parent()->Parent() : nullptr;
  PlaceCoins(origin, home);
  engine.Destroy(&origin);
  FinishBurst();
}

// Ten coins at random spots around the origin, then moved to `home` where they stay on screen.
void MoneyFamily::PlaceCoins(SceneObject& origin, SceneObject* home) {
  Component& owner = MoneyOwner();
  if (!FX_Money) return;
  for (int i = 0; i < kCoinsPerBurst; ++i) {
    SceneObject* coin = owner.GetEngine().Instantiate(FX_Money, origin.Position(), Quaternion::Identity(), &origin);
    if (!coin) break;
    float x = float(owner.Rand().Range(-120, 120));
    float y = float(owner.Rand().Range(-90, 90));
    coin->SetLocalPosition({x, y, 0});
    ListFX_Money.emplace_back(coin);
    coin->SetParent(home, true);
  }
}

void MoneyFamily::FinishBurst() {
  Component& owner = MoneyOwner();
  CountMoney = true;
  PlayCoinClick();
  owner.Invoke("ManageCountFX_Money", kFirstRelease);
  owner.StartRoutine(AddNewLengthFX_Money(float(kFirstRelease)));
  MoneyHaptic("Medium");
}

Routine MoneyFamily::AddNewLengthFX_Money(float Timer) {
  co_await Seconds(Timer);
  if (LengthFX_Money < int(ListFX_Money.size())) {
    LengthFX_Money += 1;
    PlayCoinClick();
    MoneyOwner().StartRoutine(AddNewLengthFX_Money(float(kNextRelease)));
  }
}

void MoneyFamily::StepCoinFlight() {
  CountFX_Money = true;
  SceneObject* target = CoinTarget();
  if (!target) return;
  Vector3 to = target->Position();
  float step = kCoinSpeed * MoneyOwner().DeltaTime();
  int released = std::min(LengthFX_Money, int(ListFX_Money.size()));
  for (int i = 0; i < released; ++i) {
    SceneObject* coin = ListFX_Money[i].Get();
    if (!coin) {
      // The screens end the flight once the last released coin is gone as well.
      if (Rules.EachCoinArrives && !ListFX_Money[released - 1].Get()) {
        EndFlight();
        return;
      }
      continue;
    }
    coin->SetPosition(MoveTowards(coin->Position(), to, step));
    if (coin->Position() != to) continue;
    if (Rules.EachCoinArrives) {
      MoneyHaptic("Light");
      MoneyOwner().GetEngine().Destroy(coin);
      continue;
    }
    MoneyOwner().GetEngine().Destroy(coin);
    // The hub ends the flight when the last released coin lands, even if an earlier one is still out.
    if (i == released - 1) {
      EndFlight();
      MoneyHaptic("Light");
      return;
    }
  }
}

void MoneyFamily::EndFlight() {
  LengthFX_Money = 0;
  CountFX_Money = false;
  ListFX_Money.clear();
}

void MoneyFamily::StepMoneyFamily() {
  if (CountMoney) StepMoneyCounter(true);
  if (CountFX_Money) StepCoinFlight();
}

void MoneyFamily::PlayCoinClick() {
  auto* source = MoneyOwner().Object().GetComponent<AudioSource>();
  if (source && ClipMoney) source->PlayOneShot(ClipMoney);
}

void MoneyFamily::MoneyHaptic(const std::string& type) {
  if (MainGame* hub = MainGame::Find(MoneyOwner().GetEngine())) hub->Haptic(type);
}

}  // namespace shackle
