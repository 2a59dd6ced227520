// Analytics: events after initialisation go to analytics.jsonl and to the observer; before it, nowhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/core/Log.h"
#include "platform/outside/Analytics.h"

namespace shackle {
namespace {

using testing_support::ReadJsonLines;
using testing_support::RecordingObserver;
using testing_support::ScratchFolder;

// Each test gets its own scratch folder. The members depend on their order: log is built from
// folder, and analytics from log. The observer is declared last, so it is handed over in the
// constructor body, when all members exist.
class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() { analytics.SetObserver(&observer); }

  ScratchFolder folder;
  std::filesystem::path log = folder.Path() / "analytics.jsonl";
  Analytics analytics{log};
  RecordingObserver observer;
};

TEST_F(AnalyticsTest, EventsBeforeInitialisationAreDroppedWithAWarning) {
  // Capturing starts before the events and ends when the text is fetched, so both warnings land in
  // errors.
  testing::internal::CaptureStderr();
  analytics.DesignEvent("GameLaunched");
  analytics.ProgressionEvent(ProgressionStatus::Start, "Level1");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("GameLaunched"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Level1"), std::string::npos) << errors;
  EXPECT_TRUE(observer.lines.empty());
  EXPECT_TRUE(ReadJsonLines(log).empty());
}

TEST_F(AnalyticsTest, DesignAndProgressionEventsAreLoggedInOrder) {
  analytics.Initialize();
  analytics.Initialize();
  analytics.DesignEvent("Clicked: Setting");
  analytics.DesignEvent("Levels:Duration:3", 42);
  analytics.DesignEvent("Session:5:Started", -1420);
  analytics.DesignEvent("Odd:Value", 0.25);
  analytics.ProgressionEvent(ProgressionStatus::Start, "Level3");
  analytics.ProgressionEvent(ProgressionStatus::Complete, "Level3");
  analytics.ProgressionEvent(ProgressionStatus::Fail, "Tutorial Level");

  auto lines = ReadJsonLines(log);
  // One initialize line, four design events and three progression events make 8. A second
  // initialize line would make 9.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["event"], "initialize") << "initialising twice starts one session";
  // The time is copied from the line itself because it can't be predicted. Comparing the whole
  // object then shows that there is no value key, or any other extra one.
  EXPECT_EQ(lines[1], (nlohmann::json{{"time", lines[1]["time"]}, {"event", "design"}, {"name", "Clicked: Setting"}}))
      << "an event without a number has no value";
  EXPECT_EQ(lines[2]["value"], 42);
  // The JSON library treats 42 and 42.0 as equal, so the check above would miss an integer written
  // as a float.
  EXPECT_TRUE(lines[2]["value"].is_number_integer());
  EXPECT_EQ(lines[3]["value"], -1420);
  EXPECT_DOUBLE_EQ(lines[4]["value"].get<double>(), 0.25);
  const char* statuses[] = {"Start", "Complete", "Fail"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[5 + i]["event"], "progression");
    EXPECT_EQ(lines[5 + i]["status"], statuses[i]);
  }
  EXPECT_EQ(lines[7]["name"], "Tutorial Level");

  // The observer gets the seven events but no entry for initialising.
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"design Clicked: Setting", "design Levels:Duration:3 42",
                                                      "design Session:5:Started -1420", "design Odd:Value 0.25",
                                                      "progression Start Level3", "progression Complete Level3",
                                                      "progression Fail Tutorial Level"}));
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8StillMakesAValidLine) {
  analytics.Initialize();
  // The length of 10 covers the 8 characters of "Clicked:" and two bytes that can't occur in
  // UTF-8.
  analytics.DesignEvent(std::string("Clicked:\xff\xfe", 10));
  auto lines = ReadJsonLines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["event"], "design");
}

TEST(AnalyticsLog, UnwritableLogWarnsOnceAndStillReports) {
  ScratchFolder folder;
  // A regular file can't hold children, so the log path below it can't be opened.
  folder.Write("blocker", "a file where a folder should be");
  Analytics analytics(folder.Path() / "blocker" / "analytics.jsonl");
  RecordingObserver observer;
  analytics.SetObserver(&observer);
  LogCapture log;
  analytics.Initialize();
  analytics.DesignEvent("A");
  analytics.DesignEvent("B");
  std::string errors = log.Text();
  // Counting line ends shows that initialising and two events together give a single warning.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(log.Messages().at(0).level, LogLevel::kWarning);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(errors.rfind("shacklerun: warning: cannot open the log ", 0), 0u) << errors;
  // Events reach the observer even though the log can't be written.
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"design A", "design B"}));
}

}  // namespace
}  // namespace shackle
