// What the game relies on from the store: absent keys, exact keys, full int32 range, overwrite and
// delete, sorted listing, the change listener, keeping values across runs, and the default paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/ProgressStore.h"

namespace shackle {
namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using Entries = std::vector<std::pair<std::string, int32_t>>;

// The same rules must hold for the file store the game uses and the in-memory one tests use.
class StoreSemantics : public ::testing::TestWithParam<bool> {
 protected:
  bool OnFile() const { return GetParam(); }
  std::string StorePath() const { return OnFile() ? folder_.File("progress.db") : ":memory:"; }

  std::unique_ptr<ProgressStore> OpenStore() {
    auto store = ProgressStore::Open(StorePath());
    EXPECT_NE(store, nullptr);
    return store;
  }
  // For a file store, closes and reopens it so the checks below read what the file kept; for an
  // in-memory store, keeps the same object (closing it would lose everything by design).
  void Reopen(std::unique_ptr<ProgressStore>& store) {
    if (!OnFile()) return;
    store.reset();
    store = OpenStore();
  }

  ScratchFolder folder_;
};

TEST_P(StoreSemantics, AbsentKeyReadsZeroOrTheGivenDefault) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Money"), 0);
  EXPECT_EQ(store->GetInt("Sound", 1), 1);
  EXPECT_FALSE(store->HasKey("Sound"));
  EXPECT_THAT(store->All(), IsEmpty());

  // A stored 0 is a value, not an absence: "Sound" switched off must not read as the default 1.
  store->SetInt("Sound", 0);
  Reopen(store);
  EXPECT_TRUE(store->HasKey("Sound"));
  EXPECT_EQ(store->GetInt("Sound", 1), 0);
  EXPECT_FALSE(store->HasKey("Money"));
}

TEST_P(StoreSemantics, ValuesCoverTheWholeInt32Range) {
  const std::vector<int32_t> values = {0, 1, -1, 255, 256, 65536, -65537, 2147483646,
                                       std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (size_t i = 0; i < values.size(); ++i) store->SetInt("v" + std::to_string(i), values[i]);
  Reopen(store);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(store->GetInt("v" + std::to_string(i), 12345), values[i]) << "value " << values[i];
  }
}

TEST_P(StoreSemantics, KeysAreExactBytes) {
  // Near-identical keys must stay apart; keys that look like SQL or hold odd bytes are just text.
  const std::vector<std::string> keys = {
      "Button Coins", "button coins", "ButtonCoins", "Button Coins ", " Button Coins", "Button  Coins",
      "BUTTON COINS", "", "金币", "'; DROP TABLE progress; --", "a\"b'c%_*", std::string("nul\0inside", 10),
      std::string("nul\0other", 9), "vozoridozi.gdpr.tailored_ads"};
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int32_t>(100 + i));
  Reopen(store);
  ASSERT_EQ(store->All().size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store->HasKey(keys[i])) << "key [" << keys[i] << "]";
    EXPECT_EQ(store->GetInt(keys[i]), static_cast<int32_t>(100 + i)) << "key [" << keys[i] << "]";
  }
  EXPECT_FALSE(store->HasKey("nul"));
  EXPECT_FALSE(store->HasKey("Button coins"));
}

TEST_P(StoreSemantics, OverwriteAndDelete) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Money", 5);
  store->SetInt("Money", 7);
  store->SetInt("Level", 3);
  store->DeleteKey("Level");
  store->DeleteKey("NeverWritten");  // deleting an absent key is harmless
  Reopen(store);
  EXPECT_THAT(store->All(), ElementsAre(Pair("Money", 7)));
  EXPECT_FALSE(store->HasKey("Level"));
  EXPECT_EQ(store->GetInt("Level", -4), -4);

  // A deleted key can be written again.
  store->SetInt("Level", 9);
  Reopen(store);
  EXPECT_THAT(store->All(), ElementsAre(Pair("Level", 9), Pair("Money", 7)));
}

TEST_P(StoreSemantics, AllIsSortedByKeyBytes) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const char* key : {"World", "a", "Money", "Button Coins", "B", "World 2", "Level"}) store->SetInt(key, 1);
  Reopen(store);
  // Byte order: space before letters, upper case before lower case.
  EXPECT_THAT(store->All(), ElementsAre(Pair("B", 1), Pair("Button Coins", 1), Pair("Level", 1), Pair("Money", 1),
                                        Pair("World", 1), Pair("World 2", 1), Pair("a", 1)));
}

TEST_P(StoreSemantics, RandomOperationsMatchAPlainMap) {
  // A long mix of writes, overwrites and deletes on a few keys, checked against a std::map; a file
  // store is reopened several times along the way.
  std::mt19937 random(20240611);
  std::map<std::string, int32_t> model;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (int step = 0; step < 1500; ++step) {
    const std::string key = "key " + std::to_string(random() % 24);
    if (random() % 4 == 0) {
      store->DeleteKey(key);
      model.erase(key);
    } else {
      const auto value = static_cast<int32_t>(random());
      store->SetInt(key, value);
      model[key] = value;
    }
    if (step % 500 == 499) {
      Reopen(store);
      ASSERT_NE(store, nullptr);
      ASSERT_EQ(store->All(), Entries(model.begin(), model.end())) << "after step " << step;
    }
  }
}

TEST_P(StoreSemantics, AddIntHoldsTheSumToTheInt32Range) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    std::optional<int32_t> saved;  // nullopt: the key is absent
    int32_t amount;
    int32_t expected;
  };
  const Case cases[] = {
      {"AbsentCountsFromZero", std::nullopt, 5, 5},
      {"Plain", 40, 2, 42},
      {"TopStaysAtTheTop", kTop, 1, kTop},
      {"NearTheTop", kTop - 1, 6, kTop},
      {"BottomStaysAtTheBottom", kBottom, -1, kBottom},
      {"TopMinusTopIsZero", kTop, -kTop, 0},
      {"BottomPlusTopIsMinusOne", kBottom, kTop, -1},
  };
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  for (const Case& c : cases) {
    store->DeleteKey("Money");
    if (c.saved) store->SetInt("Money", *c.saved);
    store->AddInt("Money", c.amount);
    EXPECT_EQ(store->GetInt("Money"), c.expected) << c.name;
  }
  Reopen(store);
  EXPECT_EQ(store->GetInt("Money"), -1) << "the last sum was written";
}

TEST_P(StoreSemantics, ListenerHearsEveryWriteAndDeleteAfterItHappened) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  struct Call {
    std::string key;
    std::optional<int32_t> value;
    int32_t readBack;  // what the store said inside the call
    bool present;
  };
  std::vector<Call> calls;
  ProgressStore* raw = store.get();
  store->SetListener([&](const std::string& key, std::optional<int32_t> value) {
    calls.push_back({key, value, raw->GetInt(key, -99), raw->HasKey(key)});
  });

  store->SetInt("Money", 10);
  store->SetInt("Money", 10);  // the same value again is still a write the game made
  store->DeleteKey("Money");
  store->DeleteKey("Absent");
  store->SetInt("Sound", 0);

  ASSERT_EQ(calls.size(), 5u);
  const std::vector<std::tuple<std::string, std::optional<int32_t>, int32_t, bool>> expected = {
      {"Money", 10, 10, true}, {"Money", 10, 10, true}, {"Money", std::nullopt, -99, false},
      {"Absent", std::nullopt, -99, false}, {"Sound", 0, 0, true}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].key, std::get<0>(expected[i])) << "call " << i;
    EXPECT_EQ(calls[i].value, std::get<1>(expected[i])) << "call " << i;
    EXPECT_EQ(calls[i].readBack, std::get<2>(expected[i])) << "call " << i;
    EXPECT_EQ(calls[i].present, std::get<3>(expected[i])) << "call " << i;
  }

  store->SetListener(nullptr);
  store->SetInt("Money", 1);
  EXPECT_EQ(calls.size(), 5u);
}

TEST_P(StoreSemantics, ListenerMayWriteAndReplaceItself) {
  // The trace's listener is simple, but a listener that writes a key or swaps itself out must not
  // break the store.
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  ProgressStore* raw = store.get();
  int echoes = 0;
  store->SetListener([&](const std::string& key, std::optional<int32_t> value) {
    raw->SetListener([&](const std::string&, std::optional<int32_t>) { ++echoes; });
    raw->SetInt("Echo " + key, value.value_or(-1) + 1);
  });
  store->SetInt("Money", 4);
  EXPECT_EQ(echoes, 1);
  Reopen(store);
  EXPECT_THAT(store->All(), ElementsAre(Pair("Echo Money", 5), Pair("Money", 4)));
}

INSTANTIATE_TEST_SUITE_P(Store, StoreSemantics, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

TEST(FileStore, OpenCreatesMissingFolders) {
  ScratchFolder folder;
  const std::string path = folder.File("a/b/c/progress.db");
  {
    auto store = ProgressStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Path(), path);
    store->SetInt("World", 2);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("World"), 2);
}

TEST(FileStore, InMemoryStoresAreSeparateAndLeaveNoFile) {
  ScratchFolder folder;
  auto first = ProgressStore::Open(":memory:");
  auto second = ProgressStore::Open(":memory:");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetInt("Money", 3);
  EXPECT_FALSE(second->HasKey("Money"));
  EXPECT_FALSE(std::filesystem::exists(":memory:"));
}

TEST(FileStore, SaveLeavesEverythingInTheMainFile) {
  // After Save, the main file alone (without its write-ahead log) must hold every write.
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < 200; ++i) store->SetInt("Key " + std::to_string(i), i * 3);
  store->DeleteKey("Key 7");
  EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u) << "writes should go to the log first";
  store->Save();
  EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);

  const std::string copy = folder.File("copy.db");
  std::filesystem::copy_file(path, copy);
  auto copied = ProgressStore::Open(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->All().size(), 199u);
  EXPECT_EQ(copied->GetInt("Key 199"), 597);
  EXPECT_FALSE(copied->HasKey("Key 7"));
}

TEST(FileStore, SecondOpenWhileInUseFailsAndTouchesNothing) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  auto first = ProgressStore::Open(path);
  ASSERT_NE(first, nullptr);
  first->SetInt("Money", 50);

  LogCapture log;
  auto second = ProgressStore::Open(path);
  const std::string err = log.Text();
  EXPECT_EQ(second, nullptr);
  EXPECT_THAT(err, ::testing::HasSubstr("in use"));
  EXPECT_THAT(err, ::testing::HasSubstr(path));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().string().find(".damaged-"), std::string::npos) << entry.path();
  }

  // The first store keeps working, and its writes are there once it is closed.
  first->SetInt("Money", 51);
  first.reset();
  auto again = ProgressStore::Open(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetInt("Money"), 51);
}

TEST(FileStore, PathThatLooksLikeAUriIsAPlainFile) {
  // "file:...?mode=memory" would make SQLite keep the store in memory and lose it.
  ScratchFolder folder;
  struct CurrentFolderGuard {
    std::filesystem::path previous = std::filesystem::current_path();
    ~CurrentFolderGuard() { std::filesystem::current_path(previous); }
  } guard;
  std::filesystem::current_path(folder.path());
  const std::string path = "file:progress.db?mode=memory";
  {
    auto store = ProgressStore::Open(path);
    ASSERT_NE(store, nullptr);
    store->SetInt("Money", 8);
  }
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Money"), 8);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / path));
}

TEST(FileStore, OpenRefusesAnEmptyPathAndAnUncreatableFolder) {
  ScratchFolder folder;
  testing_support::WriteWholeFile(folder.File("plainfile"), "x");
  for (const std::string& path : {std::string(), folder.File("plainfile/sub/progress.db")}) {
    LogCapture log;
    auto store = ProgressStore::Open(path);
    const std::string err = log.Text();
    EXPECT_EQ(store, nullptr) << path;
    EXPECT_THAT(err, ::testing::StartsWith("progress store: ")) << path;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(log.Messages().at(0).level, LogLevel::kError) << err;
  }
  EXPECT_EQ(ReadWholeFile(folder.File("plainfile")), "x");
}

TEST(StorePaths, DefaultStorePathIsProgressDbInTheFolder) {
  EXPECT_EQ(DefaultStorePath("/home/p/.local/share/shacklerun"), "/home/p/.local/share/shacklerun/progress.db");
  EXPECT_EQ(DefaultStorePath("/data/"), "/data/progress.db");
  EXPECT_EQ(DefaultStorePath("saves"), "saves/progress.db");
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StorePaths, DefaultDataFolderFollowsXdgDataHome) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/xdg/data", "/home/p", "/xdg/data/shacklerun"},
      {"/xdg/data/", "/home/p", "/xdg/data/shacklerun"},
      {nullptr, "/home/p", "/home/p/.local/share/shacklerun"},
      {"", "/home/p", "/home/p/.local/share/shacklerun"},
      {"relative/data", "/home/p", "/home/p/.local/share/shacklerun"},
  };
  for (const Case& c : cases) {
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DefaultDataFolder(), c.expected) << "XDG_DATA_HOME=" << (c.dataHome ? c.dataHome : "(unset)");
  }
}

}  // namespace
}  // namespace shackle

namespace shackle {
namespace {

// Caps the size of any file this process writes (as a full disk would), for one scope.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of killing the process
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() { Lift(); }
  void Lift() {
    if (lifted_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
    lifted_ = true;
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool lifted_ = false;
};

TEST(FileStore, WritesThatFailAreKeptAndWrittenOnceWritingWorksAgain) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  store->SetInt("Money", 1);
  store->SetInt("Level", 2);
  store->Save();  // the log is empty now, so the next write has to grow it
  ASSERT_EQ(std::filesystem::file_size(path + "-wal"), 0u);

  LogCapture log;
  std::string err;
  {
    // Smaller than one log page.
    FileSizeCap cap(2048);
    store->SetInt("Money", 5);
    store->SetInt("Money", 6);
    store->DeleteKey("Level");
    store->SetInt("World", 3);
    err = log.Text();
    // The game goes on with what it wrote.
    EXPECT_EQ(store->GetInt("Money"), 6);
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetInt("World"), 3);
  }
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, ::testing::HasSubstr("could not write \"Money\""));
  EXPECT_EQ(log.Messages().at(0).level, LogLevel::kError);

  store->SetInt("Sound", 1);  // writing works again: the earlier changes go with it
  store.reset();
  store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_THAT(store->All(), ElementsAre(Pair("Money", 6), Pair("Sound", 1), Pair("World", 3)));
}

TEST(FileStore, OnlyWritesThatReachTheFileAreToldAndTheUnsavedAreCounted) {
  ScratchFolder folder;
  std::vector<std::pair<std::string, std::optional<int32_t>>> told;
  auto store = ProgressStore::Open(folder.File("progress.db"));
  ASSERT_NE(store, nullptr);
  store->SetInt("Level", 2);
  store->Save();  // an empty log: the next write has to grow it
  store->SetListener([&](const std::string& key, std::optional<int32_t> value) { told.emplace_back(key, value); });

  LogCapture quiet;
  {
    FileSizeCap cap(2048);
    store->SetInt("Money", 5);
    store->SetInt("Money", 6);
    store->DeleteKey("Level");
    store->Save();  // still full: nothing more to tell
    EXPECT_TRUE(told.empty()) << told.front().first;
    EXPECT_EQ(store->UnsavedCount(), 2u);
  }
  // Space is back: the next save writes the kept changes and tells each once, as it now stands.
  store->Save();
  EXPECT_EQ(store->UnsavedCount(), 0u);
  using Told = std::pair<std::string, std::optional<int32_t>>;
  EXPECT_THAT(told, ::testing::UnorderedElementsAre(Told{"Money", 6}, Told{"Level", std::nullopt}));

  // What is still unwritten when the store closes is lost.
  {
    FileSizeCap cap(0);
    store->SetInt("World", 4);
  }
  EXPECT_EQ(store->UnsavedCount(), 1u);
  const std::string path = store->Path();
  store.reset();
  store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_THAT(store->All(), ElementsAre(Pair("Money", 6)));
}

}  // namespace
}  // namespace shackle
