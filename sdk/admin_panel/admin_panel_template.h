#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/json.h"

namespace plix::admin_panel {

// The panel's designer data: its canvas, its pages in tab order (each a `TabPageConfiguration`
// asset), the start-up steps the steps page lists and the colours of the ML page.
struct AdminPanelData {
  static constexpr std::string_view AssetPath = "Plix/AdminPanel/AdminPanel";

  int canvasSortingOrder = 32500;
  bool startsVisible = false;
  std::vector<std::string> pages;
  std::vector<std::string> initSteps;
  std::string tabOnColor = "#292929";
  std::string tabOffColor = "#151515";
  std::vector<std::string> wedgeColors{"#ff6a00ff", "#2a6fdbff"};

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(
        Field("canvasSortingOrder", &AdminPanelData::canvasSortingOrder),
        Field("startsVisible", &AdminPanelData::startsVisible), Field("pages", &AdminPanelData::pages),
        Field("initSteps", &AdminPanelData::initSteps), Field("tabOnColor", &AdminPanelData::tabOnColor),
        Field("tabOffColor", &AdminPanelData::tabOffColor), Field("wedgeColors", &AdminPanelData::wedgeColors));
  }
};

// Resource paths of the panel's templates.
namespace templates {
inline constexpr std::string_view Canvas = "AdminPanelCanvas";
inline constexpr std::string_view TabButton = "AdminPanel/TabButton";
inline constexpr std::string_view LogPage = "AdminPanel/LogPage";
inline constexpr std::string_view LogEntry = "AdminPanel/LogEntry";
inline constexpr std::string_view EventsPage = "AdminPanel/EventsPage";
inline constexpr std::string_view EventEntry = "AdminPanel/EventEntry";
inline constexpr std::string_view InitStepsPage = "AdminPanel/InitStepsPage";
inline constexpr std::string_view InitStepEntry = "AdminPanel/InitStepEntry";
inline constexpr std::string_view AdNetworksPage = "AdminPanel/AdNetworksPage";
inline constexpr std::string_view AdNetworkEntry = "AdminPanel/AdNetworkEntry";
inline constexpr std::string_view RemotePage = "AdminPanel/RemotePage";
inline constexpr std::string_view RemoteEntry = "AdminPanel/RemoteEntry";
inline constexpr std::string_view ProfilePage = "AdminPanel/ProfilePage";
inline constexpr std::string_view MLPage = "AdminPanel/MLPage";
inline constexpr std::string_view MLRecordRow = "AdminPanel/MLRecordRow";
inline constexpr std::string_view MLLine = "AdminPanel/MLLine";
inline constexpr std::string_view MLFeatureBackground = "AdminPanel/MLFeatureBackground";
inline constexpr std::string_view MLWedge = "AdminPanel/MLWedge";
}  // namespace templates

// Registers "AdminPanelCanvas" and the templates of its tabs, pages and entries; the player-model page's
// when the player-model records are built in.
void RegisterAdminPanelTemplates();

}  // namespace plix::admin_panel
