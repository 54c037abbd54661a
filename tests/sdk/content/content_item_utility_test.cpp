/*
 * These tests fix what the content item utility produces: the tag and details each kind of item
 * starts with, how details are named and cloned, and how item lists are filtered. Creation adds
 * details in a set order and names each from the item as it is at that moment. Filters return the
 * same item pointers in list order, so results are compared by pointer. The last test covers the
 * table of validation errors that may be ignored per item kind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"

namespace {

using namespace plix::content;

// A generated name holds id, item name, tag and type, so comparing the names in order verifies all
// of these at once.
std::vector<std::string> DetailNames(const PlixContentItem& item) {
  std::vector<std::string> names;
  for (const auto& detail : item.ItemDetails()) names.push_back(detail->Name());
  return names;
}

// Every kind's recipe: exactly one tag, then its details in order, each new, untagged and named after
// the item.
TEST(ContentItemUtilityTest, EachKindIsMadeWithItsTagAndItsDetailsInOrder) {
  // The item is made through a function inside the loop, so a failure during creation is reported
  // under the trace of its kind.
  struct Case {
    const char* kind;
    std::function<ContentItemPtr()> make;
    const char* tag;
    std::vector<std::string> details;
  };
  // The shop category is the one kind here created with a name, hence "3-Hats_notag-IconDetail".
  // The others have an empty name, which leaves nothing between the dash and the underscore, as in
  // "7-_notag-AmountDetail".
  const std::vector<Case> cases = {
      {"currency",
       [] { return ContentItemUtility::CreateCurrencyItem(7); },
       "qmt_currency",
       {"7-_notag-AmountDetail", "7-_notag-IconDetail"}},
      {"shop category",
       [] { return ContentItemUtility::CreateShopCategoryItem(3, "Hats"); },
       "qmt_shopcategory",
       {"3-Hats_notag-IconDetail"}},
      {"inventory",
       [] { return ContentItemUtility::CreateInventoryItem(4); },
       "qmt_inventory",
       {"4-_notag-ShopCategoryDetail", "4-_notag-DefaultItemDetail", "4-_notag-IconDetail", "4-_notag-TemplateDetail",
        "4-_notag-PriceDetail", "4-_notag-UnlockDetail"}},
      {"UI template",
       [] { return ContentItemUtility::CreateUITemplateItem(5); },
       "qmt_ui_prefab",
       {"5-_notag-TemplateDetail"}},
      {"UI panel", [] { return ContentItemUtility::CreateUIPanelItem(6); }, "qmt_ui_panel", {"6-_notag-UIPanelDetail"}},
      {"UI popup",
       [] { return ContentItemUtility::CreateUIPopupItem(8); },
       "qmt_ui_popup",
       {"8-_notag-TemplateDetail", "8-_notag-IconDetail", "8-_notag-UIPopupDetail"}},
      {"shop offer",
       [] { return ContentItemUtility::CreateShopOfferItem(9); },
       "qmt_shopoffer",
       {"9-_notag-UIInfoDetail", "9-_notag-ShopCategoryDetail", "9-_notag-IconDetail", "9-_notag-RibbonDetail",
        "9-_notag-PriceDetail", "9-_notag-AvailabilityDetail", "9-_notag-UnlockDetail", "9-_notag-PackageDetail"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto item = c.make();
    EXPECT_EQ(item->ItemTags(), std::vector<std::string>{c.tag});
    EXPECT_EQ(DetailNames(*item), c.details);
    // The tag is also read directly, because a detail's name does not follow later changes to its
    // tag.
    for (const auto& detail : item->ItemDetails()) EXPECT_TRUE(detail->ItemDetailTag().empty());
  }
  // A new currency amount starts at 0 with the full int range as its limits, so it passes the
  // range validation before anything is configured.
  auto currency = ContentItemUtility::CreateCurrencyItem(7);
  EXPECT_EQ(currency->ItemName(), "");
  auto amount = currency->GetDetail<AmountDetail>();
  EXPECT_EQ(amount->DefaultAmount(), 0);
  EXPECT_EQ(amount->MinAmount(), INT_MIN);
  EXPECT_EQ(amount->MaxAmount(), INT_MAX);
}

// The name is fixed when the detail is added. The icon, added while the name was empty, keeps
// "12-_notag-IconDetail" after the item becomes Crown, while the ribbon added afterwards carries
// the new name. Code must not use a detail's name to look up its item's current name.
TEST(ContentItemUtilityTest, ADetailKeepsTheNameItWasGivenWhenTheItemIsRenamedLater) {
  auto item = ContentItemUtility::CreateInventoryItem(12);
  item->ItemName("Crown");
  EXPECT_EQ(item->GetDetail<IconDetail>()->Name(), "12-_notag-IconDetail");
  EXPECT_EQ(ContentItemUtility::AddDetail<RibbonDetail>(*item)->Name(), "12-Crown_notag-RibbonDetail");
}

TEST(ContentItemUtilityTest, FiltersKeepListOrderAndTreatAnEmptyRequirementDifferently) {
  auto hats = ContentItemUtility::CreateShopCategoryItem(3, "Hats");
  auto coin = ContentItemUtility::CreateCurrencyItem(1);
  auto gem = ContentItemUtility::CreateCurrencyItem(2);
  // The category stands between the two currencies, so a filter that reordered its results or
  // stopped at the first mismatch would be noticed.
  ContentItemPtrList items{coin, hats, gem};

  EXPECT_EQ(ContentItemUtility::GetShopCategoryItems(items), ContentItemPtrList{hats});
  EXPECT_EQ(ContentItemUtility::GetCurrencyItems(items), (ContentItemPtrList{coin, gem}));
  EXPECT_TRUE(ContentItemUtility::GetShopOfferItems(items).empty());
  // With no tags required nothing matches, but with no details required everything does. A caller
  // that builds its requirement list at run time has to handle the empty case accordingly.
  EXPECT_TRUE(ContentItemUtility::GetItemsWithTags(items, {}).empty());
  EXPECT_EQ(ContentItemUtility::GetItemsWithDetails(items, {}), items);
  // All listed types must be present. The category has an icon but no amount, so it is left out.
  EXPECT_EQ(ContentItemUtility::GetItemsWithDetails(items, {typeid(AmountDetail), typeid(IconDetail)}),
            (ContentItemPtrList{coin, gem}));
}

TEST(ContentItemUtilityTest, ACloneIsANewDetailWithTheSameNameAndFields) {
  auto offer = ContentItemUtility::CreateShopOfferItem(7);
  auto package = offer->GetDetail<PackageDetail>();
  package->ItemDetailTag("bundle");
  package->Items({{4, 1}});

  // Clone returns the base type, so the cast also proves that the concrete class is preserved.
  auto clone = std::dynamic_pointer_cast<PackageDetail>(ContentItemUtility::Clone(*package));
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, package);
  // The name is copied rather than rebuilt: it still says "notag" although the tag was changed to
  // "bundle" before cloning.
  EXPECT_EQ(clone->Name(), "7-_notag-PackageDetail");
  EXPECT_EQ(clone->ItemDetailTag(), "bundle");
  ASSERT_EQ(clone->Items().size(), 1u);
  // Setting the clone's amount to 5 while the source keeps 1 shows that the item list is copied
  // and not shared.
  clone->Items()[0].amount = 5;
  EXPECT_EQ(package->Items()[0].amount, 1);
}

TEST(ContentItemUtilityTest, OnlyShopCategoriesIgnoreAMissingIcon) {
  const auto& ignored = ContentItemUtility::IgnoredErrors();
  for (auto type :
       {ContentItemType::None, ContentItemType::ShopCategory, ContentItemType::Inventory, ContentItemType::Currency,
        ContentItemType::UITemplate, ContentItemType::UIPanel, ContentItemType::UIPopup, ContentItemType::ShopOffer}) {
    SCOPED_TRACE(engine::EnumName(type));
    // Every kind needs an entry, even an empty one, because at() throws for an absent key.
    // Asserting the count first turns that into a readable failure, so a new kind should be added
    // to both the table and this list.
    ASSERT_EQ(ignored.count(type), 1u);
    auto expected = type == ContentItemType::ShopCategory ? std::set<DetailErrorCode>{DetailErrorCode::MissingIcon}
                                                          : std::set<DetailErrorCode>{};
    EXPECT_EQ(ignored.at(type), expected);
  }
}

}  // namespace
