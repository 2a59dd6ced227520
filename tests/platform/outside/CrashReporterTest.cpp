// The crash reporter, exercised in child processes that really die of the signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"
#include "platform/outside/CrashReporter.h"

namespace shackle {
namespace {

using testing_support::ReadText;
using testing_support::ScratchFolder;

volatile int* volatile gNowhere = nullptr;

// A real write through null, for the processor to fault on. Left unchecked by the undefined-behaviour
// sanitizer, which would otherwise stop the program first with its own report.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull() { *gNowhere = 1; }

std::vector<std::filesystem::path> Reports(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> reports;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "crashes", error)) {
    if (entry.path().extension() == ".txt") reports.push_back(entry.path());
  }
  return reports;
}

// Runs crash() in a child with the reporter installed; returns the wait status.
template <typename Crash>
int CrashChild(const std::filesystem::path& folder, Crash crash) {
  pid_t child = fork();
  if (child == 0) {
    // Keep the child's own stderr line out of the test's output.
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    CrashReporter::Initialize(folder, "crash-id-7", "0.9.1");
    crash();
    _exit(0);  // not reached when the crash works
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

struct SignalCase {
  const char* name;
  int signal;
  void (*crash)();
};

TEST(CrashReporter, FatalSignalWritesAReportAndStillEndsTheProcess) {
  const SignalCase cases[] = {
      {"SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }}, {"SIGSEGV", SIGSEGV, WriteThroughNull},
      {"SIGABRT", SIGABRT, [] { std::abort(); }},   {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
      {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},    {"SIGILL", SIGILL, [] { raise(SIGILL); }},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    int status = CrashChild(folder.Path(), c.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child must die of the signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);

    auto reports = Reports(folder.Path());
    ASSERT_EQ(reports.size(), 1u);
    std::string report = ReadText(reports[0]);
    EXPECT_NE(report.find("signal: " + std::to_string(c.signal) + " " + c.name + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("version: 0.9.1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("identifier: crash-id-7\n"), std::string::npos) << report;
    size_t trace = report.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << report;
    // At least the handler and the frame that crashed: two lines or more after the heading.
    std::string frames = report.substr(trace + 11);
    EXPECT_GE(std::count(frames.begin(), frames.end(), '\n'), 2) << report;
  }
}

TEST(CrashReporter, NextInitialisationNamesTheReportOnce) {
  ScratchFolder folder;
  int status = CrashChild(folder.Path(), [] { raise(SIGSEGV); });
  ASSERT_TRUE(WIFSIGNALED(status));
  auto reports = Reports(folder.Path());
  ASSERT_EQ(reports.size(), 1u);

  testing::internal::CaptureStderr();
  auto announced = CrashReporter::Initialize(folder.Path(), "crash-id-7", "0.9.1");
  std::string first = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(CrashReporter::IsInstalled());
  EXPECT_EQ(CrashReporter::PendingReportPath().parent_path(), folder.Path() / "crashes");
  testing::internal::CaptureStderr();
  auto again = CrashReporter::Initialize(folder.Path(), "crash-id-7", "0.9.1");
  std::string second = testing::internal::GetCapturedStderr();
  CrashReporter::Shutdown();
  EXPECT_FALSE(CrashReporter::IsInstalled());

  EXPECT_EQ(announced, reports);
  EXPECT_NE(first.find(reports[0].string()), std::string::npos) << first;
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(second, "");
  EXPECT_TRUE(std::filesystem::exists(reports[0])) << "the report itself is kept";
}

TEST(CrashReporter, ShutdownPutsBackTheEarlierHandler) {
  struct sigaction mine {};
  mine.sa_handler = SIG_IGN;
  sigemptyset(&mine.sa_mask);
  struct sigaction before {};
  sigaction(SIGBUS, &mine, &before);

  ScratchFolder folder;
  CrashReporter::Initialize(folder.Path(), "id", "1");
  struct sigaction during {};
  sigaction(SIGBUS, nullptr, &during);
  CrashReporter::Shutdown();
  struct sigaction after {};
  sigaction(SIGBUS, nullptr, &after);
  sigaction(SIGBUS, &before, nullptr);

  EXPECT_NE(during.sa_handler, SIG_IGN);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace shackle
