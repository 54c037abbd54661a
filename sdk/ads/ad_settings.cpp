#include "sdk/ads/ad_settings.h"

namespace plix::ads {

std::shared_ptr<IAdProviderAdapter> AdSettings::GetAdapter() { return nullptr; }

}  // namespace plix::ads
