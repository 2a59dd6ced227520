// shacklerun --check-levels as a designer uses it: on the shipped assets every layout can be won; on a
// copied asset tree with one broken layout it exits 1 and names the file and line of the object at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "CaseNames.h"
#include "GameProcess.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The 1-based line of the first line of `file` holding `marker`; 0 when none does.
int LineOf(const fs::path& file, const std::string& marker) {
  std::ifstream in(file);
  int number = 0;
  for (std::string line; std::getline(in, line);)
    if (++number, line.find(marker) != std::string::npos) return number;
  return 0;
}

TEST(LevelCheck, EveryShippedLayoutCanBeWon) {
  Result r = RunGame("--check-levels --assets " + std::string(SHACKLE_SOURCE_DIR) + "/assets");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  const std::regex layoutLine(
      R"(World (\d)/Level (\d)  prisons (\d+) \(prisoners (\d+), reachable (\d+)\)  officers (\d+) \+ (\d+) at boss points  patrol (\d+)/(\d+) on mesh  car road clear  ok)");
  int layouts = 0;
  for (const std::string& line : SplitLines(r.out)) {
    std::smatch m;
    if (!std::regex_match(line, m, layoutLine)) continue;
    // Listed in order, world by world, and each with something to win and someone to win it from.
    EXPECT_EQ(std::stoi(m[1]), layouts / 6 + 1) << line;
    EXPECT_EQ(std::stoi(m[2]), layouts % 6 + 1) << line;
    EXPECT_GE(std::stoi(m[3]), 1) << line;
    EXPECT_GE(std::stoi(m[4]), 1) << line;
    EXPECT_EQ(m[5], m[4]) << line;
    EXPECT_GE(std::stoi(m[6]) + std::stoi(m[7]), 1) << line;
    EXPECT_EQ(m[8], m[9]) << line;
    EXPECT_GE(std::stoi(m[9]), 2) << line;
    ++layouts;
  }
  EXPECT_EQ(layouts, 48) << r.out;
  EXPECT_NE(r.out.find("48 layouts checked: 48 can be won, 0 cannot"), std::string::npos) << r.out;
}

TEST(LevelCheck, AssetsThatCannotBeReadExitWithTwo) {
  shackle::testing::TestFolder dir("shacklerun-check");
  Result missing = RunGame("--check-levels --assets " + (dir.Path() / "none").string());
  EXPECT_EQ(missing.code, 2) << missing.out;
  EXPECT_EQ(Lines(missing.err), 1) << missing.err;
  // A layout that does not parse is the start-up's refusal, with its file and line.
  fs::copy(fs::path(SHACKLE_SOURCE_DIR) / "assets", dir.Path() / "assets", fs::copy_options::recursive);
  dir.Write("assets/layouts/World 1/Level 4.json", "{\n \"objects\": [\n  {\"name\": }\n ]\n}\n");
  Result broken = RunGame("--check-levels --assets " + (dir.Path() / "assets").string());
  EXPECT_EQ(broken.code, 2) << broken.out;
  EXPECT_NE(broken.err.find("layouts/World 1/Level 4.json:3:"), std::string::npos) << broken.err;
}

// One broken first layout of world 1: the objects it places, then what the case adds.
struct BrokenLayout {
  const char* name;
  const char* extraObjects;  // lines added to "objects"; "<- at fault" marks the line to be named
  const char* roadRow;       // grid row 7 (z = 8, across the car's road), cells 2 units from x = -14
  const char* sceneMarker;   // when set, the fault is the scene's line holding this text instead
  const char* says;          // part of the fault's message
};
void PrintTo(const BrokenLayout& c, std::ostream* os) { *os << c.name; }

std::string LayoutText(const BrokenLayout& c) {
  std::string text = "// A level made to fail one check.\n{\n \"cell\": 2,\n \"origin\": [-14, 22],\n \"grid\": [\n";
  for (int row = 0; row < 8; ++row)
    text += std::string("  \"") + (row == 7 ? c.roadRow : "...............") + "\"" + (row < 7 ? "," : "") +
            (row == 7 && std::string(c.roadRow).find('t') != std::string::npos ? " // <- at fault" : "") + "\n";
  text += " ],\n \"legend\": {\"t\": \"props/Table\"},\n \"objects\": [\n";
  text += "  {\"name\": \"Ground\", \"template\": \"level/Ground\", \"position\": [0, 0, 6], \"scale\": [32, 1, 36]},\n";
  text += "  {\"name\": \"Border South\", \"template\": \"level/Border\", \"position\": [0, 0, -11.8], \"scale\": [32, 1, 0.4]},\n";
  text += "  {\"name\": \"Police 1\", \"template\": \"police/Police\", \"position\": [-6, 0, 17], \"rotation\": [0, 90, 0]},\n";
  text += std::string(c.extraObjects);
  text += "  {\"name\": \"Prison 2\", \"template\": \"prison/Prison\", \"position\": [8, 0, 0]}\n ]\n}\n";
  return text;
}

class BrokenLayouts : public ::testing::TestWithParam<BrokenLayout> {};

TEST_P(BrokenLayouts, NamesTheFileAndLineAtFault) {
  const BrokenLayout& c = GetParam();
  shackle::testing::TestFolder dir("shacklerun-check");
  const fs::path assets = dir.Path() / "assets";
  fs::copy(fs::path(SHACKLE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path layout = assets / "layouts/World 1/Level 1.json";
  dir.Write("assets/layouts/World 1/Level 1.json", LayoutText(c));
  const fs::path faultFile = c.sceneMarker ? assets / "scenes/World 1.json" : layout;
  const int faultLine = LineOf(faultFile, c.sceneMarker ? c.sceneMarker : "<- at fault");
  ASSERT_GT(faultLine, 0);

  Result r = RunGame("--check-levels --assets " + assets.string());
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const std::string where = faultFile.string() + ":" + std::to_string(faultLine) + ": ";
  bool named = false;
  for (const std::string& line : SplitLines(r.out))
    if (line.rfind(where, 0) == 0) {
      named = true;
      EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
  EXPECT_TRUE(named) << "no line starts with " << where << "\n" << r.out;
  // The broken layout's line says so; the layouts after it are still checked and pass.
  const std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0].rfind("World 1/Level 1  ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("CANNOT BE WON"), std::string::npos) << lines[0];
  bool secondOk = false;
  for (const std::string& line : lines)
    if (line.rfind("World 1/Level 2  ", 0) == 0) secondOk = line.size() > 4 && line.substr(line.size() - 4) == "  ok";
  EXPECT_TRUE(secondOk) << r.out;
  EXPECT_NE(r.out.find("48 layouts checked: "), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayouts,
    ::testing::Values(
        // Four borders round the prison, three units off its walls: nothing is broken, nobody gets in.
        BrokenLayout{"FencedPrison",
                     "  {\"name\": \"Prison 1\", \"template\": \"prison/Prison\", \"position\": [0, 0, 17]}, // <- at fault\n"
                     "  {\"name\": \"Fence N\", \"template\": \"level/Border\", \"position\": [0, 0, 21.5], \"scale\": [9.4, 1, 0.4]},\n"
                     "  {\"name\": \"Fence S\", \"template\": \"level/Border\", \"position\": [0, 0, 12.5], \"scale\": [9.4, 1, 0.4]},\n"
                     "  {\"name\": \"Fence E\", \"template\": \"level/Border\", \"position\": [4.5, 0, 17], \"scale\": [0.4, 1, 9.4]},\n"
                     "  {\"name\": \"Fence W\", \"template\": \"level/Border\", \"position\": [-4.5, 0, 17], \"scale\": [0.4, 1, 9.4]},\n",
                     "...............", nullptr, "cannot be reached from the prisoner's start"},
        // A tower placed on the car's road.
        BrokenLayout{"TowerOnTheRoad",
                     "  {\"name\": \"Tower 1\", \"template\": \"props/Tower\", \"position\": [-4, 0, 8]}, // <- at fault\n",
                     "...............", nullptr, "stands on the car's road"},
        // A table from the grid, on the road: its grid row is named.
        BrokenLayout{"GridTableOnTheRoad", "", "....t..........", nullptr, "stands on the car's road"},
        // A wall standing on the scene's patrol point at (12, 0, -8).
        BrokenLayout{"WallOnAPatrolPoint",
                     "  {\"name\": \"Wall 1\", \"template\": \"props/Wall\", \"position\": [12, 1, -8]},\n",
                     "...............", "\"name\": \"Point1\"", "off the navigation mesh"},
        // A row of borders across the whole level between the prisons and the car: the prisoner breaks
        // in, but the freed walk nowhere.
        BrokenLayout{"CarCutOff",
                     "  {\"name\": \"Prison 1\", \"template\": \"prison/Prison\", \"position\": [-8, 0, -2]}, // <- at fault\n"
                     "  {\"name\": \"Cut\", \"template\": \"level/Border\", \"position\": [0, 0, 4], \"scale\": [40, 1, 0.4]},\n",
                     "...............", nullptr, "cannot reach the car"},
        // A prison whose prisoners were taken out: nothing to free.
        BrokenLayout{"EmptyPrison",
                     "  {\"name\": \"Prison 1\", \"template\": \"prison/Prison\", \"position\": [0, 0, 17], "
                     "\"components\": [{\"type\": \"Prison\", \"Prisonnier\": []}]}, // <- at fault\n",
                     "...............", nullptr, "holds no prisoner"}),
    ::shackle::testing::PrintedName{});

// Worlds whose layouts carry their own patrol route and boss points (world 2 onwards): the layout's
// shipped points are hidden from the lookups (renamed, untagged) and others put in their place; those
// are the ones checked, and one of them inside a wall is named by the layout's line.
TEST(LevelCheck, PointsALayoutCarriesAreTheOnesChecked) {
  shackle::testing::TestFolder dir("shacklerun-check");
  const fs::path assets = dir.Path() / "assets";
  fs::copy(fs::path(SHACKLE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  const fs::path file = assets / "layouts/World 2/Level 1.json";
  std::string layout = ReadFile(file);
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"name\": \"All Point Patrol\"", "\"name\": \"Old Patrol\""},
                          {"\"tag\": \"AllPointBosses\"", "\"tag\": \"Untagged\""}}) {
    const size_t at = layout.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    layout.replace(at, from.size(), to);
  }
  const std::string objects = "\"objects\": [\n";
  const size_t at = layout.find(objects);
  ASSERT_NE(at, std::string::npos);
  layout.insert(at + objects.size(),
                "  {\"name\": \"All Point Patrol\", \"children\": [\n"
                "    {\"name\": \"Yard 0\", \"position\": [-10, 0, -6]},\n"
                "    {\"name\": \"Yard 1\", \"position\": [10, 0, -6]},\n"
                "    {\"name\": \"Yard 2\", \"position\": [10, 0, 2]}]}, // <- at fault\n"
                "  {\"name\": \"AllPointBosses\", \"tag\": \"AllPointBosses\", \"children\": [\n"
                "    {\"name\": \"Boss 0\", \"position\": [-8, 0, 14]}]},\n"
                "  {\"name\": \"Wall Y\", \"template\": \"props/Wall\", \"position\": [10, 1, 2]},\n");
  dir.Write("assets/layouts/World 2/Level 1.json", layout);
  const int line = LineOf(file, "<- at fault");
  ASSERT_GT(line, 0);

  Result r = RunGame("--check-levels --assets " + assets.string());
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const std::string where = file.string() + ":" + std::to_string(line) + ": Yard 2 at (10, 0, 2) is off the navigation mesh";
  EXPECT_NE(r.out.find(where), std::string::npos) << where << "\n" << r.out;
  // Four points in place of the shipped ones (three patrol, one boss), three of them on the mesh.
  std::string firstLine;
  for (const std::string& l : SplitLines(r.out))
    if (l.rfind("World 2/Level 1  ", 0) == 0) firstLine = l;
  EXPECT_NE(firstLine.find("patrol 3/4 on mesh  car road clear  CANNOT BE WON"), std::string::npos) << r.out;
  // Only that layout fails, and no fault names a shipped point of it.
  EXPECT_NE(r.out.find("48 layouts checked: 47 can be won, 1 cannot"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Point0"), std::string::npos) << r.out;
}

// A car with fewer seats than a level has runners (its prisoners and the player's prisoner) leaves
// one of them waiting, and the level is never won: the check says so for every such layout.
TEST(LevelCheck, ALevelWithMoreRunnersThanSeatsCannotBeWon) {
  shackle::testing::TestFolder dir("shacklerun-check");
  const fs::path assets = dir.Path() / "assets";
  fs::copy(fs::path(SHACKLE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  std::string car = ReadFile(assets / "templates/level/Car.json");
  const size_t from = car.find("\"01/Seats/Seat 4\"");
  const size_t to = car.find(']', from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  car.erase(from, to - from);
  const size_t comma = car.rfind(',', from);
  car.erase(comma, 1);  // "Seat 3" ends the list: three seats
  dir.Write("assets/templates/level/Car.json", car);

  Result r = RunGame("--check-levels --assets " + assets.string());
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  bool firstOk = false, secondSaid = false;
  for (const std::string& line : SplitLines(r.out)) {
    // World 1's first level frees two prisoners: three runners, three seats.
    if (line.rfind("World 1/Level 1  ", 0) == 0) firstOk = line.substr(line.size() - 4) == "  ok";
    if (line.find("World 1/Level 2.json:") != std::string::npos)
      secondSaid = line.find("4 prisoners and the prisoner need 5 seats; the car has 3") != std::string::npos;
  }
  EXPECT_TRUE(firstOk) << r.out;
  EXPECT_TRUE(secondSaid) << r.out;
  EXPECT_NE(r.out.find("48 layouts checked: 1 can be won, 47 cannot"), std::string::npos) << r.out;
}

}  // namespace
