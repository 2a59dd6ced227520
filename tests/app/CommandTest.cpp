// The executable as a user meets it: help, version, refusals with exit code 2, and a headless run
// that saves to its store.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

Result RunGame(const std::string& args) {
  std::string errFile = std::filesystem::temp_directory_path() / ("shacklerun-err-" + std::to_string(::getpid()));
  std::string command = std::string(SHACKLERUN) + " " + args + " 2>" + errFile;
  Result r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* f = std::fopen(errFile.c_str(), "r")) {
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) r.err.append(buffer.data(), n);
    std::fclose(f);
  }
  std::filesystem::remove(errFile);
  return r;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(CommandTest, HelpAndVersionPrintToStandardOutput) {
  Result help = RunGame("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  Result version = RunGame("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("shacklerun ", 0), 0u) << version.out;
}

TEST(CommandTest, BadFlagsStopWithOneLineAndCodeTwo) {
  for (const char* args : {"--bogus", "--seconds", "--size 3x", "--seed x"}) {
    Result r = RunGame(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(Lines(r.err), 1) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

TEST(CommandTest, HeadlessRunEndsAfterItsSecondsAndMakesItsStore) {
  auto dir = std::filesystem::temp_directory_path() / ("shacklerun-data-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Result r = RunGame("--headless --seconds 2 --seed 7 --data " + dir.string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "progress.db"));
  std::filesystem::remove_all(dir);
}

}  // namespace
