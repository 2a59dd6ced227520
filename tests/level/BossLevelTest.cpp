// The boss levels as the shipped world scenes make them: every world's sixth level holds a boss, the
// helicopter comes only to a helicopter level, the boss point holds that level's officer (ordinary
// officers stand in for a boss kind without its own template), and the announcement's icon flies to its slot.
#include <gtest/gtest.h>

#include <ostream>

#include "CaseNames.h"
#include "HubFixture.h"
#include "enemies/Police.h"

namespace shackle::hubtest {
namespace {

struct WorldCase {
  int world;
  int type;  // the scene table's kind for the world's sixth level
};
void PrintTo(const WorldCase& c, std::ostream* os) { *os << "world " << c.world; }

class SixthLevel : public HubTest, public ::testing::WithParamInterface<WorldCase> {};

TEST_P(SixthLevel, HoldsItsBossAtTheBossPoint) {
  const WorldCase& c = GetParam();
  const int index = 6 * c.world - 1;
  LogCapture log;
  Boot({{"World", c.world}, {"Level", 5}, {"LengthDataPolice", index}, {"ProgressLevel", index + 1}});
  MainGame& hub = *Hub();
  ASSERT_GT(int(hub.PoliceTypes.size()), index);
  EXPECT_EQ(int(hub.PoliceTypes[size_t(index)]), c.type);
  const bool helicopterLevel = c.type == int(MainGame::Type::Boss_Helicopter);
  EXPECT_EQ(engine_->FindWithTag("Helicopter") != nullptr, helicopterLevel);

  // The officer at the boss point: of the level's kind, every boss kind having its template in the
  // shipped scenes; an ordinary officer would stand in for one without, and the log would say so.
  const bool built = c.type >= int(MainGame::Type::Boss_Dive) && c.type <= int(MainGame::Type::Boss_Summons);
  // The boss point is the first child of the shown "AllPointBosses": a world's layouts may bring their own.
  const SceneObject* bossPoints = engine_->FindWithTag("AllPointBosses");
  ASSERT_TRUE(bossPoints && !bossPoints->Children().empty());
  const Vector3 bossPoint = bossPoints->Children()[0]->Position();
  const Police* atBossPoint = nullptr;
  for (SceneObject* o : engine_->FindAllWithTag("Police"))
    if (Distance(o->Position(), bossPoint) < 0.5f) atBossPoint = o->GetComponent<Police>();
  ASSERT_NE(atBossPoint, nullptr);
  EXPECT_EQ(atBossPoint->Types, built ? Police::Type(c.type - 1) : Police::Type::Normal);
  bool warned = false;
  for (const LogCapture::Message& m : log.Messages())
    warned |= m.level == LogLevel::kWarning && m.text.find("ordinary officers stand in") != std::string::npos;
  EXPECT_EQ(warned, !built);
}

// World 1's sixth level takes the remote default (the helicopter); the others are the scenes' own.
INSTANTIATE_TEST_SUITE_P(Worlds, SixthLevel,
                         ::testing::Values(WorldCase{1, 5}, WorldCase{2, 2}, WorldCase{3, 3}, WorldCase{4, 6},
                                           WorldCase{5, 7}, WorldCase{6, 4}, WorldCase{7, 5}, WorldCase{8, 3}),
                         ::shackle::testing::PrintedName{});

TEST_F(HubTest, AnOrdinaryLevelHasNoHelicopter) {
  Boot({{"World", 1}, {"Level", 4}, {"LengthDataPolice", 4}, {"ProgressLevel", 5}});
  EXPECT_EQ(engine_->FindWithTag("Helicopter"), nullptr);
}

TEST_F(HubTest, TheBossIconFliesToItsSlotAtTwoThousandUnitsASecond) {
  Boot({{"ProgressLevel", 5}, {"BossFight", 4}}, /*ready=*/false);
  MainGame& hub = *Hub();
  hub.ManageBossFight();
  ASSERT_TRUE(hub.BossFighter && hub.Icon_BossFighter && hub.Point_BossFighter);
  SceneObject& icon = hub.Icon_BossFighter->Object();
  Frame();  // the announcement's panel is laid out in its first frame
  const float start = Distance(icon.Position(), hub.Point_BossFighter->Position());
  const float step = MainGame::kBossIconSpeed * kFrame;
  ASSERT_GT(start, 3 * step) << "the icon starts away from its slot";
  Frame();
  EXPECT_NEAR(Distance(icon.Position(), hub.Point_BossFighter->Position()), start - step, 0.01f);
  EXPECT_TRUE(hub.BossFighter);
  RunFor(start / MainGame::kBossIconSpeed + 0.1);
  EXPECT_FALSE(hub.BossFighter);
  EXPECT_EQ(icon.Position(), hub.Point_BossFighter->Position());
}

}  // namespace
}  // namespace shackle::hubtest
