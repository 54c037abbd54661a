/*
 * Checks how inventory entries are picked by the shop category of the content item that shares
 * their id. A hub is started over a few items, amounts are added by id, and a category text is
 * then looked up. Entries are added without a category, so the answer has to come from the content
 * module.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/game_mod_manager.h"
#include "sdk/data/inventory_data.h"
#include "tests/sdk/core/plix_fixture.h"

namespace {

using namespace plix::content;
using plix::data::InventoryData;
using plix::data::InventoryEntry;

class InventoryCategoryTest : public plix_test::PlixTest {
 protected:
  // The hub with the content module over `items`, initialised on its first frame.
  void StartHub(ContentItemPtrList items) {
    auto settings = std::make_shared<GameModSettings>();
    settings->ContentItems(std::move(items));
    tw.container().BindInstance<plix::core::IGameModManager>(std::make_shared<GameModManager>());
    tw.container().BindInstance<plix::core::IGameModSettings>(settings);
    CreateHub(std::make_shared<plix_test::HeldStep>("Root"));
    tw.Step();
  }

  static ContentItemPtr InCategory(int id, int categoryId) {
    auto item = ContentItemUtility::CreateInventoryItem(id);
    item->GetDetail<ShopCategoryDetail>()->CategoryId(categoryId);
    return item;
  }
};

TEST_F(InventoryCategoryTest, EntriesAreTakenByTheirItemsShopCategoryWrittenInDecimal) {
  auto noCategory = ContentItemUtility::CreateCurrencyItem(4);
  StartHub({InCategory(1, 3), InCategory(2, 7), InCategory(3, 3), noCategory});
  InventoryData inventory;
  // Ids are added out of numeric order to show that results follow the order of adding: category 3
  // gives 3, then 1. Id 9 has no content item and id 4 no category.
  for (int id : {3, 2, 9, 4, 1}) inventory.AddItem(id, 1);
  auto entry = [&](int id) { return inventory.GetItemByID(id); };

  EXPECT_EQ(inventory.GetCategoryItems("3"), (std::vector<std::shared_ptr<InventoryEntry>>{entry(3), entry(1)}));
  EXPECT_EQ(inventory.GetCategoryItems("7"), std::vector<std::shared_ptr<InventoryEntry>>{entry(2)});
  // The text has to equal the decimal form exactly, so a leading zero or space finds nothing. Here
  // 9 is an item id, not a category.
  for (const char* text : {"03", " 3", "", "9"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(inventory.GetCategoryItems(text).empty());
  }
}

TEST_F(InventoryCategoryTest, WithoutAContentModuleNoEntryHasACategory) {
  InventoryData inventory;
  inventory.AddItem(1, 1);
  // Even zero finds nothing, so a missing item is not taken for one in category 0.
  EXPECT_TRUE(inventory.GetCategoryItems("0").empty());
}

}  // namespace
