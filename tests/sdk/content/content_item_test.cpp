/*
 * These tests pin down how content items and their typed details behave: lookup, copying, naming,
 * validation and JSON. An item owns a tag list and an ordered list of details, and the utility
 * class creates both and names each detail after its item. Lookup goes by exact type and list
 * order, which JSON must therefore preserve. A detail's name is a snapshot, so changes to the item
 * or the tag do not show in it until Rename is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/json.h"
#include "sdk/content/content_item.h"
#include "sdk/content/content_item_details.h"
#include "sdk/content/content_item_utility.h"
#include "sdk/content/plix_content_item.h"

namespace {

using namespace plix::content;
using plix::core::GameState;

// Assigning tags replaces the item's list, and the default leaves it empty.
std::shared_ptr<PlixContentItem> Item(int id, std::string name, std::vector<std::string> tags = {}) {
  auto item = ContentItemUtility::CreateContentItem(id, std::move(name));
  item->ItemTags(std::move(tags));
  return item;
}

// The tag is set after AddDetail has named the detail, so the name still says "notag". Lookup uses
// the tag itself and is not affected.
template <class T>
std::shared_ptr<T> Tagged(PlixContentItem& item, std::string tag) {
  auto detail = ContentItemUtility::AddDetail<T>(item);
  detail->ItemDetailTag(std::move(tag));
  return detail;
}

// An item built directly has placeholder values, whereas one made by the utility takes the id and
// name it is given. ToString puts the id in parentheses before the name.
TEST(PlixContentItemTest, ANewItemIsNamedTestWithIdMinusOneAndNothingElse) {
  PlixContentItem item;
  EXPECT_EQ(item.ItemName(), "Test");
  EXPECT_EQ(item.ItemID(), -1);
  EXPECT_TRUE(item.ItemTags().empty());
  EXPECT_TRUE(item.ItemDetails().empty());
  EXPECT_EQ(Item(12, "Gold")->ToString(), "(12) Gold");
}

TEST(PlixContentItemTest, HasTagsNeedsEveryGivenTagExactlyAndAtLeastOne) {
  auto currency = Item(1, "Coin", {"qmt_currency", "featured"});
  struct Case {
    std::vector<std::string> tags;
    bool expected;
  };
  // An empty request is false rather than trivially true. Otherwise every requested tag must be
  // present: "featured" and "qmt_currency" match in either order, one unknown tag spoils the
  // match, and upper case does not match lower case.
  const Case cases[] = {
      {{}, false},
      {{"qmt_currency"}, true},
      {{"featured", "qmt_currency"}, true},
      {{"qmt_currency", "qmt_inventory"}, false},
      {{"QMT_CURRENCY"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tags));
    EXPECT_EQ(currency->HasTags(c.tags), c.expected);
  }
}

// An IconDetail sits between the two prices to prove that other types are skipped. An empty tag
// means no tag filter, so it returns the first price although that one is tagged "a"; "b" reaches
// the second, and an unknown tag gives null.
TEST(PlixContentItemTest, DetailsAreFoundByExactTypeAndOptionalTagInListOrder) {
  auto item = Item(5, "Hat");
  auto first = Tagged<PriceDetail>(*item, "a");
  ContentItemUtility::AddDetail<IconDetail>(*item);
  auto second = Tagged<PriceDetail>(*item, "b");

  EXPECT_EQ(item->GetDetail<PriceDetail>(""), first);
  EXPECT_EQ(item->GetDetail<PriceDetail>("b"), second);
  EXPECT_EQ(item->GetDetail<PriceDetail>("c"), nullptr);
  EXPECT_EQ(item->GetDetails<PriceDetail>(""), (std::vector<std::shared_ptr<PriceDetail>>{first, second}));
  EXPECT_TRUE(item->GetDetails<AmountDetail>("").empty());

  // The base type is had by every detail, but found by none: the match is on the exact type.
  EXPECT_TRUE(item->HasDetail<ContentItemDetail>());
  EXPECT_EQ(item->GetDetail<ContentItemDetail>(""), nullptr);
  EXPECT_FALSE(Item(6, "Empty")->HasDetail<ContentItemDetail>());

  // An empty type list is satisfied by every item, the opposite of HasTags with an empty list.
  // Like GetDetail, this test compares exact types, so the base class is not matched even though
  // each detail derives from it.
  EXPECT_TRUE(item->HasDetails({}));
  EXPECT_TRUE(item->HasDetails({typeid(PriceDetail), typeid(IconDetail)}));
  EXPECT_FALSE(item->HasDetails({typeid(PriceDetail), typeid(AmountDetail)}));
  EXPECT_FALSE(item->HasDetails({typeid(ContentItemDetail)}));
}

TEST(PlixContentItemTest, ACopySharesTheTagListAndClonesEveryDetail) {
  auto source = Item(12, "Gold", {"qmt_currency"});
  auto amount = ContentItemUtility::AddDetail<AmountDetail>(*source);
  amount->DefaultAmount(10);

  // The copy constructor treats the two lists differently. Adding "featured" through the copy also
  // changes the source, because both hold the same tag list, while setting the copied amount to 99
  // leaves the source at 10. Code that edits the tags of a copy must expect the original to
  // change.
  PlixContentItem copy(*source);
  EXPECT_EQ(copy.ToString(), "(12) Gold");
  copy.ItemTags().push_back("featured");
  EXPECT_EQ(source->ItemTags(), (std::vector<std::string>{"qmt_currency", "featured"}));

  auto copied = copy.GetDetail<AmountDetail>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, amount);
  EXPECT_EQ(copied->Name(), "12-Gold_notag-AmountDetail");
  EXPECT_EQ(copied->DefaultAmount(), 10);
  copied->DefaultAmount(99);
  EXPECT_EQ(amount->DefaultAmount(), 10);
}

// The name is built as id, item name, tag and type, with "notag" standing in for an empty tag.
// Changing the tag or the item name leaves it alone; Rename rebuilds it from the current values,
// turning "12-Gold_notag-AmountDetail" into "12-Silver_starter-AmountDetail".
TEST(ContentItemDetailTest, RenameNamesTheDetailAfterItsOwnerTagAndType) {
  auto gold = Item(12, "Gold");
  auto amount = ContentItemUtility::AddDetail<AmountDetail>(*gold);
  EXPECT_EQ(amount->Name(), "12-Gold_notag-AmountDetail");
  amount->ItemDetailTag("starter");
  gold->ItemName("Silver");
  amount->Rename(*gold);
  EXPECT_EQ(amount->Name(), "12-Silver_starter-AmountDetail");
}

// Each detail type's validation, with the code it reports.
TEST(ContentItemDetailTest, ValidationReportsTheFirstBrokenRuleOfEachType) {
  auto amount = [](int defaultAmount, int minAmount, int maxAmount) {
    auto d = std::make_shared<AmountDetail>();
    d->DefaultAmount(defaultAmount);
    d->MinAmount(minAmount);
    d->MaxAmount(maxAmount);
    return d;
  };
  auto panel = [](float start, float end, std::vector<GameState> states) {
    auto d = std::make_shared<UIPanelDetail>();
    d->StartPercentage(start);
    d->EndPercentage(end);
    d->VisibleStates(std::move(states));
    return d;
  };
  auto icon = [](std::string sprite) {
    auto d = std::make_shared<IconDetail>();
    d->ItemIcon(std::move(sprite));
    return d;
  };
  auto templated = [](std::string path) {
    auto d = std::make_shared<TemplateDetail>();
    d->Template(std::move(path));
    return d;
  };
  // The price type is set to -5 in every price, so the free price passing shows that validation
  // looks at the amount and not at the type.
  auto price = [](int value) {
    auto d = std::make_shared<PriceDetail>();
    d->Amount(value);
    d->PriceTypeId(-5);
    return d;
  };
  auto category = [](int id) {
    auto d = std::make_shared<ShopCategoryDetail>();
    d->CategoryId(id);
    return d;
  };
  struct Case {
    const char* what;
    std::shared_ptr<ContentItemDetail> detail;
    DetailErrorCode expected;
  };
  // Amounts and panels settle several broken rules in different ways. For amount 11 with range 5
  // to 4, the range error is reported before the default is considered. For panel 1.5 to 1.2,
  // start exceeds end and both exceed 1, and the code of the last failing test, EndOverflows, is
  // what remains. Likewise -0.5 to -0.2 ends as EndUnderflows. Reordering the panel tests would
  // change the reported codes.
  const std::vector<Case> cases = {
      {"new amount", std::make_shared<AmountDetail>(), DetailErrorCode::None},
      {"default above max", amount(11, 0, 10), DetailErrorCode::DefaultBiggerThanMax},
      {"max below min wins", amount(11, 5, 4), DetailErrorCode::MinBiggerThanMax},
      {"default below min", amount(-1, 0, 10), DetailErrorCode::MinBiggerThanDefault},
      {"no icon", icon(""), DetailErrorCode::MissingIcon},
      {"icon", icon("Coin"), DetailErrorCode::None},
      {"no template", templated(""), DetailErrorCode::MissingTemplate},
      {"template", templated("PlixUI/Templates/CoinDisplay"), DetailErrorCode::None},
      {"negative price", price(-1), DetailErrorCode::InvalidAmount},
      {"free, whatever the price type", price(0), DetailErrorCode::None},
      {"negative category", category(-1), DetailErrorCode::InvalidShopCategoryId},
      {"category 0", category(0), DetailErrorCode::None},
      {"panel", panel(0.2f, 0.8f, {GameState::MainMenu}), DetailErrorCode::None},
      {"panel start at end", panel(0.5f, 0.5f, {GameState::MainMenu}), DetailErrorCode::StartBiggerThanEnd},
      {"panel a later test replaces the code", panel(1.5f, 1.2f, {GameState::MainMenu}), DetailErrorCode::EndOverflows},
      {"panel start below 0", panel(-0.1f, 0.5f, {GameState::MainMenu}), DetailErrorCode::StartUnderflows},
      {"panel end below 0", panel(-0.5f, -0.2f, {GameState::MainMenu}), DetailErrorCode::EndUnderflows},
      {"panel without states", panel(0.2f, 0.8f, {}), DetailErrorCode::NoVisibleStates},
      {"unlock rules are not checked", std::make_shared<UnlockDetail>(), DetailErrorCode::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from Unknown proves that IsValid writes the code even on success, when it must
    // become None.
    auto code = DetailErrorCode::Unknown;
    EXPECT_EQ(c.detail->IsValid(code), c.expected == DetailErrorCode::None);
    EXPECT_EQ(code, c.expected);
    EXPECT_EQ(c.detail->IsValid(), c.expected == DetailErrorCode::None);
  }
}

TEST(PayoutContentItemTest, ExpectedValueIsUnitValueTimesTheMidpointTruncatedTowardZero) {
  struct Case {
    int unitValue, minAmount, maxAmount, expected;
  };
  // The product is taken before halving: 3 * (1 + 2) / 2 is 4.5 and gives 4, while halving first
  // would give 3. For 1 * (-3 + 0) / 2 the result is -1.5, which truncates to -1 where rounding
  // down would give -2.
  const Case cases[] = {{3, 1, 2, 4}, {1, -3, 0, -1}, {0, 5, 9, 0}, {2, 10, 10, 20}};
  for (const auto& c : cases) {
    PayoutContentItem item;
    item.UnitValue(c.unitValue);
    item.MinAmount(c.minAmount);
    item.MaxAmount(c.maxAmount);
    EXPECT_EQ(item.GetExpectedValue(), c.expected) << c.unitValue << " " << c.minAmount << " " << c.maxAmount;
  }
}

// Details are held by base pointer, so the text must carry each one's type for the right class to
// be created on reading. The offer covers nested lists of structs, and the panel covers enums, an
// enum list and a rectangle offset.
TEST(ContentItemJsonTest, AnItemReadsBackWithItsTypedDetailsInOrder) {
  auto offer = ContentItemUtility::CreateShopOfferItem(8);
  offer->GetDetail<PackageDetail>()->Items({{4, 1}, {1, 50}});
  offer->GetDetail<UnlockDetail>()->Rules({{OfferUnlockRuleType::RequirePlayerLevel, 0, 5}});
  offer->GetDetail<AvailabilityDetail>()->Rules({{OfferAvailabilityRuleType::AmountLimited, 1}});
  auto panel = ContentItemUtility::CreateUIPanelItem(15);
  auto layout = panel->GetDetail<UIPanelDetail>();
  layout->VisibleStates({GameState::MainMenu, GameState::CoreGame});
  layout->ChildAlignment(TextAnchor::MiddleCenter);
  layout->Padding({1, 2, 3, 4});
  layout->PanelPosition(UIPanelDetail::UIPanelTypeEnum::Bottom);

  std::vector<std::shared_ptr<PlixContentItem>> items{offer, panel};
  auto text = engine::json::Serialize(items);
  auto read = engine::json::Deserialize<std::vector<std::shared_ptr<PlixContentItem>>>(text);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 2u);
  // Writing the result again and comparing texts covers every serialized field at once; the
  // expectations below then look at the typed objects themselves.
  EXPECT_EQ(engine::json::Serialize(*read), text);

  const auto& readOffer = *(*read)[0];
  EXPECT_EQ(readOffer.ItemTags(), std::vector<std::string>{"qmt_shopoffer"});
  ASSERT_EQ(readOffer.ItemDetails().size(), 8u);
  // The package is the last of the eight details of an offer, so index 7 also proves the order.
  // The gap after "8-" is the empty item name.
  EXPECT_EQ(readOffer.ItemDetails()[7]->Name(), "8-_notag-PackageDetail");
  EXPECT_EQ(readOffer.GetDetail<PackageDetail>()->Items()[1].amount, 50);
  EXPECT_EQ(readOffer.GetDetail<UnlockDetail>()->Rules()[0].unlockRuleType, OfferUnlockRuleType::RequirePlayerLevel);
  const auto& readLayout = *(*read)[1]->GetDetail<UIPanelDetail>();
  EXPECT_EQ(readLayout.VisibleStates(), (std::vector<GameState>{GameState::MainMenu, GameState::CoreGame}));
  EXPECT_EQ(readLayout.Padding(), (RectOffset{1, 2, 3, 4}));
  // Enums are written by name, so renaming an enumerator would change the stored format.
  EXPECT_NE(text.find(R"("childAlignment":"MiddleCenter")"), std::string::npos);
}

TEST(ContentItemJsonTest, ABrokenItemIsAnErrorThatSaysWhere) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each level of nesting puts its own position in front of the error. A wrong amount is reported
  // as array entry 0, member itemDetails, detail 0, member amount, and then the cause. A null
  // entry is an error too and does not become a null pointer in the list.
  const Case cases[] = {
      {R"([{"itemDetails":[{"name":"x"}]}])", "[0]: member 'itemDetails': [0]: a detail needs its type"},
      {R"([{"itemDetails":[{"type":"HatDetail"}]}])",
       "[0]: member 'itemDetails': [0]: unknown detail type 'HatDetail'"},
      {R"([{"itemDetails":[{"type":"PriceDetail","amount":"ten"}]}])",
       "[0]: member 'itemDetails': [0]: member 'amount': expected an integer"},
      {R"([{"itemID":"seven"}])", "[0]: member 'itemID': expected an integer"},
      {R"([null])", "[0]: expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = engine::json::Deserialize<std::vector<std::shared_ptr<PlixContentItem>>>(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.error);
  }
}

}  // namespace
