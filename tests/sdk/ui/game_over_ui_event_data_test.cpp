/*
 * Checks which game-over fields UIEventUtility turns into strings, and in what order, for each
 * type, with only type and score varying.
 */
#include <gtest/gtest.h>

#include "sdk/modules/ui/game_over_ui_event_data.h"

namespace {

using plix::core::TextArray;
using plix::modules::ui::GameOverType;
using plix::modules::ui::GameOverUIEventData;
using plix::modules::ui::UIEventUtility;

GameOverUIEventData Data(GameOverType type, int score) {
  return GameOverUIEventData(type, score, 12, 30, 4, 5.5f, true, false, 2.25f, "Retry", "Reject", "Watch", "No", "Go");
}

TEST(UIEventUtility, GameOverDataBecomesTheLayoutOfItsScreen) {
  struct Case {
    GameOverType type;
    int score;
    TextArray expected;
  };
  // Retry with -1 drops the score and the 12 after it, while 0 keeps both. Failed and Passed
  // differ only in the sixth string. The cast 9 matches none of the three types and yields an
  // empty array.
  for (const auto& c : std::vector<Case>{
           {GameOverType::Retry, -1, {"5.5", "Retry", "Reject"}},
           {GameOverType::Retry, 0, {"0", "12", "5.5", "Retry", "Reject"}},
           {GameOverType::Failed, 7, {"7", "12", "Watch", "No", "Go", "False", "True", "False", "2.25"}},
           {GameOverType::Passed, 7, {"7", "12", "Watch", "No", "Go", "True", "True", "False", "2.25"}},
           {static_cast<GameOverType>(9), 7, {}},
       }) {
    EXPECT_EQ(UIEventUtility::ToStringArray(Data(c.type, c.score)), c.expected) << engine::EnumName(c.type) << c.score;
  }
}

}  // namespace
