#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"
#include "engine/math.h"
#include "sdk/core/game_event_type.h"
#include "sdk/core/module_enums.h"

namespace plix::modules::ui {

// Template paths of the daily spin screen and its segment, and of the widgets page with its separator.
inline constexpr std::string_view DailySpinTemplatePath = "PlixUI/DailySpin";
inline constexpr std::string_view DailySpinPiePartTemplatePath = "PlixUI/DailySpin/PiePart";
inline constexpr std::string_view WidgetsPageTemplatePath = "PlixUI/Widgets";
inline constexpr std::string_view SeparatorTemplatePath = "PlixUI/Widgets/Separator";

// The daily spin screen's designer data.
struct DailySpinData {
  static constexpr std::string_view AssetPath = "Plix/UI/DailySpin";

  std::string payoutContext = "Daily Spin";
  std::vector<engine::Color> pieColors;
  std::string title;
  std::string freeSpinButtonText;
  std::string adSpinButtonText;
  std::string closeButtonText;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = DailySpinData;
    return std::make_tuple(Field("payoutContext", &D::payoutContext), Field("pieColors", &D::pieColors),
                           Field("title", &D::title), Field("freeSpinButtonText", &D::freeSpinButtonText),
                           Field("adSpinButtonText", &D::adSpinButtonText),
                           Field("closeButtonText", &D::closeButtonText));
  }
};

// The widgets page's designer data: what each widget is set up with.
struct WidgetsPageData {
  static constexpr std::string_view AssetPath = "Plix/UI/Widgets";

  std::string title;
  std::string closeButtonText;
  core::GameEventType badgeShowOnGameEvent = core::GameEventType::None;
  core::GameEventType badgeHideOnGameEvent = core::GameEventType::None;
  core::UIEventType badgeShowOnUIEvent = core::UIEventType::None;
  core::UIEventType badgeHideOnUIEvent = core::UIEventType::None;
  std::string popupItemName;
  bool toggleIsOn = true;
  std::string toggleOnSprite;
  std::string toggleOffSprite;
  std::string rewardedAdContext = "SkipLevel";
  int segments = 1;
  int gridCells = 0;
  int gridColumns = 3;
  std::string linkURL;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = WidgetsPageData;
    return std::make_tuple(
        Field("title", &D::title), Field("closeButtonText", &D::closeButtonText),
        Field("badgeShowOnGameEvent", &D::badgeShowOnGameEvent),
        Field("badgeHideOnGameEvent", &D::badgeHideOnGameEvent), Field("badgeShowOnUIEvent", &D::badgeShowOnUIEvent),
        Field("badgeHideOnUIEvent", &D::badgeHideOnUIEvent), Field("popupItemName", &D::popupItemName),
        Field("toggleIsOn", &D::toggleIsOn), Field("toggleOnSprite", &D::toggleOnSprite),
        Field("toggleOffSprite", &D::toggleOffSprite), Field("rewardedAdContext", &D::rewardedAdContext),
        Field("segments", &D::segments), Field("gridCells", &D::gridCells), Field("gridColumns", &D::gridColumns),
        Field("linkURL", &D::linkURL));
  }
};

// Registers the four templates; each reads its designer data from its asset (a broken asset gives an error
// line and the defaults). The daily spin screen starts its spin from "FreeSpinButton"; its
// "AdSpinButton" stays hidden.
void RegisterWidgetTemplates();

}  // namespace plix::modules::ui
