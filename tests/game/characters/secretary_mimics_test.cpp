/*
 * Checks that ShowEmotions turns each of four moods into one named trigger on the animator held in
 * _mimicAnimator, and that a number outside those moods comes back as an error mentioning
 * mimicsState.
 */
#include "game/characters/secretary_mimics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/animator.h"
#include "tests/support/test_world.h"

namespace {

TEST(SecretaryMimicsTest, EachEmotionFiresItsFaceTriggerAndAnUnknownOneIsRefused) {
  testing_support::TestWorld tw;
  auto* object = tw.world().CreateGameObject("Secretary");
  auto* mimics = object->AddComponent<game::SecretaryMimics>();
  auto* face = object->AddComponent<engine::Animator>();
  mimics->_mimicAnimator = face;
  using game::MIMICS_STATE;
  for (auto [state, trigger] : {std::pair{MIMICS_STATE::TALKING, "Talking"}, std::pair{MIMICS_STATE::HAPPY, "Smile"},
                                std::pair{MIMICS_STATE::SAD, "Sad"}, std::pair{MIMICS_STATE::ANGRY, "Angry"}}) {
    EXPECT_TRUE(mimics->ShowEmotions(state).ok());
    EXPECT_EQ(face->firedTriggers().back(), trigger);
  }
  auto refused = mimics->ShowEmotions(static_cast<MIMICS_STATE>(7));
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("mimicsState"), std::string::npos);
  // The count is still the four from the loop, so the refused call fired nothing before it
  // returned its error.
  EXPECT_EQ(face->firedTriggers().size(), 4u);
}

}  // namespace
