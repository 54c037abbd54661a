#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "sdk/content/content_item.h"
#include "sdk/content/game_mod_settings.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/module_base.h"
#include "sdk/core/module_factory.h"

namespace plix::content {

// The content module: finds the settings' content items by id and by name and their reward items by
// id, and reads the remote level lists. Complete as soon as the hub has initialised it. The indexes
// follow additions and deletions in the settings; a replacement shows only after the next of them.
class GameModManager : public core::ModuleBase<core::IGameModManager, core::IGameModSettings, GameModSettings>,
                       public core::ModuleContext<core::module_keys::GameMod> {
 public:
  enum class SupportedContextKeys { Base };

  ~GameModManager() override;

  // The settings must be a `GameModSettings` or none; another kind throws std::bad_cast.
  void Initialize(std::shared_ptr<core::IGameModSettings> settings) override;
  // Stops following the settings' changes.
  void Dispose() override;

  ContentItemPtr GetContentItemById(int itemId) override;
  // The item of each id, in the order given; ids without an item are skipped.
  ContentItemPtrList GetContentItemsById(const std::vector<int>& itemIds) override;
  ContentItemPtr GetContentItemByName(const std::string& itemName) override;
  std::shared_ptr<RewardContentItem> GetRewardItem(int rewardContentItemID) override;
  // The remote text "excludedLevels" as numbers, ascending; empty with the global A/B switch off.
  std::vector<int> GetExcludedLevels() override;
  // The remote text "levelSequence" as numbers, in order; empty with the global A/B switch off.
  std::vector<int> GetLevelSequence() override;

  // The grant that gives a new player the default currencies and inventory items. It writes the data
  // records and gifts through the shop offers, so the shop-offer module hands it over.
  void DefaultContentGrant(std::function<void()> grant) { defaultContentGrant_ = std::move(grant); }
  // Runs the grant handed over last, once, and completes the module's start when `Initialize` has not:
  // the start completes, and `InitCompleted` is raised, once, whichever of the two comes first.
  void OnModulesLoaded();

 private:
  void RebuildIndexes();

  std::map<int, ContentItemPtr> contentItemCacheById;
  std::map<std::string, ContentItemPtr> contentItemCacheByName;
  std::map<int, std::shared_ptr<RewardContentItem>> rewardsIDCache;
  std::function<void()> defaultContentGrant_;
  engine::EventToken addedToken_;
  engine::EventToken deletedToken_;
};

}  // namespace plix::content

template <>
struct engine::EnumNames<plix::content::GameModManager::SupportedContextKeys> {
  static constexpr std::array<std::string_view, 1> names{"Base"};
};
