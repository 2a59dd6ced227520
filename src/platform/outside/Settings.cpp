// Reading settings.json: each key checked for its type on its own, so one bad value costs only itself.
#include "platform/outside/Settings.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/outside/Diagnostics.h"
#include "platform/outside/WebAddress.h"

namespace shackle {
namespace {

using nlohmann::json;
using outside_detail::Warn;

// A host or package identifier goes into an address, so only plain name characters are accepted.
bool IsPlainName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

class Reader {
 public:
  Reader(const json& root, std::string_view source) : root_(root), source_(source) {}

  void WrongType(std::string_view key, std::string_view expected) {
    Warn(std::string(source_) + ": key \"" + std::string(key) + "\" must be " + std::string(expected) +
         "; using its default");
  }

  void String(const char* key, std::string& out, const std::function<bool(const std::string&)>& valid = {}) {
    auto it = root_.find(key);
    if (it == root_.end()) return;
    if (!it->is_string() || (valid && !valid(it->get<std::string>()))) {
      WrongType(key, valid ? "a valid text" : "a text");
      return;
    }
    out = it->get<std::string>();
  }

  void Bool(const char* key, bool& out) {
    auto it = root_.find(key);
    if (it == root_.end()) return;
    if (!it->is_boolean()) return WrongType(key, "true or false");
    out = it->get<bool>();
  }

  void Int(const char* key, int& out, int low, int high) {
    auto it = root_.find(key);
    if (it == root_.end()) return;
    if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high) {
      return WrongType(key, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    out = it->get<int>();
  }

  void StringList(const char* key, std::vector<std::string>& out) {
    auto it = root_.find(key);
    if (it == root_.end()) return;
    bool ok = it->is_array() && std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_string(); });
    if (!ok) return WrongType(key, "a list of texts");
    out = it->get<std::vector<std::string>>();
  }

  void BoolMap(const char* key, std::map<std::string, bool, std::less<>>& out) {
    auto it = root_.find(key);
    if (it == root_.end()) return;
    bool ok = it->is_object() && std::all_of(it->begin(), it->end(), [](const json& v) { return v.is_boolean(); });
    if (!ok) return WrongType(key, "an object of true/false values");
    out.clear();
    for (auto entry = it->begin(); entry != it->end(); ++entry) out[entry.key()] = entry->get<bool>();
  }

 private:
  const json& root_;
  std::string_view source_;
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

const char* const kKnownKeys[] = {
    "channel",          "isPingCe",         "isTest",       "crashReporterId", "storeHost",    "packageId",
    "privacyPolicyUrl", "userAgreementUrl", "allowedHosts", "adsReady",        "adReady",      "rewardedPlacements",
    "bannerPlacements", "windowWidth",      "windowHeight", "fullScreen",      "exitSupported"};

}  // namespace

Settings ParseSettings(std::string_view text, std::string_view source, SettingsSource from, Settings base) {
  Settings settings = std::move(base);
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Warn(std::string(source) + ": not a JSON object; using the default settings");
    return settings;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), it.key()) == std::end(kKnownKeys)) {
      Warn(std::string(source) + ": unknown key \"" + it.key() + "\" ignored");
    }
  }
  if (from == SettingsSource::kPlayer) {
    // Dropped before reading: the reads below never see them.
    for (auto it = root.begin(); it != root.end();) {
      if (!IsShippedOnly(it.key())) {
        ++it;
        continue;
      }
      Warn(std::string(source) + ": key \"" + it.key() + "\" is set by the game itself, not the data folder; ignored");
      it = root.erase(it);
    }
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
  return settings;
}

Settings LoadSettings(const std::filesystem::path& dataFolder, const std::filesystem::path& shippedFile) {
  Settings settings;
  auto readOver = [&settings](const std::filesystem::path& path, SettingsSource from) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::stringstream text;
    text << file.rdbuf();
    settings = ParseSettings(text.str(), path.string(), from, std::move(settings));
  };
  if (!shippedFile.empty()) readOver(shippedFile, SettingsSource::kShipped);
  readOver(dataFolder / "settings.json", SettingsSource::kPlayer);
  return settings;
}

std::vector<std::string> AllowedHosts(const Settings& settings) {
  std::vector<std::string> hosts = settings.allowedHosts;
  hosts.push_back(settings.storeHost);
  for (const std::string* address : {&settings.privacyPolicyUrl, &settings.userAgreementUrl}) {
    if (auto parsed = ParseWebAddress(*address)) hosts.push_back(parsed->host);
  }
  return hosts;
}

std::string StorePageAddress(const Settings& settings) {
  return "https://" + settings.storeHost + "/store/apps/details?id=" + settings.packageId;
}

}  // namespace shackle
