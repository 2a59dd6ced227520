// The money display every money-showing screen shares: a counter that runs towards the saved "Money"
// at 500 a second, and a reward burst of ten coin icons released one after another that fly into the
// money logo, each with the coin click. The owners (the level hub, the equipment screen, the bonus
// shop, the daily screens) differ only in the few rules MoneyRules holds.
//
// An owner derives from it beside Component and names the family's steps as its own operations:
//
//   class MainBonusShop : public Component, public MoneyFamily {
//    public:
//     MainBonusShop() : MoneyFamily(MoneyRules::Screen()) {}
//     Ref<UiImage> MoneyLogo;                                   // where the coins fly to
//     void ManageMoney(bool Counter) { StepMoneyCounter(Counter); }
//     void ManageFX_Money() { StartMoneyBurst(); }
//     void ManageCountFX_Money() { StepCoinFlight(); }
//     void OnFrame() override { StepMoneyFamily(); }         // counter and flight while they run
//     static void Describe(ClassBuilder<MainBonusShop>& c) {
//       DescribeMoneyFields(c);                                 // Money, FX_Money, PointFX_Money, ...
//       SHACKLE_FIELD(c, MoneyLogo);
//       SHACKLE_OPERATION(c, ManageMoney); SHACKLE_OPERATION(c, ManageFX_Money);
//       SHACKLE_OPERATION(c, ManageCountFX_Money);              // the burst calls it by name after 0.5 s
//     }
//    private:
//     Component& MoneyOwner() override { return *this; }
//     SceneObject* CoinTarget() const override { return MoneyLogo ? &MoneyLogo->Object() : nullptr; }
//   };
//
// Whoever changes the saved "Money" sets CountMoney (or calls the burst) so the display follows. The
// coin click plays on the owner object's own audio source; haptics go through the level hub.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioService.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace shackle {

// What differs between the owners of the money family.
struct MoneyRules {
  // Money per second the counter moves the display.
  float CounterRate = 500.0f;
  // Each counter step starts from the whole amount shown (the hub, the daily missions) rather than
  // from the unrounded display (the other screens).
  bool CountFromWholeAmount = true;
  // Only the first burst on a screen shows coins; later claims only count the money up (daily screens).
  bool OneBurstPerScreen = false;
  // Every arriving coin gives a light haptic, and the flight ends once the last released coin is gone
  // (the screens); otherwise one light haptic and the end come when the last released coin arrives
  // (the hub).
  bool EachCoinArrives = false;

  static MoneyRules Hub() { return {}; }
  static MoneyRules Screen() { return {500.0f, false, false, true}; }
  static MoneyRules DailyMissions() { return {500.0f, true, true, true}; }
  static MoneyRules DailyReward() { return {500.0f, false, true, true}; }
};

class MoneyFamily {
 public:
  static constexpr float kCoinSpeed = 2000.0f;   // interface units per second
  static constexpr int kCoinsPerBurst = 10;
  static constexpr double kFirstRelease = 0.5;   // seconds from the burst to the first coin
  static constexpr double kNextRelease = 0.05;   // seconds between two coins

  explicit MoneyFamily(MoneyRules rules) : Rules(rules) {}
  MoneyFamily(const MoneyFamily&) = default;
  MoneyFamily& operator=(const MoneyFamily&) = delete;
  virtual ~MoneyFamily() = default;

  // ---- Fields each owner carries, named as in the scenes ----
  Ref<Text> Money;               // the displayed amount
  TemplateRef FX_Money;          // one coin icon (an interface element)
  ObjectRef PointFX_Money;       // where a burst starts
  AudioClipRef ClipMoney;        // the coin click
  float CurrentMoney = 0.0f;     // the amount shown now
  bool CountMoney = false;       // the counter runs until the display reaches the saved amount
  bool CountFX_Money = false;    // the coin flight runs
  bool IsActiveFX_Money = false; // a screen that bursts once has had its burst
  std::vector<ObjectRef> ListFX_Money;  // the coins of the current burst, in creation order
  int LengthFX_Money = 0;        // how many of them are released
  MoneyRules Rules;

  // The family's editor fields on an owner's class (the coin target is the owner's own field).
  template <class Owner>
  static void DescribeMoneyFields(ClassBuilder<Owner>& c) {
    c.Field("Money", static_cast<Ref<Text> Owner::*>(&MoneyFamily::Money));
    c.Field("FX_Money", static_cast<TemplateRef Owner::*>(&MoneyFamily::FX_Money));
    c.Field("PointFX_Money", static_cast<ObjectRef Owner::*>(&MoneyFamily::PointFX_Money));
    c.Field("ClipMoney", static_cast<AudioClipRef Owner::*>(&MoneyFamily::ClipMoney));
    c.Field("CountMoney", static_cast<bool Owner::*>(&MoneyFamily::CountMoney));
  }

 protected:
  // ManageMoney: false shows the saved amount at once; true advances the counter one frame.
  void StepMoneyCounter(bool counter);
  // ManageFX_Money: ten coins at PointFX_Money, the counter on, the release chain started and
  // "ManageCountFX_Money" called by name on the owner after half a second.
  void StartMoneyBurst();
  // The same burst from a claimed panel (the daily screens): a 256 x 256 element made under the
  // panel's parent holds the coins while they are placed, then the coins move to its parent and it goes.
  void StartMoneyBurstFrom(SceneObject& panel);
  // ManageCountFX_Money: moves the released coins one frame towards the coin target.
  void StepCoinFlight();
  // The release chain: waits `Timer` seconds, then releases one more coin and starts itself again
  // with the shorter wait. Started by the burst on the owner, so stopping the owner's routines stops it.
  Routine AddNewLengthFX_Money(float Timer);
  // The owner's per-frame step for the family: the counter while CountMoney, the flight while
  // CountFX_Money.
  void StepMoneyFamily();

  virtual Component& MoneyOwner() = 0;
  // Where the coins fly to; null while there is none.
  virtual SceneObject* CoinTarget() const = 0;
  // The burst's and the arrivals' haptics; the level hub's Haptic unless the owner says otherwise.
  virtual void MoneyHaptic(const std::string& type);

 private:
  bool MayBurst();
  void PlaceCoins(SceneObject& origin, SceneObject* home);
  void FinishBurst();
  void PlayCoinClick();
  void EndFlight();
};

// The text the counter shows for an amount: a whole number without decimals.
std::string MoneyText(float amount);

}  // namespace shackle
