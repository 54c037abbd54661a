#include "sdk/modules/ui/ui_shop_content.h"

#include "engine/object.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::modules::ui {

std::shared_ptr<core::IGameEconomicsManager> HubEconomics() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameEconomicsManager() : nullptr;
}

std::shared_ptr<core::IGameModManager> HubContent() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameModManager() : nullptr;
}

std::shared_ptr<core::IUIManager> HubUI() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->UIManager() : nullptr;
}

std::shared_ptr<core::IAdManager> HubAds() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->AdManager() : nullptr;
}

std::shared_ptr<core::IGameEventManager> HubGameEvents() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameEventManager() : nullptr;
}

std::shared_ptr<core::IGameStateManager> HubGameState() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->GameStateManager() : nullptr;
}

void DispatchGameEvent(core::GameEventType kind, core::EventData eventData) {
  if (auto events = HubGameEvents()) events->DispatchGameEvent(kind, std::move(eventData));
}

void SetGameState(core::GameState state) {
  if (auto gameState = HubGameState()) gameState->SetCurrentState(state);
}

std::string IconOf(const content::PlixContentItem& item) {
  auto icon = item.GetDetail<content::IconDetail>();
  return icon ? icon->ItemIcon() : std::string();
}

std::string IconOf(int itemId) {
  auto content = HubContent();
  auto item = content ? content->GetContentItemById(itemId) : nullptr;
  return item ? IconOf(*item) : std::string();
}

int PackageItemId(const content::PlixContentItem& offer) {
  auto package = offer.GetDetail<content::PackageDetail>();
  return package && !package->Items().empty() ? package->Items().front().itemId : -1;
}

bool IsOwned(const core::ContentItem& offer, bool isAvailable, bool isUnlocked) {
  if (!offer || !isUnlocked || isAvailable) return false;
  auto economics = HubEconomics();
  int itemId = PackageItemId(*offer);
  return economics && itemId >= 0 && economics->GetAmountInPlayer(itemId) > 0;
}

int CurrencyAmount(const data::CurrencyData* record, int currencyID) {
  if (!record) return 0;
  for (const auto& entry : record->currencies) {
    if (entry && entry->currencyID == currencyID) return entry->amount;
  }
  return 0;
}

void SetShown(engine::Component* element, bool shown) {
  if (element) element->gameObject().SetActive(shown);
}

void ResetScale(engine::Component* element) {
  if (element) element->transform().localScale = engine::Vector3::one();
}

void SetText(engine::ui::Text* label, std::string text) {
  if (label) label->text = std::move(text);
}

}  // namespace plix::modules::ui
