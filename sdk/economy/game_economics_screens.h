#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/enum_names.h"
#include "sdk/core/delegate.h"
#include "sdk/economy/economics_item_data.h"

// The screens the economy controller creates and opens, and the delegate types of their events.
namespace plix::economy {

// What the level-failed screen offers for a rewarded ad: a second chance or a skip of the level.
enum class RewardType { Revive = 0, SkipLevel = 1 };

using ItemAsset = std::shared_ptr<const EconomicsItemData>;

using TotalCoinsChanged = core::Delegate<void(int oldAmount, int newAmount)>;
using ScreenOpened = core::Delegate<void()>;
using ScreenClosed = core::Delegate<void()>;
using PopupOpened = core::Delegate<void()>;
using PopupClosed = core::Delegate<void()>;
using NewItemUnlocked = core::Delegate<void(const ItemAsset& unlockedItem)>;
using SelectedItemChanged = core::Delegate<void(const ItemAsset& selectedItem)>;
using ResultScreenResulted = core::Delegate<void(bool rewardedVideoWatched, int finishedLevel, int currency)>;
using RetryScreenResulted = core::Delegate<void(bool rewardedVideoWatched, RewardType rewardType)>;
using RateUsPopupResulted = core::Delegate<void(bool yesClicked)>;

// A screen opened through the controller: the result, retry and shop screens.
class IGameEconomicsScreen {
 public:
  virtual ~IGameEconomicsScreen() = default;
  virtual ScreenOpened::Event& OnScreenOpened() = 0;
  virtual ScreenClosed::Event& OnScreenClosed() = 0;
  virtual void OnRewardedButtonClicked() = 0;
  virtual void CloseScreen() = 0;
  virtual void Init() = 0;
};

// A popup of the economy: the rate-us popup.
class IGameEconomicsPopup {
 public:
  virtual ~IGameEconomicsPopup() = default;
  virtual ScreenOpened::Event& OnPopupOpened() = 0;
  virtual ScreenClosed::Event& OnPopupClosed() = 0;
  virtual void ClosePopup() = 0;
  virtual void Init() = 0;
};

class IPlixShopScreen : public IGameEconomicsScreen {
 public:
  virtual economy::NewItemUnlocked::Event& NewItemUnlocked() = 0;
  virtual economy::SelectedItemChanged::Event& SelectedItemChanged() = 0;
  virtual void Setup() = 0;
};

class IPlixResultScreen : public IGameEconomicsScreen {
 public:
  virtual economy::ResultScreenResulted::Event& ResultScreenResulted() = 0;
  virtual void Setup(bool success, int levelNo, int levelID) = 0;
};

class IPlixRetryScreen : public IGameEconomicsScreen {
 public:
  virtual economy::RetryScreenResulted::Event& RetryScreenResulted() = 0;
  virtual void Setup(int level, RewardType rewardType) = 0;
};

class IPlixRateUsPopup : public IGameEconomicsPopup {
 public:
  virtual economy::RateUsPopupResulted::Event& RateUsPopupResulted() = 0;
  virtual void Setup() = 0;
  virtual void OnYesClicked() = 0;
  virtual void OnNoClicked() = 0;
};

// What the game and the economy's widgets see of the controller.
class IGameEconomicsController {
 public:
  virtual ~IGameEconomicsController() = default;
  virtual economy::TotalCoinsChanged::Event& TotalCoinsChanged() = 0;
  virtual engine::Event<>& InitCompleted() = 0;
  virtual bool IsInitCompleted() const = 0;
  virtual bool DevelopmentMode() const = 0;
  virtual IGameEconomicsScreen* ActiveScreen() const = 0;
  virtual IPlixRetryScreen* PlixRetryScreen() const = 0;
  virtual IPlixResultScreen* PlixResultScreen() const = 0;
  virtual IPlixShopScreen* PlixShopScreen() const = 0;
  virtual IPlixRateUsPopup* PlixRateUsPopup() const = 0;
};

}  // namespace plix::economy

template <>
struct engine::EnumNames<plix::economy::RewardType> {
  static constexpr std::array names{std::string_view("Revive"), std::string_view("SkipLevel")};
};
