/*
 * Gives the stored records their way to server time, the event bus and the data module. The hub is
 * looked up afresh on each call, so no pointer to it is kept here.
 */
#include "sdk/data/record_services.h"

#include "sdk/core/plix_game_manager.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/platform/backend_client.h"

namespace plix::data {

std::int64_t ServerNow() { return engine::ToUnixMilliseconds(platform::BackendClient::ServerTime()); }

void DispatchGameEvent(core::GameEventType eventType, core::EventData eventData) {
  auto* hub = core::PlixGameManager::Instance();
  // Without a bus the event is dropped, not queued.
  if (auto events = hub ? hub->GameEventManager() : nullptr) events->DispatchGameEvent(eventType, std::move(eventData));
}

std::shared_ptr<core::IDataManager> HubDataManager() {
  auto* hub = core::PlixGameManager::Instance();
  return hub ? hub->DataManager() : nullptr;
}

void DispatchLevelStateUpdate() {
  auto dataManager = HubDataManager();
  auto tracking = dataManager ? dataManager->GetTracking() : nullptr;
  // Both the holder and its record can be null, so each is checked.
  if (tracking && tracking->Data()) tracking->Data()->DispatchLevelStateUpdate();
}

}  // namespace plix::data
