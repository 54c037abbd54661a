// The screen gallery's shops, level-end screens and the UI module's screens.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "sdk/economy/shop_save.h"
#include "tests/app/e2e/court_run.h"

namespace {

using namespace court_e2e;

// The UI module makes its shop panel once the SDK has started, after the login to the local Kelto in
// real time; until then the gallery's button opens nothing. So the script gives consent and then tries
// the purchase each second, and court runs until the purchase is stored.
TEST(CourtExecutable, TheGalleryOpensTheOfferShopWhereAPaidOfferIsBoughtAndPutInUse) {
  testing_support::TempDir dir;
  auto data = dir.File("d");
  {
    std::ostringstream purchases;
    for (int second = 3; second < 60; ++second) {
      purchases << second << " tap OpenOfferShop\n"
                << second << ".3 tap Offer_Skin_Royal\n"
                << second << ".6 tap PurchaseButton\n";
    }
    std::ofstream(dir.File("offers.script")) << AfterConsent(purchases.str());
  }
  auto stored = [&] {
    auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
    return prefs ? *prefs : engine::json::Json();
  };
  // Offer 9 sells skin 5 for 500 of currency 1, which a new player holds.
  auto bought = [&](const engine::json::Json& prefs) {
    return EntryWith(StoredRecord(prefs, "shop_offer_transactions")["completedTransactions"], "offerID", 9).is_object();
  };
  BackgroundCourt court("--ui none --gallery --data-dir " + data + " --script " + dir.File("offers.script") +
                            " --log " + dir.File("log.txt"),
                        dir.File("out.txt"));
  EXPECT_TRUE(court.WaitUntil([&] {
    return Has(ReadFile(dir.File("log.txt")), "RootInitializationStep finalized initialization.") && bought(stored());
  })) << ReadFile(dir.File("log.txt"));
  auto run = court.Stop();
  ASSERT_EQ(run.exitCode, 0) << run.output;

  auto prefs = stored();
  EXPECT_TRUE(bought(prefs)) << prefs.dump();
  auto coins = EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1);
  EXPECT_EQ(coins["amount"], 0);
  auto inventory = StoredRecord(prefs, "inventory_data")["inventory"];
  EXPECT_EQ(EntryWith(inventory, "itemID", 5)["active"], true);
  EXPECT_EQ(EntryWith(inventory, "itemID", 4)["active"], false) << "the default skin is no longer in use";
}

// The shipped assets in a folder of the test's own, with one settings file changed.
std::string AssetsWith(const testing_support::TempDir& dir, const std::string& settingsFile,
                       const std::function<void(engine::json::Json&)>& change) {
  namespace fs = std::filesystem;
  auto root = dir.File("assets");
  fs::copy(engine::Resources::Root(), root, fs::copy_options::recursive);
  auto settings = root + "/" + settingsFile;
  auto json = engine::json::Parse(ReadFile(settings));
  EXPECT_TRUE(json.ok());
  change(*json);
  std::ofstream(settings, std::ios::trunc) << json->dump(2);
  return root;
}

// The economy's development mode on: rewarded buttons pay at once.
std::string DevelopmentModeAssets(const testing_support::TempDir& dir) {
  return AssetsWith(dir, "PlixGameEconomics/EconomicsData/GameEconomicsData.json",
                    [](engine::json::Json& json) { json["DevelopmentMode"] = true; });
}

TEST(CourtExecutable, TheGalleryOpensTheShopWhoseRewardsBuyARandomItemThatTheNextRunKeeps) {
  testing_support::TempDir dir;
  auto assets = DevelopmentModeAssets(dir);
  auto data = dir.File("d");
  auto run = [&](const std::string& name, const std::string& steps, const std::string& flags) {
    std::ofstream(dir.File(name + ".script")) << steps;
    auto result = Court("--ui none " + flags + " --fixed-dt 0.0166667 --script " + dir.File(name + ".script") +
                            " --data-dir " + data + " --log " + dir.File(name + ".log"),
                        "COURT_ASSETS_DIR=" + assets + " ");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return ReadFile(dir.File(name + ".log"));
  };
  auto first = run("first",
                   // The judge room's first visit has put the first outfit (a Rare item) in use, so the
                   // shop opens on its tab.
                   // The consent popup of the first start covers the gallery until it is answered; then the
                   // ad module starts, and the first reward is a rewarded ad whose overlay covers the shop
                   // while it plays.
                   "0 await NoButton\n3 tap OpenItemShop\n3.5 tap RewardedButton\n+6 tap RewardedButton\n"
                   "+6 tap CommonTab\n"
                   "+0.3 tap BuyButton\n"
                   "+3 quit\n",
                   "--gallery");
  EXPECT_FALSE(Has(first, "Script tap found nothing")) << first;
  EXPECT_TRUE(Has(first, "Info: [GEM] SetBuyButtonInteractability:")) << first;
  EXPECT_TRUE(Has(first, "Info: Unlocked Shop Item is Saved")) << first;

  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  ASSERT_TRUE(prefs.ok());
  EXPECT_EQ((*prefs)["plix-game-economics-module-coin-amount"], 350);
  auto bytes = ReadFile(data + "/plix-game-economics-module-shop-unlocked-items.save");
  auto save = plix::economy::ReadShopSave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(save.ok()) << save.error();
  auto* common = save->UnlockedShopItems.Find(plix::economy::ItemRarity::Common);
  ASSERT_NE(common, nullptr);
  ASSERT_EQ(common->Count(), 1);
  auto id = std::to_string(common->Items()[0]);
  EXPECT_EQ(*save->InUseItemIds.Find(plix::economy::ItemRarity::Common), common->Items()[0]);
  EXPECT_TRUE(Has(first, "Info: Plix Shop Item ID:" + id + " is being used")) << first;

  auto second = run("second", "0.5 tap OpenItemShop\n1.5 quit\n", "--gallery");
  EXPECT_TRUE(Has(second, "Info: Unlocked Shop Items are Loaded")) << second;
  EXPECT_TRUE(Has(second, "Info: Plix Shop Item ID:" + id + " is being used")) << second;
  EXPECT_TRUE(Has(second, "Info: [GEM] SetBuyButtonInteractability:2:Common")) << second;

  // Without the flag there is no gallery.
  auto third = run("third", "0.5 tap OpenItemShop\n1.0 quit\n", "");
  EXPECT_TRUE(Has(third, "Warning: Script tap found nothing to tap: OpenItemShop")) << third;
}

// court --ui none --gallery at a fixed frame time over a fresh data folder, running the script: its log and
// the preferences it left.
struct GalleryRun {
  std::string log;
  engine::json::Json prefs;
};

GalleryRun RunGallery(const testing_support::TempDir& dir, const std::string& script,
                      const std::string& environment = "") {
  auto data = dir.File("d");
  std::ofstream(dir.File("gallery.script")) << script;
  auto run = Court("--ui none --gallery --fixed-dt 0.0166667 --data-dir " + data + " --script " +
                       dir.File("gallery.script") + " --log " + dir.File("gallery.log"),
                   environment);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  auto prefs = engine::json::Parse(Court("prefs --data-dir " + data).output);
  EXPECT_TRUE(prefs.ok());
  return {ReadFile(dir.File("gallery.log")), prefs.ok() ? *prefs : engine::json::Json::object()};
}

// Without development mode the shop's rewarded button waits for the ad module's rewarded ad (it loads
// once consent is given) and the ad, watched to its end, pays once.
TEST(CourtExecutable, TheShopsRewardedButtonPaysOnceForARewardedAdWatchedToItsEnd) {
  testing_support::TempDir dir;
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "1.5 tap OpenItemShop\n"
                                 "1.6 tap RewardedButton\n"
                                 "6 tap RewardedButton\n"
                                 "12 quit\n");
  // The first tap comes before the ad has loaded: the button takes no tap then.
  auto refused = log.find("Warning: Script tap found nothing to tap: RewardedButton");
  auto loaded = log.find("OnRewardedVideoLoaded");
  const std::string show = "Info: Shop screen: Rewarded ad show..";
  auto shown = log.find(show);
  ASSERT_NE(shown, std::string::npos) << log;
  EXPECT_LT(refused, loaded) << log;
  EXPECT_LT(loaded, shown) << log;
  EXPECT_EQ(log.find(show, shown + show.size()), std::string::npos) << log;
  EXPECT_LT(log.find("OnRewardedVideoReceivedRewardEvent", shown), log.find("Info: Shop screen unsubscribe events"));
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 600);
}

// The gallery's level-end screens and rate-us popup, through the economy's own controls, with the ad
// module as it runs by default (no interstitial is ready then).
TEST(CourtExecutable, TheGalleryOpensTheLevelEndScreensAndTheRateUsPopup) {
  testing_support::TempDir dir;
  auto [log, prefs] = RunGallery(dir,
                                 "0 await YesButton\n"
                                 "1 tap OpenResultWon\n"
                                 "1.5 tap NoThanksButton\n"
                                 "2 tap OpenRetryRevive\n"
                                 "11 tap OpenRateUs\n"
                                 "11.5 tap RateUsNoButton\n"
                                 "12 quit\n");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  std::size_t at = 0;
  for (const char* line : {"Info: Result Screen: Skip Interstitial ad showing", "Info: Result Screen: Level Passed",
                           "Info: Result Screen: Going back to main menu", "STATE CHANGED TO: MainMenu",
                           "Info: Retry Screen: Starting countdown..", "Info: Retry Screen: End game",
                           "STATE CHANGED TO: MainMenu", "Info: [GEM] Rate us popup <color=red>NO</color> clicked"}) {
    auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
    at = found + 1;
  }
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 205);
  EXPECT_EQ(prefs["plix-game-economics-module-rate-us-popup-showed"], 1);
}

// In development mode the result screen's rewarded button triples the payout at once.
TEST(CourtExecutable, InDevelopmentModeTheResultScreensRewardedButtonTriplesThePayout) {
  testing_support::TempDir dir;
  auto assets = DevelopmentModeAssets(dir);
  auto [log, prefs] = RunGallery(dir, "0 await YesButton\n1 tap OpenResultWon\n1.5 tap RewardedButton\n2 quit\n",
                                 "COURT_ASSETS_DIR=" + assets + " ");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: Result Screen: Rewarded Ad watched")) << log;
  EXPECT_EQ(prefs["plix-game-economics-module-coin-amount"], 415);
}

// The UI module's screens from the gallery, with no rewarded or interstitial ad unit configured, so no
// ad is ever ready: the result screen offers only continue and the retry screen ends the game at once.
TEST(CourtExecutable, TheGalleryOpensTheUIModulesResultRetryAndDailySpinScreens) {
  testing_support::TempDir dir;
  auto assets = AssetsWith(dir, "Plix/Settings/AdSettings.json", [](engine::json::Json& json) {
    json["rewardedAdID"] = "";
    json["interstitialAdID"] = "";
  });
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "3 tap OpenUIResult\n"
                                 "3.5 tap ContinueButton\n"
                                 "4 tap OpenUIRetry\n"
                                 "5 tap OpenDailySpin\n"
                                 "5.5 tap FreeSpinButton\n"
                                 "15.5 quit\n",
                                 "COURT_ASSETS_DIR=" + assets + " ");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  const std::string spinLine = "Info: Daily Spin: Coins_Medium pays ";
  std::size_t at = 0;
  for (const std::string line :
       {"Info: Result Screen: Reward Collected", "Info: Result Screen: Skip Interstitial ad showing",
        "Info: Result Screen: Level Passed", "Info: Result Screen: Going back to main menu",
        "STATE CHANGED TO: MainMenu", "Info: Retry Screen: Rewarded Ad is not ready to show",
        "Info: Retry Screen: End game", "STATE CHANGED TO: GameOverDefeat", spinLine.c_str()}) {
    auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << log;
    at = found + 1;
  }
  // The first spin's scripted prize pays 30 to 50 coins.
  int spin = std::stoi(log.substr(log.find(spinLine) + spinLine.size()));
  EXPECT_GE(spin, 30);
  EXPECT_LE(spin, 50);

  // One above a new player's level 1; 500 to start, 50 for the level and the spin's prize.
  EXPECT_EQ(StoredRecord(prefs, "player_data")["currentLevel"], 2) << prefs.dump();
  EXPECT_EQ(EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1)["amount"], 550 + spin);
  auto draws = EntryWith(StoredRecord(prefs, "payout_draw_records")["allDrawEnteries"], "payoutContext", "Daily Spin");
  EXPECT_EQ(draws["nthDraw"], 2) << prefs.dump();
}

// With the shipped ad settings a rewarded ad is ready soon after the SDK has started: the result screen
// offers it, and the stand-in's ad watched to its end doubles the level reward.
TEST(CourtExecutable, TheUIModulesResultScreenDoublesTheRewardForARewardedAdWatchedToItsEnd) {
  testing_support::TempDir dir;
  auto [log, prefs] = RunGallery(dir,
                                 "1 tap YesButton\n"
                                 "3 tap OpenUIResult\n"
                                 "3.5 tap AdWatchButton\n"
                                 "12 quit\n");
  EXPECT_FALSE(Has(log, "Script tap found nothing")) << log;
  EXPECT_TRUE(Has(log, "Info: Result Screen: Rewarded Ad watched")) << log;
  EXPECT_EQ(EntryWith(StoredRecord(prefs, "currency_data")["currencies"], "currencyID", 1)["amount"], 600);
  EXPECT_EQ(StoredRecord(prefs, "player_data")["currentLevel"], 2);
}

}  // namespace
