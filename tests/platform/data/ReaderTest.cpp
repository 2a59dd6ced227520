// The data reader's limits (numbers past a double, deep nesting, deep object trees), checking a
// scene before it is played (and a passed check remembered between launches), and a seeded fuzz run
// over the reader and the object builder: no input crashes them, and every refusal names its file and
// line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Mutator.h"
#include "ScratchFolder.h"
#include "platform/core/CacheFile.h"
#include "platform/core/Core.h"
#include "platform/data/Data.h"

namespace shackle {
namespace {

// Every line of a refusal says where: "some/file.json:12: what is wrong".
::testing::AssertionResult EveryLineNamesFileAndLine(const std::string& error) {
  // "NAME.json:DIGITS: " at the start (checked by hand: std::regex recurses per character of a long line).
  auto namesWhere = [](const std::string& line) {
    size_t json = line.find(".json:");
    if (json == std::string::npos || line.find(':') < json) return false;
    size_t at = json + 6, digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    return at > digits && line.compare(at, 2, ": ") == 0 && at + 2 < line.size();
  };
  std::istringstream lines(error);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    if (!namesWhere(line)) return ::testing::AssertionFailure() << "no file:line in \"" << line << "\"";
  }
  if (count == 0) return ::testing::AssertionFailure() << "an empty refusal";
  return ::testing::AssertionSuccess();
}

std::string Nested(int levels, const std::string& open, const std::string& middle, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += middle;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(DataReaderTest, NumbersPastADoubleAndDeepNestingAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"overflowing number", "{\"a\": 1,\n\"b\": 1e400}", "data.json:2: number overflow parsing '1e400'"},
      {"overflowing negative number", "[\n\n-1e999]", "data.json:3: number overflow"},
      {"a million brackets", std::string(1000000, '['), "data.json:1: arrays and objects nest deeper than 1024 levels"},
      {"objects in objects", Nested(1100, "{\"a\":\n", "1", "}"), "data.json:1025: arrays and objects nest deeper"},
      {"key written twice", "{\"a\": 1,\n \"a\": 2}", "data.json:2: key \"a\" appears twice"},
      {"parser jargon left out", "{\"a\": }", "data.json:1: syntax error while parsing value"},
  };
  for (const Case& c : cases) {
    DataNode node;
    std::string error;
    EXPECT_FALSE(ParseData(c.text, "data.json", node, error)) << c.what;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << "\n  got: " << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  }
  // At the limit a file still reads, and a tiny number is only rounded.
  DataNode node;
  std::string error;
  EXPECT_TRUE(ParseData(Nested(kMaxDataNesting, "[", "1", "]"), "data.json", node, error)) << error;
  EXPECT_TRUE(ParseData("[1e-400, 123456789012345678901234567890]", "data.json", node, error)) << error;
  EXPECT_EQ(node.items[0].number, 0.0);
  EXPECT_FALSE(node.items[1].isInteger);
}

TEST(DataReaderTest, ADeepTreeIsTakenApartWithoutRecursion) {
  // Built by hand, past anything the reader lets through: a recursive destructor would overflow the stack.
  DataNode root;
  DataNode* at = &root;
  for (int i = 0; i < 1000000; ++i) {
    at->kind = DataNode::Kind::Array;
    at = &at->items.emplace_back();
  }
  DataNode copy = std::move(root);
  EXPECT_TRUE(copy.IsArray());
}

// A small asset tree: a start-up scene and World 1, whose level is a grid layout of a template.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("scenes/index.json", R"({"scenes": ["Startup", "World 1"]})");
    folder.Write("scenes/Startup.json", R"({"objects": [{"name": "Boot"}]})");
    folder.Write("templates/wall.json", R"({"objects": [{"name": "Wall", "tag": "Wall"}]})");
    folder.Write("scenes/World 1.json", "{\"objects\": [\n{\"name\": \"Level\", \"layout\": \"World 1/Level 1\"}]}");
    folder.Write("layouts/World 1/Level 1.json", "{\"cell\": 2, \"grid\": [\"W.W\"],\n \"legend\": {\"W\": \"wall\"}}");
    std::string error;
    ASSERT_TRUE(UseAssets(engine, folder.Path().string(), error)) << error;
  }

  testing::TestFolder folder{"shackle-reader"};
  const std::filesystem::path& dir = folder.Path();
  Engine engine;
};

TEST_F(ReaderTest, ObjectTreesDeeperThanTheLimitAreRefusedWithTheirLine) {
  auto tree = [](int depth) {
    return "{\"objects\": [\n" + Nested(depth, "{\"name\": \"N\", \"children\": [\n", "{\"name\": \"Leaf\"}", "]}") + "]}";
  };
  DataNode file;
  std::string error;
  std::vector<SceneObject*> roots;
  ASSERT_TRUE(ParseData(tree(kMaxObjectDepth - 1), "deep.json", file, error)) << error;
  EXPECT_TRUE(BuildObjects(engine, file, "deep.json", roots, error)) << error;
  for (SceneObject* r : roots) engine.DestroyPrototype(*r);

  size_t before = engine.ObjectCount();
  ASSERT_TRUE(ParseData(tree(kMaxObjectDepth), "deep.json", file, error)) << error;
  EXPECT_FALSE(BuildObjects(engine, file, "deep.json", roots, error));
  // The object past the limit is the leaf, on the line after the last "children".
  EXPECT_EQ(error, "deep.json:" + std::to_string(kMaxObjectDepth + 2) + ": objects nest deeper than 256 levels of children");
  EXPECT_EQ(engine.ObjectCount(), before);
}

TEST_F(ReaderTest, AKeyWithALineBreakIsShownEscapedSoEachProblemKeepsItsLine) {
  DataNode file;
  std::string error;
  std::vector<SceneObject*> roots;
  ASSERT_TRUE(ParseData("{\"objects\": [{\"name\": \"A\",\n \"childre\\n\": [], \"tab\\u0001\": 1}]}", "odd.json", file, error));
  EXPECT_FALSE(BuildObjects(engine, file, "odd.json", roots, error));
  EXPECT_EQ(error, "odd.json:2: unknown object key \"childre\\n\"\nodd.json:2: unknown object key \"tab\\x01\"");
}

TEST_F(ReaderTest, CheckingScenesFindsABrokenLayoutBeforeAnythingIsLoaded) {
  std::string error;
  EXPECT_TRUE(CheckScenes(engine, error)) << error;
  EXPECT_TRUE(engine.LiveObjects().empty()) << "checking builds nothing into the live scene";

  // A layout cut short in the middle, as a failed copy leaves it.
  folder.Write("layouts/World 1/Level 1.json", "{\"cell\": 2,\n \"grid\": [\"W.");
  EXPECT_FALSE(CheckScenes(engine, error));
  EXPECT_EQ(error.rfind((dir / "layouts/World 1/Level 1.json").string() + ":2: ", 0), 0u) << error;
  folder.Write("scenes/World 1.json", "{\"objects\": [\n{\"name\": \"Level\",\n \"layout\": \"World 1/Level 9\"}]}");
  EXPECT_FALSE(CheckScene(engine, "World 1", error));
  EXPECT_NE(error.find("World 1.json:3: no layout \"World 1/Level 9\""), std::string::npos) << error;
  EXPECT_FALSE(CheckScene(engine, "../templates/wall", error));
}

// What a launch's check builds, seen from a fresh engine: the templates it read stay loaded.
struct CheckRun {
  bool passed = false;
  bool built = false;
  std::string error;
};
CheckRun CheckOnce(const std::filesystem::path& assets, const std::filesystem::path& stamps) {
  Engine engine;
  CheckRun run;
  if (!UseAssets(engine, assets.string(), run.error)) return run;
  run.passed = CheckScenesOnce(engine, assets.string(), stamps.string(), run.error);
  run.built = engine.ObjectCount() > 0;
  return run;
}

size_t StampCount(const std::filesystem::path& stamps) {
  std::error_code ec;
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(stamps, ec)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

TEST_F(ReaderTest, APassedCheckIsRememberedUntilAnyAssetFileChanges) {
  testing::TestFolder stamps{"shackle-stamps"};
  const std::string good = "{\"cell\": 2, \"grid\": [\"W.W\"],\n \"legend\": {\"W\": \"wall\"}}";
  CheckRun first = CheckOnce(dir, stamps.Path());
  EXPECT_TRUE(first.passed) << first.error;
  EXPECT_TRUE(first.built);
  EXPECT_EQ(StampCount(stamps.Path()), 1u);
  CheckRun again = CheckOnce(dir, stamps.Path());
  EXPECT_TRUE(again.passed) << again.error;
  EXPECT_FALSE(again.built) << "the same program on the same files builds nothing a second time";

  // A broken layout is found however many launches passed before it, and is never stamped.
  folder.Write("layouts/World 1/Level 1.json", "{\"cell\": 2,\n \"grid\": [\"W.");
  for (int launch = 0; launch < 2; ++launch) {
    CheckRun broken = CheckOnce(dir, stamps.Path());
    EXPECT_FALSE(broken.passed);
    EXPECT_EQ(broken.error.rfind((dir / "layouts/World 1/Level 1.json").string() + ":2: ", 0), 0u) << broken.error;
  }
  EXPECT_EQ(StampCount(stamps.Path()), 1u);

  // A file added anywhere in the tree (a new template nothing uses yet) checks afresh; its stamp
  // takes the old one's place.
  folder.Write("layouts/World 1/Level 1.json", good);
  folder.Write("templates/tower.json", R"({"objects": [{"name": "Tower"}]})");
  CheckRun added = CheckOnce(dir, stamps.Path());
  EXPECT_TRUE(added.passed) << added.error;
  EXPECT_TRUE(added.built);
  EXPECT_EQ(StampCount(stamps.Path()), 1u);
  EXPECT_FALSE(CheckOnce(dir, stamps.Path()).built);
}

TEST_F(ReaderTest, WithoutAStampFolderEveryLaunchChecks) {
  for (int launch = 0; launch < 2; ++launch) {
    CheckRun run = CheckOnce(dir, "");
    EXPECT_TRUE(run.passed) << run.error;
    EXPECT_TRUE(run.built);
  }
  // The stamp's name rests on the program's build id, read from its own loaded image.
  const std::string& id = ProgramBuildId();
  EXPECT_GE(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}

TEST_F(ReaderTest, FuzzedFilesNeverCrashAndEveryRefusalSaysWhere) {
  // Seeds: every data file the game ships (read), and small scenes with layouts and templates (built).
  std::vector<std::pair<std::string, std::string>> readSeeds;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SHACKLE_SOURCE_DIR "/assets"))
    if (entry.path().extension() == ".json") {
      std::ifstream in(entry.path(), std::ios::binary);
      readSeeds.emplace_back(entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  ASSERT_GT(readSeeds.size(), 50u);
  const std::string buildSeeds[] = {
      "{\"objects\": [\n{\"name\": \"Level\", \"layout\": \"World 1/Level 1\",\n \"children\": [{\"name\": \"A\", "
      "\"template\": \"wall\", \"position\": [1, 2, 3]}]}]}",
      "{\"objects\": [{\"name\": \"Hub\", \"tag\": \"MainGame\", \"layer\": 3, \"active\": false,\n \"rotation\": [0, "
      "90, 0], \"scale\": [1, 1, 1],\n \"children\": [{\"name\": \"B\"}, {\"name\": \"C\", \"children\": []}]}]}",
  };
  testing::Mutator mutator(20240101);
  const int inputs = testing::FuzzInputs(20000);
  int refused = 0, built = 0;
  for (int i = 0; i < inputs; ++i) {
    DataNode file;
    std::string error;
    if (i % 2 == 0) {
      const auto& [name, text] = readSeeds[size_t(i / 2) % readSeeds.size()];
      if (ParseData(mutator.Mutate(text), name, file, error)) continue;
    } else {
      std::string text = mutator.Mutate(buildSeeds[size_t(i / 2) % std::size(buildSeeds)]);
      std::vector<SceneObject*> roots;
      if (ParseData(text, "fuzz.json", file, error) && BuildObjects(engine, file, "fuzz.json", roots, error)) {
        for (SceneObject* r : roots) engine.DestroyPrototype(*r);
        ++built;
        continue;
      }
    }
    ++refused;
    ASSERT_TRUE(EveryLineNamesFileAndLine(error)) << "input " << i << ":\n" << error;
  }
  EXPECT_TRUE(engine.LiveObjects().empty());
  EXPECT_GT(refused, inputs / 2);
  std::printf("fuzz: %d inputs, %d refused with file:line, %d built\n", inputs, refused, built);
}

}  // namespace
}  // namespace shackle
