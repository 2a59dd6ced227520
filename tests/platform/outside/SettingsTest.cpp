// settings.json: defaults, every key read, the keys only the game itself may set, and bad data costing
// only the key it is in.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/outside/Settings.h"

namespace shackle {
namespace {

using testing_support::ScratchFolder;

// Feeds JSON text to the settings reader and checks both the values that come out and what is
// written to stderr. LoadSettings is given a folder that may hold settings.json, and in some tests
// the path of a shipped build.json as well; ParseSettings is given the text itself and a name to
// use in its messages. A complaint is expected to be exactly one line, so newline characters are
// counted, and a last line without one would not count. Each capture is started just before the
// read and fetched before the next starts, because gtest allows only one stderr capture at a time.
int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Settings, MissingFileGivesDefaultsSilently) {
  // The folder stays empty, so no settings.json exists. That is a normal start and must print
  // nothing, whereas a file that exists but is empty costs one line in the malformed test below.
  ScratchFolder folder;
  testing::internal::CaptureStderr();
  Settings settings = LoadSettings(folder.Path());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(settings.channel, "common");
  EXPECT_FALSE(settings.isPingCe);
  EXPECT_FALSE(settings.isTest);
  EXPECT_TRUE(settings.adsReady);
  EXPECT_TRUE(settings.adReady.empty());
  EXPECT_FALSE(settings.exitSupported);
  EXPECT_FALSE(settings.fullScreen);
  // The default size itself is not pinned, only that it is positive and taller than wide, so it
  // can be changed without touching this test.
  EXPECT_GT(settings.windowWidth, 0);
  EXPECT_GT(settings.windowHeight, settings.windowWidth) << "the game is played in portrait";
}

TEST(Settings, TheShippedFileReadsEveryKey) {
  ScratchFolder folder;
  // The folder holds no settings.json, so every value below comes from the shipped file. Keys such
  // as isTest and storeHost are accepted from it, although the same keys are refused in the
  // player's file.
  folder.Write("build.json", R"({
    "channel": "vivo", "isPingCe": true, "isTest": true, "crashReporterId": "crash-42",
    "storeHost": "store.example.org", "packageId": "org.example.run",
    "privacyPolicyUrl": "https://pages.example.org/privacy",
    "userAgreementUrl": "http://pages.example.org/terms?lang=zh",
    "allowedHosts": ["help.example.org"], "adsReady": false, "adReady": {"level_win": true},
    "rewardedPlacements": ["coins"], "bannerPlacements": ["top", "bottom"],
    "windowWidth": 720, "windowHeight": 1280, "fullScreen": true, "exitSupported": true})");
  testing::internal::CaptureStderr();
  Settings settings = LoadSettings(folder.Path(), folder.Path() / "build.json");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(settings.channel, "vivo");
  EXPECT_TRUE(settings.isPingCe);
  EXPECT_TRUE(settings.isTest);
  EXPECT_EQ(settings.crashReporterId, "crash-42");
  // storeHost and packageId are checked through the address built from them: the first becomes the
  // host, the second the id parameter.
  EXPECT_EQ(StorePageAddress(settings), "https://store.example.org/store/apps/details?id=org.example.run");
  EXPECT_EQ(settings.privacyPolicyUrl, "https://pages.example.org/privacy");
  EXPECT_EQ(settings.userAgreementUrl, "http://pages.example.org/terms?lang=zh");
  EXPECT_FALSE(settings.adsReady);
  // The size is checked as well as the entry, so the map must hold exactly what the file lists and
  // no placements added by the reader.
  ASSERT_EQ(settings.adReady.size(), 1u);
  EXPECT_TRUE(settings.adReady.at("level_win"));
  EXPECT_EQ(settings.rewardedPlacements, std::vector<std::string>{"coins"});
  EXPECT_EQ(settings.bannerPlacements, (std::vector<std::string>{"top", "bottom"}));
  EXPECT_EQ(settings.windowWidth, 720);
  EXPECT_EQ(settings.windowHeight, 1280);
  EXPECT_TRUE(settings.fullScreen);
  EXPECT_TRUE(settings.exitSupported);
  // The hosts of the pages the settings name are allowed along with the listed ones.
  std::vector<std::string> hosts = AllowedHosts(settings);
  // One host for each source: help comes from allowedHosts, store from storeHost, and pages from
  // the two page addresses, whose scheme, path and query must be stripped to leave the bare host.
  for (const char* host : {"help.example.org", "store.example.org", "pages.example.org"}) {
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), host), hosts.end()) << host;
  }
}

TEST(Settings, MalformedFileGivesOneLineAndDefaults) {
  // In turn: an object that is never closed, valid JSON whose root is an array, text that is not
  // JSON, and an empty file. The first already contains a complete channel "oppo" before it breaks
  // off, yet "common" is expected, so nothing may be taken from a file that fails to parse.
  for (const char* text : {"{\"channel\": \"oppo\"", "[\"channel\", \"oppo\"]", "channel = oppo", ""}) {
    SCOPED_TRACE(text);
    ScratchFolder folder;
    folder.Write("settings.json", text);
    testing::internal::CaptureStderr();
    Settings settings = LoadSettings(folder.Path());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(errors), 1) << errors;
    EXPECT_NE(errors.find("settings.json"), std::string::npos) << errors;
    EXPECT_EQ(settings.channel, "common");
  }
}

// Each case: one bad value, next to a good "channel" that must still be read.
struct WrongValue {
  // The value is raw JSON pasted in after the key, so a string has to bring its own escaped
  // quotes; without them the whole document would be malformed and "channel" would be lost too.
  const char* key;
  const char* value;
};

TEST(Settings, WrongTypedValueNamesTheKeyAndKeepsItsDefault) {
  // Expected values come from a fresh Settings rather than literals, so a changed default needs no
  // edit here.
  const Settings defaults;
  const WrongValue cases[] = {
      {"isPingCe", "\"yes\""},
      {"exitSupported", "1"},
      {"crashReporterId", "42"},
      {"windowWidth", "\"wide\""},
      {"windowWidth", "10"},
      {"windowHeight", "1e9"},
      {"allowedHosts", "[\"a.example\", 3]"},
      {"allowedHosts", "\"a.example\""},
      {"adReady", "{\"banner\": 1}"},
      {"rewardedPlacements", "{}"},
      {"privacyPolicyUrl", "\"javascript:alert(1)\""},
      {"userAgreementUrl", "\"file:///etc/passwd\""},
      {"packageId", "\"a.b&id=evil\""},
      {"storeHost", "\"evil.example/path?\""},
  };
  for (const WrongValue& wrong : cases) {
    SCOPED_TRACE(std::string(wrong.key) + " = " + wrong.value);
    // For the first case this builds {"channel": "oppo", "isPingCe": "yes"}.
    std::string text = std::string("{\"channel\": \"oppo\", \"") + wrong.key + "\": " + wrong.value + "}";
    testing::internal::CaptureStderr();
    // No source is passed, and such a call accepts the game-only keys, as the last test shows with
    // isTest. The complaint about packageId or storeHost is therefore about its value and not
    // about who set it.
    Settings settings = ParseSettings(text, "settings.json");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(errors), 1) << errors;
    EXPECT_NE(errors.find(std::string("\"") + wrong.key + "\""), std::string::npos) << errors;
    EXPECT_EQ(settings.channel, "oppo");
    // All the fields are compared in every case, not just the one named, so a bad value that
    // spills into another key is caught.
    EXPECT_EQ(settings.isPingCe, defaults.isPingCe);
    EXPECT_EQ(settings.exitSupported, defaults.exitSupported);
    EXPECT_EQ(settings.crashReporterId, defaults.crashReporterId);
    EXPECT_EQ(settings.windowWidth, defaults.windowWidth);
    EXPECT_EQ(settings.windowHeight, defaults.windowHeight);
    // One wrong element rejects the whole list: for ["a.example", 3] the good first host must not
    // be kept.
    EXPECT_EQ(settings.allowedHosts, defaults.allowedHosts);
    EXPECT_EQ(settings.adReady, defaults.adReady);
    EXPECT_EQ(settings.rewardedPlacements, defaults.rewardedPlacements);
    EXPECT_EQ(settings.privacyPolicyUrl, defaults.privacyPolicyUrl);
    EXPECT_EQ(settings.userAgreementUrl, defaults.userAgreementUrl);
    // packageId and storeHost are compared only here, through the address they form.
    EXPECT_EQ(StorePageAddress(settings), StorePageAddress(defaults));
  }
}

// The picture's keys: a player on a slow machine may turn them down in the data folder's file; a bad
// value keeps its default and is named.
TEST(Settings, PictureKeysAreReadFromEitherFileAndBadOnesKeepTheirDefaults) {
  ScratchFolder folder;
  folder.Write("build.json", R"({"shadows": true, "antiAliasing": "multisample", "samples": 8,
    "resolutionScale": 1, "shadowMapSize": 4096, "shadowDistance": 60, "ambientOcclusion": true})");
  // Three keys overlap with build.json and must win over it: shadows goes from true to false,
  // multisample becomes smooth, and the scale drops from 1 to 0.5. The other four appear only in
  // build.json.
  folder.Write("settings.json", R"({"shadows": false, "antiAliasing": "smooth", "resolutionScale": 0.5})");
  testing::internal::CaptureStderr();
  Settings settings = LoadSettings(folder.Path(), folder.Path() / "build.json");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(settings.picture.shadows);
  EXPECT_EQ(settings.picture.antiAliasing, AntiAliasing::Smooth);
  EXPECT_FLOAT_EQ(settings.picture.resolutionScale, 0.5f);
  EXPECT_EQ(settings.picture.samples, 8) << "a key the player's file leaves alone keeps the shipped value";
  EXPECT_EQ(settings.picture.shadowMapSize, 4096);
  EXPECT_FLOAT_EQ(settings.picture.shadowDistance, 60);
  EXPECT_TRUE(settings.picture.ambientOcclusion);

  const PictureOptions defaults;
  // Besides wrong types, the cases cover numbers of the right type but out of range (samples 0,
  // shadowMapSize 100000, shadowDistance -1), a fraction where a whole number is needed (samples
  // 2.5), and null, which counts as a bad value and not as a key left out.
  const WrongValue cases[] = {
      {"shadows", "\"on\""},          {"antiAliasing", "\"msaa\""},   {"antiAliasing", "4"},
      {"samples", "0"},                {"samples", "2.5"},              {"resolutionScale", "0"},
      {"resolutionScale", "\"half\""}, {"shadowMapSize", "100000"},    {"shadowDistance", "-1"},
      {"ambientOcclusion", "null"},
  };
  for (const WrongValue& wrong : cases) {
    SCOPED_TRACE(std::string(wrong.key) + " = " + wrong.value);
    std::string text = std::string("{\"channel\": \"oppo\", \"") + wrong.key + "\": " + wrong.value + "}";
    testing::internal::CaptureStderr();
    // The source is named as the player's, so the picture keys are judged under the stricter rules
    // for the data folder.
    Settings read = ParseSettings(text, "settings.json", SettingsSource::kPlayer);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(errors), 1) << errors;
    EXPECT_NE(errors.find(std::string("\"") + wrong.key + "\""), std::string::npos) << errors;
    EXPECT_EQ(read.channel, "oppo");
    EXPECT_EQ(read.picture.shadows, defaults.shadows);
    EXPECT_EQ(read.picture.antiAliasing, defaults.antiAliasing);
    EXPECT_EQ(read.picture.samples, defaults.samples);
    EXPECT_FLOAT_EQ(read.picture.resolutionScale, defaults.resolutionScale);
    EXPECT_EQ(read.picture.shadowMapSize, defaults.shadowMapSize);
    EXPECT_FLOAT_EQ(read.picture.shadowDistance, defaults.shadowDistance);
    EXPECT_EQ(read.picture.ambientOcclusion, defaults.ambientOcclusion);
  }
}

TEST(Settings, ThePlayersFolderCannotSetWhatTheGameTrusts) {
  // The data folder is the player's to edit: it must not turn on the test build's money and panels,
  // nor send the privacy pages (or any address) somewhere the game does not ship.
  ScratchFolder folder;
  // userAgreementUrl is left out on purpose: privacyPolicyUrl shows that a shipped value survives,
  // userAgreementUrl that a default does.
  folder.Write("build.json", R"({"privacyPolicyUrl": "https://pages.example.org/privacy", "channel": "oppo"})");
  folder.Write("settings.json", R"({
    "isTest": true, "storeHost": "evil.example", "packageId": "evil.app",
    "privacyPolicyUrl": "https://evil.example/privacy", "userAgreementUrl": "https://evil.example/terms",
    "allowedHosts": ["evil.example"], "channel": "vivo", "windowWidth": 720})");
  testing::internal::CaptureStderr();
  Settings settings = LoadSettings(folder.Path(), folder.Path() / "build.json");
  std::string errors = testing::internal::GetCapturedStderr();
  const Settings defaults;
  EXPECT_FALSE(settings.isTest);
  EXPECT_EQ(settings.privacyPolicyUrl, "https://pages.example.org/privacy") << "the shipped value stays";
  EXPECT_EQ(settings.userAgreementUrl, defaults.userAgreementUrl);
  EXPECT_EQ(StorePageAddress(settings), StorePageAddress(defaults));
  std::vector<std::string> hosts = AllowedHosts(settings);
  // The host could get in through allowedHosts, storeHost or either page address, and this one
  // search covers all of those routes.
  EXPECT_EQ(std::find(hosts.begin(), hosts.end(), "evil.example"), hosts.end());
  // The player's own keys still count, over the shipped ones.
  EXPECT_EQ(settings.channel, "vivo");
  EXPECT_EQ(settings.windowWidth, 720);
  // Of the eight keys in the player's file, channel and windowWidth are allowed, which leaves six
  // refusals of one line each.
  EXPECT_EQ(CountLines(errors), 6) << errors;
  for (const char* key : {"isTest", "storeHost", "packageId", "privacyPolicyUrl", "userAgreementUrl", "allowedHosts"})
    EXPECT_NE(errors.find(std::string("\"") + key + "\" is set by the game itself"), std::string::npos) << key;
}

TEST(Settings, UnknownKeyIsNamedSoATypoIsNoticed) {
  testing::internal::CaptureStderr();
  // The unknown key must not stop the reading: isTest in the same object still takes effect, while
  // channel stays at its default because only the misspelt key was given.
  Settings settings = ParseSettings(R"({"chanel": "oppo", "isTest": true})", "settings.json");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("\"chanel\""), std::string::npos) << errors;
  EXPECT_EQ(settings.channel, "common");
  EXPECT_TRUE(settings.isTest);
}

}  // namespace
}  // namespace shackle
