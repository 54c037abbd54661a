#pragma once

#include <string>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/i_game_mod_manager.h"

namespace plix::modules::ui {

// One selectable offer cell of the shop panel: the offer's icon, its price, whether it is locked (with or
// without a preview of the offer) and whether its item is in use.
class UIShopOfferItem : public engine::Component {
 public:
  // Designer data. Sprites are sprite names.
  engine::ui::Image* itemIcon = nullptr;
  engine::ui::Image* costItemIcon = nullptr;
  engine::ui::Image* itemInUseImage = nullptr;
  engine::ui::Image* background = nullptr;
  engine::ui::Image* lockTint = nullptr;
  engine::ui::Image* lockIconPreview = nullptr;
  engine::ui::Image* lockIconNoPreview = nullptr;
  engine::ui::Text* costItemAmount = nullptr;
  // The offer's name, shown where an icon cannot be drawn (the terminal front end).
  engine::ui::Text* itemName = nullptr;
  std::string lockedSprite;
  std::string unlockedSprite;
  std::string adWatchIcon;

  // A cost as the cell would show it; nothing reads it.
  struct ResolvedCostEntry {
    std::string icon;
    std::string text;
  };

  const core::ContentItem& Offer() const { return offer_; }

  void Setup(core::ContentItem offer, bool isAvailable, bool isUnlocked, bool showPreview);
  bool CanBeSelected() const { return isUnlocked; }
  // Bound to the cell's toggle. Switched on: the shop panel shows the offer, and an offer the player owns
  // (unlocked, no longer available, its item held) has its item put in use.
  void OnToggleChanged(bool isOn);
  void ShowInUse(bool inUse);

 private:
  core::ContentItem offer_;
  bool isAvailable = false;
  bool isUnlocked = false;
  bool showPreview = false;
};

}  // namespace plix::modules::ui
