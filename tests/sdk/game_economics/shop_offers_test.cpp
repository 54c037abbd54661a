/*
 * Runs shop offers through `economics` from their content definitions to the records stored in
 * `engine::Prefs`. A test puts its offers into `items`, starts the hub, changes player state or
 * server time, and then compares the manager's answers with the live records and often with the
 * stored JSON. Unlocking hangs on queries: the first one at which a rule holds records the time,
 * and time-limited availability is measured from it. So the order of queries, purchases and clock
 * changes inside a test matters. The case tables pair a value that just meets a rule with one that
 * just misses it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/inventory_data.h"
#include "tests/sdk/game_economics/economics_fixture.h"

namespace economics_test {
namespace {

using plix::core::ContentItem;
using plix::modules::game_economics::ShopOfferTransaction;
using Rule = UnlockDetail::UnlockRule;
using Availability = AvailabilityDetail::AvailabilityRule;
using RewardType = RewardContentItem::RewardTypeEnum;

// 2026-12-27 00:00:00 UTC and a day.
constexpr std::int64_t kNow = 1798329600000;
// The `LL` makes the whole product 64-bit arithmetic; the result is 86400000 milliseconds.
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

// All content shares one list, so these ids must differ from each other and from the offer ids 30
// and 31 used below. Id 99 must stay unassigned, because several tests use it as the id of
// something that does not exist.
constexpr int kCoin = 1;
constexpr int kGem = 2;
constexpr int kCategory = 5;
constexpr int kOtherCategory = 6;
constexpr int kHat = 20;
constexpr int kCap = 21;
constexpr int kScarf = 22;

// Two currencies, a category with two hats and another with a scarf.
class ShopOfferTest : public EconomicsTest {
 protected:
  // The order of this list is relied on: the new-player test replaces the entries at positions 0,
  // 1 and 4 as coin, gem and hat, and the purchase test reads the first stored currency as the
  // coin. Append new content at the end rather than inserting it.
  ShopOfferTest() {
    items = {Currency(kCoin),
             Currency(kGem),
             Category(kCategory, "Hats"),
             Category(kOtherCategory, "Scarves"),
             Inventory(kHat, kCategory),
             Inventory(kCap, kCategory),
             Inventory(kScarf, kOtherCategory)};
    // Set before the hub starts, so the start already runs on the test's date.
    SetServerTime(kNow);
  }

  // Starts the hub, then sets the server time back to `kNow` (the first frame moved it on).
  void Start() {
    EconomicsTest::Start();
    SetServerTime(kNow);
  }

  // Call this before `Start()`, as the tests here do, so that the offer is part of the content the
  // hub starts with. The returned handle is what tests pass to `economics` and compare with the
  // offers it gives back.
  ContentItem AddOffer(ContentItemPtr offer) {
    items.push_back(offer);
    return offer;
  }

  // An empty result means the key was never written, which keeps that case apart from a stored but
  // empty record. Text under the key is expected to be valid JSON, since `value()` is taken
  // without a check.
  std::optional<engine::json::Json> Stored(std::string_view key) const {
    if (!engine::Prefs::HasKey(key)) return std::nullopt;
    return engine::json::Parse(engine::Prefs::GetString(key)).value();
  }
};

// --- Unlocking ---------------------------------------------------------------------------------

struct UnlockCase {
  // Also becomes the test's name through the generator at the end of the suite, so it must be
  // unique within the table and hold only letters, digits and underscores.
  const char* name;
  Rule rule;
  // Runs after `Start()` and before the first query of the offer. `other` is offer 31, which has
  // no rule of its own, so that a case can buy it.
  std::function<void(ShopOfferTest&, const ContentItem& other)> setup;
  bool unlocked;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages; without
// it a struct like this is shown as raw bytes.
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }

// A date rule carries its moment in the amount field as whole seconds, and the clock counts
// milliseconds. The value still fits a 32-bit `int`, whose largest value is 2147483647.
constexpr int kCertainSecond = 1798329600;  // kNow in seconds

class UnlockRuleTest : public ShopOfferTest, public ::testing::WithParamInterface<UnlockCase> {};

// Offer 30 carries the rule under test. The setup changes live player state, so it has to follow
// `Start()`, and the query after it is the one that may unlock the offer. The unlock must then
// show up twice: as the returned time and as an entry in the stored unlock record.
TEST_P(UnlockRuleTest, AnOfferUnlocksAtTheFirstQueryAtWhichItsRuleHolds) {
  const auto& c = GetParam();
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}, 0, {c.rule}));
  auto other = AddOffer(Offer(31, kCategory, {{kCap, 1}}));
  Start();
  c.setup(*this, other);

  auto unlockedAt = economics->GetOfferUnlockDate(offer);

  // -1 is the answer for a locked offer. The expected time is read from the clock instead of
  // `kNow`, so a setup is free to move the time.
  EXPECT_EQ(unlockedAt, c.unlocked ? engine::ToUnixMilliseconds(tw.clock().UtcNow()) : -1);
  auto stored = Stored(GameEconomicsManager::UnlocksKey);
  // The unlock record must exist even when the offer stayed locked; the loop below needs it to
  // prove that offer 30 is missing from it.
  ASSERT_TRUE(stored);
  bool listed = false;
  // Searches by id instead of checking the list's size, so an entry for another offer would not
  // disturb the result.
  for (const auto& entry : (*stored)["allRecords"]) listed = listed || entry["offerID"] == 30;
  EXPECT_EQ(listed, c.unlocked);
}

// For cases whose rule is decided by the state right after the start.
auto Nothing = [](ShopOfferTest&, const ContentItem&) {};

// Each rule lists its type, an id and an amount, and an amount is met by equality: 10 gems satisfy
// a rule for 10 and 9 do not. Offer 99 does not exist and counts as bought zero times, so a rule
// for one purchase fails and a rule for none holds. The date case at `kNow - 999` is 1798329599001
// ms, still inside second 1798329599, one short of the required second; rounding up would unlock
// too early.
INSTANTIATE_TEST_SUITE_P(
    Rules, UnlockRuleTest,
    ::testing::Values(
        UnlockCase{"NoRule", {OfferUnlockRuleType::RequireSecondsAfterInstallation, 0, 0}, Nothing, true},
        UnlockCase{"InventoryItemHeld",
                   {OfferUnlockRuleType::RequireInventoryItem, kScarf, 2},
                   [](ShopOfferTest& t, const ContentItem&) {
                     t.economics->Collect(Reward(9, RewardType::InventoryItem, kScarf), 2);
                   },
                   true},
        UnlockCase{"InventoryItemShort",
                   {OfferUnlockRuleType::RequireInventoryItem, kScarf, 2},
                   [](ShopOfferTest& t, const ContentItem&) {
                     t.economics->Collect(Reward(9, RewardType::InventoryItem, kScarf), 1);
                   },
                   false},
        UnlockCase{"CurrencyHeld",
                   {OfferUnlockRuleType::RequireCurrencyItem, kGem, 10},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetCurrency(kGem, 10); },
                   true},
        UnlockCase{"CurrencyShort",
                   {OfferUnlockRuleType::RequireCurrencyItem, kGem, 10},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetCurrency(kGem, 9); },
                   false},
        UnlockCase{"PlayerLevelReached",
                   {OfferUnlockRuleType::RequirePlayerLevel, 0, 3},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetPlayerLevel(3); },
                   true},
        UnlockCase{"PlayerLevelBelow",
                   {OfferUnlockRuleType::RequirePlayerLevel, 0, 3},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetPlayerLevel(2); },
                   false},
        UnlockCase{"GameLevelReadsThePlayerLevel",
                   {OfferUnlockRuleType::RequireGameLevel, 0, 3},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetPlayerLevel(3); },
                   true},
        UnlockCase{"ShopOfferBought",
                   {OfferUnlockRuleType::RequireShopOffer, 31, 1},
                   [](ShopOfferTest& t, const ContentItem& other) { t.economics->CompleteTransaction(other); },
                   true},
        UnlockCase{"ShopOfferNotBoughtEnough",
                   {OfferUnlockRuleType::RequireShopOffer, 31, 2},
                   [](ShopOfferTest& t, const ContentItem& other) { t.economics->CompleteTransaction(other); },
                   false},
        UnlockCase{"UnknownShopOffer", {OfferUnlockRuleType::RequireShopOffer, 99, 1}, Nothing, false},
        UnlockCase{"UnknownShopOfferNone", {OfferUnlockRuleType::RequireShopOffer, 99, 0}, Nothing, true},
        UnlockCase{"CertainDate999MillisecondsBefore",
                   {OfferUnlockRuleType::RequireCertainDate, 0, kCertainSecond},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetServerTime(kNow - 999); },
                   false},
        UnlockCase{"CertainDateReached",
                   {OfferUnlockRuleType::RequireCertainDate, 0, kCertainSecond},
                   [](ShopOfferTest& t, const ContentItem&) { t.SetServerTime(kNow); },
                   true},
        UnlockCase{"ComingSoon", {OfferUnlockRuleType::ComingSoon, 0, 0}, Nothing, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The level goes from 1 to 2 and back to 1, to show that an unlock outlives the condition that
// caused it.
TEST_F(ShopOfferTest, TheFirstQueryThatUnlocksFixesTheUnlockTimeForGood) {
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}, 0, {{OfferUnlockRuleType::RequirePlayerLevel, 0, 2}}));
  Start();
  SetPlayerLevel(1);
  // Queries made while the rule fails must leave no trace, or the time recorded later would be
  // wrong.
  EXPECT_EQ(economics->GetOfferUnlockDate(offer), -1);
  EXPECT_EQ(economics->GetLockedShopOffers(), ContentItemPtrList{offer});

  // The clock moves before the level does, so the expected unlock time, `kNow + 1000`, differs
  // from the time of the failed queries. Here the list query does the unlocking;
  // `GetOfferUnlockDate` is not needed for it.
  SetServerTime(kNow + 1000);
  SetPlayerLevel(2);
  EXPECT_EQ(economics->GetUnlockedShopOffers(), ContentItemPtrList{offer});
  // Neither losing the level nor a day passing may lock the offer again or move its time.
  SetPlayerLevel(1);
  SetServerTime(kNow + kDay);
  EXPECT_EQ(economics->GetOfferUnlockDate(offer), kNow + 1000);

  // After a restart the level is no help, so the answer has to come from the stored record. The
  // JSON below holds 1798329601000, which is `kNow` plus 1000.
  Restart();
  EXPECT_EQ(economics->GetOfferUnlockDate(offer), kNow + 1000);
  EXPECT_EQ((*Stored(GameEconomicsManager::UnlocksKey)),
            engine::json::Parse(R"({"allRecords":[{"offerID":30,"unlockedAt":1798329601000}]})").value());
}

// --- Availability ------------------------------------------------------------------------------

struct AvailabilityCase {
  // `purchases` are completed before the clock moves, and `msAfterUnlock` is counted from `kNow`,
  // when the offer is first queried. An empty `unlock` list means the offer unlocks at that query.
  const char* name;
  AvailabilityRules rules;
  UnlockRules unlock;
  int purchases;
  std::int64_t msAfterUnlock;
  bool available;
};

void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.name; }

class AvailabilityTest : public ShopOfferTest, public ::testing::WithParamInterface<AvailabilityCase> {};

// Checks one offer three ways: the direct question and the two lists, which must split the offers
// so that this one is in exactly one of them.
TEST_P(AvailabilityTest, AnOfferIsAvailableWhileEveryRuleHolds) {
  const auto& c = GetParam();
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}, 0, c.unlock, c.rules));
  Start();
  // Called for its side effect: it fixes the unlock time at `kNow`. Left to the later query, the
  // unlock could happen at the moved time, and the 60000 ms case would then find a window that has
  // only just opened.
  economics->GetOfferUnlockDate(offer);
  for (int i = 0; i < c.purchases; ++i) economics->CompleteTransaction(offer);
  SetServerTime(kNow + c.msAfterUnlock);

  EXPECT_EQ(economics->IsOfferAvailable(offer), c.available);
  EXPECT_EQ(economics->GetAvailableShopOffers(), c.available ? ContentItemPtrList{offer} : ContentItemPtrList{});
  EXPECT_EQ(economics->GetUnavailableShopOffers(), c.available ? ContentItemPtrList{} : ContentItemPtrList{offer});
}

// An offer with this rule stays locked, so it has no unlock time from which a time limit could
// run.
const UnlockRules kComingSoon{{OfferUnlockRuleType::ComingSoon, 0, 0}};

// A time limit of 60000 covers 0 to 59999 ms after the unlock; at 60000 it is over. An amount
// limit holds while fewer purchases than the limit were made, so a limit of 0 never holds. In the
// last case 10 ms is well inside the window, but 2 purchases have used up the limit of 2, and one
// failed rule is enough.
INSTANTIATE_TEST_SUITE_P(
    Rules, AvailabilityTest,
    ::testing::Values(
        AvailabilityCase{"NoRule", {}, {}, 3, 0, true},
        AvailabilityCase{"Instant", {{OfferAvailabilityRuleType::Instant, 0}}, {}, 3, 0, true},
        AvailabilityCase{
            "AmountLimitedOneBeforeItsPurchase", {{OfferAvailabilityRuleType::AmountLimited, 1}}, {}, 0, 0, true},
        AvailabilityCase{
            "AmountLimitedOneAfterItsPurchase", {{OfferAvailabilityRuleType::AmountLimited, 1}}, {}, 1, 0, false},
        AvailabilityCase{"AmountLimitedZero", {{OfferAvailabilityRuleType::AmountLimited, 0}}, {}, 0, 0, false},
        AvailabilityCase{
            "TimeLimitedInsideItsWindow", {{OfferAvailabilityRuleType::TimeLimited, 60000}}, {}, 0, 59999, true},
        AvailabilityCase{
            "TimeLimitedAfterItsWindow", {{OfferAvailabilityRuleType::TimeLimited, 60000}}, {}, 0, 60000, false},
        AvailabilityCase{
            "TimeLimitedWhileLocked", {{OfferAvailabilityRuleType::TimeLimited, 60000}}, kComingSoon, 0, 0, false},
        AvailabilityCase{
            "EveryRuleMustHold",
            {{OfferAvailabilityRuleType::TimeLimited, 60000}, {OfferAvailabilityRuleType::AmountLimited, 2}},
            {},
            2,
            10,
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopOfferTest, EveryAvailabilityRuleIsReadEvenOnceOneFailed) {
  auto offer =
      AddOffer(Offer(30, kCategory, {{kHat, 1}}, 0, {},
                     {{OfferAvailabilityRuleType::AmountLimited, 0}, {OfferAvailabilityRuleType::TimeLimited, 60000}}));
  Start();
  EXPECT_FALSE(economics->IsOfferAvailable(offer));
  // The time rule read the unlock time, which unlocked the offer.
  EXPECT_EQ(economics->GetOfferUnlockDate(offer), kNow);
}

// --- Purchases ---------------------------------------------------------------------------------

struct PurchaseCase {
  // `held` and `left` are coins before and after. `completes` covers all effects together: item
  // granted, transaction recorded and callback called.
  const char* name;
  bool gifted;
  int held;
  int left;
  bool completes;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class PurchaseTest : public ShopOfferTest, public ::testing::WithParamInterface<PurchaseCase> {};

// The offer costs 50 coins and grants one hat. A refused purchase must change nothing, so the
// coins, the hat, the transactions and the callback are all checked for both outcomes.
TEST_P(PurchaseTest, APaidOfferNeedsItsPriceAndAGiftedOneDoesNot) {
  const auto& c = GetParam();
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}, 50));
  Start();
  SetCurrency(kCoin, c.held);
  std::vector<std::pair<ContentItem, bool>> completions;

  // Only the price counts here, not the gift flag: with 49 coins the answer is false, although the
  // same offer completes as a gift.
  EXPECT_EQ(economics->CanPurchaseOffer(offer), c.held >= 50);
  // The callback writes to a local vector that is checked right afterwards, so the purchase has to
  // finish within this call.
  economics->PurchaseOffer(offer, c.gifted, [&completions](const ContentItem& bought, bool success) {
    completions.emplace_back(bought, success);
  });

  EXPECT_EQ(CurrencyAmount(kCoin), c.left);
  EXPECT_EQ(InventoryAmount(kHat), c.completes ? 1 : 0);
  EXPECT_EQ(economics->GetAllTransactionsOfOffer(offer).size(), c.completes ? 1u : 0u);
  using Completions = std::vector<std::pair<ContentItem, bool>>;
  // A purchase that cannot be paid makes no callback at all; it does not report `false`.
  auto expected = c.completes ? Completions{{offer, true}} : Completions{};
  EXPECT_EQ(completions, expected);
  // The stored amount must match as well, so the payment has to be saved by the time the call
  // returns.
  auto stored = engine::json::Parse(engine::Prefs::GetString(plix::data::CurrencyData::storageKey)).value();
  EXPECT_EQ(stored["currencies"][0]["amount"], c.left);
}

// 50 held minus the price of 50 leaves 0, and 49 is refused and stays 49. Gifts take nothing, so
// even 0 coins will do.
INSTANTIATE_TEST_SUITE_P(Purchases, PurchaseTest,
                         ::testing::Values(PurchaseCase{"PaidWithExactlyThePrice", false, 50, 0, true},
                                           PurchaseCase{"PaidWithOneShort", false, 49, 49, false},
                                           PurchaseCase{"GiftedWithOneShort", true, 49, 49, true},
                                           PurchaseCase{"GiftedWithNothing", true, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The package mixes valid entries with a category and the unknown id 99. The gems come after the
// category, so receiving all 30 shows that a skipped entry does not end the loop. The null
// callback must be accepted too.
TEST_F(ShopOfferTest, APackageItemThatIsNeitherCurrencyNorInventoryIsSkipped) {
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 2}, {kCategory, 1}, {kGem, 30}, {99, 4}}));
  Start();
  economics->PurchaseOffer(offer, true, nullptr);

  EXPECT_EQ(InventoryAmount(kHat), 2);
  EXPECT_EQ(CurrencyAmount(kGem), 30);
  // Checks that the skipped ids left no entry behind in the inventory, not even an unused one.
  for (const auto& entry : InventoryRecord()->inventory) {
    EXPECT_NE(entry->itemID, kCategory);
    EXPECT_NE(entry->itemID, 99);
  }
}

// The reference is taken while the list is empty and read again after two transactions. It sees
// them only if `GetAllTransactions` hands out the manager's own list; a copy would stay empty.
TEST_F(ShopOfferTest, GetAllTransactionsIsTheLiveStoredList) {
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}));
  Start();
  const auto& transactions = economics->GetAllTransactions();
  EXPECT_TRUE(transactions.empty());

  economics->CompleteTransaction(offer);
  // Five milliseconds apart, so the two transactions of the same offer can be told apart and their
  // order checked. A directly completed one and a gifted one are recorded alike.
  SetServerTime(kNow + 5);
  economics->PurchaseOffer(offer, true, nullptr);

  EXPECT_EQ(transactions, (std::vector<ShopOfferTransaction>{{30, kNow}, {30, kNow + 5}}));
  EXPECT_EQ(*Stored(GameEconomicsManager::TransactionsKey),
            engine::json::Parse(R"({"completedTransactions":[{"offerID":30,"executionDate":1798329600000},)"
                                R"({"offerID":30,"executionDate":1798329600005}]})")
                .value());
}

// --- Rewards and items in use ------------------------------------------------------------------

struct CollectCase {
  // `currency` and `inventory` are the expected amounts of gems and hats; one of them is 0 to show
  // that the reward did not reach the other record.
  const char* name;
  RewardType type;
  int rewardItemID;
  int currency;
  int inventory;
};

void PrintTo(const CollectCase& c, std::ostream* os) { *os << c.name; }

class CollectTest : public ShopOfferTest, public ::testing::WithParamInterface<CollectCase> {};

// The reward's type picks the record and its item id picks the entry. The amount of 25 comes from
// the `Collect` call.
TEST_P(CollectTest, ARewardPaysIntoTheRecordOfItsType) {
  const auto& c = GetParam();
  Start();
  economics->Collect(Reward(7, c.type, c.rewardItemID), 25);
  EXPECT_EQ(CurrencyAmount(kGem), c.currency);
  EXPECT_EQ(InventoryAmount(kHat), c.inventory);
  auto stored = engine::json::Parse(engine::Prefs::GetString(plix::data::InventoryData::storageKey)).value();
  // Counts entries, not amounts: 25 hats make one entry, while a currency reward must add none.
  EXPECT_EQ(stored["inventory"].size(), c.inventory ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rewards, CollectTest,
                         ::testing::Values(CollectCase{"Currency", RewardType::Currency, kGem, 25, 0},
                                           CollectCase{"InventoryItem", RewardType::InventoryItem, kHat, 0, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Offer 30 grants the cap, which shares a category with the hat. Activating must therefore turn
// the hat off and leave the scarf, from the other category, as it was.
TEST_F(ShopOfferTest, ActivatingAnOfferLeavesItsItemTheOnlyActiveOneOfItsCategory) {
  auto offer = AddOffer(Offer(30, kCategory, {{kCap, 1}}));
  Start();
  // The cap is switched on and then off again, so it is the activation that has to turn it on.
  plix::data::ChangeAndSave(dataModule->GetInventory(), [](plix::data::InventoryData& record) {
    for (int id : {kHat, kCap, kScarf}) record.SetItemActive(id, true);
    record.SetItemActive(kCap, false);
  });

  economics->ActivateOfferItem(offer);

  EXPECT_EQ(ActiveItems({kHat, kCap, kScarf}), (std::vector<int>{kCap, kScarf}));
  auto stored = engine::json::Parse(engine::Prefs::GetString(plix::data::InventoryData::storageKey)).value();
  // The stored entries must agree with the live ones: everything but the hat is active.
  for (const auto& entry : stored["inventory"]) {
    EXPECT_EQ(entry["active"], entry["itemID"] != kHat) << entry.dump();
  }
}

// Offers come back in content order. Names are matched with case, so "offer31" finds nothing, and
// a failed lookup gives null. Asking for the amount of a category, which a player cannot hold,
// gives 0.
TEST_F(ShopOfferTest, LookUpsByNameAndIdFindTheFirstOfferOrNone) {
  auto first = AddOffer(Offer(30, kCategory, {{kHat, 1}}));
  auto second = AddOffer(Offer(31, kCategory, {{kCap, 1}}));
  Start();
  EXPECT_EQ(economics->GetAllShopOffers(), (ContentItemPtrList{first, second}));
  EXPECT_EQ(economics->GetOfferByName("Offer31"), second);
  EXPECT_EQ(economics->GetOfferByID(30), first);
  EXPECT_EQ(economics->GetOfferByName("offer31"), nullptr);
  EXPECT_EQ(economics->GetOfferByID(99), nullptr);
  EXPECT_EQ(economics->GetAmountInPlayer(kCategory), 0);
}

// --- The default-content grant -----------------------------------------------------------------

TEST_F(ShopOfferTest, ANewPlayerGetsTheDefaultCurrenciesAndTheGiftedDefaultItemsInUse) {
  // Replaces the coin, gem and hat of the constructor by position. The third argument marks the
  // hat as default content; the cap keeps none of that, so only the offer that grants the hat
  // should be given.
  items[0] = Currency(kCoin, 500);
  items[1] = Currency(kGem, 3);
  items[4] = Inventory(kHat, kCategory, true);
  AddOffer(Offer(30, kCategory, {{kHat, 1}}, 200));
  AddOffer(Offer(31, kCategory, {{kCap, 1}}, 100));
  int contentStarts = 0;
  // Subscribed before `Start()`, so the content module's first completion is counted as well.
  content->InitCompleted().Subscribe([&] { ++contentStarts; });
  Start();

  EXPECT_EQ(contentStarts, 1) << "the grant does not start the content module again";
  // Still 500 although offer 30 costs 200: the default item arrives as a gift. A paid purchase
  // would leave 300.
  EXPECT_EQ(CurrencyAmount(kCoin), 500);
  EXPECT_EQ(CurrencyAmount(kGem), 3);
  EXPECT_EQ(InventoryAmount(kHat), 1);
  EXPECT_EQ(ActiveItems({kHat, kCap}), std::vector<int>{kHat});
  // One transaction, for offer 30, shows that the hat came through its offer and that offer 31
  // with the cap was passed over.
  ASSERT_EQ(economics->GetAllTransactions().size(), 1u);
  EXPECT_EQ(economics->GetAllTransactions()[0].OfferID(), 30);
  EXPECT_FALSE(dataModule->IsCurrencyNeedsInitialization());
  EXPECT_FALSE(dataModule->IsInventoryNeedsInitialization());

  // Once given, never again: not by the content module's entry point, nor by the next start's grant.
  content->OnModulesLoaded();
  Restart();
  EXPECT_EQ(CurrencyAmount(kCoin), 500);
  EXPECT_EQ(economics->GetAllTransactions().size(), 1u) << "the stored gift only";
  EXPECT_EQ(InventoryAmount(kHat), 1);
  EXPECT_EQ(contentStarts, 1);
}

// --- Stored records that cannot be read --------------------------------------------------------

struct UnreadableCase {
  // `key` names the stored record to spoil and `text` is what the module finds there when it
  // starts.
  const char* name;
  std::string_view key;
  const char* text;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableRecordTest : public ShopOfferTest, public ::testing::WithParamInterface<UnreadableCase> {};

// The bad text is written before `Start()`, because the records are read during the start.
// Afterwards the old text must survive under a second key, the log must name both keys, and the
// module must work as if it had no history.
TEST_P(UnreadableRecordTest, TheTextIsKeptAsideAndTheModuleStartsFromANewRecord) {
  const auto& c = GetParam();
  auto offer = AddOffer(Offer(30, kCategory, {{kHat, 1}}));
  engine::Prefs::SetString(c.key, c.text);
  Start();

  auto aside = std::string(c.key) + "_unreadable";
  EXPECT_EQ(engine::Prefs::GetString(aside), c.text);
  EXPECT_TRUE(tw.log().Contains("[GEM] The stored record \"" + std::string(c.key) + "\" cannot be read"));
  EXPECT_TRUE(tw.log().Contains("its text is kept under \"" + aside + "\""));
  EXPECT_TRUE(Stored(c.key).has_value()) << "a readable new record is stored";
  EXPECT_TRUE(economics->GetAllTransactions().empty());
  // A fresh query unlocks and records as usual, so the bad text does not block the offer.
  EXPECT_EQ(economics->GetOfferUnlockDate(offer), kNow);
}

// Two kinds of bad text are covered. Some is not JSON at all, such as `[1,`. Some parses but has
// the wrong types: an `offerID` given as the string "30", or `allRecords` as an object where a
// list belongs.
INSTANTIATE_TEST_SUITE_P(
    Records, UnreadableRecordTest,
    ::testing::Values(UnreadableCase{"TransactionsNotJson", GameEconomicsManager::TransactionsKey, "{\"completed"},
                      UnreadableCase{"TransactionsOfAnotherShape", GameEconomicsManager::TransactionsKey,
                                     R"({"completedTransactions":[{"offerID":"30"}]})"},
                      UnreadableCase{"UnlocksNotJson", GameEconomicsManager::UnlocksKey, "[1,"},
                      UnreadableCase{"UnlocksOfAnotherShape", GameEconomicsManager::UnlocksKey,
                                     R"({"allRecords":{"offerID":30}})"},
                      UnreadableCase{"DrawRecordsNotJson", GameEconomicsManager::DrawRecordsKey, "nthDraw"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace economics_test
