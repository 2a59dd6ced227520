// Analytics of the run: the session length and play-time counters, the launch, session and level events,
// and the naming scheme every screen follows when it reports an event. Run-long: a second instance
// destroys itself. Template: "services/GAEvent".
//
//   GAEvent::Design(GetEngine(), GAEvent::OfferSuggested("Revive", level));   // "Rewarded:Revive:Suggested:7"
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Core.h"

namespace shackle {

class GAEvent : public Component {
 public:
  int SessionLength = 0;     // whole seconds since this instance started
  int GamePlayTime = 0;      // whole seconds counted while StartGamePlayTime is set
  float Rate = 0.0f;         // fixed-step time of the next tick
  bool StartGamePlayTime = false;  // set by the first level start of the run

  // Below this many launches the ":Started" event is sent.
  static constexpr int kSessionsReported = 100;

  // The first instance of this engine; null when none exists.
  static GAEvent* Instance(Engine& engine);

  // "Levels:Duration:" + "ProgressLevel", value the seconds the level took.
  void LevelDuration(int LevelDuration);
  // "Levels:Reached:" + "ProgressLevel", value GamePlayTime.
  void LevelReached();
  // "Session:" + "SessionNumber" + ":Started", value the minutes since the last quit.
  void GetDateTime();
  // The local time of this quit into "GAMinute" ... "GAYear".
  void SaveDateTime();
  // "Session:" + "SessionNumber" + "Played", value SessionLength.
  void SessionPlayed();
  // What the application's quit runs: SaveDateTime, then SessionPlayed. Once per run.
  void ApplicationQuit();
  // Starts the play-time count (the first level start of the run).
  void StartPlayTime() { StartGamePlayTime = true; }

  // Minutes between the last quit and `now`, counting 12 months of 30 days (so a month boundary is off,
  // possibly negative), from the saved "GAYear" ... "GAMinute"; held to the int range for a far clock.
  static int MinutesSinceLastQuit(Engine& engine, const LocalDateTime& now);

  // ---- Sending (through the engine's analytics service) ----
  static void Design(Engine& engine, std::string_view name);
  static void Design(Engine& engine, std::string_view name, double value);
  // Progression events: status "Start", "Complete" or "Fail" with LevelName.
  static void ProgressionStart(Engine& engine, std::string_view name);
  static void ProgressionComplete(Engine& engine, std::string_view name);
  static void ProgressionFail(Engine& engine, std::string_view name);

  // ---- Names ----
  // "Level" + progressLevel (no separator), or "Tutorial Level" in the tutorial scene.
  static std::string LevelName(int progressLevel, bool tutorial);
  // A trailing number goes straight after the last colon: Numbered("Levels:Duration:", 3).
  static std::string Numbered(std::string_view prefix, int number);
  // "Rewarded:" + offer + ":Suggested:" + level ("Revive", "Skip Level", "BonusCurrencyShop",
  // "REROLL Extra Bonus", "MissionBonusReward", "SkipMissionShort"...).
  static std::string OfferSuggested(std::string_view offer, int level);
  // The two progression-unlock offers have no colon before "Suggested": "Rewarded:" + offer +
  // "Suggested:" + level ("ProgressionUnlockBall", "ProgressionUnlockClothes").
  static std::string UnlockOfferSuggested(std::string_view offer, int level);
  // "Rewarded:ExtraStartBonus:" + card + ":Suggested:" + level.
  static std::string ExtraStartBonusSuggested(std::string_view card, int level);
  // Rewarded-video notifications: "Rewarded:" + placement + ":" + step + ":" + level, step one of
  // "Opened", "Taken", "Failed", "Triggered", "Closed".
  static std::string RewardedNotice(std::string_view placement, std::string_view step, int level);
  // "Interstitials:" + step + ":" + level, step one of "Ready", "LoadFailed", "ShowSucceeded",
  // "ShowFailed", "Closed", "Clicked".
  static std::string InterstitialNotice(std::string_view step, int level);
  // "Banner:" + step: "Loaded", "Collapsed", "Expanded", "Clicked", "LoadFailed".
  static std::string BannerNotice(std::string_view step);
  // "Session:" + n + ":Started" and "Session:" + n + "Played".
  static std::string SessionStarted(int sessionNumber);
  static std::string SessionPlayedName(int sessionNumber);

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  static void Describe(ClassBuilder<GAEvent>& c) {
    SHACKLE_FIELD(c, SessionLength);
    SHACKLE_FIELD(c, GamePlayTime);
    SHACKLE_FIELD(c, Rate);
    SHACKLE_FIELD(c, StartGamePlayTime);
    SHACKLE_OPERATION(c, LevelDuration);
    SHACKLE_OPERATION(c, LevelReached);
    SHACKLE_OPERATION(c, GetDateTime);
    SHACKLE_OPERATION(c, SaveDateTime);
    SHACKLE_OPERATION(c, SessionPlayed);
    SHACKLE_OPERATION(c, ApplicationQuit);
  }

 private:
  bool first_ = false;
  bool quitReported_ = false;
};

}  // namespace shackle
