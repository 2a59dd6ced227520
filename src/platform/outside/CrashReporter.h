// The crash reporter, local: on a fatal signal it writes a report (signal, backtrace, version,
// identifier) into <data>/crashes/ and lets the signal end the process as before; the next launch says
// on standard error where the report is, once.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace shackle {

class CrashReporter {
 public:
  // Catches SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL from now on. Reports written by earlier runs
  // and not yet announced are named on standard error and returned. Calling it again changes the folder,
  // identifier and version of the next report.
  static std::vector<std::filesystem::path> Initialize(const std::filesystem::path& dataFolder,
                                                       std::string_view identifier, std::string_view version);
  // Puts back the handlers that were there before Initialize.
  static void Shutdown();
  static bool IsInstalled();
  // Where a crash of this process would be reported; empty before Initialize.
  static std::filesystem::path PendingReportPath();
};

}  // namespace shackle
