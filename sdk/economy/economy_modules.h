#pragma once

#include <memory>

#include "sdk/core/game_event_type.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/module_enums.h"
#include "sdk/core/module_types.h"

// The SDK modules the economy's screens and widgets use, reached through the hub. Each may be absent: an
// absent ad module has no ad to show, and the state and event calls then do nothing.
namespace plix::economy {

std::shared_ptr<core::IAdManager> EconomicsAdManager();
void SetEconomicsGameState(core::GameState state);
void DispatchEconomicsGameEvent(core::GameEventType eventType, core::EventData eventData = std::nullopt);

}  // namespace plix::economy
