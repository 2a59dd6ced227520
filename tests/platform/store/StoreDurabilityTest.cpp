// A write that has returned survives the game being killed: a child process writes keys one by
// one and reports each finished write on a pipe; it is killed with SIGKILL at a random moment and
// the reopened store must hold every reported write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "StoreTestSupport.h"
#include "platform/store/ProgressStore.h"

namespace shackle {
namespace {

using testing_support::ScratchFolder;

constexpr int32_t kOpened = -1;  // the child's first report: the store is open, writes begin

int32_t CoinValue(int32_t i) { return i * 7 - 1000; }
std::string CoinKey(int32_t i) { return "Coin " + std::to_string(i); }

// The child's whole life: open, report, then write forever (until killed) and report each write
// after the call returned. Only _exit leaves, so nothing of the test framework runs in the child.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
  auto store = ProgressStore::Open(path);
  if (store == nullptr) _exit(3);
  if (write(reportFd, &kOpened, sizeof kOpened) != sizeof kOpened) _exit(4);
  for (int32_t i = 0; i < 100000000; ++i) {
    store->SetInt(CoinKey(i), CoinValue(i));
    store->SetInt("Money", i);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

// Reads 4-byte reports until the pipe is closed or `until` says stop; returns how many writes
// were reported and whether the "opened" report came.
struct Reports {
  bool opened = false;
  int32_t written = 0;  // writes 0 .. written-1 were reported
  bool inOrder = true;
};

void ReadReports(int fd, Reports& reports, bool stopWhenOpened) {
  int32_t record = 0;
  while (true) {
    size_t got = 0;
    while (got < sizeof record) {
      const ssize_t n = read(fd, reinterpret_cast<char*>(&record) + got, sizeof record - got);
      if (n <= 0) return;  // end of pipe: the child is gone (a torn last record is dropped)
      got += static_cast<size_t>(n);
    }
    if (record == kOpened) {
      reports.opened = true;
      if (stopWhenOpened) return;
    } else {
      reports.inOrder = reports.inOrder && record == reports.written;
      reports.written = record + 1;
    }
  }
}

TEST(StoreDurability, EveryReportedWriteSurvivesSigkill) {
  constexpr int kRounds = 50;
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 20000);

  int64_t totalReported = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder folder;
    const std::string path = folder.File("progress.db");
    // Every other round starts from progress an earlier run left behind; it must survive too.
    const bool earlierRun = round % 2 == 1;
    if (earlierRun) {
      auto store = ProgressStore::Open(path);
      ASSERT_NE(store, nullptr);
      store->SetInt("World", 4);
      store->SetInt("Sound", 0);
    }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(path, fds[1]);
    }
    close(fds[1]);

    Reports reports;
    ReadReports(fds[0], reports, /*stopWhenOpened=*/true);
    ASSERT_TRUE(reports.opened) << "the child could not open the store";
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
    ReadReports(fds[0], reports, /*stopWhenOpened=*/false);
    close(fds[0]);
    ASSERT_TRUE(reports.inOrder);

    ::testing::internal::CaptureStderr();
    auto store = ProgressStore::Open(path);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr) << err;
    EXPECT_EQ(err, "") << "a killed writer must leave a sound file";

    const int32_t reported = reports.written;
    totalReported += reported;
    for (int32_t i = 0; i < reported; ++i) {
      ASSERT_EQ(store->GetInt(CoinKey(i), INT32_MIN), CoinValue(i)) << "reported write " << i << " of " << reported;
    }
    // The write in flight when the kill came may or may not have landed; nothing beyond it can.
    const bool inFlightLanded = store->HasKey(CoinKey(reported));
    if (inFlightLanded) {
      EXPECT_EQ(store->GetInt(CoinKey(reported)), CoinValue(reported));
    }
    EXPECT_FALSE(store->HasKey(CoinKey(reported + 1)));
    if (reported > 0) {
      const int32_t money = store->GetInt("Money", INT32_MIN);
      EXPECT_TRUE(money == reported - 1 || (money == reported && inFlightLanded)) << "Money " << money;
    }
    const size_t expectedKeys = reported + (inFlightLanded ? 1 : 0) + (store->HasKey("Money") ? 1 : 0) +
                                (earlierRun ? 2 : 0);
    EXPECT_EQ(store->All().size(), expectedKeys);
    if (earlierRun) {
      EXPECT_EQ(store->GetInt("World"), 4);
      EXPECT_EQ(store->GetInt("Sound", 1), 0);
    }
  }
  // The test only means something if the children got real work done before being killed.
  EXPECT_GT(totalReported, kRounds * 10);
  std::printf("durability: %lld reported writes over %d killed writers\n", static_cast<long long>(totalReported),
              kRounds);
}

}  // namespace
}  // namespace shackle
