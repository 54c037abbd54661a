#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"

namespace plix::modules::ui {

// One tab header of the shop panel: an icon or a title, and the tab's place among the tabs.
class UIShopTab : public engine::Component {
 public:
  // Designer data.
  engine::ui::Image* tabIcon = nullptr;
  engine::ui::Text* tabTitle = nullptr;

  int TabIndex() const { return tabIndex_; }
  void TabIndex(int index) { tabIndex_ = index; }

  // Shows the sprite and hides the title.
  void SetIconSprite(const std::string& sprite);
  // Shows the title and hides the icon.
  void SetTitle(const std::string& title);
  // Bound to the tab's toggle: switched on, the first shop panel in the scene changes to this tab.
  void OnShopTabSelectionChanged(bool isOn);

 private:
  int tabIndex_ = 0;
};

}  // namespace plix::modules::ui
