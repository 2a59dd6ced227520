// Reading settings.json: each key checked for its type on its own, so one bad value costs only itself.
#include "platform/outside/Settings.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/DataNode.h"
#include "platform/outside/Diagnostics.h"
#include "platform/outside/WebAddress.h"

namespace shackle {
namespace {

using outside_detail::ReadValueFile;
using outside_detail::Warn;

// A host or package identifier goes into an address, so only plain name characters are accepted.
bool IsPlainName(std::string_view text) {
  // Empty text is refused, so a key set to "" keeps the value it had; 253 characters still pass,
  // 254 do not.
  if (text.empty() || text.size() > 253) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    // The ranges are spelled out so the result does not depend on the locale. A colon, slash or
    // question mark fails, which keeps a port, path or query out of the identifier.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// Stream output drops trailing zeros, so a bound reads as "0.25" in a warning where std::to_string
// would give "0.250000".
std::string FormatNumber(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Reads one key at a time from a parsed root into a caller's field. An absent key changes nothing;
// a value that fails its check is reported through WrongType and also leaves the field alone, so
// whatever the field held before the call acts as the default.
class Reader {
 public:
  Reader(const DataNode& root, std::string_view source) : root_(root), source_(source) {}

  void WrongType(std::string_view key, std::string_view expected) {
    const DataNode* at = root_.Member(std::string(key));
    Warn(DataError(source_, at ? at->line : root_.line,
                   "key \"" + std::string(key) + "\" must be " + std::string(expected) + "; using its default"));
  }

  void String(const char* key, std::string& out, const std::function<bool(const std::string&)>& valid = {}) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    // Without a validator any text passes, the empty one included; with one, a wrong type and a
    // refused text give the same message.
    if (!it->IsString() || (valid && !valid(it->text))) {
      WrongType(key, valid ? "a valid text" : "a text");
      return;
    }
    out = it->text;
  }

  void Bool(const char* key, bool& out) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    if (!it->IsBool()) return WrongType(key, "true or false");
    out = it->boolean;
  }

  void Int(const char* key, int& out, int low, int high) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    // The range is tested before the narrowing to int below, so a number too large for int is
    // refused, not wrapped. For windowWidth, 540 passes, while 540.5 fails on isInteger and 63 on
    // the lower bound of 64.
    if (!it->IsNumber() || !it->isInteger || it->integer < low || it->integer > high) {
      return WrongType(key, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    out = int(it->integer);
  }

  void Float(const char* key, float& out, float low, float high) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    // Written as a negated in-range test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!it->IsNumber() || !(it->number >= low && it->number <= high)) {
      return WrongType(key, "a number from " + FormatNumber(low) + " to " + FormatNumber(high));
    }
    out = float(it->number);
  }

  void AntiAliasingMode(const char* key, AntiAliasing& out) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    if (!it->IsString() || !ParseAntiAliasing(it->text, &out)) {
      return WrongType(key, "\"off\", \"smooth\" or \"multisample\"");
    }
  }

  void StringList(const char* key, std::vector<std::string>& out) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    // One item of another type rejects the whole list, so ["a", 3] keeps the previous one. An
    // empty array passes and leaves the list empty.
    bool ok = it->IsArray() &&
              std::all_of(it->items.begin(), it->items.end(), [](const DataNode& v) { return v.IsString(); });
    if (!ok) return WrongType(key, "a list of texts");
    out.clear();
    for (const DataNode& v : it->items) out.push_back(v.text);
  }

  void BoolMap(const char* key, std::map<std::string, bool, std::less<>>& out) {
    const DataNode* it = root_.Member(key);
    if (!it) return;
    bool ok = it->IsObject() &&
              std::all_of(it->members.begin(), it->members.end(), [](const auto& m) { return m.second.IsBool(); });
    if (!ok) return WrongType(key, "an object of true/false values");
    // The file's map replaces the earlier one and is not merged with it: overrides from the
    // shipped file are gone once the player's file validly sets this key.
    out.clear();
    for (const auto& [name, value] : it->members) out[name] = value.boolean;
  }

 private:
  // Held by reference, so the root must outlive the reader; ParseSettings also finishes dropping
  // keys before it makes one.
  const DataNode& root_;
  std::string source_;
};

bool IsWebAddress(const std::string& text) {
  return ParseWebAddress(text).has_value();
}

// Keys only the game's own settings may set: what the game opens and whether it is a test build.
const char* const kShippedOnlyKeys[] = {"isTest",           "storeHost",        "packageId",
                                        "privacyPolicyUrl", "userAgreementUrl", "allowedHosts"};

bool IsShippedOnly(std::string_view key) {
  return std::find(std::begin(kShippedOnlyKeys), std::end(kShippedOnlyKeys), key) != std::end(kShippedOnlyKeys);
}

// Serves only the unknown-key warning. A key read in ParseSettings but left out here would still
// take effect, yet be reported as ignored.
const char* const kKnownKeys[] = {
    "channel",          "isPingCe",         "isTest",       "crashReporterId", "storeHost",    "packageId",
    "privacyPolicyUrl", "userAgreementUrl", "allowedHosts", "adsReady",        "adReady",      "rewardedPlacements",
    "bannerPlacements", "windowWidth",      "windowHeight", "fullScreen",      "exitSupported",
    "shadows",          "shadowMapSize",    "shadowDistance", "antiAliasing",  "samples",      "resolutionScale",
    "ambientOcclusion"};

}  // namespace

Settings ParseSettings(std::string_view text, std::string_view source, SettingsSource from, Settings base) {
  Settings settings = std::move(base);
  const std::string file(source);
  DataNode root;
  // Each key stands alone: a number past a double reads as null and costs only its key.
  std::vector<DataFault> overflows;
  // A false result returns base as it came, which for the player's file means the shipped values
  // stay.
  if (!ReadValueFile(text, file, root, overflows, "using the default settings")) return settings;
  for (const auto& [key, value] : root.members) {
    if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) == std::end(kKnownKeys)) {
      Warn(DataError(file, value.line, "unknown key \"" + key + "\" ignored"));
    }
  }
  if (from == SettingsSource::kPlayer) {
    // Dropped before reading: the reads below never see them.
    std::erase_if(root.members, [&](const auto& member) {
      if (!IsShippedOnly(member.first)) return false;
      Warn(DataError(file, member.second.line,
                     "key \"" + member.first + "\" is set by the game itself, not the data folder; ignored"));
      return true;
    });
  }
  Reader read(root, source);
  read.String("channel", settings.channel);
  read.Bool("isPingCe", settings.isPingCe);
  read.Bool("isTest", settings.isTest);
  read.String("crashReporterId", settings.crashReporterId);
  read.String("storeHost", settings.storeHost, IsPlainName);
  read.String("packageId", settings.packageId, IsPlainName);
  read.String("privacyPolicyUrl", settings.privacyPolicyUrl, IsWebAddress);
  read.String("userAgreementUrl", settings.userAgreementUrl, IsWebAddress);
  read.StringList("allowedHosts", settings.allowedHosts);
  read.Bool("adsReady", settings.adsReady);
  read.BoolMap("adReady", settings.adReady);
  read.StringList("rewardedPlacements", settings.rewardedPlacements);
  read.StringList("bannerPlacements", settings.bannerPlacements);
  read.Int("windowWidth", settings.windowWidth, 64, 16384);
  read.Int("windowHeight", settings.windowHeight, 64, 16384);
  read.Bool("fullScreen", settings.fullScreen);
  read.Bool("exitSupported", settings.exitSupported);
  PictureOptions& picture = settings.picture;
  read.Bool("shadows", picture.shadows);
  read.Int("shadowMapSize", picture.shadowMapSize, 256, 8192);
  read.Float("shadowDistance", picture.shadowDistance, 5, 1000);
  read.AntiAliasingMode("antiAliasing", picture.antiAliasing);
  read.Int("samples", picture.samples, 1, 16);
  read.Float("resolutionScale", picture.resolutionScale, 0.25f, 1);
  read.Bool("ambientOcclusion", picture.ambientOcclusion);
  return settings;
}

Settings LoadSettings(const std::filesystem::path& dataFolder, const std::filesystem::path& shippedFile) {
  Settings settings;
  // Opening fails for a missing file, which leaves the settings as they are without a warning.
  // Otherwise the current settings move in as the base and the result replaces them, so successive
  // calls layer one file over another.
  auto readOver = [&settings](const std::filesystem::path& path, SettingsSource from) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::stringstream text;
    text << file.rdbuf();
    settings = ParseSettings(text.str(), path.string(), from, std::move(settings));
  };
  // Shipped first, player second: the later file wins for each key it validly sets, apart from the
  // shipped-only ones.
  if (!shippedFile.empty()) readOver(shippedFile, SettingsSource::kShipped);
  readOver(dataFolder / "settings.json", SettingsSource::kPlayer);
  return settings;
}

std::vector<std::string> AllowedHosts(const Settings& settings) {
  std::vector<std::string> hosts = settings.allowedHosts;
  // storeHost is a bare host already and needs no parsing, unlike the two page addresses, which
  // add nothing if they do not parse. Duplicates stay in the list.
  hosts.push_back(settings.storeHost);
  for (const std::string* address : {&settings.privacyPolicyUrl, &settings.userAgreementUrl}) {
    if (auto parsed = ParseWebAddress(*address)) hosts.push_back(parsed->host);
  }
  return hosts;
}

// Nothing is escaped here: names that came through IsPlainName hold only characters a URL takes as
// they are.
std::string StorePageAddress(const Settings& settings) {
  return "https://" + settings.storeHost + "/store/apps/details?id=" + settings.packageId;
}

}  // namespace shackle
