// The log path: levels reach the sink, the default sink prints exactly the message, captures restore the
// sink before them and nest, and messages from other threads arrive whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace shackle {
namespace {

using Entry = std::pair<LogLevel, std::string>;

// A sink of the test's own, set for the scope and restored after.
class OwnSink {
 public:
  // The sink captures this, so the object must stay at one address while it is installed. The
  // message arrives as a view and is copied into a string to be kept.
  OwnSink() {
    previous_ = SetLogSink([this](LogLevel level, std::string_view message) {
      entries.emplace_back(level, std::string(message));
    });
  }
  // The body runs before the members are destroyed, so the sink is taken out while entries still
  // exists. Sinks must be restored in the reverse order of being set, or an outdated one comes
  // back.
  ~OwnSink() { SetLogSink(std::move(previous_)); }
  // Not locked, so this sink suits tests that log from a single thread.
  std::vector<Entry> entries;

 private:
  LogSink previous_;
};

TEST(Log, EachLevelReachesTheSinkWithItsTextUnchanged) {
  const std::string longName(300, 'x');  // longer than the formatter's first buffer
  OwnSink sink;
  LogError("progress store: %s is damaged (%s)", "/tmp/p.db", "not a database");
  LogWarning("shacklerun: warning: %d%% of %s", 50, "ads");
  LogInfo("%s", longName.c_str());
  // Log takes its text as it stands, while the calls above treat theirs as a format, where "%%"
  // becomes one percent sign.
  Log(LogLevel::kError, "level.json:12: unknown field \"Speed\"");
  Log(LogLevel::kWarning, "100% literal, not a format");
  const std::vector<Entry> expected = {
      {LogLevel::kError, "progress store: /tmp/p.db is damaged (not a database)"},
      {LogLevel::kWarning, "shacklerun: warning: 50% of ads"},
      {LogLevel::kInfo, longName},
      {LogLevel::kError, "level.json:12: unknown field \"Speed\""},
      {LogLevel::kWarning, "100% literal, not a format"},
  };
  EXPECT_EQ(sink.entries, expected);
}

TEST(Log, TheDefaultSinkWritesTheMessageAndANewlineOnStandardError) {
  ::testing::internal::CaptureStderr();
  LogError("progress store: no store path given");
  // The line break inside the message passes through as it is; one newline is added at the end,
  // and no level is printed.
  Log(LogLevel::kWarning, "sprites.json: a sprite without a \"name\"\nmenu.json: not a sprite recipe file");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "progress store: no store path given\n"
            "sprites.json: a sprite without a \"name\"\nmenu.json: not a sprite recipe file\n");
}

TEST(Log, ACaptureSilencesStandardErrorAndGivesBackTheSinkBeforeIt) {
  OwnSink sink;
  ::testing::internal::CaptureStderr();
  {
    LogCapture capture;
    LogWarning("seen by the capture only");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].level, LogLevel::kWarning);
    EXPECT_EQ(capture.Text(), "seen by the capture only\n");
  }
  LogInfo("after the capture");
  // Still empty after the second message too, because that one went to the test's own sink and not
  // to the default one.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sink.entries, (std::vector<Entry>{{LogLevel::kInfo, "after the capture"}}));
}

TEST(Log, NestedCapturesEachCollectOnlyWhileInnermost) {
  OwnSink sink;
  {
    // The sinks stack: "a" goes to outer, "b" to inner, "c" to outer again, and "d" to the sink
    // beneath them both.
    LogCapture outer;
    LogError("a");
    {
      LogCapture inner;
      LogError("b");
      EXPECT_EQ(inner.Text(), "b\n");
    }
    LogError("c");
    EXPECT_EQ(outer.Text(), "a\nc\n");
  }
  LogError("d");
  EXPECT_EQ(sink.entries, (std::vector<Entry>{{LogLevel::kError, "d"}}));
}

TEST(Log, MessagesFromOtherThreadsArriveWholeAndInTheirThreadsOrder) {
  constexpr int kThreads = 4, kEach = 200;
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) LogInfo("thread %d message %d of a line long enough to tear", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<LogCapture::Message> messages = capture.Messages();
  ASSERT_EQ(messages.size(), size_t(kThreads * kEach));
  // Holds the message number due next from each thread. Threads may interleave freely, so order is
  // checked only within each one.
  std::vector<int> next(kThreads, 0);
  for (const LogCapture::Message& m : messages) {
    int t = -1, i = -1;
    // sscanf returns 2 once both numbers are read, even if the rest of the line differs, so the
    // full comparison below is what catches a torn ending.
    ASSERT_EQ(std::sscanf(m.text.c_str(), "thread %d message %d of a line long enough to tear", &t, &i), 2) << m.text;
    ASSERT_TRUE(t >= 0 && t < kThreads) << m.text;
    EXPECT_EQ(i, next[size_t(t)]++) << m.text;
    EXPECT_EQ(m.text, "thread " + std::to_string(t) + " message " + std::to_string(i) + " of a line long enough to tear");
  }
}

// A capture torn down while another thread is inside its sink must wait for that call: otherwise the
// thread would write into a capture that no longer exists.
TEST(Log, ReplacingTheSinkWaitsForACallStillRunningInTheOldOne) {
  // insideWhenReplaced starts true, so the test passes only if the replacer ran and saw the old
  // sink finished.
  std::atomic<bool> inside{false}, release{false}, insideWhenReplaced{true};
  // Captures the test's locals by reference, so it must be replaced, with its last call over,
  // before the test returns.
  LogSink before = SetLogSink([&](LogLevel, std::string_view) {
    inside = true;
    while (!release) std::this_thread::yield();
    inside = false;
  });
  std::thread logger([] { LogError("slow"); });
  while (!inside) std::this_thread::yield();
  std::thread replacer([&] {
    // The sink must be replaced before the flag is read: if SetLogSink returned early, inside
    // would still be true here.
    LogSink slow = SetLogSink(before);
    insideWhenReplaced = inside.load();
  });
  // Gives the replacer time to reach SetLogSink while the old sink is still spinning. If it starts
  // later than this the test still passes, but proves less.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Must come before the joins: the logger spins until it is released, so joining first would
  // hang.
  release = true;
  logger.join();
  replacer.join();
  EXPECT_FALSE(insideWhenReplaced);
}

}  // namespace
}  // namespace shackle
