// Fatal-signal reports. Everything the handler needs (paths, the report's header, the alternate stack,
// the unwinder) is prepared in Initialize, because the handler may only make async-signal-safe calls.
#include "platform/outside/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/outside/Diagnostics.h"

namespace shackle {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr const char* kSignalNames[] = {"SIGSEGV", "SIGABRT", "SIGBUS", "SIGFPE", "SIGILL"};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// A stack overflow leaves no stack to run the handler on, hence a stack of its own.
constexpr size_t kAltStackSize = 64 * 1024;
alignas(16) char gAltStack[kAltStackSize];

char gReportPath[PATH_MAX];
char gMarkerPath[PATH_MAX];
char gHeader[4096];
size_t gHeaderLength = 0;
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];
stack_t gPreviousStack;

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, text, length);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;
    }
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteText(int fd, const char* text) {
  WriteAll(fd, text, std::strlen(text));
}

void WriteNumber(int fd, int value) {
  char digits[16];
  int length = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0 && length < 15);
  if (value < 0) WriteAll(fd, "-", 1);
  while (length > 0) WriteAll(fd, &digits[--length], 1);
}

const char* SignalName(int signal) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) return kSignalNames[i];
  }
  return "unknown";
}

void OnFatalSignal(int signal, siginfo_t*, void*) {
  int savedErrno = errno;
  int fd = open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    WriteText(fd, "signal: ");
    WriteNumber(fd, signal);
    WriteText(fd, " ");
    WriteText(fd, SignalName(signal));
    WriteText(fd, "\n");
    WriteAll(fd, gHeader, gHeaderLength);
    WriteText(fd, "backtrace:\n");
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    int marker = open(gMarkerPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (marker >= 0) {
      WriteText(marker, gReportPath);
      WriteText(marker, "\n");
      close(marker);
    }
    // Straight to the descriptor, past the log: its lock and its sink are not safe in a signal handler.
    WriteText(STDERR_FILENO, "shacklerun: fatal signal ");
    WriteText(STDERR_FILENO, SignalName(signal));
    WriteText(STDERR_FILENO, "; crash report written to ");
    WriteText(STDERR_FILENO, gReportPath);
    WriteText(STDERR_FILENO, "\n");
  }
  // Let the signal do what it would have done without us: default action, unblocked, raised again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  errno = savedErrno;
  raise(signal);
}

// Copies text into a fixed buffer, refusing what does not fit rather than cutting a path short.
bool CopyInto(char* buffer, size_t size, const std::string& text) {
  if (text.size() + 1 > size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// The identifier and version are ours, but come from a settings file: keep the report one field a line.
std::string OneLine(std::string_view text) {
  std::string line(text.substr(0, 512));
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return line;
}

std::vector<std::filesystem::path> AnnounceEarlierReports(const std::filesystem::path& markerPath) {
  std::vector<std::filesystem::path> reports;
  std::ifstream marker(markerPath);
  if (!marker) return reports;
  std::string line;
  while (std::getline(marker, line)) {
    if (line.empty() || !std::filesystem::exists(line)) continue;
    reports.emplace_back(line);
    LogInfo("shacklerun: the last run stopped on a fatal error; a crash report was written to %s", line.c_str());
  }
  marker.close();
  std::error_code error;
  std::filesystem::remove(markerPath, error);
  return reports;
}

}  // namespace

std::vector<std::filesystem::path> CrashReporter::Initialize(const std::filesystem::path& dataFolder,
                                                             std::string_view identifier, std::string_view version) {
  std::filesystem::path folder = dataFolder / "crashes";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) outside_detail::Warn("cannot create " + folder.string() + ": " + error.message());

  std::filesystem::path markerPath = folder / "unannounced";
  std::vector<std::filesystem::path> earlier = AnnounceEarlierReports(markerPath);

  std::string stamp = outside_detail::UtcTimestamp();
  std::string fileStamp;
  for (char c : stamp) {
    if (c != '-' && c != ':') fileStamp.push_back(c);
  }
  std::filesystem::path report = folder / ("crash-" + fileStamp + "-" + std::to_string(getpid()) + ".txt");
  std::string header = "version: " + OneLine(version) + "\nidentifier: " + OneLine(identifier) +
                       "\nprocess: " + std::to_string(getpid()) + "\nstarted: " + stamp + "\n";
  if (!CopyInto(gReportPath, sizeof gReportPath, report.string()) ||
      !CopyInto(gMarkerPath, sizeof gMarkerPath, markerPath.string()) || !CopyInto(gHeader, sizeof gHeader, header)) {
    outside_detail::Warn("the crash report path " + report.string() + " is too long; crashes are not reported");
    Shutdown();
    gReportPath[0] = '\0';
    return earlier;
  }
  gHeaderLength = header.size();

  if (!gInstalled) {
    // The first backtrace() loads the unwinder, which must not happen inside the handler.
    void* frames[4];
    backtrace(frames, 4);

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, &gPreviousStack);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
  }
  return earlier;
}

void CrashReporter::Shutdown() {
  if (!gInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  sigaltstack(&gPreviousStack, nullptr);
  gInstalled = false;
}

bool CrashReporter::IsInstalled() {
  return gInstalled;
}

std::filesystem::path CrashReporter::PendingReportPath() {
  return gInstalled ? std::filesystem::path(gReportPath) : std::filesystem::path();
}

}  // namespace shackle
