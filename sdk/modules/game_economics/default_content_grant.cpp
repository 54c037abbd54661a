/*
 * Gives a new player the starting currencies and items, each part under its own flag in the data
 * module. Currencies are added straight to the record, while items go through gifted purchases and
 * so also leave transactions behind.
 */
#include "sdk/modules/game_economics/default_content_grant.h"

#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"

namespace plix::modules::game_economics {
namespace {

void GiveDefaultCurrencies(core::IDataManager& data, core::IGameModSettings& content) {
  for (const auto& currency : content.GetCurrencyItems()) {
    auto amount = currency ? currency->GetDetail<content::AmountDetail>() : nullptr;
    if (!amount) continue;
    data::ChangeAndSave(data.GetCurrency(), [&](data::CurrencyData& record) {
      record.AddCurrency(currency->ItemID(), amount->DefaultAmount());
    });
  }
}

// Only the first package item counts: a package of items 7 and 9 matches 7, not 9.
bool StartsWith(const content::PlixContentItem& offer, int itemId) {
  auto package = offer.GetDetail<content::PackageDetail>();
  return package && !package->Items().empty() && package->Items().front().itemId == itemId;
}

void GiftDefaultItems(core::IGameModSettings& content, core::IGameEconomicsManager& economics) {
  auto offers = content.GetShopOfferItems();
  for (const auto& item : content.GetInventoryItems()) {
    auto isDefault = item ? item->GetDetail<content::DefaultItemDetail>() : nullptr;
    if (!isDefault || !isDefault->IsDefaultItem()) continue;
    for (const auto& offer : offers) {
      if (!offer || !StartsWith(*offer, item->ItemID())) continue;
      // The game economics manager calls back for a gift before PurchaseOffer returns, so the
      // captured reference is still valid then.
      economics.PurchaseOffer(offer, true, [&economics](const core::ContentItem& gifted, bool success) {
        if (success) economics.ActivateOfferItem(gifted);
      });
    }
  }
}

}  // namespace

void GrantDefaultContent(core::IGameEconomicsManager& economics) {
  auto* hub = core::PlixGameManager::Instance();
  auto data = hub ? hub->DataManager() : nullptr;
  auto contentModule = hub ? hub->GameModManager() : nullptr;
  auto content = contentModule ? contentModule->GetSettings() : nullptr;
  // Leaving before the flags are touched keeps the grant due for a later call.
  if (!data || !content) return;
  if (data->IsCurrencyNeedsInitialization()) {
    GiveDefaultCurrencies(*data, *content);
    // Cleared after the currencies are given, so an exception on the way would leave the flag set.
    data->SetCurrencyNeedsInitialization(false);
  }
  if (data->IsInventoryNeedsInitialization()) {
    GiftDefaultItems(*content, economics);
    data->SetInventoryNeedsInitialization(false);
  }
}

}  // namespace plix::modules::game_economics
