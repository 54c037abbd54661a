#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "sdk/content/content_item_details.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/module_enums.h"

namespace plix::modules::ui {

using UIPanelType = content::UIPanelDetail::UIPanelTypeEnum;

struct UIPanelTemplateLink {
  UIPanelType panelType = UIPanelType::Top;
  std::string panelTemplate;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("panelType", &UIPanelTemplateLink::panelType),
                           Field("panelTemplate", &UIPanelTemplateLink::panelTemplate));
  }
};

struct UIPanelLayoutLink {
  UIPanelType panelType = UIPanelType::Top;
  bool isHorizontal = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("panelType", &UIPanelLayoutLink::panelType),
                           Field("isHorizontal", &UIPanelLayoutLink::isHorizontal));
  }
};

// A phone the layout is made for: its screen in pixels and the frame the designer's preview draws.
class MobileDeviceSpecs {
 public:
  core::MobileDeviceType mobileDeviceType = core::MobileDeviceType::iPhone_8;
  engine::Vector2Int resolution;
  std::string deviceFrame;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("mobileDeviceType", &MobileDeviceSpecs::mobileDeviceType),
                           Field("resolution", &MobileDeviceSpecs::resolution),
                           Field("deviceFrame", &MobileDeviceSpecs::deviceFrame));
  }
};

// The UI's shared designer data: panel templates and layouts per screen position, the mobile device
// kinds with their resolutions and frames, the UI content items and the banner canvas template.
// Look-ups build their caches from the lists at first use; a key given twice in a list is reported and
// its first entry used.
class GlobalUIConfigurations {
 public:
  static constexpr std::string_view AssetPath = "Plix/Settings/GlobalUIConfigurations";

  std::vector<UIPanelTemplateLink> templateLinks;
  std::vector<UIPanelLayoutLink> layoutingLinks;
  std::vector<MobileDeviceSpecs> deviceSpecs;
  core::ContentItemList contentItems;
  std::string bannerCanvasTemplate;

  const core::ContentItemList& UIContentItems() const { return contentItems; }
  const std::string& BannerCanvasTemplate() const { return bannerCanvasTemplate; }

  // The entry for the key, or none.
  std::shared_ptr<MobileDeviceSpecs> GetSpecForDevice(core::MobileDeviceType deviceType);
  // The template's resource path, or empty.
  std::string GetTemplateForPanel(UIPanelType panelType);
  bool IsPanelHorizontal(UIPanelType panelType);
  core::ContentItem GetContentItemById(int itemId);
  // The items of the ids that exist, in the order of the ids.
  core::ContentItemList GetContentItemsById(const std::vector<int>& itemIds);
  // Without `originalItem` appends the new item; with it, replaces every item of the original's id by
  // the new one, at the place of the last of them (or at the end when there is none).
  void AddContentItem(core::ContentItem newItem, core::ContentItem originalItem = nullptr);
  void DeleteContentItem(const core::ContentItem& item);
  // A new UI popup item with a random id.
  core::ContentItem CreateUIPopupItem();

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using G = GlobalUIConfigurations;
    return std::make_tuple(Field("templateLinks", &G::templateLinks), Field("layoutingLinks", &G::layoutingLinks),
                           Field("deviceSpecs", &G::deviceSpecs), Field("contentItems", &G::contentItems),
                           Field("bannerCanvasTemplate", &G::bannerCanvasTemplate));
  }

 private:
  std::map<UIPanelType, std::string> templateLinksCache;
  std::map<UIPanelType, bool> layoutingLinksCache;
  std::map<core::MobileDeviceType, std::shared_ptr<MobileDeviceSpecs>> deviceSpecsCache;
  std::map<int, core::ContentItem> contentItemCacheById;
};

}  // namespace plix::modules::ui
