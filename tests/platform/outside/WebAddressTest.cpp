// Web addresses: the allow-list, the refused forms, and the launch as a detached process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "platform/outside/WebAddress.h"

namespace shackle {
namespace {

using testing_support::ReadText;
using testing_support::RecordingObserver;
using testing_support::ScratchFolder;

const std::vector<std::string> kAllowed = {"shacklerun.example", "Play.Google.com"};

struct AddressCase {
  const char* address;
  bool allowed;
};

TEST(WebAddress, OnlyHttpAddressesOfAllowedHostsOpen) {
  const AddressCase cases[] = {
      {"https://shacklerun.example/privacy", true},
      {"http://SHACKLERUN.example/terms?lang=zh#top", true},
      {"HTTPS://play.google.com:443/store/apps/details?id=run.shackle.game", true},
      {"https://shacklerun.example", true},
      {"https://evilshacklerun.example/", false},          // only ends like an allowed host
      {"https://www.shacklerun.example/", false},          // a subdomain is another host
      {"https://shacklerun.example.evil.test/", false},    // begins like one
      {"https://shacklerun.example@evil.test/", false},    // the host is after the "@"
      {"https://evil.test\\@shacklerun.example/", false},  // a backslash reads as "/" to browsers
      {"https://shacklerun.example./", false},
      {"https://shacklerun.example:/", false},
      {"https://shacklerun.example:8x/", false},
      {"https://shacklerun.example/a b", false},
      {"https://shacklerun.example/\n", false},
      {"ftp://shacklerun.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)//shacklerun.example", false},
      {"shacklerun.example/privacy", false},
      {"//shacklerun.example/privacy", false},
      {"-https://shacklerun.example/", false},
      {"", false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.address);
    std::vector<std::string> launched;
    RecordingObserver observer;
    WebAddressOpener opener(kAllowed, [&](const std::string& address) {
      launched.push_back(address);
      return true;
    });
    opener.SetObserver(&observer);
    testing::internal::CaptureStderr();
    bool opened = opener.Open(c.address);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.allowed);
    EXPECT_EQ(opener.IsAllowed(c.address), c.allowed);
    if (c.allowed) {
      EXPECT_EQ(launched, std::vector<std::string>{c.address});
      EXPECT_EQ(observer.lines, std::vector<std::string>{"url " + std::string(c.address)});
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_TRUE(launched.empty());
      EXPECT_TRUE(observer.lines.empty());
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_NE(errors.find("refused"), std::string::npos) << errors;
    }
  }
}

TEST(WebAddress, FailedLaunchIsWarnedAndReported) {
  WebAddressOpener opener(kAllowed, [](const std::string&) { return false; });
  testing::internal::CaptureStderr();
  EXPECT_FALSE(opener.Open("https://shacklerun.example/"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("browser"), std::string::npos);
}

bool WaitForFile(const std::filesystem::path& path) {
  // Bounded wait for another process's output; generous, because a loaded machine is slow.
  for (int i = 0; i < 400 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return std::filesystem::exists(path);
}

// The launched program is a script that waits for a "go" file before writing its arguments, so the
// launch can only return first if it does not wait for the program.
TEST(WebAddress, ProcessLaunchPassesOneArgumentWithoutAShellAndDoesNotWait) {
  ScratchFolder folder;
  std::filesystem::path script = folder.Path() / "fake-browser";
  std::filesystem::path go = folder.Path() / "go";
  std::filesystem::path out = folder.Path() / "args";
  std::filesystem::path fdList = folder.Path() / "fds";
  std::string text = "#!/bin/sh\n";
  text += "i=0; while [ ! -e '" + go.string() + "' ] && [ $i -lt 400 ]; do sleep 0.025; i=$((i+1)); done\n";
  text += "ls /proc/$$/fd > '" + fdList.string() + "'\n";
  text += "printf '%s\\n%s\\n' \"$#\" \"$1\" > '" + out.string() + ".tmp'\n";
  text += "mv '" + out.string() + ".tmp' '" + out.string() + "'\n";
  folder.Write("fake-browser", text);
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);

  // Shell syntax in the address would run commands if it ever reached a shell.
  const std::string address = "https://shacklerun.example/?q=$(touch${IFS}" + (folder.Path() / "ran").string() +
                              ");x=`touch${IFS}" + (folder.Path() / "ran2").string() + "`&y=a;touch%20z|w>o";
  // A file the game holds open (the store, a log) must not reach the browser.
  int gameFile = open(script.c_str(), O_RDONLY);
  ASSERT_GE(gameFile, 0);
  ASSERT_EQ(dup2(gameFile, 47), 47);
  close(gameFile);
  WebAddressOpener opener(kAllowed, ProcessLauncher(script.string()));
  bool opened = opener.Open(address);
  close(47);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(std::filesystem::exists(out)) << "the launch waited for the program";

  { std::ofstream touch(go); }
  ASSERT_TRUE(WaitForFile(out));
  EXPECT_EQ(ReadText(out), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "ran"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "ran2"));
  std::string fds = ReadText(fdList);
  EXPECT_NE(fds.find("0\n"), std::string::npos) << fds;
  EXPECT_EQ(("\n" + fds).find("\n47\n"), std::string::npos) << fds;
}

TEST(WebAddress, ProcessLaunchOfAMissingProgramFails) {
  BrowserLauncher launch = ProcessLauncher("/nonexistent/shacklerun-no-browser");
  EXPECT_FALSE(launch("https://shacklerun.example/"));
}

}  // namespace
}  // namespace shackle
