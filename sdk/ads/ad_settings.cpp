/*
 * Makes the mediation adapter under shared ownership, which its weak references to itself rely on.
 */
#include "sdk/ads/ad_settings.h"

#include "sdk/ads/max_ad_provider_adapter.h"

namespace plix::ads {

std::shared_ptr<IAdProviderAdapter> AdSettings::GetAdapter() { return std::make_shared<MAXAdProviderAdapter>(); }

}  // namespace plix::ads
