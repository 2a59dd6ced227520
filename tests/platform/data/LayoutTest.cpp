// Level layouts: a "layout" entry expands a grid and a placement list into its object's children, and a
// faulty layout refuses the whole scene with the layout file's own name and line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Core.h"
#include "platform/data/Data.h"

namespace shackle {
namespace {

// Each test writes a small asset tree to disk, loads World 1 through a real Engine, then inspects
// the built objects, the error text or the recorded sources. Sentry is the probe component: its
// plain fields show whether template and override values were merged, and its reference shows in
// which subtree a path was resolved. The fixture supplies the wall and guard templates that the
// tests share. Layout and scene files have to be written before LoadSceneNow, because the load
// reads them. Expected line numbers depend on the newlines inside the written texts, so
// reformatting a text changes what a test must expect.
class Sentry : public Component {
 public:
  int Stars = 0;
  float Speed = 1.0f;
  ObjectRef Target;
  static void Describe(ClassBuilder<Sentry>& c) {
    SHACKLE_FIELD(c, Stars);
    SHACKLE_FIELD(c, Speed);
    SHACKLE_FIELD(c, Target);
  }
};
SHACKLE_COMPONENT(Sentry)

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name give each test its own folder, so test processes running
    // side by side do not overwrite each other's files and TearDown removes this test's tree
    // alone.
    dir = std::filesystem::temp_directory_path() / ("shackle-layout-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An ofstream does not create missing folders, so the folders that Write targets have to exist
    // first.
    std::filesystem::create_directories(dir / "templates/props");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "layouts/World 1");
    Write("scenes/index.json", R"({"scenes": ["World 1"]})");
    // A wall stands on the ground by its own height, as the real one does.
    Write("templates/props/Wall.json", R"({"objects": [{"name": "Wall", "tag": "Bricks", "position": [0, 1, 0]}]})");
    // Speed differs from Sentry's default of 1, so a copy that lost the template's value would
    // show. Target is written as a path from the template's root, and it must still resolve in
    // copies that carry another name.
    Write("templates/guard.json", R"({"objects": [
      {"name": "Guard", "tag": "Police", "components": [{"type": "Sentry", "Speed": 3.5, "Target": "Guard/Baton"}],
       "children": [{"name": "Baton"}]}]})");
    std::string error;
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on the
    // assets being in use.
    ASSERT_TRUE(UseAssets(engine, dir.string(), error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the engine reads it. An existing file is replaced, which the table of faulty layouts
  // relies on.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  // The scene holds one level object at (100, 0, 0) switched to the named layout.
  void WriteScene(const std::string& layoutName) {
    Write("scenes/World 1.json", "{\"objects\": [{\"name\": \"Ground\"},\n{\"name\": \"Level\", \"position\": [100, 0, 0], "
                                 "\"layout\": \"" + layoutName + "\"}]}");
  }

  std::filesystem::path dir;
  Engine engine;
};

TEST_F(LayoutTest, GridAndPlacementsBecomeChildrenAtTheirCells) {
  Write("layouts/World 1/Level 1.json", R"({
    "cell": 2,
    "grid": ["W.T",
             "TW "],
    "legend": {"W": "props/Wall",
               "T": {"template": "guard", "name": "Sentry", "tag": "Boss", "rotation": [0, 90, 0],
                     "components": [{"type": "Sentry", "Stars": 7}]}},
    "objects": [
      {"name": "Ground", "tag": "Step", "position": [0, -0.5, 0]},
      {"name": "Watcher", "position": [3, 0, 5], "components": [{"type": "Sentry", "Target": "Ground"}]}
    ]})");
  WriteScene("World 1/Level 1");
  ASSERT_TRUE(engine.LoadSceneNow("World 1")) << engine.SceneError();
  SceneObject* level = engine.Find("Level");
  ASSERT_NE(level, nullptr);
  // Four filled cells and two placements make six; both the dot and the space leave a cell empty.
  EXPECT_EQ(level->Children().size(), 6u);

  // 3 columns by 2 rows of 2 units, centred: cell (0, 0) is at x -2, z +1.
  struct Cell {
    const char* name;
    Vector3 local;
    const char* tag;
  };
  // Column c lies at x = (c - 1) * 2 and row r at z = (0.5 - r) * 2, so r1 c1 is at x 0, z -1, and
  // later rows run toward negative z. The walls' y of 1 is the template's own position added to
  // the cell; the guard template sets none and stays at 0.
  const Cell cells[] = {
      {"Wall r0 c0", {-2, 1, 1}, "Bricks"},
      {"Sentry r0 c2", {2, 0, 1}, "Boss"},
      {"Sentry r1 c0", {-2, 0, -1}, "Boss"},
      {"Wall r1 c1", {0, 1, -1}, "Bricks"},
  };
  for (const Cell& c : cells) {
    SceneObject* o = level->FindChild(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_TRUE(Near(o->LocalPosition(), c.local)) << c.name;
    EXPECT_TRUE(Near(o->Position(), c.local + Vector3{100, 0, 0})) << c.name << " moves with its holder";
    EXPECT_EQ(o->Tag(), std::string(c.tag)) << c.name;
  }
  SceneObject* sentry = level->FindChild("Sentry r0 c2");
  ASSERT_NE(sentry, nullptr);
  Sentry* s = sentry->GetComponent<Sentry>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(sentry->GetComponents<Sentry>().size(), 1u) << "the legend overrides the template's own component";
  EXPECT_EQ(s->Stars, 7);
  EXPECT_FLOAT_EQ(s->Speed, 3.5f) << "fields the legend does not set keep the template's values";
  EXPECT_NEAR(sentry->EulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(s->Target.Get(), sentry->FindChild("Baton")) << "each copy's inner reference points into that copy";
  // This also fails when both references are unset, a state in which the check above could compare
  // null with null and pass.
  EXPECT_NE(level->FindChild("Sentry r1 c0")->GetComponent<Sentry>()->Target.Get(), s->Target.Get());

  SceneObject* watcher = level->FindChild("Watcher");
  ASSERT_NE(watcher, nullptr);
  EXPECT_TRUE(Near(watcher->LocalPosition(), {3, 0, 5}));
  EXPECT_EQ(watcher->GetComponent<Sentry>()->Target.Get(), level->FindChild("Ground"))
      << "a layout's reference starts among its own placements, not at the scene's top";
  EXPECT_EQ(level->FindChild("Ground")->Tag(), "Step");
}

TEST_F(LayoutTest, OriginPlacesCellZeroAndTemplatesMayHoldLayouts) {
  Write("layouts/Row.json", R"({"cell": 1.5, "origin": [10, 20], "grid": ["W.W"], "legend": {"W": "props/Wall"}})");
  // A template that carries a layout gets the cells in each of its copies.
  Write("templates/block.json", R"({"objects": [{"name": "Block", "layout": "Row"}]})");
  // B stands 50 units away from A, yet the local positions of its cells must equal A's.
  Write("scenes/World 1.json", R"({"objects": [{"name": "A", "template": "block"}, {"name": "B", "template": "block",
                                   "position": [0, 0, -50]}]})");
  ASSERT_TRUE(engine.LoadSceneNow("World 1")) << engine.SceneError();
  for (const char* holder : {"A", "B"}) {
    SceneObject* h = engine.Find(holder);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->Children().size(), 2u) << holder;
    // With an origin the grid is not centred: cell (0, 0) sits at x 10, z 20, and column 2 at 10 +
    // 2 * 1.5 = 13. The y of 1 again comes from the wall template.
    EXPECT_TRUE(Near(h->FindChild("Wall r0 c0")->LocalPosition(), {10, 1, 20})) << holder;
    EXPECT_TRUE(Near(h->FindChild("Wall r0 c2")->LocalPosition(), {13, 1, 20})) << holder;
  }
  // Two walls in each of two copies; a higher count would mean that the templates' own objects are
  // found by tag as well.
  EXPECT_EQ(engine.FindAllWithTag("Bricks").size(), 4u);
}

TEST_F(LayoutTest, FaultyLayoutsRefuseTheSceneWithTheirOwnFileAndLine) {
  struct Case {
    const char* what;
    const char* layoutName;  // what the scene's "layout" says
    const char* text;        // layouts/Bad.json
    // Matched as a substring, because the message carries the file's full path, which changes with
    // the temporary folder.
    const char* expected;
  };
  const Case cases[] = {
      {"unknown legend character", "Bad", "{\"cell\": 1, \"legend\": {\"W\": \"props/Wall\"},\n\"grid\": [\"W.\",\n\"WX\"]}",
       "Bad.json:3: unknown grid character 'X' at row 1, column 1"},
      {"ragged rows", "Bad", "{\"cell\": 1, \"legend\": {\"W\": \"props/Wall\"},\n\"grid\": [\"W.W\",\n\n\"W.\"]}",
       "Bad.json:4: grid row 1 has 2 cells, the first row has 3"},
      {"unknown template in the legend, even unused", "Bad",
       "{\"cell\": 1, \"grid\": [\"W\"],\n\"legend\": {\"W\": \"props/Wall\",\n \"Q\": \"props/Nope\"}}",
       "Bad.json:3: no template \"props/Nope\""},
      {"unknown template in a placement", "Bad", "{\"objects\": [\n{\"name\": \"P\",\n\"template\": \"prison/Prison\"}]}",
       "Bad.json:3: no template \"prison/Prison\""},
      {"unknown field in a legend override", "Bad",
       "{\"cell\": 1, \"grid\": [\"T\"], \"legend\": {\"T\": {\"template\": \"guard\", \"components\": [{\"type\": \"Sentry\",\n"
       "\"Star\": 1}]}}}",
       "Bad.json:2: Sentry has no field \"Star\""},
      {"reference to an object the layout does not place", "Bad",
       "{\"objects\": [{\"name\": \"P\", \"components\": [{\"type\": \"Sentry\",\n\n\"Target\": \"Ground\"}]}]}",
       "Bad.json:3: Sentry.Target: no object \"Ground\""},
      {"grid without a cell size", "Bad", "{\"legend\": {},\n\"grid\": [\"..\"]}", "Bad.json:2: a grid needs \"cell\""},
      {"legend key of two characters", "Bad", "{\"cell\": 1, \"grid\": [], \"legend\": {\n\"WW\": \"props/Wall\"}}",
       "Bad.json:2: legend key \"WW\" must be a single character"},
      {"unknown layout key", "Bad", "{\"cell\": 1,\n\"grd\": []}", "Bad.json:2: unknown layout key \"grd\""},
      {"malformed layout", "Bad", "{\"cell\": 1,\n\"grid\": [,]}", "Bad.json:2: "},
      {"layout that includes itself", "Bad", "{\"objects\": [\n{\"name\": \"Again\", \"layout\": \"Bad\"}]}",
       "Bad.json:2: layout \"Bad\" includes itself"},
      {"name leaving the layouts folder", "../scenes/index", "{}",
       "World 1.json:2: layout name \"../scenes/index\" is not a plain path under assets/layouts"},
      {"missing layout file", "World 1/Level 9", "{}", "World 1.json:2: no layout \"World 1/Level 9\""},
  };
  // One engine serves all the cases while Bad.json is rewritten under the same name, so each load
  // has to read the file again, and a refusal must leave the engine able to try the next.
  for (const Case& c : cases) {
    Write("layouts/Bad.json", c.text);
    WriteScene(c.layoutName);
    EXPECT_FALSE(engine.LoadSceneNow("World 1")) << c.what;
    EXPECT_NE(engine.SceneError().find(c.expected), std::string::npos) << c.what << "\n  got: " << engine.SceneError();
    // Ground is sound and listed before Level, so an empty scene shows that a refusal drops the
    // good objects too.
    EXPECT_TRUE(engine.LiveObjects().empty()) << c.what << ": nothing reaches the scene";
    EXPECT_EQ(engine.Find("Level"), nullptr) << c.what;
  }
}

// A tool that names lines (the level check) asks where each built object was written: a placement its
// own line, a grid cell its grid row, a part copied from a template its placement's line, the layout's
// holder its scene line. Without recording nothing is kept.
TEST_F(LayoutTest, ObjectSourcesNameTheFileAndLineOfEachBuiltObject) {
  Write("layouts/World 1/Level 1.json", "{\n"
                                         " \"cell\": 2,\n"
                                         " \"grid\": [\"W.\",\n"
                                         "          \".T\"],\n"
                                         " \"legend\": {\"W\": \"props/Wall\", \"T\": \"guard\"},\n"
                                         " \"objects\": [\n"
                                         "  {\"name\": \"Ground\", \"tag\": \"Step\"},\n"
                                         "  {\"name\": \"Post\", \"children\": [\n"
                                         "    {\"name\": \"Point\"}]}\n"
                                         " ]}\n");
  WriteScene("World 1/Level 1");
  // Recording has to be on before the load, because sources are noted while the objects are built.
  engine.Service<ObjectSources>().SetRecording(true);
  ASSERT_TRUE(engine.LoadSceneNow("World 1")) << engine.SceneError();
  const ObjectSources& sources = engine.Service<ObjectSources>();
  const std::string layout = (dir / "layouts/World 1/Level 1.json").string();
  const std::string scene = (dir / "scenes/World 1.json").string();
  struct Case {
    const char* path;
    std::string file;
    int line;
  };
  // A cell without a legend name is called after the last part of its template's path, hence
  // "guard r1 c1" although the root object in guard.json is named Guard.
  for (const Case& c : {Case{"Level", scene, 2}, Case{"Level/Ground", layout, 7}, Case{"Level/Post/Point", layout, 9},
                        Case{"Level/Wall r0 c0", layout, 3}, Case{"Level/guard r1 c1", layout, 4},
                        Case{"Level/guard r1 c1/Baton", layout, 4}}) {
    SceneObject* object = engine.Find(c.path);
    ASSERT_NE(object, nullptr) << c.path;
    const ObjectSources::Source* source = sources.Find(*object);
    ASSERT_NE(source, nullptr) << c.path;
    EXPECT_EQ(source->file, c.file) << c.path;
    EXPECT_EQ(source->line, c.line) << c.path;
  }

  // A second engine that does not ask keeps nothing.
  Engine quiet;
  std::string error;
  ASSERT_TRUE(UseAssets(quiet, dir.string(), error)) << error;
  ASSERT_TRUE(quiet.LoadSceneNow("World 1")) << quiet.SceneError();
  ASSERT_NE(quiet.Find("Level/Ground"), nullptr);
  // This check comes before the Service call below, which hands out the service even where none
  // was found, so a null here shows that loading alone did not create it.
  EXPECT_EQ(quiet.FindService<ObjectSources>(), nullptr);
  EXPECT_EQ(quiet.Service<ObjectSources>().Find(*quiet.Find("Level/Ground")), nullptr);
}

}  // namespace
}  // namespace shackle
