// The floating notice line: its rise (in-out cubic to local height 300 in 1.2 s), its reset, a second
// notice restarting it, and the trace's notice lines.
#include <gtest/gtest.h>

#include "services/TQManager.h"
#include "services/UIFloatText.h"
#include "ServicesFixture.h"

namespace shackle::servicestest {
namespace {

class UIFloatTextTest : public ServicesTest {
 protected:
  void SetUp() override {
    Boot();
    tq_ = &SpawnWith<TQManager>("services/TQManager");
    line_ = tq_->floatText.Get();
    ASSERT_NE(line_, nullptr);
    RunFor(kFrame);
    rest_ = line_->Object().LocalPosition();
  }
  float Height() const { return line_->Object().LocalPosition().y; }
  bool Showing() const { return line_->txt->Object().ActiveSelf() && line_->Bg->ActiveSelf(); }

  TQManager* tq_ = nullptr;
  UIFloatText* line_ = nullptr;
  Vector3 rest_;
};

TEST_F(UIFloatTextTest, StartsEmptyAndHidden) {
  EXPECT_EQ(line_->txt->GetText(), "");
  EXPECT_FALSE(line_->Bg->ActiveSelf());
  EXPECT_EQ(line_->pos.y, rest_.y);
}

TEST_F(UIFloatTextTest, RisesWithInOutCubicEasingThenResets) {
  tq_->ShowFloatText("绿票不足!");
  EXPECT_TRUE(Showing());
  EXPECT_EQ(line_->txt->GetText(), "绿票不足!");
  // Half-way through the time, in-out cubic is half-way up; a quarter through, it has done 1/16.
  RunFor(0.3);
  EXPECT_NEAR(Height(), rest_.y + (300 - rest_.y) * 0.0625f, 6.0f);
  RunFor(0.3);
  EXPECT_NEAR(Height(), rest_.y + (300 - rest_.y) * 0.5f, 6.0f);
  RunFor(0.65);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(line_->txt->GetText(), "");
  EXPECT_FLOAT_EQ(Height(), rest_.y);
  auto notices = TraceOf("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["text"], "绿票不足!");
}

TEST_F(UIFloatTextTest, ASecondNoticeRestartsFromTheRestingPlace) {
  tq_->ShowFloatText("first");
  RunFor(0.9);
  ASSERT_GT(Height(), rest_.y + 100);
  tq_->ShowFloatText("second");
  EXPECT_FLOAT_EQ(Height(), rest_.y);
  EXPECT_EQ(line_->txt->GetText(), "second");
  // The first rise's completion must not cut the second short.
  RunFor(0.6);
  EXPECT_TRUE(Showing());
  RunFor(0.65);
  EXPECT_FALSE(Showing());
  auto notices = TraceOf("notice");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1]["text"], "second");
}

TEST_F(UIFloatTextTest, KeepsRisingWhileTheGameIsPaused) {
  engine_->SetTimeScale(0);
  tq_->ShowFloatText("paused");
  RunFor(0.6);
  EXPECT_GT(Height(), rest_.y + 100);
}

}  // namespace
}  // namespace shackle::servicestest
