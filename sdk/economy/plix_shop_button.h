#pragma once

#include <string_view>

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/ui/elements.h"

namespace plix::economy {

// Opens the item shop, and plays its badge animation while the coin total buys a random box.
class PlixShopButton : public engine::Component {
 public:
  static constexpr std::string_view BadgeParameter = "PlayBadgeAnimation";

  engine::Ref<engine::Animator> _badgeAnimator;
  engine::Ref<engine::ui::Button> _shopButton;

  void OnInitCompleted();
  void OnTotalCoinsChanged(int oldAmount, int newAmount);
  void PlayNotificationBadgeAnimation(int newAmount);
  void OpenShop();

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace plix::economy
