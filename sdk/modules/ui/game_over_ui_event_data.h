#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "sdk/core/module_types.h"

namespace plix::modules::ui {

enum class GameOverType { Retry, Failed, Passed };

// What an `OnGameOver` UI event carries, before it is turned into the event's texts.
struct GameOverUIEventData {
  GameOverUIEventData(GameOverType type, int score, int bestScore, int rewardAmount, int rewardContentItemID,
                      float duration, bool rewardedWatched, bool skip, float autoCloseSeconds,
                      std::string retryButtonText, std::string rejectButtonText, std::string adWatchButtonText,
                      std::string rejectOfferButtonText, std::string continueButtonText);

  GameOverType gameOverType;
  std::string retryButtonText;
  std::string rejectButtonText;
  std::string adWatchButtonText;
  std::string rejectOfferButtonText;
  std::string continueButtonText;
  float duration;
  float autoCloseSeconds;
  int score;
  int bestScore;
  int rewardAmount;
  int rewardContentItemID;
  bool rewardedWatched;
  bool skip;
};

class UIEventUtility {
 public:
  // The layout the retry and result screens read: a retry offer with or without a score, or a level
  // result; any other type gives an empty array.
  static core::TextArray ToStringArray(const GameOverUIEventData& data);
};

}  // namespace plix::modules::ui

template <>
struct engine::EnumNames<plix::modules::ui::GameOverType> {
  static constexpr std::array<std::string_view, 3> names{"Retry", "Failed", "Passed"};
};
