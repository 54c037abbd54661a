#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/core/i_game_mod_manager.h"
#include "sdk/core/module_types.h"
#include "sdk/modules/ui/ui_bus_subscriptions.h"

namespace plix::modules::ui {

// A pop-up filled from a content item's icon and pop-up details.
class UIPopup : public engine::Component {
 public:
  // Designer data; each may be empty.
  engine::ui::Image* popupImage = nullptr;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* messageText = nullptr;
  engine::ui::Text* confirmationButtonText = nullptr;

  // Writes the elements that are set, then shows the pop-up.
  void Show(const core::ContentItem& pageContentItem);
};

// Asks the player to rate the app; accepting opens the app's page in the store.
class UIRateUsPopup : public engine::Component {
 public:
  static constexpr std::string_view StoreLinkPrefix = "market://details?id=";

  void OnRateUsAccepted();
  void OnRateUsRejected() {}
};

// Resets the rate-us pop-up's icon and buttons to full size on its first frame.
class UIRateUsPopupAnimations : public engine::Component {
 public:
  engine::ui::RectTransform* iconTransform = nullptr;
  engine::ui::RectTransform* yesButtonTransform = nullptr;
  engine::ui::RectTransform* noButtonTransform = nullptr;

 protected:
  void Start() override;
};

// Resets the rate-us feedback pop-up's icon and OK button to full size on its first frame.
class UIRateUsFeeedbackPopupAnimations : public engine::Component {
 public:
  engine::ui::RectTransform* iconTransform = nullptr;
  engine::ui::RectTransform* okButtonTransform = nullptr;

 protected:
  void Start() override;
};

// The rate-us button's listener: its UI event opens the scene's rate-us pop-up.
class UIRateUsButton : public engine::Component {
 public:
  void Open(const core::EventData& eventData);

 protected:
  void Start() override;
  void OnDestroy() override { bus_.Clear(); }

 private:
  BusSubscriptions bus_;
};

// Opens a link with the platform.
class URLOpener : public engine::Component {
 public:
  void OpenURL(const std::string& url);
};

// Names a pop-up; opening it does nothing, as pop-up pages opened by name do nothing.
class UIPopupOpener : public engine::Component {
 public:
  std::string popupName;

  void OpenPopup() {}
};

}  // namespace plix::modules::ui
