/*
 * Describes the UI module: its settings name the panels, popups and templates to use, and its
 * manager opens popups and screens. Panels and popups are kept as content item ids, templates as
 * resource paths. UI events pass through the manager by type, in the subscribe and dispatch
 * pattern of the game events. The result screen and the two reward calls belong together, as those
 * calls act on a reward that the manager has to remember.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/core/delegate.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_module.h"
#include "sdk/core/module_enums.h"

namespace plix::core {

using OnEventSent = Delegate<void(const EventData& eventData)>;

// Object templates are named by their resource path.
class IUISettings {
 public:
  virtual ~IUISettings() = default;
  virtual std::shared_ptr<modules::ui::GlobalUIConfigurations> GetGlobalConfig() = 0;
  virtual std::string GetSettingsName() = 0;
  virtual std::shared_ptr<modules::ui::MobileDeviceSpecs> GetMobileDevice() = 0;
  virtual MobileDeviceType GetMobileDeviceType() = 0;
  virtual std::vector<int> GetUIPanelItemIds() = 0;
  virtual void AddUIPanelItem(int newItemId) = 0;
  virtual void DeleteUIPanelItem(int itemId) = 0;
  // Takes whole items, while the variant below takes their ids; the getter reports ids in either
  // case.
  virtual void SetUIPanelItems(const ContentItemList& panelItems) = 0;
  virtual void SetUIPanelItemIds(const std::vector<int>& panelIds) = 0;
  virtual std::vector<int> GetUIPopupItemIds() = 0;
  virtual void AddUIPopupItem(int newItemId) = 0;
  virtual void DeleteUIPopupItem(int itemId) = 0;
  virtual void SetUIPopupItems(const ContentItemList& panelItems) = 0;
  virtual void SetUIPopupItemIds(const std::vector<int>& panelIds) = 0;
  // A call without an argument reads the path and a call with one sets it; the template pairs
  // below work the same way.
  virtual std::string PopupTemplate() = 0;
  virtual void PopupTemplate(std::string resourcePath) = 0;
  virtual std::string RetryScreenTemplate() = 0;
  virtual void RetryScreenTemplate(std::string resourcePath) = 0;
  virtual std::string ResultScreenTemplate() = 0;
  virtual void ResultScreenTemplate(std::string resourcePath) = 0;
  virtual std::string ShopPanelTemplate() = 0;
  virtual void ShopPanelTemplate(std::string resourcePath) = 0;
  virtual std::string RewardEntryTemplate() = 0;
  virtual void RewardEntryTemplate(std::string resourcePath) = 0;
  virtual std::string ConsentPopupTemplate() = 0;
  virtual void ConsentPopupTemplate(std::string resourcePath) = 0;
};

class IUIManager : public IModule, public IConfigurable<IUISettings> {
 public:
  virtual void SubscribeUIEvent(UIEventType eventType, OnEventSent callback) = 0;
  // The callback is passed along with the type, so one listener can be removed while others stay.
  // Keep the delegate used to subscribe for this call.
  virtual void UnsubscribeUIEvent(UIEventType eventType, OnEventSent callback) = 0;
  // Listeners must expect an event without data, since the argument defaults to nullopt.
  virtual void DispatchUIEvent(UIEventType eventType, EventData eventData = std::nullopt) = 0;
  // The canvas is the scene object the popup goes under; none gives it a canvas of its own.
  virtual void OpenPopupPageByName(const std::string& popupName, engine::GameObject* parentCanvas = nullptr) = 0;
  virtual void OpenNewConsentPopUp(bool shouldShowNativePopUp) = 0;
  virtual void OpenConsentManagementPopup(ConsentChangeReason reason) = 0;
  virtual void OpenConsentPopupPageByName(const std::string& templateName) = 0;
  virtual void ShowRetryScreen(int score) = 0;
  virtual void ShowRetryScreen(int score, const std::string& retryButtonText, const std::string& rejectButtonText) = 0;
  virtual void ShowNoScoreRetryScreen(const std::string& retryButtonText, const std::string& rejectButtonText) = 0;
  // The three flags in a row are all bool, so a swapped order compiles unnoticed. The default of
  // -1 cannot be a real delay, which lets an implementation tell a caller who gave none from one
  // who passes 0 or 5 seconds.
  virtual void ShowResultScreen(int score, int rewardAmount, int rewardContentItemID, bool success,
                                bool rewardedWatched, bool skip, float autoCloseSeconds = -1) = 0;
  // Names no reward, and neither does CollectReward, so the manager must keep the current one
  // between calls.
  virtual void MultiplyReward(int multiplier) = 0;
  virtual void CollectReward() = 0;
};

}  // namespace plix::core
