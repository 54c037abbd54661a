#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"

namespace plix::modules::ui {

// Template paths of the shop panel and of what it makes: its tabs, its offer cells and its page
// indicators.
inline constexpr std::string_view ShopPanelTemplatePath = "PlixUI/ShopPanel";
inline constexpr std::string_view ShopTabTemplatePath = "PlixUI/ShopPanel/Tab";
inline constexpr std::string_view ShopOfferItemTemplatePath = "PlixUI/ShopPanel/OfferItem";
inline constexpr std::string_view ShopPageIndicatorTemplatePath = "PlixUI/ShopPanel/PageIndicator";

// The shop panel's designer data: its switches, the ad reward, the cells' sprites and the captions.
struct ShopPanelData {
  static constexpr std::string_view AssetPath = "Plix/UI/ShopPanel";

  bool showPreviewForLockedItems = true;
  bool showIconsForTabs = false;
  int itemPerPage = 1;
  int adRewardID = 0;
  int rewardAmount = 0;
  bool developmentBuild = false;
  int currencyID = 1;
  std::string lockedSprite;
  std::string unlockedSprite;
  std::string adWatchIcon;
  std::string backButtonText;
  std::string purchaseButtonText;
  std::string purchasedText;
  std::string rewardedAdButtonText;
  std::string previousPageButtonText;
  std::string nextPageButtonText;
  std::string inUseText;
  std::string lockedText;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = ShopPanelData;
    return std::make_tuple(Field("showPreviewForLockedItems", &D::showPreviewForLockedItems),
                           Field("showIconsForTabs", &D::showIconsForTabs), Field("itemPerPage", &D::itemPerPage),
                           Field("adRewardID", &D::adRewardID), Field("rewardAmount", &D::rewardAmount),
                           Field("developmentBuild", &D::developmentBuild), Field("currencyID", &D::currencyID),
                           Field("lockedSprite", &D::lockedSprite), Field("unlockedSprite", &D::unlockedSprite),
                           Field("adWatchIcon", &D::adWatchIcon), Field("backButtonText", &D::backButtonText),
                           Field("purchaseButtonText", &D::purchaseButtonText),
                           Field("purchasedText", &D::purchasedText),
                           Field("rewardedAdButtonText", &D::rewardedAdButtonText),
                           Field("previousPageButtonText", &D::previousPageButtonText),
                           Field("nextPageButtonText", &D::nextPageButtonText), Field("inUseText", &D::inUseText),
                           Field("lockedText", &D::lockedText));
  }
};

// Registers the four templates. The panel's designer data comes from its asset; a broken asset gives an
// error line and a panel with the defaults, whose buttons are still found by their object names.
void RegisterShopPanelTemplates();

}  // namespace plix::modules::ui
