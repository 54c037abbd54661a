/*
 * Answers two item lookups by forwarding them to the content module's settings at call time, so
 * nothing is cached here. Both share one helper to find those settings and turn a null result into
 * an empty list.
 */
#include "sdk/modules/game_economics/game_economics_settings.h"

#include "sdk/core/plix_game_manager.h"

namespace plix::modules::game_economics {
namespace {

std::shared_ptr<core::IGameModSettings> ContentSettings(std::shared_ptr<core::IGameModManager> gameModManager) {
  if (!gameModManager) {
    // Only a null argument leads to the hub; a given module without settings does not.
    auto* hub = core::PlixGameManager::Instance();
    gameModManager = hub ? hub->GameModManager() : nullptr;
  }
  return gameModManager ? gameModManager->GetSettings() : nullptr;
}

}  // namespace

core::ContentItemList GameEconomicsSettings::GetShopCategoryItems(
    std::shared_ptr<core::IGameModManager> gameModManager) {
  auto content = ContentSettings(std::move(gameModManager));
  return content ? content->GetShopCategoryItems() : core::ContentItemList{};
}

core::ContentItemList GameEconomicsSettings::GetCurrencyItems(std::shared_ptr<core::IGameModManager> gameModManager) {
  auto content = ContentSettings(std::move(gameModManager));
  return content ? content->GetCurrencyItems() : core::ContentItemList{};
}

}  // namespace plix::modules::game_economics
