#pragma once

#include <cstdint>
#include <memory>

#include "sdk/core/game_event_type.h"
#include "sdk/core/i_data_manager.h"
#include "sdk/core/module_types.h"

// What the stored records reach outside themselves: the backend's server time, and the hub's game
// event bus and data module. Without a hub (or without the module) the calls do nothing.
namespace plix::data {

// Unix milliseconds of the backend's corrected server time, read afresh on every call.
std::int64_t ServerNow();

void DispatchGameEvent(core::GameEventType eventType, core::EventData eventData = std::nullopt);

// The hub's data module, or null.
std::shared_ptr<core::IDataManager> HubDataManager();

// The stored tracking record's level state update, when the data module has the record.
void DispatchLevelStateUpdate();

}  // namespace plix::data
