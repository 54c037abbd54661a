#pragma once

#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "sdk/content/content_item.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/module_settings.h"

namespace plix::content {

// The content module's settings: every content item of the game, the reward items and three numbers
// the UI module reads. Designer data; only designers' tools add, replace or delete items, and each
// change is announced to the listeners of this settings object.
class GameModSettings : public core::ModuleSettings, public core::IGameModSettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/GameModSettings";

  core::ContentItemAddition::Event& ContentItemAdded() override { return listeners_.added; }
  core::ContentItemReplacement::Event& ContentItemReplaced() override { return listeners_.replaced; }
  core::ContentItemDeletion::Event& ContentItemsDeleted() override { return listeners_.deleted; }

  ContentItemPtrList& ContentItems() { return contentItems; }
  const ContentItemPtrList& ContentItems() const { return contentItems; }
  void ContentItems(ContentItemPtrList items) { contentItems = std::move(items); }

  // Each a new list of the items of one kind, in list order.
  ContentItemPtrList GetCurrencyItems() override;
  ContentItemPtrList GetInventoryItems() override;
  ContentItemPtrList GetShopCategoryItems() override;
  ContentItemPtrList GetUIPanelItems() override;
  ContentItemPtrList GetUIPopupItems() override;
  ContentItemPtrList GetUITemplateItems() override;
  ContentItemPtrList GetShopOfferItems() override;

  std::vector<std::shared_ptr<RewardContentItem>> GetRewards() override { return rewards; }
  void SetRewards(std::vector<std::shared_ptr<RewardContentItem>> value) { rewards = std::move(value); }
  int GetRetryScreenWaitingSeconds() override { return retryScreenWaitingSeconds; }
  void SetRetryScreenWaitingSeconds(int value) { retryScreenWaitingSeconds = value; }
  int GetRewardMultiplierAfterAdWatch() override { return rewardMultiplierAfterAdWatch; }
  void SetRewardMultiplierAfterAdWatch(int value) { rewardMultiplierAfterAdWatch = value; }
  int GetAskAppReviewInHours() const { return askAppReviewInHours; }
  void SetAskAppReviewInHours(int value) { askAppReviewInHours = value; }

  // The next free id: one more than the last one handed out, counting from the largest id present
  // when counting began, so a deleted item's id is never handed out again.
  int GetNextItemID();

  // New items of each kind with the next free id; not added to the list.
  ContentItemPtr CreateShopCategoryItem();
  ContentItemPtr CreateShopOfferItem();
  ContentItemPtr CreateInventoryItem();
  ContentItemPtr CreateCurrencyItem();
  ContentItemPtr CreateUIPanelItem();
  ContentItemPtr CreateUITemplateItem();
  ContentItemPtr CreateUIPopupItem();

  // Without `originalItem`, appends `newItem` and raises `ContentItemAdded`. With it, every item of the
  // original's id makes way for `newItem`, which takes the place of the last of them, and
  // `ContentItemReplaced` is raised; when no item has that id, `newItem` is appended as an addition.
  void AddContentItem(ContentItemPtr newItem, ContentItemPtr originalItem) override;
  // Removes every item of the item's id; raises `ContentItemsDeleted` with them when there were any.
  void DeleteContentItem(ContentItemPtr item) override;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = GameModSettings;
    return std::tuple_cat(core::ModuleSettings::JsonFields(),
                          std::make_tuple(Field("contentItems", &S::contentItems), Field("lastItemId", &S::lastItemId),
                                          Field("rewards", &S::rewards),
                                          Field("retryScreenWaitingSeconds", &S::retryScreenWaitingSeconds),
                                          Field("rewardMultiplierAfterAdWatch", &S::rewardMultiplierAfterAdWatch),
                                          Field("askAppReviewInHours", &S::askAppReviewInHours)));
  }

 private:
  // Listeners belong to one settings object: a copy starts with none, and assigning designer data to
  // the object keeps its own.
  struct Listeners {
    Listeners() = default;
    Listeners(const Listeners&) {}
    Listeners& operator=(const Listeners&) { return *this; }

    core::ContentItemAddition::Event added;
    core::ContentItemReplacement::Event replaced;
    core::ContentItemDeletion::Event deleted;
  };

  ContentItemPtrList contentItems;
  int lastItemId = -1;
  std::vector<std::shared_ptr<RewardContentItem>> rewards;
  int retryScreenWaitingSeconds = 5;
  int rewardMultiplierAfterAdWatch = 2;
  int askAppReviewInHours = 72;
  Listeners listeners_;
};

}  // namespace plix::content
