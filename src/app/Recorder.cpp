// Writing a run's input as scenario lines: the head from the world as the run found it, then one line
// per change of input, stamped with the game time of the frame it reached.
#include "app/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/ButtonAim.h"
#include "app/Trace.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Ui.h"

namespace shackle {

namespace {

std::string JsonText(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A float as the double it is, so the replay reads back exactly the value the game got.
std::string Exact(float value) { return TraceNumber(double(value)); }

std::string Pair(Vector2 v) { return "[" + Exact(v.x) + ", " + Exact(v.y) + "]"; }

std::string Bool(bool value) { return value ? "true" : "false"; }

std::string RemoteText(const RemoteValue& value) {
  return std::visit(
      [](auto v) -> std::string {
        if constexpr (std::is_same_v<decltype(v), bool>)
          return Bool(v);
        else
          return TraceNumber(double(v));
      },
      value);
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Open(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file) return std::unique_ptr<Recorder>(new Recorder(file));
  error = "cannot open the recording " + path + ": " + std::strerror(errno);
  return nullptr;
}

void Recorder::Write(const std::string& action) {
  if (finished_ || !file_) return;
  // Game time exactly as the engine holds it: the replay's runner compares it with its own clock.
  std::string line = "{\"t\": " + TraceNumber(engine_ ? engine_->Time().unscaledTime : 0.0) + ", " + action + "}\n";
  std::fwrite(line.data(), 1, line.size(), file_.get());
  std::fflush(file_.get());
}

void Recorder::Start(Engine& engine, uint64_t seed, Vector2 screen, bool adCards) {
  engine_ = &engine;
  Input& input = engine.Service<Input>();
  stick_ = input.Stick();
  held_ = input.PointerHeld();
  pointer_ = input.PointerPosition();
  focused_ = input.HasFocus();
  WriteHead(seed, screen, adCards);
}

void Recorder::WriteHead(uint64_t seed, Vector2 screen, bool adCards) {
  Write("\"seed\": " + std::to_string(seed));
  Write("\"screen\": [" + std::to_string(int(screen.x)) + ", " + std::to_string(int(screen.y)) + "]");
  // The wall clock is read once, here; the run and its replay both see it move on with game time.
  LocalTime& clock = engine_->Service<LocalTime>();
  const std::string now = FormatLocalDateTime(clock.Now());
  clock.Override(now);
  Write("\"clock\": " + JsonText(now));

  std::string saved;
  for (const auto& [key, value] : Saved(*engine_).All())
    saved += (saved.empty() ? "" : ", ") + JsonText(key) + ": " + std::to_string(value);
  Write("\"saved\": {" + saved + "}");

  OutsideServices& outside = engine_->Service<OutsideService>().Services();
  const Settings& settings = outside.GetSettings();
  auto names = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& name : list) text += (text.empty() ? "" : ", ") + JsonText(name);
    return "[" + text + "]";
  };
  Write("\"settings\": {\"channel\": " + JsonText(settings.channel) + ", \"isPingCe\": " + Bool(settings.isPingCe) +
        ", \"exitSupported\": " + Bool(settings.exitSupported) +
        ", \"rewardedPlacements\": " + names(settings.rewardedPlacements) +
        ", \"bannerPlacements\": " + names(settings.bannerPlacements) + "}");
  std::string ads = "\"ads\": {\"ready\": " + Bool(settings.adsReady);
  ads += ", \"cards\": " + Bool(adCards);
  if (!settings.adReady.empty()) {
    std::string placements;
    for (const auto& [name, ready] : settings.adReady)
      placements += (placements.empty() ? "" : ", ") + JsonText(name) + ": " + Bool(ready);
    ads += ", \"placements\": {" + placements + "}";
  }
  Write(ads + "}");

  std::string remote;
  for (const auto& [key, value] : outside.Mediation().RemoteValues())
    remote += (remote.empty() ? "" : ", ") + JsonText(key) + ": " + RemoteText(value);
  if (!remote.empty()) Write("\"remote\": {" + remote + "}");
}

void Recorder::BeforeFrame() {
  if (!engine_ || finished_) return;
  Input& input = engine_->Service<Input>();
  if (input.HasFocus() != focused_) {
    focused_ = input.HasFocus();
    Write("\"focus\": " + Bool(focused_));
  }
  // Sorted, so one run always writes its keys in one order. F11 only changes the window.
  std::vector<std::string> keys(input.KeysPressed().begin(), input.KeysPressed().end());
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys)
    if (key != "f11") Write("\"key\": " + JsonText(key));
  if (Vector2 stick = input.Stick(); stick.x != stick_.x || stick.y != stick_.y) {
    stick_ = stick;
    Write("\"joystick\": " + Pair(stick));
  }
  WritePointer();
}

void Recorder::WritePointer() {
  Input& input = engine_->Service<Input>();
  const Vector2 at = input.PointerPosition();
  const bool moved = at.x != pointer_.x || at.y != pointer_.y;
  // A press and its release inside one frame (a quick click) both reach the game: both are written.
  const bool down = input.PointerPressed() || (input.PointerHeld() && !held_);
  const bool up = input.PointerReleased() || (!input.PointerHeld() && held_);
  auto press = [&](bool held) {
    std::string line = "\"press\": " + Bool(held) + ", \"at\": " + Pair(at);
    if (const UiService* ui = engine_->FindService<UiService>(); ui && (down || up))
      if (std::string operation = ButtonOperationAt(*ui, at); !operation.empty())
        line += ", \"on\": " + JsonText(operation);
    Write(line);
  };
  if (down) press(true);
  if (up) press(false);
  // Held, the pointer drags (the on-screen joystick): each move is written.
  if (!down && !up && input.PointerHeld() && moved) press(true);
  held_ = input.PointerHeld();
  pointer_ = at;
}

void Recorder::Finish() {
  if (finished_ || !engine_) return;
  Write("\"quit\": true");
  finished_ = true;
}

}  // namespace shackle
