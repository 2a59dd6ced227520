// Reading scenario lines into actions, and carrying them out against an engine.
#include "app/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/outside/OutsideService.h"
#include "platform/store/SavedProgress.h"

namespace shackle {

namespace {

// Unscaled frame times summed in floats fall a hair short of a round t; this much counts as reached.
constexpr double kDueTolerance = 1e-6;

// One row of the table that turns an action's key on a scenario line into its kind.
struct NamedKind {
  std::string_view name;
  ScenarioKind kind;
};
// ParseLine searches this table for every key except "t", "at" and "on", which it handles itself.
// A new kind needs a row here, a case in ReadAction to read its value and one in Carry to run it.
constexpr NamedKind kKinds[] = {
    {"joystick", ScenarioKind::Joystick}, {"press", ScenarioKind::Press},   {"key", ScenarioKind::Key},
    {"button", ScenarioKind::Button},     {"invoke", ScenarioKind::Invoke}, {"store", ScenarioKind::Store},
    {"ads", ScenarioKind::Ads},           {"remote", ScenarioKind::Remote}, {"clock", ScenarioKind::Clock},
    {"autoplay", ScenarioKind::Autoplay}, {"quit", ScenarioKind::Quit},     {"focus", ScenarioKind::Focus},
    {"seed", ScenarioKind::Seed},         {"screen", ScenarioKind::Screen}, {"saved", ScenarioKind::Saved},
    {"settings", ScenarioKind::Settings}, {"ui", ScenarioKind::Ui},
};

// The t = 0 actions that shape what start-up sees.
bool SetsUpWorld(ScenarioKind kind) {
  // Saved is left out because RunSavedProgress carries it out separately. Kinds not listed, such
  // as a press at t = 0, wait for the first RunDue.
  return kind == ScenarioKind::Store || kind == ScenarioKind::Remote || kind == ScenarioKind::Clock ||
         kind == ScenarioKind::Ads || kind == ScenarioKind::Seed || kind == ScenarioKind::Screen ||
         kind == ScenarioKind::Settings;
}

// The largest screen side a "screen" line may give, as --size allows.
constexpr int64_t kLargestScreen = 16384;

// At most this many characters of a line's own text go into a message about it.
constexpr size_t kExcerptLength = 32;

// The length of the UTF-8 sequence starting at text[i] when it is whole and valid, else 0.
size_t Utf8Length(std::string_view text, size_t i) {
  // Plain char may be signed, and a byte such as 0xE2 would then compare as a negative number.
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the text counts as broken; without this the loop below would
  // read past the view.
  if (length == 0 || i + length > text.size()) return 0;
  // Every following byte must have the bit form 10xxxxxx. E2 82 41 fails at the last byte, since
  // 0x41 & 0xC0 is 0x40.
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

// A short printable stand-in for text read from the file: control bytes and broken UTF-8 become "?",
// and a long text is cut with "...", so a binary file cannot fill the terminal or the trace.
std::string Excerpt(std::string_view text) {
  std::string out;
  // `shown` counts characters and `i` counts bytes, so 32 two-byte letters are kept whole as 64
  // bytes and no character is cut in the middle.
  size_t shown = 0, i = 0;
  for (; i < text.size() && shown < kExcerptLength; ++shown) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c >= 0x80 ? Utf8Length(text, i) : 1;
    if (c < 0x20 || c == 0x7F || length == 0) {
      out += '?';
      // Only the one bad byte is skipped, so a readable character right after it is still shown.
      i += 1;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  // Text is left over only when the character limit ended the loop; a text of exactly 32
  // characters gets no dots.
  if (i < text.size()) out += "...";
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

// An argument as a scenario line writes it: true, 3, 0.5, "Hat".
std::string ArgumentText(const OperationArgument& argument) {
  // get_if gives null when the argument holds another type, so the checks fall through until the
  // held one is found. "nothing" is left for an argument without a value.
  if (const bool* b = std::get_if<bool>(&argument)) return *b ? "true" : "false";
  if (const int* i = std::get_if<int>(&argument)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&argument)) {
    // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
    std::ostringstream text;
    text << *f;
    return text.str();
  }
  if (const std::string* s = std::get_if<std::string>(&argument)) return Quoted(*s);
  return "nothing";
}


// What an operation registered with this argument kind takes, in words.
std::string Wanted(size_t argumentIndex) {
  // Indexed by the position of the type in OperationArgument, so the order of these words must
  // follow the order of its alternatives.
  static constexpr const char* kWanted[] = {"no argument", "true or false", "a whole number", "a number",
                                           "a text"};
  return argumentIndex < std::size(kWanted) ? kWanted[argumentIndex] : "an argument of another kind";
}

// The arguments a line gave, as it wrote them: [3, "Hat"].
std::string Given(const std::vector<OperationArgument>& arguments) {
  std::string text;
  for (const OperationArgument& argument : arguments) text += (text.empty() ? "" : ", ") + ArgumentText(argument);
  return "[" + text + "]";
}

// The one argument for an operation of this argument kind from what the line gives: none for none, one
// of the kind (a whole number also serves a number operation); false when they do not fit.
bool FitArguments(const std::vector<OperationArgument>& given, size_t wanted, OperationArgument& out) {
  // An operation without an argument accepts only an empty list, and `out` is then left as the
  // caller made it.
  if (wanted == 0) return given.empty();
  if (given.size() != 1) return false;
  const OperationArgument& a = given.front();
  // Index 3 is the float alternative. A line's 3 is read as an int, so it has to be converted here
  // or the index comparison below would refuse it.
  if (wanted == 3 && std::holds_alternative<int>(a)) {
    out = float(std::get<int>(a));
    return true;
  }
  if (a.index() != wanted) return false;
  out = a;
  return true;
}

// The reader's syntax messages quote the raw text they stopped at ("last read: '...'") and may add a
// hint on how to escape it: keep the reason, and only a short printable excerpt of the text.
std::string ShortenLastRead(const std::string& what) {
  const std::string marker = "; last read: '";
  // A message without the marker quotes no raw text and is passed on whole.
  size_t at = what.find(marker);
  if (at == std::string::npos) return what;
  std::string reason = what.substr(0, at);
  if (size_t hint = reason.find(" must be escaped"); hint != std::string::npos) reason.resize(hint);
  size_t from = at + marker.size();
  // The search starts after the opening quote, and whatever the message says after the closing one
  // is dropped. If no "'; " follows, the last apostrophe is taken as the end. When that is the
  // marker's own opening quote it lies before `from`, and the rest of the message is used instead.
  size_t to = what.find("'; ", from);
  if (to == std::string::npos) to = what.rfind('\'');
  if (to == std::string::npos || to < from) to = what.size();
  return reason + marker + Excerpt(std::string_view(what).substr(from, to - from)) + "'";
}

// The range test is written so that a NaN, which fails every comparison, is refused too.
bool ReadAxis(const DataNode& value, float& out) {
  if (!value.IsNumber()) return false;
  double v = value.number;
  if (!(v >= -1.0 && v <= 1.0)) return false;
  out = float(v);
  return true;
}

// Takes a pointer so that the result of Member can be passed straight in: a missing field and an
// empty string are both "no text".
bool IsText(const DataNode* n) { return n && n->IsString() && !n->text.empty(); }

// A "settings" value: only the keys PlaySettings knows, each of its own type.
bool ReadPlaySettings(const DataNode& value, PlaySettings& out) {
  if (!value.IsObject()) return false;
  auto names = [](const DataNode& n, std::optional<std::vector<std::string>>& list) {
    if (!n.IsArray()) return false;
    // Creates the list before any name is read, so an empty array counts as given.
    // ApplyPlaySettings then replaces the placements with none, whereas a missing key leaves them
    // as they are.
    list.emplace();
    for (const DataNode& item : n.items) {
      if (!IsText(&item)) return false;
      list->push_back(item.text);
    }
    return true;
  };
  for (const auto& [key, v] : value.members) {
    if (key == "channel" && IsText(&v)) {
      out.channel = v.text;
    } else if ((key == "isPingCe" || key == "exitSupported") && v.IsBool()) {
      (key == "isPingCe" ? out.isPingCe : out.exitSupported) = v.boolean;
    } else if (key == "rewardedPlacements" || key == "bannerPlacements") {
      if (!names(v, key == "rewardedPlacements" ? out.rewardedPlacements : out.bannerPlacements)) return false;
    } else {
      // Reached by an unknown key and also by a known one of the wrong type: "channel": 3 fails
      // its IsText test and falls through to here.
      return false;
    }
  }
  return true;
}

// A value handed to an operation: a bool, a whole number, another number or a text; false for the rest.
bool ReadArgument(const DataNode& value, OperationArgument& out) {
  // The whole-number test comes before the general one, so 3 stays an int and can serve both int
  // and float operations. A whole number beyond int, such as 3000000000, becomes a float.
  if (value.IsBool()) out = value.boolean;
  else if (value.IsNumber() && value.isInteger && value.integer >= std::numeric_limits<int>::min() &&
           value.integer <= std::numeric_limits<int>::max())
    out = int(value.integer);
  else if (value.IsNumber() && std::isfinite(value.number)) out = float(value.number);
  else if (value.IsString()) out = value.text;
  else return false;
  return true;
}

// {"op": OPERATION, "arg": VALUE}: a button bound to an operation with an argument.
bool ReadButton(const DataNode& value, ScenarioAction& a, std::string& error) {
  // The short form, a bare operation name, leaves a.argument untouched, so the button is looked up
  // without an argument.
  if (IsText(&value)) {
    a.text = value.text;
    return true;
  }
  const DataNode* op = value.IsObject() ? value.Member("op") : nullptr;
  const DataNode* arg = value.IsObject() ? value.Member("arg") : nullptr;
  // Both fields are present and the object has exactly two members, so a misspelt or extra key is
  // refused and not ignored.
  if (!op || !arg || value.members.size() != 2 || !IsText(op) || !ReadArgument(*arg, a.argument)) {
    error = "button takes an operation name, or {\"op\": OPERATION, \"arg\": VALUE}";
    return false;
  }
  a.text = op->text;
  return true;
}

// {"tag": TAG, "op": OPERATION, "args": [VALUE, ...]}, args optional.
bool ReadInvoke(const DataNode& value, ScenarioAction& a, std::string& error) {
  const DataNode* tag = value.Member("tag");
  const DataNode* op = value.Member("op");
  const DataNode* args = value.Member("args");
  // With the named fields found, the member count must be 2, or 3 with "args". Any further key
  // makes the line fail.
  bool shaped = value.IsObject() && IsText(tag) && IsText(op) && value.members.size() == (args ? 3u : 2u) &&
                (!args || args->IsArray());
  if (shaped && args) {
    for (const DataNode& item : args->items) {
      OperationArgument argument;
      if (!ReadArgument(item, argument)) {
        shaped = false;
        break;
      }
      // Arguments read before a bad one remain in the action, which does no harm because
      // ParseScenario drops an action whose line failed.
      a.arguments.push_back(std::move(argument));
    }
  }
  if (!shaped) {
    error = "invoke takes {\"tag\": TAG, \"op\": OPERATION, \"args\": [VALUE, ...]} (args optional)";
    return false;
  }
  a.tag = tag->text;
  a.op = op->text;
  return true;
}

// Fills the action from the value of its one action field; false with the reason. Keys are read in
// the order the line gives them.
bool ReadAction(const std::string& name, const DataNode& value, ScenarioAction& a, std::string& error) {
  // Relies on ParseLine having set a.kind from the same key as `name`. Kinds that share a value
  // shape share a case, and `name` then puts the right word in the message.
  switch (a.kind) {
    case ScenarioKind::Joystick:
      if (!value.IsArray() || value.items.size() != 2 || !ReadAxis(value.items[0], a.axes.x) ||
          !ReadAxis(value.items[1], a.axes.y)) {
        error = "joystick takes [x, y] with each axis from -1 to 1";
        return false;
      }
      return true;
    case ScenarioKind::Press:
    case ScenarioKind::Autoplay:
    case ScenarioKind::Focus:
      if (!value.IsBool()) {
        error = name + " takes true or false";
        return false;
      }
      a.flag = value.boolean;
      return true;
    case ScenarioKind::Quit:
    case ScenarioKind::Ui:
      // There is nothing to undo for these two, so false is refused rather than accepted without
      // effect.
      if (!value.IsBool() || !value.boolean) {
        error = name + " takes true";
        return false;
      }
      return true;
    case ScenarioKind::Key:
    case ScenarioKind::Clock:
      if (!IsText(&value)) {
        error = name + (a.kind == ScenarioKind::Key ? " takes a key name" : " takes \"YYYY-MM-DDTHH:MM:SS\"");
        return false;
      }
      a.text = value.text;
      return true;
    case ScenarioKind::Button:
      return ReadButton(value, a, error);
    case ScenarioKind::Invoke:
      return ReadInvoke(value, a, error);
    case ScenarioKind::Ads: {
      const DataNode* ready = value.Member("ready");
      const DataNode* watched = value.Member("watched");
      const DataNode* cards = value.Member("cards");
      const DataNode* placements = value.Member("placements");
      // Counts the known keys that are present. {"ready": true, "other": false} gives 1 against 2
      // members, so the unknown key is caught below; an empty object is refused by the test for 0.
      size_t given = (ready ? 1 : 0) + (watched ? 1 : 0) + (cards ? 1 : 0) + (placements ? 1 : 0);
      bool placementsRead = !placements || placements->IsObject();
      if (placementsRead && placements)
        for (const auto& [name, v] : placements->members) {
          if (!v.IsBool()) placementsRead = false;
          else a.placements.emplace_back(name, v.boolean);
        }
      if (!value.IsObject() || given == 0 || value.members.size() != given || (ready && !ready->IsBool()) ||
          (watched && !watched->IsBool()) || (cards && !cards->IsBool()) || !placementsRead) {
        error = "ads takes {\"ready\": true|false, \"watched\": true|false, \"cards\": true|false, "
                "\"placements\": {NAME: true|false}} (any of them)";
        return false;
      }
      // Each optional is set only when its key was given, so Carry can leave the rest of the ad
      // state as it is.
      if (ready) a.ready = ready->boolean;
      if (watched) a.watched = watched->boolean;
      if (cards) a.cards = cards->boolean;
      return true;
    }
    case ScenarioKind::Settings:
      if (!ReadPlaySettings(value, a.settings)) {
        error = "settings takes {\"channel\": NAME, \"isPingCe\": BOOL, \"exitSupported\": BOOL, "
                "\"rewardedPlacements\": [NAME, ...], \"bannerPlacements\": [NAME, ...]}, each optional";
        return false;
      }
      return true;
    case ScenarioKind::Seed:
      // The sign is checked before the cast to unsigned, which would turn -1 into a huge seed.
      if (!value.IsNumber() || !value.isInteger || value.integer < 0) {
        error = "seed takes a whole number, 0 or more";
        return false;
      }
      a.seed = uint64_t(value.integer);
      return true;
    case ScenarioKind::Screen: {
      auto side = [](const DataNode& n) {
        return n.IsNumber() && n.isInteger && n.integer >= 1 && n.integer <= kLargestScreen;
      };
      if (!value.IsArray() || value.items.size() != 2 || !side(value.items[0]) || !side(value.items[1])) {
        error = "screen takes [WIDTH, HEIGHT] in pixels, 1 to 16384 each";
        return false;
      }
      // The size travels in `axes`, the field the joystick also uses; RecordedScreen and Carry
      // read it from there. Sides of at least 1 matter later, because RunPress divides by them.
      a.axes = {float(value.items[0].integer), float(value.items[1].integer)};
      return true;
    }
    case ScenarioKind::Store:
    case ScenarioKind::Saved:
      if (!value.IsObject()) {
        error = name + " takes {KEY: VALUE, ...}";
        return false;
      }
      for (const auto& [key, v] : value.members) {
        if (v.IsNull() && a.kind == ScenarioKind::Store) {
          // A null in a "store" line is kept as an empty optional, which Carry turns into deleting
          // the key. "saved" refuses null, and RunSavedProgress depends on that when it
          // dereferences each value.
          a.keys.emplace_back(key, std::nullopt);
        } else if (v.IsNumber() && v.isInteger && v.integer >= std::numeric_limits<int32_t>::min() &&
                   v.integer <= std::numeric_limits<int32_t>::max()) {
          a.keys.emplace_back(key, int32_t(v.integer));
        } else {
          error = name + " key " + Quoted(key) + " takes a whole number from -2147483648 to 2147483647" +
                  (a.kind == ScenarioKind::Store ? ", or null" : "");
          return false;
        }
      }
      return true;
    case ScenarioKind::Remote:
      if (!value.IsObject()) {
        error = "remote takes {KEY: VALUE, ...}";
        return false;
      }
      // Each value keeps the type it was written in: a bool, a whole number or a double. The
      // whole-number test must come first, since a whole number also passes the plain number test.
      for (const auto& [key, v] : value.members) {
        if (v.IsBool()) {
          a.remote.emplace_back(key, v.boolean);
        } else if (v.IsNumber() && v.isInteger) {
          a.remote.emplace_back(key, v.integer);
        } else if (v.IsNumber()) {
          a.remote.emplace_back(key, v.number);
        } else {
          error = "remote key " + Quoted(key) + " takes true, false or a number";
          return false;
        }
      }
      return true;
  }
  // Every kind in kKinds has a case that returns, so a parsed line does not get here.
  return false;
}

// Fills `a` step by step and returns at the first problem, so after false it may be half filled
// and must be thrown away.
bool ParseLine(const std::string& text, ScenarioAction& a, std::string& error) {
  DataNode line;
  DataFault fault;
  // The line's own number is reported with the message, so the reader's line (always 1) is left out.
  if (!ParseDataText(text, line, fault)) {
    error = "not readable as JSON: " + ShortenLastRead(fault.message);
    return false;
  }
  if (!line.IsObject()) {
    error = "a line holds one object {\"t\": SECONDS, ACTION}";
    return false;
  }
  const DataNode* t = line.Member("t");
  if (!t) {
    error = "no \"t\" on this line";
    return false;
  }
  if (!t->IsNumber() || !std::isfinite(t->number) || t->number < 0) {
    error = "\"t\" takes a number of seconds, 0 or more";
    return false;
  }
  a.t = t->number;
  std::string actionName;
  const DataNode* actionValue = nullptr;
  // The loop only remembers these two, since a line may name them before its action; whether they
  // belong to a press is known once every key has been seen.
  const DataNode* at = nullptr;
  const DataNode* on = nullptr;
  for (const auto& [key, value] : line.members) {
    if (key == "t") continue;
    // Where a press lands: modifiers of the press, not actions of their own.
    if (key == "at" || key == "on") {
      (key == "at" ? at : on) = &value;
      continue;
    }
    auto known = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const NamedKind& k) { return k.name == key; });
    if (known == std::end(kKinds)) {
      error = "unknown action " + Quoted(key);
      return false;
    }
    // A second action key stops the line. Its effect and order against the first would otherwise
    // depend on how the line was written.
    if (!actionName.empty()) {
      error = "one action per line (found " + Quoted(actionName) + " and " + Quoted(key) + ")";
      return false;
    }
    actionName = key;
    actionValue = &value;
    a.kind = known->kind;
  }
  if (actionName.empty()) {
    error = "no action on this line";
    return false;
  }
  if (!ReadAction(actionName, *actionValue, a, error)) return false;
  if ((at || on) && a.kind != ScenarioKind::Press) {
    error = "\"at\" and \"on\" go with press only";
    return false;
  }
  if (at) {
    auto pixel = [](const DataNode& n) { return n.IsNumber() && std::isfinite(n.number) && n.number >= 0; };
    if (!at->IsArray() || at->items.size() != 2 || !pixel(at->items[0]) || !pixel(at->items[1])) {
      error = "at takes [x, y] in pixels, 0 or more each";
      return false;
    }
    a.at = Vector2{float(at->items[0].number), float(at->items[1].number)};
  }
  if (on) {
    if (!IsText(on)) {
      error = "on takes an operation name";
      return false;
    }
    // A press has no text of its own, so the field carries the operation of the button it should
    // land on; RunPress aims by it.
    a.text = on->text;
  }
  return true;
}

}  // namespace

// Gives the wording for messages about a button, for example "Buy" with argument 3 for operation
// Buy and the int 3. Without an argument only the quoted name is returned.
std::string DescribeButton(std::string_view operation, const OperationArgument& argument) {
  std::string text = Quoted(operation);
  if (!std::holds_alternative<std::monostate>(argument)) text += " with argument " + ArgumentText(argument);
  return text;
}

// A bad line does not end the reading: it becomes a problem with its number, and the lines after
// it are still parsed. LoadScenario decides whether anything usable was found, and RunStartup
// reports the problems.
Scenario ParseScenario(std::string_view text) {
  Scenario scenario;
  std::istringstream in{std::string(text)};
  std::string lineText;
  int lineNumber = 0;
  while (std::getline(in, lineText)) {
    // Counted before blank lines are skipped, so the number in a message matches the line in an
    // editor.
    ++lineNumber;
    // getline leaves the carriage return of a file with Windows line ends.
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    if (lineText.find_first_not_of(" \t") == std::string::npos) continue;
    ScenarioAction action;
    action.line = lineNumber;
    std::string error;
    if (ParseLine(lineText, action, error))
      scenario.actions.push_back(std::move(action));
    else
      scenario.problems.push_back({lineNumber, std::move(error)});
  }
  // The runner depends on this order: its t = 0 loops stop at the first later action, and RunDue
  // walks forward without looking back. The sort is stable, so actions at the same time run in the
  // order of the file, as a press and its release in one frame require.
  std::stable_sort(scenario.actions.begin(), scenario.actions.end(),
                   [](const ScenarioAction& a, const ScenarioAction& b) { return a.t < b.t; });
  return scenario;
}

// Lets the seed be known before there is an engine to run actions on. The first seed at exactly t
// = 0 is used; a later one is ignored here and reported by Carry when it comes due.
std::optional<uint64_t> Scenario::RecordedSeed() const {
  for (const ScenarioAction& a : actions)
    if (a.kind == ScenarioKind::Seed && a.t == 0) return a.seed;
  return std::nullopt;
}

// Tells only that a t = 0 "saved" line exists, even an empty one; RunSavedProgress applies it.
bool Scenario::HoldsSavedProgress() const {
  return std::any_of(actions.begin(), actions.end(),
                     [](const ScenarioAction& a) { return a.kind == ScenarioKind::Saved && a.t == 0; });
}

// Takes the first settings line at t = 0 whole; a second one is not merged into it.
std::optional<PlaySettings> Scenario::RecordedSettings() const {
  for (const ScenarioAction& a : actions)
    if (a.kind == ScenarioKind::Settings && a.t == 0) return a.settings;
  return std::nullopt;
}

// Returns the size in pixels that ReadAction stored in `axes`.
std::optional<Vector2> Scenario::RecordedScreen() const {
  for (const ScenarioAction& a : actions)
    if (a.kind == ScenarioKind::Screen && a.t == 0) return a.axes;
  return std::nullopt;
}

// Overwrites only what the scenario gave. A placement list is replaced as a whole, never added to.
void ApplyPlaySettings(const PlaySettings& play, Settings& settings) {
  if (play.channel) settings.channel = *play.channel;
  if (play.isPingCe) settings.isPingCe = *play.isPingCe;
  if (play.exitSupported) settings.exitSupported = *play.exitSupported;
  if (play.rewardedPlacements) settings.rewardedPlacements = *play.rewardedPlacements;
  if (play.bannerPlacements) settings.bannerPlacements = *play.bannerPlacements;
}

// Skips "ads" lines that say nothing about cards, so {"ready": true} followed by {"cards": false},
// both at t = 0, gives false.
std::optional<bool> Scenario::AdCards() const {
  for (const ScenarioAction& a : actions)
    if (a.kind == ScenarioKind::Ads && a.t == 0 && a.cards) return a.cards;
  return std::nullopt;
}

bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error) {
  std::error_code ec;
  // On some platforms a folder opens as a stream and fails only on reading, so it is refused by
  // name first. The error_code form does not throw for a path that is missing.
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot open the scenario file " + path + ": it is a folder";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open the scenario file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    error = "cannot read the scenario file " + path;
    return false;
  }
  // An empty file gives neither actions nor problems and loads as a scenario that does nothing.
  scenario = ParseScenario(text.str());
  // Lines there, and not one of them a scenario line: not a scenario file (a binary file, a wrong path).
  if (scenario.actions.empty() && !scenario.problems.empty()) {
    // Only a file with no good line at all is refused, with its first problem as the reason. If
    // some lines are good the others stay in `problems` and the run goes ahead.
    const ScenarioProblem& first = scenario.problems.front();
    error = "no readable line in the scenario file " + path + " (line " + std::to_string(first.line) + ": " +
            first.message + ")";
    return false;
  }
  return true;
}

// `ran_` is sized from the member `scenario_`, because the parameter has already been moved from.
// Members are initialised in the order the class declares them, so `scenario_` must be declared
// before `ran_`.
ScenarioRunner::ScenarioRunner(Engine& engine, Scenario scenario, ProblemSink problems)
    : engine_(engine),
      scenario_(std::move(scenario)),
      ran_(scenario_.actions.size(), false),
      problems_(std::move(problems)) {}

// Makes the store hold just what the t = 0 "saved" line lists: other keys are deleted, then the
// listed ones are set. With the store at {a: 1, b: 2} and a line {b: 5}, a goes and b becomes 5.
void ScenarioRunner::RunSavedProgress() {
  for (size_t i = 0; i < scenario_.actions.size() && scenario_.actions[i].t == 0; ++i) {
    const ScenarioAction& a = scenario_.actions[i];
    if (a.kind != ScenarioKind::Saved) continue;
    // Keeps RunDue from handing this action to Carry, which answers every "saved" line with an
    // error.
    ran_[i] = true;
    ProgressStore& store = Saved(engine_);
    // The keys to delete are gathered first, so the store does not change while its entries are
    // being walked.
    std::vector<std::string> stale;
    for (const auto& [key, value] : store.All())
      if (std::none_of(a.keys.begin(), a.keys.end(), [&key](const auto& kept) { return kept.first == key; }))
        stale.push_back(key);
    for (const std::string& key : stale) store.DeleteKey(key);
    for (const auto& [key, value] : a.keys) store.SetInt(key, *value);
  }
}

// Reports the lines that could not be parsed, then runs the t = 0 actions that start-up must
// already see. Marking them in `ran_` keeps RunDue from repeating them; the other t = 0 actions
// stay unmarked and wait for it.
void ScenarioRunner::RunStartup() {
  for (const ScenarioProblem& p : scenario_.problems)
    if (problems_) problems_(p.line, p.message);
  for (size_t i = 0; i < scenario_.actions.size() && scenario_.actions[i].t == 0; ++i) {
    if (!SetsUpWorld(scenario_.actions[i].kind)) continue;
    ran_[i] = true;
    Run(scenario_.actions[i]);
  }
}

// Releases the keys that the previous call pressed, then runs every action whose time has come. A
// scenario key is therefore held from one call to the next, long enough for the frame between them
// to see it.
void ScenarioRunner::RunDue() {
  if (!keysToRelease_.empty()) {
    Input& input = engine_.Service<Input>();
    for (const std::string& key : keysToRelease_) input.ReleaseKey(key);
    keysToRelease_.clear();
  }
  double now = engine_.Time().unscaledTime;
  // With the clock at 0.9999995 an action at t = 1 still runs, because 1 is below 1.0000005;
  // without the tolerance it would slip by a frame. Once a quit has run, the loop ends and later
  // actions stay undone, even those with the same time.
  while (next_ < scenario_.actions.size() && scenario_.actions[next_].t <= now + kDueTolerance && !quit_) {
    // Moves on before the action runs, so a failed action is not tried again on the next call.
    size_t i = next_++;
    if (ran_[i]) continue;
    ran_[i] = true;
    Run(scenario_.actions[i]);
  }
}

void ScenarioRunner::Run(const ScenarioAction& action) {
  std::string error;
  // Carry is called first in the condition, so the action is done even when there is no sink for
  // problems. A failure is reported with its line and the run continues.
  if (!Carry(action, error) && problems_) problems_(action.line, error);
}

// Performs one action on the engine's services, or through a hook where the executable has to
// supply the means. On false `error` holds the reason, but parts already applied are not undone.
bool ScenarioRunner::Carry(const ScenarioAction& a, std::string& error) {
  switch (a.kind) {
    case ScenarioKind::Joystick:
      engine_.Service<Input>().SetStick(a.axes);
      return true;
    case ScenarioKind::Press:
      return RunPress(a, error);
    case ScenarioKind::Focus:
      engine_.Service<Input>().SetFocus(a.flag);
      return true;
    case ScenarioKind::Seed:
    case ScenarioKind::Settings:
      // The executable chose the run's seed and settings before the engine and its services were made.
      if (a.t == 0) return true;
      error = std::string(a.kind == ScenarioKind::Seed ? "seed" : "settings") +
              " is read at t = 0 only, before the run starts";
      return false;
    case ScenarioKind::Screen:
      // RunPress scales points by this size. As a set-up kind, a t = 0 screen line is carried out
      // in RunStartup, ahead of the presses in RunDue.
      recordedScreen_ = a.axes;
      return true;
    case ScenarioKind::Saved:
      error = "saved progress is read at t = 0 only, before the run starts";
      return false;
    case ScenarioKind::Key: {
      // Key names are the input's lower-case ones; "Escape" and "F11" name the same keys.
      std::string key = a.text;
      // tolower is undefined for negative values, so the lambda takes each character as unsigned.
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      engine_.Service<Input>().PressKey(key);
      // Remembered under its lower-case name, the one it was pressed by, for the next RunDue to
      // release.
      keysToRelease_.push_back(key);
      return true;
    }
    case ScenarioKind::Button:
      // Finding and pressing the button is left to the hook, which also writes the reason on
      // failure. Without a hook no button can be found, and the action fails with the same kind of
      // message.
      if (buttonHook_) return buttonHook_(a.text, a.argument, error);
      error = "no visible, active button bound to " + DescribeButton(a.text, a.argument);
      return false;
    case ScenarioKind::Invoke:
      return RunInvoke(a, error);
    case ScenarioKind::Store: {
      ProgressStore& store = Saved(engine_);
      for (const auto& [key, value] : a.keys) {
        if (value)
          store.SetInt(key, *value);
        else
          store.DeleteKey(key);
      }
      return true;
    }
    case ScenarioKind::Ads: {
      OutsideServices& outside = engine_.Service<OutsideService>().Services();
      AdReadiness& readiness = outside.Readiness();
      // The general value goes first, so placements named on the same line are applied after it:
      // {"ready": true, "placements": {"x": false}} sets everything ready, then x not ready.
      if (a.ready) readiness.SetAllReady(*a.ready);
      for (const auto& [placement, ready] : a.placements) readiness.SetReady(placement, ready);
      if (!a.watched) return true;
      // The presenter exists only in headless runs. In a window "watched" fails here, after the
      // readiness values of the same line have already taken effect.
      if (HeadlessAdPresenter* headless = outside.Headless()) {
        headless->SetWatchedToTheEnd(*a.watched);
        return true;
      }
      error = "\"watched\" applies to headless runs: in a window the player closes the video";
      return false;
    }
    case ScenarioKind::Remote: {
      PelioVorla& mediation = engine_.Service<OutsideService>().Services().Mediation();
      for (const auto& [key, value] : a.remote) mediation.SetRemoteValue(key, value);
      return true;
    }
    case ScenarioKind::Clock:
      // Reading the line only made sure there is some text; whether it is a real date and time is
      // found out here, so a bad one is reported when the action runs.
      if (engine_.Service<LocalTime>().Override(a.text)) return true;
      error = "clock takes a real date and time as \"YYYY-MM-DDTHH:MM:SS\" (got " + Quoted(a.text) + ")";
      return false;
    case ScenarioKind::Autoplay:
      if (autoplayHook_) return autoplayHook_(a.flag, error);
      error = "autoplay is not available in this build yet";
      return false;
    case ScenarioKind::Quit:
      // Only raises the flag that ends RunDue's loop; nothing is torn down here.
      quit_ = true;
      return true;
    case ScenarioKind::Ui:
      if (uiHook_) return uiHook_(error);
      error = "ui writes to the trace, and this run has none (--trace FILE)";
      return false;
  }
  return false;
}

// Sets the pointer at the first place it can settle: the named button, the recorded point, or the
// middle of the screen. Points are scaled from the recorded screen to the present one, each axis
// on its own: [200, 400] recorded at 1080x1920 becomes [100, 200] at 540x960.
bool ScenarioRunner::RunPress(const ScenarioAction& a, std::string& error) {
  Input& input = engine_.Service<Input>();
  std::optional<Vector2> at = a.at;
  // A recording's points count in its own screen's pixels.
  if (at && recordedScreen_ && (recordedScreen_->x != screenSize_.x || recordedScreen_->y != screenSize_.y))
    at = Vector2{at->x * screenSize_.x / recordedScreen_->x, at->y * screenSize_.y / recordedScreen_->y};
  if (!a.text.empty()) {
    // The hook gets the scaled point along with the operation. The place it returns replaces that
    // point, so the press follows its button even where the layout differs from the recording.
    std::optional<Vector2> aimed = aimHook_ ? aimHook_(a.text, at) : std::nullopt;
    if (!aimed) {
      // Still pressed where it was recorded: the press and release edges are part of the play.
      input.SetPointer(at.value_or(screenSize_ * 0.5f), a.flag);
      // The pointer has been set by now, yet the action still counts as failed, so the missing
      // button is reported.
      error = "no visible, active button bound to " + Quoted(a.text);
      return false;
    }
    at = aimed;
  }
  input.SetPointer(at.value_or(screenSize_ * 0.5f), a.flag);
  return true;
}

// Calls an operation directly on the object with the tag, with no button or pointer involved.
bool ScenarioRunner::RunInvoke(const ScenarioAction& a, std::string& error) {
  SceneObject* object = engine_.FindWithTag(a.tag);
  if (!object) {
    error = "no active object with tag " + Quoted(a.tag);
    return false;
  }
  // The first component that has the operation decides the outcome. If the arguments do not fit it
  // the action fails, and later components with an operation of the same name are not tried.
  for (const auto& component : object->Components()) {
    const OperationInfo* operation = component->Class().FindOperation(a.op);
    if (!operation) continue;
    OperationArgument argument;
    // Fitted before the call, so the operation gets the kind it was registered with: 3 given to a
    // number operation arrives as 3.0f.
    if (!FitArguments(a.arguments, operation->argumentIndex, argument)) {
      error = Quoted(a.op) + " of " + component->Class().name;
      // With no arguments given there is nothing to quote, so the message stays short; otherwise
      // it sets what is wanted against what the line gave, such as "takes a number, not [true]".
      if (a.arguments.empty())
        error += " takes an argument";
      else
        error += " takes " + Wanted(operation->argumentIndex) + ", not " + Given(a.arguments);
      return false;
    }
    operation->call(*component, argument);
    return true;
  }
  error = "object " + Quoted(object->Name()) + " (tag " + Quoted(a.tag) + ") has no operation " + Quoted(a.op);
  return false;
}

}  // namespace shackle
