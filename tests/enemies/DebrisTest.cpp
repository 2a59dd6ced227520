// Debris pieces settling, sinking and vanishing, and barrel fragments shrinking away.
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "enemies/BreakSteps.h"
#include "enemies/TNTDebris.h"

namespace shackle::propstest {
namespace {

class DebrisScene : public PropsScene {
 protected:
  // A loose piece as a breaker leaves it: a unit cube resting on the ground (or up in the air).
  SceneObject& Piece(Vector3 position) {
    SceneObject& piece = Cube("Piece", position);
    LoosenPiece(piece, 0.0f, {}, false);
    return piece;
  }
};

TEST_F(DebrisScene, AtRestAPieceLosesItsBodyThenSinksAtAQuarterUnitPerSecondAndVanishes) {
  MakeHub(1);
  SceneObject& piece = Piece({0, 0.5f, 0});
  ObjectRef ref(piece);
  auto* bricks = piece.GetComponent<Bricks>();
  RunFor(0.9);
  // Before BrickTimer the piece is an ordinary body.
  EXPECT_FALSE(bricks->Down);
  EXPECT_NE(piece.GetComponent<Body>(), nullptr);
  RunFor(0.2);
  EXPECT_TRUE(bricks->Down);
  EXPECT_EQ(piece.GetComponent<Body>(), nullptr);
  EXPECT_EQ(piece.GetComponent<BoxCollider>(), nullptr);
  const float settledAt = piece.Position().y;
  EXPECT_NEAR(settledAt, 0.5f, 0.05f);
  EXPECT_NEAR(bricks->OriginalPosition.y, settledAt, 0.02f);

  RunFor(2.0);
  EXPECT_NEAR(piece.Position().y, settledAt - 0.5f, 0.05f);
  EXPECT_NEAR(piece.Position().x, bricks->OriginalPosition.x, 1e-4f);  // straight down
  // From about 0.5 to -0.5 takes four seconds at 0.25 per second.
  RunFor(1.7);
  EXPECT_TRUE(ref);
  RunFor(0.5);
  EXPECT_FALSE(ref);
}

TEST_F(DebrisScene, APieceStillMovingFasterThanTheLimitKeepsItsBody) {
  MakeHub(0);
  SceneObject& piece = Piece({0, 3, 0});
  auto* body = piece.GetComponent<Body>();
  body->UseGravity = false;
  body->SetVelocity({3, 0, 0});
  RunFor(1.0);
  EXPECT_TRUE(piece.GetComponent<Bricks>()->Down);  // timer 0: settling from the next frame on
  EXPECT_NE(piece.GetComponent<Body>(), nullptr);
  body->SetVelocity({0.05f, 0, 0});
  RunFor(0.1);
  EXPECT_EQ(piece.GetComponent<Body>(), nullptr);
}

TEST_F(DebrisScene, APieceFallingOutOfTheWorldGoesOnceItsTimerIsUp) {
  MakeHub(1);
  SceneObject& piece = Piece({200, 0.5f, 0});  // beside the ground: it falls
  ObjectRef ref(piece);
  RunFor(0.95);
  EXPECT_TRUE(ref);
  EXPECT_LT(piece.Position().y, -0.5f);
  RunFor(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(DebrisScene, ABarrelFragmentShrinksByOneScaleUnitPerSecondAndGoes) {
  SceneObject& fragment = Cube("Fragment", {0, 5, 0});
  fragment.SetLocalScale({0.6f, 0.8f, 0});  // length 1
  fragment.AddComponent<TNTDebris>();
  ObjectRef ref(fragment);
  RunFor(0.5);
  EXPECT_NEAR(fragment.LocalScale().Length(), 0.5f, 0.03f);
  EXPECT_NEAR(fragment.LocalScale().x / fragment.LocalScale().y, 0.75f, 1e-3f);  // shape kept
  RunFor(0.6);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace shackle::propstest
