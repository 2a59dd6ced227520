// The store as the scene reaches it: one per engine, folded into its file while a scene loads.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Core.h"
#include "platform/store/SavedProgress.h"

namespace shackle {
namespace {

TEST(SavedProgressTest, SceneLoadFoldsTheLogIntoTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("shackle-saved-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string path = (dir / "progress.db").string();
  {
    Engine engine;
    engine.SetSceneBuilder([](Engine&, const std::string&, std::string&) { return true; });
    engine.Service<SavedProgress>().Use(ProgressStore::Open(path));
    for (int i = 0; i < 200; ++i) Saved(engine).SetInt("Money", i);
    EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u) << "writes go to the log first";
    engine.LoadSceneNow("World 1");
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u) << "the load checkpointed";
    EXPECT_EQ(Saved(engine).GetInt("Money"), 199);
  }
  // The main file alone holds every write now.
  std::filesystem::remove(path + "-wal");
  auto reopened = ProgressStore::Open(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->GetInt("Money"), 199);
  std::filesystem::remove_all(dir);
}

TEST(SavedProgressTest, WithoutAFileTheEngineGetsAStoreInMemory) {
  Engine engine;
  EXPECT_EQ(Saved(engine).GetInt("Sound", 1), 1);
  Saved(engine).SetInt("Sound", 0);
  EXPECT_EQ(Saved(engine).GetInt("Sound", 1), 0);
}

}  // namespace
}  // namespace shackle
