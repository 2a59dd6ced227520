// Loading templates and scenes from data: references by path, template copies, and refusal of bad
// files with their line numbers, leaving nothing half-loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Core.h"
#include "platform/data/Data.h"

namespace shackle {
namespace {

// Writes small JSON files into a temporary folder, loads them and checks the objects that come
// out, or the error when a file is refused. This component has a field for each kind of value the
// files set: numbers, a flag, text, a vector, a color, object references and a template. The
// fixture fills the folder before handing it to UseAssets, and each test adds its own scene or
// template. Most tests load by name through the engine; the table of bad files calls ParseData and
// BuildObjects directly.
class Guard : public Component {
 public:
  float Speed = 1.0f;
  int Stars = 0;
  bool Armed = false;
  std::string Title;
  Vector3 Offset;
  Color Tint;
  ObjectRef Target;
  std::vector<ObjectRef> AllPoints;
  TemplateRef FX_Stars;
  static void Describe(ClassBuilder<Guard>& c) {
    c.Field("Speed", &Guard::Speed)
        .Field("Stars", &Guard::Stars)
        .Field("Armed", &Guard::Armed)
        .Field("Title", &Guard::Title)
        .Field("Offset", &Guard::Offset)
        .Field("Tint", &Guard::Tint)
        .Field("Target", &Guard::Target)
        .Field("AllPoints", &Guard::AllPoints)
        .Field("FX_Stars", &Guard::FX_Stars);
  }
};
SHACKLE_COMPONENT(Guard)

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs that happen side by side out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("shackle-data-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "templates/fx");
    std::filesystem::create_directories(dir / "scenes");
    // The index names "World 1" but its file is not written here; the tests that load it write
    // their own.
    Write("scenes/index.json", R"({"scenes": ["Startup", "World 1"]})");
    // A template is named by its path below the folder, without the ending: this one is
    // "fx/stars".
    Write("templates/fx/stars.json", R"({"objects": [{"name": "Stars", "tag": "FX"}]})");
    // The reference path starts at the template's own root, "Police", and goes down to the child.
    Write("templates/police.json", R"({"objects": [
      {"name": "Police", "tag": "Police", "components": [{"type": "Guard", "Speed": 3.5, "Target": "Police/Baton"}],
       "children": [{"name": "Baton", "position": [0.5, 1, 0]}]}
    ]})");
    std::string error;
    ASSERT_TRUE(UseAssets(engine, dir.string(), error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The stream is a temporary, so the file is closed and complete at the end of the statement,
  // before anything reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  std::filesystem::path dir;
  Engine engine;
};

TEST_F(DataTest, SceneLoadsWithFieldsReferencesAndTemplateCopies) {
  Write("scenes/World 1.json", R"({
    // Level designers may leave notes.
    "objects": [
      {"name": "All Point Patrol", "children": [{"name": "P1", "position": [1, 0, 0]}, {"name": "P2"}]},
      {"name": "Guard A", "tag": "Police", "layer": 13, "position": [2, 0, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Guard", "Speed": 2, "Stars": 3, "Armed": true, "Title": "关卡 ",
                       "Offset": [0, 1.5, 0], "Tint": "#ff000080", "Target": "Later",
                       "AllPoints": ["All Point Patrol/P1", "All Point Patrol/P2"], "FX_Stars": "fx/stars"}]},
      {"name": "Copy", "template": "police", "position": [9, 0, 0],
       "components": [{"type": "Guard", "Stars": 5}]},
      {"name": "Later", "active": false}
    ]})");
  ASSERT_TRUE(engine.LoadSceneNow("World 1")) << engine.SceneError();

  SceneObject* a = engine.Find("Guard A");
  ASSERT_NE(a, nullptr);
  Guard* g = a->GetComponent<Guard>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(a->Layer(), 13);
  EXPECT_NEAR(a->EulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FLOAT_EQ(g->Speed, 2.0f);
  EXPECT_EQ(g->Stars, 3);
  EXPECT_TRUE(g->Armed);
  // Text has to survive unchanged, including characters outside ASCII and the trailing space.
  EXPECT_EQ(g->Title, "关卡 ");
  EXPECT_TRUE(Near(g->Offset, {0, 1.5f, 0}));
  // The last two hex digits are the alpha: 80 is 128 of 255.
  EXPECT_NEAR(g->Tint.a, 128.0f / 255.0f, 1e-4f);
  ASSERT_TRUE(g->Target) << "a reference may point to an object written later, even an inactive one";
  EXPECT_EQ(g->Target->Name(), "Later");
  ASSERT_EQ(g->AllPoints.size(), 2u);
  EXPECT_EQ(g->AllPoints[0]->Name(), "P1");
  ASSERT_TRUE(g->FX_Stars);
  EXPECT_EQ(g->FX_Stars.root->Tag(), "FX");

  SceneObject* copy = engine.Find("Copy");
  ASSERT_NE(copy, nullptr);
  Guard* cg = copy->GetComponent<Guard>();
  EXPECT_EQ(copy->GetComponents<Guard>().size(), 1u) << "the entry set fields of the copy's own Guard";
  EXPECT_EQ(cg->Stars, 5);
  // The entry gives only Stars, so Speed is still the 3.5 from the police template.
  EXPECT_FLOAT_EQ(cg->Speed, 3.5f) << "template values stay unless overridden";
  // The copy's root is now called "Copy", yet the path written as "Police/Baton" still leads to
  // its own child.
  EXPECT_EQ(cg->Target.Get(), copy->FindChild("Baton")) << "the template's inner reference points into the copy";
  // The entry gives no tag, so the template's tag stays.
  EXPECT_EQ(copy->Tag(), "Police");
  // These are "Guard A" and the copy; the template itself is not counted.
  EXPECT_EQ(engine.FindAllWithTag("Police").size(), 2u);
}

TEST_F(DataTest, BadFilesAreRefusedWithTheirLineAndNothingIsLeftBehind) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;  // "file:line: ..." prefix to find in the error
  };
  const Case cases[] = {
      {"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "bad.json:2: "},
      {"unknown component", "{\"objects\": [\n{\"name\": \"A\",\n \"components\": [{\"type\": \"Nope\"}]}]}",
       "bad.json:3: unknown component \"Nope\""},
      {"unknown field", "{\"objects\": [{\"name\": \"A\", \"components\": [\n{\"type\": \"Guard\",\n\"Sped\": 3}]}]}",
       "bad.json:3: Guard has no field \"Sped\""},
      {"wrong type", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Guard\",\n\n\"Speed\": \"fast\"}]}]}",
       "bad.json:3: Guard.Speed: expected a number, found a string"},
      {"fraction for an integer", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Guard\", \"Stars\": 1.5}]}]}",
       "bad.json:1: Guard.Stars: expected a whole number"},
      {"broken reference",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Guard\",\n \"Target\": \"A/Missing\"}]}]}",
       "bad.json:3: Guard.Target: reference \"A/Missing\": \"A\" has no child \"Missing\""},
      {"ambiguous reference",
       "{\"objects\": [{\"name\": \"B\"}, {\"name\": \"B\"},\n{\"name\": \"A\", \"components\": [{\"type\": \"Guard\", \"Target\": \"B\"}]}]}",
       "bad.json:2: Guard.Target: reference \"B\" is ambiguous"},
      {"missing template", "{\"objects\": [\n\n{\"name\": \"A\", \"template\": \"ghost\"}]}", "bad.json:3: no template \"ghost\""},
      {"template name leaving the folder", "{\"objects\": [{\"name\": \"A\",\n\"template\": \"../scenes/index\"}]}",
       "bad.json:2: template name \"../scenes/index\" is not a plain path"},
      {"unknown object key", "{\"objects\": [{\"name\": \"A\",\n \"postion\": [0, 0, 0]}]}",
       "bad.json:2: unknown object key \"postion\""},
      {"bad vector", "{\"objects\": [{\"name\": \"A\", \"position\": [0, 0]}]}", "bad.json:1: \"position\" must be an array of 3"},
      {"duplicate key", "{\"objects\": [{\"name\": \"A\",\n \"name\": \"B\"}]}", "bad.json:2: key \"name\" appears twice"},
      {"number at the end of a line", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Guard\", \"Title\":\n 7\n}]}]}",
       "bad.json:1: Guard.Title: expected a string"},
  };
  // A good object written before the fault must not survive the refusal.
  for (const Case& c : cases) {
    // Counted afresh for each row, so one row that leaves objects behind does not make the later
    // rows fail too.
    size_t before = engine.ObjectCount();
    DataNode file;
    std::string error;
    std::vector<SceneObject*> roots;
    // Building is tried only when the text parses; both stages report through the same error
    // string.
    bool ok = ParseData(c.text, "bad.json", file, error) && BuildObjects(engine, file, "bad.json", roots, error);
    EXPECT_FALSE(ok) << c.what;
    // The expected text is searched for, not matched whole, because some rows give only the file
    // and line.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << "\n  got: " << error;
    EXPECT_TRUE(roots.empty()) << c.what;
    EXPECT_EQ(engine.ObjectCount(), before) << c.what;
    // The total count could hide an object that replaced another; the list of live objects must be
    // empty as well.
    EXPECT_TRUE(engine.LiveObjects().empty()) << c.what;
  }
}

TEST_F(DataTest, RefusedSceneLeavesTheLiveSceneEmptyAndSaysWhy) {
  // "Fine" is valid and comes first, so it has to be taken back when "Bad" on the second line
  // fails.
  Write("scenes/World 1.json", "{\"objects\": [{\"name\": \"Fine\"},\n{\"name\": \"Bad\", \"components\": [{\"type\": \"Nope\"}]}]}");
  EXPECT_FALSE(engine.LoadSceneNow("World 1"));
  EXPECT_NE(engine.SceneError().find("World 1.json:2: unknown component \"Nope\""), std::string::npos)
      << engine.SceneError();
  EXPECT_EQ(engine.Find("Fine"), nullptr);
  // The path leads from the scenes folder to a file that SetUp did write, so a missing file is not
  // the reason for the refusal.
  EXPECT_FALSE(engine.LoadSceneNow("../templates/police"));
}

TEST_F(DataTest, TemplateThatIncludesItselfIsRefused) {
  // The child asks for the template that is still being loaded, which would nest without end if it
  // were followed.
  Write("templates/loop.json", R"({"objects": [{"name": "Loop", "children": [{"name": "Again", "template": "loop"}]}]})");
  std::string error;
  // Failure shows as a null result, with the reason in the error string.
  EXPECT_EQ(engine.FindTemplate("loop", error), nullptr);
  EXPECT_NE(error.find("includes itself"), std::string::npos) << error;
}

}  // namespace
}  // namespace shackle
