#pragma once

#include <vector>

#include "engine/object.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/i_ui_manager.h"
#include "sdk/modules/ui/ui_navigation_target.h"

namespace plix::modules::ui {

// Builds the UI panels of panel content items from the panel templates of their screen positions.
class UIPanelBuilder {
 public:
  // Builds one panel under `parent` for each item of `filteredPanels`, or, when none are given, for
  // each of the settings' panel items: the template of the item's position, laid out and anchored as
  // its panel detail says, named after the item, with the item's UI templates as its children, hidden
  // until its navigation target is shown. An item without a panel detail or a position without a
  // template is reported and built no panel. Returns the panels' navigation targets in order.
  static std::vector<UINavigationTarget*> BuildUIPanels(core::IUISettings& settings, core::IGameModManager& modManager,
                                                        engine::GameObject& parent,
                                                        const core::ContentItemList& filteredPanels = {});
};

}  // namespace plix::modules::ui
