/*
 * Checks the state that animators, renderers, the legacy animation, the gyroscope and the pointer
 * keep and report. Nearly all of it is set through one call and read back through another, often
 * by name on one side and by hash or id on the other. The fixture gives each test a fresh world
 * with one game object to put components on.
 */
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/renderer.h"
#include "tests/support/test_world.h"

namespace {

class EngineAnimationTest : public ::testing::Test {
 protected:
  testing_support::TestWorld t;
  // Has to stay below t, because members are initialised in order of declaration and this one uses
  // the world.
  engine::GameObject* object = t.world().CreateGameObject("Figure");
};

TEST_F(EngineAnimationTest, TheAnimatorRecordsTriggersAndBoolsAndTakesAnOverrideController) {
  auto* animator = object->AddComponent<engine::Animator>();
  animator->SetTrigger("Talking");
  animator->SetTrigger(engine::Animator::StringToHash("Win"));
  // The second trigger was set by its hash and is still listed by name, in the order of firing.
  EXPECT_EQ(animator->firedTriggers(), (std::vector<std::string>{"Talking", "Win"}));
  EXPECT_TRUE(animator->GetTrigger(engine::Animator::StringToHash("Win")));
  // Reset by name and then read by hash: both lead to the same trigger.
  animator->ResetTrigger("Win");
  EXPECT_FALSE(animator->GetTrigger(engine::Animator::StringToHash("Win")));
  EXPECT_FALSE(animator->GetBool("SadWalk"));
  animator->SetBool("SadWalk", true);
  EXPECT_TRUE(animator->GetBool("SadWalk"));
  auto overrides = std::make_shared<engine::AnimatorOverrideController>("Clown");
  animator->runtimeAnimatorController = overrides;
  EXPECT_EQ(animator->runtimeAnimatorController->name, "Clown");
}

TEST_F(EngineAnimationTest, TheParametersAreThoseOfTheControllerThatDeclaresTheStates) {
  using Type = engine::AnimatorControllerParameterType;
  auto* animator = object->AddComponent<engine::Animator>();
  EXPECT_TRUE(animator->parameters().empty()) << "no controller";
  auto judge = std::make_shared<engine::RuntimeAnimatorController>(
      "Judge", std::vector<engine::AnimatorControllerParameter>{{"Talking", Type::Trigger}, {"Speed", Type::Float}});
  animator->runtimeAnimatorController = judge;
  // The animator has no parameters of its own; it gives those of the controller, in the order in
  // which they were declared.
  ASSERT_EQ(animator->parameters().size(), 2u);
  EXPECT_EQ(animator->parameters()[1].name, "Speed");
  EXPECT_EQ(animator->parameters()[1].type, Type::Float);

  auto clown = std::make_shared<engine::AnimatorOverrideController>("Clown");
  auto sadClown = std::make_shared<engine::AnimatorOverrideController>("Sad clown");
  sadClown->runtimeAnimatorController = clown;
  animator->runtimeAnimatorController = sadClown;
  // The chain runs from sadClown to clown and ends there, so no controller in it declares
  // anything.
  EXPECT_TRUE(animator->parameters().empty()) << "an override of nothing";
  // Completes the chain behind the animator's back. The two parameters of judge show up without
  // assigning the controller again, so the chain is followed when parameters() is called and not
  // when the controller is set.
  clown->runtimeAnimatorController = judge;
  EXPECT_EQ(animator->parameters().size(), 2u) << "through both overrides";
}

TEST_F(EngineAnimationTest, BlendShapesAndMaterialFloatsAreKeptAndAMissingShapeChangesNothing) {
  auto* body = object->AddComponent<engine::SkinnedMeshRenderer>();
  body->blendShapeCount(3);
  body->SetBlendShapeWeight(1, 100);
  EXPECT_EQ(body->GetBlendShapeWeight(1), 100);
  // Three shapes have the indices 0 to 2, so 3 is the first one out of range. The call is logged
  // and does not throw.
  body->SetBlendShapeWeight(3, 50);
  EXPECT_TRUE(t.log().Contains("has no blend shape 3"));
  auto* painting = object->AddComponent<engine::MeshRenderer>();
  painting->materials = {std::make_shared<engine::Material>("Frame"), std::make_shared<engine::Material>("Canvas")};
  painting->materials[1]->SetFloat(engine::Shader::PropertyToID("Fire"), 0.5f);
  // Written by property id and read by name. The other material was never given the value and
  // reads 0, so the float belongs to one material and not to the renderer.
  EXPECT_EQ(painting->materials[1]->GetFloat("Fire"), 0.5f);
  EXPECT_EQ(painting->materials[0]->GetFloat("Fire"), 0.0f);
}

TEST_F(EngineAnimationTest, TheLegacyAnimationPlaysOnlyWithAClip) {
  auto* animation = object->AddComponent<engine::Animation>();
  EXPECT_FALSE(animation->Play());
  animation->clip = "Wave";
  EXPECT_TRUE(animation->Play());
  EXPECT_TRUE(animation->isPlaying());
  // The refused call before the clip was set is not counted.
  EXPECT_EQ(animation->timesPlayed(), 1);
}

TEST_F(EngineAnimationTest, TheGyroscopeIsAtRestAndReadsZeroWhileOff) {
  EXPECT_EQ(engine::Gyroscope::rotationRateUnbiased(), engine::Vector3::zero());
  // The device already reports a rotation while the gyroscope is off, and the reading stays zero.
  // Enabling it is enough to see the same values, with no further update.
  engine::Device::Update([](engine::DeviceFacts& f) { f.gyroscopeRotationRateUnbiased = {1, 2, 3}; });
  EXPECT_EQ(engine::Gyroscope::rotationRateUnbiased(), engine::Vector3::zero());
  engine::Gyroscope::enabled(true);
  EXPECT_EQ(engine::Gyroscope::rotationRateUnbiased(), (engine::Vector3{1, 2, 3}));
}

TEST_F(EngineAnimationTest, ThePointerIsWhereItWasLastMoved) {
  t.world().MovePointer({120, 40});
  EXPECT_EQ(engine::Input::mousePosition(), (engine::Vector3{120, 40, 0}));
}

}  // namespace
