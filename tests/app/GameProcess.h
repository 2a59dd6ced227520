// Running the shacklerun executable from a test: to its end (exit code, standard output and error), or
// in the background to be signalled, plus the small file helpers the run tests share.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Caps the size of every file the game writes, as a full disk would (a write past the cap fails
// with EFBIG, SIGXFSZ ignored); the game inherits both. Standard output is a pipe, which no cap limits.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) : on_(bytes != RLIM_INFINITY) {
    if (!on_) return;
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    if (!on_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  bool on_;
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// Runs the game to its end; `fileSizeCap` limits the files it may write (a full disk).
inline Result RunGame(const std::string& args, rlim_t fileSizeCap = RLIM_INFINITY) {
  std::string errFile = std::filesystem::temp_directory_path() / ("shacklerun-err-" + std::to_string(::getpid()));
  std::string command = std::string(SHACKLERUN) + " " + args + " 2>" + errFile;
  Result r;
  std::optional<FileSizeCap> cap;
  cap.emplace(fileSizeCap);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  cap.reset();
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* f = std::fopen(errFile.c_str(), "r")) {
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) r.err.append(buffer.data(), n);
    std::fclose(f);
  }
  std::filesystem::remove(errFile);
  return r;
}

inline int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
    std::fclose(f);
  }
  return text;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// A scratch folder of the test's own (under the system's temporary folder, named after the test and
// this process), made empty before the test and taken away after it.
class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("shacklerun-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// A run in the background: `command` is what follows the executable's path (flags, and environment
// settings go before it as "env A=B"); standard error goes to errFile.
struct RunningGame {
  pid_t pid = -1;

  RunningGame(const std::string& prefix, const std::string& args, const std::filesystem::path& errFile) {
    std::string command = "exec " + prefix + " " + std::string(SHACKLERUN) + " " + args + " 2>'" + errFile.string() + "'";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
  }
  ~RunningGame() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // The exit code once the run has ended by itself (-1 when a signal ended it), waiting at most `seconds`.
  int Wait(double seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -2;  // still running
  }
};

// Waits up to `seconds` for a condition that another process makes true.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 30) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

}  // namespace
