// A store file that is not a sound progress store is moved aside, byte for byte, with one line on
// standard error, and a fresh store starts in its place; a sound one that cannot be read is left alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/ProgressStore.h"

namespace shackle {
namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::WriteWholeFile;
using ::testing::HasSubstr;

// Runs SQL on a file with a plain SQLite connection, to build files the store did not write.
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT only leaves this helper, so callers have to look at HasFailure before they go
  // on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
  // SQLite allocates the message, so SQLite must free it; on success the pointer is still null and
  // the call does nothing.
  sqlite3_free(error);
  // Closing the last connection folds a write-ahead log back into the main file and removes it,
  // which keeps the fixture a lone file.
  sqlite3_close(db);
}

// A healthy store with enough keys to span many pages, closed again.
void WriteRealStore(const std::string& path, int keys) {
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  // The value equals the number in the key, so a reader can check any entry. The store closes when
  // the pointer goes out of scope, before a caller touches the file's bytes.
  for (int i = 0; i < keys; ++i) store->SetInt("AllItemClothes" + std::to_string(i), i);
}

// Main-file names the store gave to files it moved aside.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& folder) {
  // The name ends in eight digits, a dash, six digits and perhaps a counter. The whole name has to
  // match, so companions ending in -wal or -shm are not counted as further damaged files.
  static const std::regex kAside(R"(progress\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (std::regex_match(entry.path().filename().string(), kAside)) found.push_back(entry.path());
  }
  // Directory iteration has no set order.
  std::sort(found.begin(), found.end());
  return found;
}

// Seconds between the stamp in an aside name and now (local time, as the name is written).
double StampAgeSeconds(const std::filesystem::path& aside) {
  const std::string name = aside.filename().string();
  // Skips the 9 characters of the marker and takes 8 + 1 + 6 = 15, which cuts off a counter if
  // there is one.
  const std::string stamp = name.substr(name.find(".damaged-") + 9, 15);
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0.
  parts.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
  parts.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
  parts.tm_mday = std::stoi(stamp.substr(6, 2));
  // The time starts at offset 9, since offset 8 holds the dash.
  parts.tm_hour = std::stoi(stamp.substr(9, 2));
  parts.tm_min = std::stoi(stamp.substr(11, 2));
  parts.tm_sec = std::stoi(stamp.substr(13, 2));
  // Lets mktime work out whether daylight saving applies. A fixed 0 would put the age an hour out
  // in summer, far beyond the 120 seconds the test allows.
  parts.tm_isdst = -1;
  return std::difftime(std::time(nullptr), std::mktime(&parts));
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores. The function has to leave its file at the given path.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> make;
};

// Gives repeatable bytes that are no database: seed 7 starts 7, 138, 13, as 2 * 131 + 7 = 269
// wraps to 13. Because 131 is odd, all 256 values occur before the run repeats, and two different
// seeds differ at every position.
std::string Pattern(size_t size, unsigned char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) & 0xff);
  return bytes;
}

// The list is built on the first call, so it does not depend on the order in which static objects
// are initialised.
const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"TextFile", [](const std::string& path) {
         std::string text;
         for (int i = 0; i < 300; ++i) text += "Money=120\nWorld=3\n";
         WriteWholeFile(path, text);
       }},
      {"Zeros", [](const std::string& path) { WriteWholeFile(path, std::string(8192, '\0')); }},
      {"HeaderThenGarbage",
       [](const std::string& path) { WriteWholeFile(path, std::string("SQLite format 3\0", 16) + Pattern(12000, 7)); }},
      {"ForeignDatabase",
       [](const std::string& path) {
         // This is a perfectly valid SQLite file, so passing SQLite's own checks is not enough to
         // count as a progress store.
         RawExec(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 3);");
       }},
      {"LookalikeTableOfAnotherProgram",
       [](const std::string& path) {
         // The table has the expected name and believable columns, yet the file must still be
         // turned away.
         RawExec(path, "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
                       "INSERT INTO progress VALUES ('Money', 1);");
       }},
      {"ExtraColumn",
       [](const std::string& path) {
         WriteRealStore(path, 3);
         RawExec(path, "ALTER TABLE progress ADD COLUMN note TEXT;");
       }},
      {"ValueBeyondInt32",
       [](const std::string& path) {
         WriteRealStore(path, 3);
         RawExec(path, "PRAGMA ignore_check_constraints = 1; INSERT INTO progress VALUES ('Money', 1099511627776);");
       }},
      {"TextValue",
       [](const std::string& path) {
         WriteRealStore(path, 3);
         // The word has no numeric form, so even a column that prefers integers keeps it as text.
         RawExec(path, "PRAGMA ignore_check_constraints = 1; INSERT INTO progress VALUES ('Money', 'lots');");
       }},
      {"TornPages",
       [](const std::string& path) {
         WriteRealStore(path, 3000);
         std::string bytes = ReadWholeFile(path);
         // The overwritten range ends at byte 16384, so the file must be longer than that for the
         // damage to stay inside it.
         ASSERT_GT(bytes.size(), 4u * 4096);
         const std::string garbage = Pattern(2 * 4096, 99);
         // Replaces bytes 8192 to 16383 with the same number of bytes. The length and the file
         // header stay intact, so only the contents further in give the damage away.
         bytes.replace(2 * 4096, garbage.size(), garbage);
         WriteWholeFile(path, bytes);
       }},
      {"Truncated",
       [](const std::string& path) {
         WriteRealStore(path, 3000);
         ASSERT_GT(std::filesystem::file_size(path), 4u * 4096);
         // Keeps the first 8192 bytes, whose header still describes the longer database.
         std::filesystem::resize_file(path, 2 * 4096);
       }},
  };
  return cases;
}

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStore, IsMovedAsideAndAFreshStoreStarts) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  GetParam().make(path);
  // An ASSERT that fails inside the case's function returns from that function alone, so a broken
  // fixture is stopped here.
  ASSERT_FALSE(HasFailure());
  ASSERT_FALSE(std::filesystem::exists(path + "-wal")) << "fixture should be a lone file";
  const std::string original = ReadWholeFile(path);

  std::string err;
  std::unique_ptr<ProgressStore> store;
  {
    // The capture lives only in this block, so it has ended before the standard error captures
    // further down; the text is copied out first.
    LogCapture log;
    store = ProgressStore::Open(path);
    err = log.Text();
    // The game goes on with a fresh store: a warning, not an error.
    EXPECT_EQ(log.Messages().at(0).level, LogLevel::kWarning) << err;
  }
  ASSERT_NE(store, nullptr) << err;
  EXPECT_TRUE(store->All().empty());

  const auto aside = AsideFiles(folder.path());
  ASSERT_EQ(aside.size(), 1u) << err;
  EXPECT_EQ(ReadWholeFile(aside[0].string()), original) << "the damaged file must be kept as it was";
  EXPECT_NEAR(StampAgeSeconds(aside[0]), 0.0, 120.0) << aside[0];
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_THAT(err, HasSubstr(path + " is damaged"));
  EXPECT_THAT(err, HasSubstr(aside[0].string()));

  // The fresh store keeps what it is given.
  store->SetInt("Money", 9);
  // The store must be closed before it is opened again, because a second open of a file in use is
  // refused.
  store.reset();
  ::testing::internal::CaptureStderr();
  store = ProgressStore::Open(path);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->All(), (std::vector<std::pair<std::string, int32_t>>{{"Money", 9}}));
  // Still one file: the fresh store was itself accepted as sound on reopening.
  EXPECT_EQ(AsideFiles(folder.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Store, DamagedStore, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(DamagedStoreFiles, LogFilesMoveWithTheMainFile) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  WriteWholeFile(path, Pattern(5000, 1));
  WriteWholeFile(path + "-wal", Pattern(3000, 2));
  // Each file has its own seed and length, so a mix-up between the three shows in the comparisons
  // below.
  WriteWholeFile(path + "-shm", Pattern(1000, 3));

  LogCapture quiet;
  auto store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  const auto aside = AsideFiles(folder.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadWholeFile(aside[0].string()), Pattern(5000, 1));
  EXPECT_EQ(ReadWholeFile(aside[0].string() + "-wal"), Pattern(3000, 2));
  EXPECT_EQ(ReadWholeFile(aside[0].string() + "-shm"), Pattern(1000, 3));
  // The fresh store is still open here, so it must neither take over the old file nor make one of
  // its own.
  EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
  EXPECT_TRUE(store->All().empty());
}

TEST(DamagedStoreFiles, TwoDamagedFilesInARowBothSurvive) {
  // Two moves within the same second must not overwrite the first one moved aside.
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  // Each turn closes its store at the end, so the second turn overwrites the fresh store left by
  // the first with new damage.
  for (unsigned char seed : {11, 22}) {
    WriteWholeFile(path, Pattern(4096, seed));
    LogCapture quiet;
    auto store = ProgressStore::Open(path);
    ASSERT_NE(store, nullptr);
  }
  std::vector<std::string> contents;
  for (const auto& aside : AsideFiles(folder.path())) contents.push_back(ReadWholeFile(aside.string()));
  ASSERT_EQ(contents.size(), 2u);
  // Which file got which name does not matter, only that both contents are still there.
  EXPECT_THAT(contents, ::testing::UnorderedElementsAre(Pattern(4096, 11), Pattern(4096, 22)));
}

TEST(DamagedStoreFiles, EmptyFileIsANewStoreNotDamage) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  // SQLite takes a file of zero bytes for a new database, so there is nothing to preserve.
  WriteWholeFile(path, "");
  ::testing::internal::CaptureStderr();
  auto store = ProgressStore::Open(path);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(AsideFiles(folder.path()).empty());
  store->SetInt("Sound", 1);
  store.reset();
  store = ProgressStore::Open(path);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("Sound"), 1);
}

// A store the game cannot read or write for a reason outside the file's contents. The tests run as
// root, where file modes stop nothing, so each case puts something in the way that stops root too.
struct BlockedCase {
  const char* name;
  std::function<void(const std::string& path)> block;
  const char* reason;  // part of the error line
};

// Every case here puts its obstacle at the path plus "-wal", and the test clears just that name
// afterwards. A case that blocks something else would need its own clean-up.
const std::vector<BlockedCase>& BlockedCases() {
  static const std::vector<BlockedCase> cases = {
      {"DirectoryInPlaceOfItsLog",
       [](const std::string& path) { std::filesystem::create_directory(path + "-wal"); }, "Is a directory"},
      // SQLite never follows a link in place of its log.
      {"LinkInPlaceOfItsLog",
       [](const std::string& path) { std::filesystem::create_symlink(path + ".elsewhere", path + "-wal"); },
       "Too many levels of symbolic links"},
  };
  return cases;
}

TEST(BlockedStore, IsRefusedWithItsReasonAndLeftWhereItIs) {
  for (const BlockedCase& blocked : BlockedCases()) {
    SCOPED_TRACE(blocked.name);
    ScratchFolder folder;
    const std::string path = folder.File("progress.db");
    // The helper closes the store, so all 40 entries are in the main file before the obstacle
    // takes the log's place.
    WriteRealStore(path, 40);
    ASSERT_FALSE(HasFailure());
    const std::string original = ReadWholeFile(path);
    blocked.block(path);

    LogCapture log;
    auto store = ProgressStore::Open(path);
    const std::string err = log.Text();
    EXPECT_EQ(store, nullptr) << "the player would start over on a fresh store";
    EXPECT_TRUE(AsideFiles(folder.path()).empty()) << err;
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Guards the index on the next line, which would be out of range if nothing had been logged.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0].level, LogLevel::kError) << err;
    EXPECT_THAT(err, HasSubstr(path));
    EXPECT_THAT(err, HasSubstr(blocked.reason));
    // That word belongs to the message for files moved aside, so it must not appear for a store
    // that is merely blocked.
    EXPECT_THAT(err, ::testing::Not(HasSubstr("damaged")));

    // Once the obstacle is gone, the progress is all there.
    std::filesystem::remove_all(path + "-wal");
    store = ProgressStore::Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->All().size(), 40u);
    // Keys run from 0 to 39, so this reads the last one written.
    EXPECT_EQ(store->GetInt("AllItemClothes39"), 39);
  }
}

TEST(BlockedStoreFiles, ADirectoryInPlaceOfTheStoreIsRefusedNotReplaced) {
  ScratchFolder folder;
  const std::string path = folder.File("progress.db");
  std::filesystem::create_directory(path);
  LogCapture log;
  EXPECT_EQ(ProgressStore::Open(path), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // A directory at the store's path must not be renamed as if it were a damaged file.
  EXPECT_TRUE(AsideFiles(folder.path()).empty()) << log.Text();
}

}  // namespace
}  // namespace shackle
