/*
 * The tests check which component holds a scene-wide place when several claim it. Creating a
 * component claims nothing; Claim has to be called, and it returns whether the caller now holds
 * the place. FirstWins refuses others while the holder lives, and NewestWins hands the place to
 * the latest claimant. Under both policies, destroying the holder empties the place.
 */
#include "engine/scene_instance.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "tests/support/test_world.h"

namespace {

using engine::InstancePolicy;
using testing_support::TestWorld;

struct Seat : engine::Component {};
using FirstSeat = engine::SceneInstance<Seat, InstancePolicy::FirstWins>;
using NewestSeat = engine::SceneInstance<Seat, InstancePolicy::NewestWins>;

Seat* MakeSeat(TestWorld& t, const char* name) { return t.world().CreateGameObject(name)->AddComponent<Seat>(); }

TEST(SceneInstance, UnderFirstWinsTheFirstClaimKeepsThePlaceUntilItsObjectIsDestroyed) {
  TestWorld t;
  auto* first = MakeSeat(t, "First");
  auto* second = MakeSeat(t, "Second");
  EXPECT_EQ(FirstSeat::Get(), nullptr) << "no instance before a claim";
  EXPECT_TRUE(FirstSeat::Claim(first));
  EXPECT_FALSE(FirstSeat::Claim(second));
  EXPECT_TRUE(FirstSeat::Claim(first)) << "the instance claiming again keeps its place";
  EXPECT_EQ(FirstSeat::Get(), first);

  engine::Destroy(&first->gameObject());
  // The destroyed object is given a frame to go away before the place is checked and claimed
  // again.
  t.Step();
  EXPECT_EQ(FirstSeat::Get(), nullptr) << "a destroyed instance leaves the place empty";
  EXPECT_TRUE(FirstSeat::Claim(second));
  EXPECT_EQ(FirstSeat::Get(), second);
}

TEST(SceneInstance, UnderNewestWinsEveryClaimTakesThePlaceAndItsDestructionEmptiesIt) {
  TestWorld t;
  auto* first = MakeSeat(t, "First");
  auto* second = MakeSeat(t, "Second");
  EXPECT_TRUE(NewestSeat::Claim(first));
  EXPECT_TRUE(NewestSeat::Claim(second));
  EXPECT_EQ(NewestSeat::Get(), second);

  engine::Destroy(&second->gameObject());
  t.Step();
  // The first seat still exists here, but it lost the place when the second claimed it and would
  // have to claim again.
  EXPECT_EQ(NewestSeat::Get(), nullptr) << "the place does not fall back to an older object";
}

}  // namespace
