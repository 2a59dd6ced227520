// Run length, play time and the launch, session and level events; the event naming scheme.
#include "services/GAEvent.h"

#include "platform/core/Core.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "services/ServiceInstances.h"

namespace shackle {
namespace {

// Builds analytics event names, sends them through the engine's analytics service and keeps the
// second counters behind some of their values. The name builders and the Design and Progression
// senders are static, so a screen can use them without a tracker instance. The tracker's own
// methods join saved numbers to a prefix and pass the result to Design. Only the instance that
// claims the shared slot in OnCreate counts frames and reports the quit by itself. GetDateTime
// must run before that quit, because ApplicationQuit overwrites the saved clock fields it measures
// from.
Analytics& Service(Engine& engine) { return engine.Service<OutsideService>().Services().GetAnalytics(); }

std::string Joined(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

}  // namespace

GAEvent* GAEvent::Instance(Engine& engine) { return engine.Service<ServiceInstances>().analytics.Get(); }

// ---- Names ----

std::string GAEvent::Numbered(std::string_view prefix, int number) { return Joined(prefix, std::to_string(number)); }

std::string GAEvent::LevelName(int progressLevel, bool tutorial) {
  return tutorial ? std::string("Tutorial Level") : Numbered("Level", progressLevel);
}

std::string GAEvent::OfferSuggested(std::string_view offer, int level) {
  // Each inner Joined returns a temporary string that the next call reads through a view.
  // Temporaries live until the end of the full expression, so the nesting must stay in one
  // statement; storing a view of an inner result would leave it dangling.
  return Numbered(Joined(Joined("Rewarded:", offer), ":Suggested:"), level);
}

std::string GAEvent::UnlockOfferSuggested(std::string_view offer, int level) {
  return Numbered(Joined(Joined("Rewarded:", offer), "Suggested:"), level);
}

std::string GAEvent::ExtraStartBonusSuggested(std::string_view card, int level) {
  return Numbered(Joined(Joined("Rewarded:ExtraStartBonus:", card), ":Suggested:"), level);
}

std::string GAEvent::RewardedNotice(std::string_view placement, std::string_view step, int level) {
  return Numbered(Joined(Joined(Joined(Joined("Rewarded:", placement), ":"), step), ":"), level);
}

std::string GAEvent::InterstitialNotice(std::string_view step, int level) {
  return Numbered(Joined(Joined("Interstitials:", step), ":"), level);
}

std::string GAEvent::BannerNotice(std::string_view step) { return Joined("Banner:", step); }

std::string GAEvent::SessionStarted(int sessionNumber) {
  return Joined(Numbered("Session:", sessionNumber), ":Started");
}

std::string GAEvent::SessionPlayedName(int sessionNumber) {
  return Joined(Numbered("Session:", sessionNumber), "Played");
}

// ---- Sending ----

void GAEvent::Design(Engine& engine, std::string_view name) { Service(engine).DesignEvent(name); }

void GAEvent::Design(Engine& engine, std::string_view name, double value) { Service(engine).DesignEvent(name, value); }

void GAEvent::ProgressionStart(Engine& engine, std::string_view name) {
  Service(engine).ProgressionEvent(ProgressionStatus::Start, name);
}

void GAEvent::ProgressionComplete(Engine& engine, std::string_view name) {
  Service(engine).ProgressionEvent(ProgressionStatus::Complete, name);
}

void GAEvent::ProgressionFail(Engine& engine, std::string_view name) {
  Service(engine).ProgressionEvent(ProgressionStatus::Fail, name);
}

// ---- The tracker ----

void GAEvent::OnCreate() {
  Engine& engine = GetEngine();
  // A duplicate leaves here with first_ still false, which keeps its frame, quit and destroy
  // callbacks from counting or reporting anything.
  if (!KeepRunLong(engine, Object())) return;
  first_ = ClaimFirst(engine.Service<ServiceInstances>().analytics, this);
}

void GAEvent::OnFrame() {
  if (!first_) return;
  // Whole seconds on the physics clock: the count does not run while the game is paused.
  double now = Time().physicsTime;
  // At most one second is added per frame, and the next tick is set from this frame's time. With
  // Rate still 0, a frame at 0.02 counts at once and moves Rate to 1.02.
  if (now >= Rate) {
    SessionLength += 1;
    if (StartGamePlayTime) GamePlayTime += 1;
    Rate = float(now + 1.0);
  }
}

void GAEvent::OnApplicationQuit() {
  // The run's instance reports the end of the session while the trace still listens.
  if (first_) ApplicationQuit();
}

void GAEvent::OnDestroy() {
  // The run's instance goes with the engine: the application is closing.
  if (first_) ApplicationQuit();
}

void GAEvent::LevelDuration(int LevelDuration) {
  Design(GetEngine(), Numbered("Levels:Duration:", Saved(GetEngine()).GetInt("ProgressLevel")), LevelDuration);
}

void GAEvent::LevelReached() {
  Design(GetEngine(), Numbered("Levels:Reached:", Saved(GetEngine()).GetInt("ProgressLevel")), GamePlayTime);
}

int GAEvent::MinutesSinceLastQuit(Engine& engine, const LocalDateTime& now) {
  ProgressStore& saved = Saved(engine);
  // In 64 bits: a saved year far from now (a wrong clock, an edited store) must not wrap the count.
  const int64_t months = (int64_t{now.year} - saved.GetInt("GAYear")) * 12 + now.month - saved.GetInt("GAMonth");
  // Each unit is carried into the next smaller one, so a negative difference is absorbed by the
  // larger unit. From 23:50 on the 14th to 00:10 on the 15th: 1 day, then 24 + 0 - 23 = 1 hour,
  // then 60 + 10 - 50 = 20 minutes.
  const int64_t days = months * 30 + now.day - saved.GetInt("GADay");
  const int64_t hours = days * 24 + now.hour - saved.GetInt("GAHour");
  return SaturateToInt32(hours * 60 + now.minute - saved.GetInt("GAMinute"));
}

void GAEvent::GetDateTime() {
  Engine& engine = GetEngine();
  // Only the first hundred launches are reported, however the caller asks.
  if (Saved(engine).GetInt("SessionNumber") >= kSessionsReported) return;
  int minutes = MinutesSinceLastQuit(engine, engine.Service<LocalTime>().Now());
  Design(engine, SessionStarted(Saved(engine).GetInt("SessionNumber")), minutes);
}

void GAEvent::SaveDateTime() {
  Engine& engine = GetEngine();
  LocalDateTime now = engine.Service<LocalTime>().Now();
  ProgressStore& saved = Saved(engine);
  saved.SetInt("GAMinute", now.minute);
  saved.SetInt("GAHour", now.hour);
  saved.SetInt("GADay", now.day);
  saved.SetInt("GAMonth", now.month);
  saved.SetInt("GAYear", now.year);
}

void GAEvent::SessionPlayed() {
  Design(GetEngine(), SessionPlayedName(Saved(GetEngine()).GetInt("SessionNumber")), SessionLength);
}

void GAEvent::ApplicationQuit() {
  // Both OnApplicationQuit and OnDestroy lead here, so the flag lets whichever comes first save
  // the time and send the event, and turns the other into a no-op.
  if (quitReported_) return;
  quitReported_ = true;
  SaveDateTime();
  SessionPlayed();
}

SHACKLE_COMPONENT(GAEvent)

}  // namespace shackle
