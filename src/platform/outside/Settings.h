// The desktop's stand-in for the publisher's build configuration: the game's own
// assets/settings/build.json (shipped with the build), and over it the settings.json in the player's data folder, which
// may set every key except those that decide what the game trusts (the addresses it opens, the test
// build). Every key is optional; a missing file gives the defaults below, a malformed file gives the
// defaults with one warning line, and a value of the wrong type keeps that key's default and names it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Render.h"

namespace shackle {

// A build configured with -DSHACKLE_TEST_BUILD=ON is a test build whatever its settings say.
#ifdef SHACKLE_TEST_BUILD
inline constexpr bool kTestBuild = true;
#else
inline constexpr bool kTestBuild = false;
#endif

struct Settings {
  // Distribution channel name the channel SDK reports ("channel").
  std::string channel = "common";
  // Review build: no ads, rewards granted at once ("isPingCe").
  bool isPingCe = false;
  // Test build: the debug button, the test panel and the test account ("isTest"; shipped only).
  bool isTest = kTestBuild;
  // Identifier written into crash reports ("crashReporterId").
  std::string crashReporterId = "shacklerun-desktop";
  // Host of the store page the rating prompt opens, and the app's package identifier on it
  // ("storeHost", "packageId"; shipped only).
  std::string storeHost = "play.google.com";
  std::string packageId = "run.shackle.game";
  // Pages the settings screen opens ("privacyPolicyUrl", "userAgreementUrl"; shipped only).
  std::string privacyPolicyUrl = "https://shacklerun.example/privacy";
  std::string userAgreementUrl = "https://shacklerun.example/agreement";
  // Hosts a web address may name ("allowedHosts"; shipped only). The hosts of the three addresses
  // above are always allowed as well: they ship with the game too.
  std::vector<std::string> allowedHosts;
  // Whether ad placements are ready: the default for every placement ("adsReady") and per-placement
  // overrides ("adReady": {"name": bool}).
  bool adsReady = true;
  std::map<std::string, bool, std::less<>> adReady;
  // Channel placements that pay a reward when watched to the end, and those shown inline as a banner
  // rather than as a full-screen card ("rewardedPlacements", "bannerPlacements"). The defaults are the
  // channel back end's placement table.
  std::vector<std::string> rewardedPlacements = {"extra_kwpd",      "dj_kwpd",       "gold_kwpd", "mission_kwpd",
                                                 "level_fail_kwpd", "gift_kwpd",     "box_kwpd",  "home_kwpd",
                                                 "sign_kwpd",       "level_win_kwpd"};
  std::vector<std::string> bannerPlacements = {"banner"};
  // Desktop window ("windowWidth", "windowHeight" in pixels, "fullScreen").
  int windowWidth = 540;
  int windowHeight = 960;
  bool fullScreen = false;
  // The channel has its own exit dialog ("exitSupported").
  bool exitSupported = false;
  // The picture: "shadows", "shadowMapSize", "shadowDistance", "antiAliasing" ("off", "smooth" or
  // "multisample"), "samples", "resolutionScale" and "ambientOcclusion"; a slow device turns them down.
  PictureOptions picture;
};

// Where a settings file comes from: the game's own may set every key; the player's may not set the
// shipped-only keys (a warning names each one it tries, and the shipped value stays).
enum class SettingsSource { kShipped, kPlayer };

// Reads shippedFile (the game's assets/settings/build.json; none when empty), then settings.json from the
// data folder over it. A missing file is not an error.
Settings LoadSettings(const std::filesystem::path& dataFolder, const std::filesystem::path& shippedFile = {});

// Parses the settings text over base; source names the file in warning lines.
Settings ParseSettings(std::string_view text, std::string_view source, SettingsSource from = SettingsSource::kShipped,
                       Settings base = {});

// Every host a web address may name: allowedHosts plus the hosts of the store page and the two pages.
std::vector<std::string> AllowedHosts(const Settings& settings);

// The store page of the app: https://<storeHost>/store/apps/details?id=<packageId>.
std::string StorePageAddress(const Settings& settings);

}  // namespace shackle
