#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "sdk/content/content_item.h"
#include "sdk/core/i_game_economics_manager.h"
#include "sdk/core/module_settings.h"
#include "sdk/modules/game_economics/payout_rules.h"

namespace plix::modules::game_economics {

// The shop-offer module's settings: the payout items and one set of payout rules per context.
// Designer data; item names and ids and payout contexts are meant to be unique.
class GameEconomicsSettings : public core::ModuleSettings, public core::IGameEconomicsSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/GameEconomicsSettings";

  const std::vector<std::shared_ptr<content::PayoutContentItem>>& PayoutContentItems() const {
    return payoutContentItems;
  }
  void PayoutContentItems(std::vector<std::shared_ptr<content::PayoutContentItem>> items) {
    payoutContentItems = std::move(items);
  }
  const std::vector<std::shared_ptr<PayoutSpecification>>& AllPayoutSpecs() const { return allPayoutSpecs; }
  void AllPayoutSpecs(std::vector<std::shared_ptr<PayoutSpecification>> specs) { allPayoutSpecs = std::move(specs); }

  std::vector<std::shared_ptr<PayoutSpecification>> GetAllPayoutSpecs() override { return allPayoutSpecs; }
  std::vector<std::shared_ptr<content::PayoutContentItem>> GetPayoutContentItems() override {
    return payoutContentItems;
  }
  // The shop-category, or currency, items of the content module's settings: the given module's, or the
  // hub's when none is given; empty without one.
  core::ContentItemList GetShopCategoryItems(std::shared_ptr<core::IGameModManager> gameModManager = nullptr) override;
  core::ContentItemList GetCurrencyItems(std::shared_ptr<core::IGameModManager> gameModManager = nullptr) override;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = GameEconomicsSettings;
    return std::tuple_cat(core::ModuleSettings::JsonFields(),
                          std::make_tuple(Field("payoutContentItems", &S::payoutContentItems),
                                          Field("allPayoutSpecs", &S::allPayoutSpecs)));
  }

 private:
  std::vector<std::shared_ptr<content::PayoutContentItem>> payoutContentItems;
  std::vector<std::shared_ptr<PayoutSpecification>> allPayoutSpecs;
};

}  // namespace plix::modules::game_economics
