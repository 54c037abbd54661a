#pragma once

#include "engine/object.h"
#include "sdk/core/i_game_mod_manager.h"

namespace plix::modules::ui {

// The panel content item a built panel came from.
class UIPanelInfo : public engine::Component {
 public:
  core::ContentItem contentItem;
};

}  // namespace plix::modules::ui
