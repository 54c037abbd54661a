/*
 * Pins down the stored form of the SDK's data records and the small rules for changing them.
 * Defaults are written to the preferences and compared as exact JSON text, so renaming, reordering
 * or retyping a member shows up as a failure. The other tests change records in memory and then
 * read the members or serialize the whole record, covering entries created on lookup, duplicate
 * ids and the bounds of the mmr.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/json.h"
#include "engine/prefs.h"
#include "sdk/data/account_data.h"
#include "sdk/data/advertisement_data.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/inventory_data.h"
#include "sdk/data/player_data.h"
#include "sdk/data/tracking_data.h"
#include "tests/support/test_world.h"

namespace {

using namespace plix::data;

class RecordsTest : public ::testing::Test {
 protected:
  testing_support::TestWorld tw;
};

// Each default record as stored: one JSON object, members under their own names in declaration order.
TEST_F(RecordsTest, DefaultRecordsAreStoredUnderTheirKeysWithMembersInDeclarationOrder) {
  // One record type per row: the function that writes its default, the preference key and the
  // exact text expected there. Number forms count too, so 5.0 and 5 differ.
  struct Case {
    std::function<void()> store;
    std::string_view key;
    const char* text;
  };
  const Case cases[] = {
      {PublicAccountData::StoreDefaultData, PublicAccountData::storageKey,
       R"({"playerName":"default player","countryCode":"UK","collectData":true})"},
      {PrivateAccountData::StoreDefaultData, PrivateAccountData::storageKey, R"({"email":""})"},
      {PlayerData::StoreDefaultData, PlayerData::storageKey,
       R"({"bestScore":0,"currentLevel":1,"mmr":5.0,"isSoundOn":true,"isVibrationOn":true})"},
      {CurrencyData::StoreDefaultData, CurrencyData::storageKey, R"({"currencies":[{"currencyID":1,"amount":0}]})"},
      {InventoryData::StoreDefaultData, InventoryData::storageKey, R"({"inventory":[]})"},
      {TrackingData::StoreDefaultData, TrackingData::storageKey,
       R"({"_sessionCountAllTime":0,"_interstitialCountForCurrentDay":0,"_interstitialCountForCurrentSession":0,)"
       R"("_sessionStartTime":-1,"_sessionEndTime":-1,"_lastFocusGainedTime":-1,"_lastFocusLostTime":-1,)"
       R"("_sessionLength":0,"_sessionID":0,"_lastActiveDay":0,"_lastInterstitialImpressionTime":0,"_visible":false,)"
       R"("_iapRevenue":0.0})"},
      {AdvertisementData::StoreDefaultData, AdvertisementData::storageKey,
       R"({"rewardedPriority":-1,"interstitialPriority":-1,"bannerPriority":-1,"lastRewardedNetwork":"",)"
       R"("lastInterstitialNetwork":"","lastBannerNetwork":"","lastRewardedPrice":-1,"lastInterstitialPrice":-1,)"
       R"("lastBannerPrice":-1,"rewardedImpressionCount":0,"interstitialImpressionCount":0,"bannerImpressionCount":0,)"
       R"("lastRewardedRequestStatus":true,"lastInterstitialRequestStatus":true,"lastBannerRequestStatus":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    c.store();
    EXPECT_EQ(engine::Prefs::GetString(c.key), c.text);
  }
}

TEST_F(RecordsTest, ALookedUpCurrencyIsCreatedWhenMissingAndStaysValidWhileTheListGrows) {
  // The list starts with one entry. Looking up 7 adds a second, and ids 100 to 119 add twenty
  // more, which makes 22; looking up 7 again adds none.
  CurrencyData currency({std::make_shared<CurrencyEntry>(1, 3)});
  auto first = currency.GetCurrencyByID(1);
  auto created = currency.GetCurrencyByID(7);
  EXPECT_EQ(created->currencyID, 7);
  EXPECT_EQ(created->amount, 0);
  ASSERT_EQ(currency.currencies.size(), 2u);
  for (int id = 100; id < 120; ++id) currency.GetCurrencyByID(id);
  // The pointer taken before the list grew must still reach the live entry. The amount goes from 3
  // to -2, so a balance is not held at zero.
  currency.AddCurrency(1, -5);
  EXPECT_EQ(first->amount, -2);
  EXPECT_EQ(currency.GetCurrencyByID(7), created);
  EXPECT_EQ(currency.currencies.size(), 22u);
}

TEST_F(RecordsTest, OfTwoStoredEntriesWithOneIdTheFirstIsFound) {
  // Loading keeps both duplicates. Adding 1 to id 2 changes the first from 5 to 6 and leaves the
  // second at 9.
  auto stored = engine::json::Deserialize<CurrencyData>(
      R"({"currencies":[{"currencyID":2,"amount":5},{"currencyID":2,"amount":9}]})");
  ASSERT_TRUE(stored);
  stored->AddCurrency(2, 1);
  EXPECT_EQ(stored->currencies[0]->amount, 6);
  EXPECT_EQ(stored->currencies[1]->amount, 9);
}

TEST_F(RecordsTest, InventoryEntriesAreCreatedEmptyAndInactive) {
  InventoryData inventory;
  inventory.AddItem(12, 2);
  // A second add of the same id raises the amount to 3 instead of appending an entry.
  inventory.AddItem(12, 1);
  // Activating an id that is not there creates its entry with amount 0, so an active item need not
  // be owned.
  inventory.SetItemActive(30, true);
  ASSERT_EQ(inventory.inventory.size(), 2u);
  EXPECT_EQ(inventory.GetItemByID(12)->amount, 3);
  EXPECT_FALSE(inventory.GetItemByID(12)->active);
  EXPECT_EQ(inventory.GetItemByID(30)->amount, 0);
  EXPECT_TRUE(inventory.GetItemByID(30)->active);
  EXPECT_EQ(engine::json::Serialize(inventory),
            R"({"inventory":[{"itemID":12,"amount":3,"category":"","active":false},)"
            R"({"itemID":30,"amount":0,"category":"","active":true}]})");
}

TEST_F(RecordsTest, MmrMovesInHalfPointsBetweenFiveAndOneHundred) {
  struct Case {
    float before;
    bool increase;
    float after;
  };
  // A step is 0.5 and stops at the bounds: 5.5 goes down to 5, and 5 stays there; 99.5 goes up to
  // 100, and 100 stays there.
  for (auto [before, increase, after] :
       {Case{5, false, 5}, Case{5.5f, false, 5}, Case{99.5f, true, 100}, Case{100, true, 100}, Case{5, true, 5.5f}}) {
    PlayerData player;
    player.mmr = before;
    increase ? player.IncreaseMMR() : player.ReduceMMR();
    EXPECT_FLOAT_EQ(player.mmr, after) << before << (increase ? " up" : " down");
  }
}

TEST_F(RecordsTest, ThePlayerConstructorTakesTheSwitchesBeforeTheMmr) {
  // The two switches differ, so swapping them would change the text. The mmr comes last in the
  // call but third in the JSON.
  PlayerData player(40, 3, false, true, 12);
  EXPECT_EQ(engine::json::Serialize(player),
            R"({"bestScore":40,"currentLevel":3,"mmr":12.0,"isSoundOn":false,"isVibrationOn":true})");
}

}  // namespace
