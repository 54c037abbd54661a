/*
 * Holds the UI module's configuration as plain public fields and exposes it through the
 * core::IUISettings accessors. JsonFields ties the fields to their JSON keys, except globalConfig,
 * which Load fills in a second step from the path in globalConfigPath. Code that builds the object
 * without Load therefore starts with a null configuration.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/result.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/core/module_settings.h"
#include "sdk/modules/ui/global_ui_configurations.h"

namespace plix::modules::ui {

// The UI module's settings: the device the layout is made for, the UI popup and panel items in use,
// the screen templates (resource paths) and the shared configuration, named by its resource path.
class UISettings : public core::ModuleSettings, public core::IUISettings {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/UISettings";

  // The settings and the global configuration they name; an error when either asset is missing or
  // broken.
  static engine::Result<std::shared_ptr<UISettings>> Load(std::string_view path = AssetPath);

  // Stays in force until loading or a direct assignment changes it. GetMobileDevice uses it to
  // pick the specs from the global configuration.
  core::MobileDeviceType mobileDeviceType = core::MobileDeviceType::iPhone_8;
  // Read from the JSON key "globalConfig", which holds a resource path and not the configuration
  // itself.
  std::string globalConfigPath;
  // Null until it is set. Copying a UISettings copies just this pointer, so both copies would
  // share one configuration; Load avoids that by making a new object.
  std::shared_ptr<GlobalUIConfigurations> globalConfig;
  std::string settingsName;
  // The order is kept and carries meaning for AddUIPopupItem, which moves an id to the end.
  std::vector<int> uiPopupItemIds;
  std::vector<int> uiPanelItemsIds;
  std::string popupTemplate;
  std::string retryScreenTemplate;
  std::string shopPanelTemplate;
  std::string resultScreenTemplate;
  std::string rewardEntryTemplate;
  std::string consentPopupTemplate;

  // Hands out the shared object, so a change made through it is seen by all who hold it.
  std::shared_ptr<GlobalUIConfigurations> GetGlobalConfig() override { return globalConfig; }
  std::string GetSettingsName() override { return settingsName; }
  std::shared_ptr<MobileDeviceSpecs> GetMobileDevice() override;
  core::MobileDeviceType GetMobileDeviceType() override { return mobileDeviceType; }
  // Returns a copy of the list: editing the result leaves the settings as they are until it is
  // passed to SetUIPanelItemIds.
  std::vector<int> GetUIPanelItemIds() override { return uiPanelItemsIds; }
  void AddUIPanelItem(int newItemId) override;
  void DeleteUIPanelItem(int itemId) override;
  void SetUIPanelItems(const core::ContentItemList& panelItems) override;
  // Takes the list as given, duplicates included, unlike AddUIPanelItem. After setting 4, 4, one
  // DeleteUIPanelItem(4) still leaves a 4.
  void SetUIPanelItemIds(const std::vector<int>& panelIds) override { uiPanelItemsIds = panelIds; }
  std::vector<int> GetUIPopupItemIds() override { return uiPopupItemIds; }
  void AddUIPopupItem(int newItemId) override;
  void DeleteUIPopupItem(int itemId) override;
  void SetUIPopupItems(const core::ContentItemList& popupItems) override;
  void SetUIPopupItemIds(const std::vector<int>& popupIds) override { uiPopupItemIds = popupIds; }
  // Here and below, the overload without an argument reads the path and the one with an argument
  // replaces it. The path is stored unchecked.
  std::string PopupTemplate() override { return popupTemplate; }
  void PopupTemplate(std::string path) override { popupTemplate = std::move(path); }
  std::string RetryScreenTemplate() override { return retryScreenTemplate; }
  void RetryScreenTemplate(std::string path) override { retryScreenTemplate = std::move(path); }
  std::string ResultScreenTemplate() override { return resultScreenTemplate; }
  void ResultScreenTemplate(std::string path) override { resultScreenTemplate = std::move(path); }
  std::string ShopPanelTemplate() override { return shopPanelTemplate; }
  void ShopPanelTemplate(std::string path) override { shopPanelTemplate = std::move(path); }
  std::string RewardEntryTemplate() override { return rewardEntryTemplate; }
  void RewardEntryTemplate(std::string path) override { rewardEntryTemplate = std::move(path); }
  std::string ConsentPopupTemplate() override { return consentPopupTemplate; }
  void ConsentPopupTemplate(std::string path) override { consentPopupTemplate = std::move(path); }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = UISettings;
    // Joins the base class's fields with those of this class, so both are read from one JSON
    // object. A new field needs an entry here to be loaded, and changing a key means changing the
    // assets that use it.
    return std::tuple_cat(
        ModuleSettings::JsonFields(),
        std::make_tuple(Field("mobileDeviceType", &S::mobileDeviceType), Field("globalConfig", &S::globalConfigPath),
                        Field("settingsName", &S::settingsName), Field("uiPopupItemIds", &S::uiPopupItemIds),
                        Field("uiPanelItemsIds", &S::uiPanelItemsIds), Field("popupTemplate", &S::popupTemplate),
                        Field("retryScreenTemplate", &S::retryScreenTemplate),
                        Field("shopPanelTemplate", &S::shopPanelTemplate),
                        Field("resultScreenTemplate", &S::resultScreenTemplate),
                        Field("rewardEntryTemplate", &S::rewardEntryTemplate),
                        Field("consentPopupTemplate", &S::consentPopupTemplate)));
  }
};

}  // namespace plix::modules::ui
