#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"
#include "sdk/economy/game_economics_controller.h"
#include "sdk/economy/plix_shop_screen.h"
#include "tests/sdk/core/plix_fixture.h"

namespace economy_test {

using plix::economy::GameEconomicsController;
using plix::economy::ItemAsset;
using plix::economy::ItemRarity;
using plix::economy::RewardType;
using plix_test::Journal;

// What every test screen notes, in one journal shared with the fixture: "<screen> <what>".
struct ScreenNotes {
  std::string name;
  std::shared_ptr<Journal> journal;
  void Note(const std::string& what) const { journal->push_back(name + " " + what); }
};

class TestResultScreen : public engine::Component, public plix::economy::IPlixResultScreen {
 public:
  plix::economy::ScreenOpened::Event& OnScreenOpened() override { return opened; }
  plix::economy::ScreenClosed::Event& OnScreenClosed() override { return closed; }
  plix::economy::ResultScreenResulted::Event& ResultScreenResulted() override { return resulted; }
  void OnRewardedButtonClicked() override { notes.Note("OnRewardedButtonClicked"); }
  void CloseScreen() override { notes.Note("CloseScreen"); }
  void Init() override { notes.Note("Init"); }
  void Setup(bool success, int levelNo, int levelID) override;
  // Opens the screen as the real one does at the end of its Setup.
  void Open() { opened.Invoke(); }

  ScreenNotes notes;
  plix::economy::ScreenOpened::Event opened;
  plix::economy::ScreenClosed::Event closed;
  plix::economy::ResultScreenResulted::Event resulted;
};

class TestRetryScreen : public engine::Component, public plix::economy::IPlixRetryScreen {
 public:
  plix::economy::ScreenOpened::Event& OnScreenOpened() override { return opened; }
  plix::economy::ScreenClosed::Event& OnScreenClosed() override { return closed; }
  plix::economy::RetryScreenResulted::Event& RetryScreenResulted() override { return resulted; }
  void OnRewardedButtonClicked() override { notes.Note("OnRewardedButtonClicked"); }
  void CloseScreen() override { notes.Note("CloseScreen"); }
  void Init() override { notes.Note("Init"); }
  void Setup(int level, RewardType rewardType) override;

  ScreenNotes notes;
  plix::economy::ScreenOpened::Event opened;
  plix::economy::ScreenClosed::Event closed;
  plix::economy::RetryScreenResulted::Event resulted;
};

// A shop over unlocked lists that the test sets; unlocking appends to them.
class TestShopScreen : public plix::economy::PlixShopScreen {
 public:
  plix::economy::ScreenOpened::Event& OnScreenOpened() override { return opened; }
  plix::economy::ScreenClosed::Event& OnScreenClosed() override { return closed; }
  plix::economy::NewItemUnlocked::Event& NewItemUnlocked() override { return unlocked; }
  plix::economy::SelectedItemChanged::Event& SelectedItemChanged() override { return selected; }
  void OnRewardedButtonClicked() override { notes.Note("OnRewardedButtonClicked"); }
  void CloseScreen() override { notes.Note("CloseScreen"); }
  void Init() override {
    notes.Note("Init");
    initialized = true;
  }
  void Setup() override { notes.Note("Setup"); }

  const UnlockedItems& UnLockedItemCount() const override { return lists; }
  ItemAsset GetSelectedItem() override { return inUse; }
  ItemAsset GetSelectedItem(ItemRarity) override { return inUse; }
  void UseItemById(int itemId, ItemRarity itemRarity) override;
  engine::Result<ItemAsset> UnlockItemById(int itemId, ItemRarity itemRarity) override;
  engine::Result<ItemAsset> UnlockItemByName(const std::string& itemName, ItemRarity itemRarity) override;
  engine::Result<ItemAsset> UnlockRandomItem() override { return engine::Error{"not in this test shop"}; }
  int MinMoneyRequiredToBuyItem() override { return 750; }
  engine::GameObject* PreviewCamera() const override;

  ScreenNotes notes;
  UnlockedItems lists;
  ItemAsset inUse;
  engine::GameObject* camera = nullptr;
  bool initialized = false;
  mutable bool cameraAskedBeforeInit = false;
  plix::economy::ScreenOpened::Event opened;
  plix::economy::ScreenClosed::Event closed;
  plix::economy::NewItemUnlocked::Event unlocked;
  plix::economy::SelectedItemChanged::Event selected;
};

class TestRateUsPopup : public engine::Component, public plix::economy::IPlixRateUsPopup {
 public:
  plix::economy::ScreenOpened::Event& OnPopupOpened() override { return opened; }
  plix::economy::ScreenClosed::Event& OnPopupClosed() override { return closed; }
  plix::economy::RateUsPopupResulted::Event& RateUsPopupResulted() override { return resulted; }
  void ClosePopup() override {
    notes.Note("ClosePopup");
    closed.Invoke();
  }
  void Init() override { notes.Note("Init"); }
  void Setup() override { notes.Note("Setup"); }
  void OnYesClicked() override {}
  void OnNoClicked() override {}

  ScreenNotes notes;
  plix::economy::ScreenOpened::Event opened;
  plix::economy::ScreenClosed::Event closed;
  plix::economy::RateUsPopupResulted::Event resulted;
};

// One shop item's asset; with a preview template, the item is previewed as that 3D model.
std::string ItemJson(int id, const std::string& name, const std::string& rarity,
                     const std::string& previewTemplate = "");

// The economy's designer data as a test writes it.
struct EconomyAsset {
  std::string json = R"({"EnableGameEconomics": true, "SelectedStyle": "HyperCasual"})";
  // Item assets by file name (without ".json").
  std::vector<std::pair<std::string, std::string>> items;
};

// The hub with fake analytics, A/B, ad and game event modules over designer data of the test's own (in a
// temporary assets folder) and the four screens registered as small test screens.
class EconomyTest : public plix_test::PlixTest {
 protected:
  EconomyTest();
  ~EconomyTest() override;

  // Writes the designer data and creates the hub, whose waking creates the controller; no frame runs.
  GameEconomicsController* CreateEconomy(const EconomyAsset& asset = {});
  // The same, then the first frame, in which the controller sets itself up.
  GameEconomicsController* StartEconomy(const EconomyAsset& asset = {});

  // Registers one of the test screens under the template path (the economy canvas as parent).
  template <class Screen>
  void RegisterScreen(std::string_view path, const std::string& name);
  // The four hyper-casual screens under their names "result", "retry", "shop" and "popup".
  void RegisterHyperCasualScreens();
  void RemoveScreenTemplates();

  template <class Screen>
  Screen* Find(const std::string& name) const;
  TestResultScreen* Result() const { return Find<TestResultScreen>("result"); }
  TestShopScreen* Shop() const { return Find<TestShopScreen>("shop"); }
  TestRateUsPopup* Popup() const { return Find<TestRateUsPopup>("popup"); }

  // The texts of every external event sent so far.
  std::vector<std::vector<std::string>> ExternalEvents() const;
  int CountExternal(std::string_view name) const;
  // The external events of one name, each without its name.
  std::vector<std::vector<std::string>> EventsNamed(const std::string& name) const;
  // Taps the control by object name; false when it cannot take the tap.
  bool Tap(const std::string& name);

  testing_support::TempDir assets;
  std::filesystem::path previousRoot;
  std::shared_ptr<plix_test::FakeGameEventManager> gameEvents;
  std::shared_ptr<plix_test::FakeAnalyticsManager> analytics;
  std::shared_ptr<plix_test::RemoteValues> abTesting;
  std::shared_ptr<plix_test::FakeAdManager> ads;
  std::shared_ptr<Journal> screens = std::make_shared<Journal>();
  GameEconomicsController* controller = nullptr;
};

template <class Screen>
void EconomyTest::RegisterScreen(std::string_view path, const std::string& name) {
  engine::Resources::RegisterTemplate(std::string(path),
                                      [name, journal = screens](engine::World& world, engine::GameObject* parent) {
                                        auto* object = world.CreateGameObject(name, parent);
                                        object->AddComponent<Screen>()->notes = ScreenNotes{name, journal};
                                        return object;
                                      });
}

template <class Screen>
Screen* EconomyTest::Find(const std::string& name) const {
  auto* object = engine::World::Get().Find(name);
  return object ? object->GetComponent<Screen>() : nullptr;
}

}  // namespace economy_test
