#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "sdk/economy/plix_currency_ui.h"
#include "sdk/economy/plix_rewarded_button.h"
#include "sdk/economy/plix_shop_button.h"

namespace plix::economy {

// Template paths of the shop's parts: one cell, one grid page of six cells and one page indicator.
inline constexpr std::string_view ShopItemTemplatePath = "PlixGameEconomics/HyperCasualUIPrefabs/PlixShopItem";
inline constexpr std::string_view ItemsGridTemplatePath = "PlixGameEconomics/HyperCasualUIPrefabs/ItemsGridPage";
inline constexpr std::string_view PageTickTemplatePath = "PlixGameEconomics/HyperCasualUIPrefabs/PageTickToggle";

// The shop screen's designer data, an asset at its template's path: captions, the random box's pace and
// the preview's sprites.
struct ShopScreenDesign {
  std::string title;
  std::string commonTab;
  std::string rareTab;
  std::string epicTab;
  std::string buyButton;
  std::string rewardedButton;
  std::string closeButton;
  float waitingTime = 0.2f;
  int itemCountToTravel = 6;
  std::string previewCommon;
  std::string previewRare;
  std::string previewEpic;
  // The texture the preview camera renders 3D models into.
  std::string previewTexture;

  static constexpr auto JsonFields() {
    using T = ShopScreenDesign;
    using engine::json::Field;
    return std::make_tuple(Field("title", &T::title), Field("commonTab", &T::commonTab), Field("rareTab", &T::rareTab),
                           Field("epicTab", &T::epicTab), Field("buyButton", &T::buyButton),
                           Field("rewardedButton", &T::rewardedButton), Field("closeButton", &T::closeButton),
                           Field("waitingTime", &T::waitingTime), Field("itemCountToTravel", &T::itemCountToTravel),
                           Field("previewCommon", &T::previewCommon), Field("previewRare", &T::previewRare),
                           Field("previewEpic", &T::previewEpic), Field("previewTexture", &T::previewTexture));
  }
};

// A screen's design asset; a broken one gives an error line and the design's defaults.
template <class Design>
Design LoadDesign(std::string_view path) {
  auto loaded = engine::Resources::Load<Design>(path);
  if (loaded) return **loaded;
  engine::Log::Error("[Plix Game Economics] " + loaded.error());
  return Design{};
}

// Registers the shop screen under both styles' template paths, and its parts. A broken design asset gives
// an error line and a shop without captions, whose controls are still found by their object names.
void RegisterShopTemplates();
// The shop screen as its template builds it, with the design asset at `designPath`.
engine::GameObject* BuildShopScreen(std::string_view designPath, engine::World& world, engine::GameObject* parent);

// The economy's widgets as designers place them: each is one named object under the parent.
// A label that shows the coin total.
PlixCurrencyUI* MakePlixCurrencyUI(engine::GameObject& parent, std::string name);
// A button that opens the shop, with its badge animation on a child object "Badge".
PlixShopButton* MakePlixShopButton(engine::GameObject& parent, std::string name, std::string caption);
// A rewarded-ad button with its loading indicator, a toggle named "Loading".
PlixRewardedButton* MakePlixRewardedButton(engine::GameObject& parent, std::string name, std::string caption);

}  // namespace plix::economy
