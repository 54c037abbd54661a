/*
 * Checks trigger volumes: which pairs raise enter and exit notices, when they do, and how shape
 * and scale affect overlap. The fixture places tagged colliders in a test world, and Listener
 * components on the same objects record what they hear. Notices arrive while the world steps, so a
 * test moves an object, steps, and then reads the record.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

using engine::Collider;
using engine::Component;

class Listener : public Component {
 public:
  std::vector<std::string> heard;

 protected:
  void OnTriggerEnter(Collider& other) override { heard.push_back("enter " + other.gameObject().tag()); }
  void OnTriggerExit(Collider& other) override { heard.push_back("exit " + other.gameObject().tag()); }
};

class TriggerVolumesTest : public ::testing::Test {
 protected:
  Collider* Volume(const std::string& tag, engine::Vector3 at, bool trigger) {
    auto* object = t.world().CreateGameObject(tag);
    object->tag(tag);
    object->transform().position(at);
    auto* collider = object->AddComponent<Collider>();
    collider->isTrigger = trigger;
    return collider;
  }
  testing_support::TestWorld t;
};

TEST_F(TriggerVolumesTest, BothSidesHearEnterOnceAndExitWhenApart) {
  auto* coin = Volume("Coin", {0, 0, 0}, true);
  auto* player = Volume("Player", {5, 0, 0}, false);
  auto* coinEars = coin->gameObject().AddComponent<Listener>();
  auto* playerEars = player->gameObject().AddComponent<Listener>();
  t.Step();
  EXPECT_TRUE(coinEars->heard.empty());
  player->transform().position({0.9f, 0, 0});
  // Three steps of unbroken overlap still give a single enter. The default volumes touch at a
  // distance of 0.9 and are apart at 1.1.
  t.Step(3);
  EXPECT_EQ(coinEars->heard, (std::vector<std::string>{"enter Player"}));
  EXPECT_EQ(playerEars->heard, (std::vector<std::string>{"enter Coin"}));
  player->transform().position({1.1f, 0, 0});
  t.Step();
  EXPECT_EQ(coinEars->heard, (std::vector<std::string>{"enter Player", "exit Player"}));
}

TEST_F(TriggerVolumesTest, TwoSolidVolumesRaiseNothing) {
  // These two overlap, but neither is a trigger.
  auto* a = Volume("A", {0, 0, 0}, false);
  Volume("B", {0.5f, 0, 0}, false);
  auto* ears = a->gameObject().AddComponent<Listener>();
  t.Step();
  EXPECT_TRUE(ears->heard.empty());
}

TEST_F(TriggerVolumesTest, BoxAndSphereMeetOnTheBoxFaceAndScaleGrowsTheVolume) {
  auto* box = Volume("Box", {0, 0, 0}, true);
  box->shape = Collider::Shape::Box;
  box->size = {2, 2, 2};
  // The box reaches to x = 1, so the ball's centre is 0.6 away from its face. The ball's unscaled
  // radius falls short of that and the doubled one covers it.
  auto* sphere = Volume("Ball", {1.6f, 0, 0}, false);
  EXPECT_FALSE(box->Overlaps(*sphere));
  sphere->transform().localScale = {2, 2, 2};
  EXPECT_TRUE(box->Overlaps(*sphere));
  EXPECT_TRUE(sphere->Overlaps(*box));
}

TEST_F(TriggerVolumesTest, ADestroyedVolumeLeavesWithoutANotice) {
  auto* coin = Volume("Coin", {0, 0, 0}, true);
  auto* player = Volume("Player", {0, 0, 0}, false);
  auto* ears = player->gameObject().AddComponent<Listener>();
  t.Step();
  ASSERT_EQ(ears->heard, (std::vector<std::string>{"enter Coin"}));
  // The volumes still overlap here, so the pair ends through the destruction and not through
  // movement, and no exit is heard.
  t.world().Destroy(&coin->gameObject());
  t.Step(2);
  EXPECT_EQ(ears->heard, (std::vector<std::string>{"enter Coin"}));
}

}  // namespace
