#pragma once

#include "sdk/core/i_game_economics_manager.h"

namespace plix::modules::game_economics {

// The content module's grant for new players, which the shop-offer module hands to it once the offers
// are loaded; only the content module's `OnModulesLoaded` runs it. When the data module has just stored
// its default currency record, every currency of the content settings gets its default amount; when it
// has just stored the default inventory, every default inventory item is gifted through the offers
// whose package starts with it, and each gifted item is put in use. Each flag is cleared once its part
// has run, so a player gets the grant once.
void GrantDefaultContent(core::IGameEconomicsManager& economics);

}  // namespace plix::modules::game_economics
