#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/economy/game_economics_data.h"
#include "sdk/economy/plix_shop_screen.h"
#include "sdk/economy/shop_save.h"
#include "tests/sdk/economy/economy_fixture.h"

namespace economy_test {

using plix::economy::ItemSelection;
using plix::economy::PlixShopItem;
using plix::economy::PlixShopScreen;

// An ad module whose rewarded ads the test readies, rewards and closes; it keeps the callbacks the
// economy subscribes and the contexts it asks to show.
class FakeRewardedAds : public plix_test::FakeAdManager {
 public:
  using FakeAdManager::FakeAdManager;

  bool RewardedAdReadyToShow() override { return ready; }
  void ShowRewardedAd(const std::string& context) override { shown.push_back(context); }
  void SubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Add(rewarded, callback); }
  void UnsubscribeRewardedAdRewarded(plix::core::OnRewardedAdRewarded callback) override { Remove(rewarded, callback); }
  void SubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Add(finished, callback); }
  void UnsubscribeRewardedAdFinished(plix::core::OnRewardedAdFinished callback) override { Remove(finished, callback); }
  void SubscribeRewardedAdLoaded(plix::core::OnRewardedAdLoaded callback) override { Add(loaded, callback); }
  void UnsubscribeRewardedAdLoaded(plix::core::OnRewardedAdLoaded callback) override { Remove(loaded, callback); }
  void SubscribeRewardedAdFailed(plix::core::OnRewardedAdFailed callback) override { Add(failed, callback); }
  void UnsubscribeRewardedAdFailed(plix::core::OnRewardedAdFailed callback) override { Remove(failed, callback); }

  // The ad's reward, and its closing (after the reward, if any), as the ad module reports them.
  void Reward(const std::string& context) { rewarded.Invoke(context, "rewarded-unit"); }
  void Close(const std::string& context) { finished.Invoke(context, "rewarded-unit"); }

  bool ready = false;
  std::vector<std::string> shown;
  plix::core::OnRewardedAdRewarded::Event rewarded;
  plix::core::OnRewardedAdFinished::Event finished;
  plix::core::OnRewardedAdLoaded::Event loaded;
  plix::core::OnRewardedAdFailed::Event failed;
};

// A game state module that keeps every state it was given.
class RecordedGameStates : public plix_test::FakeGameStateManager {
 public:
  using FakeGameStateManager::FakeGameStateManager;
  plix::core::GameState GetCurrentState() override {
    return states.empty() ? plix::core::GameState::Start : states.back();
  }
  void SetCurrentState(plix::core::GameState state) override { states.push_back(state); }
  std::vector<plix::core::GameState> states;
};

// `count` items of the rarity, ids from 0, named "<rarity> <id>".
std::vector<std::pair<std::string, std::string>> Items(const std::string& rarity, int count);

// The economy with the real shop screen, built from its template and designer data, over a temporary data
// folder for the shop save file; the other screens are test screens.
class ShopTest : public EconomyTest {
 protected:
  ShopTest();
  ~ShopTest() override;

  struct Setup {
    std::vector<std::pair<std::string, std::string>> items = {};
    ItemSelection selection = ItemSelection::Single;
    bool developmentMode = false;
    // The coin total before the economy starts (none: the first run's seeding).
    std::optional<int> coins = std::nullopt;
  };
  // Starts the economy (its first frame runs) and returns the shop.
  PlixShopScreen* StartShop(const Setup& setup);
  // Opens the shop through the controller and runs the frame in which it is first shown.
  void OpenShop();

  PlixShopScreen* Shop() const;
  PlixShopItem* Cell(ItemRarity rarity, int id) const;
  engine::ui::Button* BuyButton() const { return Shop()->_buyButton.Get(); }
  // Ids of the cells of the rarity whose mark (`_selectedImage`, `_usedImage` or `_lockedImage`) shows.
  std::vector<int> Marked(ItemRarity rarity, engine::Ref<engine::ui::Image> PlixShopItem::*mark) const;
  // The save file's record ("unlocked Common:[0] ...; in use ...; active ..."), or "no file".
  std::string SavedContent() const;

  testing_support::TempDir data;
  std::shared_ptr<FakeRewardedAds> rewardedAds;
  std::shared_ptr<RecordedGameStates> states;
  // What the shop raised for the game, subscribed before its Init: "selected <name>", "unlocked <name>".
  std::shared_ptr<Journal> shopEvents = std::make_shared<Journal>();
};

}  // namespace economy_test
