/*
 * Connects a label to the currency record: `Start` subscribes, sets the icon and requests the
 * record, and `OnCurrencyLoaded` writes the amount whenever the record arrives. `holder_` is kept
 * from `Start` so that `OnDestroy` unsubscribes from the same object.
 */
#include "sdk/modules/ui/ui_currency_entry.h"

#include "engine/invariant.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::modules::ui {
namespace {

using Listener = data::GameData<data::CurrencyData>::OnDataLoadedCallback;

}  // namespace

void UICurrencyEntry::Start() {
  auto* hub = core::PlixGameManager::Instance();
  auto dataManager = hub ? hub->DataManager() : nullptr;
  holder_ = dataManager ? dataManager->GetCurrency() : nullptr;
  if (holder_) {
    holder_->SubscribeDataLoadedListener(
        Listener(this, "OnCurrencyLoaded",
                 [this](const std::shared_ptr<data::CurrencyData>& record) { OnCurrencyLoaded(record); }));
  }
  auto content = hub ? hub->GameModManager() : nullptr;
  auto currency = content ? content->GetContentItemById(currencyID) : nullptr;
  auto icon = currency ? currency->GetDetail<content::IconDetail>() : nullptr;
  if (currencyIcon && icon) currencyIcon->sprite = icon->ItemIcon();
  // Requested last, so that even an answer given during this call finds the listener in place.
  if (holder_) holder_->RequestData();
}

void UICurrencyEntry::OnDestroy() {
  // Built without a callback: the owner and the name identify the listener, so the name must stay
  // the same as in `Start`.
  if (holder_) holder_->UnsubscribeDataLoadedListener(Listener(this, "OnCurrencyLoaded"));
  holder_ = nullptr;
}

void UICurrencyEntry::OnCurrencyLoaded(const std::shared_ptr<data::CurrencyData>& record) {
  // Stays 0 when there is no record or it has no entry for this currency, so the label then shows
  // 0.
  int amount = 0;
  if (record) {
    for (const auto& entry : record->currencies) {
      if (entry && entry->currencyID == currencyID) {
        amount = entry->amount;
        break;
      }
    }
  }
  if (currencyAmount) currencyAmount->text = engine::invariant::ToString(amount);
}

}  // namespace plix::modules::ui
