/*
 * Answers lookups of content items and rewards from maps built out of the settings, and parses
 * level lists from remote text. Initialize takes the settings, builds the maps and subscribes to
 * additions and deletions, each of which rebuilds the maps as a whole; Dispose ends the
 * subscriptions. The level lists are not kept but read afresh on each call.
 */
#include "sdk/content/game_mod_manager.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/core/plix_game_manager.h"

namespace plix::content {
namespace {

// The remote text of `key` split at ",", each piece read as a number; pieces that are not are left
// out. Empty when the global A/B switch is off or there is no A/B module.
std::vector<int> RemoteLevels(const std::string& key) {
  std::vector<int> levels;
  auto* hub = core::PlixGameManager::Instance();
  if (!hub || !hub->PlixGlobalConfig() || !hub->PlixGlobalConfig()->abTestingEnabled) return levels;
  auto abTesting = hub->ABTestingManager();
  if (!abTesting) return levels;
  auto text = abTesting->GetString(key);
  if (text.empty()) return levels;
  std::string_view rest = text;
  while (true) {
    auto comma = rest.find(',');
    // For "5,x,12" the pieces are 5, x and 12, and the result is 5, 12. When no comma is left,
    // substr takes the whole remainder, so the last piece is read before the loop ends.
    if (auto level = engine::invariant::ParseInt(rest.substr(0, comma))) levels.push_back(*level);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return levels;
}

std::string TextOf(const RewardContentItem& reward) {
  return fmt::format("({}) {}", reward.ItemID(), reward.ItemName());
}

}  // namespace

// The event handlers capture this object, so they must be gone from the settings before it dies.
GameModManager::~GameModManager() { Dispose(); }

void GameModManager::Initialize(std::shared_ptr<core::IGameModSettings> given) {
  // The cast comes first: if it throws, the former settings, maps and subscriptions stay as they
  // were. Dispose then has to run before the settings are replaced, since it unsubscribes from
  // those held at that time.
  auto own = core::SettingsAs<GameModSettings>(given);
  Dispose();
  initRequested = true;
  settings = std::move(own);
  RebuildIndexes();
  if (settings) {
    addedToken_ = settings->ContentItemAdded().Subscribe([this](const ContentItemPtr&) { RebuildIndexes(); });
    deletedToken_ = settings->ContentItemsDeleted().Subscribe([this](const ContentItemPtrList&) { RebuildIndexes(); });
  }
  if (!initCompleted) CompleteInit();
}

// Keeps the settings and the maps, so lookups still answer afterwards from what was last indexed.
void GameModManager::Dispose() {
  if (!settings) return;
  settings->ContentItemAdded().Unsubscribe(addedToken_);
  settings->ContentItemsDeleted().Unsubscribe(deletedToken_);
  addedToken_ = {};
  deletedToken_ = {};
}

void GameModManager::RebuildIndexes() {
  // The new maps are filled aside and moved in at the end, so the old ones stay whole until then;
  // without settings they all end up empty.
  std::map<int, ContentItemPtr> byId;
  std::map<std::string, ContentItemPtr> byName;
  std::map<int, std::shared_ptr<RewardContentItem>> rewards;
  if (settings) {
    for (const auto& item : settings->ContentItems()) {
      if (!item) continue;
      // Two items of one id cannot both be found by it: the first keeps the id, as with names.
      auto [id, newId] = byId.try_emplace(item->ItemID(), item);
      if (!newId) {
        engine::Log::Error(fmt::format("{} has a duplicate id with {}", item->ToString(), id->second->ToString()));
      }
      // An item whose id was taken is still indexed by name: of (4) Gold and (4) Gem, id 4 finds
      // Gold, and the name Gem finds the second item.
      auto [named, newName] = byName.try_emplace(item->ItemName(), item);
      if (!newName) {
        engine::Log::Error(fmt::format("{} has a duplicate name with {}", item->ToString(), named->second->ToString()));
      }
    }
    for (const auto& reward : settings->GetRewards()) {
      if (!reward) continue;
      auto [id, added] = rewards.try_emplace(reward->ItemID(), reward);
      if (!added)
        engine::Log::Error(fmt::format("{} has a duplicate id with {}", TextOf(*reward), TextOf(*id->second)));
    }
  }
  contentItemCacheById = std::move(byId);
  contentItemCacheByName = std::move(byName);
  rewardsIDCache = std::move(rewards);
}

ContentItemPtr GameModManager::GetContentItemById(int itemId) {
  auto it = contentItemCacheById.find(itemId);
  return it == contentItemCacheById.end() ? nullptr : it->second;
}

ContentItemPtrList GameModManager::GetContentItemsById(const std::vector<int>& itemIds) {
  ContentItemPtrList items;
  for (int id : itemIds) {
    if (auto item = GetContentItemById(id)) items.push_back(std::move(item));
  }
  return items;
}

ContentItemPtr GameModManager::GetContentItemByName(const std::string& itemName) {
  auto it = contentItemCacheByName.find(itemName);
  return it == contentItemCacheByName.end() ? nullptr : it->second;
}

std::shared_ptr<RewardContentItem> GameModManager::GetRewardItem(int rewardContentItemID) {
  auto it = rewardsIDCache.find(rewardContentItemID);
  return it == rewardsIDCache.end() ? nullptr : it->second;
}

std::vector<int> GameModManager::GetExcludedLevels() {
  auto levels = RemoteLevels("excludedLevels");
  // Sorting leaves repeated numbers in.
  std::sort(levels.begin(), levels.end());
  return levels;
}

std::vector<int> GameModManager::GetLevelSequence() { return RemoteLevels("levelSequence"); }

void GameModManager::OnModulesLoaded() {
  // The exchange empties the member before the grant runs, so a second call, even one made from
  // inside the grant, does not run it again.
  if (auto grant = std::exchange(defaultContentGrant_, nullptr)) grant();
  if (!initCompleted) CompleteInit();
}

}  // namespace plix::content
