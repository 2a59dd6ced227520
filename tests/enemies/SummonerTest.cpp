// The summoner as shipped (police/PoliceSummons): the summon pose at 5 units, the copies 1.6 s later
// at each summon post, their glide and the charge once more than three stand at their posts; the
// copies as ordinary officers; a summoner knocked out in time, and one with too few posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BossNetsFixture.h"
#include "platform/audio/AudioService.h"

namespace shackle::bosstest {
namespace {

class Summoner : public BossYard {
 protected:
  // Every officer but the summoner.
  std::vector<Police*> Copies(const Police& summoner) const {
    std::vector<Police*> copies;
    for (Police* p : engine->FindComponents<Police>())
      if (p != &summoner && !p->Object().IsDestroying()) copies.push_back(p);
    return copies;
  }
  // Leaves the summoner this many posts, spread round it in its own frame.
  void KeepPosts(Police& summoner, int count) {
    SceneObject& posts = *summoner.Point_Summons;
    while (posts.ChildCount() > count) {
      SceneObject* last = posts.Child(posts.ChildCount() - 1);
      last->SetParent(nullptr);
      engine->Destroy(last);
    }
  }
  int Puffs() const {
    int n = 0;
    for (SceneObject* o : engine->LiveObjects())
      if (o && o->Name() == "SummonsPuff" && !o->IsDestroying()) ++n;
    return n;
  }
};

TEST_F(Summoner, FiveUnitsOffItStopsAndAfterASecondAndAHalfMakesACopyAtEachPost) {
  Character& him = Prisoner({0, 0, 8});
  Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
  ASSERT_TRUE(summoner.Point_Summons);
  ASSERT_EQ(summoner.Point_Summons->ChildCount(), 4);
  ASSERT_TRUE(Until(3.0, [&] { return summoner.StopSearch; }));
  const double posed = engine->Time().time;
  EXPECT_LE(Flat(summoner.Object().Position(), him.Object().Position()), Police::kSummonDistance + 1e-3f);
  EXPECT_FLOAT_EQ(summoner.NMA->Speed, 0.0f);
  EXPECT_FALSE(summoner.AM->GetBool("IsRunning"));
  EXPECT_FALSE(summoner.AM->GetBool("Walking"));
  for (const auto& c : summoner.VerticalCapsule) EXPECT_FALSE(c->Enabled());
  EXPECT_TRUE(Copies(summoner).empty());

  ASSERT_TRUE(Until(2.0, [&] { return !Copies(summoner).empty(); }));
  EXPECT_NEAR(engine->Time().time - posed, Police::kSummonSeconds, 2 * kFrame);
  // Where the posts stand, flat at the summoner's height: the copies' destinations.
  std::vector<Vector3> posts;
  const float y = summoner.Object().Position().y;
  for (SceneObject* post : summoner.Point_Summons->Children()) posts.push_back({post->Position().x, y, post->Position().z});
  std::vector<Police*> copies = Copies(summoner);
  ASSERT_EQ(copies.size(), 4u);
  ASSERT_EQ(summoner.ListCloneSummons.size(), 4u);
  EXPECT_EQ(Puffs(), 4) << "a puff for each copy";
  EXPECT_TRUE(summoner.AS->IsPlaying()) << "the summoning sounds";
  EXPECT_TRUE(summoner.DisabledSummons) << "it summons once";
  EXPECT_FALSE(Shown(summoner.Radar));
  for (size_t i = 0; i < 4; ++i) {
    Police& copy = *summoner.ListCloneSummons[i]->GetComponent<Police>();
    SCOPED_TRACE(i);
    EXPECT_EQ(copy.Object().Tag(), "Police");
    EXPECT_EQ(copy.Types, Police::Type::Boss_Summons);
    EXPECT_TRUE(copy.DisabledSummons);
    EXPECT_EQ(copy.PointCloneSummons, posts[i]);
    EXPECT_EQ(copy.BossSummons.Get(), &summoner.Object());
    EXPECT_TRUE(copy.StopSearch);
    EXPECT_FALSE(copy.NMA->Enabled()) << "gliding, not walked by its agent";
    EXPECT_TRUE(copy.AM->GetBool("Running ARC"));
  }
}

TEST_F(Summoner, CopiesGlideAtTenToTheirPostsAndAllChargeOnceTheFourthArrives) {
  Character& him = Prisoner({0, 0, 4.5f});
  Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
  ASSERT_TRUE(Until(2.5, [&] { return summoner.ListCloneSummons.size() == 4; }));
  std::vector<Police*> copies = Copies(summoner);
  // Each copy moves 10 units a second straight at its post.
  Police& first = *copies[0];
  const Vector3 before = first.Object().Position();
  Run(0.1);
  const Vector3 after = first.Object().Position();
  ASSERT_TRUE(first.CloneSummons_GoToPoint) << "its post is more than a unit off";
  EXPECT_NEAR(Distance(before, after), 1.0f, 0.05f);
  EXPECT_GT(Dot((after - before).Normalized(), (first.PointCloneSummons - before).Normalized()), 0.999f);

  // Until more than three stand at their posts nobody runs (the nearer two arrive first, together).
  bool ranEarly = false, someArrived = false;
  ASSERT_TRUE(Until(2.0, [&] {
    if (summoner.LengthCloneSummons > 0 && summoner.LengthCloneSummons <= 3) {
      someArrived = true;
      ranEarly = ranEarly || !summoner.StopSearch;
      for (Police* copy : copies) ranEarly = ranEarly || !copy->StopSearch;
    }
    return !summoner.Tracking_CloseSummons;
  }));
  EXPECT_EQ(summoner.LengthCloneSummons, 4);
  EXPECT_TRUE(someArrived);
  EXPECT_FALSE(ranEarly) << "the charge waits for the fourth";
  EXPECT_FALSE(summoner.Tracking_CloseSummons);
  EXPECT_FALSE(summoner.StopSearch);
  EXPECT_TRUE(summoner.AM->GetBool("IsRunning"));
  EXPECT_FLOAT_EQ(summoner.NMA->Speed, summoner.RunningSpeed);
  EXPECT_TRUE(CollidersOn(summoner.VerticalCapsule));
  for (Police* copy : copies) {
    EXPECT_TRUE(copy->Chase);
    EXPECT_FALSE(copy->StopSearch);
    EXPECT_TRUE(copy->NMA->Enabled());
    EXPECT_FLOAT_EQ(copy->NMA->Speed, copy->RunningSpeed);
    EXPECT_TRUE(copy->AM->GetBool("IsRunning"));
    EXPECT_FALSE(copy->AM->GetBool("Running ARC"));
    EXPECT_TRUE(CollidersOn(copy->VerticalCapsule));
  }
  // One of them reaches him and catches him as any officer would.
  ASSERT_TRUE(Until(3.0, [&] { return him.IsWasted; }));
}

TEST_F(Summoner, ACopyIsAnOrdinaryOfficerThatFallsAndCatches) {
  Character& him = Prisoner({0, 0, 4.5f});
  Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
  ASSERT_TRUE(Until(5.0, [&] { return summoner.DisabledSummons && !summoner.Tracking_CloseSummons; }));
  Police& copy = *Copies(summoner)[0];
  copy.Death(&him.Object());
  EXPECT_TRUE(copy.DeathPolice) << "one hit knocks a copy out";
  EXPECT_EQ(copy.Object().Layer(), Police::kLayerKnockedOut);
  EXPECT_EQ(Copies(summoner).size(), 4u) << "and it makes no copies of its own";
}

// However many posts a summoner has, only more than three copies at their posts make it charge.
TEST_F(Summoner, TheChargeNeedsMoreThanThreeCopiesAtTheirPosts) {
  const struct {
    int posts;
    bool charges;
  } table[] = {{4, true}, {3, false}, {0, false}};
  for (const auto& c : table) {
    SCOPED_TRACE(std::to_string(c.posts) + " posts");
    SetUp();
    Prisoner({0, 0, 4.5f});
    Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
    KeepPosts(summoner, c.posts);
    // Summoned 1.6 s after the pose, each copy at its post within a third of a second; then the wait.
    Run(c.charges ? 2.2 : 6.0);
    EXPECT_EQ(int(Copies(summoner).size()), c.posts);
    EXPECT_EQ(summoner.LengthCloneSummons, c.posts);
    EXPECT_EQ(summoner.StopSearch, !c.charges) << "without the charge it stays in the summon pose";
    EXPECT_EQ(summoner.AM->GetBool("IsRunning"), c.charges);
    for (Police* copy : Copies(summoner)) {
      EXPECT_EQ(copy->StopSearch, !c.charges);
      EXPECT_EQ(copy->NMA->Enabled(), c.charges);
      if (!c.charges) EXPECT_EQ(copy->Object().Position(), copy->PointCloneSummons) << "waiting at its post";
    }
  }
}

TEST_F(Summoner, KnockedOutBeforeTheCopiesComeItSummonsNothing) {
  Prisoner({0, 0, 4.5f});
  Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
  ASSERT_TRUE(Until(1.0, [&] { return summoner.StopSearch; }));
  summoner.Death(nullptr);
  Run(2.0);
  EXPECT_TRUE(Copies(summoner).empty());
  EXPECT_TRUE(summoner.ListCloneSummons.empty());
  EXPECT_FALSE(summoner.DisabledSummons);
}

TEST_F(Summoner, OnceItHasSummonedItCatchesLikeAnOrdinaryOfficer) {
  Prisoner({0, 0, 4});
  Police& summoner = Alarmed("police/PoliceSummons", {0, 0, 0});
  summoner.DisabledSummons = true;  // summoned already
  EXPECT_TRUE(CatchesAtArmsLength(summoner, 3.0));
  EXPECT_TRUE(Copies(summoner).empty());
}

}  // namespace
}  // namespace shackle::bosstest
