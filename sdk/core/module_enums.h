/*
 * Collects the enumerations that several modules share, each with a table of its names as text.
 * The tables specialise engine::EnumNames and list the names in the order of the enumerators, so a
 * value's number is also its position in the table. No enumerator has an explicit number, so
 * counting starts at 0 and an insertion shifts all that follow. Whoever adds, removes or moves an
 * enumerator must change the table and its size as well.
 */
#pragma once

#include <array>
#include <string_view>

#include "engine/enum_names.h"

// The enumerations the module interfaces share.
namespace plix::core {

enum class GameState { Start, MainMenu, CoreGame, AdBreak, GameOverDefeat, GameOverVictory };

// Runs from None at 0 to OnConsentPopupOpened at 15, which gives the 16 entries of its name table.
enum class UIEventType {
  None,
  OnSettingsButtonClicked,
  OnSoundButtonClicked,
  OnVibrationButtonClicked,
  OnGDPRButtonClicked,
  OnNoAdsButtonClicked,
  OnRestorePurchaseButtonClicked,
  OnShopButtonClicked,
  OnGiftButtonClicked,
  OnChallengesButtonClicked,
  OnRankingButtonClicked,
  OnOpenPopup,
  OnRateUsButtonClicked,
  OnGameOver,
  OnRewardedAdButtonClicked,
  OnConsentPopupOpened,
};

enum class MobileDeviceType { iPhone_8, iPhone_XR, galaxy_s9_plus };

enum class InterstitialAdContext { Default, AfterResume, InsteadOfRewarded };

enum class AdProviderEventType { OnAdjustUserIDReadyToSet };

enum class ConsentChangeReason { Forced, Auto, UserInitiated, Skip };

// Three answers, so that an undecided case is not taken for a no. Compare by name and never cast
// to bool: True is number 0 and False is number 1, so a cast would turn the two around.
enum class ConsentApplicability { True, False, Unknown };

// The A/B module's override sets.
enum class MLConfigKeys { Default, AdToleratorTrue, AdToleratorFalse };

enum class BannerPosition { BottomCenter, TopCenter };

}  // namespace plix::core

namespace plix::ml {

// The player-model records' ad kinds (not in the order of the ad-statistics record's own ad type).
enum class AdType { Banner, Rewarded, Interstitial };

}  // namespace plix::ml

// Specialisations stand outside the plix namespaces because C++ allows them only in a namespace
// that encloses the template. Keeping them in the same header as the enumerations means that
// whoever sees an enumeration sees its names too.
template <>
struct engine::EnumNames<plix::core::GameState> {
  // The size is written by hand. One name too many does not compile, but one too few does and
  // leaves an empty name at the end. CoreGame is number 2 and matches names[2].
  static constexpr std::array<std::string_view, 6> names{"Start",   "MainMenu",       "CoreGame",
                                                         "AdBreak", "GameOverDefeat", "GameOverVictory"};
};

template <>
struct engine::EnumNames<plix::core::UIEventType> {
  // Sixteen names in enumerator order; OnOpenPopup, for example, is number 11 and stands at
  // names[11].
  static constexpr std::array<std::string_view, 16> names{"None",
                                                          "OnSettingsButtonClicked",
                                                          "OnSoundButtonClicked",
                                                          "OnVibrationButtonClicked",
                                                          "OnGDPRButtonClicked",
                                                          "OnNoAdsButtonClicked",
                                                          "OnRestorePurchaseButtonClicked",
                                                          "OnShopButtonClicked",
                                                          "OnGiftButtonClicked",
                                                          "OnChallengesButtonClicked",
                                                          "OnRankingButtonClicked",
                                                          "OnOpenPopup",
                                                          "OnRateUsButtonClicked",
                                                          "OnGameOver",
                                                          "OnRewardedAdButtonClicked",
                                                          "OnConsentPopupOpened"};
};

template <>
struct engine::EnumNames<plix::core::MobileDeviceType> {
  // These names keep the spelling of the enumerators, underscores and lower case included.
  static constexpr std::array<std::string_view, 3> names{"iPhone_8", "iPhone_XR", "galaxy_s9_plus"};
};

template <>
struct engine::EnumNames<plix::core::InterstitialAdContext> {
  static constexpr std::array<std::string_view, 3> names{"Default", "AfterResume", "InsteadOfRewarded"};
};

template <>
struct engine::EnumNames<plix::core::AdProviderEventType> {
  // With a single enumerator the table has one entry, at position 0; a second one needs the size
  // raised to 2.
  static constexpr std::array<std::string_view, 1> names{"OnAdjustUserIDReadyToSet"};
};

template <>
struct engine::EnumNames<plix::core::ConsentChangeReason> {
  static constexpr std::array<std::string_view, 4> names{"Forced", "Auto", "UserInitiated", "Skip"};
};

template <>
struct engine::EnumNames<plix::core::ConsentApplicability> {
  // The texts are the words "True" and "False" with capitals, so they differ from the usual
  // lower-case text of a bool.
  static constexpr std::array<std::string_view, 3> names{"True", "False", "Unknown"};
};

template <>
struct engine::EnumNames<plix::core::MLConfigKeys> {
  static constexpr std::array<std::string_view, 3> names{"Default", "AdToleratorTrue", "AdToleratorFalse"};
};

template <>
struct engine::EnumNames<plix::core::BannerPosition> {
  static constexpr std::array<std::string_view, 2> names{"BottomCenter", "TopCenter"};
};

template <>
struct engine::EnumNames<plix::ml::AdType> {
  // Rewarded is number 1 and Interstitial number 2 here. As the ad-statistics type has another
  // order, convert between the two by name, not by number.
  static constexpr std::array<std::string_view, 3> names{"Banner", "Rewarded", "Interstitial"};
};
