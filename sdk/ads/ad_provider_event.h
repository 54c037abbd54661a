#pragma once

#include "sdk/core/ad_manager.h"
#include "sdk/core/event_data_listeners.h"

namespace plix::ads {

// The listener list of one ad-provider event kind.
class AdProviderEvent : public core::EventDataListeners<AdProviderEvent> {};

}  // namespace plix::ads
