#pragma once

#include "sdk/core/event_data_listeners.h"
#include "sdk/core/i_ad_manager.h"

namespace plix::ads {

// The listener list of one ad-provider event kind.
class AdProviderEvent : public core::EventDataListeners<AdProviderEvent> {};

}  // namespace plix::ads
