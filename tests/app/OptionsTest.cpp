// The command line: every flag and the refusals of bad ones.
#include <gtest/gtest.h>

#include "app/Options.h"

namespace shackle {
namespace {

// Each test passes ParseOptions the arguments without a program name, then checks its three
// results: the returned bool, the Options it fills and the error text. Successful parses are
// asserted, so a refusal ends the test before any field is read.
TEST(OptionsTest, ReadsEveryFlag) {
  Options o;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--headless", "--seconds", "5.5", "--seed", "42", "--size", "720x1280", "--data", "/tmp/d",
                            "--store", ":memory:", "--scenario", "s.jsonl", "--trace", "t.jsonl", "--fullscreen",
                            "--screenshot", "shot.png"},
                           o, error))
      << error;
  EXPECT_TRUE(o.headless);
  // The dereference needs a value to be present, which the asserted parse with "5.5" provides.
  EXPECT_DOUBLE_EQ(*o.seconds, 5.5);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_TRUE(o.sizeGiven) << "a given size wins over the settings file";
  Options plain;
  ASSERT_TRUE(ParseOptions({"--headless"}, plain, error));
  EXPECT_FALSE(plain.sizeGiven);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.store, ":memory:");
  EXPECT_EQ(o.scenario, "s.jsonl");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.screenshot, "shot.png");
}

TEST(OptionsTest, ARecordingAndAGivenSeedAreKnownToTheRun) {
  Options o, plain;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--record", "r.jsonl", "--seed", "0"}, o, error)) << error;
  EXPECT_EQ(o.record, "r.jsonl");
  // Seed 0 equals the default, so the number alone cannot show that the flag was typed; seedGiven
  // has to carry that.
  EXPECT_TRUE(o.seedGiven) << "a given seed, even the default's value, wins over a recording's";
  ASSERT_TRUE(ParseOptions({"--headless"}, plain, error));
  EXPECT_FALSE(plain.seedGiven);
  EXPECT_TRUE(plain.record.empty());
  // The flag is the last argument, so nothing follows for it to take.
  EXPECT_FALSE(ParseOptions({"--record"}, plain, error));
  EXPECT_EQ(error, "--record needs a value");
}

TEST(OptionsTest, RefusesBadFlagsAndValues) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Well-formed starts are not enough: "12abc" begins with digits, "inf" is a floating-point
  // spelling, and "10x10" has the right shape but is still refused. An empty --store value counts
  // as none.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--seconds"}, "--seconds needs a value"},
      {{"--seconds", "soon"}, "--seconds takes a number"},
      {{"--seconds", "-1"}, "--seconds takes a number"},
      {{"--seconds", "inf"}, "--seconds takes a number"},
      {{"--seed", "-3"}, "--seed takes a whole number"},
      {{"--seed", "12abc"}, "--seed takes a whole number"},
      {{"--size", "800"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "10x10"}, "--size takes WIDTHxHEIGHT"},
      {{"--size", "800x600x2"}, "--size takes WIDTHxHEIGHT"},
      {{"--store", ""}, "--store needs a value"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the search below.
    Options o;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace
}  // namespace shackle
