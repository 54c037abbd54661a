/*
 * Sends one fixed "Init" entry, labelled "Analytics", to the debug log window.
 */
#include "game/level/analytics_helper.h"

#include "platform/debug_log/debug_log_window.h"

namespace game {

void AnalyticsHelper::Init() { standin::debug_log::DebugLogWindow::Log("Init", "", "Analytics", {0, 1, 0, 1}); }

}  // namespace game
