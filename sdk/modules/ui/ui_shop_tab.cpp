/*
 * Switches a shop tab header between icon and title, and hands the tab's index to the shop panel
 * when its toggle goes on.
 */
#include "sdk/modules/ui/ui_shop_tab.h"

#include "engine/world.h"
#include "sdk/modules/ui/ui_shop_panel.h"

namespace plix::modules::ui {

void UIShopTab::SetIconSprite(const std::string& sprite) {
  if (tabIcon) {
    tabIcon->sprite = sprite;
    tabIcon->gameObject().SetActive(true);
  }
  if (tabTitle) tabTitle->gameObject().SetActive(false);
}

void UIShopTab::SetTitle(const std::string& title) {
  if (tabTitle) {
    tabTitle->text = title;
    tabTitle->gameObject().SetActive(true);
  }
  if (tabIcon) tabIcon->gameObject().SetActive(false);
}

void UIShopTab::OnShopTabSelectionChanged(bool isOn) {
  // A toggle reports going off as well; reacting to that would reselect the tab being left.
  if (!isOn) return;
  if (auto* panel = world().FindObjectOfType<UIShopPanel>(true)) panel->ChangeToTab(tabIndex_);
}

}  // namespace plix::modules::ui
