#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "engine/object.h"

namespace plix::economy {

// The level-completed screen's designer data, an asset at its template's path.
struct ResultScreenDesign {
  std::string title;
  std::string rewardedButton;
  std::string noThanksButton;
  bool handleInterstitialAds = true;

  static constexpr auto JsonFields() {
    using T = ResultScreenDesign;
    using engine::json::Field;
    return std::make_tuple(Field("title", &T::title), Field("rewardedButton", &T::rewardedButton),
                           Field("noThanksButton", &T::noThanksButton),
                           Field("handleInterstitialAds", &T::handleInterstitialAds));
  }
};

// The level-failed screen's designer data, an asset at its template's path.
struct RetryScreenDesign {
  std::string title;
  std::string rewardedButton;
  std::string noThanksButton;
  int countDownTotalSeconds = 8;

  static constexpr auto JsonFields() {
    using T = RetryScreenDesign;
    using engine::json::Field;
    return std::make_tuple(Field("title", &T::title), Field("rewardedButton", &T::rewardedButton),
                           Field("noThanksButton", &T::noThanksButton),
                           Field("countDownTotalSeconds", &T::countDownTotalSeconds));
  }
};

// The rate-us popup's designer data, an asset at its template's path.
struct RateUsPopupDesign {
  std::string title;
  std::string message;
  std::string yesButton;
  std::string noButton;

  static constexpr auto JsonFields() {
    using T = RateUsPopupDesign;
    using engine::json::Field;
    return std::make_tuple(Field("title", &T::title), Field("message", &T::message), Field("yesButton", &T::yesButton),
                           Field("noButton", &T::noButton));
  }
};

// Registers the level-completed and level-failed screens under both styles' template paths, and the
// rate-us popup. Each comes from its template hidden. A broken design asset gives an error line and a
// screen without captions, whose controls are still found by their object names.
void RegisterEndScreenTemplates();
engine::GameObject* BuildResultScreen(std::string_view designPath, engine::World& world, engine::GameObject* parent);
engine::GameObject* BuildRetryScreen(std::string_view designPath, engine::World& world, engine::GameObject* parent);
engine::GameObject* BuildRateUsPopup(engine::World& world, engine::GameObject* parent);

}  // namespace plix::economy
