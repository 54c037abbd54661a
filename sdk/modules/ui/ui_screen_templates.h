#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "sdk/modules/ui/ui_retry_screen.h"

namespace plix::modules::ui {

// Template paths of the module's level-end screens and of the reward entry.
inline constexpr std::string_view ResultScreenTemplatePath = "PlixUI/ResultScreen";
inline constexpr std::string_view RetryScreenTemplatePath = "PlixUI/RetryScreen";
inline constexpr std::string_view RewardEntryTemplatePath = "PlixUI/RewardEntry";

// The result screen's designer data: its texts and labels.
struct ResultScreenData {
  static constexpr std::string_view AssetPath = "Plix/UI/ResultScreen";

  bool developmentMode = false;
  std::string title;
  std::string scorePrefixTextSuccess;
  std::string scorePrefixTextFail;
  std::string scoreSuffixTextSuccess;
  std::string scoreSuffixTextFail;
  std::string bestScorePrefixText;
  std::string bestScoreSuffixText;
  std::string rewardedAdButtonLabel;
  std::string continueButtonLabel;
  std::string rejectOfferButtonLabel;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = ResultScreenData;
    return std::make_tuple(Field("developmentMode", &D::developmentMode), Field("title", &D::title),
                           Field("scorePrefixTextSuccess", &D::scorePrefixTextSuccess),
                           Field("scorePrefixTextFail", &D::scorePrefixTextFail),
                           Field("scoreSuffixTextSuccess", &D::scoreSuffixTextSuccess),
                           Field("scoreSuffixTextFail", &D::scoreSuffixTextFail),
                           Field("bestScorePrefixText", &D::bestScorePrefixText),
                           Field("bestScoreSuffixText", &D::bestScoreSuffixText),
                           Field("rewardedAdButtonLabel", &D::rewardedAdButtonLabel),
                           Field("continueButtonLabel", &D::continueButtonLabel),
                           Field("rejectOfferButtonLabel", &D::rejectOfferButtonLabel));
  }
};

// The retry screen's designer data: what its ad pays for and its texts.
struct RetryScreenData {
  static constexpr std::string_view AssetPath = "Plix/UI/RetryScreen";

  bool developmentMode = false;
  RetryScreenActionType actionType = RetryScreenActionType::ContinuePlaying;
  std::string title;
  std::string scorePrefixText;
  std::string scoreSuffixText;
  std::string bestScorePrefixText;
  std::string bestScoreSuffixText;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = RetryScreenData;
    return std::make_tuple(
        Field("developmentMode", &D::developmentMode), Field("actionType", &D::actionType), Field("title", &D::title),
        Field("scorePrefixText", &D::scorePrefixText), Field("scoreSuffixText", &D::scoreSuffixText),
        Field("bestScorePrefixText", &D::bestScorePrefixText), Field("bestScoreSuffixText", &D::bestScoreSuffixText));
  }
};

// The reward entry's designer data: the texts around the amount.
struct RewardEntryData {
  static constexpr std::string_view AssetPath = "Plix/UI/RewardEntry";

  std::string rewardAmountPrefix;
  std::string rewardAmountSuffix;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("rewardAmountPrefix", &RewardEntryData::rewardAmountPrefix),
                           Field("rewardAmountSuffix", &RewardEntryData::rewardAmountSuffix));
  }
};

// Registers the three templates. Each reads its designer data from its asset; a broken asset gives an
// error line and a screen with the defaults, whose buttons are still found by their object names:
// "AdWatchButton", "RejectOfferButton" and "ContinueButton" (both on the reject path) on the result
// screen, "RetryButton" and "RejectButton" on the retry screen.
void RegisterScreenTemplates();

}  // namespace plix::modules::ui
