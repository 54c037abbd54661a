/*
 * Turns the outcome of a game into the positional texts that a UI event carries. The constructor
 * stores what it is given, and `ToStringArray` later picks a layout by type and writes numbers and
 * flags as text. Readers can go by position alone, so adding, dropping or moving an element shifts
 * the meaning of those after it.
 */
#include "sdk/modules/ui/game_over_ui_event_data.h"

#include "engine/invariant.h"
#include "sdk/core/plix_extensions.h"

namespace plix::modules::ui {
namespace {

core::Text Number(int value) { return engine::invariant::ToString(value); }
core::Text Number(float value) { return core::PlixExtensions::ToInvariantFixedPointString(value); }
// Has its own name because a bool passed to `Number` would promote to int and take that overload.
core::Text Flag(bool value) { return std::string(engine::invariant::ToString(value)); }

}  // namespace

GameOverUIEventData::GameOverUIEventData(GameOverType type, int score, int bestScore, int rewardAmount,
                                         int rewardContentItemID, float duration, bool rewardedWatched, bool skip,
                                         float autoCloseSeconds, std::string retryButtonText,
                                         std::string rejectButtonText, std::string adWatchButtonText,
                                         std::string rejectOfferButtonText, std::string continueButtonText)
    : gameOverType(type),
      retryButtonText(std::move(retryButtonText)),
      rejectButtonText(std::move(rejectButtonText)),
      adWatchButtonText(std::move(adWatchButtonText)),
      rejectOfferButtonText(std::move(rejectOfferButtonText)),
      continueButtonText(std::move(continueButtonText)),
      duration(duration),
      autoCloseSeconds(autoCloseSeconds),
      score(score),
      bestScore(bestScore),
      rewardAmount(rewardAmount),
      rewardContentItemID(rewardContentItemID),
      rewardedWatched(rewardedWatched),
      skip(skip) {}

core::TextArray UIEventUtility::ToStringArray(const GameOverUIEventData& data) {
  switch (data.gameOverType) {
    case GameOverType::Retry:
      // A negative score selects the layout without scores. Score -1 gives three texts with the
      // duration first; score 0 gives five, with score and best score ahead of the duration.
      if (data.score < 0) return {Number(data.duration), data.retryButtonText, data.rejectButtonText};
      return {Number(data.score), Number(data.bestScore), Number(data.duration), data.retryButtonText,
              data.rejectButtonText};
    case GameOverType::Failed:
    case GameOverType::Passed:
      // Both results share these nine positions, and the flag at index 5 is what tells a pass from
      // a failure.
      return {Number(data.score),         Number(data.bestScore),  data.adWatchButtonText,
              data.rejectOfferButtonText, data.continueButtonText, Flag(data.gameOverType == GameOverType::Passed),
              Flag(data.rewardedWatched), Flag(data.skip),         Number(data.autoCloseSeconds)};
  }
  // Reached when the value is none of the three enumerators, for example after a cast from an
  // integer.
  return {};
}

}  // namespace plix::modules::ui
