/*
 * Defines the content-item aliases that the shop and UI interfaces also use, and the access to
 * those items. The settings interface lists items by kind, changes them and exposes events for
 * added, replaced and deleted items. The manager looks items up by id or name.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/delegate.h"
#include "sdk/core/i_module.h"

namespace plix::core {

using ContentItem = std::shared_ptr<content::PlixContentItem>;
using ContentItemList = std::vector<ContentItem>;

using ContentItemAddition = Delegate<void(const ContentItem& newItem)>;
using ContentItemDeletion = Delegate<void(const ContentItemList& deletedItem)>;
using ContentItemReplacement = Delegate<void(const ContentItem& newItem, const ContentItem& oldItem)>;

class IGameModSettings {
 public:
  virtual ~IGameModSettings() = default;
  virtual ContentItemAddition::Event& ContentItemAdded() = 0;
  // The handler gets the new item first and the old one second. Both have the same type, so
  // swapped parameters still compile.
  virtual ContentItemReplacement::Event& ContentItemReplaced() = 0;
  // One event carries a whole list, so a handler has to loop over it.
  virtual ContentItemDeletion::Event& ContentItemsDeleted() = 0;
  virtual ContentItemList GetCurrencyItems() = 0;
  virtual ContentItemList GetInventoryItems() = 0;
  virtual ContentItemList GetShopCategoryItems() = 0;
  virtual ContentItemList GetUIPanelItems() = 0;
  virtual ContentItemList GetUIPopupItems() = 0;
  virtual ContentItemList GetUITemplateItems() = 0;
  virtual ContentItemList GetShopOfferItems() = 0;
  virtual std::vector<std::shared_ptr<content::RewardContentItem>> GetRewards() = 0;
  // Same order as in the replacement event: new item first, then the original.
  virtual void AddContentItem(ContentItem newItem, ContentItem originalItem) = 0;
  virtual void DeleteContentItem(ContentItem item) = 0;
  virtual int GetRetryScreenWaitingSeconds() = 0;
  virtual int GetRewardMultiplierAfterAdWatch() = 0;
};

class IGameModManager : public IModule, public IConfigurable<IGameModSettings> {
 public:
  virtual ContentItem GetContentItemById(int itemId) = 0;
  virtual ContentItemList GetContentItemsById(const std::vector<int>& itemIds) = 0;
  virtual ContentItem GetContentItemByName(const std::string& itemName) = 0;
  virtual std::shared_ptr<content::RewardContentItem> GetRewardItem(int rewardContentItemID) = 0;
  virtual std::vector<int> GetExcludedLevels() = 0;
  virtual std::vector<int> GetLevelSequence() = 0;
};

}  // namespace plix::core
