#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/economy/game_economics_screens.h"

namespace plix::economy {

// Asks the player to rate the app: "Yes" opens the app's page in the store, "No" closes the popup. It sits
// on the economy's canvas above the other screens, over a background stretched across the whole canvas.
// The controller decides when it opens and records that it was answered.
class PlixRateUsPopup : public engine::Component, public IPlixRateUsPopup {
 public:
  static constexpr std::string_view StoreLinkPrefix = "market://details?id=";

  // Designer data.
  engine::Ref<engine::ui::Button> _yesButton;
  engine::Ref<engine::ui::Button> _noButton;
  engine::Ref<engine::ui::Image> _backgroundImage;
  engine::Ref<engine::GameObject> _camerasParent;

  ScreenOpened::Event& OnPopupOpened() override { return popupOpened_; }
  ScreenClosed::Event& OnPopupClosed() override { return popupClosed_; }
  economy::RateUsPopupResulted::Event& RateUsPopupResulted() override { return resulted_; }

  void Init() override;
  void Setup() override;
  void OnYesClicked() override;
  void OnNoClicked() override;
  void ClosePopup() override;

  bool IsOpen() const { return open_; }

 private:
  ScreenOpened::Event popupOpened_;
  ScreenClosed::Event popupClosed_;
  economy::RateUsPopupResulted::Event resulted_;
  bool open_ = false;
};

}  // namespace plix::economy
