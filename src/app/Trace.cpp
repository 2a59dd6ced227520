// Writing the trace: each line is built in full, then written and flushed in one call.
#include "app/Trace.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioService.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

namespace {

// The result carries its own quotes and escapes, so callers append it as a whole JSON key or
// value.
std::string JsonString(std::string_view text) {
  // Invalid UTF-8 is replaced rather than refused: a trace line is never lost to a bad byte.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Also used for the int32 store values, which a double holds exactly. The form is whichever is
// shorter, plain or exponent: 120 gives "120" and 0.1 gives "0.1", but 100000 gives "1e+05", still
// a JSON number.
std::string TraceNumber(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // also -0
  // The shortest form of a double is far below 64 characters, so the conversion cannot run out of
  // room. It adds no terminator, hence the string built from the end pointer.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// One line under construction: {"t": ..., "kind": ..., then fields in the order they are added}.
class Trace::Line {
 public:
  // The object stays open here; the destructor adds the closing brace.
  Line(Trace& trace, double t, std::string_view kind) : trace_(trace) {
    // Milliseconds are finer than a frame, and rounding hides the last bits of summed frame times.
    text_ = "{\"t\": " + TraceNumber(std::round(t * 1000.0) / 1000.0) + ", \"kind\": " + JsonString(kind);
  }
  // The destructor writes the line, so a copy would write it twice. Begin can still return one by
  // value, as it is constructed directly in the caller.
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  // A chained temporary is written at the end of its statement, a named Line when its scope ends.
  ~Line() { trace_.Write(text_ + "}\n"); }

  Line& Text(std::string_view key, std::string_view value) { return Raw(key, JsonString(value)); }
  Line& Number(std::string_view key, double value) { return Raw(key, TraceNumber(value)); }
  // The value is appended unescaped, so it must already be valid JSON; only the key is quoted
  // here.
  Line& Raw(std::string_view key, std::string_view json) {
    text_ += ", ";
    text_ += JsonString(key);
    text_ += ": ";
    text_ += json;
    return *this;
  }

 private:
  Trace& trace_;
  std::string text_;
};

std::unique_ptr<Trace> Trace::Open(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot open the trace file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<Trace>(new Trace(file));
}

Trace::~Trace() {
  if (file_) std::fclose(file_);
}

// The listeners capture this trace by pointer, and the engine is kept for the time stamps and for
// what Final reads.
void Trace::Attach(Engine& engine) {
  engine_ = &engine;
  Saved(engine).SetListener([this](const std::string& key, std::optional<int32_t> value) { Store(key, value); });
  engine.SetSceneListener([this](const std::string& name) { Scene(name); });
  OutsideService& outside = engine.Service<OutsideService>();
  outside.SetObserver(this);
  outside.SetNoticeListener([this](std::string_view text) { Notice(text); });
  engine.Service<AudioService>().SetMuteListener([this](bool muted) { Audio(muted); });
}

// Lines begun before Attach are stamped 0, as there is no clock yet.
Trace::Line Trace::Begin(std::string_view kind) {
  return Line(*this, engine_ ? engine_->Time().unscaledTime : 0.0, kind);
}

// Once finished, lines are still built but dropped here.
void Trace::Write(const std::string& text) {
  if (finished_ || !file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void Trace::OnAd(std::string_view service, std::string_view op, std::string_view placement) {
  Line line = Begin("ad");
  line.Text("service", service).Text("op", op);
  if (!placement.empty()) line.Text("placement", placement);
}

void Trace::OnDesign(std::string_view name, std::optional<double> value) {
  Line line = Begin("design");
  line.Text("name", name);
  // Tests presence, not the number: an event with value 0 still writes "value": 0.
  if (value) line.Number("value", *value);
}

void Trace::OnProgression(std::string_view status, std::string_view name) {
  Begin("progression").Text("status", status).Text("name", name);
}

void Trace::OnStats(std::string_view op, std::string_view level, std::string_view score) {
  Begin("stats").Text("op", op).Text("level", level).Text("score", score);
}

void Trace::OnHaptic(std::string_view type) { Begin("haptic").Text("type", type); }

void Trace::OnUrl(std::string_view address) { Begin("url").Text("address", address); }

void Trace::Scene(std::string_view name) { Begin("scene").Text("name", name); }

void Trace::Store(std::string_view key, std::optional<int32_t> value) {
  Line line = Begin("store");
  line.Text("key", key);
  if (value)
    line.Number("value", *value);
  else
    line.Raw("deleted", "true");
}

void Trace::Notice(std::string_view text) { Begin("notice").Text("text", text); }

void Trace::Audio(bool muted) { Begin("audio").Raw("muted", muted ? "true" : "false"); }

void Trace::ScenarioError(int line, std::string_view message) {
  Begin("scenario-error").Number("line", line).Text("message", message);
}

void Trace::Ui(const std::vector<UiShownElement>& elements) {
  std::string list = "[";
  for (const UiShownElement& e : elements) {
    // Longer than the opening bracket means an element is already in the list.
    if (list.size() > 1) list += ", ";
    list += "{\"path\": " + JsonString(e.path);
    if (e.text) list += ", \"text\": " + JsonString(*e.text);
    list += "}";
  }
  list += "]";
  Begin("ui").Raw("elements", list);
}

// Without an attached engine the line holds an empty store object and an empty scene name.
void Trace::Final() {
  if (finished_) return;
  std::string store = "{";
  std::string scene;
  if (engine_) {
    bool first = true;
    for (const auto& [key, value] : Saved(*engine_).All()) {
      if (!first) store += ", ";
      first = false;
      store += JsonString(key) + ": " + TraceNumber(value);
    }
    scene = engine_->ActiveScene();
  }
  store += "}";
  {
    // The inner block ends this Line, and so writes it, before finished_ is set; otherwise Write
    // would drop the closing line itself.
    Line line = Begin("final");
    line.Raw("store", store).Text("scene", scene);
  }
  finished_ = true;
}

}  // namespace shackle
